/*
 * Turns style flags into a builder and runs it through a table of function pointers that can be
 * changed at run time. Floors, ceilings and walls all pass through run(), which looks up the
 * entry, calls it and hands back its result. The table and the record of what was logged are plain
 * globals without a lock, so change entries only while no room is being built.
 */
#include "geometry/surfaces/surface_dispatch.h"

#include <array>
#include <string>

#include "core/log.h"
#include "geometry/surfaces/bevel_ceiling.h"
#include "geometry/surfaces/default_floor.h"
#include "geometry/surfaces/fractional_ceiling.h"
#include "geometry/surfaces/heightmap_surfaces.h"
#include "geometry/surfaces/stairs_surfaces.h"
#include "geometry/surfaces/tiled_floor.h"
#include "geometry/surfaces/tiled_surface.h"
#include "geometry/surfaces/vault_ceilings.h"
#include "geometry/walls/terrain_walls.h"

namespace geometry {

namespace {

constexpr uint32_t kBuilderCount = static_cast<uint32_t>(SurfaceBuilder::kCount);

// Indexed by SurfaceBuilder, so the order must follow the enum. An enumerator added without a name
// here leaves a null at the end, which run() would pass to std::string.
constexpr const char* kNames[kBuilderCount] = {
    "nothing",
    "buildTiledFloor",
    "buildDefaultFloor",
    "buildStairsFloor",
    "buildHeightmapFloor",
    "buildFractionalCeiling",
    "buildFlatCeiling",
    "buildSingleVaultCeiling",
    "buildCrossVaultCeiling",
    "buildMultiVaultCeiling",
    "buildTunnelCeiling",
    "buildStairsCeiling",
    "buildHeightmapCeiling",
    "buildBevelCeiling",
    "buildTerrainWalls",
};

// The builders as they stand, by SurfaceBuilder; an empty entry is not available yet.
constexpr std::array<SurfaceBuilderFunction, kBuilderCount> ownBuilders() {
  // Starts as all null. kNothing stays that way, since run() answers it before looking here.
  std::array<SurfaceBuilderFunction, kBuilderCount> builders = {};
  builders[static_cast<uint32_t>(SurfaceBuilder::kTiledFloor)] = &buildTiledFloor;
  builders[static_cast<uint32_t>(SurfaceBuilder::kFlatCeiling)] = &buildFlatCeiling;
  builders[static_cast<uint32_t>(SurfaceBuilder::kDefaultFloor)] = &buildDefaultFloor;
  builders[static_cast<uint32_t>(SurfaceBuilder::kBevelCeiling)] = &buildBevelCeiling;
  builders[static_cast<uint32_t>(SurfaceBuilder::kFractionalCeiling)] = &buildFractionalCeiling;
  builders[static_cast<uint32_t>(SurfaceBuilder::kHeightmapFloor)] = &buildHeightmapFloor;
  builders[static_cast<uint32_t>(SurfaceBuilder::kHeightmapCeiling)] = &buildHeightmapCeiling;
  builders[static_cast<uint32_t>(SurfaceBuilder::kStairsFloor)] = &buildStairsFloor;
  builders[static_cast<uint32_t>(SurfaceBuilder::kStairsCeiling)] = &buildStairsCeiling;
  // The name is overloaded. The type of the table entry picks the builder with two parameters, not
  // the one-parameter entry point at the end of this namespace.
  builders[static_cast<uint32_t>(SurfaceBuilder::kTerrainWalls)] = &buildTerrainWalls;
  builders[static_cast<uint32_t>(SurfaceBuilder::kSingleVaultCeiling)] = &buildSingleVaultCeiling;
  builders[static_cast<uint32_t>(SurfaceBuilder::kCrossVaultCeiling)] = &buildCrossVaultCeiling;
  builders[static_cast<uint32_t>(SurfaceBuilder::kMultiVaultCeiling)] = &buildMultiVaultCeiling;
  builders[static_cast<uint32_t>(SurfaceBuilder::kTunnelCeiling)] = &buildTunnelCeiling;
  return builders;
}
constexpr std::array<SurfaceBuilderFunction, kBuilderCount> kOwnBuilders = ownBuilders();

// Constant-initialised: usable before main and by other globals.
std::array<SurfaceBuilderFunction, kBuilderCount> gBuilders = kOwnBuilders;
std::array<bool, kBuilderCount> gReported = {};

uint32_t indexOf(SurfaceBuilder builder) { return static_cast<uint32_t>(builder); }

bool run(SurfaceBuilder builder, world::Room& room, uint32_t ceilingStyle) {
  // Answered before the lookup, as its null entry would otherwise be logged as not available.
  if (builder == SurfaceBuilder::kNothing) return true;
  const uint32_t i = indexOf(builder);
  // A value outside the enum's builders counts as nothing to build and succeeds.
  if (i >= kBuilderCount) return true;
  if (SurfaceBuilderFunction f = gBuilders[i]) return f(room, ceilingStyle);
  if (!gReported[i]) {
    gReported[i] = true;
    const std::string narrow = kNames[i];
    // Widens byte by byte, which is right only for ASCII; keep the names in kNames to that.
    const std::u16string name(narrow.begin(), narrow.end());
    core::Log& log = core::gLog();
    log.selectLog(0);
    log.logWrite(u"geometry: %s is not available", name.c_str());
  }
  // Success, so a missing builder costs the room one surface and does not fail its build.
  return true;
}

}  // namespace

const char* surfaceBuilderName(SurfaceBuilder builder) {
  const uint32_t i = indexOf(builder);
  return i < kBuilderCount ? kNames[i] : "";
}

// Tests run from the lowest flag up: 6 (tiled and default) gives the tiled floor, 24 (stairs and
// heightmap) the stairs. A style with none of the four flags gets the default floor.
SurfaceBuilder floorBuilderFor(uint32_t floorStyle) {
  if (floorStyle & kFloorTiled) return SurfaceBuilder::kTiledFloor;
  if (floorStyle & kFloorDefault) return SurfaceBuilder::kDefaultFloor;
  if (floorStyle & kFloorStairs) return SurfaceBuilder::kStairsFloor;
  if (floorStyle & kFloorHeightmap) return SurfaceBuilder::kHeightmapFloor;
  return SurfaceBuilder::kDefaultFloor;
}

// The order decides when flags are combined: 0x48 (bevel and barrel) builds nothing, 0x100040
// (flat and barrel) a flat ceiling, 0x300 (multi barrel and part barrel) a multi vault. Moving a
// test changes what such styles build.
SurfaceBuilder ceilingBuilderFor(uint32_t flags) {
  if (flags & kCeilingNone) return SurfaceBuilder::kNothing;
  if (flags & kCeilingFractional) return SurfaceBuilder::kFractionalCeiling;
  if (flags & kCeilingFlat) return SurfaceBuilder::kFlatCeiling;
  if (flags & kCeilingBevel) return SurfaceBuilder::kNothing;  // the word builds nothing
  // The three profiles share a builder, which is handed the same flags and can tell them apart.
  // The cross and multi groups below work the same way.
  if (flags & (kCeilingBarrel | kCeilingOgive | kCeilingGable)) return SurfaceBuilder::kSingleVaultCeiling;
  if (flags & (kCeilingCrossBarrel | kCeilingCrossOgive | kCeilingCrossGable)) {
    return SurfaceBuilder::kCrossVaultCeiling;
  }
  if (flags & (kCeilingMultiBarrel | kCeilingMultiOgive | kCeilingMultiGable)) {
    return SurfaceBuilder::kMultiVaultCeiling;
  }
  if (flags & kCeilingPartBarrel) return SurfaceBuilder::kSingleVaultCeiling;
  if (flags & kCeilingTunnel) return SurfaceBuilder::kTunnelCeiling;
  if (flags & kCeilingStairs) return SurfaceBuilder::kStairsCeiling;
  if (flags & kCeilingHeightmap) return SurfaceBuilder::kHeightmapCeiling;
  return SurfaceBuilder::kBevelCeiling;  // among them BarrelBevel, OgiveBevel and 0
}

SurfaceBuilderFunction surfaceBuilder(SurfaceBuilder builder) {
  const uint32_t i = indexOf(builder);
  // Null means either a value out of range or an entry that was emptied, so check before calling.
  return i < kBuilderCount ? gBuilders[i] : nullptr;
}

void setSurfaceBuilder(SurfaceBuilder builder, SurfaceBuilderFunction function) {
  const uint32_t i = indexOf(builder);
  // Values out of range are ignored, and kNothing cannot be given a builder.
  if (i < kBuilderCount && builder != SurfaceBuilder::kNothing) gBuilders[i] = function;
}

void resetSurfaceBuilders() {
  gBuilders = kOwnBuilders;
  gReported.fill(false);
}

bool buildFloor(world::Room& room) { return run(floorBuilderFor(room.plan.floorStyle), room, 0); }

bool buildCeiling(world::Room& room, uint32_t ceilingStyle) {
  return run(ceilingBuilderFor(ceilingStyle), room, ceilingStyle);
}

// Goes through the table like the others, so a replacement set for kTerrainWalls is used here too.
bool buildTerrainWalls(world::Room& room) { return run(SurfaceBuilder::kTerrainWalls, room, 0); }

}  // namespace geometry
