// Decals (LitVertex quads laid on surfaces), unlit and fading with fog.
// GLSL 1.20 vertex program; the compile adds the version line, the defines
// and the entry selection.
//
// fog       = clamp(view depth x gFogInvMultiplier, 0, 1)
// colour    = vertex colour with alpha x (1 - fog): a decal fades out
//             where the fog hides the surface under it.
// Texture set 1 copies set 0.
//
// Constants: WorldView, Projection, gFogInvMultiplier.

uniform mat4 WorldView;
uniform mat4 Projection;
uniform float gFogInvMultiplier;

attribute vec3 inPosition;
attribute vec4 inColor;
attribute vec2 inTexCoord0;

void decalMain() {
  vec4 p = WorldView * vec4(inPosition, 1.0);
  float fog = clamp(p.z * gFogInvMultiplier, 0.0, 1.0);
  gl_Position = Projection * p;
  gl_FrontColor = vec4(inColor.rgb, inColor.a * (1.0 - fog));
  gl_TexCoord[0] = vec4(inTexCoord0, 0.0, 1.0);
  gl_TexCoord[1] = gl_TexCoord[0];
}
