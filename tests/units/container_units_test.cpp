// Containers: which can open, what opening twice does, the smoke kind's
// quick vanish and crate drops, the chest's timed opening, the held items
// and loot they give up, the quest reward chest's one message, and the
// particles left in the room.
#include "units/container_units.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/system/utf8.h"
#include "render/particle_system.h"
#include "render/visual_manager.h"
#include "tests/units/fake_visual.h"
#include "tests/units/inventory_world.h"
#include "units/held_items.h"
#include "units/life_state.h"
#include "units/loot_generator.h"
#include "units/unit_seams.h"
#include "world/effects/room_effects.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace {

using namespace units;

constexpr int32_t kContainerKind = 47;
constexpr int32_t kPlainBox = 250;  // neither opens nor breaks
constexpr int32_t kChest = 251;     // plays its opening
constexpr int32_t kVase = 252;      // breaks in smoke, drops as a container
constexpr int32_t kCrate = 260;     // breaks in smoke, drops as a crate
constexpr int32_t kBarrel = 263;    // the same
constexpr int32_t kKeyType = 65;
constexpr int32_t kKeyKind = 28;
// Slot numbers as they stand in the recorded playUnitAudible calls that sounds() counts.
constexpr int32_t kUseSound = 1;
constexpr int32_t kWarningSound = 2;
constexpr int32_t kDeathSound = 27;

// Counts completions instead of setting a flag, so that a second one would show. Journal text is
// kept as UTF-8 to compare with plain strings.
struct RewardServices : units_testing::InventoryServices {
  int questComplete = 0;
  std::vector<std::string> journal;
  void setQuestComplete() override { ++questComplete; }
  void addJournalEntry(const char16_t* text) override { journal.push_back(platform::utf16ToUtf8(text)); }
};

// Remembers every file it was made from, so a test can name a container's particles.
struct NamedEffect : render::ParticleSystem {
  // Gives the effect a rate of 10 particles a second without reading any particle file.
  bool initVisual(const char16_t*, int32_t, int32_t) override {
    settings.particlesPerSecond = settings.particlesPerSecondCopy = 10.0f;
    return true;
  }
  bool loadVisual(bool) override { return true; }
  bool updateVisual(const float* m, int32_t) override {
    // Element 13 of the flat matrix is row 3, column 1, the height that the drawing test sets
    // through m[3][1].
    drawnAt.push_back(m[13]);
    return true;
  }
  std::vector<float> drawnAt;  // the heights of the matrices it was drawn at
};
render::Visual* makeNamedEffect() { return new NamedEffect; }

// A world with one dungeon of one room, loot draws that are fixed and recorded, and particle
// effects that need no files. The registry, loot generator, held items and visual maker are
// global, so TearDown puts them back for the next test.
class Containers : public units_testing::InventoryWorld {
 protected:
  void SetUp() override {
    InventoryWorld::SetUp();
    // Replaces the services that the base set up. From here on the tests steer the frame time and
    // read sounds and messages through rewards_.
    setUnitServices(&rewards_);
    rewards_.player = kPlayerId;
    player_->current.level = 7;
    auto owned = std::make_unique<world::DungeonInstance>();
    // The plain pointer is taken before release() hands the instance to the registry, which owns
    // it from then on; clearDungeonRegistry ends its life.
    instance_ = owned.get();
    instance_->storeRoom(new world::Room(-1, 0));
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(owned.release());
    render::gVisualManager().setVisualMaker(render::kParticleSystem, makeNamedEffect);
    addType(kPlainBox, kContainerKind);
    addType(kChest, kContainerKind).hasOpenAnimation = true;
    addType(kQuestRewardChestType, kContainerKind).hasOpenAnimation = true;
    for (int32_t type : {kVase, kCrate, kBarrel}) addType(type, kContainerKind).explodeOnOpen = true;
    // Every draw 0.1, every integer draw its lowest: no items, and gold only
    // where the source kind's first drop insists on a pile.
    LootGenerator& loot = gLootGenerator();
    loot.restoreDefaults();
    loot.uniform = [] { return 0.1f; };
    loot.randomInt = [](int32_t lo, int32_t) { return lo; };
    loot.kindOfUnitType = [](int32_t id) { return id == kKeyType ? kKeyKind : -1; };
    // Keeps what would have been made and returns 1, 2, 3 and so on as the new units' ids, so no
    // real item units appear.
    loot.create = [this](const LootCreation& c) {
      made_.push_back(c);
      return static_cast<int32_t>(made_.size());
    };
    resetHeldItemRegistry();
  }
  void TearDown() override {
    resetHeldItemRegistry();
    // The create hook captures this fixture and must not outlive it.
    gLootGenerator().restoreDefaults();
    render::gVisualManager().setVisualMaker(render::kParticleSystem, nullptr);
    world::clearDungeonRegistry();
    InventoryWorld::TearDown();
  }

  // Brings a container into the world: into the unit table first, then initUnit with a record that
  // places it in room 0 of the current dungeon. The fixture never deletes it itself.
  ContainerUnit& container(int32_t id, int32_t type) {
    auto* c = new ContainerUnit(id, kContainerKind, type);
    gUnitTable().storeUnit(static_cast<uint32_t>(id), c);
    CreationRecord record;
    record.spawn.unitTypeId = type;
    record.spawn.dungeonIndex = world::gDungeonRegistry().currentIndex;
    record.spawn.roomIndex = 0;
    record.spawn.position = {3.0f, 0.0f, 5.0f};
    // Held items are filed under this number, so those of unit 20 are added under 1020.
    record.spawn.placementId = 1000 + id;
    c->initUnit(record);
    // Set after initUnit so that initialisation cannot replace it. A container with no health
    // would pass for a destroyed one.
    c->current.health = c->current.healthMax = 10.0f;
    return *c;
  }
  // Finds the name of a container's particles by looking for the effect record that shares its
  // visual. A container without particles ends the loop at once and gives "none".
  static std::string particlesOf(const ContainerUnit& c) {
    const auto& records = render::gVisualManager().effectInstances;
    for (uint32_t i = 0; c.particles && i < records.count; ++i) {
      if (records.items[i]->visual == c.particles->visual) return platform::utf16ToUtf8(records.items[i]->name);
    }
    return "none";
  }
  // For unit 20 and slot 1 this counts the calls recorded as "playUnitAudible 20 1 0".
  int sounds(const Unit& unit, int32_t slot) const {
    return count("playUnitAudible " + std::to_string(unit.unitId) + " " + std::to_string(slot) + " 0");
  }
  // A released unit is only listed as pending, so the tests can still read its fields afterwards.
  bool released(int32_t id) const {
    const core::IdArray& pending = gUnitTable().pending;
    for (uint32_t i = 0; i < pending.count; ++i)
      if (pending.items[i] == id) return true;
    return false;
  }
  std::vector<int32_t> madeTypes() const {
    std::vector<int32_t> types;
    for (const LootCreation& c : made_) types.push_back(c.spec.unitType);
    return types;
  }

  RewardServices rewards_;
  world::DungeonInstance* instance_ = nullptr;
  std::vector<LootCreation> made_;
};

TEST_F(Containers, OnlyContainersThatOpenOrBreakStopBeingInert) {
  const struct {
    const char* what;
    int32_t type;
    int inert;
    bool struckOpen;
    const char* particles;
  } cases[] = {
      {"plain box", kPlainBox, 1, false, "none"},
      {"chest", kChest, 0, false, "none"},
      {"crate", kCrate, 0, true, "none"},
      {"quest reward chest", kQuestRewardChestType, 0, false, "treasure.prt"},
  };
  int32_t id = 20;
  for (const auto& c : cases) {
    ContainerUnit& unit = container(id++, c.type);
    EXPECT_EQ(unit.inert, c.inert) << c.what;
    if (c.struckOpen) {
      EXPECT_EQ(unit.flags.takesHitEffects, 1) << c.what;
      EXPECT_EQ(unit.flags.isStatic, 0) << c.what;
    }
    EXPECT_EQ(particlesOf(unit), c.particles) << c.what;
    // hasAttachedEffects has to agree with the particles: true for the reward chest, which carries
    // them before it is opened, and false for the other three.
    EXPECT_EQ(unit.hasAttachedEffects(), std::string(c.particles) != "none") << c.what;
  }
}

TEST_F(Containers, AnInertContainerOnlyPlaysItsUseSoundOnce) {
  ContainerUnit& box = container(20, kPlainBox);
  openContainer(box, kPlayerId);
  // A different opener, to show that neither the kept opener nor the sound count changes.
  openContainer(box, 99);
  EXPECT_EQ(box.waitingOpener, kPlayerId) << "the first opener is kept";
  EXPECT_EQ(sounds(box, kUseSound), 1);
  EXPECT_EQ(box.state, 0);
  EXPECT_EQ(box.lifeState, kLifeUp) << "not destroyed";
  // One second or so of updates would finish a smoke container; the inert box gives no loot and
  // stays in the table.
  for (int i = 0; i < 10; ++i) box.updateUnit();
  EXPECT_TRUE(made_.empty());
  EXPECT_FALSE(released(20));
}

TEST_F(Containers, AChestOpensOverItsAnimationThenGivesUpItsItemsAndGoes) {
  ContainerUnit& chest = container(20, kChest);
  units_testing::FakeVisual visual;
  visual.addAnimation(0, 1.0f);  // action 1
  visual.attachTo(chest);
  // Two records under the chest's placement number 1020, with another holder's between them, so
  // both the choice and the order of the items are tested.
  addHeldItem(1020, kKeyType, 3, 0);
  addHeldItem(1099, kKeyType, 9, 0);  // another holder's
  addHeldItem(1020, kKeyType, 4, 0);

  openContainer(chest, kPlayerId);
  EXPECT_EQ(chest.state, 1);
  EXPECT_EQ(particlesOf(chest), "chest.prt");
  EXPECT_EQ(chest.lifeState, kLifeDead) << "counts as destroyed at once";
  EXPECT_EQ(sounds(chest, kWarningSound), 1);
  const EffectInstance* particles = chest.particles;
  // Moved on by hand, so that a restart by the second call would show. It is also the starting
  // point for counting the ticks below.
  chest.openingTime = 0.3f;
  openContainer(chest, kPlayerId);
  EXPECT_EQ(sounds(chest, kWarningSound), 1) << "opening twice changes nothing";
  EXPECT_EQ(chest.particles, particles);
  EXPECT_FLOAT_EQ(chest.openingTime, 0.3f);

  // 0.45 x 0.1 a tick: the 1 s animation ends on the 16th tick after 0.3.
  rewards_.delta = 0.1f;
  // After 15 ticks the time is 0.3 + 15 x 0.045 = 0.975, still short of 1.0, so neither items nor
  // gold may have appeared.
  for (int i = 0; i < 15; ++i) chest.updateUnit();
  EXPECT_EQ(chest.state, 1);
  EXPECT_TRUE(made_.empty());
  chest.updateUnit();
  EXPECT_EQ(chest.state, 0);
  EXPECT_EQ(chest.inert, 1);
  // The 16th tick would bring 1.02; the time is held just below the animation's length instead.
  EXPECT_FLOAT_EQ(chest.openingTime, 0.99f);
  ASSERT_EQ(madeTypes(), (std::vector<int32_t>{kKeyType, kKeyType, kGoldUnitType}))
      << "its two held items in order, then a container drop's first gold pile";
  // The levels come to 3 - 0.3 = 2.7 and 4 - 0.3 = 3.7, and the fraction is dropped.
  EXPECT_EQ(made_[0].spec.level, 2u) << "3 less 0.1 of a named item's spread of 3";
  EXPECT_EQ(made_[1].spec.level, 3u);
  for (const LootCreation& c : made_) {
    EXPECT_EQ(c.room, 0);
    EXPECT_FLOAT_EQ(c.position.x, 3.0f);
    EXPECT_FLOAT_EQ(c.position.z, 5.0f);
  }
  // 14 less 1.4 is 12.6, cut to a whole 12.
  EXPECT_EQ(made_[2].spec.stackCount, 12u) << "level 7 x 2, less 0.1 of it";
  EXPECT_TRUE(released(20));
  HeldItemRecord left;
  EXPECT_TRUE(takeHeldItem(1099, left)) << "another holder's record stays";
}

TEST_F(Containers, TheSmokeKindVanishesAfterAQuarterSecondWithItsDropKind) {
  const struct {
    const char* what;
    int32_t type;
    size_t made;
  } cases[] = {
      {"a crate drops as a crate: its 20 % empty draw comes first", kCrate, 0},
      {"so does unit type 263", kBarrel, 0},
      {"any other drops as a container: a first gold pile", kVase, 1},
  };
  int32_t id = 20;
  for (const auto& c : cases) {
    // The generator remembers which source kinds have dropped before. Starting it afresh makes
    // each case a first drop, and the hooks have to be set again because the defaults replace
    // them.
    gLootGenerator().restoreDefaults();
    gLootGenerator().uniform = [] { return 0.1f; };
    gLootGenerator().randomInt = [](int32_t lo, int32_t) { return lo; };
    gLootGenerator().create = [this](const LootCreation& l) {
      made_.push_back(l);
      return 1;
    };
    made_.clear();
    ContainerUnit& unit = container(id, c.type);
    unit.refs.lastAttacker = kPlayerId;
    // The container is not opened by hand here: updateLifeState finds the death and starts the
    // opening itself, with the death sound.
    unit.current.health = -1.0f;  // struck to death
    updateLifeState(unit);
    EXPECT_EQ(unit.state, 1) << c.what;
    EXPECT_EQ(particlesOf(unit), "smoke.prt") << c.what;
    EXPECT_EQ(sounds(unit, kDeathSound), 1) << c.what;
    rewards_.delta = 0.1f;
    // Two ticks of 0.1 s stay below the quarter second and the third passes it. The loot is
    // counted after that: the draw of 0.1 falls within the crate's 20 % for nothing, while the
    // vase yields one pile.
    unit.updateUnit();
    unit.updateUnit();
    EXPECT_FALSE(released(id)) << c.what << ": 0.2 s";
    unit.updateUnit();
    EXPECT_TRUE(released(id)) << c.what << ": 0.3 s";
    EXPECT_EQ(unit.inert, 1) << c.what;
    EXPECT_EQ(made_.size(), c.made) << c.what;
    // Raised last, since the checks above still ask for this id, and a new unit needs a free one.
    ++id;
  }
}

TEST_F(Containers, TheQuestRewardChestCompletesTheQuestOnce) {
  ContainerUnit& chest = container(20, kQuestRewardChestType);
  openContainer(chest, kPlayerId);
  EXPECT_EQ(particlesOf(chest), "treasure.prt") << "keeps its own particles";
  rewards_.delta = 0.1f;
  for (int i = 0; i < 5; ++i) chest.updateUnit();
  openContainer(chest, kPlayerId);  // opened: inert again
  for (int i = 0; i < 5; ++i) chest.updateUnit();
  // Comparing the whole list checks the wording and also that the second opening added no further
  // message.
  EXPECT_EQ(rewards_.messages, std::vector<std::string>{"Your reward is at hand!"});
  EXPECT_EQ(rewards_.questComplete, 1);
  EXPECT_EQ(rewards_.journal, std::vector<std::string>{"\nQuest completed\n\n"});

  ContainerUnit& plain = container(21, kChest);
  openContainer(plain, kPlayerId);
  plain.updateUnit();
  EXPECT_EQ(rewards_.messages.size(), 1u) << "other chests say nothing";
}

TEST_F(Containers, TheRewardParticlesDrawRaisedAndOnlyInTheEffectPass) {
  // Lets the test switch the effect pass on and off while everything else is recorded as usual.
  struct Pass : RewardServices {
    bool pass = true;
    bool effectPass() const override { return pass; }
  } pass;
  pass.player = kPlayerId;
  setUnitServices(&pass);
  ContainerUnit& chest = container(20, kQuestRewardChestType);
  chest.worldMatrix.m[3][1] = 2.0f;
  chest.drawUnit(nullptr, -1);
  // The cast holds because the fixture's visual maker builds every particle system as a
  // NamedEffect.
  auto* effect = static_cast<NamedEffect*>(chest.particles->visual);
  ASSERT_EQ(effect->drawnAt.size(), 1u);
  // The chest stands at height 2.0 and its particles are drawn 0.1 above it.
  EXPECT_FLOAT_EQ(effect->drawnAt[0], 2.1f);
  pass.pass = false;
  chest.drawUnit(nullptr, -1);
  EXPECT_EQ(effect->drawnAt.size(), 1u) << "outside the effect pass the particles are not drawn";
  // The local services end with this test, so the fixture's must be back in place before TearDown.
  setUnitServices(&rewards_);
}

TEST_F(Containers, ParticlesStillShowingAreLeftInTheRoomForFiveSeconds) {
  ContainerUnit& chest = container(20, kQuestRewardChestType);
  // Kept beforehand, because detaching clears chest.particles and the visual could no longer be
  // named.
  render::Visual* visual = chest.particles->visual;
  chest.detachUnitFromRoom();
  EXPECT_EQ(chest.particles, nullptr);
  world::Room& room = *instance_->roomAt(0);
  ASSERT_EQ(room.effects.size(), 1u);
  EXPECT_FLOAT_EQ(room.effects[0].life, 5.0f);
  bool alive = false;
  const auto& records = render::gVisualManager().effectInstances;
  for (uint32_t i = 0; i < records.count; ++i) alive |= records.items[i]->visual == visual;
  EXPECT_TRUE(alive) << "the room owns the effect now";
  // Clears the room, so that the zero expected below speaks for the plain box alone.
  world::releaseRoomEffects(room);

  ContainerUnit& box = container(21, kPlainBox);
  box.detachUnitFromRoom();
  EXPECT_EQ(room.effects.size(), 0u) << "nothing to leave";
}

}  // namespace
