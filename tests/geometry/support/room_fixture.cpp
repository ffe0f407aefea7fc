/*
 * Turns the fixture text into a filled room plan for tests. parseRoomFixture sorts the lines: the
 * fixture's own words go into RoomFixture fields, and everything else is collected as style text
 * without being checked. applyRoomFixture then runs that text through the level-description
 * parsers, copies each resulting value into the plan by its numeric code, and derives the rest of
 * the plan and the wall outline. placeFixturePortals comes last, because it checks walls and slots
 * against that outline. Errors travel back as a false result plus a message, and whatever was
 * filled in before the failure stays filled.
 */
#include "tests/geometry/support/room_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>

#include "core/error_report.h"
#include "core/text_stream.h"
#include "platform/system/utf8.h"
#include "render/texture_manager.h"
#include "world/images/image_map.h"
#include "world/instances/dungeon_instance.h"
#include "world/language/keyword_table.h"
#include "world/language/style_block.h"
#include "world/language/style_parsers.h"
#include "world/language/token_reader.h"
#include "world/plan/floor_height_field.h"
#include "world/portals/portal.h"

namespace geometry_testing {

namespace {

// Succeeds only if exactly count finite numbers remain in the stream. The final read of a word
// must fail, so "box 0 0 0 12 4 8 9" is refused for its seventh value just as a line with five
// values is. On failure, out may already hold the leading numbers.
bool readNumbers(std::istringstream& in, float* out, int count) {
  for (int k = 0; k < count; ++k) {
    if (!(in >> out[k]) || !std::isfinite(out[k])) return false;
  }
  std::string rest;
  return !(in >> rest);
}

// Keeps what the style parsers report instead of showing it.
struct CollectingReporter : core::ErrorReporter {
  std::vector<std::string> reports;
  void showReport(const char16_t* text) override { reports.push_back(platform::utf16ToUtf8(text)); }
};

// Runs the style lines through the real level parsers, which read from a file stream and report
// problems through a global reporter. The text therefore goes through a temporary file, and the
// global reporter is swapped for the duration of the call. On failure, block may hold the
// statements read so far.
bool parseStyle(const std::string& text, world::StyleBlock& block, std::string& error) {
  CollectingReporter reporter;
  // The new reporter lives on this stack frame, so every return below has to put the previous one
  // back first; otherwise the global would point at a dead object.
  core::ErrorReporter* previous = core::setErrorReporter(&reporter);
  auto* stream = new core::TextStream;  // deleted by its close
  std::FILE* file = std::tmpfile();
  if (!file) {
    core::setErrorReporter(previous);
    // The stream was never opened on this path, so no close will delete it.
    delete stream;
    error = "no temporary file for the style lines";
    return false;
  }
  std::fwrite(text.data(), 1, text.size(), file);
  // Writing left the position at the end of the file; without the rewind the reader would find no
  // text.
  std::rewind(file);
  stream->initLooseFileStream(file, true);
  stream->setFileStreamPath(u"fixture");
  world::beginLevelTokens(*stream);
  world::TokenReader reader(*stream, u"fixture");
  bool ok = true;
  // Each pass hands the current token to one parser, which reads on from there. Trim and channel
  // blocks are recognised by their opening keyword, and any other token is taken as the start of a
  // room-style statement.
  while (ok && reader.next()) {
    if (reader.isKeyword(world::kKwTrim)) {
      ok = world::parseTrimBlock(reader, block);
    } else if (reader.isKeyword(world::kKwChannel)) {
      ok = world::parseChannelBlock(reader, block);
    } else {
      ok = world::parseRoomStyle(reader, block);
    }
  }
  stream->closeFileStream();
  core::setErrorReporter(previous);
  // Reports are checked before ok, so a parser that reported something but still returned true
  // counts as a failure, and the message is the first report rather than the general one below.
  if (!reporter.reports.empty()) {
    error = reporter.reports.front();
    return false;
  }
  if (!ok) {
    error = "a style block could not be read";
    return false;
  }
  return true;
}

// A null or empty name gives kNoTexture without asking the texture manager. Otherwise the returned
// handle is acquired here, and replaceTexture stores it in the plan.
render::TextureHandle textureOf(world::ParamValue& value) {
  const char16_t* name = value.paramString();
  // Room materials are environment textures, as the room plans take them.
  return name && name[0] ? render::acquireTexture(name, 1) : render::kNoTexture;
}

// Copies at most kHeightFieldNameSize - 1 characters, so the terminator always fits and a longer
// name is cut short. A null name leaves an empty string.
void copyName(char16_t (&to)[world::kHeightFieldNameSize], const char16_t* name) {
  size_t n = 0;
  for (; name && name[n] && n + 1 < world::kHeightFieldNameSize; ++n) to[n] = name[n];
  to[n] = 0;
}

// The room builder's height field: the image of the floor's height field
// and its lowest height.
void prepareFloorHeights(world::Room& room) { world::prepareFloorHeightField(room.plan, room); }

// Gives up the handle the slot held before storing the new one. The caller's argument is evaluated
// first, so the new texture is already acquired when the old one is released.
void replaceTexture(render::TextureHandle& slot, render::TextureHandle handle) {
  render::releaseTexture(&slot);
  slot = handle;
}

// Stores one parsed value in the plan field its code belongs to. A code without a field here gives
// false, which applyRoomFixture turns into an error, so a fixture can't use a statement that would
// silently have no effect.
bool applyParam(world::ParamValue& value, world::RoomPlan& plan) {
  const uint32_t code = value.code;
  if (code >= world::kFirstTrimCode && code <= world::kLastTrimCode) {
    // Trim codes come in runs of six per trim: four sizes, then the texture, then the profile. A
    // code 16 past the first gives 16 / 6 = 2 and 16 % 6 = 4, the texture of trims[2]; one 7 past
    // gives sizes[1] of trims[1].
    world::RoomTrim& trim = plan.trims[(code - world::kFirstTrimCode) / 6];
    const uint32_t attribute = (code - world::kFirstTrimCode) % 6;
    if (attribute < 4) {
      trim.sizes[attribute] = value.paramFloat();
    } else if (attribute == 4) {
      replaceTexture(trim.texture, textureOf(value));
    } else {
      trim.profile = static_cast<uint32_t>(value.paramInt());
    }
    return true;
  }
  switch (code) {
    case 1: plan.wallStyle = static_cast<uint32_t>(value.paramInt()); return true;
    case 2: plan.ceilingStyle = static_cast<uint32_t>(value.paramInt()); return true;
    case 3: plan.ceilingSpanAngle = value.paramFloat(); return true;
    case 5: plan.floorStyle = static_cast<uint32_t>(value.paramInt()); return true;
    case 7: plan.floorWear = static_cast<uint32_t>(value.paramInt()); return true;
    case 10: plan.wallThickness = value.paramFloat(); return true;
    case 21: plan.floorTilesPerPanel = value.paramInt(); return true;
    case 22: plan.archDepth = value.paramFloat(); return true;
    case 23: plan.archWidth = value.paramFloat(); return true;
    case 24: plan.archHeight = value.paramFloat(); return true;
    case 25: plan.archBaseHeight = value.paramFloat(); return true;
    case 28: value.paramVector(plan.roomColor); return true;
    case 29: plan.columnRadius = value.paramFloat(); return true;
    case 30: plan.columnLayout = static_cast<uint32_t>(value.paramInt()); return true;
    case 34: replaceTexture(plan.ceilingTexture, textureOf(value)); return true;
    case 35: replaceTexture(plan.floorTexture, textureOf(value)); return true;
    case 36: replaceTexture(plan.wallTopTexture, textureOf(value)); return true;
    case 37: replaceTexture(plan.wallTexture, textureOf(value)); return true;
    case 38: replaceTexture(plan.wallCapTexture, textureOf(value)); return true;
    case 40: copyName(plan.floorHeightFieldName, value.paramString()); return true;
    case 41: copyName(plan.ceilingHeightFieldName, value.paramString()); return true;
    case 42: plan.floorCoarseness = value.paramFloat(); return true;
    case 43: plan.ceilingCoarseness = value.paramFloat(); return true;
    case 44: plan.wallCoarseness = value.paramFloat(); return true;
    case 70: plan.crenellation = value.paramInt(); return true;
    case 77: plan.panelWidthTess = value.paramInt(); return true;
    case 78: plan.panelHeightTess = value.paramInt(); return true;
    case 79: plan.buildOutside = static_cast<uint8_t>(value.paramInt()); return true;
    // Zero and negative counts become one storey.
    case 80: plan.storeys = std::max(1, value.paramInt()); return true;
    case 129: replaceTexture(plan.channelSideWallTexture, textureOf(value)); return true;
    case 130: replaceTexture(plan.channelEndCapTexture, textureOf(value)); return true;
    case 131: replaceTexture(plan.channelFloorTexture, textureOf(value)); return true;
    case 132: plan.channelWaterStyle = static_cast<uint32_t>(value.paramInt()); return true;
    case 133: plan.channelWidthPercent = value.paramFloat(); return true;
    case 134: plan.channelAlignment = static_cast<uint32_t>(value.paramInt()); return true;
    case 135: plan.channelStyle = static_cast<uint32_t>(value.paramInt()); return true;
    case 136: plan.channelDepth = value.paramFloat(); return true;
    default: return false;
  }
}

}  // namespace

// Resets out, then reads line by line and stops at the first bad line. Style lines are only
// collected here, so a mistake in one shows up later, in applyRoomFixture.
bool parseRoomFixture(const std::string& text, RoomFixture& out, std::string& error) {
  out = RoomFixture{};
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // readRoomFixtureFile reads in binary mode, so a line ending of carriage return and newline
    // still carries its carriage return here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Kept for the error message, since line is cleared once a fixture word has been handled.
    const std::string original = line;
    std::istringstream words(line);
    std::string first;
    words >> first;
    bool ok = true;
    if (first.empty() || first[0] == '#') {
      line.clear();
    } else if (first == "box") {
      // Each minimum must lie strictly below its maximum. rectangleOutline divides by the wall
      // lengths, so a box without extent in x or z would break it.
      ok = readNumbers(words, out.box, 6) && out.box[0] < out.box[3] && out.box[1] < out.box[4] &&
           out.box[2] < out.box[5];
      line.clear();
    } else if (first == "segment") {
      // Panel width and story height must be positive; the width is the divisor of the panel count
      // in rectangleOutline. Cap height and thickness may be zero.
      ok = readNumbers(words, out.segment, 4) && out.segment[0] > 0.0f && out.segment[1] > 0.0f;
      line.clear();
    } else if (first == "terrain") {
      unsigned long long state = 0;
      std::string rest;
      // Read into a wider type so that a value beyond 32 bits is refused instead of being cut
      // down.
      ok = static_cast<bool>(words >> state) && state <= 0xFFFFFFFFull && !(words >> rest);
      out.terrain = static_cast<uint32_t>(state);
      line.clear();
    } else if (first == "portal") {
      float v[5];
      // Wall and slot are read as floats along with the rest, so they are checked to be whole and
      // not negative before the cast. Their upper limits depend on the outline and are checked in
      // placeFixturePortals.
      ok = readNumbers(words, v, 5) && v[0] >= 0.0f && v[1] >= 0.0f && v[0] == std::floor(v[0]) &&
           v[1] == std::floor(v[1]) && v[2] < v[3] && v[4] > 0.0f;
      if (ok) out.portals.push_back({static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), v[2], v[3], v[4]});
      line.clear();
    } else if (first == "wallflags") {
      unsigned long long flags = 0;
      ok = static_cast<bool>(words >> std::hex >> flags) && flags <= 0xFFFFFFFFull;
      out.wallFlags = static_cast<uint32_t>(flags);
      line.clear();
    } else if (first == "doorway") {
      float v[6];
      ok = readNumbers(words, v, 6) && v[0] >= 0.0f && v[1] >= 0.0f && v[2] > 0.0f;
      if (ok) {
        world::WallOpening o;
        // Gives the record its defaults first; the fields set after it are the ones the line
        // supplies.
        world::initWallOpening(o);
        o.wallIndex = static_cast<int32_t>(v[0]), o.slotIndex = static_cast<int32_t>(v[1]), o.storey = 0;
        o.openingTopKind = static_cast<int32_t>(v[2]);
        o.archWidth = v[3], o.archHeight = v[4], o.sill = v[5];
        out.doorways.push_back(o);
      }
      line.clear();
    } else if (first == "opening") {
      FixtureOpening opening;
      std::string back, rest;
      ok = static_cast<bool>(words >> opening.wall >> opening.slot >> opening.top >> opening.style >> opening.width >>
                             opening.height >> opening.depth >> opening.sill >> back) &&
           (back == "through" || back == "blind") && opening.wall >= 0 && opening.wall < 4 && opening.slot >= 0;
      opening.through = back == "through";
      // The model is optional: if no word is left, the read fails, model stays empty and ok stays
      // true. With a model present, nothing may follow it.
      if (ok && (words >> opening.model)) ok = !(words >> rest);
      if (ok) out.openings.push_back(opening);
      line.clear();
    } else if (first == "column") {
      FixtureColumn column;
      std::string rest;
      ok =
          static_cast<bool>(words >> column.width >> column.length >> column.depth >> column.style >> column.texture) &&
          !(words >> rest);
      if (ok) out.columns.push_back(column);
      line.clear();
    } else if (first == "decor") {
      FixtureDecor decor;
      std::string rest;
      ok = static_cast<bool>(words >> decor.word >> decor.column) && readNumbers(words, decor.position, 3) &&
           !(words >> rest) && decor.column >= -1;
      if (ok) out.decors.push_back(decor);
      line.clear();
    } else if (first == "openingtrim") {
      static const char* const kTrims[3] = {"archvertical", "archhorizontal", "archthreshold"};
      std::string which;
      words >> which;
      // The position of the word in kTrims is also the index into the opening's trims, so
      // "archthreshold" fills trims[2]. An unknown word ends at 3 and is refused, as is a trim
      // line with no opening before it.
      int k = 0;
      while (k < 3 && which != kTrims[k]) ++k;
      ok = k < 3 && !out.openings.empty() && readNumbers(words, out.openings.back().trims[k], 4);
      line.clear();
    }
    if (!ok) {
      error = "line " + std::to_string(number) + ": " + original;
      return false;
    }
    // Handled lines were cleared but still add a newline, which keeps the style text's line
    // numbers equal to the fixture's.
    out.styleText += line + "\n";
  }
  return true;
}

bool readRoomFixtureFile(const std::string& path, RoomFixture& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!parseRoomFixture(text.str(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

// Refills walls with four segments whose corners are listed in walking order, each wall ending
// where the next begins and wall 3 closing the loop at corner 0. Needs x0 < x1, z0 < z1 and a
// positive panel width.
void rectangleOutline(const float box[6], const float segment[4], world::WallSegmentList& walls) {
  const float x0 = box[0], y0 = box[1], z0 = box[2], x1 = box[3], z1 = box[5];
  const world::Vector3 corners[4] = {{x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}};
  walls.count = 0;
  for (int32_t id = 0; id < 4; ++id) {
    world::WallSegment w;
    world::initWallSegment(w);
    w.index = id;
    w.panelWidth = segment[0];
    w.panelHeight = segment[1];
    w.height = segment[2];
    w.thickness = segment[3];
    w.start = corners[id];
    w.end = corners[(id + 1) % 4];
    w.edge = {w.end.x - w.start.x, 0.0f, w.end.z - w.start.z};
    const float length = std::sqrt(w.edge.x * w.edge.x + w.edge.z * w.edge.z);
    w.direction = {w.edge.x / length, 0.0f, w.edge.z / length};
    // Walking the outline +z, +x, -z, -x keeps the room on the right.
    w.inwardNormal = {w.direction.z, 0.0f, -w.direction.x};
    w.outwardNormal = {-w.inwardNormal.x, 0.0f, -w.inwardNormal.z};
    // The small addition keeps a length that rounds just below a whole multiple from losing a
    // panel. With the default box and panel width 2, walls 0 and 2 are 8 long and get 4 panels,
    // and walls 1 and 3 are 12 long and get 6. A wall shorter than one panel gets 0.
    w.panelCount = static_cast<int32_t>((length + 0.001f) / w.panelWidth);
    w.plane[0] = w.inwardNormal.x;
    w.plane[1] = 0.0f;
    w.plane[2] = w.inwardNormal.z;
    // Chosen so that the plane equation is zero on the wall line and positive on the room's side;
    // for wall 0 it comes to x - x0.
    w.plane[3] = -(w.inwardNormal.x * w.start.x + w.inwardNormal.z * w.start.z);
    world::appendWallSegment(walls, w);
  }
}

// Expects the walls that applyRoomFixture filled. Portals are made one by one, so when one is
// refused, those before it already exist in the instance and in the room's list.
bool placeFixturePortals(const RoomFixture& fixture, world::Room& room, const world::WallSegmentList& walls,
                         world::DungeonInstance& instance, std::string& error) {
  for (const FixturePortal& p : fixture.portals) {
    if (p.wall < 0 || static_cast<uint32_t>(p.wall) >= walls.count) {
      error = "portal: the room has no wall " + std::to_string(p.wall);
      return false;
    }
    const world::WallSegment& wall = walls.items[p.wall];
    // A wall too short for a single panel has a count of 0 but still accepts slot 0.
    if (p.slot >= std::max(wall.panelCount, 1)) {
      error = "portal: wall " + std::to_string(p.wall) + " has no slot " + std::to_string(p.slot);
      return false;
    }
    const int32_t id = instance.createPortal();
    world::Portal* portal = instance.portalAt(id);
    world::PortalSide& near = portal->sides[0];
    near.roomId = room.id();
    near.wallIndex = p.wall;
    near.slotIndex = p.slot;
    near.openingKey = 0;
    world::placePortalSide(near, room, wall, p.width, p.base, p.top, 0.0f, 0.0f);
    world::PortalSide& far = portal->sides[1];
    far.roomId = -1;
    far.openingTopKind = 2;  // flat
    far.sill = 0.0f;
    far.wallThickness = 0.0f;
    for (world::TrimDescription& trim : far.trims) std::fill(trim.sizes, trim.sizes + 4, 0.0f);
    room.portalIds.push_back(id);
  }
  return true;
}

// The style statements have to be applied before the later steps, which read ceilingStyle and
// floorStyle from the plan. On a style error the box, size and terrain state are already set, but
// walls is untouched.
bool applyRoomFixture(const RoomFixture& fixture, world::Room& room, world::WallSegmentList& walls,
                      std::string& error) {
  world::RoomPlan& plan = room.plan;
  const float* b = fixture.box;
  plan.box = {{b[0], b[1], b[2]}, {b[3], b[4], b[5]}};
  plan.size = {b[3] - b[0], b[4] - b[1], b[5] - b[2]};
  plan.terrainState = fixture.terrain;
  world::StyleBlock block;
  if (!parseStyle(fixture.styleText, block, error)) return false;
  for (uint32_t i = 0; i < block.params.count; ++i) {
    world::ParamValue* value = block.params.items[i];
    if (!applyParam(*value, plan)) {
      error = "statement code " + std::to_string(value->code) + " has no room plan field in fixtures";
      return false;
    }
  }
  const float thickness = fixture.segment[3];
  // Grows the box by the wall thickness sideways only. The default box with thickness 0.5 reaches
  // from -0.5 to 12.5 in x and from -0.5 to 8.5 in z, while its height stays 0 to 4.
  plan.outerBox = {{b[0] - thickness, b[1], b[2] - thickness}, {b[3] + thickness, b[4], b[5] + thickness}};
  // 30 degrees when ceiling bit 0x200 is set, otherwise 90 degrees.
  plan.springAngle = (plan.ceilingStyle & 0x200) ? std::numbers::pi_v<float> / 6.0f : std::numbers::pi_v<float> / 2.0f;
  rectangleOutline(fixture.box, fixture.segment, walls);
  if (plan.floorStyle & 16) prepareFloorHeights(room);
  // Added to the bits already in the plan, not put in their place.
  plan.openingStyle |= fixture.wallFlags;
  for (const world::WallOpening& o : fixture.doorways) world::appendWallOpening(room.exitOpenings, o);
  return true;
}

}  // namespace geometry_testing
