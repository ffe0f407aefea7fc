#pragma once
// The names units show the player, composed from an item's affixes, and
// an item's tooltip.
#include <cstddef>
#include <cstdint>

namespace units {

class Unit;

// Affix slots 1..7 as a name reads them: prefixes 1, 2, 3, 5, 4, then the
// suffixes 6 and 7.
inline constexpr int32_t kPrefixAffixOrder[5] = {0, 1, 2, 4, 3};

// The short name (cursor, overlays, panels); nothing for an unselectable
// unit outside the editor.
void itemName(const Unit* unit, char16_t* out, size_t capacity);
// The tooltip; with nameOnly just the long name and its line feed.
void describeItem(const Unit& item, char16_t* out, size_t capacity, bool nameOnly);

}  // namespace units
