/*
 * Answers what a unit carries by reading its containers, and changes nothing in them. Item lookups
 * all go through firstItemIn, which checks the container number and lets the unit table turn the
 * id into a unit; the pack functions first turn a slot into a container number.
 */
#include "ui/hud_items.h"

#include "core/id_array.h"
#include "units/unit.h"
#include "units/unit_table.h"

namespace ui {

units::Unit* firstItemIn(const units::Unit& holder, uint32_t container) {
  if (container >= units::kContainerCount) return nullptr;
  return units::gUnitTable().unitAt(core::firstItemInContainer(holder.containers[container]));
}

units::Unit* packItem(const units::Unit& holder, int32_t slot) {
  if (slot < 0 || slot >= kPackContainerCount) return nullptr;
  // Slot 0 is container 12 and slot 15 is container 27; the range check above keeps a negative
  // slot out of the cast.
  return firstItemIn(holder, kFirstPackContainer + static_cast<uint32_t>(slot));
}

uint32_t packStackCount(const units::Unit& holder, int32_t slot) {
  if (slot < 0 || slot >= kPackContainerCount) return 0;
  return holder.containers[kFirstPackContainer + static_cast<uint32_t>(slot)].count;
}

uint32_t countItemsStackingWith(const units::Unit& holder, const units::Unit& item) {
  uint32_t n = 0;
  for (int32_t slot = 0; slot < kPackContainerCount; ++slot) {
    const units::Unit* first = packItem(holder, slot);
    // The first item's type speaks for the whole slot, so matching slots of 3 and 4 add 7.
    if (first && first->spawn.unitTypeId == item.spawn.unitTypeId) n += packStackCount(holder, slot);
  }
  return n;
}

bool isQuickUsable(const units::Unit& item) { return item.baseKind >= 21 && item.baseKind <= 26; }

uint32_t shownWeaponCharges(const units::Unit& holder) {
  const units::Unit* weapon = firstItemIn(holder, kWeaponContainer);
  if (!weapon) return 0;
  const uint32_t charges = holder.containers[kWeaponContainer].count;
  if (charges >= 2) return charges;
  // A last throwing knife still counts; a sword's single one does not.
  return weapon->baseKind == kThrowingWeaponKind && charges == 1 ? charges : 0;
}

bool canFireActiveWeapon(const units::Unit& holder) {
  const units::Unit* weapon = firstItemIn(holder, kWeaponContainer);
  return weapon && weapon->hasThrownAttack();
}

}  // namespace ui
