#pragma once
// Operations of the unit subsystem that later unit work fills in: the unit
// table and the unit object call them now, and each answers with the least
// its caller needs until its own code lands.
#include <cstdint>

#include "core/id_array.h"
#include "render/renderer_types.h"
#include "units/unit_spawn_record.h"

namespace units {

class Unit;
class TradeCabinetUnit;

// The base initialisation: takes the record's values, the unit type's names
// and the trait flags of the base kind, and builds the world matrix.
bool initUnitFromRecord(Unit& unit, const CreationRecord& record);
// Per-frame AI decision of the unit.
void updateUnitAi(Unit* unit);
// The holder takes the item: into the container the item's placement id
// names when that container has room, else into the first pack slot with
// room; false when nothing has room.
bool addItemToInventory(Unit* holder, int32_t itemId);
// The item joins the cabinet's stock at its merchant price.
void addStockItem(TradeCabinetUnit* cabinet, int32_t itemId);

// What a unit holds on other subsystems, released when it goes.
void releaseEffectRecords(Unit& unit, core::IdArray& list);
void releaseEffectRecord(int32_t handle);
void forgetEffectSource(Unit& unit, core::IdArray& list, int32_t sourceId);
void releaseAudibleSet(int32_t& id);
void releaseUnitScript(int32_t& handle, int32_t unitId);
void runUnitScript(int32_t handle, int32_t unitId);
void releaseVisual(int32_t& visual);
void recomputeUnitBounds(Unit& unit);
// The modifier of the thrown attack from the unit's effects.
float thrownAttackBonus(const Unit& unit);
// Restarts the idle action; false without a loaded visual.
bool playIdleAnimation(Unit& unit);
// The texture of the unit's visual, -1 without one. Until visuals are
// loaded for units, the texture the animation state holds.
render::TextureHandle unitVisualTexture(const Unit& unit);

}  // namespace units
