/*
 * Builds the rooms of a group one after another from shared request lists. For each piece, begin
 * empties the lists, openEnd, door, enterFrom and enterThrough fill them, and build hands them to
 * the generator. enterThrough needs a piece that build has already made, because it looks up the
 * portal that piece got for its opening. Without begin, a piece would inherit the openings and
 * entries of the one before.
 */
#include "world/levels/stronghold_group_pieces.h"

#include "world/instances/dungeon_instance.h"
#include "world/levels/stronghold_generator.h"
#include "world/levels/stronghold_rooms.h"
#include "world/portals/portal.h"
#include "world/portals/portal_queries.h"
#include "world/registry/dungeon_registry.h"

namespace world {

int32_t sizeClassRow(uint32_t sizeClass) {
  switch (sizeClassBit(sizeClass)) {
    case 1: return 0;
    case 2: return 1;
    case 8: return 3;
    case 16: return 4;
    default: return 2;
  }
}

GroupPieces::GroupPieces(StrongholdGenerator& generator, int32_t culture, float cellSize, float height)
    : gen_(generator), culture_(culture), c_(cellSize), h_(height) {}

GroupPieces::~GroupPieces() {
  freeArrayStorage(exits_);
  freeArrayStorage(pairs_);
}

void GroupPieces::begin() {
  exits_.count = 0;
  pairs_.count = 0;
  doorIndex_ = -1;
}

// The opening kind 4 given here is what keepMainPathOnDoor uses to tell open ends from doors.
void GroupPieces::openEnd(int32_t wall, int32_t slot) { addPortalSpec(exits_, wall, slot, 0, c_, h_, 0.0f, 4, 0.0f); }

void GroupPieces::door(int32_t wall, int32_t slot) {
  // The index is read before the request is added, so it points at that request; later doors leave
  // it alone.
  if (doorIndex_ < 0) doorIndex_ = static_cast<int32_t>(exits_.count);
  addPortalSpec(exits_, wall, slot, 0, 1.7f, 2.5f, -1.0f, 1, -1.0f);
}

void GroupPieces::enterFrom(Room* room, Portal* portal) {
  if (room && portal) addEntryPair(pairs_, room, portal);
}

void GroupPieces::enterThrough(int32_t pieceId, int32_t wall, int32_t slot, int32_t farSlot) {
  DungeonInstance* instance = gDungeonRegistry().current();
  Room* piece = instance ? instance->roomAt(pieceId) : nullptr;
  if (!piece) return;
  Portal* portal = instance->portalAt(findPortalByOpening(*piece, wall, slot, 0));
  if (!portal) return;
  // Slot 0 is a real choice, so only a negative farSlot leaves the facing side as it is.
  if (farSlot >= 0) {
    if (PortalSide* far = farPortalSide(portal, piece->id())) {
      far->slotIndex = farSlot;
      far->openingKey = 0;
    }
  }
  addEntryPair(pairs_, piece, portal);
}

int32_t GroupPieces::build(const PieceBody& body) {
  if (body.randomDoors) placeRandomDoors(body.roomType, c_, body.size, exits_, pairs_);
  int32_t id = -1;
  gen_.buildStrongholdRoomBody(id, body.roomType, pairs_, culture_, c_, body.size, exits_, body.wallThickness,
                               body.heightOffset, body.mainPath, body.follow, kLayoutNone);
  if (id == -1) return id;
  ++built_;
  if (body.mainPath && doorIndex_ >= 0) keepMainPathOnDoor();
  return id;
}

void GroupPieces::keepMainPathOnDoor() {
  DungeonInstance* instance = gDungeonRegistry().current();
  Portal* door = instance ? instance->portalAt(exits_.items[doorIndex_].portalId) : nullptr;
  // Without a door portal the mark stays on the open end, so the main path is not lost.
  if (!door) return;
  for (uint32_t k = 0; k < exits_.count; ++k) {
    if (exits_.items[k].openingKind != 4) continue;
    Portal* end = instance->portalAt(exits_.items[k].portalId);
    if (!end || !end->mainPath) continue;
    end->mainPath = 0;
    door->mainPath = 1;
  }
}

}  // namespace world
