#pragma once
// A room of the current instance whose unit requests are recorded, with the
// column pieces' unit types in the database and extent boxes of known
// heights: base 0.4, capital 0.3, ionic base 0.5, ionic capital 0.6, any
// other type 1.0. Everything it installs is taken back at the end.
#include <cstdio>
#include <string>
#include <vector>

#include "database/dbase.h"
#include "database/visual_extents.h"
#include "tests/world/support/fake_units.h"
#include "tests/world/support/room_world.h"
#include "world/population/columns.h"
#include "world/rooms/room.h"
#include "world/seams/unit_request.h"

namespace population_testing {

struct RecordingUnits : world_testing::FakeUnits {
  std::vector<world::UnitRequest> requests;
  int32_t requestCreateUnit(const world::UnitRequest& request) override {
    requests.push_back(request);
    return 1;
  }
};

inline std::string text(float f) {
  char out[32];
  std::snprintf(out, sizeof out, "%g", static_cast<double>(f) + 0.0);  // no "-0"
  return out;
}
inline std::string text(const core::Vector3& v) { return "(" + text(v.x) + " " + text(v.y) + " " + text(v.z) + ")"; }

// Type, position, rotation, scale, mode, flag and placement id.
inline std::string describe(const world::UnitRequest& r) {
  return std::to_string(r.unitTypeId) + " " + text(r.position) + " rot " + text(r.rotation) + " scale " +
         text(r.scale) + " mode " + std::to_string(r.mode) + " flag " + std::to_string(r.flag) + " id " +
         std::to_string(r.placementId);
}

inline bool pieceExtent(const database::UnitTypeRecord& type, float box[6]) {
  float h = 1.0f;
  switch (type.id) {
    case world::kColumnBase: h = 0.4f; break;
    case world::kColumnCapital: h = 0.3f; break;
    case world::kIonicColumnBase: h = 0.5f; break;
    case world::kIonicColumnCapital: h = 0.6f; break;
  }
  const float b[6] = {-0.5f, -h * 0.5f, -0.5f, 0.5f, h * 0.5f, 0.5f};
  for (int i = 0; i < 6; ++i) box[i] = b[i];
  return true;
}

struct PopulationWorld : world_testing::RoomWorld {
  world::DungeonInstance& instance = addInstance();
  world::Room* room = instance.createRoom();
  RecordingUnits units;

  // A room of that size under a 4 m ceiling, its walls 2 m panels, no
  // column lean, with every column piece's type known.
  explicit PopulationWorld(float width = 10.0f, float depth = 6.0f, float height = 4.0f) {
    room->plan.box = {{0.0f, 0.0f, 0.0f}, {width, height, depth}};
    room->plan.outerBox = {{-0.5f, 0.0f, -0.5f}, {width + 0.5f, height, depth + 0.5f}};
    room->plan.columnCoarseness = 0.0f;
    world::WallSegment wall;
    wall.panelWidth = 2.0f;
    world::appendWallSegment(room->wallSegments, wall);
    for (int32_t id : {world::kPillar, world::kCrossbeam, world::kColumnCapital, world::kColumnBase,
                       world::kIonicColumnCapital, world::kIonicColumnBase}) {
      addType(id);
    }
    database::installVisualExtents(pieceExtent, nullptr);
  }
  ~PopulationWorld() {
    database::installVisualExtents(nullptr, nullptr);
    database::gDatabase().freeDatabase();
  }
  database::UnitTypeRecord& addType(int32_t id) {
    auto* record = new database::UnitTypeRecord;
    record->id = id;
    delete core::ptrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(id));
    core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(id), record);
    return *record;
  }
  void dropType(int32_t id) {
    delete database::gDatabase().unitTypes.items[id];
    database::gDatabase().unitTypes.items[id] = nullptr;
  }
  std::vector<world::UnitRequest> ofType(int32_t type) const {
    std::vector<world::UnitRequest> out;
    for (const auto& r : units.requests) {
      if (r.unitTypeId == type) out.push_back(r);
    }
    return out;
  }
  // "(x z)" of each request of the type, in order.
  std::vector<std::string> floorPoints(int32_t type) const {
    std::vector<std::string> out;
    for (const auto& r : ofType(type)) out.push_back("(" + text(r.position.x) + " " + text(r.position.z) + ")");
    return out;
  }
};

}  // namespace population_testing
