#pragma once
// The sizes, exits, extra doors and furnishing choices of the stronghold's
// rooms, by size class and room kind. Every draw is on the terrain channel.
#include <cstdint>

#include "core/math_types.h"
#include "world/levels/portal_spec.h"

namespace world {

struct Portal;
struct Room;

// Furnishing layouts are the plan's column-layout words (columns.h); these
// two have no column layout of their own.
inline constexpr uint32_t kLayoutNone = 1;
inline constexpr uint32_t kLayoutLongWallsAlternate = 0x200;

// The wall of the room left that holds the portal; -1 without either.
int32_t wallInRoomLeft(const Room* roomLeft, const Portal* portal);
// The lowest of the bits 1, 2, 4, 8, 16 that is set; 4 for none.
uint32_t sizeClassBit(uint32_t sizeClass);
float corridorWidthOfClass(uint32_t sizeClass);
// The class's corridor and stair height draw.
float corridorHeightOfClass(uint32_t sizeClass);

// Extra doors on random walls, three slots apart from every request and entry.
void placeRandomDoors(int32_t kind, float cellSize, const core::Vector3& size, PortalSpecList& exits,
                      const EntryPairList& pairs);
bool isSlotTaken(int32_t wall, int32_t slot, int32_t cellCount, const PortalSpecList& exits,
                 const EntryPairList& pairs);
uint32_t pickFurnishingLayout(int32_t kind);
// The layout of the kind for the draw u; kinds without a table give none.
uint32_t furnishingLayoutFor(int32_t kind, float u);
// The wall thickness a room of the size gets when none is given.
float strongholdWallThickness(const core::Vector3& size);

}  // namespace world
