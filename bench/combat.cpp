// Combat under load: 200 monsters each striking once a frame, every strike
// building its hit list, looking over every unit for candidates and dealing
// its damage through the client's messages (budget 0.5 ms a frame); and a
// sight line past 30 blockers in one room (budget 2 us).
#include <benchmark/benchmark.h>

#include <memory>

#include "core/random_channels.h"
#include "database/dbase.h"
#include "flow/local_client.h"
#include "flow/local_server.h"
#include "units/attack_actions.h"
#include "units/effect_pool.h"
#include "units/line_of_sight.h"
#include "units/unit.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace {

// Builds a one-room dungeon with a local server and client, then times monster strikes and a
// sight-line query in it. CombatWorld fills the global tables the combat code reads and empties
// them again when it goes, so each benchmark starts with its own world. A strike frame runs all
// the attacks first and then pumps the messages they caused.
constexpr int32_t kMonsterKind = 39;
constexpr int32_t kMonsterType = 153;

struct CombatWorld {
  flow::LocalServer server;
  flow::LocalClient client;
  world::DungeonInstance* instance = nullptr;
  CombatWorld() {
    flow::gLocalServer = &server;
    flow::gLocalClient = &client;
    units::setUnitClientSlots(&client);
    auto* type = new database::UnitTypeRecord;
    type->id = kMonsterType;
    type->baseunittype = database::UnitKind::kMonster;
    core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(kMonsterType), type);
    core::gRandomChannels().initRandomChannel(core::kRandomCombat, 5, 0, 0);
    auto owned = std::make_unique<world::DungeonInstance>();
    instance = owned.get();
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(owned.release());
    auto* room = new world::Room(-1, 0);
    room->plan.box = {{0.0f, 0.0f, 0.0f}, {32.0f, 8.0f, 32.0f}};
    instance->storeRoom(room);
  }
  // The body runs while server and client still exist, so the global pointers to them are cleared
  // before the members are destroyed.
  ~CombatWorld() {
    units::gUnitTable().clearUnitTable();
    world::clearDungeonRegistry();
    units::resetEffectPool();
    units::setUnitClientSlots(nullptr);
    flow::gLocalClient = nullptr;
    flow::gLocalServer = nullptr;
    database::gDatabase().freeDatabase();
  }
  // Enters the unit in both the unit table and the room's id list, with a matching room index. Ids
  // must be unique, or the room would list one twice.
  units::Unit& add(int32_t id, const core::Vector3& at) {
    auto* unit = new units::Unit(id, kMonsterKind, kMonsterType);
    unit->spawn.unitTypeId = kMonsterType;
    unit->spawn.roomIndex = 0;
    unit->spawn.position = at;
    units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
    instance->roomAt(0)->unitIds.push_back(id);
    return *unit;
  }
  // The server goes first, so what it passes to the client is handled in the same frame.
  void pump() {
    server.processServerMessages();
    client.processClientMessages();
  }
};

void BM_TwoHundredMonstersStrikeOnce(benchmark::State& state) {
  CombatWorld w;
  // Pairs face each other 1 m apart; sides alternate so every hit lands.
  for (int32_t i = 0; i < 200; ++i) {
    // Units 46 and 47 stand at x 9, z 6 and 7. The nearest unit of another pair is 2 m away,
    // beyond the 1.5 reach.
    units::Unit& u = w.add(i, {static_cast<float>(i / 2 % 10) * 3.0f, 0.0f,
                               static_cast<float>(i / 20) * 3.0f + static_cast<float>(i % 2)});
    u.item.faction = i % 2 ? 0 : 2;
    u.rotationMatrix.m[2][2] = i % 2 ? -1.0f : 1.0f;
    u.ai.attackReach = {1.5f, 0.0f, 0.0f};
    u.current.attackArc = 1.0f;
    u.current.primaryMin = 2.0f;
    u.current.primaryMax = 6.0f;
    u.current.level = 1;
    // At 6 points a hit this life lasts over 166,000 frames, and a float near a million still
    // resolves sixteenths.
    u.current.health = u.stats.health = u.current.healthMax = 1.0e6f;
  }
  for (auto _ : state) {
    for (int32_t i = 0; i < 200; ++i) units::performStrike(*units::gUnitTable().unitAt(i));
    w.pump();
  }
  state.SetItemsProcessed(state.iterations() * 200);
  // The hits did land: the life lost over all frames.
  double lost = 0.0;
  // A counter of zero would show that the strikes had missed and the timing meant nothing.
  for (int32_t i = 0; i < 200; ++i) lost += 1.0e6 - units::gUnitTable().unitAt(i)->current.health;
  state.counters["lifeLostPerFrame"] = lost / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TwoHundredMonstersStrikeOnce)->Unit(benchmark::kMicrosecond);

void BM_SightLinePastThirtyBlockers(benchmark::State& state) {
  CombatWorld w;
  for (int32_t i = 0; i < 30; ++i) {
    // The blockers stand at z 20 and the line runs from z 2 to 10, so none of them, at radius 0.4,
    // cuts it short.
    units::Unit& u = w.add(i + 2, {1.0f + static_cast<float>(i), 1.0f, 20.0f});
    u.item.overlappingObstruction = 1;
    u.flags.cylindrical = i % 2;
    u.motion.radius = 0.4f;
  }
  const core::Vector3 a{1.0f, 1.0f, 2.0f}, b{30.0f, 1.0f, 10.0f};
  for (auto _ : state) benchmark::DoNotOptimize(units::lineOfSightBetween(0, a, 0, 1, b, 0));
}
BENCHMARK(BM_SightLinePastThirtyBlockers)->Unit(benchmark::kNanosecond);

}  // namespace
