/*
 * Stands in for the world's unit service while a FakeUnits object lives, answering its queries
 * from records the test fills in. A test adds a record by id, world code gets a handle from
 * unitAt, and every later call turns that handle back into the same record. Writes by world code
 * therefore show up when the test looks the id up again.
 */
#pragma once
// Units as the world sees them, without the unit table: each has a
// position, a room, a world box, a cell and whether it covers many cells;
// doors record their portal and where they were placed.
#include <map>
#include <vector>

#include "world/seams/world_units.h"

namespace world_testing {

struct FakeUnit {
  core::Vector3 position{0.0f, 0.0f, 0.0f};
  int32_t room = -1;
  bool many = false;
  core::BoundingBox box{};
  int32_t cell[3] = {-1, -1, -1};
  int32_t doorPortal = -1;
  std::vector<core::Vector3> doorPlacements;
};

class FakeUnits : public world::WorldUnits {
 public:
  FakeUnits() { world::setWorldUnits(this); }
  ~FakeUnits() override { world::setWorldUnits(nullptr); }
  // A copy's destructor would unregister the original while it is still in use.
  FakeUnits(const FakeUnits&) = delete;
  FakeUnits& operator=(const FakeUnits&) = delete;

  // Adding an id twice returns the existing record unchanged, not a fresh one.
  FakeUnit& add(int32_t id) { return units_[id]; }
  // Throws std::out_of_range for an id never added, where unitAt gives null.
  FakeUnit& operator[](int32_t id) { return units_.at(id); }

  units::Unit* unitAt(int32_t id) const override {
    auto it = units_.find(id);
    return it == units_.end() ? nullptr : reinterpret_cast<units::Unit*>(const_cast<FakeUnit*>(&it->second));
  }
  int32_t roomOf(const units::Unit& u) const override { return of(u).room; }
  core::Vector3 position(const units::Unit& u) const override { return of(u).position; }
  bool coversManyCells(const units::Unit& u) const override { return of(u).many; }
  core::BoundingBox worldBox(const units::Unit& u) const override { return of(u).box; }
  void voxelCell(const units::Unit& u, int32_t out[3]) const override {
    for (int i = 0; i < 3; ++i) out[i] = of(u).cell[i];
  }
  void setVoxelCell(units::Unit& u, const int32_t cell[3]) override {
    for (int i = 0; i < 3; ++i) of(u).cell[i] = cell[i];
  }
  void setDoorPortal(units::Unit& door, int32_t portalId) override { of(door).doorPortal = portalId; }
  void placeDoor(units::Unit& door, const world::WallSegment*, const core::Vector3& point) override {
    of(door).doorPlacements.push_back(point);
  }

 private:
  // Valid only for handles from unitAt, which are really FakeUnit addresses; map nodes never move,
  // so later adds leave them good.
  static FakeUnit& of(const units::Unit& u) { return *reinterpret_cast<FakeUnit*>(const_cast<units::Unit*>(&u)); }
  std::map<int32_t, FakeUnit> units_;
};

}  // namespace world_testing
