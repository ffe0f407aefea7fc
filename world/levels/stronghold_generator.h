#pragma once
// The generator of strongholds: quest dungeons built a room at a time, each
// time a portal that leads nowhere is opened. The kind of the next room
// follows from the room left by a table of candidates and their acceptance
// tests. A main path runs from the entry room through a few levels, each
// ending in a spiral stair, to a great room; rooms off it form side
// branches that close after a few rooms.
#include <cstdint>
#include <string>
#include <vector>

#include "core/math_types.h"
#include "world/levels/level_generator.h"
#include "world/levels/portal_spec.h"

namespace world {

// Room kinds, which are also the rooms' types.
enum StrongholdKind : int32_t {
  kKindEntry = 0,
  kKindGeneral = 1,
  kKindStorage = 2,
  kKindGreatRoom = 3,
  kKindCluster = 4,
  kKindCorridorEW = 5,
  kKindCorridorNS = 6,
  kKindJogLeftEW = 7,
  kKindJogLeftNS = 8,
  kKindJogRightEW = 9,
  kKindJogRightNS = 10,
  kKindUTurnEW = 11,
  kKindUTurnNS = 12,
  kKindTShapeEW = 13,
  kKindTShapeNS = 14,
  kKindCross = 15,
  kKindLoop = 16,
  kKindLoopUp = 17,
  kKindLoopDown = 18,
  kKindStair = 19,
  kKindStairInternal = 20,
  kKindStairSpiral = 21,
};

inline constexpr int32_t kCandidateEnd = -2;
inline constexpr int32_t kKindDraws = 100;

class StrongholdGenerator : public LevelGenerator {
 public:
  void buildRoom(int32_t& outRoomId, Room* fromRoom, Portal* portal, int32_t cultureIndex,
                 int32_t returnInstance) override {
    advanceStronghold(outRoomId, fromRoom, portal, cultureIndex, returnInstance);
  }
  // The area's display name.
  void displayName(char16_t* buffer, uint32_t capacity) override;
  void goUp(int32_t& outRoomId) override { outRoomId = -1; }
  void goDown(int32_t& outRoomId) override { outRoomId = -1; }
  void useDungeonEntrance(int32_t&) override {}
  void useCryptEntrance(int32_t&) override {}

  void advanceStronghold(int32_t& outRoomId, Room* roomLeft, Portal* portal, int32_t culture, int32_t returnTo);
  void countDownRooms(int32_t n);
  void chooseNextRoomKind(int32_t& outRoomId, Room* roomLeft, Portal* portal, int32_t culture);
  // The candidates end with kCandidateEnd.
  void pickRoomKind(int32_t& outKind, Room* roomLeft, Portal* portal, const int32_t* candidates);
  // Marks the exit that goes on along the main path, or hands a side
  // branch's countdown on to the room's exits.
  void markMainPath(Room& room, const std::vector<int32_t>& portalIds, int32_t kind, bool mainPathFlag, bool followFlag,
                    const EntryPairList& pairs);

  // ---- rooms ----
  void buildStrongholdRoom(int32_t& outRoomId, int32_t kind, Room* roomLeft, Portal* portal, int32_t culture);
  void buildStrongholdRoomBody(int32_t& outRoomId, int32_t kind, EntryPairList& pairs, int32_t culture, float cellSize,
                               const core::Vector3& size, PortalSpecList& exits, float wallThickness,
                               float heightOffset, bool mainPathFlag, bool followFlag, uint32_t layout);
  // The kinds made of several rooms (4, 7 to 18, 21): the number of rooms
  // built, the first one's id in outRoomId (-1 when none).
  virtual int32_t buildStrongholdGroup(int32_t& outRoomId, int32_t kind, Room* roomLeft, Portal* portal,
                                       int32_t culture);

  uint32_t sizeClass = 4;  // one of 1, 2, 4, 8, 16; the lowest set bit decides
  // When set, the class kept from the entry room on (a tool's choice).
  uint32_t fixedSizeClass = 0;
  int32_t roomsUntilSizeChange = 0;
  int32_t roomsLeftOnLevel = 0;
  std::u16string areaName;  // the spiral stair's caption names it
  // The kinds built, in order, kept for inspection.
  std::vector<int32_t> builtKinds;
};

// What a group of rooms built from a main-path portal counts again toward
// the next stair: 1 for kinds 7 to 15, 2 for 16 to 18, half a cluster
// room's rooms (at least 1); 0 for the single kinds.
int32_t strongholdGroupCount(int32_t kind, int32_t roomsBuilt);
bool isStrongholdGroupKind(int32_t kind);

// The stronghold's maker in the generator factory.
void registerStrongholdGenerator();

}  // namespace world
