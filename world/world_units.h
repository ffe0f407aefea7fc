#pragma once
// What the world reads and changes of the units it registers: their faction,
// room and holder, and their release. Units live in the layer above; it
// installs its answers when its table first starts, so the world names units
// only by id and by an opaque pointer.
#include <cstdint>

namespace units {
class Unit;
}

namespace world {

class WorldUnits {
 public:
  virtual ~WorldUnits();
  // The defaults answer as for an empty unit table.
  virtual units::Unit* unitAt(int32_t unitId) const;
  virtual int32_t faction(const units::Unit& unit) const;
  virtual int32_t roomOf(const units::Unit& unit) const;
  virtual void setRoom(units::Unit& unit, int32_t roomId);
  virtual int32_t holderOf(const units::Unit& unit) const;
  virtual bool isPlayerSlot(int32_t unitId) const;
  virtual void clearLocation(units::Unit& unit);
  virtual void releaseUnit(int32_t unitId);
  virtual void unloadResources(units::Unit& unit);
};

WorldUnits& worldUnits();
// Null restores the answers of an empty table.
void setWorldUnits(WorldUnits* units);

}  // namespace world
