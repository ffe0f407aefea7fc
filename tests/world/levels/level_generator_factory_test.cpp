// The generator factory: the order in which the kind flags are tested, the
// makers each kind registers, the level description read at once; and the
// table of area types that may adjoin each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/levels/recording_generator.h"
#include "tests/world/support/game_folder.h"
#include "world/levels/area_connections.h"
#include "world/levels/level_generator_factory.h"
#include "world/registry/area_types.h"
#include "world/registry/dungeon_registry.h"

namespace {

using world::LevelGeneratorKind;

// One log shared by the makers below. It is a function-local static, so it outlives each test and
// still holds the names of earlier calls until somebody clears it. SetUp and makerFor do that
// before a maker can run.
std::vector<std::string>& made() {
  static std::vector<std::string> calls;
  return calls;
}
// The name is a template argument rather than a parameter, so each name yields its own function
// without arguments or captured state, which can be registered as it stands. The caller owns the
// generator returned by new; the tests put it straight into a unique_ptr.
template <const char* Name>
world::LevelGenerator* recordingMaker() {
  made().push_back(Name);
  return new levels_testing::RecordingGenerator;
}
// Named arrays with static storage are needed here, because a string literal cannot be the
// argument of a const char* template parameter.
constexpr char kDungeon[] = "dungeon", kMine[] = "mine", kCrypt[] = "crypt", kOutdoor[] = "outdoor",
               kStronghold[] = "stronghold";

class LevelGeneratorFactory : public world_testing::GameFolderTest {
 protected:
  // The base class is set up first. Then all five kinds get a recording maker, so that a test sees
  // by name which one the factory chose.
  void SetUp() override {
    GameFolderTest::SetUp();
    made().clear();
    world::registerLevelGeneratorMaker(LevelGeneratorKind::kDungeon, recordingMaker<kDungeon>);
    world::registerLevelGeneratorMaker(LevelGeneratorKind::kMine, recordingMaker<kMine>);
    world::registerLevelGeneratorMaker(LevelGeneratorKind::kCrypt, recordingMaker<kCrypt>);
    world::registerLevelGeneratorMaker(LevelGeneratorKind::kOutdoor, recordingMaker<kOutdoor>);
    world::registerLevelGeneratorMaker(LevelGeneratorKind::kStronghold, recordingMaker<kStronghold>);
  }
  // The registrations are global and outlive the fixture, so they are taken back by registering
  // null for the same five kinds. A kind added to SetUp must be added here too, or its recording
  // maker stays behind for later tests.
  void TearDown() override {
    for (auto kind : {LevelGeneratorKind::kDungeon, LevelGeneratorKind::kMine, LevelGeneratorKind::kCrypt,
                      LevelGeneratorKind::kOutdoor, LevelGeneratorKind::kStronghold}) {
      world::registerLevelGeneratorMaker(kind, nullptr);
    }
    GameFolderTest::TearDown();
  }
  // The maker that ran for the flags, "none" when none did.
  static std::string makerFor(uint32_t flags) {
    // Emptying the log first means that its last entry can only come from the call below.
    made().clear();
    world::AreaRecord area;
    area.kindFlags = flags;
    area.levelFile = u"area.lvl";
    std::unique_ptr<world::LevelGenerator> generator(world::createLevelGenerator(area));
    // A generator must come back exactly when a maker ran: a null result after a maker call fails
    // here, and so does a generator that no recording maker produced.
    EXPECT_EQ(generator != nullptr, !made().empty());
    return made().empty() ? "none" : made().back();
  }
};

TEST_F(LevelGeneratorFactory, FlagsAreTestedInTheirFixedOrder) {
  // The first four rows drop the leading flag one at a time: with 0x2000000 set the result is the
  // dungeon whatever follows, without it the mine wins, then the crypt, then the outdoor kind. The
  // stronghold's 0x400000 loses to lower bits such as 0x200000 or 0x2, yet wins over the higher
  // 0x800000 and 0x1000000.
  struct Case {
    uint32_t flags;
    std::string maker;
  } cases[] = {
      {0x2000000 | 0x4000000 | 0x8000000 | 0x10000000, "dungeon"},
      {0x4000000 | 0x8000000 | 0x10000000, "mine"},
      {0x8000000 | 0x10000000 | 0x400000, "crypt"},
      {0x10000000 | 0x2, "outdoor"},
      {0x400000, "stronghold"},
      // An area-type bit below the stronghold's comes first and builds none.
      {0x400000 | 0x200000, "none"},
      {0x400000 | 0x2, "none"},
      {0x80000, "none"},
      {0x400000 | 0x800000 | 0x1000000, "stronghold"},
      {0x800000, "none"},
      {0x1000000, "none"},
      {0x20000000, "none"},
      {0x1, "none"},
      {0, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(makerFor(c.flags), c.maker);
    // The kind is also asked for without building anything. Its printed name has to equal the
    // maker's name, and the kind for unmatched flags has to print as "none".
    EXPECT_EQ(world::levelGeneratorKindName(world::levelGeneratorKindOfFlags(c.flags)), c.maker);
  }
}

// Choosing the kind and having a maker for it are separate steps: with the crypt's maker removed
// nothing is built, but the flags still resolve to the crypt.
TEST_F(LevelGeneratorFactory, AKindWithoutAMakerBuildsNone) {
  world::registerLevelGeneratorMaker(LevelGeneratorKind::kCrypt, nullptr);
  EXPECT_EQ(makerFor(0x8000000), "none");
  EXPECT_EQ(world::levelGeneratorKindOfFlags(0x8000000), LevelGeneratorKind::kCrypt);
}

TEST_F(LevelGeneratorFactory, TheLevelDescriptionIsReadAtOnceAndTheGeneratorReturnedEitherWay) {
  // The description must exist before createLevelGenerator is called, since the factory reads it
  // during that call. The value 5 is what levelCount has to show afterwards.
  write("dungeon", "tomb.lvl", "startup { levels = 5 ; }");
  world::AreaRecord area;
  area.kindFlags = 0x8000000;
  area.levelFile = u"tomb.lvl";
  std::unique_ptr<world::LevelGenerator> loaded(world::createLevelGenerator(area));
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->loaded());
  EXPECT_EQ(loaded->levelCount, 5);
  // A successful read leaves no message, so the message checked further down can only come from
  // the second, failing read.
  EXPECT_TRUE(lines().empty());

  area.levelFile = u"missing.lvl";
  std::unique_ptr<world::LevelGenerator> unread(world::createLevelGenerator(area));
  // A missing description is no reason to withhold the generator. The caller gets one whose
  // loaded() is false and must ask for that, because a null check does not reveal the failure.
  ASSERT_NE(unread, nullptr);
  EXPECT_FALSE(unread->loaded());
  ASSERT_FALSE(lines().empty());
  EXPECT_EQ(lines().back(), "Unable to find file 'missing.lvl'");
}

TEST(AreaConnections, The143PairsInOrderAndFreedAgain) {
  // The list is global, so the test builds it itself and frees it at the end.
  world::buildAreaConnectionList();
  const auto& list = world::gAreaConnections();
  ASSERT_EQ(list.count, world::kAreaConnectionCount);
  // Looks an area type's flag up by name. An unknown name records a failure and yields 0, so a
  // misspelt row is reported as such and not merely as a wrong pair.
  auto flag = [](const char16_t* name) {
    for (const auto& type : world::kAreaTypes) {
      if (std::u16string(type.name) == name) return type.flag;
    }
    ADD_FAILURE() << "no type";
    return 0u;
  };
  const std::vector<std::u16string> dungeons = {u"DUNGEONTOMB",       u"DUNGEONTREASURY",   u"DUNGEON PRISON",
                                                u"DUNGEONTEMPLE",     u"DUNGEONWIZARDIC",   u"DUNGEONHIVE",
                                                u"DUNGEONSTRONGHOLD", u"DUNGEONBURIEDCITY", u"DUNGEONMAUSOLEUM"};
  // The table written out row by row, names as the area types give them.
  std::vector<std::pair<std::u16string, std::vector<std::u16string>>> rows;
  // The first list is taken by value, so the appended copy is returned and the shared dungeons
  // list stays unchanged.
  auto with = [](std::vector<std::u16string> a, const std::vector<std::u16string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  rows.push_back({u"FIELD", with(with({u"HOUSE", u"MERCHANT", u"INN", u"CHAPEL", u"BARN", u"NOBLEHOUSE", u"CATHEDRAL",
                                       u"CASTLE", u"KEEP", u"SEWER"},
                                      dungeons),
                                 {u"MINE"})});
  for (auto from : {u"HOUSE", u"MERCHANT", u"INN"}) rows.push_back({from, {u"CELLAR"}});
  rows.push_back({u"CHAPEL", with({u"CELLAR"}, dungeons)});
  for (auto from : {u"BARN", u"NOBLEHOUSE"}) rows.push_back({from, {u"CELLAR"}});
  rows.push_back({u"CATHEDRAL", with(dungeons, {u"SEWER"})});
  rows.push_back({u"CASTLE", with({u"THRONE", u"CELLAR", u"SEWER"}, dungeons)});
  rows.push_back({u"KEEP", with({u"CELLAR", u"SEWER"}, dungeons)});
  rows.push_back({u"SEWER", with({u"CAVE"}, dungeons)});
  rows.push_back({u"CELLAR", with({u"SEWER", u"CAVE", u"MINE"}, dungeons)});
  for (const auto& from : dungeons) {
    const std::vector<std::u16string> three = {u"SEWER", u"CAVE", u"MINE"};
    // The temple's row repeats its three targets three times and so gives nine pairs where the
    // other dungeons give three. The nine dungeon rows thus hold 8 x 3 + 9 = 33 pairs; the
    // duplicates belong to the expected order and count.
    rows.push_back({from, from == u"DUNGEONTEMPLE" ? with(with(three, three), three) : three});
  }
  rows.push_back({u"CAVE", dungeons});
  rows.push_back({u"MINE", with({u"CAVE", u"SEWER"}, dungeons)});

  uint32_t k = 0;
  for (const auto& [from, tos] : rows) {
    for (const auto& to : tos) {
      // A fatal check, so that a list shorter than the rows ends the test before an item past its
      // count is read.
      ASSERT_LT(k, list.count);
      EXPECT_EQ(list.items[k].from, flag(from.c_str())) << k;
      EXPECT_EQ(list.items[k].to, flag(to.c_str())) << k;
      ++k;
    }
  }
  EXPECT_EQ(k, 143u);
  // The storage grows by sixteen, its spare slots at {1, 1}.
  EXPECT_EQ(list.capacity, 144u);
  // 143 pairs need nine blocks of sixteen, which is 144 slots, so index 143 is the one spare slot.
  EXPECT_EQ(list.items[143].from, 1u);
  EXPECT_EQ(list.items[143].to, 1u);

  world::freeAreaConnectionList();
  EXPECT_EQ(list.count, 0u);
  EXPECT_EQ(list.items, nullptr);
}

}  // namespace
