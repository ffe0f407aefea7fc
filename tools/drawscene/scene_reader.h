#pragma once
// Scene files of drawscene: one call a line, its name then its arguments,
// blank lines and lines starting with "#" skipped. Each call is a row of
// the table in scene_calls.cpp: the kinds of its arguments and what it
// does with them, so a new call is one more row.
#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "render/renderer_types.h"

namespace render {
class D3D9Renderer;
}

namespace drawscene {

enum class ArgKind {
  Number,   // one float
  Vector,   // three floats
  Colour,   // four floats
  Texture,  // a .tex name, acquired once per scene
  Word,     // an unsigned 32-bit number, decimal or 0x hexadecimal
  Integer,  // a signed 32-bit number, decimal or 0x hexadecimal
};

struct SceneArg {
  float v[4] = {};
  render::TextureHandle texture = -1;
  uint32_t word = 0;
  int32_t integer = 0;
};

// What the calls of one scene share.
struct SceneContext {
  render::D3D9Renderer* renderer = nullptr;
  std::map<std::string, render::TextureHandle> textures;  // by name as written
  // Gives back every texture the scene acquired.
  void releaseTextures();
};

// A call's result is reported, never used: a scene draws whatever its draws return.
using SceneHandler = bool (*)(SceneContext& context, const SceneArg* args);

struct SceneCall {
  const char* name;
  std::vector<ArgKind> kinds;
  SceneHandler run;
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

// Runs every line of the text in order; an unreadable line is written to
// `report` as "<name>:<line>: <reason>" and skipped. Returns the number of
// lines skipped.
uint32_t runScene(const std::string& text, const std::string& name, SceneContext& context, std::FILE* report);

}  // namespace drawscene
