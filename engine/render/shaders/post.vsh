// Post program, vertex side: the quad comes already in clip space (the half
// pixel of Direct3D 9's pixel centres is in its corners), with one texture
// coordinate per tap.
vs_2_0
dcl_position v0
dcl_texcoord0 v1
dcl_texcoord1 v2
dcl_texcoord2 v3
dcl_texcoord3 v4
mov oPos, v0
mov oT0.xy, v1
mov oT1.xy, v2
mov oT2.xy, v3
mov oT3.xy, v4
