// The creation groups: their field maps, the record reset between groups,
// column values, and units created and released through the pump.
#include "flow/unit_creation_messages.h"

#include <bit>
#include <cmath>
#include <memory>
#include <vector>

#include "tests/flow/message_world.h"
#include "world/rooms/room.h"

namespace {

using flow::GameMessage;
using flow_testing::hexOf;

constexpr int32_t kMonsterType = 153;  // base kind 39
constexpr int32_t kPotionType = 71;    // base kind 21

// Compares exactly and without a tolerance, since the floats are only copied through the messages
// and never calculated with.
void expectVector(const core::Vector3& v, float x, float y, float z, const char* what) {
  EXPECT_EQ(v.x, x) << what;
  EXPECT_EQ(v.y, y) << what;
  EXPECT_EQ(v.z, z) << what;
}

// A client and a server joined by their message queues: a request goes out through client_,
// server_ answers it, and the answers are applied to a record. The types are registered with their
// base kinds first, so that requests for them can become units.
class CreationMessages : public flow_testing::MessageWorld {
 protected:
  void SetUp() override {
    MessageWorld::SetUp();
    addType(kMonsterType, 39);
    addType(kPotionType, 21);
  }
  // The answers the server sends back, applied to a record that starts with
  // leftovers everywhere; the number of creations the group asked for.
  int applyAnswers(units::CreationRecord& record) {
    // Values that no request here sends. A field that the group neither carries nor resets would
    // keep them and fail the checks.
    record.spawn.level = 99;
    record.spawn.holderId = 98;
    record.spawn.velocity = {9, 9, 9};
    record.extension.doorFlag = 1;
    record.extension.reason = 15;
    server_.processServerMessages();
    int creations = 0;
    // Taken before the client handles its queue, because the test applies the same answers to its
    // own record first.
    const auto answers = received();
    for (size_t i = 0; i < answers.size(); ++i) {
      // True only for the message that completes a group. It adds 1 to the count, so a full group
      // of six messages still counts as one creation.
      const bool last = flow::applyCreationMessage(record, answers[i]);
      EXPECT_EQ(last, i + 1 == answers.size()) << "only the group's last message creates";
      creations += last;
    }
    // Lets the client work through the answers too, so that the next group in the same test finds
    // only its own in the queue.
    client_.processClientMessages();
    return creations;
  }
  // Makes a dungeon with one room, number 0, the current instance. Without it the client has no
  // room in which to look up a column.
  world::DungeonInstance& addInstance() {
    auto owned = std::make_unique<world::DungeonInstance>();
    auto* room = new world::Room();
    room->plan.roomId = 0;
    owned->storeRoom(room);
    // The reference has to be taken before release() on the next line, which leaves `owned` empty
    // and hands the object to the registry.
    world::DungeonInstance& instance = *owned;
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(owned.release());
    return instance;
  }
};

// The fields get values that differ from one another wherever they could be confused, so a field
// read from the wrong place shows up. Some are set although the group does not carry them, and
// must come back with their reset value.
TEST_F(CreationMessages, TheFullGroupCarriesEveryFieldOfTheRequest) {
  units::CreationRecord v;
  units::UnitSpawnRecord& s = v.spawn;
  s.unitTypeId = kMonsterType;
  s.level = 7;
  s.dungeonIndex = 2;
  s.roomIndex = 4;
  s.holderId = 11;
  s.creatorId = 12;
  s.position = {1, 2, 3};
  s.extraVector = {4, 5, 6};
  s.rotation = {0.25f, 0.5f, 0.75f};
  s.facing = {8, 8, 8};  // not carried: the rotation is the facing
  s.scale = {2, 3, 4};
  s.velocity = {7, 8, 9};
  s.goalPoint = {10, 11, 12};
  s.placementId = 3;
  s.stackCount = 5;
  s.settle = 0;
  s.identified = 0;
  s.placementMode = 2;
  s.targetUnitId = 13;
  s.targetPoint = {14, 15, 16};
  s.targetRoomId = 77;  // not carried
  s.spellId = 17;
  s.spellLevel = 18;
  for (int i = 0; i < 7; ++i) s.affixIds[i] = 21 + i;
  v.extension.baseKind = 39;
  v.extension.reason = 8;
  v.extension.firstNoUpdate = 1;
  v.extension.secondNoUpdate = 1;
  v.extension.playerFlag = 1;  // not carried
  v.extension.linkRoomId = 30;
  client_.sendCreateRequestFull(v);
  ASSERT_EQ(queued().size(), 6u);
  // Types 96 to 101, in this order. The receiver depends on it: the first message resets the
  // record and the last one creates.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(queued()[i].type(), 96 + i) << "ascending, back to back";

  units::CreationRecord r;
  EXPECT_EQ(applyAnswers(r), 1);
  const units::UnitSpawnRecord& g = r.spawn;
  EXPECT_EQ(g.unitTypeId, kMonsterType);
  EXPECT_EQ(g.level, 7);
  EXPECT_EQ(g.dungeonIndex, 2);
  EXPECT_EQ(g.roomIndex, 4);
  EXPECT_EQ(g.holderId, 11);
  EXPECT_EQ(g.creatorId, 12);
  expectVector(g.position, 1, 2, 3, "position");
  expectVector(g.extraVector, 4, 5, 6, "extra");
  expectVector(g.rotation, 0.25f, 0.5f, 0.75f, "rotation");
  // The request's facing of 8, 8, 8 is gone; the rotation fills both fields.
  expectVector(g.facing, 0.25f, 0.5f, 0.75f, "facing");
  expectVector(g.scale, 2, 3, 4, "scale");
  expectVector(g.velocity, 7, 8, 9, "velocity");
  expectVector(g.goalPoint, 10, 11, 12, "goal");
  EXPECT_EQ(g.placementId, 3);
  EXPECT_EQ(g.stackCount, 5u);
  EXPECT_EQ(g.settle, 0);
  EXPECT_EQ(g.identified, 0) << "the unidentified byte";
  EXPECT_EQ(g.placementMode, 2u);
  EXPECT_EQ(g.targetUnitId, 13);
  expectVector(g.targetPoint, 14, 15, 16, "target point");
  // The reset value and not the 77 of the request.
  EXPECT_EQ(g.targetRoomId, -1);
  EXPECT_EQ(g.spellId, 17);
  EXPECT_EQ(g.spellLevel, 18);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(g.affixIds[i], 21 + i) << i;
  EXPECT_EQ(g.column.flag, 0) << "no current instance, no column";
  EXPECT_EQ(g.column.texture, 0xFFFFFFFFu);
  EXPECT_EQ(g.column.style, 0xFFFFFFFFu);
  EXPECT_EQ(r.extension.baseKind, 39);
  EXPECT_EQ(r.extension.reason, 8);
  EXPECT_EQ(r.extension.firstNoUpdate, 1);
  EXPECT_EQ(r.extension.secondNoUpdate, 1);
  EXPECT_EQ(r.extension.playerFlag, 0);
  EXPECT_EQ(r.extension.doorFlag, 0);
  // The request had 30 here. The link fields belong to the pair 92 + 93, so this group leaves -1.
  EXPECT_EQ(r.extension.linkRoomId, -1);
}

TEST_F(CreationMessages, TheShortGroupsCarryTheirOwnFieldsAndResetTheRest) {
  const core::Vector3 p{1, 2, 3}, rot{0, 0.5f, 0}, scale{2, 2, 2};
  {
    SCOPED_TRACE("90 + 91");
    // The placement mode 0x102 does not fit in the byte it travels in: the low byte, 2, arrives
    // and the rest is lost.
    client_.sendUnitCreation(35, 136, 4, 0, 1, 1, p, 1, rot, scale, 0x102);
    units::CreationRecord r;
    EXPECT_EQ(applyAnswers(r), 1);
    EXPECT_EQ(r.extension.baseKind, 35);
    EXPECT_EQ(r.spawn.unitTypeId, 136);
    EXPECT_EQ(r.spawn.dungeonIndex, 0);
    EXPECT_EQ(r.spawn.roomIndex, 1);
    EXPECT_EQ(r.spawn.level, 4);
    EXPECT_EQ(r.extension.localPlayerFlag, 1);
    EXPECT_EQ(r.extension.playerFlag, 1) << "set by 90 itself";
    EXPECT_EQ(r.spawn.settle, 1);
    EXPECT_EQ(r.spawn.placementMode, 2u) << "one byte, zero-extended";
    expectVector(r.spawn.position, 1, 2, 3, "position");
    expectVector(r.spawn.facing, 0, 0.5f, 0, "facing");
    expectVector(r.spawn.scale, 2, 2, 2, "scale");
    // The leftover was 98, so -1 shows that the group's first message reset the record.
    EXPECT_EQ(r.spawn.holderId, -1);
    expectVector(r.spawn.velocity, 0, 0, 0, "velocity");
    EXPECT_EQ(r.extension.reason, 0);
  }
  {
    SCOPED_TRACE("92 + 93");
    // Poison the pools: the bytes 93 leaves unwritten hold another message's.
    const float poison = std::bit_cast<float>(0xABABABABu);
    // Fills a message with 0xAB bytes and pumps it through, so that its memory is used again for
    // the request below.
    client_.sendPointCommand(79, static_cast<int32_t>(0xABABABABu), {poison, poison, poison}, {poison, poison, poison});
    pump();
    // Three floats of position and then three of direction.
    const float link[6] = {1, 2, 3, 0, 0, 1};
    // The 7 is passed as the no-update word; the record keeps it as 1.
    client_.sendCreateRequest(39, kMonsterType, 0, 1, 7, link, 4, 5);
    server_.processServerMessages();
    ASSERT_EQ(received().size(), 2u);
    // These eight bytes are never written by 93. The check makes sure that they really hold the
    // poison, as otherwise the rest of the block would prove nothing.
    EXPECT_EQ(hexOf(received()[1].bytes(), 44, 52), "abababababababab") << "the poison reached 93";
    units::CreationRecord r;
    // Done by hand and not through applyAnswers, which would process the queue before the poisoned
    // bytes could be looked at.
    r.spawn.level = 99;
    for (const GameMessage& m : received()) flow::applyCreationMessage(r, m);
    client_.processClientMessages();
    EXPECT_EQ(r.extension.baseKind, 39);
    EXPECT_EQ(r.spawn.unitTypeId, kMonsterType);
    EXPECT_EQ(r.spawn.roomIndex, 1);
    EXPECT_EQ(r.extension.firstNoUpdate, 1) << "any word but 0";
    EXPECT_EQ(r.extension.linkRoomId, 4);
    EXPECT_EQ(r.extension.linkPortalId, 5);
    expectVector(r.extension.linkPosition, 1, 2, 3, "link position");
    expectVector(r.extension.linkDirection, 0, 0, 1, "link direction");
    EXPECT_EQ(r.spawn.level, 1);
    expectVector(r.spawn.position, 0, 0, 0, "position");
  }
  {
    SCOPED_TRACE("94 + 95");
    client_.sendCreateRequestAt(39, kMonsterType, 0, 1, 1, 0, p, 0, rot, scale, 3, 0);
    units::CreationRecord r;
    EXPECT_EQ(applyAnswers(r), 1);
    // This pair sets the second flag and leaves the first at 0; 92 + 93 does the opposite.
    EXPECT_EQ(r.extension.secondNoUpdate, 1);
    EXPECT_EQ(r.extension.firstNoUpdate, 0);
    EXPECT_EQ(r.spawn.settle, 0);
    EXPECT_EQ(r.spawn.placementMode, 3u);
    EXPECT_EQ(r.extension.baseKind, 39);
    EXPECT_EQ(r.spawn.unitTypeId, kMonsterType);
    EXPECT_EQ(r.spawn.roomIndex, 1);
    EXPECT_EQ(r.extension.reason, 0);
    expectVector(r.spawn.position, 1, 2, 3, "position");
    expectVector(r.spawn.rotation, 0, 0.5f, 0, "rotation");
    EXPECT_EQ(r.spawn.level, 1);
    EXPECT_EQ(r.spawn.holderId, -1);
    EXPECT_EQ(r.extension.doorFlag, 0);
  }
}

// The unit of a request exists after the pump that brings its group's last
// message; a placed request after a full one takes nothing from it.
TEST_F(CreationMessages, UnitsArriveInTheNextPumpWithNothingLeftOver) {
  auto& table = units::gUnitTable();
  units::UnitSpawnRecord full;
  full.unitTypeId = kMonsterType;
  full.level = 7;
  full.holderId = 5;
  full.creatorId = 6;
  full.velocity = {3, 3, 3};
  table.requestCreateUnit(full, units::kReasonPlain, 1);
  // Ids are given out in sequence, so the next unit is before + 1. It must not exist until the
  // pump has carried the request to the server and the answers back.
  const int32_t before = units::lastUnitId();
  EXPECT_EQ(table.unitAt(before + 1), nullptr);
  pump();
  ASSERT_EQ(units::lastUnitId(), before + 1);
  EXPECT_EQ(table.unitAt(before + 1)->spawn.level, 7);
  // The unit was made with level 7, and the record is back at 1: the client clears it after use.
  EXPECT_EQ(client_.creationRecord().spawn.level, 1) << "reset after the creation";

  // A lone 98 leaves a velocity in the record; the group's first message
  // clears it again.
  uint8_t lone[52] = {};
  // Built by hand: type 98, 52 bytes long, with the vector at offset 16. It is not the last of its
  // group, so it changes the record without creating or clearing anything.
  GameMessage m(lone);
  m.writeHead(98, 0, 52);
  m.setPoint(16, core::Vector3{9, 9, 9});
  server_.postToServer(lone);
  units::UnitSpawnRecord placed;
  placed.unitTypeId = kPotionType;
  placed.position = {1, 0, 1};
  table.requestCreateUnit(placed, units::kReasonRoomBuilding, 1);
  // Handles the lone 98 and the placed request in one pump, in that order, so the velocity of 9,
  // 9, 9 is in the record when the new group begins.
  pump();
  // One unit more and not two: the lone 98 made none.
  ASSERT_EQ(units::lastUnitId(), before + 2);
  const units::Unit& unit = *table.unitAt(before + 2);
  EXPECT_EQ(unit.spawn.level, 1);
  EXPECT_EQ(unit.spawn.holderId, -1);
  EXPECT_EQ(unit.spawn.creatorId, -1);
  expectVector(unit.spawn.velocity, 0, 0, 0, "velocity");
  expectVector(unit.spawn.position, 1, 0, 1, "position");
}

// 97 is in the middle of the full group. Creation hangs on the last message alone, and with no
// creation there is no reset, so the position stays in the client's record.
TEST_F(CreationMessages, ALone97ChangesTheRecordButCreatesNothing) {
  uint8_t lone[52] = {};
  GameMessage m(lone);
  m.writeHead(97, 0, 52);
  m.setPoint(16, core::Vector3{4, 5, 6});
  server_.postToServer(lone);
  const int32_t before = units::lastUnitId();
  pump();
  EXPECT_EQ(units::lastUnitId(), before);
  expectVector(client_.creationRecord().spawn.position, 4, 5, 6, "position");
}

// Column values travel only for props (base kind 30 and up, not a
// container) with a placement in a room of the current instance.
TEST_F(CreationMessages, ColumnValuesOnlyForPropsOnAPlacedColumn) {
  // The lookup below captures nothing and reaches these two as statics. A static outlives the
  // test, so the list is emptied before use.
  static std::vector<int32_t> asked;
  asked.clear();
  world::DungeonInstance& instance = addInstance();
  static const world::Room* room0 = nullptr;
  room0 = instance.rooms[0].get();
  client_.columnLookup = [](const world::Room* room, int32_t index, uint32_t sizes[3], uint32_t* style,
                            uint32_t* texture) {
    // The -100 marks a call with the wrong room, which then fails the comparison with the expected
    // index.
    asked.push_back(room == room0 ? index : -100);
    // Placement 9 plays the column that is not found: the lookup is made, but there is nothing to
    // send.
    if (index == 9) return false;
    // One more than the index, so that even placement 0 gives a size that differs from the reset
    // value 0.
    sizes[0] = static_cast<uint32_t>(index) + 1;
    sizes[1] = 20;
    sizes[2] = 30;
    *style = 40;
    *texture = 50;
    return true;
  };
  struct Case {
    int32_t kind, placement, room;
    bool carried;
    // Told apart from `carried` by the last case alone. Kind 30 with placement 0 is the lowest
    // pair that passes; 29 is just below, and -1 means no placement or no room. Room 5 does not
    // exist in the instance.
    bool lookedUp;
  } cases[] = {
      {39, 2, 0, true, true},    {30, 0, 0, true, true},    {29, 2, 0, false, false}, {47, 2, 0, false, false},
      {39, -1, 0, false, false}, {39, 2, -1, false, false}, {39, 2, 5, false, false}, {39, 9, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " placement " << c.placement << " room " << c.room);
    asked.clear();
    units::CreationRecord v;
    v.extension.baseKind = c.kind;
    v.spawn.placementId = c.placement;
    v.spawn.roomIndex = c.room;
    client_.sendCreateRequestFull(v);
    units::CreationRecord r;
    applyAnswers(r);
    // One call with the right index, or none at all: the kind, the placement and the room are
    // checked before the lookup is asked.
    EXPECT_EQ(asked, c.lookedUp ? std::vector<int32_t>{c.placement} : std::vector<int32_t>{});
    const units::ColumnValues& col = r.spawn.column;
    if (c.carried) {
      EXPECT_EQ(col.flag, 1);
      EXPECT_EQ(col.sizes[0], static_cast<uint32_t>(c.placement) + 1);
      EXPECT_EQ(col.sizes[1], 20u);
      EXPECT_EQ(col.sizes[2], 30u);
      EXPECT_EQ(col.style, 40u);
      EXPECT_EQ(col.texture, 50u);
    } else {
      // The reset values: 0 for the flag and the sizes, all bits set for a style or texture that
      // is not there.
      EXPECT_EQ(col.flag, 0);
      EXPECT_EQ(col.sizes[0], 0u);
      EXPECT_EQ(col.style, 0xFFFFFFFFu);
      EXPECT_EQ(col.texture, 0xFFFFFFFFu);
    }
  }
  // A room without column records answers none.
  uint32_t sizes[3] = {7, 7, 7}, style = 7, texture = 7;
  // Calls the world's own lookup and not the one set above. When it finds nothing it returns false
  // and leaves the style at its 7.
  EXPECT_FALSE(world::columnInfoAt(room0, 0, sizes, &style, &texture));
  EXPECT_EQ(style, 7u);
}

TEST_F(CreationMessages, AReleaseQueuesTheDeletionInTheNextPump) {
  auto& table = units::gUnitTable();
  units::UnitSpawnRecord v;
  v.unitTypeId = kPotionType;
  table.requestCreateUnit(v, units::kReasonPlain, 1);
  table.requestCreateUnit(v, units::kReasonPlain, 1);
  pump();
  // Two units came from the pump, and their ids follow each other, so the one to keep is the last
  // id less one.
  const int32_t kept = units::lastUnitId() - 1;
  int32_t gone = units::lastUnitId();
  // The checks below use this copy, since `gone` itself is handed to releaseUnit().
  const int32_t goneId = gone;
  table.releaseUnit(gone);
  // releaseUnit() only sends a request; the unit joins the pending list when the answer arrives.
  EXPECT_EQ(table.pending.count, 0u) << "not before the pump";
  pump();
  ASSERT_EQ(table.pending.count, 1u);
  EXPECT_EQ(table.pending.items[0], goneId);
  // Destroys the queued unit and empties the list, so that the count below starts from zero.
  table.flushUnitDeletions(false);
  // A release whose unit was destroyed before its answer came.
  client_.sendPairCommand(102, 0, goneId);
  pump();
  // The late answer names an id without a unit and is dropped. Queued again, it would ask for the
  // deletion of something already gone.
  EXPECT_EQ(table.pending.count, 0u) << "a destroyed unit's id is no unit";
  EXPECT_NE(table.unitAt(kept), nullptr);
}

}  // namespace
