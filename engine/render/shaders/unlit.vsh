// Program 0, unlit: textured and coloured, with the scrolling offset.
// c0..c3 ObjToClip (transposed), c4 UvShift
vs_2_0
dcl_position v0
dcl_color v1
dcl_texcoord v2
dp4 oPos.x, v0, c0
dp4 oPos.y, v0, c1
dp4 oPos.z, v0, c2
dp4 oPos.w, v0, c3
add oT0.xy, v2, c4
mov oD0, v1
