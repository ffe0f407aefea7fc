/*
 * Holds the area-type records in the order of their flag bits and finds the first one whose flag
 * is set in a given word.
 */
#include "world/registry/area_types.h"

namespace world {

// Record i has the flag 0x2 << i; the lookup's result for mixed flags depends on this order.
const AreaType kAreaTypes[kAreaTypeCount] = {
    {0x2, 1, 5, u"FIELD", 1},
    {0x4, 2, 6, u"HOUSE", 0},
    {0x8, 2, 6, u"MERCHANT", 0},
    {0x10, 2, 6, u"INN", 0},
    {0x20, 2, 7, u"CHAPEL", 0},
    {0x40, 2, 1, u"BARN", 0},
    {0x80, 2, 7, u"THRONE", 0},
    {0x100, 2, 6, u"NOBLEHOUSE", 0},
    {0x200, 2, 7, u"CATHEDRAL", 0},
    {0x400, 2, 4, u"CASTLE", 0},
    {0x800, 2, 3, u"KEEP", 0},
    {0x1000, 2, 9, u"SEWER", 0},
    {0x2000, 3, 2, u"CELLAR", 0},
    {0x4000, 3, 2, u"CAVE", 0},
    {0x8000, 3, 2, u"MINE", 0},
    {0x10000, 3, 3, u"DUNGEONTOMB", 0},
    {0x20000, 3, 3, u"DUNGEONTREASURY", 0},
    {0x40000, 3, 3, u"DUNGEON PRISON", 0},
    {0x80000, 3, 3, u"DUNGEONTEMPLE", 0},
    {0x100000, 3, 3, u"DUNGEONWIZARDIC", 0},
    {0x200000, 3, 3, u"DUNGEONHIVE", 0},
    {0x400000, 3, 3, u"DUNGEONSTRONGHOLD", 0},
    {0x800000, 3, 3, u"DUNGEONBURIEDCITY", 0},
    {0x1000000, 3, 3, u"DUNGEONMAUSOLEUM", 0},
};

const AreaType* areaTypeOfFlags(uint32_t flags) {
  // The table runs from the lowest bit upwards, one bit a record.
  for (const AreaType& type : kAreaTypes) {
    // For 0x5000, which holds 0x1000 and 0x4000, the SEWER record is returned.
    if (flags & type.flag) return &type;
  }
  // Chosen by position, so a record inserted earlier would change this fallback.
  return &kAreaTypes[21];
}

}  // namespace world
