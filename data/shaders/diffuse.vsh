// Lit geometry: emissive plus diffuse point lights, per vertex. GLSL 1.20
// vertex program; the compile adds the version line, the defines
// (LIGHT_COUNT) and the entry selection.
//
// colour.rgb = clamp(g_vEmissive.rgb + sum over i < LightCount of
//              LightColorArray[i].rgb x max(0, N.L_i) x att_i, 0, 1)
//              x UnitColor.rgb x vertex colour.rgb
// colour.a   = UnitColor.a x vertex colour.a
// with N and L in view space; att_i = max(w, 0) / max(d x d, 1): the
// light's fourth colour component w scales it and it falls off with the
// square of d, the distance from the vertex to the light, held at full
// strength within a metre. Light positions are in view space. The loop never passes LIGHT_COUNT, the size of both arrays.
// main reads the vertex colour (LitVertex); playerMain and entityMain are
// for EntityVertex, which has none: white takes its place.
// Texture set 1 copies set 0.
//
// Constants: WorldView, Projection, SceneColor, UnitColor, g_vEmissive,
// LightCount, LightColorArray, LightPositionArray.

#ifndef LIGHT_COUNT
#define LIGHT_COUNT 8
#endif

uniform mat4 WorldView;
uniform mat4 Projection;
uniform vec4 SceneColor;
uniform vec4 UnitColor;
uniform vec4 g_vEmissive;
uniform int LightCount;
uniform vec4 LightColorArray[LIGHT_COUNT];
uniform vec4 LightPositionArray[LIGHT_COUNT];

attribute vec3 inPosition;
attribute vec3 inNormal;
attribute vec4 inColor;
attribute vec2 inTexCoord0;

vec3 lightAt(vec3 p, vec3 n) {
  vec3 sum = g_vEmissive.rgb;
  for (int i = 0; i < LIGHT_COUNT; ++i) {
    if (i >= LightCount) break;
    vec3 toLight = LightPositionArray[i].xyz - p;
    float d = length(toLight);
    vec3 l = d > 0.0 ? toLight / d : vec3(0.0);
    float att = max(LightColorArray[i].a, 0.0) / max(d * d, 1.0);
    sum += LightColorArray[i].rgb * max(dot(n, l), 0.0) * att;
  }
  return clamp(sum, 0.0, 1.0);
}

void lit(vec4 base) {
  vec4 p = WorldView * vec4(inPosition, 1.0);
  vec3 n = mat3(WorldView) * inNormal;
  float length2 = dot(n, n);
  n = length2 > 0.0 ? n * inversesqrt(length2) : n;
  gl_Position = Projection * p;
  gl_FrontColor = vec4(lightAt(p.xyz, n) * UnitColor.rgb * base.rgb, UnitColor.a * base.a);
  gl_TexCoord[0] = vec4(inTexCoord0, 0.0, 1.0);
  gl_TexCoord[1] = gl_TexCoord[0];
}

void main() { lit(inColor); }

void playerMain() { lit(vec4(1.0)); }

void entityMain() { lit(vec4(1.0)); }
