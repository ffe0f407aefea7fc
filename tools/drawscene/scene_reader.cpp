/*
 * Turns the text of a scene into a list of calls and runs that list once for each frame. readScene
 * hands each line to parseSceneLine, which matches it to a row of the call table and reads its
 * arguments; the row's setup then runs at once, and lines with something to draw are kept.
 * runSceneFrame later replays the kept lines in order. A SceneContext passes through all of it and
 * holds the textures, lights and particle systems, so it must outlast the frames and be released
 * afterwards.
 */
#include "tools/drawscene/scene_reader.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "platform/system/utf8.h"
#include "render/texture_manager.h"
#include "render/visual_manager.h"

namespace drawscene {

namespace {

// Points also falls to the default of 1, but both callers handle that kind themselves before
// asking here.
int valuesOf(ArgKind kind) {
  switch (kind) {
    case ArgKind::Vector: return 3;
    case ArgKind::Colour: return 4;
    default: return 1;
  }
}

const char* kindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::Number: return "number";
    case ArgKind::Vector: return "vector (3 numbers)";
    case ArgKind::Colour: return "colour (4 numbers)";
    case ArgKind::Texture: return "texture name";
    case ArgKind::Word: return "unsigned number";
    case ArgKind::Integer: return "whole number";
    case ArgKind::Name: return "name";
    case ArgKind::Points: return "points (3 numbers each)";
  }
  // Reached only by a value outside the enum, as the switch names every kind.
  return "";
}

// Builds the start of an error message: a call with kinds Vector and Texture gives its name
// followed by " takes vector (3 numbers), texture name".
std::string usageOf(const SceneCall& call) {
  std::string text = call.name;
  for (size_t i = 0; i < call.kinds.size(); ++i) text += std::string(i ? ", " : " takes ") + kindName(call.kinds[i]);
  if (call.kinds.empty()) text += " takes no arguments";
  return text;
}

bool readFloat(const std::string& token, float* out) {
  errno = 0;
  char* end = nullptr;
  const float value = std::strtof(token.c_str(), &end);
  // The whole token has to be a number, so "1.5x" is refused, and so are "inf" and "nan", which
  // strtof accepts. errno is cleared first because strtof sets it only on failure.
  if (end == token.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

bool readWord(const std::string& token, uint32_t* out) {
  // strtoull accepts a minus sign and wraps the result around, so signs are refused before it
  // runs.
  if (token.empty() || token[0] == '-' || token[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  // Base 0 picks the base from the prefix: 0x10 gives 16, and a leading zero means octal, so 010
  // gives 8.
  const unsigned long long value = std::strtoull(token.c_str(), &end, 0);
  if (end == token.c_str() || *end != '\0' || errno == ERANGE || value > UINT32_MAX) return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

bool readInteger(const std::string& token, int32_t* out) {
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(token.c_str(), &end, 0);
  // The value is read as long long so that the range can be tested before narrowing: 2147483648 is
  // refused instead of turning negative.
  if (end == token.c_str() || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

// Acquires a name the first time it is seen and answers from the map after that, so each name
// holds one acquisition for releaseTextures to give back.
render::TextureHandle textureNamed(SceneContext& context, const std::string& name) {
  const auto known = context.textures.find(name);
  if (known != context.textures.end()) return known->second;
  const std::u16string wide = platform::utf8ToUtf16(name);
  const render::TextureHandle handle = render::acquireTexture(wide.c_str());
  context.textures.emplace(name, handle);
  return handle;
}

}  // namespace

void SceneContext::releaseTextures() {
  for (auto& [name, handle] : textures) render::releaseTexture(&handle);
  textures.clear();
}

void SceneContext::releaseSystems() {
  for (auto& [number, system] : systems) render::gVisualManager().releaseEffectInstance(&system);
  systems.clear();
}

ParsedLine parseSceneLine(const std::string& line, SceneContext& context) {
  ParsedLine parsed;
  std::istringstream in(line);
  std::vector<std::string> tokens;
  for (std::string token; in >> token;) tokens.push_back(token);
  // The stream never yields an empty token, so tokens[0][0] exists. A "#" starts a comment only at
  // the start of the line; later it is part of an argument.
  if (tokens.empty() || tokens[0][0] == '#') return parsed;

  const SceneCall* call = nullptr;
  for (const SceneCall& c : sceneCalls()) {
    // The search doesn't stop at a match, so the later of two rows with the same name would win.
    if (tokens[0] == c.name) call = &c;
  }
  if (!call) {
    parsed.error = "unknown call " + tokens[0];
    return parsed;
  }
  size_t wanted = 0;
  for (ArgKind kind : call->kinds) wanted += kind == ArgKind::Points ? 3 : static_cast<size_t>(valuesOf(kind));
  const size_t given = tokens.size() - 1;
  const bool open = !call->kinds.empty() && call->kinds.back() == ArgKind::Points;
  // The size test comes first because the subtraction is unsigned and would wrap. For Vector then
  // Points, wanted is 6: 9 values pass as two points, 8 are refused.
  if (open ? given < wanted || (given - wanted) % 3 != 0 : given != wanted) {
    parsed.error = usageOf(*call) + ": " + std::to_string(wanted) +
                   (open ? " values or 3 more at a time, " : " values, ") + std::to_string(given) + " given";
    return parsed;
  }
  // Every value is read before any texture is acquired: a line that is
  // skipped acquires nothing.
  size_t next = 1;
  std::vector<std::string> textureNames(call->kinds.size());
  parsed.args.resize(call->kinds.size());
  for (size_t i = 0; i < call->kinds.size(); ++i) {
    const ArgKind kind = call->kinds[i];
    SceneArg& arg = parsed.args[i];
    // Points takes all the tokens left, which works only because it is the last kind of a call.
    const size_t count = kind == ArgKind::Points ? tokens.size() - next : static_cast<size_t>(valuesOf(kind));
    if (kind == ArgKind::Points) arg.points.resize(count);
    for (size_t k = 0; k < count; ++k) {
      const std::string& token = tokens[next++];
      const bool ok = kind == ArgKind::Texture || kind == ArgKind::Name ? true
                      : kind == ArgKind::Word                           ? readWord(token, &arg.word)
                      : kind == ArgKind::Integer                        ? readInteger(token, &arg.integer)
                      : kind == ArgKind::Points                         ? readFloat(token, &arg.points[k])
                                                                        : readFloat(token, &arg.v[k]);
      if (!ok) {
        parsed.args.clear();
        parsed.error = usageOf(*call) + ": bad " + kindName(kind) + " " + token;
        return parsed;
      }
      if (kind == ArgKind::Texture) textureNames[i] = token;
      if (kind == ArgKind::Name) arg.name = token;
    }
  }
  for (size_t i = 0; i < call->kinds.size(); ++i) {
    if (call->kinds[i] == ArgKind::Texture) parsed.args[i].texture = textureNamed(context, textureNames[i]);
  }
  // Set only once everything has been read, so a non-null call means that args holds one entry for
  // each kind.
  parsed.call = call;
  return parsed;
}

Scene readScene(const std::string& text, const std::string& name, SceneContext& context, std::FILE* report) {
  Scene scene;
  std::istringstream in(text);
  uint32_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ParsedLine parsed = parseSceneLine(line, context);
    if (parsed.error.empty() && parsed.call && parsed.call->setup) {
      context.line = number;
      // The line's textures are already in the context here and stay there until releaseTextures,
      // even if setup refuses the line.
      parsed.error = parsed.call->setup(context, parsed.args.data());
    }
    if (!parsed.error.empty()) {
      std::fprintf(report, "%s:%u: %s\n", name.c_str(), number, parsed.error.c_str());
      ++scene.skipped;
      continue;
    }
    // Blank lines and lines that only set up are dropped, which is why runSceneFrame can use call
    // and run without a null test.
    if (parsed.call && parsed.call->run) scene.lines.push_back({number, std::move(parsed)});
  }
  return scene;
}

void runSceneFrame(const Scene& scene, const std::string& name, SceneContext& context, std::FILE* report) {
  context.lights.clearLights();
  for (const SceneLine& line : scene.lines) {
    context.line = line.number;
    const SceneCall& call = *line.parsed.call;
    // A false result doesn't end the frame: the remaining lines still run, and the message is
    // written again on each frame where it happens.
    if (!call.run(context, line.parsed.args.data())) {
      std::fprintf(report, "%s:%u: %s returned false\n", name.c_str(), line.number, call.name);
    }
  }
}

}  // namespace drawscene
