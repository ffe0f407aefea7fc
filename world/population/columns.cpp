/*
 * Furnishes a room with columns and beams as the layout bits of its plan ask, mainly on a grid one
 * panel apart. placeClutter picks one layout; plain ones go through placeColumn, the two crossbeam
 * ones through placeCrossbeams, with placeGridPillars first where pillars are wanted. A column is
 * worked out from its ends: base and capital report their heights, and the shaft's length is what
 * they leave. Shafts and beams are spawned at unit scale, so their sizes go into room.columns and
 * the record's index is passed along with the unit.
 */
#include "world/population/columns.h"

#include <bit>
#include <cmath>

#include "core/random_channels.h"
#include "database/dbase.h"
#include "world/collision/room_heights.h"
#include "world/population/object_placement.h"
#include "world/population/room_unit_spawn.h"
#include "world/rooms/room.h"

namespace world {

namespace {

constexpr float kHalfPi = 1.57079633f;
constexpr float kLeastSize = 1.1920929e-7f;
constexpr uint32_t kUnsetFlag = 1;
const core::Vector3 kUnitScale{1.0f, 1.0f, 1.0f};

// One width serves the whole room, taken from the first wall; a room without walls uses the
// default of WallSegment.
float panelWidthOf(const Room& room) {
  static const WallSegment kDefault{};
  return room.wallSegments.count > 0 ? room.wallSegments.items[0].panelWidth : kDefault.panelWidth;
}

// The database writes its line for an id without a record.
bool typeExists(int32_t unitTypeId) { return database::gDatabase().unitTypeById(unitTypeId) != nullptr; }

// The height of the type's extent box; 0 when the extent cannot be read.
float extentHeight(int32_t unitTypeId) {
  float box[6];
  database::gDatabase().unitTypeExtent(unitTypeId, box);
  return box[4] - box[1];
}

float ceilingAt(const Room& room, float x, float z) { return ceilingHeightAt(room, x, z, nullptr, true); }

// A piece of the settings' shape and texture whose sizes the record keeps.
int32_t appendPieceRecord(Room& room, const ColumnSettings& s, float length) {
  return appendColumnRecord(room, 2.0f * s.radius, length, 0.0f, s.shape, s.texture);
}

void spawnShaft(Room& room, float x, float height, float z, const core::Vector3& rotation, int32_t record) {
  if (!typeExists(kPillar)) return;
  spawnRoomUnit(room, kPillar, {x, height, z}, rotation, kUnitScale, 0, 1, record);
}

// Pillars at every grid point: the tilt of a wall column follows a sloped wall.
void placeGridPillars(Room& room, const ColumnSettings& s, float panel, int32_t nW, int32_t nD, bool longInX) {
  const bool sloped = std::fabs(room.plan.wallSlope) > kLeastSize;
  for (int32_t i = 0; i <= nW; ++i) {
    for (int32_t j = 0; j <= nD; ++j) {
      const float x = static_cast<float>(i) * panel;
      const float z = static_cast<float>(j) * panel;
      const float h = ceilingAt(room, x, z);
      float base = 0.0f, capital = 0.0f;
      placeColumnBase(room, s.radius, s.baseStyle, {x, 0.0f, z}, base);
      placeColumnCapital(room, s.radius, s.capitalStyle, {x, h, z}, capital);
      // Base and capital have to be placed first, since their calls fill in the heights taken off
      // here: a ceiling at 4 with a capital of 0.5 and a base of 0.3 leaves 3.2.
      const int32_t record = appendPieceRecord(room, s, h - capital - base);
      core::Vector3 rotation;
      const bool outline = i == 0 || i == nW || j == 0 || j == nD;
      if (outline && sloped) {
        wallSlopeTilt(room, j != 0, i != 0, longInX, rotation);
      } else {
        columnTilt(room, s.columnStyle, rotation);
      }
      spawnShaft(room, x, h * 0.5f, z, rotation, record);
    }
  }
}

// A beam from every grid point along z and along x, one panel long, under
// the ceiling. Jittered beams draw their three offsets at every point.
void placeCrossbeams(Room& room, const ColumnSettings& s, float panel, int32_t nW, int32_t nD, bool jitter) {
  core::RandomChannels& channels = core::gRandomChannels();
  // Asking once keeps the database from writing its line for every beam. Without the type, records
  // are still appended and offsets still drawn.
  const bool beamType = typeExists(kCrossbeam);
  for (int32_t i = 0; i <= nW; ++i) {
    for (int32_t j = 0; j <= nD; ++j) {
      const float x = static_cast<float>(i) * panel;
      const float z = static_cast<float>(j) * panel;
      const float h = ceilingAt(room, x, z);
      float e[3] = {0.0f, 0.0f, 0.0f};
      if (jitter) {
        // With a uniform number from 0 to 1, an offset lies between -0.125 and 0.125. Both beams
        // from a point share the three, and e[2] is the shift along the beam in both.
        for (float& offset : e) offset = channels.randomUniform(core::kRandomTerrain) * 0.25f - 0.125f;
      }
      // The last grid line starts no beam, as it would leave the room. Two by three panels give 9
      // beams along z and 8 along x.
      if (j < nD) {
        const int32_t record = appendPieceRecord(room, s, panel);
        if (beamType) {
          // The quarter turn about x lays an upright piece along z, and the half panel puts its
          // centre at the middle of the span.
          spawnRoomUnit(room, kCrossbeam, {x + e[0], h + e[1], z + panel * 0.5f + e[2]}, {kHalfPi, 0.0f, 0.0f},
                        kUnitScale, 0, 1, record);
        }
      }
      if (i < nW) {
        const int32_t record = appendPieceRecord(room, s, panel);
        if (beamType) {
          spawnRoomUnit(room, kCrossbeam, {x + panel * 0.5f + e[2], h + e[0], z + e[1]}, {0.0f, 0.0f, kHalfPi},
                        kUnitScale, 0, 1, record);
        }
      }
    }
  }
}

}  // namespace

int32_t appendColumnRecord(Room& room, float width, float length, float depth, int32_t shape,
                           render::TextureHandle texture) {
  // The returned index stays right only while records are appended and not removed or reordered.
  room.columns.push_back(ColumnRecord{width, length, depth, texture, shape});
  return static_cast<int32_t>(room.columns.size() - 1);
}

bool columnInfoAt(const Room* room, int32_t index, uint32_t sizes[3], uint32_t* style, uint32_t* texture) {
  if (!room || index < 0 || static_cast<size_t>(index) >= room->columns.size()) return false;
  const ColumnRecord& record = room->columns[static_cast<size_t>(index)];
  // The sizes leave as raw float bits, not as rounded numbers: 2.0 becomes 0x40000000. On false
  // the outputs are left as they were.
  sizes[0] = std::bit_cast<uint32_t>(record.width);
  sizes[1] = std::bit_cast<uint32_t>(record.length);
  sizes[2] = std::bit_cast<uint32_t>(record.depth);
  *style = static_cast<uint32_t>(record.shape);
  *texture = static_cast<uint32_t>(record.texture);
  return true;
}

ColumnSettings columnSettings(const Room& room) {
  const RoomPlan& plan = room.plan;
  ColumnSettings s;
  // The cap keeps a column at most half a panel thick: with panels 2 wide, a radius of 0.8 becomes
  // 0.5.
  s.radius = std::fmin(plan.columnRadius, panelWidthOf(room) * 0.25f);
  s.columnStyle = plan.columnStyle;
  s.capitalStyle = (plan.columnCapitalStyle & kUnsetFlag) ? kEndSquare : plan.columnCapitalStyle;
  s.baseStyle = (plan.columnBaseStyle & kUnsetFlag) ? kEndRound : plan.columnBaseStyle;
  const uint32_t style = plan.columnStyle;
  // The lowest set bit decides, so a style of 12 gives shape 0. A style with none of the five bits
  // falls back to shape 1.
  if (style & (kUnsetFlag | 2)) {
    s.shape = 1;
  } else if (style & 4) {
    s.shape = 0;
  } else if (style & 8) {
    s.shape = 3;
  } else if (style & 16) {
    s.shape = 2;
  } else {
    s.shape = 1;
  }
  s.texture = plan.ornamentTexture;
  return s;
}

void placeColumnBase(Room& room, float r, uint32_t baseStyle, const core::Vector3& point, float& outHeight) {
  // Set first so that a caller can subtract the height whichever way this returns.
  outHeight = 0.0f;
  if (baseStyle & kEndNone) return;
  core::Vector3 rotation;
  randomStyleYaw(baseStyle, rotation);
  int32_t type = -1;
  if (baseStyle & kEndSquare) {
    type = kColumnCapital;
  } else if (baseStyle & kEndRound) {
    type = kColumnBase;
  } else if (baseStyle & kEndIonic) {
    type = kIonicColumnBase;
  }
  if (type == -1 || !typeExists(type)) return;
  const float h = extentHeight(type);
  const float channelDepth = room.plan.channelDepth;
  // The base stands in the channel, and only what rises above floor level counts. With h 0.5 and a
  // channel depth of 0.2 the centre is at 0.05, the piece spans -0.2 to 0.3, and 0.3 is reported.
  outHeight = h - channelDepth;
  spawnRoomUnit(room, type, {point.x, h * 0.5f - channelDepth, point.z}, rotation, {1.9f * r, 1.0f, 1.9f * r}, 0, 0,
                -1);
}

void placeColumnCapital(Room& room, float r, uint32_t capitalStyle, const core::Vector3& point, float& outHeight) {
  outHeight = 0.0f;
  if (capitalStyle & kEndNone) return;
  core::Vector3 rotation;
  randomQuarterTurn(rotation);
  int32_t type = -1;
  if (capitalStyle & (kEndSquare | kEndRound)) {
    type = kColumnCapital;
  } else if (capitalStyle & kEndIonic) {
    type = kIonicColumnCapital;
  }
  if (type == -1 || !typeExists(type)) return;
  const float h = extentHeight(type);
  outHeight = h;
  // The centre hangs half the height and a further 0.05 below the ceiling point: at 4 with h 0.5
  // it is 3.7. outHeight leaves out the 0.05.
  spawnRoomUnit(room, type, {point.x, point.y - h * 0.5f - 0.05f, point.z}, rotation, {1.9f * r, 1.0f, 1.9f * r}, 0, 0,
                -1);
}

void placeColumn(Room& room, float x, float z, int32_t shape, render::TextureHandle texture, float r,
                 uint32_t columnStyle, uint32_t capitalStyle, uint32_t baseStyle) {
  const float h = ceilingAt(room, x, z);
  float base = 0.0f, capital = 0.0f;
  placeColumnBase(room, r, baseStyle, {x, 0.0f, z}, base);
  placeColumnCapital(room, r, capitalStyle, {x, h, z}, capital);
  const int32_t record = appendColumnRecord(room, 2.0f * r, h - capital - base, 0.0f, shape, texture);
  core::Vector3 rotation;
  columnTilt(room, columnStyle, rotation);
  // An ionic base lifts the shaft's centre by 0.3, so under a ceiling at 4 it is 2.3 instead of 2.
  const float lift = (baseStyle & kEndIonic) ? 0.3f : 0.0f;
  spawnShaft(room, x, h * 0.5f + lift, z, rotation, record);
}

void placeClutter(Room& room) {
  const ColumnSettings s = columnSettings(room);
  const uint32_t layout = room.plan.columnLayout;
  const BoundingBox& box = room.plan.box;
  const float width = box.max.x - box.min.x;
  const float depth = box.max.z - box.min.z;
  const float panel = panelWidthOf(room);
  // Rounding to the nearest count absorbs small errors: 7.9 over panels of 2 gives 4. The panel
  // width must not be zero.
  const int32_t nW = static_cast<int32_t>(std::floor(width / panel + 0.5f));
  const int32_t nD = static_cast<int32_t>(std::floor(depth / panel + 0.5f));
  const bool longInX = width > depth;
  auto column = [&](float x, float z) {
    placeColumn(room, x, z, s.shape, s.texture, s.radius, s.columnStyle, s.capitalStyle, s.baseStyle);
  };
  auto at = [panel](int32_t k) { return static_cast<float>(k) * panel; };
  // Every grid point (iP, jP), i outer, for which the test holds.
  auto grid = [&](int32_t from, int32_t toW, int32_t toD, auto&& keep) {
    for (int32_t i = from; i <= toW; ++i) {
      for (int32_t j = from; j <= toD; ++j) {
        if (keep(i, j)) column(at(i), at(j));
      }
    }
  };

  // The first matching bit wins, so with several set the later layouts are ignored. Positions are
  // measured from zero, not from box.min.
  if (layout & kLayoutOne) {
    column(width * 0.5f, depth * 0.5f);
  } else if (layout & kLayoutTwoRows) {
    if (longInX) {
      for (int32_t i = 1; i <= nW - 1; ++i) {
        column(at(i), panel);
        column(at(i), depth - panel);
      }
    } else {
      for (int32_t i = 1; i <= nD - 1; ++i) {
        column(panel, at(i));
        column(width - panel, at(i));
      }
    }
  } else if (layout & kLayoutRing) {
    if (nW > 2 && nD > 2) {
      for (int32_t k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k) * 0.785398163f;
        // The ring is an ellipse reaching a quarter of each dimension from the centre: with a
        // width of 8, x runs from 2 to 6.
        column(width * 0.5f + std::sin(a) * width * 0.25f, depth * 0.5f + std::cos(a) * depth * 0.25f);
      }
    }
  } else if (layout & kLayoutBox) {
    if (nW > 2 && nD > 2) {
      // Keeps the outermost interior points: on 5 by 5 panels, 12 of the 16.
      grid(1, nW - 1, nD - 1, [&](int32_t i, int32_t j) { return j < 2 || j >= nD - 1 || i < 2 || i >= nW - 1; });
    }
  } else if (layout & kLayoutDoubleBox) {
    if (nW > 4 && nD > 4) {
      // Keeps two rings; on 6 by 6 panels only the middle point of 25 stays empty.
      grid(1, nW - 1, nD - 1, [&](int32_t i, int32_t j) { return j < 3 || j >= nD - 2 || i < 3 || i >= nW - 2; });
    }
  } else if (layout & kLayoutInsideCorners) {
    column(panel, panel);
    column(panel, depth - panel);
    column(width - panel, panel);
    column(width - panel, depth - panel);
  } else if (layout & kLayoutInterior) {
    grid(1, nW - 1, nD - 1, [](int32_t, int32_t) { return true; });
  } else if (layout & kLayoutBays) {
    if (longInX) {
      for (int32_t i = 0; i <= nW - 1; ++i) {
        // Columns stand at panel centres rather than on grid lines, so a row has one per panel.
        const float x = (static_cast<float>(i) + 0.5f) * panel;
        column(x, panel * 0.5f);
        column(x, depth - panel * 0.5f);
      }
    } else {
      for (int32_t i = 0; i <= nD - 1; ++i) {
        const float z = (static_cast<float>(i) + 0.5f) * panel;
        column(panel * 0.5f, z);
        column(width - panel * 0.5f, z);
      }
    }
  } else if (layout & kLayoutLongWalls) {
    if (longInX) {
      for (int32_t i = 0; i <= nW; ++i) {
        column(at(i), 0.0f);
        column(at(i), depth);
      }
    } else {
      for (int32_t i = 0; i <= nD; ++i) {
        column(0.0f, at(i));
        column(width, at(i));
      }
    }
  } else if (layout & kLayoutCorners) {
    column(0.0f, 0.0f);
    column(0.0f, depth);
    column(width, 0.0f);
    column(width, depth);
  } else if (layout & kLayoutWalls) {
    // On 4 by 3 panels this keeps 14 of the 20 grid points.
    grid(0, nW, nD, [&](int32_t i, int32_t j) { return j < 1 || j >= nD || i < 1 || i >= nW; });
  } else if (layout & kLayoutAll) {
    grid(0, nW, nD, [](int32_t, int32_t) { return true; });
  } else if (layout & kLayoutAllCrossbeam) {
    placeGridPillars(room, s, panel, nW, nD, longInX);
    placeCrossbeams(room, s, panel, nW, nD, true);
  } else if (layout & kLayoutCrossbeam) {
    // This layout has unjittered beams alone, with no pillars under them.
    placeCrossbeams(room, s, panel, nW, nD, false);
  }
}

}  // namespace world
