// The unit table's answers to what the world asks of its units.
#include <algorithm>

#include "units/unit.h"
#include "units/unit_kinds.h"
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
  bool isDoor(const Unit& unit) const override { return unit.baseKind == kDoorKind; }
  bool doorLocked(const Unit& door) const override {
    const auto* d = dynamic_cast<const DoorUnit*>(&door);
    return d && d->locked;
  }
  // Until doors move, opening one only starts its opening state.
  void openDoor(Unit& door) override {
    auto* d = dynamic_cast<DoorUnit*>(&door);
    if (d && !d->locked && !d->open && d->state == 0) d->state = 2;
  }
  void releaseRenderData(Unit& unit, bool keep) override { unit.unloadUnitResources(keep); }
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
  int32_t unitTypeId(const Unit& unit) const override { return unit.spawn.unitTypeId; }
  // A placement hands its script id to the unit as the placement id.
  int32_t scriptId(const Unit& unit) const override { return unit.spawn.placementId; }
  int32_t unitKind(const Unit& unit) const override { return unit.baseKind; }
  bool carriesLight(const Unit& unit) const override {
    const UnitLighting& l = unit.lighting;
    return l.lightcaster || l.diffuse || l.ambient || l.alwayscastlight;
  }
  void setFirstLightBlock(Unit& unit, const float block[4]) override {
    unit.lighting.lightBlocks[0] = {block[0], block[1], block[2], block[3]};
  }
  void placeUnit(Unit& unit, const core::Vector3& position, uint8_t rotationFlag, uint32_t rotationWord) override {
    const float at[3] = {position.x, position.y, position.z};
    static constexpr float kNoOffset[3] = {0.0f, 0.0f, 0.0f};
    units::placeUnit(&unit, at, rotationFlag, 0, kNoOffset, static_cast<int32_t>(rotationWord));
  }
};

}  // namespace

void installTableWorldUnits() {
  static TableWorldUnits answers;
  world::setWorldUnits(&answers);
}

}  // namespace units
