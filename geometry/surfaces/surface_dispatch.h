#pragma once
// The entry into the room surfaces: the floor and the ceiling are built by
// the builder their style flags choose, the walls by the wall build. Each
// builder is an entry of one table; an entry that is not filled builds
// nothing, succeeds, and says so in the log once.
#include <cstdint>

#include "world/rooms/room.h"

namespace geometry {

// Floor style flags.
inline constexpr uint32_t kFloorTiled = 2;
inline constexpr uint32_t kFloorDefault = 4;
inline constexpr uint32_t kFloorStairs = 8;
inline constexpr uint32_t kFloorHeightmap = 16;

// Ceiling style flags, one per word of the ceiling style.
inline constexpr uint32_t kCeilingNone = 0x1;
inline constexpr uint32_t kCeilingFractional = 0x2;
inline constexpr uint32_t kCeilingBevel = 0x8;
inline constexpr uint32_t kCeilingBarrelBevel = 0x10;
inline constexpr uint32_t kCeilingOgiveBevel = 0x20;
inline constexpr uint32_t kCeilingBarrel = 0x40;
inline constexpr uint32_t kCeilingCrossBarrel = 0x80;
inline constexpr uint32_t kCeilingMultiBarrel = 0x100;
inline constexpr uint32_t kCeilingPartBarrel = 0x200;
inline constexpr uint32_t kCeilingOgive = 0x400;
inline constexpr uint32_t kCeilingCrossOgive = 0x800;
inline constexpr uint32_t kCeilingMultiOgive = 0x1000;
inline constexpr uint32_t kCeilingGable = 0x4000;
inline constexpr uint32_t kCeilingCrossGable = 0x8000;
inline constexpr uint32_t kCeilingMultiGable = 0x10000;
inline constexpr uint32_t kCeilingTunnel = 0x20000;
inline constexpr uint32_t kCeilingStairs = 0x40000;
inline constexpr uint32_t kCeilingHeightmap = 0x80000;
inline constexpr uint32_t kCeilingFlat = 0x100000;

enum class SurfaceBuilder : uint32_t {
  kNothing,  // no geometry: the ceiling words "none" and "bevel"
  kTiledFloor,
  kDefaultFloor,
  kStairsFloor,
  kHeightmapFloor,
  kFractionalCeiling,
  kFlatCeiling,
  kSingleVaultCeiling,
  kCrossVaultCeiling,
  kMultiVaultCeiling,
  kTunnelCeiling,
  kStairsCeiling,
  kHeightmapCeiling,
  kBevelCeiling,
  kTerrainWalls,
  kCount,
};

// The builder's own name ("buildTiledFloor"), "nothing" for kNothing.
const char* surfaceBuilderName(SurfaceBuilder builder);

// The builder the style chooses; the first test that matches decides.
SurfaceBuilder floorBuilderFor(uint32_t floorStyle);
SurfaceBuilder ceilingBuilderFor(uint32_t ceilingStyle);

// Every builder takes the ceiling flags; only the vault ceilings read them
// (the floors and the walls get 0).
using SurfaceBuilderFunction = bool (*)(world::Room& room, uint32_t ceilingStyle);
SurfaceBuilderFunction surfaceBuilder(SurfaceBuilder builder);
// Null makes the builder unavailable. Tests put their own in.
void setSurfaceBuilder(SurfaceBuilder builder, SurfaceBuilderFunction function);
// Every entry back to the table's own, and the unavailable ones may log again.
void resetSurfaceBuilders();

// The builders' results are passed on unchanged.
bool buildFloor(world::Room& room);
bool buildCeiling(world::Room& room, uint32_t ceilingStyle);
bool buildTerrainWalls(world::Room& room);

}  // namespace geometry
