#pragma once
// Entering a locale: its description read once, the locale's dungeon
// instance found or made, made current, its entry room built on the first
// visit and the player's units moved into it.
#include <cstdint>

namespace world {

class DungeonInstance;

// Makes the named locale current; nothing when it is current already
// (letter case ignored). A name no locale declares is reported and the
// player stays where they are.
void enterLocaleByName(const char16_t* name);
// Makes the description with that id current and switches to its
// instance. An entry that fails (an area kind without a level generator,
// an entry room that cannot be built) is reported and leaves the current
// locale and instance as they were.
void enterLocale(uint32_t descriptionId);

// The instance made for that description, else a new one set up for the
// zone or the area; its id, which is also its index in the instance table.
int32_t createDungeonInstance(int32_t zoneIndex, int32_t cultureIndex, int32_t areaIndex, uint32_t descriptionId);
// The area (with the level generator for its kind), the zone and the two
// names, each cut to 95 characters; an empty name leaves the field.
void setUpDungeonInstance(DungeonInstance& instance, int32_t zoneIndex, const char16_t* name,
                          const char16_t* displayName, int32_t areaIndex);
// Makes the instance current, builds its entry room on the first visit and
// moves the player's units into it; the current index afterwards. When its
// entry room cannot be built, a current instance is kept (with a report)
// and nobody moves.
int32_t switchToDungeon(int32_t index);

// The index of the first instance with that name (not empty; letter case
// ignored), else -1.
int32_t findDungeonByName(const char16_t* name);

}  // namespace world
