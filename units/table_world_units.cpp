// The unit table's answers to what the world asks of its units.
#include "units/unit.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/world_units.h"

namespace units {

namespace {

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
  void unloadResources(Unit& unit) override { unit.unloadUnitResources(); }
};

}  // namespace

void installTableWorldUnits() {
  static TableWorldUnits answers;
  world::setWorldUnits(&answers);
}

}  // namespace units
