#pragma once
// A unit's inventory: 28 containers of item ids (twelve of equipment, then
// sixteen pack slots), what fits where, how an arriving item is placed,
// the character panel's slot operations and the searches over the
// containers. Every operation is the holding unit's.
#include <cstdint>

#include "units/unit_fields.h"

namespace units {

class Unit;

inline constexpr uint32_t kContainerCapacity = 10;
inline constexpr uint32_t kFirstPackContainer = 12;
inline constexpr uint32_t kPackContainerCount = 16;
inline constexpr int32_t kGoldControl = 198;
inline constexpr int32_t kFirstSlotControl = 199;
inline constexpr int32_t kFirstPackControl = 211;
inline constexpr int32_t kLastPackControl = 226;
inline constexpr int32_t kGoldUnitType = 119;
inline constexpr int32_t kNoRoomSound = 4;

// Container indices of the equipment.
enum EquipmentContainer : uint32_t {
  kAmuletContainer = 0,
  kHelmContainer = 1,
  kBodyContainer = 2,
  kSpareWeaponContainer = 3,
  kSpareOffHandContainer = 4,
  kOffHandContainer = 5,
  kWeaponContainer = 6,
  kBootsContainer = 7,
  kGlovesContainer = 8,
  kFirstRingContainer = 9,
  kSecondRingContainer = 10,
  kLegsContainer = 11,
};

// The panel control of a container 0..27; -1 outside.
int32_t containerControlId(uint32_t container);
// The container behind a control 199..226; -1 for 198 and every other control.
int32_t controlContainer(int32_t control);

// The item behind a control; -1 for 198, other controls and units without inventory.
int32_t itemAtSlot(const Unit& unit, int32_t control);
// An empty hand (-1) fits anywhere; a unit without inventory fits nothing.
bool canPlaceItemAtSlot(const Unit& unit, int32_t control, int32_t itemId);
// Same base kind, unit type and seven affixes.
bool areItemsAlike(const Unit& a, const Unit& b);

// Places an item that lies free in a room; true when placed.
bool addItemToInventory(Unit* holder, int32_t itemId);
void receiveItem(Unit& player, int32_t itemId);
// Puts the item into the container behind the control when it fits.
bool placeItemInSlot(Unit& unit, int32_t control, int32_t itemId);
// The item taken from the container behind the control, -1 none; with
// dropHolder the item belongs to no one and is drawn for the ground.
int32_t takeItemFromSlot(Unit& unit, int32_t control, bool dropHolder);
void placeHeldItemInSlot(Unit& player, int32_t controlId);
void swapHeldItemWithSlot(Unit& player, int32_t controlId);
bool removeItemFromInventory(Unit& unit, int32_t itemId);
// Gold 0 and every carried item released.
void clearInventory(Unit* unit);

int32_t firstItemInContainer(const Unit& unit, uint32_t container);
// The first carried item of the type (containers in order), -1 none.
int32_t findItemOfType(const Unit& unit, int32_t unitTypeId);
int32_t containerOfItem(const Unit& unit, int32_t itemId);
// Stack counts of a pack container, an item of count 0 counting 1.
uint32_t packStackCount(const Unit& unit, int32_t packSlot);
struct ContainerCounts {
  uint32_t items = 0;
  uint32_t stacked = 0;
};
ContainerCounts containerItemCounts(const Unit& unit, uint32_t container);
// How many alike items the pack holds (a scroll book counts its charges).
uint32_t countItemsStackingWith(const Unit& unit, int32_t itemId);
// The first pack slot holding the type becomes the quick-inventory choice.
void selectQuickItemOfType(Unit& player, int32_t unitTypeId);

// The item leaves its dungeon instance's unit list, its room and the selection.
void removeItemFromWorld(Unit& item);
// The item lies at the point of a room and is one of its instance's units.
void putItemInRoom(Unit& item, int32_t dungeonIndex, int32_t roomIndex, const core::Vector3& position);

// Identifies the item; announced with "You identified a %s" unless quiet.
void identifyItem(Unit& item, bool announce);

}  // namespace units
