// Unlit geometry. GLSL 1.20 vertex program; the compile adds the version
// line, the defines and the entry selection.
//
// colour = vertex colour x SceneColor x UnitColor, clamped to 0..1.
// main reads the vertex colour (LitVertex, ColorVertex); playerMain and
// entityMain are for EntityVertex, which has none: white takes its place.
// Texture set 1 copies set 0 (texture stage 1 reads set 1).
//
// Constants: WorldView, Projection (Direct3D row-vector matrices; M * v
// here is Direct3D's v * M), SceneColor, UnitColor.

uniform mat4 WorldView;
uniform mat4 Projection;
uniform vec4 SceneColor;
uniform vec4 UnitColor;

attribute vec3 inPosition;
attribute vec4 inColor;
attribute vec2 inTexCoord0;

void unlit(vec4 base) {
  gl_Position = Projection * (WorldView * vec4(inPosition, 1.0));
  gl_FrontColor = clamp(base * SceneColor * UnitColor, 0.0, 1.0);
  gl_TexCoord[0] = vec4(inTexCoord0, 0.0, 1.0);
  gl_TexCoord[1] = gl_TexCoord[0];
}

void main() { unlit(inColor); }

void playerMain() { unlit(vec4(1.0)); }

void entityMain() { unlit(vec4(1.0)); }
