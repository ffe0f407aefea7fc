#pragma once
// What a level generator asks for before it builds a room: the exits it
// wants (PortalSpec) and the portals already leading in (EntryPair), with
// the grid arithmetic and wall codes they are written in.
//
// Wall codes of a generated room are its outline's wall segments: 0 the wall
// at the least x, 1 at the greatest z, 2 at the greatest x, 3 at the least
// z. Slots run along the outline: wall 0 from low to high z, wall 1 from low
// to high x, wall 2 from high to low z, wall 3 from high to low x.
#include <cstdint>

#include "core/math_types.h"
#include "core/ptr_array.h"

namespace world {

struct Portal;
struct Room;

inline constexpr int32_t kWallLeastX = 0;
inline constexpr int32_t kWallGreatestZ = 1;
inline constexpr int32_t kWallGreatestX = 2;
inline constexpr int32_t kWallLeastZ = 3;

struct PortalSpec {
  float width = 0.0f;   // the opening's arch width
  float height = 0.0f;  // its arch height
  int32_t wall = -1;
  int32_t slot = 0;
  int32_t level = 0;                            // storey, 0 the ground
  int32_t openingKind = 1;                      // opening-top kind; 1 keeps what the styles give
  float baseHeight = 0.0f;                      // the sill above the storey's floor
  float trimWidths[3] = {-1.0f, -1.0f, -1.0f};  // the second, when not negative, widens all three trims
  int32_t portalId = -1;                        // out: the portal made for the exit
  int32_t roomId = -1;                          // out: the room that owns it
};

// A portal that already leads into the room being built, with the room on
// its other side.
struct EntryPair {
  Room* fromRoom = nullptr;
  Portal* portal = nullptr;
};

using PortalSpecList = core::GrowArray<PortalSpec>;
using EntryPairList = core::GrowArray<EntryPair>;

void initPortalSpec(PortalSpec& spec);
void copyPortalSpec(PortalSpec& to, const PortalSpec& from);

// ---- grid and walls ----
// length / cell size, truncated toward zero.
int32_t metresToCells(float cellSize, float length);
// The code itself for 0..3, else 0.
int32_t wallOfDirection(int32_t code);
// 0 and 2, 1 and 3 swapped; -1 for any other value.
int32_t oppositeDirection(int32_t code);
// A random wall, the next one when the draw is the way back.
int32_t randomDirectionNotBack(int32_t code);
// A random wall that neither the excluded code (unless -1) nor a spec uses;
// -1 when all four are used. After 100 used draws the last is taken.
int32_t pickFreeWall(int32_t excluded, const PortalSpecList& specs);
// A slot from 1 to one short of the wall's cells (rounded); -1 off 0..3.
int32_t randomSlotOnWall(int32_t wall, float cellSize, const core::Vector3& roomSize);
// Half the wall's cells (rounded); -1 off 0..3.
int32_t middleSlotOnWall(int32_t wall, float cellSize, const core::Vector3& roomSize);
// The pairs whose portal is marked as on the main path.
int32_t countMarkedPortals(const EntryPairList& pairs);
// The largest branch countdown of the pairs' portals, at least 0.
int32_t maxPortalCountdown(const EntryPairList& pairs);
// Lowers every positive countdown by one; the largest after that, at least 0.
int32_t tickPortalCountdowns(const EntryPairList& pairs);

// ---- exit requests ----
// A base height at or below zero is drawn from 0.05 to 0.4.
void addPortalSpec(PortalSpecList& specs, int32_t wall, int32_t slot, int32_t level, float width, float height,
                   float baseHeight, int32_t openingKind, float trimWidth);
// Nothing without a room.
void addEntryPair(EntryPairList& pairs, Room* room, Portal* portal);
// The exit back through the crossed portal, in the middle of the wall
// facing the portal's wall in the room left.
void addEntrySpec(const Room& roomLeft, const Portal& portal, float cellSize, const core::Vector3& roomSize,
                  PortalSpecList& specs);
// An exit on a random wall that neither the entry nor a spec uses.
void addRandomExitSpec(const Room& roomLeft, const Portal& portal, float cellSize, const core::Vector3& roomSize,
                       PortalSpecList& specs);

}  // namespace world
