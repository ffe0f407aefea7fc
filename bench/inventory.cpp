// The inventory on one core: 280 items restored into an empty inventory,
// ten for each of the 28 containers (budget 0.5 ms), and the name and
// tooltip of an item with seven affixes and six effects, drawn every frame
// a tooltip shows (budget 10 us).
#include <benchmark/benchmark.h>

#include "database/dbase.h"
#include "units/effect_pool.h"
#include "units/inventory.h"
#include "units/item_names.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace {

// Times two item operations on a small world built by hand in the global tables. InventoryWorld
// fills the database with type records and affix spells and clears the tables again in its
// destructor, so a benchmark keeps one alive for its whole run. Units are made through it and
// stored by id. The restore then works from item ids, while the name and tooltip work from the
// unit itself.
constexpr int32_t kWarrior = 136;
// A kind for each container: the equipment's own, potions in the pack.
constexpr int32_t kKinds[units::kContainerCount] = {17, 15, 16, 0,  4,  4,  0,  18, 19, 20, 20, 21, 21, 21,
                                                    21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21};

struct InventoryWorld {
  InventoryWorld() {
    // A type id is 300 plus its kind, so kind 21 has type 321; the restore derives its item types
    // the same way.
    for (int32_t kind = 0; kind < 58; ++kind) addType(300 + kind, kind);
    addType(kWarrior, 35);
    // Ids 1 to 7 are the affix ids the sword carries in the tooltip benchmark.
    for (int32_t id = 1; id <= 7; ++id) {
      auto* spell = new database::SpellRecord;
      spell->id = id;
      spell->name.assign(u"Affix");
      core::setPtrArrayAt(database::gDatabase().spells, static_cast<uint32_t>(id), spell);
    }
  }
  ~InventoryWorld() {
    units::gUnitTable().clearUnitTable();
    units::resetEffectPool();
    database::gDatabase().freeDatabase();
  }
  static void addType(int32_t id, int32_t kind) {
    auto* record = new database::UnitTypeRecord;
    record->id = id;
    record->baseunittype = static_cast<database::UnitKind>(kind);
    core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(id), record);
  }
  static units::Unit& make(int32_t id, int32_t kind, int32_t type) {
    auto* unit = new units::Unit(id, kind, type);
    unit->spawn.unitTypeId = type;
    unit->spawn.roomIndex = 0;
    unit->flags.selectable = 1;
    units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
    return *unit;
  }
};

void BM_RestoreAFullInventory(benchmark::State& state) {
  InventoryWorld world;
  for (auto _ : state) {
    // The units are rebuilt untimed in each iteration, because those of the last round have
    // already been through the restore. The holder is made after the clearing, so its reference
    // belongs to the new round.
    state.PauseTiming();
    units::gUnitTable().clearUnitTable();
    units::Unit& holder = InventoryWorld::make(1, 35, kWarrior);
    holder.flags.hasInventory = 1;
    int32_t id = 2;
    for (uint32_t c = 0; c < units::kContainerCount; ++c) {
      for (int i = 0; i < 10; ++i) {
        // Ids run on from the holder's 1: 28 containers of 10 items take 2 to 281, and id ends at
        // 282, the open bound of the timed loop.
        units::Unit& item = InventoryWorld::make(id++, kKinds[c], 300 + kKinds[c]);
        item.spawn.placementId = static_cast<int32_t>(c);
      }
    }
    state.ResumeTiming();
    for (int32_t item = 2; item < id; ++item) benchmark::DoNotOptimize(units::addItemToInventory(&holder, item));
  }
}
BENCHMARK(BM_RestoreAFullInventory)->Unit(benchmark::kMicrosecond);

void BM_NameAndTooltipOfAnAffixedItem(benchmark::State& state) {
  InventoryWorld world;
  units::Unit& sword = InventoryWorld::make(2, 0, 300);
  sword.displayName = u"Long Sword";
  sword.stats.attack = {4.0f, 1.0f, 0.2f};
  for (int32_t slot = 0; slot < 7; ++slot) sword.spawn.affixIds[slot] = slot + 1;
  // newEffect hands back a record to fill and a handle to it; the sword's list keeps just the
  // handle.
  for (int i = 0; i < 6; ++i) {
    int32_t handle = -1;
    units::EffectRecord* record = units::newEffect(&handle);
    record->kind = 5 + i;
    record->magnitude = 2.0f;
    core::appendToIdArray(sword.effects.lists[0], handle);
  }
  char16_t name[256];
  char16_t tooltip[2048];
  for (auto _ : state) {
    units::itemName(&sword, name, 256);
    units::describeItem(sword, tooltip, 2048, false);
    benchmark::DoNotOptimize(name[0] + tooltip[0]);
  }
}
BENCHMARK(BM_NameAndTooltipOfAnAffixedItem);

}  // namespace
