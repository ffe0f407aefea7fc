// The unit table: ids, creation one pump after the request, the creation
// reasons, deferred deletion with forgetting, the quest markers, refused
// requests and the game reset.
#include "units/unit_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/units/unit_world.h"
#include "units/inventory.h"
#include "units/unit_kinds.h"

using units_testing::CountedEffect;
using units_testing::typeOfKind;

namespace {

// Fixture for the tests below. traced() looks for one exact entry in trace_; services_.calls is a
// separate record, compared entry by entry where the order of the calls matters.
class UnitTableTest : public units_testing::UnitWorld {
 protected:
  bool traced(const std::string& call) const { return std::find(trace_.begin(), trace_.end(), call) != trace_.end(); }
};

const int32_t kMonster = typeOfKind(39);
const int32_t kPotion = typeOfKind(21);

// The id counter belongs to the program, not to the table, so tests that ran earlier may have
// raised it. The test therefore reads the counter first and checks differences from that value.
TEST_F(UnitTableTest, IdsCountFromOneAndOutliveAReset) {
  const int32_t before = units::lastUnitId();
  request(kMonster);
  EXPECT_EQ(units::lastUnitId(), before) << "nothing is created at once";
  EXPECT_EQ(table().count(), 0u);
  pump();
  const int32_t first = units::lastUnitId();
  EXPECT_EQ(first, before + 1);
  // True only when no unit was created earlier in the process; the absolute id can be checked in
  // that case alone.
  if (before == 0) {
    EXPECT_EQ(first, 1) << "the first unit of the program";
  }
  const int32_t second = make(kPotion);
  EXPECT_EQ(second, first + 1);
  // Ids index the table directly, so its length must exceed the highest id. With second == 2 the
  // count is at least 3, although this test has made just two units. Do not read count() as the
  // number of living units.
  EXPECT_GT(table().count(), static_cast<uint32_t>(second)) << "the count is the table's length";

  table().clearUnitTable();
  EXPECT_EQ(table().count(), 0u);
  EXPECT_EQ(table().unitAt(first), nullptr);
  const int32_t third = make(kMonster);
  EXPECT_EQ(third, second + 1) << "the counter is not reset";
  EXPECT_EQ(table().unitAt(second), nullptr) << "old ids name nothing";
  // After the reset the table must grow past the old ids again, and their places stay null.
  EXPECT_GT(table().count(), static_cast<uint32_t>(third));
}

TEST_F(UnitTableTest, AUnitReleasedTwiceInAFrameIsDeletedOnceAtTheFlush) {
  addInstance();
  const int32_t id = make(kPotion, 0, -1, 1);
  int deletions = 0;
  // The effect belongs to the unit and goes with it, so the counter shows how often the unit was
  // really destroyed.
  unit(id).markers.questParticles = new CountedEffect(&deletions);
  EXPECT_TRUE(table().isUnitFreeInRoom(id));

  // releaseUnit sets the variable it is given to -1. Two copies of the id are needed, because a
  // second release through the first variable would ask for nothing.
  int32_t handle = id, again = id;
  table().releaseUnit(handle);
  table().releaseUnit(again);
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(again, -1);
  // The pump turns the two release requests into two queue entries for the same id. Duplicates are
  // not filtered at this stage, hence the pending count of 2.
  pump();
  EXPECT_NE(table().unitAt(id), nullptr) << "queued, still working";
  EXPECT_FALSE(table().isUnitFreeInRoom(id)) << "a queued unit cannot be picked up";
  EXPECT_EQ(table().pending.count, 2u);

  // The flush meets the id twice: one entry deletes the unit, the other finds nothing. That is why
  // there is one "forget" call and one destroyed effect for two entries.
  table().flushUnitDeletions(false);
  EXPECT_EQ(table().unitAt(id), nullptr);
  EXPECT_EQ(deletions, 1);
  EXPECT_EQ(table().pending.count, 0u);
  EXPECT_EQ(std::count(services_.calls.begin(), services_.calls.end(), "forget " + std::to_string(id)), 1);
  EXPECT_TRUE(world::gDungeonRegistry().current()->unitIds.empty()) << "out of its instance";
  EXPECT_TRUE(world::gDungeonRegistry().current()->rooms[1]->unitIds.empty()) << "and out of its room";
}

TEST_F(UnitTableTest, FreeInRoomNeedsARoomAndNoHolder) {
  addInstance();
  const int32_t carried = make(kPotion, 0, -1, 0);
  // The potion stays in room 0, so the holder alone makes the answer false. Ids that name no unit,
  // such as -1 and 9999, also give false instead of failing.
  unit(carried).spawn.holderId = make(kMonster);
  EXPECT_FALSE(table().isUnitFreeInRoom(carried));
  EXPECT_FALSE(table().isUnitFreeInRoom(make(kPotion))) << "in no room";
  EXPECT_FALSE(table().isUnitFreeInRoom(-1));
  EXPECT_FALSE(table().isUnitFreeInRoom(9999));
}

TEST_F(UnitTableTest, TheFlushDeletesLastQueuedFirst) {
  const int32_t a = make(kMonster), b = make(kMonster), c = make(kMonster);
  // Queues directly, without a release request, so no pump is needed before the flush.
  for (int32_t id : {a, b, c}) table().queueUnitDeletion(id);
  table().queueUnitDeletion(9999);  // names no unit
  table().flushUnitDeletions(false);
  // "forget" is recorded as a unit is deleted, so this list is the order of deletion. The queue a,
  // b, c, 9999 is worked from its end: 9999 is skipped, then c, b and a go.
  EXPECT_EQ(services_.calls, (std::vector<std::string>{"forget " + std::to_string(c), "forget " + std::to_string(b),
                                                       "forget " + std::to_string(a)}));
}

TEST_F(UnitTableTest, ReleasingNothingOnlyClearsTheCallersId) {
  const int32_t gone = make(kMonster);
  destroy(gone);
  // Three ways to name nothing: the empty id, the id of a unit already deleted, and an id not
  // handed out yet.
  for (int32_t id : {-1, gone, 12345}) {
    int32_t handle = id;
    table().releaseUnit(handle);
    EXPECT_EQ(handle, -1);
  }
  // pendingCount() counts requests waiting for the pump, while table().pending holds units waiting
  // for the flush. A release normally passes through the first and then the second.
  EXPECT_EQ(pendingCount(), 0u) << "nothing was asked for";
  EXPECT_TRUE(table().deleteUnitNow(gone, false)) << "deleting nothing succeeds";
}

TEST_F(UnitTableTest, WhileShuttingDownAReleaseQueuesAtOnce) {
  const int32_t id = make(kMonster);
  // With this set, a release skips the request stage: without any pump, the unit is already in
  // table().pending.
  services_.shutting = true;
  int32_t handle = id;
  table().releaseUnit(handle);
  EXPECT_EQ(pendingCount(), 0u);
  EXPECT_EQ(table().pending.count, 1u);
}

// A deleted unit is forgotten by the others; a static unit keeps its values.
TEST_F(UnitTableTest, TheOthersForgetADeletedUnit) {
  const int32_t victim = make(kMonster);
  const int32_t wolf = make(kMonster);
  const int32_t chest = make(units_testing::kChestType);
  // The second half of the test depends on this flag. If the chest were not static, its ids would
  // be cleared like the wolf's.
  ASSERT_TRUE(unit(chest).flags.isStatic);
  // Both units get the same references to the victim, so any later difference comes from the
  // static flag.
  for (int32_t id : {wolf, chest}) {
    units::Unit& u = unit(id);
    u.spawn.targetUnitId = u.spawn.creatorId = u.spawn.holderId = victim;
    u.refs.lastBumped = u.refs.lastAttacker = victim;
    core::appendToIdArray(u.containers[14], victim);
  }
  const int32_t other = make(kPotion);
  // One field now names another unit, which proves that forgetting compares ids rather than
  // clearing the fields outright.
  unit(wolf).refs.lastAttacker = other;

  destroy(victim);
  const units::Unit& w = unit(wolf);
  for (int32_t field : {w.spawn.targetUnitId, w.spawn.creatorId, w.spawn.holderId, w.refs.lastBumped}) {
    EXPECT_EQ(field, -1);
  }
  EXPECT_EQ(w.refs.lastAttacker, other) << "other ids stay";
  EXPECT_EQ(w.containers[14].count, 0u) << "the carried item is taken out";
  const units::Unit& c = unit(chest);
  EXPECT_EQ(c.spawn.targetUnitId, victim);
  EXPECT_EQ(c.refs.lastBumped, victim);
  EXPECT_EQ(c.containers[14].count, 1u);

  // A silent deletion tells nobody.
  const int32_t quiet = make(kMonster);
  // The second argument of deleteUnitNow makes the deletion silent, so the wolf keeps an id that
  // no longer names a unit. Code that reads such a field has to look the unit up and expect null.
  unit(wolf).spawn.targetUnitId = quiet;
  EXPECT_TRUE(table().deleteUnitNow(quiet, true));
  EXPECT_EQ(unit(wolf).spawn.targetUnitId, quiet);
}

TEST_F(UnitTableTest, ADestroyedChestReleasesItsItemsAndAnItemLeavesItsHolderAlone) {
  const int32_t chest = make(units_testing::kChestType);
  ASSERT_TRUE(unit(chest).flags.hasInventory) << "its unit type gives it an inventory";
  // The container depends on the item and on its holder: in the chest these two kinds go to
  // containers 12 and 13, while the sword below goes to container 6 of a monster.
  const int32_t ring = make(typeOfKind(20), units::kReasonIntoInventory, chest, 0);
  const int32_t gem = make(typeOfKind(27), units::kReasonIntoInventory, chest, 0);
  ASSERT_EQ(units::firstItemInContainer(unit(chest), 12), ring) << "a chest packs every item";
  ASSERT_EQ(units::firstItemInContainer(unit(chest), 13), gem);

  // An item that goes leaves its holder alive, only without the item.
  const int32_t holder = make(kMonster);
  const int32_t potion = make(kPotion, units::kReasonIntoInventory, holder, 0);
  const int32_t sword = make(typeOfKind(0), units::kReasonIntoInventory, holder, 0);
  // Gold is set so that the check below can show that losing an item leaves the holder's other
  // values untouched.
  unit(holder).gold = 30;
  destroy(potion);
  ASSERT_NE(table().unitAt(holder), nullptr);
  const core::IdArray& pack = unit(holder).containers[12];
  EXPECT_EQ(pack.count, 0u);
  const core::IdArray& hand = unit(holder).containers[6];
  EXPECT_EQ(std::vector<int32_t>(hand.items, hand.items + hand.count), std::vector<int32_t>{sword});
  EXPECT_EQ(unit(holder).gold, 30u);

  // Destroying the chest does not delete its contents on the spot, it releases them. They take the
  // usual path: the pump queues them and the flush deletes them, so both steps are needed before
  // they are gone.
  destroy(chest);
  EXPECT_NE(table().unitAt(ring), nullptr) << "asked for, deleted at the next flush";
  pump();
  table().flushUnitDeletions(false);
  EXPECT_EQ(table().unitAt(ring), nullptr);
  EXPECT_EQ(table().unitAt(gem), nullptr);
}

TEST_F(UnitTableTest, TheCreationReasonsActOnTheNewUnit) {
  const int32_t cabinet = make(units_testing::kCabinetType);
  const int32_t holder = make(kMonster);
  // Drops what creating the cabinet and the holder may have recorded, so the exact list below
  // covers the reasons alone.
  services_.calls.clear();

  const int32_t needle = make(typeOfKind(32), units::kReasonCompassNeedle);
  const int32_t ettin = make(kMonster, units::kReasonAlerted);
  const int32_t item = make(kPotion, units::kReasonIntoInventory, holder, 0);
  const int32_t poison = make(kPotion, units::kReasonPoisonFind, holder, 0);
  const int32_t essence = make(kPotion, units::kReasonDeathEssenceFind, holder, 0);
  const int32_t pet = make(kMonster, units::kReasonPet);
  const int32_t ware = make(kPotion, units::kReasonMerchantStock, cabinet);
  const int32_t plain = make(kMonster, units::kReasonProjectile);

  // Eight units are made but four calls are expected: the alerted monster, the ordinary item, the
  // merchant's ware and the projectile must leave no entry here.
  EXPECT_EQ(services_.calls,
            (std::vector<std::string>{"noteHudUnit " + std::to_string(needle),
                                      "addMessage You find <color:1,0,0>poison</color> in this plant",
                                      "addMessage You find <color:1,0,0>essence of death</color> on this body",
                                      "setPetUnit " + std::to_string(pet)}));
  EXPECT_FLOAT_EQ(unit(ettin).ai.alertnessLevel, 1.0f);
  EXPECT_EQ(unit(ettin).ai.targetSeen, 1);
  EXPECT_FLOAT_EQ(unit(plain).ai.alertnessLevel, 0.05f) << "the type's arousal level";
  const core::IdArray& pack = unit(holder).containers[12];
  // The two finds go into the pack like an ordinary item, behind it and in order of creation.
  // Three potions of one type stay three separate entries.
  EXPECT_EQ(std::vector<int32_t>(pack.items, pack.items + pack.count), (std::vector<int32_t>{item, poison, essence}));
  EXPECT_EQ(unit(item).holder(), holder);
  // The cast is valid only while kCabinetType creates a TradeCabinetUnit. Wares go to this stock
  // list and not to a container of the cabinet.
  const auto& stock = static_cast<units::TradeCabinetUnit&>(unit(cabinet)).stock;
  ASSERT_EQ(stock.count, 1u);
  EXPECT_EQ(stock.items[0].itemId, ware);
}

// The order of steps is the point: the item is requested while its holder is still in the table,
// the flush then removes the holder, and the next pump creates the item. Creation must look the
// holder up again and not rely on the state at the time of the request.
TEST_F(UnitTableTest, AHolderGoneBeforeTheItemArrivesLeavesItWithoutHolder) {
  const int32_t holder = make(kMonster);
  int32_t handle = holder;
  table().releaseUnit(handle);
  pump();  // the holder is queued
  request(kPotion, units::kReasonPoisonFind, holder);
  table().flushUnitDeletions(false);  // and deleted
  pump();                             // the item arrives
  const int32_t item = units::lastUnitId();
  ASSERT_NE(table().unitAt(item), nullptr);
  EXPECT_EQ(unit(item).holder(), -1);
  EXPECT_TRUE(services_.calls.size() == 1 && services_.calls[0] == "forget " + std::to_string(holder))
      << "no message for an item nobody found";
}

TEST_F(UnitTableTest, NoUpdateFlagsSkipTheFirstAiUpdate) {
  units::UnitSpawnRecord v;
  v.unitTypeId = kMonster;
  table().requestCreateUnit(v, 0);
  // The last two arguments are separate flags, and either one alone must suppress the update. The
  // request above leaves both at their defaults and is the one expected to be updated.
  table().requestCreateUnit(v, 0, 1, 0);
  table().requestCreateUnit(v, 0, 0, 1);
  // Requests do not move the counter, so the id of the first of the three units can be worked out
  // before the pump.
  const int32_t first = units::lastUnitId() + 1;
  pump();
  std::vector<std::string> updates;
  for (const std::string& call : trace_) {
    // rfind with position 0 tests for a prefix, so it matches the call whatever id follows.
    if (call.rfind("updateUnitAi", 0) == 0) updates.push_back(call);
  }
  EXPECT_EQ(updates, std::vector<std::string>{"updateUnitAi " + std::to_string(first)});
}

TEST_F(UnitTableTest, PlayerUnitsTakeASlotAndOnlyTheLocalOneIsSetUp) {
  world::DungeonInstance& instance = addInstance();
  const float at[3] = {2, 0, 3}, facing[3] = {0, 1, 0}, scale[3] = {1, 1, 1};
  const int32_t kPlayerType = typeOfKind(35);
  // The first request names room 1 and the second -1, no room. Both get a player slot, but only
  // the first is set up and listed in the instance.
  table().requestPlaceUnit(1, 1, kPlayerType, 1, at, 1, facing, scale, 0);
  table().requestPlaceUnit(1, 0, kPlayerType, -1, at, 1, facing, scale, 0);
  pump();
  // One pump creates both in the order they were requested, so the last id belongs to the second
  // request.
  const int32_t local = units::lastUnitId() - 1, other = units::lastUnitId();
  EXPECT_EQ(services_.calls, (std::vector<std::string>{"addPlayerUnitSlot " + std::to_string(local),
                                                       "setUpPlayerUnit " + std::to_string(local),
                                                       "addPlayerUnitSlot " + std::to_string(other)}));
  EXPECT_STREQ(unit(local).className(), "PlayerUnit");
  EXPECT_EQ(unit(local).spawn.unitTypeId, kPlayerType);
  EXPECT_EQ(unit(local).spawn.position.z, 3.0f);
  EXPECT_EQ(unit(local).spawn.facing.y, 1.0f) << "facing is the rotation";
  EXPECT_EQ(instance.unitIds, std::vector<int32_t>{local}) << "only the one in a room joins the instance";
  EXPECT_EQ(instance.rooms[1]->unitIds, std::vector<int32_t>{local});
  EXPECT_TRUE(std::none_of(trace_.begin(), trace_.end(), [](const std::string& t) {
    return t.rfind("updateUnitAi", 0) == 0;
  })) << "no AI update for players";
}

TEST_F(UnitTableTest, RoomBuildingRequestsArriveAsPlainPlacedUnits) {
  // Notes which request form is used and then forwards to the base class, so the requests still
  // run their normal course.
  struct Capture : flow::LocalClient {
    std::vector<int32_t> atReasons;
    int full = 0;
    int32_t sendCreateRequestAt(int32_t kind, int32_t type, int32_t dungeon, int32_t room, uint8_t second,
                                uint8_t first, const core::Vector3& p, uint8_t settle, const core::Vector3& r,
                                const core::Vector3& s, uint32_t mode, int32_t reason) override {
      atReasons.push_back(reason);
      return LocalClient::sendCreateRequestAt(kind, type, dungeon, room, second, first, p, settle, r, s, mode, reason);
    }
    int32_t sendCreateRequestFull(const units::CreationRecord& values) override {
      ++full;
      return LocalClient::sendCreateRequestFull(values);
    }
  } capture;
  units::UnitSpawnRecord v;
  v.unitTypeId = kMonster;
  v.level = 5;
  // Made before the client is switched, so this request does not pass through the capture and
  // cannot disturb its counts.
  v.holderId = make(kMonster);
  // The unit code and the global pointer each refer to the client, so both are switched here and
  // both restored at the end.
  units::setUnitClientSlots(&capture);
  flow::gLocalClient = &capture;
  table().requestCreateUnit(v, units::kReasonRoomBuilding);
  // The room building reason selects the placed form of the request and is then sent as 0, so the
  // receiving side sees a plain creation.
  EXPECT_EQ(capture.atReasons, std::vector<int32_t>{0});
  EXPECT_EQ(capture.full, 0);
  // The two halves of a pump done by hand: the server handles the request, then the capturing
  // client handles the answer.
  server_.processServerMessages();
  capture.processClientMessages();
  const units::Unit& built = unit(units::lastUnitId());
  // The record asked for level 5 and a holder, but the placed form has no arguments for them, so
  // the defaults 1 and -1 appear.
  EXPECT_EQ(built.spawn.level, 1) << "the placed request carries no level";
  EXPECT_EQ(built.holder(), -1) << "nor a holder";
  table().requestCreateUnit(v, units::kReasonPlain);
  EXPECT_EQ(capture.full, 1);
  // capture lives on this test's stack, so both pointers must go back before it ends. An ASSERT
  // added above could return early and leave them dangling.
  units::setUnitClientSlots(&client_);
  flow::gLocalClient = &client_;
}

// The full request's arguments land in the creation record.
TEST_F(UnitTableTest, TheFullRequestCarriesEveryValue) {
  database::gDatabase().unitTypeById(kPotion)->dummy = true;  // never placed: its goal and target stay as sent
  const core::Vector3 position{1, 2, 3}, rotation{0, 0.5f, 0}, scale{2, 2, 2}, velocity{4, 5, 6}, goal{7, 8, 9},
      extra{10, 11, 12};
  // Nearly all values differ, so two swapped arguments show up: creator 42 against target 43, for
  // example, or spell level 3 against placement 4.
  table().requestCreateUnit(0, 1, 7, kPotion, 0, 1, 0, &position, 0, &rotation, &scale, 2, 0, -1, 42, &velocity, &goal,
                            &extra, 43, 13.0f, 14.0f, 15.0f, 17, 3, 4, 25, 101, 102, 103, 104, 105, 106, 107);
  table().requestCreateUnit(0, 0, 1, kPotion, -1, -1, 0, nullptr, 1, nullptr, nullptr, 0, 0, -1, -1, nullptr, nullptr,
                            nullptr, -1, 0, 0, 0, -1, -1, -1, 0, -1, -1, -1, -1, -1, -1, -1);
  pump();
  // Both requests were served by one pump; the id before the last is the one with all the values.
  const units::UnitSpawnRecord& s = unit(units::lastUnitId() - 1).spawn;
  EXPECT_EQ(s.identified, 0);
  EXPECT_EQ(s.level, 7);
  EXPECT_EQ(s.roomIndex, 1);
  EXPECT_EQ(s.position.y, 2.0f);
  EXPECT_EQ(s.settle, 0);
  EXPECT_EQ(s.rotation.y, 0.5f);
  // The request has no facing of its own: the one rotation of 0.5 fills both fields.
  EXPECT_EQ(s.facing.y, 0.5f);
  EXPECT_EQ(s.scale.z, 2.0f);
  EXPECT_EQ(s.placementMode, 2u);
  EXPECT_EQ(s.creatorId, 42);
  EXPECT_EQ(s.velocity.x, 4.0f);
  EXPECT_EQ(s.goalPoint.y, 8.0f);
  EXPECT_EQ(s.extraVector.z, 12.0f);
  EXPECT_EQ(s.targetUnitId, 43);
  EXPECT_EQ(s.targetPoint.z, 15.0f);
  EXPECT_EQ(s.spellId, 17);
  EXPECT_EQ(s.spellLevel, 3);
  EXPECT_EQ(s.placementId, 4);
  EXPECT_EQ(s.stackCount, 25u);
  EXPECT_EQ(std::vector<int32_t>(s.affixIds, s.affixIds + 7),
            (std::vector<int32_t>{101, 102, 103, 104, 105, 106, 107}));
  // Missing vectors take the record's own values.
  const units::UnitSpawnRecord& d = unit(units::lastUnitId()).spawn;
  EXPECT_EQ(d.identified, 1);
  // A missing scale must become 1, not 0; a missing position is the origin.
  EXPECT_EQ(d.scale.x, 1.0f);
  EXPECT_EQ(d.position.x, 0.0f);
}

TEST_F(UnitTableTest, RequestsForMissingUnitTypesAreRefused) {
  for (int32_t type : {-1, 445, 100000, 200}) {  // 200 has no record
    SCOPED_TRACE(type);
    // Emptied on each round, so a message from an earlier type cannot satisfy the search below.
    system_.debugOutput.clear();
    request(type);
    EXPECT_EQ(pendingCount(), 0u);
    EXPECT_NE(debugText().find("no unit type " + std::to_string(type)), std::string::npos) << debugText();
  }
  const float link[6] = {};
  // Room units have their own request function, which must refuse a bad type as well. The same
  // call with kMonster then goes through, which shows that the type caused the refusal.
  table().requestCreateRoomUnit(445, 0, 0, link, -1, -1);
  EXPECT_EQ(pendingCount(), 0u);
  table().requestCreateRoomUnit(kMonster, 0, 0, link, -1, -1);
  EXPECT_EQ(pendingCount(), 1u);
}

TEST_F(UnitTableTest, AMarkerIsAskedForOnceAndKnownAfterThePump) {
  // The getter has a side effect: while the marker does not exist it returns -1 and requests one.
  // Callers have to accept -1 and ask again after a pump.
  EXPECT_EQ(table().questReadyMarker(), -1);
  EXPECT_EQ(pendingCount(), 1u);
  pump();
  const int32_t marker = table().questReadyMarker();
  ASSERT_NE(marker, -1);
  EXPECT_EQ(unit(marker).spawn.unitTypeId, units::kQuestReadyMarkerType);
  EXPECT_EQ(unit(marker).spawn.placementMode, 1u);
  EXPECT_EQ(pendingCount(), 0u) << "no second request once it exists";
  // The markers are tracked separately, so this one is still missing although the ready marker
  // exists.
  EXPECT_EQ(table().questCompletedMarker(), -1);
  pump();
  EXPECT_EQ(unit(table().questCompletedMarker()).spawn.unitTypeId, units::kQuestCompletedMarkerType);
}

TEST_F(UnitTableTest, AiUnitsAreReleasedButNotThePlayerNorItems) {
  const int32_t player = make(typeOfKind(35));
  // The player gets the same class as the monster below, so only this slot keeps it from being
  // released.
  services_.playerSlot = player;
  const int32_t monster = make(kMonster), vermin = make(typeOfKind(37)), trap = make(typeOfKind(45));
  const int32_t potion = make(kPotion), character = make(typeOfKind(40));
  // Classes are set by hand because they, together with the player slot, are what this test
  // varies; the potion and the character keep the class they were created with.
  for (int32_t id : {player, monster, trap}) unit(id).unitClass = units::kClassActor;
  unit(vermin).unitClass = units::kClassVermin;
  table().releaseAiUnits();
  pump();
  table().flushUnitDeletions(false);
  for (int32_t id : {monster, vermin, trap}) EXPECT_EQ(table().unitAt(id), nullptr) << id;
  for (int32_t id : {player, potion, character}) EXPECT_NE(table().unitAt(id), nullptr) << id;
}

TEST_F(UnitTableTest, PruningReleasesTheUnitsOfEveryInstance) {
  addInstance();
  // Placed in room 0 and so listed in the instance. The unit made next is in no instance, and
  // pruning must pass it by.
  const int32_t inRoom = make(kMonster, 0, -1, 0);
  const int32_t outside = make(kMonster);
  table().pruneWorldUnits();
  pump();
  table().flushUnitDeletions(false);
  EXPECT_EQ(table().unitAt(inRoom), nullptr);
  EXPECT_NE(table().unitAt(outside), nullptr);
}

TEST_F(UnitTableTest, TheResetReleasesTheMarkersAndDestroysEveryUnit) {
  table().questActiveMarker();
  pump();
  ASSERT_NE(table().questActiveMarker(), -1);
  int destroyed = 0;
  const int32_t loose = make(kMonster);  // in no dungeon: nobody releases it
  // One effect on the loose monster and one on the potion in the chest: together they show that
  // the reset destroys units nobody released as well as carried ones.
  unit(loose).markers.deathEffect = new CountedEffect(&destroyed);
  const int32_t chest = make(units_testing::kChestType);
  make(kPotion, units::kReasonIntoInventory, chest, 0);
  unit(units::lastUnitId()).markers.deathEffect = new CountedEffect(&destroyed);
  services_.calls.clear();

  units::clearUnitTable();
  // Exactly 2 means that the potion was destroyed once, although its chest is destroyed in the
  // same reset.
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(table().count(), 0u);
  EXPECT_EQ(table().pending.count, 0u);
  EXPECT_EQ(table().questMarkers[1], -1);
  EXPECT_TRUE(traced("clearUnitTable"));
  // The release sent during the reset is still under way when the table is already empty. Its late
  // arrival must not put an entry in the fresh queue.
  pump();  // the marker's deletion message finds nothing
  EXPECT_EQ(table().pending.count, 0u);
  EXPECT_EQ(table().questActiveMarker(), -1) << "asked for again in the next game";
}

}  // namespace
