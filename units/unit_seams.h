#pragma once
// Operations of the unit subsystem that later unit work fills in: the unit
// table and the unit object call them now, and each answers with the least
// its caller needs until its own code lands.
#include <cstdint>

#include "core/id_array.h"
#include "units/attack_actions.h"
#include "units/life_state.h"
#include "units/unit_damage.h"
#include "units/unit_spawn_record.h"

namespace render {
struct VisualRef;
}

namespace units {

class Unit;
class TradeCabinetUnit;
struct EffectRecord;
struct SkillUseRecord;

// Per-frame AI decision of the unit.
void updateUnitAi(Unit* unit);
// The holder takes the item by its kind (units/inventory.h); false when not placed.
bool addItemToInventory(Unit* holder, int32_t itemId);
// The item joins the cabinet's stock at its merchant price.
void addStockItem(TradeCabinetUnit* cabinet, int32_t itemId);

// What a unit holds on other subsystems, released when it goes.
void forgetEffectSource(Unit& unit, core::IdArray& list, int32_t sourceId);
void releaseAudibleSet(int32_t& id);
void releaseUnitScript(int32_t& handle, int32_t unitId);
void runUnitScript(int32_t handle, int32_t unitId);
// The visual manager's reference goes; the holder becomes null.
void releaseVisual(render::VisualRef*& visual);
void recomputeUnitBounds(Unit& unit);
// ---- what initialisation asks of the AI, stats, scripts, effects and sounds ----
// Enters the state of the type's default behaviour.
void startDefaultBehavior(Unit& unit, int32_t unitTypeId);
void enterIdleState(Unit& unit);
// The compiled script of a unit type's world file for the unit; -1 none.
// A world script allows no default clause, a player script does.
int32_t compileUnitScript(const char16_t* fileName, int32_t unitId, bool defaultAllowed);
// The spell's effects given to the unit at the level.
void applySpellEffectsToUnit(Unit& unit, int32_t spellId, int32_t level);
// The sound set read from the unit type's audible file; -1 none.
int32_t loadAudibleSet(int32_t unitTypeId);
// The sounds of the unit's sound set are loaded.
void loadUnitAudible(Unit& unit);
// The "questItem.prt" particle effect in the unit's room at its placement.
void attachQuestParticles(Unit& unit);

// The modifier of the thrown attack from the unit's effects.
float thrownAttackBonus(const Unit& unit);

// ---- what the stats ask of damage, skills, combat, the AI and the interface ----
struct EffectRecord;
// A kind-51 record casts its spell.
void castEffectSpell(Unit& unit, EffectRecord& record);
// The preferred attack (1 or 2) from the two damage rates.
int32_t chooseCombatStyle(Unit& unit);
// The AI's dead state.
void enterDead(Unit& unit);
// The heads-up display's selected quick-item slot 0..15; -1 none.
int32_t selectedQuickItemSlot();

// ---- what the per-tick update asks of life, AI, camera and sounds ----
// The AI's command for a unit not on the player's side.
void computeSteering(Unit& unit);
// A noise at the point that units in the room may hear.
void emitNoise(const core::Vector3& at, float strength, int32_t unitId, int32_t roomId);
// The AI's death state.
void enterDeath(Unit& unit);
// An interface sound by its number.
void playUiSound(int32_t sound);
// The unit's playing sounds follow it.
void moveUnitAudible(Unit& unit);

// ---- what the client's message processor asks of combat, objects, the
// inventory, the stats and the skills ----
// Each records its call with its arguments, so that the processor's rows
// can be seen; those with an effect today say so.
// Uses the first item of the pack container.
void useQuickItem(Unit& player, int32_t container);
void swapWeaponSets(Unit& player);
void castSelectedSkill(Unit& player);
void pullLever(Unit& lever);
void operateVerticalDoor(Unit& door);
void closeDoor(Unit& door);
// Starts a closed, still door opening (the world's door step).
void openDoor(Unit& door);
// In units/container_units.cpp.
void openContainer(Unit& container, int32_t openerId);
void extinguishTorch(Unit& torch);
void pickUpGold(Unit& player, int32_t goldId);
void receiveItem(Unit& player, int32_t itemId);
// Sets the gem into the item's first free socket; false when none is free.
bool insertSocketGem(Unit& item, int32_t gemId);
void spendAttributePoint(Unit& unit, int32_t statId);
void spendTalentPoint(Unit& unit, int32_t skillId);
void spendMasteryPoint(Unit& unit, int32_t skillId);
void takeItemFromContainer(Unit& taker, int32_t holderId, int32_t itemId);
void addExperience(Unit& unit, int32_t points);
void buyEffect(Unit& unit, int32_t price, const EffectRecord& effect);
void placeHeldItemInSlot(Unit& player, int32_t controlId);
void swapHeldItemWithSlot(Unit& player, int32_t controlId);
void selectQuickItemOfType(Unit& player, int32_t unitTypeId);
void drinkHealthPotion(Unit& player);
void drinkManaPotion(Unit& player);
// False, and nothing cast, when the user names no unit.
bool applyCastSkill(const SkillUseRecord& use);
bool applyItemSkill(const SkillUseRecord& use);
void sellItemToMerchant(Unit& seller, int32_t itemId);
void buyItemFromMerchant(Unit& buyer, int32_t itemId, int32_t price);

}  // namespace units
