// The instance operations that make rooms and portals while the game runs:
// the room behind a portal, the entry room, and the opening of a portal
// whose far side is not built yet.
#include <algorithm>
#include <chrono>
#include <memory>

#include "core/random_channels.h"
#include "world/collision/box_tests.h"
#include "world/instances/dungeon_instance.h"
#include "world/rooms/overlap_blocker.h"
#include "world/zones/zone_room_builder.h"

namespace world {

namespace {

int32_t gPortalIdCounter = 0;  // never reset, not saved

// Restores the registry's current index when the work on an instance ends.
class CurrentScope {
 public:
  explicit CurrentScope(int32_t index) : saved_(gDungeonRegistry().currentIndex) {
    gDungeonRegistry().currentIndex = index;
  }
  ~CurrentScope() { gDungeonRegistry().currentIndex = saved_; }
  CurrentScope(const CurrentScope&) = delete;
  CurrentScope& operator=(const CurrentScope&) = delete;

 private:
  int32_t saved_;
};

// The far side of a portal of fromRoom worth looking through: not missing,
// not a companion, not sealed.
PortalSide* farSideToWalk(DungeonInstance& instance, const Room& fromRoom, int32_t portalId, Portal*& portal) {
  portal = instance.portalAt(portalId);
  if (!portal || portal->companion || portal->sealed) return nullptr;
  return farPortalSide(portal, fromRoom.id());
}

// A newer room that overlaps a room built earlier behind another portal of
// the same room takes its place: the earlier room goes and its portal is
// sealed. The room fromRoom was reached through is never given up.
void giveUpOverlappedRoom(DungeonInstance& instance, Room& fromRoom, const Room& newRoom) {
  BoundingBox bounds = newRoom.plan.outerBox;
  Portal* portal = nullptr;
  for (int32_t portalId : fromRoom.portalIds) {
    const PortalSide* far = farSideToWalk(instance, fromRoom, portalId, portal);
    if (far && far->roomId == newRoom.id()) {
      transformBox(bounds, far->toFarRoom);
      break;
    }
  }
  for (int32_t portalId : fromRoom.portalIds) {
    const PortalSide* far = farSideToWalk(instance, fromRoom, portalId, portal);
    if (!far || far->roomId == newRoom.id()) continue;
    const Room* other = instance.roomAt(far->roomId);
    if (!other) continue;
    BoundingBox carried = other->plan.outerBox;
    transformBox(carried, far->toFarRoom);
    if (!boxesOverlapInset(carried, bounds, true, 0.5f) || other->id() == fromRoom.plan.sourceRoomId) continue;
    instance.destroyRoom(other->id());
    sealPortal(*portal);
    return;
  }
}

}  // namespace

void DungeonInstance::destroyRoom(int32_t roomId) {
  CurrentScope scope(static_cast<int32_t>(id));
  if (roomId < 0 || static_cast<size_t>(roomId) >= rooms.size()) return;
  // The room's destructor detaches its units and releases its effects.
  std::unique_ptr<Room> room = std::move(rooms[static_cast<size_t>(roomId)]);
  room.reset();
}

int32_t DungeonInstance::createPortal() {
  const int32_t portalId = ++gPortalIdCounter;
  storePortal(portalId, new Portal(portalId));
  return portalId;
}

int32_t DungeonInstance::createRoomBeyondPortal(Room* fromRoom, Portal* portal, int32_t returnInstance) {
  // 1. A generated area: its generator builds the room.
  if (zoneIndex == -1) {
    // An area kind without a generator has no rooms to give.
    if (!levelGenerator) return -1;
    int32_t roomId = -1;
    levelGenerator->buildRoom(roomId, fromRoom, portal, cultureIndex, returnInstance);
    // A portal with no room behind it would be asked about again each frame.
    if (roomId < 0 && portal) sealPortal(*portal);
    if (!fromRoom) {
      char16_t text[kInstanceNameSize] = {};
      levelGenerator->displayName(text, kInstanceNameSize);
      text[kInstanceNameSize - 1] = 0;
      std::copy(text, text + kInstanceNameSize, displayName);
    }
    return roomId;
  }

  // 2. A zone.
  const int32_t zone = fromRoom ? fromRoom->plan.zoneIndex : zoneIndex;
  DungeonDefinition* definition =
      zone >= 0 ? core::ptrArrayAt(gDungeonRegistry().zones, static_cast<uint32_t>(zone)) : nullptr;
  if (!definition) return -1;

  // 3., 4.
  std::vector<int32_t> portalIds;
  WallOpeningList exitOpenings{16};
  WallSegmentList wallSegments{16};
  Room* room = createRoom();
  if (fromRoom) room->plan.sourceRoomId = fromRoom->id();
  room->plan.terrainState = core::gRandomChannels().randomChannelState(core::kRandomTerrain);

  // 5.
  using Clock = std::chrono::steady_clock;
  const auto since = [](Clock::time_point t) {
    return std::chrono::duration<float, std::milli>(Clock::now() - t).count();
  };
  auto start = Clock::now();
  ZoneRoomBuilder& builder = zoneRoomBuilder();
  if (!builder.instantiateRoom(*definition, room->plan, portal, portalIds, *room, fromRoom, exitOpenings, wallSegments,
                               cultureIndex)) {
    destroyRoom(room->id());
    return -1;
  }

  room->stats.planMs = since(start);

  // 6.
  if (fromRoom) giveUpOverlappedRoom(*this, *fromRoom, *room);

  // 7.
  start = Clock::now();
  if (!finishRoom(*room, portalIds, exitOpenings, wallSegments, true)) {
    if (portal) sealPortal(*portal);
    return -1;
  }
  room->stats.finishMs = since(start);
  start = Clock::now();
  builder.populateRoomFromDefinition(*room);
  room->stats.placementMs = since(start);
  return room->id();
}

int32_t DungeonInstance::entryRoomOfDungeon(int32_t returnInstance) {
  if (entryRoomId == -1) entryRoomId = createRoomBeyondPortal(nullptr, nullptr, returnInstance);
  return entryRoomId;
}

void DungeonInstance::openRoomBeyondPortal(int32_t roomId, int32_t portalId) {
  // The command may come twice or late: only a portal of this room that
  // still leads nowhere is opened.
  Room* room = roomAt(roomId);
  Portal* portal = portalAt(portalId);
  if (!room || !portal || portal->sealed) return;
  const PortalSide* far = farPortalSide(portal, roomId);
  if (!far || far->roomId != -1) return;
  const int32_t built = createRoomBeyondPortal(room, portal, -1);
  // The room may have been given up while the new one was built.
  if (Room* stillThere = roomAt(roomId)) placeOverlapBlocker(*stillThere, built, *portal);
}

}  // namespace world
