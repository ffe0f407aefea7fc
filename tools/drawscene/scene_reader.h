#pragma once
// Scene files of drawscene: one call a line, its name then its arguments,
// blank lines and lines starting with "#" skipped. Each call is a row of
// the table in scene_calls.cpp: the kinds of its arguments and what it
// does with them, so a new call is one more row.
//
// A scene is read once and then drawn frame after frame: a call may set
// something up when its line is read (the frame count, a particle system)
// and draw on every frame.
#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "render/light_set.h"
#include "render/renderer_types.h"

namespace render {
class D3D9Renderer;
class Visual;
}  // namespace render

namespace drawscene {

enum class ArgKind {
  Number,   // one float
  Vector,   // three floats
  Colour,   // four floats
  Texture,  // a .tex name, acquired once per scene
  Word,     // an unsigned 32-bit number, decimal or 0x hexadecimal
  Integer,  // a signed 32-bit number, decimal or 0x hexadecimal
  Name,     // one word as written: a file name, a label
  Points,   // the rest of the line, three floats a point, at least one point; last of a call
};

struct SceneArg {
  float v[4] = {};
  render::TextureHandle texture = -1;
  uint32_t word = 0;
  int32_t integer = 0;
  std::string name;
  std::vector<float> points;  // x, y, z of each point
};

// What the calls of one scene share.
struct SceneContext {
  SceneContext() = default;
  SceneContext(const SceneContext&) = delete;
  SceneContext& operator=(const SceneContext&) = delete;

  render::D3D9Renderer* renderer = nullptr;
  std::map<std::string, render::TextureHandle> textures;  // by name as written
  // The scene's lights: emptied when a frame starts, filled by its light lines.
  render::LightSet lights;
  // The particle systems, by the number of the line that made them.
  std::map<uint32_t, render::Visual*> systems;
  uint32_t line = 0;  // the number of the line being read or run
  uint32_t frames = 1;
  float frameSeconds = 0.0f;
  float gameTime = 0.0f;  // the clock the particle systems run on

  // Gives back every texture the scene acquired.
  void releaseTextures();
  // Gives back every particle system the scene made.
  void releaseSystems();
};

// A call's result is reported, never used: a scene draws whatever its draws return.
using SceneHandler = bool (*)(SceneContext& context, const SceneArg* args);
// Run when the line is read; the reason the line is refused, or empty.
using SceneSetup = std::string (*)(SceneContext& context, const SceneArg* args);

struct SceneCall {
  const char* name;
  std::vector<ArgKind> kinds;
  SceneHandler run;            // every frame; null for a line that only sets up
  SceneSetup setup = nullptr;  // once, when the line is read
};

// Every call a scene line can make.
std::span<const SceneCall> sceneCalls();

// The call a line names and its arguments, or the reason the line cannot
// be read. Textures are looked up (and acquired) only for a readable line.
struct ParsedLine {
  const SceneCall* call = nullptr;  // null for a blank or comment line, and for an unreadable one
  std::vector<SceneArg> args;
  std::string error;  // empty unless unreadable
};
ParsedLine parseSceneLine(const std::string& line, SceneContext& context);

struct SceneLine {
  uint32_t number = 0;
  ParsedLine parsed;
};

// The lines a scene draws, in order.
struct Scene {
  std::vector<SceneLine> lines;
  uint32_t skipped = 0;
};

// Reads every line of the text in order and sets up what the lines ask for;
// a line that cannot be read or is refused is written to `report` as
// "<name>:<line>: <reason>" and skipped.
Scene readScene(const std::string& text, const std::string& name, SceneContext& context, std::FILE* report);

// One frame: the light set emptied, then every line's call in order; a call
// that returns false is written to `report` as "<name>:<line>: <call>
// returned false".
void runSceneFrame(const Scene& scene, const std::string& name, SceneContext& context, std::FILE* report);

}  // namespace drawscene
