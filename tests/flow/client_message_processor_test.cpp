// The client's message processor: each answer type's operation and its
// arguments, the rows whose unit is missing, the skill-use and effect
// groups, the movement commands and moving a unit into a room.
#include <cstring>
#include <map>
#include <memory>

#include "flow/game_client_seams.h"
#include "tests/flow/message_world.h"
#include "units/command_history.h"
#include "units/merchant_restock.h"
#include "units/skill_use_record.h"
#include "units/unit.h"
#include "units/unit_seams.h"
#include "world/rooms/room.h"

namespace {

// The fixture stores units under ids 3, 5, 6 and 7, so an answer whose words count up from 5 names
// three of them in its first three words. No unit is made under 40 or 41, which serve as ids that
// find nothing.
constexpr int32_t kPlayer = 3;
constexpr int32_t kUnit = 5;
constexpr int32_t kMissing = 40;

// The player's slot, the pause flag and the game time the processor reads.
struct ProcessorServices : units::UnitServices {
  int32_t player = kPlayer;
  bool paused = false;
  float time = 2.5f;
  int32_t localPlayerId() const override { return player; }
  bool gamePaused() const override { return paused; }
  float gameTime() const override { return time; }
};

// A 52-byte answer of the type with words from offset 16 on.
struct Answer {
  // Starting from zero, a word that a case leaves out is read as 0, not as an id of none. The
  // constructor then sets the type in byte 0, the size in byte 2 and the four sender bytes to all
  // ones.
  uint8_t bytes[52] = {};
  explicit Answer(uint8_t type) {
    bytes[0] = type;
    bytes[2] = 52;
    std::memset(bytes + 4, 0xFF, 4);
  }
  // Returns the answer itself so that calls can be chained on a temporary; the result has to be
  // copied before that temporary ends. Offset 48 is the last that fits in the 52 bytes.
  Answer& word(uint32_t offset, int32_t value) {
    std::memcpy(bytes + offset, &value, 4);
    return *this;
  }
  Answer& point(uint32_t offset, float x, float y, float z) {
    const float p[3] = {x, y, z};
    std::memcpy(bytes + offset, p, 12);
    return *this;
  }
  // Kept apart from word, whose integer parameter would turn 2.5 into 2 before the bytes are
  // copied.
  Answer& f32(uint32_t offset, float value) {
    std::memcpy(bytes + offset, &value, 4);
    return *this;
  }
};

// Hands hand-made answers straight to the client, past the server, and compares the calls recorded
// in trace_ as text. Where an operation shows in a unit's fields and not in the trace, the case
// reads the unit back.
class ClientMessageProcessor : public flow_testing::MessageWorld {
 protected:
  void SetUp() override {
    MessageWorld::SetUp();
    // services_ is a member, so TearDown withdraws its pointer before the fixture is destroyed.
    units::setUnitServices(&services_);
    // The command history is global, so entries from an earlier case would upset the checks on its
    // next index.
    units::clearCommandHistory();
    for (int32_t id : {kPlayer, kUnit, 6, 7}) makeUnit(id);
    trace_.clear();
  }
  void TearDown() override {
    units::setUnitServices(nullptr);
    MessageWorld::TearDown();
  }
  // Sets the id before storing, so that the unit and its place in the table agree.
  static units::Unit& makeUnit(int32_t id, units::Unit* unit = nullptr) {
    if (!unit) unit = new units::Unit();
    unit->unitId = id;
    units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
    return *unit;
  }
  // Dereferences the table entry unchecked, so the id must be one that has a unit stored.
  static units::Unit& unitOf(int32_t id) { return *units::gUnitTable().unitAt(id); }
  // The answers applied as one frame's received list; the calls they made.
  std::vector<std::string> apply(std::initializer_list<Answer> answers) {
    trace_.clear();
    for (const Answer& a : answers) client_.receiveMessage(a.bytes);
    // The answers are queued first and handled in one pass, which lets a case test a group spread
    // over several messages or two rows that depend on their order.
    client_.processClientMessages();
    EXPECT_EQ(client_.received().count, 0u);
    return trace_;
  }
  // An answer of the type whose words 16, 20, 24, ... are first, first + 1, ...
  static Answer numbered(uint8_t type, int32_t first) {
    // With first = 5 the words at 16, 20 and 24 become 5, 6 and 7, and the ninth, at 48, becomes
    // 13.
    Answer a(type);
    for (uint32_t offset = 16; offset < 52; offset += 4) a.word(offset, first + static_cast<int32_t>(offset - 16) / 4);
    return a;
  }

  ProcessorServices services_;
};

using Calls = std::vector<std::string>;

TEST_F(ClientMessageProcessor, EachTypeRunsItsOperationWithItsArguments) {
  // Words 16, 20, 24 are 5, 6, 7: the unit of word 16 is unit 5, the player unit 3.
  const std::map<int, Calls> expected = {
      {37, {"setPaused paused=1"}},
      {49, {"useQuickItem unit=3 container=5"}},
      {51, {"swapWeaponSets unit=3"}},
      {52, {"castSelectedSkill unit=3"}},
      {54, {"pullLever unit=5"}},
      {55, {"operateVerticalDoor unit=5"}},
      {56, {"closeDoor unit=5"}},
      {57, {"openDoor unit=5"}},
      {58, {"openContainer unit=5 opener=6"}},
      {59, {"extinguishTorch unit=5"}},
      {60, {"pickUpGold unit=3 gold=5"}},
      {61, {"takeItemOnCursor unit=5"}},
      {62, {"dropPendingItem"}},
      {63, {"receiveItem unit=3 item=5"}},
      {64, {"insertSocketGem item=5 gem=6"}},
      {66, {"spendAttributePoint unit=5 stat=6"}},
      {67, {"spendTalentPoint unit=5 skill=6"}},
      {68, {"spendMasteryPoint unit=5 skill=6"}},
      {69, {"takeItemFromContainer unit=5 holder=6 item=7"}},
      {70, {"addExperience unit=5 points=6"}},
      {76, {"placeHeldItemInSlot unit=3 control=5"}},
      {77, {"swapHeldItemWithSlot unit=3 control=5"}},
      {78, {"sellPendingItem"}},
      {83, {"selectQuickItemOfType unit=3 type=6"}},
      {84, {"drinkHealthPotion unit=3", "playUiSound 2"}},  // no potion carried
      {85, {"drinkManaPotion unit=3", "playUiSound 2"}},
      {106, {"sellItemToMerchant unit=5 item=6"}},
      {107, {"buyItemFromMerchant unit=5 item=6 price=7"}},
      {120, {"releaseSelectedUnit"}},
  };
  // The attacks, the groups, creation, placement, the room rows and the
  // field rows have cases of their own; every other type changes nothing.
  const std::vector<int> ownCases = {47, 48, 50, 53, 71, 72,  73,  74,  75,  79,  80,
                                     82, 86, 87, 88, 89, 102, 103, 104, 105, 108, 118};
  // The range runs past both ends of the types listed above, and 90 to 101 are left out as
  // creation messages. A type in neither table, such as 38, must give an empty trace, while apply
  // still checks that it left the received list.
  for (int type = 30; type <= 125; ++type) {
    if (type >= 90 && type <= 101) continue;
    if (std::find(ownCases.begin(), ownCases.end(), type) != ownCases.end()) continue;
    const auto found = expected.find(type);
    EXPECT_EQ(apply({numbered(static_cast<uint8_t>(type), kUnit)}), found == expected.end() ? Calls{} : found->second)
        << "type " << type;
  }
}

TEST_F(ClientMessageProcessor, RowsWhoseUnitIsMissingChangeNothing) {
  // Rows that act on the player now look up unit 41, and the numbered words start at 40, so
  // neither source of an id finds a unit.
  services_.player = kMissing + 1;
  // Only the rows that act on no unit still run.
  const std::map<int, Calls> expected = {{37, {"setPaused paused=1"}},
                                         {62, {"dropPendingItem"}},
                                         {78, {"sellPendingItem"}},
                                         {120, {"releaseSelectedUnit"}}};
  for (int type = 37; type <= 122; ++type) {
    // The grouped messages are left out because a closing skill-use message reaches its operation
    // even with ids of -1, so an empty trace can't be expected of it.
    if ((type >= 86 && type <= 101) || (type >= 71 && type <= 75)) continue;
    const auto found = expected.find(type);
    EXPECT_EQ(apply({numbered(static_cast<uint8_t>(type), kMissing)}),
              found == expected.end() ? Calls{} : found->second)
        << "type " << type;
  }
  EXPECT_EQ(units::gCommandHistory().next, 0u) << "no player, no movement command";
  // The merchant is added after the loop because the loop sends type 119 as well and would have
  // emptied the list already.
  units::addMerchant(4);
  apply({numbered(119, kMissing)});
  EXPECT_EQ(units::gMerchantRestockList().count(), 0u) << "row 119 empties the restock list";
  // Types 72 and 75 each close an effect group; with no unit under the id in word 16, nothing is
  // bought or given.
  EXPECT_EQ(apply({Answer(72).word(16, kMissing).word(24, 50), Answer(75).word(16, kMissing)}), Calls{});
}

TEST_F(ClientMessageProcessor, FieldRowsChangeTheirUnit) {
  units::Unit& unit = unitOf(kUnit);
  unit.scripts.playerScript = 12;
  EXPECT_EQ(apply({numbered(53, kUnit)}), Calls{"runUnitScript script=12 unit=5"});
  // Both rows run in one pass in list order. The other way round, the set would wipe out the
  // addition and leave 4.
  apply({Answer(104).word(16, kUnit).word(20, 4), Answer(103).word(16, kUnit).word(20, 2)});
  EXPECT_EQ(unit.engagedCount, 6u) << "set to 4, then 2 added";
  apply({Answer(105).word(16, kUnit)});
  EXPECT_EQ(unit.ai.robbing, 1);
  // The unit to delete is named by word 20, not word 16, and it is marked as pending.
  apply({Answer(102).word(16, 0).word(20, 6)});
  EXPECT_TRUE(units::gUnitTable().isPendingDeletion(6));
}

TEST_F(ClientMessageProcessor, GemsAndTheQuickSlotReachTheGameClient) {
  units::Unit& item = unitOf(kUnit);
  // With a single socket the second gem is the one refused: its trace has the insertion call but
  // neither the sound nor the clearing of the cursor.
  item.item.socketCount = 1;
  EXPECT_EQ(apply({Answer(64).word(16, kUnit).word(20, 6)}),
            (Calls{"insertSocketGem item=5 gem=6", "playUnitAudible 6 3 0", "clearCursorItem"}));
  EXPECT_EQ(item.item.sockets[0], 6);
  EXPECT_EQ(apply({Answer(64).word(16, kUnit).word(20, 7)}), Calls{"insertSocketGem item=5 gem=7"})
      << "every socket taken: the gem stays on the cursor";
  EXPECT_EQ(apply({Answer(82).word(16, kPlayer).word(20, 2)}), Calls{"setPendingQuickSlot slot=2"});
  EXPECT_EQ(apply({Answer(82).word(16, kUnit).word(20, 2)}), Calls{}) << "only the player's tray";
}

TEST_F(ClientMessageProcessor, SkillUsesAssembleAcrossTheirTwoMessages) {
  // Word 16 fills caster, source and user at once; dungeon, room, skill, level and target follow
  // in words 20 to 36.
  const Answer cast = Answer(86).word(16, kUnit).word(20, 1).word(24, 2).word(28, 30).word(32, 4).word(36, 6);
  const Answer castEnd = Answer(87).point(16, 1, 2, 3).point(28, 0, 0, 1);
  EXPECT_EQ(apply({cast, castEnd}),
            Calls{"applyCastSkill caster=5 source=5 user=5 target=6 dungeon=1 room=2 skill=30 level=4 "
                  "position=1,2,3 direction=0,0,1"});
  EXPECT_EQ(client_.castUse().caster, -1) << "reset after the group";
  // A closing message alone still calls the operation, with the -1 ids of the cleared record and
  // its own two vectors. Refusing such ids is left to applyCastSkill itself.
  EXPECT_EQ(apply({castEnd}), Calls{"applyCastSkill caster=-1 source=-1 user=-1 target=-1 dungeon=-1 room=-1 "
                                    "skill=-1 level=-1 position=1,2,3 direction=0,0,1"});
  EXPECT_FALSE(units::applyCastSkill(units::SkillUseRecord{})) << "ids of none are refused";

  // An item's use names its source and user apart from the caster: unit 7 in word 20 and the
  // player in word 44.
  const Answer use =
      Answer(88).word(16, kUnit).word(20, 7).word(24, 1).word(28, 2).word(32, 31).word(36, 2).word(40, 6).word(44,
                                                                                                               kPlayer);
  EXPECT_EQ(apply({use, Answer(89).point(16, 4, 5, 6).point(28, 1, 0, 0)}),
            Calls{"applyItemSkill caster=5 source=7 user=3 target=6 dungeon=1 room=2 skill=31 level=2 "
                  "position=4,5,6 direction=1,0,0"});
  EXPECT_EQ(apply({Answer(89)}), Calls{"applyItemSkill caster=-1 source=-1 user=-1 target=-1 dungeon=-1 room=-1 "
                                       "skill=-1 level=-1 position=0,0,0 direction=0,0,0"});
  // A first message again starts a fresh record: nothing of the last group stays.
  EXPECT_EQ(apply({Answer(86).word(16, 6), Answer(87)}),
            Calls{"applyCastSkill caster=6 source=6 user=6 target=0 dungeon=0 room=0 skill=0 level=0 "
                  "position=0,0,0 direction=0,0,0"});
}

TEST_F(ClientMessageProcessor, EffectsAreBoughtOrGivenWithTheAssembledRecord) {
  // This first message brings the source room, 9, in word 20 and floats in words 24 and 32. The
  // purchase is made when 72 adds the source unit, 7, and the price, 150.
  const Answer purchase = Answer(71)
                              .word(16, kUnit)
                              .word(20, 9)
                              .f32(24, 2.5f)
                              .word(28, 18)
                              .f32(32, 3.0f)
                              .word(36, 1)
                              .word(40, 1)
                              .word(44, 2)
                              .word(48, 1);
  const Answer pay = Answer(72).word(16, kUnit).word(20, 7).word(24, 150).point(28, 1, 1, 1);
  EXPECT_EQ(apply({purchase, pay}), Calls{"buyEffect unit=5 price=150 kind=18 usage=1 magnitude=2.5 duration=3 "
                                          "damageKind=2 sourceUnit=7 sourceRoom=9 timed=1 permanent=1"});
  EXPECT_EQ(client_.assembledEffect().kind, -1) << "emptied after the group";

  // In a group of 73, 74 and 75 the receiver comes from the last message, so word 16 of the first
  // can be 0. No message of this group sets a price, and the call shows 0.
  const Answer given = Answer(73).word(16, 0).word(20, 51).word(24, 3).f32(36, 1.5f).word(40, 4);
  const Answer source = Answer(74).word(20, 6).word(24, 8);
  const Answer target = Answer(75).word(16, kPlayer);
  EXPECT_EQ(apply({given, source, target}), Calls{"buyEffect unit=3 price=0 kind=51 usage=3 magnitude=1.5 "
                                                  "duration=0 damageKind=4 sourceUnit=6 sourceRoom=8 timed=0 "
                                                  "permanent=0"});
  // A 72 after a finished group carries nothing of it.
  EXPECT_EQ(apply({pay}), Calls{"buyEffect unit=5 price=150 kind=-1 usage=0 magnitude=0 duration=0 damageKind=-1 "
                                "sourceUnit=7 sourceRoom=-1 timed=0 permanent=0"});
}

TEST_F(ClientMessageProcessor, AttackRowsSwingAndStrikeWithThePlayer) {
  units::Unit& player = unitOf(kPlayer);
  // A negative start lets a started delay be told from an untouched timer.
  player.ai.attackTimer = -1.0f;
  apply({Answer(47)});
  EXPECT_EQ(player.strike.swing, 1);
  apply({Answer(48)});
  EXPECT_EQ(player.strike.swing, 0) << "the attack ends the swing";
  EXPECT_EQ(player.strike.pending, 1);
  EXPECT_GE(player.ai.attackTimer, 0.0f) << "the attack delay starts";
  // Without a weapon nothing is thrown.
  player.ai.attackTimer = -1.0f;
  EXPECT_EQ(apply({Answer(50)}), Calls{});
  EXPECT_EQ(player.ai.attackTimer, -1.0f);
}

TEST_F(ClientMessageProcessor, AttacksRecordMovementCommandsWhileRunning) {
  services_.time = 4.0f;
  // The five recorded answers 47, 48, 50, 51 and 52 become commands 2, 3, 4, 5 and 6, in the order
  // received.
  apply({Answer(47), Answer(48), Answer(49), Answer(50), Answer(51), Answer(52)});
  const units::CommandHistory& history = units::gCommandHistory();
  ASSERT_EQ(history.next, 5u) << "the quick item is no movement command";
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(history.entries[i].command, i + 2);
    EXPECT_EQ(history.entries[i].time, 4.0f);
  }
  services_.paused = true;
  services_.time = 9.0f;
  apply({Answer(47), Answer(48)});
  EXPECT_EQ(history.next, 5u);
  EXPECT_EQ(history.lastTime, 4.0f);
}

TEST(CommandHistory, WrapsAfterTheLastEntryAndStandsStillWhilePaused) {
  ProcessorServices services;
  units::setUnitServices(&services);
  units::clearCommandHistory();
  units::CommandHistory& history = units::gCommandHistory();
  // The history has 256 entries, so the command stored at index 255 brings next back to 0.
  for (uint32_t i = 0; i < 256; ++i) {
    services.time = static_cast<float>(i);
    units::recordCommand(i);
  }
  EXPECT_EQ(history.next, 0u);
  services.time = 300.0f;
  units::recordCommand(999);
  EXPECT_EQ(history.entries[0].command, 999u) << "the 257th overwrites the first";
  EXPECT_EQ(history.entries[0].time, 300.0f);
  EXPECT_EQ(history.entries[1].command, 1u);
  EXPECT_EQ(history.next, 1u);
  EXPECT_EQ(history.lastTime, 300.0f);
  services.paused = true;
  services.time = 400.0f;
  units::recordCommand(7);
  EXPECT_EQ(history.next, 1u);
  EXPECT_EQ(history.entries[1].command, 1u);
  EXPECT_EQ(history.lastTime, 300.0f);
  units::clearCommandHistory();
  EXPECT_EQ(history.next, 0u);
  EXPECT_EQ(history.lastTime, 0.0f);
  EXPECT_EQ(history.entries[0].command, 0u);
  // The services object is a local, so the global pointer to it must be cleared before it goes out
  // of scope.
  units::setUnitServices(nullptr);
}

TEST_F(ClientMessageProcessor, PlacingAndMovingIntoARoom) {
  auto owned = std::make_unique<world::DungeonInstance>();
  auto* room = new world::Room(-1, 2);
  room->plan.box.max = {40, 10, 40};
  owned->storeRoom(room);
  // The reference is taken before release hands the instance over, because owned is empty from
  // then on.
  world::DungeonInstance& instance = *owned;
  world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(owned.release());
  units::Unit& item = unitOf(kUnit);
  // Starting with a holder makes both outcomes visible: a successful placement sets the holder to
  // -1, a refused one leaves 3.
  item.spawn.holderId = kPlayer;

  apply({Answer(80).word(16, kUnit).word(20, 9).point(28, 3, 0, 4)});
  EXPECT_EQ(item.spawn.holderId, kPlayer) << "a room the instance lacks changes nothing";
  EXPECT_TRUE(instance.unitIds.empty());
  EXPECT_EQ(item.spawn.roomIndex, -1);

  const Answer drop = Answer(80).word(16, kUnit).word(20, 2).point(28, 3, 0, 4).point(40, 0, 1, 0);
  apply({drop});
  EXPECT_EQ(item.spawn.roomIndex, 2);
  EXPECT_EQ(item.spawn.holderId, -1);
  EXPECT_EQ(item.spawn.position.x, 3.0f);
  EXPECT_EQ(item.spawn.position.z, 4.0f);
  apply({drop});
  EXPECT_EQ(instance.unitIds, std::vector<int32_t>{kUnit}) << "no duplicate in the instance";
  EXPECT_EQ(room->unitIds, std::vector<int32_t>{kUnit}) << "nor in the room";

  apply({Answer(79).word(16, kUnit).point(28, 7, 0, 8)});
  EXPECT_EQ(item.spawn.position.x, 7.0f);
  EXPECT_EQ(item.spawn.position.z, 8.0f);
}

}  // namespace
