// Program 2, lamp: unlit with the scroll, plus the headlight projector's
// coordinates and the ramp coordinate from the depth along its axis.
// c0..c3 ObjToClip, c4 UvShift, c5..c8 ObjToLamp (transposed)
vs_2_0
dcl_position v0
dcl_color v1
dcl_texcoord v2
def c95, 0.005, 0.5, 0, 0
dp4 oPos.x, v0, c0
dp4 oPos.y, v0, c1
dp4 oPos.z, v0, c2
dp4 oPos.w, v0, c3
add oT0.xy, v2, c4
mov oD0, v1
dp4 oT1.x, v0, c5
dp4 oT1.y, v0, c6
dp4 oT1.z, v0, c7
dp4 r0.w, v0, c8
mov oT1.w, r0.w
mad oT2.xy, r0.w, c95.x, c95.y
