// The save record on one core: the player's record with 280 carried items
// written (budget 2 ms, the flush excluded), the fullest record a save may
// hold read back (one item in each equipment container, ten in each pack
// container; budget 2 ms), and the player carrying 280 items moved to
// another instance (budget 0.5 ms).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/file_stream.h"
#include "database/dbase.h"
#include "units/effect_pool.h"
#include "units/player_data.h"
#include "units/unit.h"
#include "units/unit_kinds.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "units/unit_travel.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"
#include "world/seams/world_units.h"

namespace {

// Times three operations on a player with a full load: writing the save record, reading one back
// and moving between two dungeon instances. Each benchmark builds its own SaveWorld, which fills
// the global unit table, type database and dungeon registry, and whose destructor empties them
// again. Because that state is global, two SaveWorld objects must not be alive at once. The record
// benchmarks open and close their streams with the clock paused.
constexpr int32_t kWarrior = 136;
constexpr int32_t kPlayerId = 1;

struct LocalPlayer : units::UnitServices {
  int32_t localPlayerId() const override { return kPlayerId; }
};

struct SaveWorld {
  SaveWorld() {
    units::setUnitServices(&services);
    // Each type id is 300 plus its kind, from 300 to 357, so type 321 has kind 21, the pair the
    // items below are built with.
    for (int32_t kind = 0; kind < 58; ++kind) addType(300 + kind, kind);
    addType(kWarrior, 35);
    units::installTableWorldUnits();
    for (int32_t i = 0; i < 2; ++i) {
      auto* instance = new world::DungeonInstance();
      instance->storeRoom(new world::Room(-1, 0));
      instance->roomAt(0)->plan.playerStart[0] = 4.0f;
      instance->roomAt(0)->plan.playerStart[2] = 4.0f;
      dungeons[i] = world::storeDungeonInstance(instance);
    }
    world::gDungeonRegistry().currentIndex = dungeons[0];
    auto* p = new units::PlayerUnit(kPlayerId, 35, kWarrior);
    p->spawn.unitTypeId = kWarrior;
    p->spawn.dungeonIndex = dungeons[0];
    p->flags.hasInventory = 1;
    p->setUnitDisplayName(u"Bench");
    units::gUnitTable().storeUnit(kPlayerId, p);
    player = p;
    int32_t id = 2;
    // Ids run on from 2, ten to a container: container 0 holds 2 to 11, container 1 holds 12 to
    // 21.
    for (uint32_t c = 0; c < units::kContainerCount; ++c) {
      for (int i = 0; i < 10; ++i, ++id) {
        auto* item = new units::Unit(id, 21, 321);
        item->spawn.unitTypeId = 321;
        // The link is kept from both ends: the item names its holder and the container lists the
        // item. Containers hold ids, not pointers, so the unit must be stored under the same id.
        item->spawn.holderId = kPlayerId;
        units::gUnitTable().storeUnit(static_cast<uint32_t>(id), item);
        core::appendToIdArray(p->containers[c], id);
      }
    }
    folder = std::filesystem::temp_directory_path() / ("velmorrow_bench_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  // The unit services are reset here because the global setting points at the services member,
  // which dies right after this body.
  ~SaveWorld() {
    units::gUnitTable().clearUnitTable();
    units::resetEffectPool();
    database::gDatabase().freeDatabase();
    world::clearDungeonRegistry();
    world::setWorldUnits(nullptr);
    units::setUnitServices(nullptr);
    std::filesystem::remove_all(folder);
  }
  static void addType(int32_t id, int32_t kind) {
    auto* record = new database::UnitTypeRecord;
    record->id = id;
    record->baseunittype = static_cast<database::UnitKind>(kind);
    core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(id), record);
  }
  // Mode "wt" empties an existing file, so every pass of the write benchmark starts from nothing
  // under the same name.
  core::FileStream* open(const char* name, const char* mode) const {
    auto* stream = new core::FileStream();
    stream->initLooseFileStream(std::fopen((folder / name).c_str(), mode), true);
    return stream;
  }

  LocalPlayer services;
  int32_t dungeons[2] = {-1, -1};
  units::Unit* player = nullptr;
  std::filesystem::path folder;
};

void BM_WriteTheRecordOf280Items(benchmark::State& state) {
  SaveWorld world;
  for (auto _ : state) {
    state.PauseTiming();
    core::FileStream* stream = world.open("write.velmorrow", "wt");
    state.ResumeTiming();
    const bool ok = units::writePlayerData(*world.player, *stream);
    benchmark::DoNotOptimize(ok);
    state.PauseTiming();
    // SkipWithError marks the run as failed but does not leave the loop, so the stream is still
    // closed below.
    if (!ok) state.SkipWithError("not written");
    stream->closeFileStream();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WriteTheRecordOf280Items)->Unit(benchmark::kMicrosecond);

void BM_ReadTheFullestRecord(benchmark::State& state) {
  SaveWorld world;
  // One item in each equipment container, ten in each pack container.
  for (uint32_t c = 0; c < 12; ++c) world.player->containers[c].count = 1;
  // With the counts cut above, this record lists 12 worn items and 16 times 10 packed ones, 172 in
  // all.
  core::FileStream* out = world.open("read.velmorrow", "wt");
  units::writePlayerData(*world.player, *out);
  // Closing pushes buffered text to the file before the loop opens it for reading.
  out->closeFileStream();
  units::Unit reader(50, 35, kWarrior);
  reader.flags.hasInventory = 1;
  for (auto _ : state) {
    state.PauseTiming();
    core::FileStream* stream = world.open("read.velmorrow", "rt");
    state.ResumeTiming();
    // No client is installed: the item requests are refused at once, so the
    // reading and checking of the lines is what is measured.
    const bool ok = units::readPlayerData(reader, *stream);
    benchmark::DoNotOptimize(ok);
    state.PauseTiming();
    if (!ok) state.SkipWithError("refused");
    stream->closeFileStream();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReadTheFullestRecord)->Unit(benchmark::kMicrosecond);

void BM_MoveThePlayerWith280Items(benchmark::State& state) {
  SaveWorld world;
  world::dungeonAt(world.dungeons[0])->addUnitToDungeon(kPlayerId, world.player, 0);
  int k = 0;
  for (auto _ : state) {
    // The index flips after each move, so the player goes 0 to 1, then 1 to 0, and each pass
    // starts where the last one ended.
    units::moveUnitToDungeon(*world.player, world.dungeons[k], world.dungeons[1 - k], 0);
    k = 1 - k;
  }
  // Container 27 was filled last, with ids 272 to 281.
  if (world.player->containers[27].count != 10) state.SkipWithError("items lost");
}
BENCHMARK(BM_MoveThePlayerWith280Items)->Unit(benchmark::kMicrosecond);

}  // namespace
