// Particles (ColorVertex: position, colour, uv), lit without normals and
// fogged. GLSL 1.20 vertex program; the compile adds the version line, the
// defines (LIGHT_COUNT) and the entry selection.
//
// light     = clamp(g_vEmissive.rgb + sum over i < VertexLightCount of
//             VertexLightColorArray[i].rgb x att_i, 0, 1)
//             (att_i as in diffuse.vsh: max(w, 0) / max(d x d, 1) for the
//             light's fourth component w and its distance d)
// colour    = vertex colour x (light, 1)
// fog       = clamp(view depth x gFogInvMultiplier, 0, 1)
// colour.rgb moves toward gFogColor.rgb by fog; alpha stays.
// The loop never passes LIGHT_COUNT. Texture set 1 copies set 0.
//
// Constants: WorldView, Projection, g_vEmissive, VertexLightCount,
// VertexLightPositionArray, VertexLightColorArray, gFogColor,
// gFogInvMultiplier.

#ifndef LIGHT_COUNT
#define LIGHT_COUNT 8
#endif

uniform mat4 WorldView;
uniform mat4 Projection;
uniform vec4 g_vEmissive;
uniform int VertexLightCount;
uniform vec4 VertexLightPositionArray[LIGHT_COUNT];
uniform vec4 VertexLightColorArray[LIGHT_COUNT];
uniform vec4 gFogColor;
uniform float gFogInvMultiplier;

attribute vec3 inPosition;
attribute vec4 inColor;
attribute vec2 inTexCoord0;

void particleMain() {
  vec4 p = WorldView * vec4(inPosition, 1.0);
  vec3 light = g_vEmissive.rgb;
  for (int i = 0; i < LIGHT_COUNT; ++i) {
    if (i >= VertexLightCount) break;
    float d = length(VertexLightPositionArray[i].xyz - p.xyz);
    float att = max(VertexLightColorArray[i].a, 0.0) / max(d * d, 1.0);
    light += VertexLightColorArray[i].rgb * att;
  }
  vec4 colour = inColor * vec4(clamp(light, 0.0, 1.0), 1.0);
  float fog = clamp(p.z * gFogInvMultiplier, 0.0, 1.0);
  colour.rgb = mix(colour.rgb, gFogColor.rgb, fog);
  gl_Position = Projection * p;
  gl_FrontColor = colour;
  gl_TexCoord[0] = vec4(inTexCoord0, 0.0, 1.0);
  gl_TexCoord[1] = gl_TexCoord[0];
}
