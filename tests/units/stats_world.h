/*
 * Builds a small, repeatable world of units out of process-wide state: the unit table, the effect
 * pool, the database, the random channels and the registered services. SetUp installs the system
 * and services, fills the database with types and seeds the combat channel, and a test then adds
 * units, items, spells and effects through the helpers. TearDown empties the same globals, so
 * nothing carries over to the next test. A derived fixture that overrides either method has to
 * call this one too, or make() will refer to types that do not exist.
 */
#pragma once
// Units stored straight into the table over a database of the types and
// spells the stats read, with services that give the frame delta, name the
// local player and keep the on-screen messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/random_channels.h"
#include "database/dbase.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "units/effect_pool.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace units_testing {

// The fields are public so that a test can change an answer between two calls, and the services
// read them afresh each time.
struct StatsServices : units::UnitServices {
  float delta = 0.1f;
  int32_t player = -1;
  std::vector<std::string> messages;
  float frameDelta() const override { return delta; }
  // The step is capped at 0.07 while frameDelta is not. With the default delta of 0.1 the two
  // differ, 0.07 against 0.1; with 0.05 both give 0.05.
  float tickStep() const override { return delta < 0.07f ? delta : 0.07f; }
  int32_t localPlayerId() const override { return player; }
  int32_t quickSlot = -1;
  int32_t quickItemChoice() const override { return quickSlot; }
  void addMessage(const char16_t* text) override { messages.push_back(platform::utf16ToUtf8(text)); }
};

class StatsWorld : public testing::Test {
 protected:
  static constexpr int32_t kWarrior = 136;
  static constexpr int32_t kWizard = 137;
  static constexpr int32_t kRogue = 138;
  static constexpr int32_t kCleric = 139;
  static constexpr int32_t kSword = 0;
  static constexpr int32_t kClub = 6;
  static constexpr int32_t kRing = 20;
  static constexpr int32_t kPlayerKind = 35;
  static constexpr int32_t kMonsterKind = 39;
  static constexpr int32_t kShrineKind = 41;
  static constexpr int32_t kTrapKind = 45;

  void SetUp() override {
    system_.install();
    units::setUnitServices(&services_);
    // Each kind from 0 to 57 gets a plain type at 300 + kind, the id that make() falls back on.
    // The monster kind 39 is therefore type 339.
    for (int32_t kind = 0; kind < 58; ++kind) addType(300 + kind, kind);
    // The four classes are separate types of the player kind. Unlike the plain type 335 of that
    // kind, they are given health, stamina and mana here.
    for (int32_t type : {kWarrior, kWizard, kRogue, kCleric}) {
      database::UnitTypeRecord& t = addType(type, kPlayerKind);
      t.health = 100.0f;
      t.stamina = 50.0f;
      t.mana = 40.0f;
    }
    // A fixed seed makes every combat roll the same on each run, so tests can expect exact
    // results.
    core::gRandomChannels().initRandomChannel(core::kRandomCombat, 99, 0, 0);
  }
  void TearDown() override {
    // The units go first, while the services and the database are still in place. The services
    // pointer is reset because services_ dies with the fixture.
    units::gUnitTable().clearUnitTable();
    units::resetEffectPool();
    units::setUnitServices(nullptr);
    database::gDatabase().freeDatabase();
    core::gRandomChannels().clearRandomChannels();
  }

  // The record is reachable only through the database array, at the index equal to its id. The
  // returned reference is for filling in further fields and must not be used after the database is
  // freed.
  static database::UnitTypeRecord& addType(int32_t id, int32_t kind) {
    auto* record = new database::UnitTypeRecord;
    record->id = id;
    record->baseunittype = static_cast<database::UnitKind>(kind);
    core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(id), record);
    return *record;
  }
  static database::UnitTypeRecord& type(int32_t id) { return *database::gDatabase().unitTypeById(id); }
  static database::SpellRecord& addSpell(int32_t id) {
    auto* spell = new database::SpellRecord;
    spell->id = id;
    core::setPtrArrayAt(database::gDatabase().spells, static_cast<uint32_t>(id), spell);
    return *spell;
  }
  // Without a rate the second value is 0, so the effect does not grow with level. Fields not set
  // here keep their defaults.
  static database::EffectDefinition definition(int32_t kind, float base, float perLevel = 0.0f) {
    database::EffectDefinition d;
    d.effectType = kind;
    d.valueAndRate[0] = base;
    d.valueAndRate[1] = perLevel;
    return d;
  }

  // A unit of the kind (type 300 + kind unless given) in room 0.
  units::Unit& make(int32_t id, int32_t kind, int32_t typeId = -1) {
    // A negative typeId selects 300 + kind. The same choice is repeated for the spawn record
    // below, and the two must agree.
    auto* unit = new units::Unit(id, kind, typeId >= 0 ? typeId : 300 + kind);
    unit->spawn.unitTypeId = typeId >= 0 ? typeId : 300 + kind;
    unit->spawn.roomIndex = 0;
    units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
    return *unit;
  }
  // An item carried by the holder in the container.
  units::Unit& carried(int32_t id, int32_t kind, units::Unit& holder, uint32_t container) {
    units::Unit& item = make(id, kind);
    // make() has put the item in room 0, so that is undone first. The holder's id in the item and
    // the item's id in the container are then both written, because the link is kept on both
    // sides.
    item.spawn.roomIndex = -1;
    item.spawn.holderId = holder.unitId;
    core::appendToIdArray(holder.containers[container], id);
    return item;
  }
  // A record handed to nobody yet.
  static int32_t effect(int32_t kind, float magnitude, int32_t usage = 0) {
    int32_t handle = -1;
    // The pool supplies the record and its handle together. The handle is returned because effect
    // lists hold handles, not pointers.
    units::EffectRecord* r = units::newEffect(&handle);
    r->kind = kind;
    r->magnitude = magnitude;
    r->usage = usage;
    return handle;
  }
  // The number of draws channel 0 made since it stood at the state.
  static int drawsSince(uint32_t state) {
    core::RandomChannels& random = core::gRandomChannels();
    const uint32_t now = random.randomChannelState(core::kRandomCombat);
    // Replays the channel from the old state, one draw at a time, until it reaches the present
    // state; the number of steps is the answer. An unchanged state gives 0 and three draws give 3.
    // The limit of 1000 ends the search when the present state does not turn up.
    for (int draws = 0; draws < 1000; ++draws) {
      if (state == now) {
        random.setRandomChannelState(core::kRandomCombat, now);
        return draws;
      }
      random.setRandomChannelState(core::kRandomCombat, state);
      random.randomUniform(core::kRandomCombat);
      state = random.randomChannelState(core::kRandomCombat);
    }
    // The replay has moved the channel, so the state found on entry is put back before failure is
    // reported as -1.
    random.setRandomChannelState(core::kRandomCombat, now);
    return -1;
  }

  platform::HeadlessSystem system_;
  StatsServices services_;
};

}  // namespace units_testing
