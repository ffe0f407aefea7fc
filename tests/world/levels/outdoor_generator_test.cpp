// The outdoor generator: the chain of rooms from arrival to goal, the goal
// by site kind and its entrances, the scatter counts, and the monster packs
// kept off the middle of the arrival room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/system/utf8.h"
#include "tests/world/population/recorded_requests.h"
#include "tests/world/support/room_world.h"
#include "tests/world/support/terrain_channel.h"
#include "world/levels/crypt_furnishing.h"
#include "world/levels/dungeon_furnishing.h"
#include "world/levels/level_placement.h"
#include "world/levels/outdoor_furnishing.h"
#include "world/levels/outdoor_generator.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"

namespace {

using world::OutdoorGenerator;

// Stands in for the world around the generator: the chosen site, the player's recorded level, and
// a log of quest notes and locale switches. Switch names are kept as UTF-8 so that they can be
// compared with ordinary strings.
struct OutdoorSeams : world_testing::RecordingSeams {
  bool hasSite = false;
  WorldMapSite site;
  int32_t recorded = 1;
  int questNotes = 0;
  std::vector<std::string> switches;
  bool chosenWorldMapSite(WorldMapSite& out) const override {
    if (hasSite) out = site;
    return hasSite;
  }
  int32_t resumeLevel() const override { return recorded; }
  void noteQuestChanged() override { ++questNotes; }
  void requestLocaleSwitch(const char16_t* name) override { switches.push_back(platform::utf16ToUtf8(name)); }
};

struct OutdoorUnits : world_testing::RecordedRequests {
  std::vector<std::pair<int32_t, int32_t>> held;  // holder, type
  // The id follows from the number of items held so far: 900, then 901, and so on. It moves on
  // only when an item is added, so asking twice without adding gives the same id.
  int32_t nextHeldItemId() override { return 900 + static_cast<int32_t>(held.size()); }
  void addHeldItem(int32_t holder, int32_t type, int32_t, int32_t) override { held.push_back({holder, type}); }
};

// The types that outdoorMonsterType can give for the three terrains, as listed in the table test
// below. The tests use it to pick pack monsters out of the requests among scenery, chests and
// critters.
bool isMonsterOfTable(int32_t type) {
  static const std::set<int32_t> kTypes = {163, 165, 166, 160, 162, 161, 168, 169, 147, 148, 149,
                                           151, 152, 153, 209, 211, 213, 171, 146, 183, 177};
  return kTypes.count(type) != 0;
}

class OutdoorGeneratorTest : public testing::Test {
 protected:
  void SetUp() override {
    world::setWorldSeams(&seams);
    world::setWorldUnits(&units);
    fresh();
  }
  void TearDown() override { world::setWorldSeams(nullptr); }
  // Starts a level on a new instance and empties the recordings. The site, the recorded level and
  // questNotes are not reset, so they carry over from one level to the next within a test.
  void fresh() {
    instance = &w.addInstance();
    instance->levelGenerator = std::make_unique<OutdoorGenerator>();
    gen = static_cast<OutdoorGenerator*>(instance->levelGenerator.get());
    units.requests.clear();
    units.held.clear();
    seams.acquired.clear();
    seams.switches.clear();
  }
  // Must be called before walk, as the site is asked for while the first room is built. It stays
  // in force after a later fresh.
  void site(int32_t kind) {
    seams.hasSite = true;
    seams.site = {u"Whispering Glade", kind, -1};
  }
  // The first room, then each one behind the exit of the one before; the
  // room ids in walking order.
  std::vector<int32_t> walk(uint32_t state) {
    world_testing::setTerrainState(state);
    std::vector<int32_t> ids;
    // With -1 and no room or portal the generator starts a new chain and writes the first room's
    // id here.
    int32_t id = -1;
    gen->buildRoom(id, nullptr, nullptr, -1, -1);
    while (id >= 0) {
      ids.push_back(id);
      world::Room* room = instance->roomAt(id);
      world::Portal* exit = nullptr;
      for (int32_t p : room->portalIds) {
        world::Portal* portal = instance->portalAt(p);
        // A portal whose far side has no room yet is the way onward. The way back has rooms on
        // both sides and is passed over.
        if (portal && portal->sides[1].roomId == -1) exit = portal;
      }
      if (!exit) break;
      // The same variable takes the id of the next room. A refusal sets it to -1 and ends the
      // loop; the goal ends it above, as it has no open exit.
      gen->buildRoom(id, room, exit, -1, -1);
    }
    return ids;
  }
  std::set<std::u16string> textures() const {
    std::set<std::u16string> names;
    for (const auto& [texture, flags] : seams.acquired) names.insert(texture);
    return names;
  }
  std::vector<world::UnitRequest> requestsIn(int32_t roomId) const {
    std::vector<world::UnitRequest> in;
    for (const auto& r : units.requests) {
      if (r.roomId == roomId) in.push_back(r);
    }
    return in;
  }
  // Without unit kinds in the database every treasure goes into a chest.
  bool heldIn(int32_t roomId, int32_t type) const {
    // The item list knows only the holder, not the room. The holder's number is looked up among
    // this room's chest requests, whose placementId links the two.
    for (const auto& [holder, held] : units.held) {
      if (held != type) continue;
      for (const auto& r : requestsIn(roomId)) {
        if (r.unitTypeId == world::kChestTreasure && r.placementId == holder) return true;
      }
    }
    return false;
  }
  int champions(int32_t roomId, int32_t affix) const {
    int n = 0;
    // A champion is recognised by the affix in slot 1, which names its rank.
    for (const auto& r : requestsIn(roomId)) n += r.affixes[1] == affix;
    return n;
  }
  void checkInBoxes() {
    for (const world::UnitRequest& r : units.requests) {
      const world::Room* room = instance->roomAt(r.roomId);
      // A request that names no existing room ends the check, since there is no box to compare it
      // with.
      ASSERT_NE(room, nullptr);
      const core::BoundingBox& b = room->plan.box;
      EXPECT_GE(r.position.x, b.min.x - 1e-3f) << world_testing::describe(r);
      EXPECT_LE(r.position.x, b.max.x + 1e-3f) << world_testing::describe(r);
      EXPECT_GE(r.position.z, b.min.z - 1e-3f) << world_testing::describe(r);
      EXPECT_LE(r.position.z, b.max.z + 1e-3f) << world_testing::describe(r);
    }
  }

  world_testing::RoomWorld w;
  OutdoorSeams seams;
  OutdoorUnits units;
  world::DungeonInstance* instance = nullptr;
  OutdoorGenerator* gen = nullptr;
};

TEST(OutdoorTables, SiteKindsAndMonstersByTerrain) {
  // The kinds come in three groups by terrain: 3, 4 and 6 for terrain 1, then 10, 11 and 13, then
  // 17, 18 and 20. Within each group the goal runs treasure, dungeon entrance, crypt entrance.
  struct Site {
    int32_t kind, terrain;
    world::OutdoorGoal goal;
  } sites[] = {{3, 1, world::OutdoorGoal::kTreasure},         {4, 1, world::OutdoorGoal::kDungeonEntrance},
               {6, 1, world::OutdoorGoal::kCryptEntrance},    {10, 2, world::OutdoorGoal::kTreasure},
               {11, 2, world::OutdoorGoal::kDungeonEntrance}, {13, 2, world::OutdoorGoal::kCryptEntrance},
               {17, 3, world::OutdoorGoal::kTreasure},        {18, 3, world::OutdoorGoal::kDungeonEntrance},
               {20, 3, world::OutdoorGoal::kCryptEntrance}};
  for (const Site& s : sites) {
    const world::OutdoorSite* site = world::outdoorSite(s.kind);
    ASSERT_NE(site, nullptr) << s.kind;
    EXPECT_EQ(site->terrain, s.terrain) << s.kind;
    EXPECT_EQ(site->goal, s.goal) << s.kind;
  }
  // Kinds next to and between the valid ones must give null, so callers have to check before they
  // use the result.
  for (int32_t kind : {-1, 0, 2, 5, 7, 14, 19, 21}) EXPECT_EQ(world::outdoorSite(kind), nullptr) << kind;

  // Each draw falls into one band of the table and the terrain picks the column. The bands are
  // uneven: 0.35 and 0.4 already belong to different monsters, while 0.8 and 0.99 share the last
  // one. In the summer column the last two bands both give 171.
  struct Row {
    float draw;
    int32_t summer, snow, sand;
  } rows[] = {{0.05f, 163, 165, 166}, {0.15f, 160, 162, 161}, {0.25f, 168, 169, 168}, {0.35f, 147, 148, 149},
              {0.4f, 151, 152, 153},  {0.47f, 209, 209, 209}, {0.52f, 211, 211, 211}, {0.58f, 213, 213, 213},
              {0.7f, 171, 171, 146},  {0.8f, 171, 183, 177},  {0.99f, 171, 183, 177}};
  for (const Row& r : rows) {
    EXPECT_EQ(world::outdoorMonsterType(r.draw, 1), r.summer) << r.draw;
    EXPECT_EQ(world::outdoorMonsterType(r.draw, 2), r.snow) << r.draw;
    EXPECT_EQ(world::outdoorMonsterType(r.draw, 3), r.sand) << r.draw;
    // A terrain outside 1 to 3 has no column and gives -1 instead of a type.
    EXPECT_EQ(world::outdoorMonsterType(r.draw, 0), -1) << r.draw;
  }
}

TEST_F(OutdoorGeneratorTest, WithoutASiteTheOasisTestHoldsAChestOfTheCategory) {
  // The counter is never reset by the fixture, so the test measures its increase.
  const int notes = seams.questNotes;
  const std::vector<int32_t> ids = walk(4242);
  ASSERT_GE(ids.size(), 2u);
  EXPECT_EQ(seams.questNotes, notes + 1);
  // With no site chosen the generator takes kind 17, whose terrain is 3 and whose goal is a
  // treasure.
  EXPECT_EQ(gen->siteKind, 17);
  EXPECT_EQ(gen->terrain, 3);
  // Eight characters hold seven letters and the terminator, so the name ends after the space in
  // "FOREST ".
  char16_t name[8] = {};
  gen->displayName(name, 8);
  EXPECT_EQ(std::u16string(name), u"FOREST ") << "cut to the capacity";
  const world::Room* goal = instance->roomAt(ids.back());
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(std::u16string(goal->plan.entryText), u"The treasure you seek lies somewhere in this oasis ...");
  EXPECT_EQ(goal->plan.entryTextShown, 1);
  EXPECT_TRUE(heldIn(ids.back(), world::kCryptRewardCategory));
  // The reward category belongs to the goal alone, so each room before it must be without one.
  // Writing k + 1 keeps the comparison valid for unsigned sizes.
  for (size_t k = 0; k + 1 < ids.size(); ++k) EXPECT_FALSE(heldIn(ids[k], world::kCryptRewardCategory));
  const auto names = textures();
  EXPECT_TRUE(names.count(u"forestwallsand.tex"));
  EXPECT_TRUE(names.count(u"forestsand.tex"));
  for (int32_t id : ids) {
    const world::Room* room = instance->roomAt(id);
    EXPECT_EQ(room->plan.roomType, 27);
    EXPECT_EQ(room->plan.climate, 3);
    EXPECT_EQ(room->plan.ceilingStyle, 1u);
  }
  // Every room has been built: nothing more to give.
  int32_t more = 7;
  // The goal has no exit, so there is no portal to pass. The 7 shows that the -1 was really
  // written.
  gen->buildRoom(more, instance->roomAt(ids.back()), nullptr, -1, -1);
  EXPECT_EQ(more, -1);
}

// Walks twelve levels and compares what the generator recorded about each room with the rooms
// built. The first four have a player of level 2 and must be two rooms long; the rest have level 7
// and may vary.
TEST_F(OutdoorGeneratorTest, TheChainRunsFromArrivalToAGoalWithoutExit) {
  std::vector<size_t> lengths;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    seams.recorded = seed <= 4 ? 2 : 7;
    fresh();
    // Filled with 3 beforehand, so that the -1 expected afterwards must have come from the
    // generator.
    std::fill(std::begin(instance->levelTable), std::end(instance->levelTable), 3.0f);
    const std::vector<int32_t> ids = walk(seed * 7919u);
    for (float v : instance->levelTable) EXPECT_FLOAT_EQ(v, -1.0f);
    // Equal sizes mean that the walk reached each room the generator has on record. A fatal check,
    // because the loop below uses one index for both lists.
    ASSERT_EQ(ids.size(), gen->rooms.size());
    if (seed <= 4) {
      EXPECT_EQ(ids.size(), 2u) << "a player below level 3 walks two rooms";
    } else {
      lengths.push_back(ids.size());
    }
    int entries = 0;
    for (size_t k = 0; k < gen->rooms.size(); ++k) {
      const world::OutdoorRoomRecord& r = gen->rooms[k];
      const world::Room* room = instance->roomAt(ids[k]);
      ASSERT_NE(room, nullptr);
      EXPECT_EQ(r.roomId, ids[k]);
      entries += r.isEntry;
      EXPECT_EQ(r.isGoal, k + 1 == gen->rooms.size() ? 1 : 0);
      // The trade cabinet stands in the entry room and nowhere else, so it must be found exactly
      // where isEntry is set.
      EXPECT_EQ(heldIn(ids[k], world::kTradeCabinet), r.isEntry != 0);
      // Sizes are whole 12 m cells, 6 to 12 of them.
      const float width = room->plan.box.max.x - room->plan.box.min.x;
      const float depth = room->plan.box.max.z - room->plan.box.min.z;
      // A multiple of 12 leaves no remainder. The least size is 6 x 12 = 72 and the greatest 12 x
      // 12 = 144; both sides are checked against these bounds.
      EXPECT_EQ(std::fmod(width, 12.0f), 0.0f);
      EXPECT_TRUE(width >= 72.0f && width <= 144.0f && depth >= 72.0f && depth <= 144.0f) << width << " " << depth;
      if (k == 0) {
        EXPECT_EQ(r.entryDirection, -1);
      } else {
        // Directions run from 0 to 3 and opposite walls differ by 2. Leaving by wall 3 means
        // arriving at (3 + 2) % 4 = 1, so the doorways of two joined rooms face each other.
        EXPECT_EQ(r.entryDirection, (gen->rooms[k - 1].exitDirection + 2) % 4);
        // A room must not send the player on through the wall he came in by. For the goal this
        // holds as well, since its exit direction is -1.
        EXPECT_NE(r.exitDirection, r.entryDirection);
      }
      // An exit for every room but the goal, plus the way in after the first.
      const size_t portals = (r.isGoal ? 0u : 1u) + (k > 0 ? 1u : 0u);
      EXPECT_EQ(room->portalIds.size(), portals) << seed << " room " << k;
      if (r.isGoal) {
        EXPECT_EQ(r.exitDirection, -1);
      }
    }
    EXPECT_EQ(entries, 1);
    checkInBoxes();
  }
  // The eight longer runs have to reach both ends of the allowed length, two rooms and four, so a
  // generator stuck at one length fails.
  EXPECT_EQ(*std::min_element(lengths.begin(), lengths.end()), 2u);
  EXPECT_EQ(*std::max_element(lengths.begin(), lengths.end()), 4u);
  int32_t out = 5;
  // The chain lies on a single level. Going up or down must answer -1 and overwrite the 5 placed
  // there.
  gen->goUp(out);
  EXPECT_EQ(out, -1);
  out = 5;
  gen->goDown(out);
  EXPECT_EQ(out, -1);
}

TEST_F(OutdoorGeneratorTest, PickDirectionExceptNeverGivesTheExcludedWall) {
  world_testing::setTerrainState(99);
  std::set<int32_t> free;
  for (int i = 0; i < 400; ++i) {
    // Excluding 2 must still leave the other three walls within reach; 400 draws give each of them
    // plenty of chances.
    const int32_t d = gen->pickDirectionExcept(2);
    EXPECT_NE(d, 2);
    free.insert(d);
  }
  EXPECT_EQ(free, (std::set<int32_t>{0, 1, 3}));
  std::set<int32_t> any;
  // An excluded wall of -1 matches no direction, so all four can come up. The first room relies on
  // such a case, having no wall to arrive by.
  for (int i = 0; i < 400; ++i) any.insert(gen->pickDirectionExcept(-1));
  EXPECT_EQ(any.size(), 4u);
}

// Each row gives a site kind with the entrance unit its goal room must hold, the switch that
// entrance asks for, the wall texture and the text shown on arrival. Three seeds for each kind
// keep a single lucky layout from passing.
TEST_F(OutdoorGeneratorTest, TheGoalHoldsTheEntranceOfItsSiteKindAndItsChampions) {
  seams.recorded = 6;
  struct Case {
    int32_t kind, entrance;
    const char* dungeonSwitch;
    const char* cryptSwitch;
    const char16_t* wall;
    const char16_t* text;
  } cases[] = {
      {3, -1, nullptr, nullptr, u"forestwall.tex", u"The treasure you seek lies somewhere in this forest ..."},
      {4, world::kDungeonEntry, "raskodungeon", nullptr, u"forestwall.tex",
       u"Seek out the entrance to the dungeon located in this forest"},
      {6, world::kCryptEntry, nullptr, "raskoCrypt", u"forestwall.tex",
       u"Seek out the entrance to the crypt located in this forest"},
      {11, world::kDungeonEntry, "raskodungeon", nullptr, u"forestwallsnow.tex",
       u"Seek out the entrance to the icy dungeon located in this forest"},
      {13, world::kCryptEntry, nullptr, "raskoCrypt", u"forestwallsnow.tex",
       u"Seek out the entrance to the icy crypt located in this forest"},
      {18, world::kDungeonEntry, "raskodungeon", nullptr, u"forestwallsand.tex",
       u"Seek out the entrance to the dungeon located in this oasis"},
      {20, world::kCryptEntry, nullptr, "raskoCrypt", u"forestwallsand.tex",
       u"Seek out the entrance to the crypt located in this oasis"},
  };
  for (const Case& c : cases) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      fresh();
      site(c.kind);
      // The kind is added to the start state, so the different kinds are not all tried on the same
      // layouts.
      const std::vector<int32_t> ids = walk(seed * 15485863u + static_cast<uint32_t>(c.kind));
      ASSERT_FALSE(ids.empty()) << c.kind;
      const int32_t goal = ids.back();
      const world::Room* room = instance->roomAt(goal);
      EXPECT_EQ(std::u16string(room->plan.entryText), c.text);
      EXPECT_EQ(room->plan.entryTextShown, 1);
      EXPECT_TRUE(textures().count(c.wall)) << c.kind;
      EXPECT_EQ(gen->areaName, u"Whispering Glade");
      // Both entrance types are counted for every kind, so that a crypt entrance in a dungeon
      // forest would be found too. For the treasure kind the expected entrance is -1, which
      // matches neither.
      for (int32_t type : {world::kDungeonEntry, world::kCryptEntry}) {
        int inGoal = 0, elsewhere = 0;
        for (const auto& r : units.requests) {
          if (r.unitTypeId != type) continue;
          (r.roomId == goal ? inGoal : elsewhere) += 1;
          if (r.roomId == goal) {
            // Kept 12 m off the walls.
            EXPECT_GE(r.position.x - room->plan.box.min.x, 12.0f);
            // The upper limit is measured from the room's corner as well: in a room 72 m wide the
            // entrance may stand between 12 and 60.
            EXPECT_LE(r.position.x - room->plan.box.min.x, room->plan.box.max.x - room->plan.box.min.x - 12.0f);
            EXPECT_GE(r.position.z - room->plan.box.min.z, 12.0f);
            EXPECT_EQ(r.mode, 1);
            EXPECT_EQ(r.flag, 2);
          }
        }
        EXPECT_EQ(inGoal, type == c.entrance ? 1 : 0) << c.kind;
        EXPECT_EQ(elsewhere, 0);
      }
      // 2 to 4 zone bosses, a doubled 1 to 4 roaming ones, 0 to 2 level bosses.
      const int zone = champions(goal, world::kMobBossZone);
      const int roaming = champions(goal, world::kMobBossRoaming);
      EXPECT_TRUE(zone >= 2 && zone <= 4) << zone;
      EXPECT_TRUE(roaming >= 2 && roaming <= 8 && roaming % 2 == 0) << roaming;
      EXPECT_LE(champions(goal, world::kMobBossLevel), 2);
      for (size_t k = 0; k + 1 < ids.size(); ++k) {
        EXPECT_EQ(champions(ids[k], world::kMobBossZone), 0);
        // Rooms before the goal take the draw as it is, so odd numbers are allowed here.
        const int other = champions(ids[k], world::kMobBossRoaming);
        EXPECT_TRUE(other >= 1 && other <= 4) << other;
      }
      // Switches noted while the level was built are dropped, so that the list holds just the
      // answers of the two calls below.
      seams.switches.clear();
      int32_t out = 11;
      // Both entrances are used on every level, but only the one that suits the site kind may ask
      // for a switch. The room number passed in stays 11, because the way leads to another locale
      // and not to a room of this instance.
      gen->useDungeonEntrance(out);
      gen->useCryptEntrance(out);
      EXPECT_EQ(out, 11);
      std::vector<std::string> expected;
      if (c.dungeonSwitch) expected.push_back(c.dungeonSwitch);
      if (c.cryptSwitch) expected.push_back(c.cryptSwitch);
      EXPECT_EQ(seams.switches, expected) << c.kind;
      checkInBoxes();
    }
  }
}

// Writes each call down as one line: 1 or 0 for show or hide, then the picture's name, or "-" when
// the name is null. The two calls and their order can then be compared at once.
struct LoadingRenderer : world_testing::ScriptedRenderer {
  std::vector<std::string> shown;
  int32_t showLoadingScreen(bool show, const char16_t* name) override {
    shown.push_back(std::to_string(show ? 1 : 0) + " " + (name ? platform::utf16ToUtf8(name) : "-"));
    return 0;
  }
};

// A later loading screen would show a picture still held.
TEST_F(OutdoorGeneratorTest, TheLoadingPictureIsReleasedOnceTheFirstRoomIsBuilt) {
  LoadingRenderer renderer;
  // The renderer is a local object behind a global pointer. The former one is put back before the
  // first fatal check, which could otherwise leave the test with the pointer aimed at a destroyed
  // object.
  render::RendererBase* before = render::gRenderer;
  render::gRenderer = &renderer;
  const std::vector<int32_t> ids = walk(77);
  render::gRenderer = before;
  ASSERT_GE(ids.size(), 2u);
  EXPECT_EQ(renderer.shown, (std::vector<std::string>{"1 loadingForest.tex", "0 -"}));
}

TEST_F(OutdoorGeneratorTest, ASiteKindOutsideTheTableBuildsNothing) {
  // Kind 5 has no entry in the site table, as the table test shows.
  site(5);
  const size_t rooms = instance->rooms.size();
  int32_t id = 3;
  world_testing::setTerrainState(5);
  gen->buildRoom(id, nullptr, nullptr, -1, -1);
  EXPECT_EQ(id, -1);
  // The refusal must leave no trace: the instance has as many rooms as before and no unit was
  // requested.
  EXPECT_EQ(instance->rooms.size(), rooms);
  EXPECT_TRUE(units.requests.empty());
  // With no valid site neither entrance leads anywhere, so no switch may be asked for.
  gen->useDungeonEntrance(id);
  gen->useCryptEntrance(id);
  EXPECT_TRUE(seams.switches.empty());
}

TEST_F(OutdoorGeneratorTest, PacksInTheArrivalRoomKeepOffItsMiddleLines) {
  // Set once any later room has a pack member near a middle line. Without such a sighting the
  // check on the first room would prove little, because packs might keep clear of the middle
  // everywhere.
  bool nearMiddleLater = false;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    fresh();
    site(10);
    const std::vector<int32_t> ids = walk(seed * 104729u);
    ASSERT_GE(ids.size(), 2u);
    for (size_t k = 0; k < ids.size(); ++k) {
      const world::Room* room = instance->roomAt(ids[k]);
      const core::BoundingBox& b = room->plan.box;
      const float midX = (b.max.x - b.min.x) / 2.0f, midZ = (b.max.z - b.min.z) / 2.0f;
      for (const auto& r : requestsIn(ids[k])) {
        // Slot 1 at -1 leaves champions out, and the type test leaves out scenery, chests and
        // critters. The spider swarms count as packs; site kind 10 has the snow terrain, hence the
        // snow type.
        const bool packMember =
            r.affixes[1] == -1 && (isMonsterOfTable(r.unitTypeId) || r.unitTypeId == world::kAnkleBiterSpiderSnow);
        if (!packMember) continue;
        // The room's corner is taken off first, since requests carry world positions while midX
        // and midZ are measured from the corner.
        const float dx = std::fabs(r.position.x - b.min.x - midX);
        const float dz = std::fabs(r.position.z - b.min.z - midZ);
        if (k == 0) {
          // Both distances must reach 5 m, which keeps a cross 10 m wide along both middle lines
          // free, not just a square at the centre. A monster 20 m off along x but only 2 m off
          // along z would fail.
          EXPECT_GE(dx, 5.0f) << world_testing::describe(r);
          EXPECT_GE(dz, 5.0f) << world_testing::describe(r);
        } else {
          nearMiddleLater = nearMiddleLater || dx < 5.0f || dz < 5.0f;
        }
      }
    }
  }
  EXPECT_TRUE(nearMiddleLater) << "later rooms have the player come in at a wall";
}

// Furnishes a bare room directly, without the generator, so that the area is known and the counts
// can be worked out beforehand.
TEST_F(OutdoorGeneratorTest, TheSmallestSnowRoomGetsItsScatterCounts) {
  world::Room& room = *instance->createRoom();
  room.plan.box = {{0.0f, 0.0f, 0.0f}, {72.0f, 2.0f, 72.0f}};
  // Terrain 2 is the snow terrain; it decides the pines and the spiders expected below.
  world::OutdoorFurnishing f{room, 2};
  // trunc(5184 x density) of each.
  struct Case {
    // A row covers the types from first up to first + kinds - 1, and the density applies to the
    // whole group. Ten kinds of shrine thus yield four shrines in all, not four of each kind.
    int32_t first, kinds;
    float density;
    int expected;
  } cases[] = {{world::kRockCluster, 1, world::kRockClusterDensity, 1},
               {world::kShrineResistFire, 10, world::kShrineDensity, 4},
               {world::kPoolRefillHealth, 4, world::kPoolDensity, 1},
               {world::kChest, 1, world::kChestDensity, 3},
               {world::kRock1, 5, world::kRockDensity, 25},
               {world::kRockStash1, 5, world::kRockStashDensity, 6},
               {world::kTorchStanding, 1, world::kTorchDensity, 2}};
  for (const Case& c : cases) {
    units.requests.clear();
    f.scatter(c.first, c.kinds, c.density);
    // Fatal, as the type checks below mean little when the count is already wrong.
    ASSERT_EQ(static_cast<int>(units.requests.size()), c.expected) << c.first;
    for (const auto& r : units.requests) {
      EXPECT_GE(r.unitTypeId, c.first);
      EXPECT_LT(r.unitTypeId, c.first + c.kinds);
    }
  }
  std::set<int32_t> pines;
  // The number of trees follows from the area and is the same for each seed; only their kinds and
  // places vary. The pines of the four runs are pooled, so no single run has to contain all four
  // types.
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    world_testing::setTerrainState(seed);
    units.requests.clear();
    f.trees();
    EXPECT_EQ(units.requests.size(), 103u);
    for (const auto& r : units.requests) pines.insert(r.unitTypeId);
  }
  EXPECT_EQ(pines, (std::set<int32_t>{286, 287, 288, 289}));
  // Six packs of one monster type each, then the swarms of ankle biters: a
  // pack is a run of one type within 10 m of its first member.
  int mostPacks = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    world_testing::setTerrainState(seed * 2654435761u);
    units.requests.clear();
    f.packs(false);
    int packs = 0;
    const world::UnitRequest* first = nullptr;
    // Counts packs from the order of the requests. A new one begins when the type changes or when
    // a member lies more than 10 m from the first along x or z. Spiders are passed over without
    // ending the current pack.
    for (const auto& r : units.requests) {
      if (!isMonsterOfTable(r.unitTypeId)) {
        EXPECT_EQ(r.unitTypeId, world::kAnkleBiterSpiderSnow);
        continue;
      }
      if (!first || first->unitTypeId != r.unitTypeId || std::fabs(first->position.x - r.position.x) > 10.0f ||
          std::fabs(first->position.z - r.position.z) > 10.0f) {
        ++packs;
        first = &r;
      }
    }
    // The count can only err downwards: two packs of one type that follow each other and stand
    // close together count as one. Each run therefore only has an upper limit, and at least one of
    // the sixty must show the full six.
    EXPECT_LE(packs, 6);
    mostPacks = std::max(mostPacks, packs);
  }
  EXPECT_EQ(mostPacks, 6);
}

// The same room is furnished for each terrain in turn, and the critter types seen over twenty
// states must be exactly the sets listed: none missing and none from another terrain.
TEST_F(OutdoorGeneratorTest, CrittersByTerrain) {
  world::Room& room = *instance->createRoom();
  room.plan.box = {{0.0f, 0.0f, 0.0f}, {72.0f, 2.0f, 72.0f}};
  struct Case {
    int32_t terrain;
    std::set<int32_t> sky, ground;
  } cases[] = {{1, {world::kVerminEagle, world::kDragon}, {world::kVerminBeetleSummer}},
               {2, {world::kVerminEagle, world::kDragonSnow}, {world::kVerminBeetleSnow}},
               {3,
                {world::kVerminEagle, world::kDragonSand},
                {world::kVerminSpiderDesert, world::kVerminBeetleDesert, world::kVerminScorpion}}};
  for (const Case& c : cases) {
    world::OutdoorFurnishing f{room, c.terrain};
    std::set<int32_t> sky, ground;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      world_testing::setTerrainState(seed * 31u);
      units.requests.clear();
      f.critters();
      ASSERT_EQ(units.requests.size(), 8u);
      // The order of the requests matters: the first four are the flying critters and the last
      // four those on the ground. A change of order in critters() would mix the two sets.
      for (size_t k = 0; k < 8; ++k) (k < 4 ? sky : ground).insert(units.requests[k].unitTypeId);
    }
    // Over twenty states each set gathers 80 draws, enough for the three ground types of the sand
    // terrain to turn up.
    EXPECT_EQ(sky, c.sky) << c.terrain;
    EXPECT_EQ(ground, c.ground) << c.terrain;
  }
}

}  // namespace
