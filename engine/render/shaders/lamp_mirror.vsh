// Program 3, lamp and mirror: the projector and ramp coordinates of the lamp
// program and the screen position of the mirror program, without the scroll.
// c0..c3 ObjToClip, c5..c8 ObjToLamp (transposed)
vs_2_0
dcl_position v0
dcl_color v1
dcl_texcoord v2
def c95, 0.005, 0.5, 0, 0
dp4 r0.x, v0, c0
dp4 r0.y, v0, c1
dp4 r0.z, v0, c2
dp4 r0.w, v0, c3
mov oPos, r0
mov oT0.xy, v2
mov oD0, v1
dp4 oT1.x, v0, c5
dp4 oT1.y, v0, c6
dp4 oT1.z, v0, c7
dp4 r1.w, v0, c8
mov oT1.w, r1.w
mad oT2.xy, r1.w, c95.x, c95.y
add r2.x, r0.x, r0.w
add r2.y, r0.w, -r0.y
mul oT3.xy, r2, c95.y
mov oT3.zw, r0
