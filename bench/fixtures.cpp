// A frame's updates of 200 fixtures in motion: doors swinging, gates
// rising and lowering, levers being pulled, torches going out, shrines and
// pools counting down (budget 0.1 ms).
#include <benchmark/benchmark.h>

#include <vector>

#include "database/dbase.h"
#include "units/door_units.h"
#include "units/prop_units.h"
#include "units/shrine_units.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace {

// Steps a mixed set of 200 units by one fixed frame at a time. Fixtures installs these services,
// registers a type record for each sort of unit, then creates the units and enters them in the
// global unit table. BM_FixtureFrame times updateUnit over the whole set and regularly calls
// keepMoving with the clock stopped, so that units at rest don't make later frames cheaper.
struct FrameServices : units::UnitServices {
  float frameDelta() const override { return 0.016f; }
  float tickStep() const override { return 0.016f; }
};

struct Fixtures {
  FrameServices services;
  std::vector<units::Unit*> all;
  Fixtures() {
    units::setUnitServices(&services);
    // Each pair is a type id and its kind, and must match the arguments given to the constructors
    // below: 231 with 52 is the DoorUnit. The record is stored at the index of its type id.
    for (auto [type, kind] : {std::pair{231, 52}, {393, 53}, {230, 55}, {242, 49}, {219, 41}, {215, 43}}) {
      auto* record = new database::UnitTypeRecord;
      record->id = type;
      record->baseunittype = static_cast<database::UnitKind>(kind);
      record->unlockTime = 0.5f;
      core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(type), record);
    }
    for (int32_t id = 1; id <= 200; ++id) {
      units::Unit* unit = nullptr;
      // Spreads ids 1 to 200 almost evenly: remainders 1 and 2 get 34 units each, the other four
      // 33.
      switch (id % 6) {
        case 0: unit = new units::DoorUnit(id, 52, 231); break;
        case 1: unit = new units::VerticalDoorUnit(id, 53, 393); break;
        case 2: unit = new units::LeverUnit(id, 55, 230); break;
        case 3: unit = new units::PropUnit(id, 49, 242); break;
        case 4: unit = new units::ShrineUnit(id, 41, 219); break;
        default: unit = new units::PoolUnit(id, 43, 215); break;
      }
      units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
      units::CreationRecord record;
      record.spawn.unitTypeId = unit->spawn.unitTypeId;
      unit->initUnit(record);
      all.push_back(unit);
    }
  }
  ~Fixtures() {
    // Units go first, while the type records and services they were set up with still exist.
    units::gUnitTable().clearUnitTable();
    database::gDatabase().freeDatabase();
    units::setUnitServices(nullptr);
  }
  // Whatever has come to rest is set going again.
  void keepMoving() {
    // Shrines and pools match no branch and are left as they are. Doors, gates and levers are
    // touched only in state 0, so a movement under way isn't restarted.
    for (units::Unit* unit : all) {
      if (auto* door = dynamic_cast<units::DoorUnit*>(unit)) {
        if (door->state == 0) units::toggleDoor(*door);
      } else if (auto* gate = dynamic_cast<units::VerticalDoorUnit*>(unit)) {
        if (gate->state == 0) units::operateVerticalDoor(*gate);
      } else if (auto* lever = dynamic_cast<units::LeverUnit*>(unit)) {
        if (lever->state == 0) units::pullLever(*lever);
      } else if (auto* torch = dynamic_cast<units::PropUnit*>(unit)) {
        // A torch that has reached state 2 is put back to 0 first, so that it can be put out
        // again.
        if (torch->torchState == 2) torch->torchState = 0;
        units::extinguishTorch(*torch);
      }
    }
  }
};

void BM_FixtureFrame(benchmark::State& state) {
  Fixtures fixtures;
  int frame = 0;
  for (auto _ : state) {
    // Runs before frames 0, 8, 16 and so on, which is every 0.128 s of simulated time at 0.016 s a
    // frame.
    if (frame++ % 8 == 0) {
      state.PauseTiming();
      fixtures.keepMoving();
      state.ResumeTiming();
    }
    for (units::Unit* unit : fixtures.all) benchmark::DoNotOptimize(unit->updateUnit());
  }
}
BENCHMARK(BM_FixtureFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
