// The unit table's answers to what the world asks of its units.
#include <algorithm>

#include "render/light_set.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/world_units.h"

namespace units {

namespace {

constexpr int32_t kDoorKind = 52;
constexpr uint32_t kMonsterFaction = 2;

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

  // ---- the room drawing ----
  // Monsters and the players' side (players and characters) are hostile to each other.
  bool isHostileTo(const Unit& unit, const Unit& other) const override {
    const auto playerSide = [](uint32_t f) { return f == 0 || f == 1; };
    const uint32_t a = unit.item.faction, b = other.item.faction;
    return (a == kMonsterFaction && playerSide(b)) || (b == kMonsterFaction && playerSide(a));
  }
  void setUnitVisible(Unit& unit, bool visible) override { unit.flags.visible = visible ? 1 : 0; }
  void flagForDrawing(Unit& unit) override { unit.setAnimationStateFlag(); }
  bool hasSecondModel(const Unit& unit) const override { return unit.hasAttachedEffects(); }
  bool unitHasShadow(const Unit& unit) const override { return unit.lighting.hasashadow != 0; }
  bool carriesLight(const Unit& unit) const override {
    const UnitLighting& l = unit.lighting;
    return l.lightcaster || l.diffuse || l.ambient || l.alwayscastlight;
  }
  core::Color4 lightBlock(const Unit& unit) const override { return unit.unitLightBlock(); }
  float lightRadius(const Unit& unit) const override { return unit.lighting.emissiveRadius; }
  // The unit's light at its position carried into the room's frame.
  void drawUnitModelInRoom(Unit& unit, render::LightSet& lights, bool, const core::Matrix& m) override {
    if (!carriesLight(unit)) return;
    const core::Vector3& p = unit.spawn.position;
    const float at[3] = {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
                         p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
                         p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
    const core::Color4 c = unit.unitLightBlock();
    const float colour[4] = {c.r, c.g, c.b, c.a};
    lights.addLight(false, at, colour, false);
  }
  void drawUnitInRoom(Unit& unit, const float*, int32_t) override { unit.drawUnit(); }
  void drawUnitShadowInRoom(Unit& unit, const float*, int32_t) override { unit.drawUnitShadow(); }
  int32_t baseKind(const Unit& unit) const override { return unit.baseKind; }
  int32_t unitTypeId(const Unit& unit) const override { return unit.spawn.unitTypeId; }
};

}  // namespace

void installTableWorldUnits() {
  static TableWorldUnits answers;
  world::setWorldUnits(&answers);
}

}  // namespace units
