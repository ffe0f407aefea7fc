#pragma once
// A room described by a few lines of text, for the surface tests and the
// geometry viewer:
//   box x0 y0 z0 x1 y1 z1
//   segment <panel width> <story height> <cap height> <thickness>   (2 3 2 0.5)
//   terrain <u32>                                                   (the Terrain state saved at creation)
//   portal <wall id> <slot> <base height> <top height> <width>      (one per line, in the room's portal order)
//   wallflags <hex>                    (bits added to the wall style flags, 10000000 for masonry)
//   doorway <wall> <slot> <top kind> <width> <height> <sill>        (an opening of story 0 handed to the room)
//   opening <wall> <slot> <top> <style> <width> <height> <depth> <sill> <through|blind> [<prop model>]
//   openingtrim <archvertical|archhorizontal|archthreshold> <four sizes>     (the last opening's trim)
//   column <width> <length> <depth> <style> <texture>   (a column record of the room; texture a file name)
//   decor <word> <column index or -1> <x> <y> <z>       (a decoration visual drawn at that room point)
// Every other line is a room-style statement of the level description
// (such as "ceilingstyle = flat ;", trim and channel blocks), applied to the
// room's plan by its code. "#" starts a comment line.
//
// The outline is a rectangle: walls 0 to 3 run from the box's minimum corner
// along +z, +x, -z and -x. Panel counts and the spring angle are set as the
// plan completion sets them. A portal's side in the room stands in that
// wall slot, its boxes the slot's doorway across the wall from base to top;
// its far side leads nowhere (flat, no sill, depth or trims).
#include <cstdint>
#include <string>
#include <vector>

#include "world/rooms/room.h"

namespace world {
struct DungeonInstance;
}

namespace geometry_testing {

struct FixturePortal {
  int32_t wall = 0;
  int32_t slot = 0;
  float base = 0.0f, top = 2.0f, width = 1.0f;
};

// An opening the geometry viewer builds into the slot of a wall, beside
// whatever the walls build; top is a word of the wall style ("flat",
// "bevel", "barrel", ...) or "unset" for the record's default kind 1.
struct FixtureOpening {
  int32_t wall = 0, slot = 0;
  std::string top;
  uint32_t style = 0;
  float width = 1.0f, height = 1.9f, depth = 0.25f, sill = 0.0f;
  bool through = true;
  std::string model;
  float trims[3][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}};  // as the opening's trims
};

// A column record the fixture adds to the room, and a decoration visual
// (pillar, crossbeam or rug word) the geometry viewer makes and draws.
struct FixtureColumn {
  float width = 1.0f, length = 3.0f, depth = 0.0f;
  int32_t style = 0;
  std::string texture;
};
struct FixtureDecor {
  std::string word;
  int32_t column = -1;
  float position[3] = {0.0f, 0.0f, 0.0f};
};

struct RoomFixture {
  float box[6] = {0.0f, 0.0f, 0.0f, 12.0f, 4.0f, 8.0f};
  float segment[4] = {2.0f, 3.0f, 2.0f, 0.5f};
  uint32_t terrain = 12345u;
  std::string styleText;  // the style lines, others blanked, so line numbers match the fixture's
  std::vector<FixturePortal> portals;
  uint32_t wallFlags = 0;
  std::vector<world::WallOpening> doorways;
  std::vector<FixtureOpening> openings;
  std::vector<FixtureColumn> columns;
  std::vector<FixtureDecor> decors;
};

// False with error naming the line ("line 3: box 1 2: six numbers expected").
bool parseRoomFixture(const std::string& text, RoomFixture& out, std::string& error);
bool readRoomFixtureFile(const std::string& path, RoomFixture& out, std::string& error);

// Sets the room's box, Terrain state and plan from the fixture and fills
// walls with its outline. False with error when a style statement fails to
// parse or has no plan field here.
bool applyRoomFixture(const RoomFixture& fixture, world::Room& room, world::WallSegmentList& walls, std::string& error);

// Makes the fixture's portals in the instance and lists them in the room
// (its walls as applied). False with error for a wall or slot the room
// does not have.
bool placeFixturePortals(const RoomFixture& fixture, world::Room& room, const world::WallSegmentList& walls,
                         world::DungeonInstance& instance, std::string& error);

// The rectangle's four walls, as the plan completion lays them out.
void rectangleOutline(const float box[6], const float segment[4], world::WallSegmentList& walls);

}  // namespace geometry_testing
