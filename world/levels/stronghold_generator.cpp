/*
 * Grows a stronghold step by step as portals are opened. advanceStronghold keeps count of level,
 * size class and branch length, then either builds a set kind or goes through chooseNextRoomKind,
 * which lists candidates by the type of the room left, and pickRoomKind, which draws one of them.
 * The countdowns live in the generator, while mainPath and branchRoomsLeft live on the portals:
 * markMainPath writes them for a new room's exits and a later advanceStronghold call reads them.
 * The draws share the terrain channel, so adding, dropping or reordering one shifts the results of
 * those after it.
 */
#include "world/levels/stronghold_generator.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/random_channels.h"
#include "world/instances/dungeon_instance.h"
#include "world/levels/generated_level_support.h"
#include "world/levels/level_generator_factory.h"
#include "world/levels/stronghold_rooms.h"
#include "world/portals/portal.h"
#include "world/portals/portal_queries.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"
#include "world/seams/world_seams.h"

namespace world {

namespace {

constexpr size_t kLevelTextSize = 1024;
constexpr size_t kNameSize = 96;
constexpr float kStorageShare = 0.37f;

int32_t drawInt(int32_t lo, int32_t hi) { return core::gRandomChannels().randomInt(core::kRandomTerrain, lo, hi); }
uint32_t drawUnsigned(uint32_t lo, uint32_t hi) {
  return core::gRandomChannels().randomUnsigned(core::kRandomTerrain, lo, hi);
}
int32_t choose(int32_t a, int32_t b) { return core::gRandomChannels().randomChoice(core::kRandomTerrain, a, b, 0.5f); }

// Widens each byte to one UTF-16 unit, which gives the right text only for ASCII.
std::u16string asciiText(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

void appendRange(std::vector<int32_t>& list, int32_t first, int32_t last) {
  for (int32_t k = first; k <= last; ++k) list.push_back(k);
}

}  // namespace

void StrongholdGenerator::displayName(char16_t* buffer, uint32_t capacity) { copyAreaName(areaName, buffer, capacity); }

// Both counters fall together and may pass below zero, so advanceStronghold tests them for less
// than 1 and not for 0.
void StrongholdGenerator::countDownRooms(int32_t n) {
  roomsUntilSizeChange -= n;
  roomsLeftOnLevel -= n;
}

void StrongholdGenerator::advanceStronghold(int32_t& outRoomId, Room* roomLeft, Portal* portal, int32_t culture,
                                            int32_t returnTo) {
  outRoomId = -1;
  // 1.
  if (returnTo != -1) returnInstance = returnTo;
  cultureIndex = culture;
  // 2.
  if (!roomLeft) {
    // Zero in fixedSizeClass means no choice was made, and the class then starts at 4.
    sizeClass = fixedSizeClass ? fixedSizeClass : 4;
    roomsUntilSizeChange = 1000;
    roomsLeftOnLevel = drawInt(13, 23);
    // The area's own name, so that the stair captions have one.
    if (DungeonInstance* instance = gDungeonRegistry().current()) {
      if (const AreaRecord* area =
              instance->areaIndex >= 0
                  ? core::ptrArrayAt(gDungeonRegistry().areas, static_cast<uint32_t>(instance->areaIndex))
                  : nullptr) {
        areaName = area->displayName.substr(0, kNameSize - 1);
      }
    }
    buildStrongholdRoom(outRoomId, kKindEntry, nullptr, portal, culture);
    // Shown as written: the level file's text is no format.
    if (entryText) worldSeams().addMessage(entryText->c_str());
    levelCount = drawInt(3, 7);
    char text[kLevelTextSize];
    std::snprintf(text, sizeof text, "This dungeon runs deep. Maybe %ld levels or more", static_cast<long>(levelCount));
    DungeonInstance* instance = gDungeonRegistry().current();
    Room* entry = instance ? instance->roomAt(outRoomId) : nullptr;
    if (entry && entry->plan.musicSet == -1 && musicSoundSet != -1) {
      entry->plan.musicSet = musicSoundSet;
      worldSeams().selectBackgroundSounds(musicSoundSet, 1.0f, -1, 0.0f);
    }
    worldSeams().addMessage(asciiText(text).c_str());
    worldSeams().addMessage(u"You have a new quest");
    return;
  }
  // 3.
  if (portal && portal->mainPath) {
    countDownRooms(1);
    if (roomsUntilSizeChange < 1) {
      // Isolates the lowest set bit: 12 is 1100 in binary and gives 4. Zero gives 0 and falls to
      // the last branch along with 8 and 16.
      const uint32_t bit = sizeClass & (~sizeClass + 1);
      if (bit == 1) {
        sizeClass = static_cast<uint32_t>(choose(4, 16));
      } else if (bit == 2) {
        sizeClass = static_cast<uint32_t>(choose(4, 1));
      } else if (bit == 4) {
        // The range is not limited to powers of two. A 6 acts as class 2, a 12 as class 4 and an
        // odd number as class 1, since only the lowest set bit counts.
        sizeClass = drawUnsigned(2, 16);
      } else {
        sizeClass = static_cast<uint32_t>(choose(2, 4));
      }
      roomsUntilSizeChange = drawInt(15, 30);
      // The draws are kept so that a fixed class changes nothing else.
      if (fixedSizeClass) sizeClass = fixedSizeClass;
    }
    // The room being made was counted above, so with roomsLeftOnLevel at 1 the count drops to 0
    // and this very room becomes the spiral stair or the final great room.
    if (roomsLeftOnLevel < 1) {
      currentLevel += 1;
      if (currentLevel < levelCount) {
        roomsLeftOnLevel = drawInt(15, 30);
        buildStrongholdRoom(outRoomId, kKindStairSpiral, roomLeft, portal, culture);
      } else {
        // Cleared before the build, so that the portal no longer counts as main path when the
        // great room is made.
        portal->mainPath = 0;
        buildStrongholdRoom(outRoomId, kKindGreatRoom, roomLeft, portal, culture);
      }
      return;
    }
    chooseNextRoomKind(outRoomId, roomLeft, portal, culture);
    return;
  }
  // 4.
  if (portal) portal->branchRoomsLeft -= 1;
  // The portal's own countdown has just dropped. From 2 it reaches 1 and the branch goes on; from
  // 1 it reaches 0 and a general room closes it, as also happens without a portal.
  if (!portal || portal->branchRoomsLeft < 1) {
    buildStrongholdRoom(outRoomId, kKindGeneral, roomLeft, portal, culture);
    return;
  }
  chooseNextRoomKind(outRoomId, roomLeft, portal, culture);
}

void StrongholdGenerator::chooseNextRoomKind(int32_t& outRoomId, Room* roomLeft, Portal* portal, int32_t culture) {
  outRoomId = -1;
  const int32_t from = roomLeft ? roomLeft->plan.roomType : -1;
  const bool offMain = portal && !portal->mainPath;
  std::vector<int32_t> list;
  auto generalFirst = [&] {
    list.push_back(kKindGeneral);
    if (offMain) list.push_back(kKindStorage);
  };
  int32_t fixed = -1;
  // Several cases leave out the room's own kin: a great room skips 3 and 4, a cluster 4, a U-turn
  // 11 and 12, crosses and plain loops 15 to 18, and the loops up and down 17 and 18.
  switch (from) {
    case kKindEntry: appendRange(list, 4, 18); break;
    case kKindStorage: fixed = kKindCorridorNS; break;
    case kKindGreatRoom:
      generalFirst();
      appendRange(list, 5, 18);
      list.push_back(kKindStairInternal);
      break;
    case kKindCluster:
      generalFirst();
      list.push_back(kKindGreatRoom);
      appendRange(list, 5, 18);
      list.push_back(kKindStairInternal);
      break;
    case kKindGeneral:
    case kKindCorridorEW:
    case kKindCorridorNS:
    case kKindJogLeftEW:
    case kKindJogLeftNS:
    case kKindJogRightEW:
    case kKindJogRightNS:
    case kKindTShapeEW:
    case kKindTShapeNS:
      generalFirst();
      appendRange(list, 3, 18);
      list.push_back(kKindStairInternal);
      break;
    case kKindUTurnEW:
    case kKindUTurnNS:
      generalFirst();
      appendRange(list, 3, 10);
      appendRange(list, 13, 18);
      list.push_back(kKindStairInternal);
      break;
    case kKindCross:
    case kKindLoop:
      generalFirst();
      appendRange(list, 3, 14);
      list.push_back(kKindStairInternal);
      break;
    case kKindLoopUp:
    case kKindLoopDown:
      generalFirst();
      appendRange(list, 3, 16);
      list.push_back(kKindStairInternal);
      break;
    case kKindStair:
    case kKindStairSpiral: appendRange(list, 3, 18); break;
    case kKindStairInternal: appendRange(list, 1, 18); break;
    // Taken for -1, when there is no room left, and for a type without a case. Like storage's
    // fixed corridor, it skips the acceptance tests.
    default: fixed = kKindCorridorEW; break;
  }
  int32_t kind = fixed;
  if (kind == -1) {
    // pickRoomKind gets a bare pointer and stops at this mark, so the list must not be passed
    // without it.
    list.push_back(kCandidateEnd);
    pickRoomKind(kind, roomLeft, portal, list.data());
  }
  buildStrongholdRoom(outRoomId, kind, roomLeft, portal, culture);
}

// Draws candidates at random until one is accepted. A refused one stays in the list but is
// flagged, so the indices keep their meaning and later draws try to avoid it. An empty list yields
// kKindCorridorEW.
void StrongholdGenerator::pickRoomKind(int32_t& outKind, Room* roomLeft, Portal* portal, const int32_t* candidates) {
  struct Candidate {
    int32_t kind;
    bool rejected;
  };
  // 1.
  std::vector<Candidate> list;
  for (const int32_t* c = candidates; c && *c != kCandidateEnd; ++c) list.push_back(Candidate{*c, false});
  outKind = kKindCorridorEW;
  if (list.empty()) return;
  const auto last = static_cast<uint32_t>(list.size() - 1);
  const int32_t wall = wallInRoomLeft(roomLeft, portal);
  const int32_t portalId = portal ? portal->id : -1;
  const bool offMain = portal && !portal->mainPath;
  auto absentWithin = [&](int32_t kind, int32_t depth) {
    return !roomLeft || roomTypeReachable(*roomLeft, kind, depth, portalId) != 1;
  };
  auto alongX = [wall] { return wall == 0 || wall == 2; };
  auto alongZ = [wall] { return wall == 1 || wall == 3; };
  auto accepted = [&](int32_t kind) {
    switch (kind) {
      case kKindGeneral:
      case kKindStairSpiral: return true;
      case kKindStorage: {
        if (!offMain || !roomLeft || roomLeft->portalIds.empty()) return false;
        const float share = static_cast<float>(countNeighboursOfType(*roomLeft, kKindStorage, portalId)) /
                            static_cast<float>(roomLeft->portalIds.size());
        // With four portals, one storage neighbour gives 0.25 and passes, while two give 0.5 and
        // fail.
        return share < kStorageShare;
      }
      case kKindGreatRoom:
      case kKindCluster: return absentWithin(kind, 2);
      case kKindCorridorEW: return alongX();
      case kKindCorridorNS: return alongZ();
      case kKindJogLeftEW:
      case kKindJogRightEW:
      case kKindUTurnEW:
      case kKindTShapeEW: return alongX() && absentWithin(kind, 2);
      case kKindJogLeftNS:
      case kKindJogRightNS:
      case kKindUTurnNS:
      case kKindTShapeNS: return alongZ() && absentWithin(kind, 2);
      case kKindCross:
      case kKindLoop:
      case kKindLoopUp:
      case kKindLoopDown:
      case kKindStairInternal: return absentWithin(kind, 5);
      default: return false;
    }
  };
  int32_t draws = 0;
  int32_t rejections = 0;
  for (;;) {
    // 2.
    uint32_t at = drawUnsigned(0, last);
    // The redraw budget covers the whole call and is not renewed per candidate. Once 100 redraws
    // are spent, a flagged candidate can be drawn and tested again.
    while (list[at].rejected && draws < kKindDraws) {
      at = drawUnsigned(0, last);
      ++draws;
    }
    // 3., 4.
    outKind = list[at].kind;
    if (accepted(outKind)) return;
    // The 101st refusal ends the search with the kind last drawn, even though it failed its test,
    // so the loop ends when no candidate fits.
    if (++rejections > kKindDraws) return;
    list[at].rejected = true;
  }
}

void StrongholdGenerator::markMainPath(Room& room, const std::vector<int32_t>& portalIds, int32_t kind,
                                       bool mainPathFlag, bool followFlag, const EntryPairList& pairs) {
  DungeonInstance* instance = gDungeonRegistry().current();
  if (!instance) return;
  std::vector<Portal*> portals;
  for (int32_t id : portalIds) {
    if (Portal* p = instance->portalAt(id)) portals.push_back(p);
  }
  // 1.
  const bool onMain = mainPathFlag || kind == kKindEntry || (!followFlag && countMarkedPortals(pairs) > 0);
  // followFlag stops marked entry portals from counting: a cluster's room, built with it set,
  // joins the main path only through mainPathFlag.
  if (onMain) {
    // 2.
    auto ownExit = [&room](const Portal* p) { return p->sides[0].roomId == room.id() && !p->mainPath; };
    bool marked = false;
    if (!portalIds.empty()) {
      // Five random tries over all the ids, where an entry or a missing portal wastes a try. The
      // ordered scan after them then finds an own exit if there is one.
      for (int draw = 0; draw < 5 && !marked; ++draw) {
        const uint32_t at = drawUnsigned(0, static_cast<uint32_t>(portalIds.size() - 1));
        Portal* p = instance->portalAt(portalIds[at]);
        if (p && ownExit(p)) {
          p->mainPath = 1;
          marked = true;
        }
      }
    }
    for (size_t k = 0; k < portals.size() && !marked; ++k) {
      if (ownExit(portals[k])) {
        portals[k]->mainPath = 1;
        marked = true;
      }
    }
    for (Portal* p : portals) {
      if (!p->mainPath) p->branchRoomsLeft = drawInt(2, 6);
    }
    return;
  }
  // 3., 4.
  if (followFlag) return;
  // A following piece off the main path has already returned with its countdowns untouched.
  // Otherwise the exits take over the entry's remaining count: entered with 3 left, each exit
  // holds 3, and opening one lowers it to 2.
  const int32_t m = maxPortalCountdown(pairs);
  for (Portal* p : portals) p->branchRoomsLeft = m;
}

namespace {
LevelGenerator* makeStrongholdGenerator() { return new StrongholdGenerator; }
}  // namespace

void registerStrongholdGenerator() {
  registerLevelGeneratorMaker(LevelGeneratorKind::kStronghold, makeStrongholdGenerator);
}

}  // namespace world
