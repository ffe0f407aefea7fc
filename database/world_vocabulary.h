#pragma once
// Words of the level-description language, the dungeon files, walls.txt
// and the unit files, turned into the numbers the world builder stores.
// Each converter is a pure function of its word (case is ignored, the first
// listed match wins); a word outside its list writes the database error line
// and gives the converter's fallback. Values written in hexadecimal in the
// lists are flag sets meant to be ORed.
#include <cstdint>

namespace database {

// Wear levels of surfaces; the same seven levels select the unit-file
// texture keywords ancienttexture to treasuretexture.
int32_t wearFromName(const char16_t* name);
// Room-style finish and alignment words.
int32_t qualityFromName(const char16_t* name);
int32_t alignmentFromName(const char16_t* name);
// Room purposes and room types; both write through out and return it.
int32_t& roomPurposeFromName(int32_t& out, const char16_t* name);
int32_t& roomTypeFromName(int32_t& out, const char16_t* name);
// Room-style words.
int32_t floorStyleFromName(const char16_t* name);
int32_t skyFromName(const char16_t* name);
int32_t ceilingStyleFromName(const char16_t* name);
// Portal, panel and transition directions: negative codes, -8 invalid.
int32_t directionFromName(const char16_t* name);
// Where an object may stand (flags); writes through out and returns it.
int32_t& placementFromName(int32_t& out, const char16_t* name);
int32_t columnLayoutFromName(const char16_t* name);
int32_t columnStyleFromName(const char16_t* name);
int32_t columnCapitalFromName(const char16_t* name);
int32_t columnBaseFromName(const char16_t* name);  // the capital's words and values
int32_t entryAlignmentFromName(const char16_t* name);
int32_t orientationFromName(const char16_t* name);
int32_t shapeFromName(const char16_t* name);
int32_t crenellationFromName(const char16_t* name);
// Notify states of the script builtin that sets a quest's state.
int32_t questStateFromName(const char16_t* name);
// Trim statements and channel blocks.
int32_t trimPlacementFromName(const char16_t* name);
int32_t trimProfileFromName(const char16_t* name);
int32_t channelAlignmentFromName(const char16_t* name);
int32_t channelStyleFromName(const char16_t* name);
int32_t waterStyleFromName(const char16_t* name);
// Wall-panel sections, wall openings, the terrain of a locale.
int32_t panelTypeFromName(const char16_t* name);
int32_t openingStyleFromName(const char16_t* name);
int32_t terrainTypeFromName(const char16_t* name);
// Area kinds, a flag each; an unknown word gives the dungeonStronghold flag.
int32_t areaFromName(const char16_t* name);
// Index into the wall construction table of walls.txt.
int32_t constructionStyleFromName(const char16_t* name);

}  // namespace database
