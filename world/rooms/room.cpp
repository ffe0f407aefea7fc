/*
 * Completes a planned room, rebuilds its surfaces and releases what it holds. finishRoom stores
 * portals, walls and openings and calls buildRoomGeometry, which lays the voxel grid and then
 * either builds floor, ceiling and walls or leaves them pending for rebuildRoomSurfaces. The room
 * keeps a state of the terrain random channel, from which a later rebuild starts its draws.
 * finishRoom looks portals up in the registry's current instance, so the room's instance has to be
 * current when it runs.
 */
#include "world/rooms/room.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/log.h"
#include "core/random_channels.h"
#include "render/light_set.h"
#include "world/instances/dungeon_instance.h"
#include "world/rooms/room_surface_builders.h"
#include "world/rooms/room_units.h"
#include "world/seams/world_seams.h"
#include "world/seams/world_units.h"
#include "world/zones/zone_room_builder.h"

namespace world {

namespace {

int32_t gRoomIdCounter = 0;  // never reset, not saved

// A room built with fewer walls than a step reads takes a default wall's
// sizes instead of reading past the list.
const WallSegment& wallOrDefault(const WallSegmentList& walls, uint32_t index) {
  static const WallSegment kDefault{};
  return index < walls.count ? walls.items[index] : kDefault;
}

// Without the test for the same list, setting the count to 0 would empty the source before it is
// copied.
void copyWalls(WallSegmentList& to, const WallSegmentList& from) {
  if (&to == &from) return;
  to.count = 0;
  for (uint32_t i = 0; i < from.count; ++i) appendWallSegment(to, from.items[i]);
}

void copyOpenings(WallOpeningList& to, const WallOpeningList& from) {
  if (&to == &from) return;
  to.count = 0;
  for (uint32_t i = 0; i < from.count; ++i) appendWallOpening(to, from.items[i]);
}

void logRoomLine(const char16_t* format, int32_t roomId, int32_t value = 0) {
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(format, roomId, value);
}

float millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// The light set is allocated here and deleted by the destructor.
Room::Room(int32_t instanceIndex, int32_t roomId) : lights(new render::LightSet) {
  plan.roomId = roomId;
  plan.instanceIndex = instanceIndex;
}

Room::~Room() {
  WorldSeams& seams = worldSeams();
  // 1. The units no longer stand in the room; its effects go.
  releaseRoomUnits(*this);
  // 2. The grid with each cell's lists.
  std::vector<Voxel>().swap(voxels);
  // 3. The plan's twelve texture references, then the trims'.
  for (TextureHandle* handle :
       {&plan.floorSnowTexture, &plan.floorTexture, &plan.grassTexture, &plan.wallTexture, &plan.blackTexture,
        &plan.wallTopTexture, &plan.wallCapTexture, &plan.ceilingTexture, &plan.ornamentTexture,
        &plan.channelSideWallTexture, &plan.channelEndCapTexture, &plan.channelFloorTexture}) {
    seams.releaseTexture(*handle);
  }
  for (RoomTrim& trim : plan.trims) seams.releaseTexture(trim.texture);
  // 4. The lists and images; the members' own destructors free the rest.
  freeImageMap(ceilingHeightImage);
  freeImageMap(plan.floorHeightMap);
  delete lights;
}

void onStartupRooms() {}

// Counts up before returning, so the first id is 1.
int32_t nextRoomId() { return ++gRoomIdCounter; }

// A false result does not undo anything: textures, portal ids and whatever was built up to then
// stay in the room.
bool finishRoom(Room& room, const std::vector<int32_t>& portalIds, const WallOpeningList& exitOpenings,
                const WallSegmentList& wallSegments, bool buildNow) {
  // Kept here, so rooms a level generator finishes show it too.
  const auto start = std::chrono::steady_clock::now();
  WorldSeams& seams = worldSeams();
  // The old reference goes before the new one is taken, so finishing a room again does not pile up
  // references.
  seams.releaseTexture(room.plan.blackTexture);
  room.plan.blackTexture = seams.acquireTexture(u"black.tex", 0, 0);
  seams.releaseTexture(room.plan.floorSnowTexture);
  room.plan.floorSnowTexture = seams.acquireTexture(u"dungeonfloorsnow.tex", 1, 0);
  assignIdArray(room.portalIds, portalIds);

  DungeonInstance* instance = gDungeonRegistry().current();
  const int32_t id = room.id();
  for (int32_t portalId : room.portalIds) {
    // Without a current instance, each portal is logged as not existing and the room is still
    // finished.
    const Portal* portal = instance ? instance->portalAt(portalId) : nullptr;
    if (!portal) {
      logRoomLine(u"room %ld: portal %ld does not exist", id, portalId);
      continue;
    }
    const PortalSide* side = nearPortalSide(portal, id);
    if (!side) continue;
    // The room's bottom may not lie above a portal's floor. With the bottom at 0, a portal floor
    // at 0 passes and one at -1 fails the room.
    if (room.plan.box.min.y > portalSideFloorPoint(*side).y) return false;
  }

  copyWalls(room.wallSegments, wallSegments);
  // A room whose surfaces were never built rebuilds from its creation state.
  room.surfaceState = room.plan.terrainState;
  copyOpenings(room.exitOpenings, exitOpenings);
  if (!(room.plan.roomFlags & kRoomNoGeometry) && !buildRoomGeometry(room, buildNow)) return false;

  // Only the first portal that is neither sealed nor has a companion, and that has a room behind
  // it, supplies the neighbour's fog; the loop ends there.
  for (int32_t portalId : room.portalIds) {
    const Portal* portal = instance ? instance->portalAt(portalId) : nullptr;
    if (!portal || portal->sealed || portal->companion) continue;
    const Room* far = roomAcrossPortal(portal, id);
    if (!far) continue;
    if (const PortalSide* side = nearPortalSide(portal, id)) room.plan.portalCentre = portalSideCenter(*side);
    room.plan.neighbourFogSet = 1;
    std::copy(far->plan.fogColor, far->plan.fogColor + 4, room.plan.neighbourFogColor);
    room.plan.neighbourFogMultiplier = far->plan.fogMultiplier;
    break;
  }
  room.stats.finishMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
  return true;
}

bool buildRoomGeometry(Room& room, bool buildNow) {
  RoomPlan& plan = room.plan;
  std::fill(plan.stripColor, plan.stripColor + 4, 1.0f);
  // Rounds to the nearest whole number of tiles: a box 10 wide with panels of 4 gives 2.5, plus
  // 0.5, so 3 tiles. Wall 1 sets the tile width along x, wall 0 along z.
  plan.floorTilesX = static_cast<int32_t>(
      std::floor((plan.box.max.x - plan.box.min.x) / wallOrDefault(room.wallSegments, 1).panelWidth + 0.5f));
  plan.floorTilesZ = static_cast<int32_t>(
      std::floor((plan.box.max.z - plan.box.min.z) / wallOrDefault(room.wallSegments, 0).panelWidth + 0.5f));

  WorldSeams& seams = worldSeams();
  // The grid comes first, because the outline and portal steps mark cells in it. They run whether
  // or not the surfaces are built now.
  buildVoxelGrid(room);
  fillOutlineVoxels(room);

  // A postponed build keeps the plan's state, and rebuildRoomSurfaces later starts the terrain
  // channel from it.
  if (!buildNow) {
    plan.geometryPending = 1;
    room.surfaceState = plan.terrainState;
  } else {
    // Kept so that a rebuild after the slot was taken draws what this build draws.
    room.surfaceState = core::gRandomChannels().randomChannelState(core::kRandomTerrain);
    auto start = std::chrono::steady_clock::now();
    if (!world::buildFloor(room)) return false;
    room.stats.floorMs = millisecondsSince(start);
    start = std::chrono::steady_clock::now();
    if (!world::buildCeiling(room, plan.ceilingStyle)) return false;
    room.stats.ceilingMs = millisecondsSince(start);
    start = std::chrono::steady_clock::now();
    if (!world::buildTerrainWalls(room)) return false;
    room.stats.wallsMs = millisecondsSince(start);
  }

  markPortalVoxels(room);
  // Without a texture the colour stays as it was.
  if (plan.floorTexture != render::kNoTexture) seams.textureAverageColor(plan.floorTexture, room.floorColor);
  if (!(plan.ceilingStyle & kCeilingNone) && plan.ceilingTexture != render::kNoTexture) {
    seams.textureAverageColor(plan.ceilingTexture, room.ceilingColor);
  }
  return true;
}

// With force set, surfaces are built again even when none are pending.
void rebuildRoomSurfaces(Room& room, bool force) {
  if (!force && !room.plan.geometryPending) return;
  // Cleared before the builders run, so after a failure only a forced call tries again.
  room.plan.geometryPending = 0;
  std::fill(room.plan.stripColor, room.plan.stripColor + 4, 1.0f);
  // The builders below must keep the order floor, ceiling, walls used in buildRoomGeometry,
  // because draws from one channel depend on what was drawn before. The channel is not put back
  // afterwards.
  core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, room.surfaceState);
  // A surface that fails here would leave the room drawn incomplete without a word.
  auto start = std::chrono::steady_clock::now();
  if (!world::buildFloor(room)) {
    logRoomLine(u"room %ld: floor build failed", room.id());
    return;
  }
  room.stats.floorMs = millisecondsSince(start);
  start = std::chrono::steady_clock::now();
  if (!world::buildCeiling(room, room.plan.ceilingStyle)) {
    logRoomLine(u"room %ld: ceiling build failed", room.id());
    return;
  }
  room.stats.ceilingMs = millisecondsSince(start);
  start = std::chrono::steady_clock::now();
  if (!world::buildTerrainWalls(room)) {
    logRoomLine(u"room %ld: walls build failed", room.id());
    return;
  }
  room.stats.wallsMs = millisecondsSince(start);
}

// A room without a zone gives AREA, and a zone index that finds no zone gives empty text.
std::u16string roomDefinitionName(const Room& room) {
  if (room.plan.zoneIndex == -1) return u"AREA";
  const DungeonDefinition* zone =
      core::ptrArrayAt(gDungeonRegistry().zones, static_cast<uint32_t>(room.plan.zoneIndex));
  return zone ? roomDefinitionNameAt(*zone, room.plan.roomDefinitionIndex) : std::u16string();
}

void setRoomControls(Room& room, const std::vector<RoomControl>& controls) {
  assignControlList(room.controls, controls);
}

void onRoomDiscarded(int32_t) {}

// The same list is left alone, since clearing it would lose the ids to copy.
void assignIdArray(std::vector<int32_t>& to, const std::vector<int32_t>& from) {
  if (&to == &from) return;
  to.clear();
  for (int32_t id : from) to.push_back(id);
}

void assignControlList(std::vector<RoomControl>& to, const std::vector<RoomControl>& from) {
  if (&to == &from) return;
  to.clear();
  for (const RoomControl& c : from) to.push_back(c);
}

// An index past the end removes the last arrival: with three entries, 7 becomes 2. The empty list
// is handled first, as its size minus 1 would wrap around.
void removeArrival(std::vector<RoomArrival>& arrivals, uint32_t index) {
  if (arrivals.empty()) return;
  if (index >= arrivals.size()) index = static_cast<uint32_t>(arrivals.size() - 1);
  arrivals.erase(arrivals.begin() + index);
}

void pushRoomEffect(std::vector<RoomEffect>& effects, const RoomEffect& effect) { effects.push_back(effect); }

// Clamps the index as removeArrival does.
void removeRoomEffect(std::vector<RoomEffect>& effects, uint32_t index) {
  if (effects.empty()) return;
  if (index >= effects.size()) index = static_cast<uint32_t>(effects.size() - 1);
  effects.erase(effects.begin() + index);
}

// The view must not be an element of the same list, because growing the list can move its
// elements. Fields are copied one by one, so a field added to PortalView needs a line here.
void pushPortalView(std::vector<PortalView>& views, const PortalView& view) {
  PortalView& added = views.emplace_back();
  std::copy(view.transform, view.transform + 16, added.transform);
  added.blend = view.blend;
  added.kind = view.kind;
  added.unitId = view.unitId;
  std::copy(view.words, view.words + 3, added.words);
}

void copyPortalSideLayout(PortalSide& to, const PortalSide& from) {
  if (&to == &from) return;
  to = from;
}

// An id without a unit is ignored.
void setUnitRoom(int32_t unitId, int32_t roomId) {
  if (units::Unit* unit = worldUnits().unitAt(unitId)) worldUnits().setRoom(*unit, roomId);
}

// The low corner of the plan's box; the room must not be null.
void roomOrigin(const Room* room, float out[3]) {
  out[0] = room->plan.box.min.x;
  out[1] = room->plan.box.min.y;
  out[2] = room->plan.box.min.z;
}

// Copies the plan's start angle as stored, without scaling it to unit length.
void roomStartDirection(const Room* room, float out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = room->plan.playerStartAngle[i];
}

}  // namespace world
