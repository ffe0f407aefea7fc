#include "database/display_names.h"

#include <iterator>

#include "database/database_errors.h"

namespace database {

namespace {

// By unit kind from -1; 30 has no kind.
constexpr const char16_t* kUnitKindNames[] = {
    u"ERROR",
    u"Sword",
    u"Staff",
    u"Crossbow",
    u"Bow",
    u"Shield",
    u"Polearm",
    u"Club",
    u"Mace",
    u"Hammer",
    u"Scepter",
    u"Wand",
    u"Axe",
    u"Throwing Weapon",
    u"Quiver Arrows",
    u"Quiver Bolts",
    u"Helm",
    u"Clothing & Armor",
    u"Amulet",
    u"Boots",
    u"Gloves",
    u"Ring",
    u"Health Potion",
    u"Mana Potion",
    u"Stamina Potion",
    u"Rejuvenation Potion",
    u"Scroll",
    u"Scroll book",
    u"Gem",
    u"Key",
    u"Treasure",
    nullptr,
    u"Gold",
    u"Collectable",
    u"Artifact",
    u"Icon",
    u"Player",
    u"Pet",
    u"Vermin",
    u"Anklebiter",
    u"Monster",
    u"Character",
    u"Shrine",
    u"Shrine Single Shot",
    u"Pool",
    u"Forge",
    u"Trap",
    u"Projectile",
    u"Container",
    u"Shelf",
    u"Furniture",
    u"Trade Cabinet",
    u"Blast",
    u"Door",
    u"Vertical Door",
    u"Explode",
    u"Lever",
    u"Flora",
    u"Level Transition",
};
static_assert(std::size(kUnitKindNames) == 59);

constexpr int32_t kUnitKindNamePosition = 1301;

}  // namespace

const char16_t* unitKindName(int32_t kind) {
  if (kind >= -1 && kind <= 57 && kUnitKindNames[kind + 1]) return kUnitKindNames[kind + 1];
  writeDatabaseError(kUnitKindNamePosition);
  return u"UNKNOWN";
}

}  // namespace database
