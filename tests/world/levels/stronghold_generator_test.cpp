// The stronghold generator: the entry, the main path and its levels, the
// choice of room kinds, side branches, and the single rooms' sizes, doors,
// vaults, walls and furnishing layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "audio/sound_set_registry.h"
#include "core/random_channels.h"
#include "database/dbase.h"
#include "platform/system/utf8.h"
#include "tests/world/population/recorded_requests.h"
#include "tests/world/support/room_world.h"
#include "tests/world/support/terrain_channel.h"
#include "world/levels/stronghold_generator.h"
#include "world/levels/stronghold_rooms.h"
#include "world/population/columns.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"

namespace {

using namespace world;

// Keeps what the generator sends to the player, in order. Texts are stored as UTF-8 so that they
// compare with plain strings; of the sound call only the first argument is kept.
struct StrongholdSeams : world_testing::RecordingSeams {
  std::vector<std::string> messages;
  std::vector<int32_t> music;
  void addMessage(const char16_t* text) override { messages.push_back(platform::utf16ToUtf8(text)); }
  void selectBackgroundSounds(int32_t first, float, int32_t, float) override { music.push_back(first); }
};

// Room groups are built elsewhere; here each stands as a GENERAL room, so
// that the main path goes on past them.
struct GroupsAsGeneralRooms : StrongholdGenerator {
  std::vector<int32_t> groups;
  int32_t buildStrongholdGroup(int32_t& out, int32_t kind, Room* left, Portal* portal, int32_t culture) override {
    // The group's own kind is noted here, then a general room is built through the same portal.
    // That inner build adds a second entry to builtKinds, which is taken off again so that one
    // opened portal leaves one entry, the kind that was chosen.
    groups.push_back(kind);
    buildStrongholdRoom(out, kKindGeneral, left, portal, culture);
    builtKinds.pop_back();
    return 1;
  }
};

class StrongholdTest : public testing::Test {
 protected:
  void SetUp() override {
    world::setWorldSeams(&seams);
    world::setWorldUnits(&units);
    fresh();
  }
  // The seams object is a member of the fixture, so the global pointer to it has to be cleared
  // before the fixture is destroyed.
  void TearDown() override { world::setWorldSeams(nullptr); }
  // Adds a new instance beside the earlier ones and points instance and gen at it. The instance
  // owns the generator; gen is a plain pointer into it. The recorded unit requests are not cleared
  // here, so tests that count them do it themselves.
  void fresh() {
    instance = &w.addInstance();
    instance->levelGenerator = std::make_unique<GroupsAsGeneralRooms>();
    gen = static_cast<GroupsAsGeneralRooms*>(instance->levelGenerator.get());
    seams.messages.clear();
    seams.music.clear();
  }
  // The terrain channel is set immediately before the build, so the state alone decides what the
  // entry draws. With no room and no portal to come from, buildRoom makes the entry.
  Room* enter(uint32_t state) {
    world_testing::setTerrainState(state);
    int32_t room = -1;
    gen->buildRoom(room, nullptr, nullptr, -1, -1);
    return instance->roomAt(room);
  }
  // The oldest portal leading nowhere; with main, the marked ones only.
  Portal* unbuilt(bool main) {
    for (const auto& p : instance->portals) {
      if (!p || p->sealed || p->sides[1].roomId != -1) continue;
      if (main && !p->mainPath) continue;
      if (!main && p->mainPath) continue;
      // A portal whose near room no longer resolves is passed over, since open() needs that room
      // to start from.
      if (instance->roomAt(p->sides[0].roomId)) return p.get();
    }
    return nullptr;
  }
  // The room across the portal once opened, null when none was built.
  Room* open(Portal& p) {
    // Goes the way play does, so the generator picks the kind and lowers its counts. The portal's
    // far side is read afterwards, because that is where the new room's id appears.
    instance->openRoomBeyondPortal(p.sides[0].roomId, p.id);
    return p.sides[1].roomId == -1 ? nullptr : instance->roomAt(p.sides[1].roomId);
  }
  // Builds the given kind directly, without pickRoomKind, so a test can have a kind that the
  // choice would refuse, such as storage on the main path.
  Room* build(int32_t kind, Room& left, Portal& p) {
    int32_t id = -1;
    gen->buildStrongholdRoom(id, kind, &left, &p, -1);
    return instance->roomAt(id);
  }
  Portal* mainExit(const Room& room) {
    for (int32_t id : room.portalIds) {
      Portal* p = instance->portalAt(id);
      // A room also lists the portal it was entered by, and that one may carry the main path mark
      // too. Asking for side 0 leaves only the portals this room made.
      if (p && p->mainPath && p->sides[0].roomId == room.id()) return p;
    }
    return nullptr;
  }
  static float width(const Room& r) { return r.plan.box.max.x - r.plan.box.min.x; }
  static float depth(const Room& r) { return r.plan.box.max.z - r.plan.box.min.z; }
  static float height(const Room& r) { return r.plan.box.max.y - r.plan.box.min.y; }

  world_testing::RoomWorld w;
  StrongholdSeams seams;
  world_testing::RecordedRequests units;
  DungeonInstance* instance = nullptr;
  GroupsAsGeneralRooms* gen = nullptr;
};

TEST_F(StrongholdTest, TheEntryShowsItsTextsInOrderWithOneExitInAWallsMiddle) {
  auto* area = new AreaRecord;
  area->name = u"dungeonStronghold";
  area->displayName = u"The Black Keep";
  core::appendToPtrArray(gDungeonRegistry().areas, area);
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    fresh();
    // Index 0 is the record appended above, which is how displayName at the end of the loop comes
    // to give The Black Keep.
    instance->areaIndex = 0;
    // The percent signs have to come out untouched, which shows that the text is not used as a
    // format string.
    gen->entryText = u"100% of %s is %n";
    gen->musicSoundSet = audio::findOrAddSoundSet(u"caveambient");
    const Room* entry = enter(seed * 7919u);
    ASSERT_NE(entry, nullptr);
    ASSERT_GE(gen->levelCount, 3);
    ASSERT_LE(gen->levelCount, 7);
    // Comparing whole lists checks the order and that nothing else is shown. The level count in
    // the second text is the one drawn, so it is read from the generator.
    EXPECT_EQ(seams.messages, (std::vector<std::string>{"100% of %s is %n",
                                                        "This dungeon runs deep. Maybe " +
                                                            std::to_string(gen->levelCount) + " levels or more",
                                                        "You have a new quest"}));
    EXPECT_EQ(entry->plan.musicSet, gen->musicSoundSet);
    EXPECT_EQ(seams.music, std::vector<int32_t>{gen->musicSoundSet});
    EXPECT_EQ(gen->sizeClass, 4u);
    EXPECT_EQ(gen->roomsUntilSizeChange, 1000);
    EXPECT_GE(gen->roomsLeftOnLevel, 13);
    EXPECT_LE(gen->roomsLeftOnLevel, 23);
    EXPECT_EQ(entry->plan.roomType, kKindEntry);
    EXPECT_FLOAT_EQ(width(*entry), 24.0f);
    EXPECT_FLOAT_EQ(depth(*entry), 32.0f);
    ASSERT_EQ(entry->portalIds.size(), 1u) << "one exit and no random doors";
    const Portal* exit = instance->portalAt(entry->portalIds[0]);
    ASSERT_NE(exit, nullptr);
    EXPECT_TRUE(exit->mainPath);
    const int32_t wall = exit->sides[0].wallIndex;
    // With 8 m cells the walls along x have 24 / 8 = 3 cells and those along z have 32 / 8 = 4, so
    // the middle slot is 3 / 2 = 1 or 4 / 2 = 2.
    const int32_t cells = wall == kWallGreatestZ || wall == kWallLeastZ ? 3 : 4;
    EXPECT_EQ(exit->sides[0].slotIndex, cells / 2) << "wall " << wall;
    char16_t name[64] = {};
    gen->displayName(name, 64);
    EXPECT_EQ(std::u16string(name), u"The Black Keep");
  }
}

TEST_F(StrongholdTest, TheMainPathCountsDownToTwoSpiralStairsThenAGreatRoom) {
  for (uint32_t seed = 1; seed <= 3; ++seed) {
    fresh();
    ASSERT_NE(enter(seed * 104729u), nullptr);
    // Set after the entry, which draws its own count. Three levels mean two stairs down and then
    // the great room in place of a third.
    gen->levelCount = 3;
    const int32_t firstCount = gen->roomsLeftOnLevel;
    EXPECT_GE(firstCount, 13);
    EXPECT_LE(firstCount, 23);
    int32_t stairs = 0, great = 0;
    // The bound only stops a runaway path. The counts allow at most 23 + 30 + 30 = 83 rooms before
    // the great room, well below 400.
    for (int step = 0; step < 400; ++step) {
      Portal* p = unbuilt(true);
      if (!p) break;
      // Taken before the portal is opened, because opening lowers the count and a stair draws a
      // new one.
      const int32_t leftBefore = gen->roomsLeftOnLevel;
      const size_t kinds = gen->builtKinds.size();
      Room* room = open(*p);
      ASSERT_NE(room, nullptr) << "step " << step;
      ASSERT_EQ(gen->builtKinds.size(), kinds + 1);
      const int32_t kind = gen->builtKinds.back();
      EXPECT_NE(kind, kKindStorage) << "never on the main path";
      // The count is lowered first and tested after. With 1 left it becomes 0 and a stair or the
      // great room is due; with 2 left it becomes 1 and an ordinary kind follows.
      if (leftBefore - 1 < 1) {
        if (stairs < 2) {
          EXPECT_EQ(kind, kKindStairSpiral) << "step " << step;
          ++stairs;
          EXPECT_GE(gen->roomsLeftOnLevel, 15);
          EXPECT_LE(gen->roomsLeftOnLevel, 30);
        } else {
          EXPECT_EQ(kind, kKindGreatRoom);
          EXPECT_FALSE(p->mainPath) << "the mark is cleared before the great room";
          ++great;
        }
      } else {
        EXPECT_NE(kind, kKindStairSpiral) << "step " << step;
      }
    }
    EXPECT_EQ(stairs, 2);
    EXPECT_EQ(great, 1);
    EXPECT_EQ(gen->currentLevel, 3);
    EXPECT_EQ(unbuilt(true), nullptr) << "the great room ends the main path";
  }
}

TEST_F(StrongholdTest, StorageStaysOffTheMainPathAndLeadsIntoANorthSouthCorridor) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    fresh();
    Room* entry = enter(seed * 65537u);
    ASSERT_NE(entry, nullptr);
    Portal* exit = mainExit(*entry);
    ASSERT_NE(exit, nullptr);
    // A candidate list has no length; it ends at kCandidateEnd, which must be there. Storage is
    // refused because the exit is on the main path, so general is the one result possible.
    const int32_t storageOrGeneral[] = {kKindGeneral, kKindStorage, kCandidateEnd};
    int32_t kind = -1;
    gen->pickRoomKind(kind, entry, exit, storageOrGeneral);
    EXPECT_EQ(kind, kKindGeneral);
    // A storage room built on the main path anyway keeps its one exit,
    // and the room behind it is always a north-south corridor.
    Room* storage = build(kKindStorage, *entry, *exit);
    ASSERT_NE(storage, nullptr);
    Portal* on = mainExit(*storage);
    ASSERT_NE(on, nullptr);
    // Opened in the normal way, so the corridor is the generator's own choice. The check holds for
    // all twelve seeds, though they need not put the entry's exit in the same wall.
    open(*on);
    EXPECT_EQ(gen->builtKinds.back(), kKindCorridorNS);
  }
}

TEST_F(StrongholdTest, KindsArePickedByTheirTestsUntilAHundredRejections) {
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    fresh();
    Room* entry = enter(seed * 3571u);
    ASSERT_NE(entry, nullptr);
    // The picks below are made from inside a great room, because a second great room directly
    // behind one is refused.
    Room* great = build(kKindGreatRoom, *entry, *mainExit(*entry));
    ASSERT_NE(great, nullptr);
    EXPECT_FLOAT_EQ(width(*great), 36.0f);
    EXPECT_FLOAT_EQ(depth(*great), 48.0f);
    Portal* exit = mainExit(*great);
    ASSERT_NE(exit, nullptr);
    // Where two results are listed both pass the tests and the draw decides, so only membership
    // can be checked. A list in which each candidate is refused must still end, which is what the
    // second case is for.
    struct Case {
      std::vector<int32_t> candidates;
      std::set<int32_t> results;
    } cases[] = {
        {{kKindGreatRoom, kKindGeneral, kCandidateEnd}, {kKindGeneral}},
        {{kKindGreatRoom, kCandidateEnd}, {kKindGreatRoom}},  // taken after 100 rejections
        {{kKindStair, kKindEntry, kCandidateEnd}, {kKindStair, kKindEntry}},
        {{kKindCluster, kKindStairSpiral, kCandidateEnd}, {kKindCluster, kKindStairSpiral}},
    };
    for (const Case& c : cases) {
      int32_t kind = -1;
      gen->pickRoomKind(kind, great, exit, c.candidates.data());
      EXPECT_TRUE(c.results.count(kind)) << "kind " << kind << " seed " << seed;
    }
    // The corridors follow the wall the portal is in.
    const int32_t corridors[] = {kKindCorridorEW, kKindCorridorNS, kCandidateEnd};
    int32_t kind = -1;
    gen->pickRoomKind(kind, great, exit, corridors);
    const int32_t wall = exit->sides[0].wallIndex;
    // Walls 0 and 2 stand at the ends of x, so going through them leads along x and the corridor
    // runs east-west. Walls 1 and 3 lead along z.
    EXPECT_EQ(kind, wall == 0 || wall == 2 ? kKindCorridorEW : kKindCorridorNS);
  }
}

TEST_F(StrongholdTest, ASideBranchEndsInAGeneralRoomWithoutExitsOrDoors) {
  // How many side doors a general room gets is drawn, so seeds are tried until three rooms with at
  // least two have been checked. The final check on found keeps the test from passing without
  // having tested anything.
  int found = 0;
  for (uint32_t seed = 1; seed <= 20 && found < 3; ++seed) {
    fresh();
    Room* entry = enter(seed * 7741u);
    ASSERT_NE(entry, nullptr);
    Room* general = build(kKindGeneral, *entry, *mainExit(*entry));
    ASSERT_NE(general, nullptr);
    std::vector<Portal*> side;
    for (int32_t id : general->portalIds) {
      Portal* p = instance->portalAt(id);
      if (p && !p->mainPath && p->sides[0].roomId == general->id()) side.push_back(p);
    }
    for (Portal* p : side) {
      EXPECT_GE(p->branchRoomsLeft, 2);
      EXPECT_LE(p->branchRoomsLeft, 6);
    }
    if (side.size() < 2) continue;
    ++found;
    // Opening takes one off, so 1 becomes 0 and the branch must close.
    side[0]->branchRoomsLeft = 1;
    Room* end = open(*side[0]);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(gen->builtKinds.back(), kKindGeneral);
    EXPECT_EQ(end->portalIds.size(), 1u) << "only the way in";
    // Here 4 becomes 3, and the branch goes on. The new room's list includes the portal it was
    // entered by, so the loop below checks that one along with the new doors.
    side[1]->branchRoomsLeft = 4;
    Room* on = open(*side[1]);
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(side[1]->branchRoomsLeft, 3);
    for (int32_t id : on->portalIds) {
      const Portal* p = instance->portalAt(id);
      EXPECT_FALSE(p->mainPath);
      EXPECT_EQ(p->branchRoomsLeft, 3) << "the branch's count is handed on";
    }
  }
  EXPECT_EQ(found, 3);
}

TEST_F(StrongholdTest, AOneCellStorageRoomIsCrossVaultedOnColumnsAndRaised) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    fresh();
    Room* entry = enter(seed * 9973u);
    ASSERT_NE(entry, nullptr);
    Room* storage = build(kKindStorage, *entry, *mainExit(*entry));
    ASSERT_NE(storage, nullptr);
    // Just the height varies with the seed; vault, columns and wall thickness are fixed for this
    // room and can be compared exactly.
    EXPECT_EQ(storage->plan.ceilingStyle, 0x80u);
    EXPECT_FLOAT_EQ(storage->plan.columnRadius, 0.8f);
    EXPECT_EQ(storage->plan.columnLayout, 0x1000u);
    EXPECT_EQ(storage->plan.columnStyle, 4u);
    EXPECT_GE(height(*storage), 6.0f) << "4.0 to 6.2 drawn, 2 m added";
    EXPECT_LE(height(*storage), 8.2f);
    EXPECT_FLOAT_EQ(storage->plan.wallThickness, 0.9f);
  }
}

TEST_F(StrongholdTest, WallsThickenWithTheDecidingLength) {
  // In these cases the shorter of x and z settles the thickness, and the height does not: 1.5 and
  // 2 give 0.1, 3 to 5 give 0.25, 6 gives 0.5, and 8 or 16 gives 0.9. So 36 by 1.5 is thin and 16
  // by 20 is thick.
  struct Case {
    core::Vector3 size;
    float thickness;
  } cases[] = {{{36, 3, 1.5f}, 0.1f}, {{36, 5, 8}, 0.9f}, {{16, 5, 20}, 0.9f}, {{6, 5, 20}, 0.5f},
               {{4, 5, 4.5f}, 0.25f}, {{2, 3, 2}, 0.1f},  {{5, 3, 5}, 0.25f},  {{3, 3, 3.5f}, 0.25f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(strongholdWallThickness(c.size), c.thickness) << c.size.x << " x " << c.size.z;
  }
  struct Corridor {
    uint32_t sizeClass;
    float thickness;
    float width;
  } corridors[] = {{1, 0.1f, 1.5f}, {4, 0.9f, 8.0f}, {2, 0.1f, 2.0f}, {8, 0.5f, 6.0f}};
  for (const Corridor& c : corridors) {
    fresh();
    Room* entry = enter(4242u);
    ASSERT_NE(entry, nullptr);
    // Has to come after enter(), since building the entry sets the class to 4. The same state is
    // used for each corridor, so the class is the one thing that differs.
    gen->sizeClass = c.sizeClass;
    Room* corridor = build(kKindCorridorEW, *entry, *mainExit(*entry));
    ASSERT_NE(corridor, nullptr);
    EXPECT_FLOAT_EQ(corridor->plan.wallThickness, c.thickness) << "class " << c.sizeClass;
    // An east-west corridor runs along x: depth is the width across it, which follows the class,
    // while the length stays 36 m for all four.
    EXPECT_FLOAT_EQ(depth(*corridor), c.width);
    EXPECT_FLOAT_EQ(width(*corridor), 36.0f);
  }
}

TEST_F(StrongholdTest, RandomDoorsKeepOffTakenSlotsAndTheirCountFollowsTheCells) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    world_testing::setTerrainState(seed * 31u);
    // At 8 m a cell, 16 m and 20 m both hold two whole cells, so each wall has slots 0 and 1. One
    // exit is already placed in wall 0, and the random doors are added to the same list.
    const core::Vector3 size{16.0f, 5.0f, 20.0f};
    PortalSpecList exits{16};
    addPortalSpec(exits, 0, 1, 0, 1.7f, 2.5f, -1.0f, 1, -1.0f);
    const EntryPairList none{16};
    placeRandomDoors(kKindGeneral, 8.0f, size, exits, none);
    // trunc((2 + 2) * 2 - 1) * 0.5) = 3, at most one a wall on two-cell walls.
    EXPECT_LE(exits.count, 4u);
    // The upper bound is the exit given plus three doors; the lower one means at least one door
    // was added.
    EXPECT_GE(exits.count, 2u);
    for (uint32_t a = 0; a < exits.count; ++a) {
      for (uint32_t b = a + 1; b < exits.count; ++b) {
        if (exits.items[a].wall != exits.items[b].wall) continue;
        // Doors in one wall need a free slot between them. Slots 0 and 1 differ by just 1, so a
        // wall of two cells can take a single door.
        EXPECT_GT(std::abs(exits.items[a].slot - exits.items[b].slot), 1) << "seed " << seed;
      }
    }
    freeArrayStorage(exits);
    for (int32_t kind : {kKindEntry, kKindStorage}) {
      PortalSpecList empty{16};
      placeRandomDoors(kind, 8.0f, size, empty, none);
      EXPECT_EQ(empty.count, 0u) << "kind " << kind;
    }
  }
}

TEST_F(StrongholdTest, AnEntryWithoutASlotTakesTheMiddleOfTheFacingWall) {
  Room* entry = enter(17u);
  ASSERT_NE(entry, nullptr);
  // This portal belongs to no instance; it supplies the two sides that isSlotTaken reads.
  Portal fake(99999);
  fake.sides[0].roomId = entry->id();
  fake.sides[0].wallIndex = kWallGreatestX;
  fake.sides[1].slotIndex = -1;
  EntryPairList pairs{16};
  addEntryPair(pairs, entry, &fake);
  const PortalSpecList none{16};
  // The far room's wall at the greatest x faces this room's wall at the least x, and with no slot
  // given the middle of four cells is taken, 4 / 2 = 2.
  EXPECT_TRUE(isSlotTaken(kWallLeastX, 2, 4, none, pairs));
  EXPECT_FALSE(isSlotTaken(kWallLeastX, 1, 4, none, pairs));
  EXPECT_FALSE(isSlotTaken(kWallGreatestX, 2, 4, none, pairs)) << "the far room's wall faces the other way";
  // Changed after the pair was added, so the result below depends on the pair holding the portal
  // itself and not a copy.
  fake.sides[1].slotIndex = 3;
  EXPECT_TRUE(isSlotTaken(kWallLeastX, 3, 4, none, pairs));
  EXPECT_FALSE(isSlotTaken(kWallLeastX, 2, 4, none, pairs));
  PortalSpecList one{16};
  addPortalSpec(one, 1, 5, 0, 1.7f, 2.5f, 0.1f, 1, -1.0f);
  const EntryPairList noPairs{16};
  EXPECT_TRUE(isSlotTaken(1, 5, 8, one, noPairs));
  EXPECT_FALSE(isSlotTaken(3, 5, 8, one, noPairs));
  freeArrayStorage(pairs);
  freeArrayStorage(one);
}

TEST_F(StrongholdTest, CornersLayoutBlindsANorthSouthCorridorAtHalfItsHeight) {
  ASSERT_NE(enter(606u), nullptr);
  // The entry has been built by now and may have asked for units of its own, which must not be
  // counted.
  units.requests.clear();
  EntryPairList pairs{16};
  PortalSpecList exits{16};
  int32_t id = -1;
  // The body is called directly so that the layout, the last argument, is given and not drawn.
  gen->buildStrongholdRoomBody(id, kKindCorridorNS, pairs, -1, 8.0f, {8.0f, 5.0f, 36.0f}, exits, -1.0f, 0.0f, false,
                               false, 0x400);
  const Room* room = instance->roomAt(id);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->plan.roomType, kKindCorridorNS);
  ASSERT_GT(room->wallSegments.count, 0u);
  const float p = room->wallSegments.items[0].panelWidth;
  // The panel width is read from the finished room, as it may differ from what was asked for.
  // Rounding guards against a quotient that falls slightly short of a whole number.
  const auto panels = static_cast<int32_t>(std::lround(depth(*room) / p));
  std::vector<float> zs;
  for (const UnitRequest& r : units.requests) {
    if (r.unitTypeId != 240) continue;
    EXPECT_EQ(r.roomId, id);
    EXPECT_EQ(r.mode, 0);
    EXPECT_EQ(r.flag, 1);
    EXPECT_NEAR(r.position.y, height(*room) * 0.5f, 0.05f) << "half the ceiling's height over a flat floor";
    zs.push_back(r.position.z);
  }
  ASSERT_GE(panels, 2);
  // Both walls of every inner panel, x at 0 and at w - p.
  EXPECT_EQ(zs.size(), static_cast<size_t>(2 * (panels - 1)));
  freeArrayStorage(pairs);
  freeArrayStorage(exits);
}

TEST_F(StrongholdTest, RoomsAreFurnishedFromTheCategoryListsAndSkipEmptyOnes) {
  auto addType = [](int32_t id, database::SortType sort) {
    auto* record = new database::UnitTypeRecord;
    record->id = id;
    record->sorttype = sort;
    // The slot may already hold a record, which is deleted before it is replaced. Deleting a null
    // pointer does nothing, so an empty slot needs no test.
    delete core::ptrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(id));
    core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(id), record);
  };
  // One type for each category, so the id in a request tells which list it was drawn from.
  // Categories without a type must be skipped.
  addType(600, database::SortType::kSortVermin);
  addType(601, database::SortType::kSortMajorObsSmall);
  addType(602, database::SortType::kSortMajorObsLarge);
  ASSERT_NE(enter(808u), nullptr);
  struct Case {
    uint32_t layout;
    int objects;
  } cases[] = {{kLayoutOne, 1}, {kLayoutBox, 4}, {kLayoutLongWalls, 5}, {kLayoutInsideCorners, 2}, {kLayoutRing, 0}};
  for (const Case& c : cases) {
    units.requests.clear();
    EntryPairList pairs{16};
    PortalSpecList exits{16};
    int32_t id = -1;
    // A 16 x 20 room of 8 m cells is vaulted and raised above 5 m: the large list.
    gen->buildStrongholdRoomBody(id, kKindGeneral, pairs, -1, 8.0f, {16.0f, 4.5f, 20.0f}, exits, -1.0f, 0.0f, false,
                                 false, c.layout);
    const Room* room = instance->roomAt(id);
    ASSERT_NE(room, nullptr);
    // Asked for at 4.5 m, the room has to end above 5 m, or the small list would be used and the
    // counts below would mean nothing.
    ASSERT_GT(height(*room), 5.0f);
    int objects = 0, small = 0, vermin = 0, centre = 0;
    for (const UnitRequest& r : units.requests) {
      if (r.roomId != id) continue;
      objects += r.unitTypeId == 602;
      small += r.unitTypeId == 601;
      if (r.unitTypeId == 600) {
        ++vermin;
        EXPECT_EQ(r.mode, 1);
        EXPECT_EQ(r.flag, 1);
      }
      // Counts the objects within 1 cm of the room's centre on both axes. The single object and
      // one of the five along the long walls stand there; the box and the inside corners leave it
      // free.
      if (r.unitTypeId == 602 && std::fabs(r.position.x - width(*room) * 0.5f) < 0.01f &&
          std::fabs(r.position.z - depth(*room) * 0.5f) < 0.01f) {
        ++centre;
      }
    }
    EXPECT_EQ(objects, c.objects) << "layout " << c.layout;
    EXPECT_EQ(small, 0);
    EXPECT_EQ(centre, c.layout == kLayoutOne || c.layout == kLayoutLongWalls ? 1 : 0) << "layout " << c.layout;
    EXPECT_GE(vermin, 1);
    EXPECT_LE(vermin, 5);
    freeArrayStorage(pairs);
    freeArrayStorage(exits);
  }
  // The database is global, so the types added here are removed before another test can draw from
  // them.
  database::gDatabase().freeDatabase();
}

TEST(StrongholdFurnishing, LayoutsChangeAtEachThreshold) {
  // A threshold belongs to the layout that begins there: 0.299 still gives 1 and 0.3 gives 2.
  // Which thresholds apply depends on the kind, and the last rows show kinds that give 1 whatever
  // is drawn, -1 among them.
  struct Case {
    int32_t kind;
    float u;
    uint32_t layout;
  } cases[] = {
      {0, 0.0f, 1},        {0, 0.299f, 1}, {0, 0.3f, 2},      {2, 0.399f, 2},      {3, 0.4f, 0x10},   {4, 0.6f, 0x20},
      {0, 0.8f, 4},        {1, 0.83f, 8},  {0, 0.86f, 0x40},  {0, 0.89f, 0x80},    {0, 0.93f, 0x100}, {0, 0.96f, 0x200},
      {0, 0.9999f, 0x200}, {5, 0.099f, 1}, {6, 0.1f, 0x1000}, {18, 0.35f, 0x2000}, {11, 0.8f, 0x400}, {5, 0.9f, 0x800},
      {29, 0.5f, 0x2000},  {19, 0.5f, 1},  {21, 0.05f, 1},    {-1, 0.5f, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(furnishingLayoutFor(c.kind, c.u), c.layout) << c.kind << " at " << c.u;
  core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, 12345u);
  EXPECT_EQ(pickFurnishingLayout(kKindStair), 1u);
  // A draw made for nothing would shift each later draw on the terrain channel and so change the
  // rooms that follow. A kind with a table, like the great room below, does move the state.
  EXPECT_EQ(core::gRandomChannels().randomChannelState(core::kRandomTerrain), 12345u) << "no draw without a table";
  pickFurnishingLayout(kKindGreatRoom);
  EXPECT_NE(core::gRandomChannels().randomChannelState(core::kRandomTerrain), 12345u);
}

TEST_F(StrongholdTest, TheSameStateBuildsTheSameStronghold) {
  // Walks up to 25 portals from a fresh start and writes down kind and size of each room. Two
  // steps of three prefer the main path and the third a side door; when that sort has run out the
  // other is taken.
  auto walk = [this](uint32_t seed) {
    fresh();
    std::vector<std::string> out;
    if (!enter(seed)) return out;
    for (int step = 0; step < 25; ++step) {
      Portal* p = unbuilt(step % 3 != 0);
      if (!p) p = unbuilt(step % 3 == 0);
      if (!p) break;
      const Room* room = open(*p);
      out.push_back(std::to_string(gen->builtKinds.back()) + ":" +
                    (room ? std::to_string(width(*room)) + "x" + std::to_string(depth(*room)) : "-"));
    }
    return out;
  };
  const std::vector<std::string> a = walk(2718u);
  EXPECT_GT(a.size(), 10u);
  EXPECT_EQ(walk(2718u), a);
  // Without this the test would also pass if the seed had no effect at all.
  EXPECT_NE(walk(2719u), a);
}

}  // namespace
