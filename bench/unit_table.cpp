// The unit table under load: a level's worth of creations asked for and
// made in one pump (budget 30 ms for 10,000), and a frame's flush of 200
// released units out of 2,000, each forgotten by every other (budget 10 ms).
// Then a level's units initialised and placed, 100 to a room, with their
// bodies known (budget 20 ms for 2,000), and a frame's animation step of
// 1,000 units (budget 0.1 ms).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "database/dbase.h"
#include "flow/local_client.h"
#include "flow/local_server.h"
#include "render/model.h"
#include "render/visual.h"
#include "render/visual_manager.h"
#include "units/unit_kinds.h"
#include "units/unit_table.h"
#include "units/unit_type_extents.h"
#include "world/instances/dungeon_instance.h"

namespace {

constexpr int32_t kMonsterType = 153;
constexpr int32_t kPotionType = 71;

struct TableWorld {
  flow::LocalServer server;
  flow::LocalClient client;
  TableWorld() {
    flow::gLocalServer = &server;
    flow::gLocalClient = &client;
    for (auto [type, kind] : {std::pair{kMonsterType, 39}, {kPotionType, 21}}) {
      auto* record = new database::UnitTypeRecord;
      record->id = type;
      record->baseunittype = static_cast<database::UnitKind>(kind);
      core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(type), record);
    }
    units::setUnitClientSlots(&client);
  }
  ~TableWorld() {
    units::gUnitTable().clearUnitTable();
    units::setUnitClientSlots(nullptr);
    flow::gLocalClient = nullptr;
    flow::gLocalServer = nullptr;
    database::gDatabase().freeDatabase();
  }
  void pump() {
    server.processServerMessages();
    client.processClientMessages();
  }
  void request(int32_t n) {
    units::UnitSpawnRecord values;
    for (int32_t i = 0; i < n; ++i) {
      values.unitTypeId = i % 2 ? kMonsterType : kPotionType;
      values.position = {static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100)};
      units::gUnitTable().requestCreateUnit(values, 0, 1);  // no first AI update
    }
  }
};

void BM_CreateThroughTheRequestPath(benchmark::State& state) {
  TableWorld w;
  const int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    w.request(n);
    w.pump();
    state.PauseTiming();
    units::gUnitTable().clearUnitTable();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
// Ids are never reused, and the table's store rule copies the whole table
// every 15 new ids, so a batch costs more the later it comes in a run: the
// iterations are the first levels of a fresh program (ids up to 40,000).
BENCHMARK(BM_CreateThroughTheRequestPath)->Arg(10000)->Iterations(4)->Unit(benchmark::kMillisecond);

// A fixed count of iterations for the same reason: each one makes 2,000 new ids.
void BM_FlushReleasedUnits(benchmark::State& state) {
  TableWorld w;
  const int32_t live = static_cast<int32_t>(state.range(0));
  const int32_t released = static_cast<int32_t>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    units::gUnitTable().clearUnitTable();
    const int32_t first = units::lastUnitId() + 1;
    w.request(live);
    w.pump();
    for (int32_t i = 0; i < released; ++i) {
      int32_t id = first + i * (live / released);
      units::gUnitTable().releaseUnit(id);
    }
    w.pump();
    state.ResumeTiming();
    units::gUnitTable().flushUnitDeletions(false);
  }
}
BENCHMARK(BM_FlushReleasedUnits)->Args({2000, 200})->Iterations(20)->Unit(benchmark::kMillisecond);

// Mixed kinds: monsters, potions, chests and furniture, with their bodies measured.
constexpr int32_t kMixedTypes[4][2] = {{153, 39}, {71, 21}, {255, 47}, {260, 49}};

struct LevelWorld {
  flow::LocalServer server;
  flow::LocalClient client;
  int32_t dungeon = -1;
  static constexpr int32_t kRooms = 20;
  LevelWorld() {
    flow::gLocalServer = &server;
    flow::gLocalClient = &client;
    for (const auto& [type, kind] : kMixedTypes) {
      auto* record = new database::UnitTypeRecord;
      record->id = type;
      record->baseunittype = static_cast<database::UnitKind>(kind);
      record->hitpoints[0] = 20.0f;
      core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(type), record);
      units::setUnitTypeExtent(type, {{-0.4f, 0.0f, -0.4f}, {0.4f, 1.0f, 0.4f}});
    }
    units::setUnitClientSlots(&client);
    auto* instance = new world::DungeonInstance();
    for (int32_t id = 0; id < kRooms; ++id) {
      auto* room = new world::Room(-1, id);
      room->plan.box = {{0.0f, 0.0f, 0.0f}, {32.0f, 8.0f, 32.0f}};
      instance->storeRoom(room);
    }
    dungeon = world::storeDungeonInstance(instance);
    world::gDungeonRegistry().currentIndex = dungeon;
  }
  ~LevelWorld() {
    units::gUnitTable().clearUnitTable();
    world::clearDungeonRegistry();
    units::clearUnitTypeExtents();
    units::setUnitClientSlots(nullptr);
    flow::gLocalClient = nullptr;
    flow::gLocalServer = nullptr;
    database::gDatabase().freeDatabase();
  }
  // 100 to a room on a grid of 3 apart, every tenth on top of its neighbour.
  void request(int32_t n) {
    units::UnitSpawnRecord values;
    values.dungeonIndex = dungeon;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t cell = i % 100 - (i % 10 == 9 ? 1 : 0);
      values.unitTypeId = kMixedTypes[i % 4][0];
      values.roomIndex = (i / 100) % kRooms;
      values.position = {1.5f + 3.0f * static_cast<float>(cell % 10), 0.0f,
                         1.5f + 3.0f * static_cast<float>(cell / 10)};
      units::gUnitTable().requestCreateUnit(values, 0, 1);
    }
  }
};

void BM_InitialiseAndPlaceALevel(benchmark::State& state) {
  LevelWorld w;
  const int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    w.request(n);
    w.server.processServerMessages();  // the creations wait in the client's received list
    state.ResumeTiming();
    w.client.processClientMessages();
    state.PauseTiming();
    units::gUnitTable().clearUnitTable();
    for (int32_t id = 0; id < LevelWorld::kRooms; ++id) world::dungeonAt(w.dungeon)->roomAt(id)->unitIds.clear();
    world::dungeonAt(w.dungeon)->unitIds.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_InitialiseAndPlaceALevel)->Arg(2000)->Iterations(8)->Unit(benchmark::kMillisecond);

// One animation of a second with an event, on every unit's own visual.
class SteppedVisual : public render::InertVisual {
 public:
  SteppedVisual() : render::InertVisual(render::kMeshVisual) {
    loaded = true;
    events[3].time = 0.5f;
  }
  bool visualHasAnimation(int32_t slot) override { return slot == 0; }
  float visualAnimationDuration(int32_t) override { return 1.0f; }
  render::AnimationMarker* visualAnimationSlot(int32_t slot) override { return slot == 0 ? events : nullptr; }
  render::AnimationMarker events[render::kAnimationEventCount];
  render::VisualRef ref{this};
};

void BM_AdvanceAnimations(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<std::unique_ptr<SteppedVisual>> visuals;
  std::vector<std::unique_ptr<units::CreatureUnit>> creatures;
  for (int32_t i = 0; i < n; ++i) {
    visuals.push_back(std::make_unique<SteppedVisual>());
    creatures.push_back(std::make_unique<units::CreatureUnit>(i, 39, -1));
    units::Unit& u = *creatures.back();
    u.animation.visual = &visuals.back()->ref;
    u.animation.visualLoaded = 1;
    u.playUnitAnimation(1, false);
  }
  for (auto _ : state) {
    for (auto& u : creatures) u->advanceAnimation(0.016f);
  }
  for (auto& u : creatures) u->animation.visual = nullptr;  // not the manager's
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AdvanceAnimations)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
