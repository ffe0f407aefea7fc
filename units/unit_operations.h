#pragma once
// Unit operations the application frame calls that land with later unit
// work: collisions, sounds, room entry, inventory, names and
// placement. Until then each does the least its callers rely on, and the
// start and reset hooks of the effect pool, the loot generator, the held
// items and the merchant list are recorded.
#include <cstddef>
#include <cstdint>

#include "render/texture_manager.h"

namespace units {

class Unit;

// Collision test and response between two units (units/unit_collisions.h).
bool collideUnits(Unit* unit, Unit* other);
// The unit's environment step: portals, room geometry and props.
void collideUnitWithEnvironment(Unit* unit);
// Plays or stops the unit's ambient sounds by the listener's distance.
void updateUnitAmbientAudible(Unit* unit, Unit* listener);
// True when the ray hits the unit's main box; the hit point.
bool pickUnitByRay(const Unit* unit, const float origin[3], const float direction[3], float outPoint[3]);
// True when the ray hits the unit within the parameter range.
bool rayHitsUnit(const Unit* unit, const float direction[3], const float origin[3], float from, float to);
bool isUnitDead(const Unit* unit);
// Selectable by the cursor: by its flag, or always in the editor.
bool isUnitSelectable(const Unit* unit);
// The unit-length forward vector.
void unitFacingDirection(const Unit* unit, float out[3]);
// The texture of the unit's inventory icon.
void unitIconTexture(Unit* unit, render::TextureHandle* out);
// Plays an event slot of the unit's sound set at its position.
void playUnitAudible(Unit* unit, int32_t slot, int32_t flag);
// Moves the unit from one room into another, through the portal or to the point.
void enterRoom(Unit* unit, int32_t fromRoom, int32_t toRoom, int32_t portal, const float point[3]);
void updateMerchantRestock();
// Gold 0 and every carried item released.
void clearInventory(Unit* unit);
// Asks the server for an item of that type in the unit's inventory.
void requestItemForUnit(Unit* carrier, int32_t unitType, const int32_t values[8]);
// The unit's name as shown to the player.
void itemName(const Unit* unit, char16_t* out, size_t capacity);
void setUnitDisplayName(Unit* unit, const char16_t* name);
// Settles the unit at the point (Unit::placeUnit); the rotation only with useRotation.
void placeUnit(Unit* unit, const float position[3], int32_t settle, int32_t mode, const float rotation[3],
               int32_t useRotation);
void addGold(Unit* unit, int32_t amount);

// The current critical-hit chance, 0 until the stats are recomputed.
float criticalHitChance(const Unit& unit);

void startEffectPool();
void resetEffectPool();
void startLootGenerator();
void resetLootGenerator();
void startHeldItemRegistry();
void resetHeldItemRegistry();
void clearMerchantRestockList();

}  // namespace units
