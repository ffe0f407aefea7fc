// The unit table's answers to what the world asks of its units.
#include <algorithm>
#include <cstring>

#include "units/unit.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/world_units.h"

namespace units {

namespace {

constexpr int32_t kDoorKind = 52;

class TableWorldUnits final : public world::WorldUnits {
 public:
  Unit* unitAt(int32_t unitId) const override { return gUnitTable().unitAt(unitId); }
  int32_t faction(const Unit& unit) const override { return unit.item.faction; }
  int32_t roomOf(const Unit& unit) const override { return unit.spawn.roomIndex; }
  void setRoom(Unit& unit, int32_t roomId) override { unit.spawn.roomIndex = roomId; }
  int32_t holderOf(const Unit& unit) const override { return unit.holder(); }
  bool isPlayerSlot(int32_t unitId) const override { return unitServices().isPlayerSlot(unitId); }
  void clearLocation(Unit& unit) override { unit.clearUnitLocation(); }
  void releaseUnit(int32_t unitId) override { gUnitTable().releaseUnit(unitId); }
  void unloadResources(Unit& unit) override { unit.unloadUnitResources(false); }
  core::Vector3 position(const Unit& unit) const override { return unit.spawn.position; }
  bool coversManyCells(const Unit& unit) const override { return unit.large || unit.baseKind == kDoorKind; }
  core::BoundingBox worldBox(const Unit& unit) const override {
    const core::BoundingBox* box = core::ptrArrayAt(unit.bounds.worldBoxes, 0);
    if (box) return *box;
    const core::Vector3& p = unit.spawn.position;
    return {p, p};
  }
  void voxelCell(const Unit& unit, int32_t out[3]) const override { std::copy_n(unit.voxelCell, 3, out); }
  void setVoxelCell(Unit& unit, const int32_t cell[3]) override { std::copy_n(cell, 3, unit.voxelCell); }
  void setDoorPortal(Unit& door, int32_t portalId) override { door.doorPortalId = portalId; }
  void moveUnitToDungeon(Unit& unit, int32_t unitId, int32_t fromInstance, int32_t toInstance,
                         int32_t roomId) override {
    WorldUnits::moveUnitToDungeon(unit, unitId, fromInstance, toInstance, roomId);
    unit.spawn.dungeonIndex = toInstance;
  }
  int32_t requestCreateUnit(const world::UnitRequest& r) override {
    return gUnitTable().requestCreateUnit(0, 0, 1, r.unitTypeId, r.dungeonIndex, r.roomId, 0, &r.position, r.mode,
                                          &r.rotation, &r.scale, r.flag, r.reason, r.holderId, kNoUnit, nullptr,
                                          nullptr, nullptr, kNoUnit, 0.0f, 0.0f, 0.0f, -1, -1, r.placementId, 0, -1, -1,
                                          -1, -1, -1, -1, -1);
  }
  bool standOnBox(const Unit& unit, core::BoundingBox& box, core::Matrix& toRoom) const override {
    if (!unit.large || !unit.standOn) return false;
    box = unit.bounds.mainLocalBox;
    std::memcpy(toRoom.m, unit.worldMatrix.m, sizeof toRoom.m);
    return true;
  }
  Shape shapeOf(const Unit& unit) const override {
    return {unit.spawn.unitTypeId, unit.motion.height, unit.motion.halfHeight, unit.bounds.mainLocalBox};
  }
};

}  // namespace

void installTableWorldUnits() {
  static TableWorldUnits answers;
  world::setWorldUnits(&answers);
}

}  // namespace units
