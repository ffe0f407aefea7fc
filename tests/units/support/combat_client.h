/*
 * Records outgoing combat traffic in memory so that a test can inspect it afterwards. Hits,
 * commands and full creation requests are appended to three lists in the order of the calls, and
 * nothing is sent or applied to a unit. The lists grow until the test clears them or the object
 * dies.
 */
#pragma once
// Client slots that keep what combat sends: the hits dealt (with a copy of
// each record), the value and unit commands, and the creation requests.
#include <string>
#include <vector>

#include "units/effect_pool.h"
#include "units/unit.h"
#include "units/unit_client_slots.h"

namespace units_testing {

struct CombatClient : units::UnitClientSlots {
  struct Hit {
    int32_t attacker;
    int32_t target;
    // Copies, not handles, so a hit can still be examined after its effects have changed or left
    // the pool.
    std::vector<units::EffectRecord> records;
  };
  struct Command {
    uint32_t type;
    int32_t a;
    int32_t b;
  };
  std::vector<Hit> hits;
  std::vector<Command> commands;
  std::vector<units::CreationRecord> creations;

  int32_t sendPairCommand(uint32_t type, int32_t first, int32_t second) override {
    commands.push_back({type, first, second});
    return 1;
  }
  int32_t sendValueCommand(uint32_t type, int32_t a, int32_t b) override {
    commands.push_back({type, a, b});
    return 1;
  }
  int32_t sendUnitCommand(uint32_t type, int32_t word) override {
    // A unit command carries one word, so b is filled with 0. In the list it looks the same as a
    // value command whose second value is 0.
    commands.push_back({type, word, 0});
    return 1;
  }
  int32_t sendEffectListMessage(int32_t, const units::EffectRecord&) override { return 1; }
  void applyHitEffects(units::Unit* attacker, const core::IdArray& effects, units::Unit* target) override {
    Hit hit{attacker->unitId, target->unitId, {}};
    for (uint32_t i = 0; i < effects.count; ++i) {
      // A handle without a record is skipped, so a hit may hold fewer records than the list had
      // handles.
      if (const units::EffectRecord* r = units::effectAt(effects.items[i])) hit.records.push_back(*r);
    }
    hits.push_back(hit);
  }
  int32_t sendUnitCreation(int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t, const core::Vector3&, uint8_t,
                           const core::Vector3&, const core::Vector3&, uint32_t) override {
    // The call is answered with 1 but not recorded; of the creation calls, only
    // sendCreateRequestFull leaves an entry.
    return 1;
  }
  int32_t sendCreateRequest(int32_t, int32_t, int32_t, int32_t, uint8_t, const float[6], int32_t, int32_t) override {
    return 1;
  }
  int32_t sendCreateRequestAt(int32_t, int32_t, int32_t, int32_t, uint8_t, uint8_t, const core::Vector3&, uint8_t,
                              const core::Vector3&, const core::Vector3&, uint32_t, int32_t) override {
    return 1;
  }
  int32_t sendCreateRequestFull(const units::CreationRecord& values) override {
    creations.push_back(values);
    return 1;
  }
};

}  // namespace units_testing
