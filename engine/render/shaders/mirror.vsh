// Program 1, mirror: as unlit without the scroll, plus the screen position
// for a projective lookup of the road reflection.
// c0..c3 ObjToClip (transposed)
vs_2_0
dcl_position v0
dcl_color v1
dcl_texcoord v2
def c95, 0.5, 0.5, 0, 0
dp4 r0.x, v0, c0
dp4 r0.y, v0, c1
dp4 r0.z, v0, c2
dp4 r0.w, v0, c3
mov oPos, r0
mov oT0.xy, v2
mov oD0, v1
add r1.x, r0.x, r0.w
add r1.y, r0.w, -r0.y
mul oT1.xy, r1, c95
mov oT1.zw, r0
