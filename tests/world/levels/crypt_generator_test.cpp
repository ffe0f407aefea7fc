// The crypt generator: a level's build, its furnishing, and the moves
// between levels and back out of the crypt.
#include <gtest/gtest.h>

#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "core/ptr_array.h"
#include "platform/system/utf8.h"
#include "tests/world/population/recorded_requests.h"
#include "tests/world/support/room_world.h"
#include "tests/world/support/terrain_channel.h"
#include "world/levels/crypt_furnishing.h"
#include "world/levels/crypt_generator.h"
#include "world/levels/level_placement.h"
#include "world/registry/dungeon_registry.h"

namespace {

using world::CryptGenerator;

// The id under which the seams name the player, the world creates the unit and CryptUnits finds it
// again. All three must use the same number.
constexpr int32_t kPlayer = 7;

// Records what the crypt tells the outside world and answers its question about the chosen site. A
// move is also written back into CryptUnits, so the next time the crypt asks where the player is,
// it gets the place it moved the player to.
struct CryptSeams : world_testing::RecordingSeams {
  std::vector<std::string> messages;
  std::vector<std::string> switches;
  std::vector<std::pair<int32_t, core::Vector3>> moves;
  bool hasSite = false;
  WorldMapSite site;
  // Points into CryptUnits and is set in SetUp. A move writes through both pointers without a
  // check, so they must be set before any level change.
  int32_t* playerRoom = nullptr;
  core::Vector3* playerPoint = nullptr;
  void addMessage(const char16_t* text) override { messages.push_back(platform::utf16ToUtf8(text)); }
  void requestLocaleSwitch(const char16_t* name) override { switches.push_back(platform::utf16ToUtf8(name)); }
  // The output is left untouched when there is no site, so the caller has to go by the result.
  bool chosenWorldMapSite(WorldMapSite& out) const override {
    if (hasSite) out = site;
    return hasSite;
  }
  void movePlayerToRoomPoint(int32_t roomId, const core::Vector3& point) override {
    moves.push_back({roomId, point});
    *playerRoom = roomId;
    *playerPoint = point;
  }
};

// Records unit requests and answers for the player's place from plain fields, which a test can set
// by hand to let the player "walk".
struct CryptUnits : world_testing::RecordedRequests {
  units::Unit* player = nullptr;
  int32_t room = -1;
  core::Vector3 point{0.0f, 0.0f, 0.0f};
  std::vector<std::pair<int32_t, int32_t>> held;  // holder, type
  units::Unit* unitAt(int32_t id) const override { return id == kPlayer ? player : nullptr; }
  // The same answer for any unit, which is enough because unitAt gives out no unit but the player.
  int32_t roomOf(const units::Unit&) const override { return room; }
  core::Vector3 position(const units::Unit&) const override { return point; }
  // The id grows only when an item is added: 900 first, 901 after one addHeldItem. Two calls
  // without an item in between give the same id.
  int32_t nextHeldItemId() override { return 900 + static_cast<int32_t>(held.size()); }
  void addHeldItem(int32_t holder, int32_t type, int32_t, int32_t) override { held.push_back({holder, type}); }
};

class CryptGeneratorTest : public testing::Test {
 protected:
  void SetUp() override {
    world::setWorldSeams(&seams);
    seams.player = kPlayer;
    seams.playerRoom = &units.room;
    seams.playerPoint = &units.point;
    units.player = &w.addUnit(kPlayer);
    // The unit table's first use installs its own answers.
    world::setWorldUnits(&units);
    fresh();
  }
  // A new current instance with a new crypt, nothing recorded yet.
  void fresh() {
    // The instance owns its generator; crypt is a plain pointer to it for the tests. Pointers and
    // room ids taken before this call belong to the earlier instance.
    instance = &w.addInstance();
    instance->levelGenerator = std::make_unique<CryptGenerator>();
    crypt = static_cast<CryptGenerator*>(instance->levelGenerator.get());
    // Moves, locale switches and the player's room and point are not reset here, so a test that
    // calls this repeatedly still sees those of the earlier rounds.
    units.requests.clear();
    units.held.clear();
    seams.messages.clear();
    seams.acquired.clear();
  }
  // The seams object is a member of the fixture and dies with it, so the world must let go of it
  // first.
  void TearDown() override { world::setWorldSeams(nullptr); }

  // Enters from outside, with no room given, which is what makes the crypt build its first level.
  // The channel state is set right before, so the same number gives the same level.
  int32_t enter(uint32_t state, int32_t returnInstance = -1) {
    world_testing::setTerrainState(state);
    int32_t room = -1;
    crypt->buildRoom(room, nullptr, nullptr, -1, returnInstance);
    return room;
  }
  // The channel is not set again here: a new level goes on drawing from where the last one
  // stopped. The result stays -1 if goDown writes no room.
  int32_t down() {
    int32_t room = -1;
    crypt->goDown(room);
    return room;
  }
  // The level's rooms are those built since the count given.
  void checkLevel(size_t roomsBefore, size_t requestsBefore, bool last) {
    std::set<int32_t> rooms;
    for (size_t id = roomsBefore; id < instance->rooms.size(); ++id) {
      if (instance->rooms[id]) rooms.insert(static_cast<int32_t>(id));
    }
    // In this helper a fatal failure returns from the helper alone; the calling test goes on.
    ASSERT_FALSE(rooms.empty());
    for (const auto& p : instance->portals) {
      // Empty slots and portals that start in another level's room are passed over. Only the
      // second side needs checking, as the first is known to be in this level.
      if (!p || !rooms.count(p->sides[0].roomId)) continue;
      EXPECT_NE(p->sides[1].roomId, -1) << "portal " << p->id << " leads nowhere";
    }
    bool wayDown = false, reward = false;
    for (size_t k = requestsBefore; k < units.requests.size(); ++k) {
      const world::UnitRequest& r = units.requests[k];
      const world::Room* room = instance->roomAt(r.roomId);
      ASSERT_NE(room, nullptr);
      EXPECT_TRUE(rooms.count(r.roomId));
      const core::BoundingBox& b = room->plan.box;
      // The small margin allows for float rounding at the walls. Height is not checked here.
      EXPECT_GE(r.position.x, b.min.x - 1e-3f) << r.unitTypeId;
      EXPECT_LE(r.position.x, b.max.x + 1e-3f) << r.unitTypeId;
      EXPECT_GE(r.position.z, b.min.z - 1e-3f) << r.unitTypeId;
      EXPECT_LE(r.position.z, b.max.z + 1e-3f) << r.unitTypeId;
      wayDown = wayDown || r.unitTypeId == world::kDungeonNextLevel;
      reward = reward || r.unitTypeId == world::kChestTreasure;
    }
    // Checked in both directions: every level but the last must have a way down, and the last must
    // have none.
    EXPECT_EQ(wayDown, !last);
    if (last) {
      EXPECT_TRUE(reward);
    }
  }

  world_testing::RoomWorld w;
  CryptSeams seams;
  CryptUnits units;
  world::DungeonInstance* instance = nullptr;
  CryptGenerator* crypt = nullptr;
};

// With a room given, the return instance is still taken over, but no room is built, nothing is
// drawn and no level is entered.
TEST_F(CryptGeneratorTest, ARoomGivenBuildsNothing) {
  world::Room* from = instance->createRoom();
  const size_t rooms = instance->rooms.size();
  world_testing::setTerrainState(99);
  // Starts at a value that is not the expected one, so the -1 below proves that buildRoom wrote
  // it.
  int32_t out = 5;
  crypt->buildRoom(out, from, nullptr, -1, 3);
  EXPECT_EQ(out, -1);
  EXPECT_EQ(instance->rooms.size(), rooms);
  EXPECT_EQ(crypt->returnInstance, 3);
  EXPECT_EQ(world_testing::terrainDrawsSince(99), 0);
  EXPECT_EQ(crypt->currentLevel, -1);
}

TEST_F(CryptGeneratorTest, NoSiteGivesTheTestCryptEveryLevelWhole) {
  std::set<int32_t> counts;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    fresh();
    // Taken after fresh(), from the new instance, so the entry level is everything added from here
    // on.
    const size_t rooms0 = instance->rooms.size();
    const int32_t entry = enter(seed * 7919u);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(crypt->areaName, u"CRYPT TEST");
    EXPECT_EQ(crypt->siteKind, 2);
    EXPECT_GE(crypt->levelCount, 3);
    EXPECT_LE(crypt->levelCount, 5);
    counts.insert(crypt->levelCount);
    // Messages count levels from 1, while currentLevel counts from 0.
    EXPECT_EQ(seams.messages.back(), "Entering CRYPT TEST level 1");
    // Room for the five letters of CRYPT and the terminator.
    char16_t name[6];
    crypt->displayName(name, 6);
    EXPECT_EQ(std::u16string(name), u"CRYPT");
    bool wall = false;
    for (const auto& [texture, flags] : seams.acquired) {
      if (texture == u"Cryptwall.tex") {
        wall = true;
        EXPECT_EQ(flags, std::make_pair(1, 0));
      }
    }
    EXPECT_TRUE(wall);
    checkLevel(rooms0, 0, false);
    for (int32_t level = 1; level < crypt->levelCount; ++level) {
      // Both counts are taken before going down, so that checkLevel looks at the new level alone.
      // With a levelCount of 3 the loop goes down twice, and the second time level + 1 is 3, which
      // marks the last level.
      const size_t rooms = instance->rooms.size(), requests = units.requests.size();
      ASSERT_GE(down(), 0);
      EXPECT_EQ(seams.messages.back(), "Entering CRYPT TEST level " + std::to_string(level + 1));
      checkLevel(rooms, requests, level + 1 == crypt->levelCount);
    }
    // The last level's reward is an item of the category in a treasure chest.
    bool category = false;
    for (const auto& [holder, type] : units.held) category = category || type == world::kCryptRewardCategory;
    EXPECT_TRUE(category);
  }
  EXPECT_GT(counts.size(), 0u);
}

TEST_F(CryptGeneratorTest, StairsUpStandAgainstTheHighXWall) {
  const int32_t entry = enter(4242);
  const world::Room* room = instance->roomAt(entry);
  ASSERT_NE(room, nullptr);
  const world::UnitRequest* stairs = nullptr;
  for (const auto& r : units.requests) {
    // Points into the list of requests, so no further request may be added while it is in use.
    if (r.unitTypeId == world::kDungeonExit) stairs = &r;
  }
  ASSERT_NE(stairs, nullptr);
  EXPECT_EQ(stairs->roomId, entry);
  // The room's width along x. Inside this test the name hides the fixture's world.
  const float w = room->plan.box.max.x - room->plan.box.min.x;
  // The sample-less database gives the type no extent: flush with the wall, 0.5 up.
  EXPECT_FLOAT_EQ(stairs->position.x - room->plan.box.min.x, w);
  EXPECT_FLOAT_EQ(stairs->position.y - room->plan.box.min.y, 0.5f);
  const int32_t cells = room->wallSegments.items[2].panelCount;
  // Worked out from the middle cell along that wall: 5 cells give 5 / 2 = 2 and 2 * 8 - 2 = 14.
  // With a single cell the half is 0, which would give -2, outside the room, so 2 is used instead.
  const float z = cells / 2 > 0 ? static_cast<float>(cells / 2) * 8.0f - 2.0f : 2.0f;
  EXPECT_FLOAT_EQ(stairs->position.z - room->plan.box.min.z, z);
  EXPECT_FLOAT_EQ(stairs->rotation.y, -std::numbers::pi_v<float> / 2.0f);
  EXPECT_EQ(stairs->mode, 1);
  EXPECT_EQ(stairs->flag, 1);
}

TEST_F(CryptGeneratorTest, DownDownUpReturnsToTheSecondDescent) {
  enter(1357);
  // Two descents need three levels: the entry is level 0 and the test goes to 1, to 2 and back to
  // 1.
  ASSERT_GE(crypt->levelCount, 3);
  const int32_t second = down();
  ASSERT_GE(second, 0);
  // The player walked somewhere on level 1 before going down again.
  units.room = second;
  // Going down has to remember this spot as well as the room, because going up must put the player
  // back there and not at the level's entry.
  units.point = {3.0f, 0.5f, 4.0f};
  const int32_t third = down();
  ASSERT_GE(third, 0);
  // Holds because the recorded move writes the new room back into the units.
  EXPECT_EQ(units.room, third) << "moved into the new entry room";
  int32_t back = -1;
  crypt->goUp(back);
  EXPECT_EQ(back, second);
  EXPECT_EQ(crypt->currentLevel, 1);
  EXPECT_EQ(seams.moves.back().first, second);
  EXPECT_FLOAT_EQ(seams.moves.back().second.x, 3.0f);
  EXPECT_FLOAT_EQ(seams.moves.back().second.z, 4.0f);
  EXPECT_EQ(seams.messages.back(), "Entering CRYPT TEST level 2");
  // Going down again enters the visited level: no new rooms.
  const size_t rooms = instance->rooms.size();
  // Visited levels are kept, so the same entry room comes back and the number of rooms does not
  // change.
  EXPECT_EQ(down(), third);
  EXPECT_EQ(instance->rooms.size(), rooms);
}

TEST_F(CryptGeneratorTest, UpFromTheFirstLevel) {
  auto* keep = new world::LocaleRecord{u"WizardKeep", u"wizardkeep.loc", u"The Keep"};
  auto* woods = new world::LocaleRecord{u"woods", u"woods.loc", u"The Woods"};
  // The cases below pick locales by index, 0 for the keep and 1 for the woods. That holds only if
  // the list is empty at this point and the order of these two lines is kept.
  core::appendToPtrArray(world::gDungeonRegistry().locales, keep);
  core::appendToPtrArray(world::gDungeonRegistry().locales, woods);
  world::DungeonInstance& back = w.addInstance(false);
  int32_t index = -1;
  // returnInstance is an index and not a pointer, so the slot of the new instance has to be
  // searched for.
  for (int32_t i = 0; i < 16; ++i) {
    if (world::dungeonAt(i) == &back) index = i;
  }
  ASSERT_GE(index, 0);
  // Leaving works in one case only: there is an instance to return to and its locale is the woods.
  // A return to WizardKeep and a missing instance both give the blocked message.
  struct Case {
    int32_t localeIndex;
    bool withInstance;
    const char* switchTo;
  } cases[] = {{0, true, nullptr}, {1, true, "woods"}, {1, false, nullptr}};
  for (const Case& c : cases) {
    seams.messages.clear();
    seams.switches.clear();
    back.localeIndex = c.localeIndex;
    crypt->returnInstance = c.withInstance ? index : -1;
    // Set by hand, with no level built: at level 0 goUp looks at the return instance and needs no
    // rooms.
    crypt->currentLevel = 0;
    int32_t out = 5;
    crypt->goUp(out);
    EXPECT_EQ(out, -1);
    if (c.switchTo) {
      // The switch is asked for by the locale's name, not by its file or title, and it excludes
      // the message.
      EXPECT_EQ(seams.switches, std::vector<std::string>{c.switchTo});
      EXPECT_TRUE(seams.messages.empty());
    } else {
      EXPECT_TRUE(seams.switches.empty());
      EXPECT_EQ(seams.messages, std::vector<std::string>{"This route is blocked.  Your exit lies deeper"});
    }
  }
}

// The draw picks a band and the site kind picks the monster within it: 0.05 gives 163 at a plain
// site, 165 in snow and 166 in sand. Kinds may share a monster, as with 171 at 0.6 for both plain
// and snow. A kind other than 2, 9 and 16 has no monsters and gives -1.
TEST(CryptFurnishing, MonstersBySiteKind) {
  struct Case {
    float draw;
    int32_t plain, snow, sand;
  } cases[] = {{0.05f, 163, 165, 166}, {0.15f, 160, 162, 161}, {0.25f, 168, 169, 168}, {0.35f, 150, 148, 149},
               {0.42f, 151, 152, 153}, {0.6f, 171, 171, 146},  {0.9f, 171, 183, 177}};
  for (const Case& c : cases) {
    EXPECT_EQ(world::cryptMonsterType(c.draw, 2), c.plain) << c.draw;
    EXPECT_EQ(world::cryptMonsterType(c.draw, 9), c.snow) << c.draw;
    EXPECT_EQ(world::cryptMonsterType(c.draw, 16), c.sand) << c.draw;
    EXPECT_EQ(world::cryptMonsterType(c.draw, 4), -1) << c.draw;
  }
  // Crypt-entrance sites count as the kind they lie in.
  EXPECT_EQ(world::cryptSiteKind(6), 2);
  EXPECT_EQ(world::cryptSiteKind(13), 9);
  EXPECT_EQ(world::cryptSiteKind(20), 16);
  EXPECT_EQ(world::cryptSiteKind(9), 9);
  EXPECT_EQ(world::cryptSiteKind(4), 4);
}

TEST_F(CryptGeneratorTest, ASiteNamesTheCryptAndGivesItsLook) {
  // Must be set before entering, because the crypt takes its name and kind from the site when it
  // is built.
  seams.hasSite = true;
  seams.site = {u"Tomb of Ash", 13, 431};
  enter(2468);
  EXPECT_EQ(crypt->areaName, u"Tomb of Ash");
  // The site has kind 13, a crypt entrance in the snow, which counts as 9.
  EXPECT_EQ(crypt->siteKind, 9);
  std::set<std::u16string> names;
  // The flags are dropped here; what matters is which textures were asked for, not how often.
  for (const auto& [texture, flags] : seams.acquired) names.insert(texture);
  EXPECT_TRUE(names.count(u"Cryptwallsnow.tex"));
  EXPECT_TRUE(names.count(u"Cryptfloorsnow.tex"));
  EXPECT_TRUE(names.count(u"dungeontrim.tex"));
  EXPECT_FALSE(names.count(u"Cryptwall.tex"));
  // Snow monsters only, and snow ankle biters.
  for (const auto& r : units.requests) {
    // Covers the entry level only, as the test does not go down. The number 163 below is the
    // plain-site monster of the lowest band, which a snow site must not ask for.
    EXPECT_NE(r.unitTypeId, world::kAnkleBiterSpiderDungeon);
    EXPECT_NE(r.unitTypeId, 163);
  }
}

}  // namespace
