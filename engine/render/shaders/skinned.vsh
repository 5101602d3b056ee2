// Program 4, skinned: three bones per vertex blend position and normal; the
// colour is a polynomial of the normal times a base that rises towards the eye.
// c0..c3 ObjToClip, c4 EyeInObject, c5..c14 LightPoly, c15 BaseLow,
// c16 BaseSpan, c17.. Bone (sixteen transposed matrices of four registers)
vs_2_0
dcl_position v0
dcl_normal v1
dcl_color v2
dcl_texcoord v3
dcl_blendweight v4
dcl_blendindices v5
def c95, 4, 1, 0, 0
mul r0.xyz, v5, c95.x
// bone 0
mova a0.x, r0.x
dp4 r1.x, v0, c17[a0.x]
dp4 r1.y, v0, c18[a0.x]
dp4 r1.z, v0, c19[a0.x]
dp3 r2.x, v1, c17[a0.x]
dp3 r2.y, v1, c18[a0.x]
dp3 r2.z, v1, c19[a0.x]
mul r3.xyz, r1, v4.x
mul r4.xyz, r2, v4.x
// bone 1
mova a0.x, r0.y
dp4 r1.x, v0, c17[a0.x]
dp4 r1.y, v0, c18[a0.x]
dp4 r1.z, v0, c19[a0.x]
dp3 r2.x, v1, c17[a0.x]
dp3 r2.y, v1, c18[a0.x]
dp3 r2.z, v1, c19[a0.x]
mad r3.xyz, r1, v4.y, r3
mad r4.xyz, r2, v4.y, r4
// bone 2
mova a0.x, r0.z
dp4 r1.x, v0, c17[a0.x]
dp4 r1.y, v0, c18[a0.x]
dp4 r1.z, v0, c19[a0.x]
dp3 r2.x, v1, c17[a0.x]
dp3 r2.y, v1, c18[a0.x]
dp3 r2.z, v1, c19[a0.x]
mad r3.xyz, r1, v4.z, r3
mad r4.xyz, r2, v4.z, r4
mov r3.w, c95.y
dp4 oPos.x, r3, c0
dp4 oPos.y, r3, c1
dp4 oPos.z, r3, c2
dp4 oPos.w, r3, c3
mov oT0.xy, v3
// the blended normal, made unit length again
dp3 r4.w, r4, r4
rsq r4.w, r4.w
mul r4.xyz, r4, r4.w
// LightPoly: constant, linear, square and mixed terms of the normal
mov r5, c5
mad r5, c6, r4.x, r5
mad r5, c7, r4.y, r5
mad r5, c8, r4.z, r5
mul r6.xyz, r4, r4
mad r5, c9, r6.x, r5
mad r5, c10, r6.y, r5
mad r5, c11, r6.z, r5
mul r6.x, r4.x, r4.y
mul r6.y, r4.y, r4.z
mul r6.z, r4.z, r4.x
mad r5, c12, r6.x, r5
mad r5, c13, r6.y, r5
mad r5, c14, r6.z, r5
// base: towards the eye
add r7.xyz, c4, -r3
dp3 r7.w, r7, r7
rsq r7.w, r7.w
mul r7.xyz, r7, r7.w
dp3 r8.x, r4, r7
mad r9, c16, r8.x, c15
mul oD0.xyz, r5, r9
mov oD0.w, r9.w
