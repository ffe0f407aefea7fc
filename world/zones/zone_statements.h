#pragma once
// The statements and sections of a dungeon file that tie a zone to units
// and to the game flow: placements, controls, room hooks and help texts in
// room and portal sections, and the quest, mobs and drops sections at the
// top level. They come with their own readers; until then each is read
// past without a message and nothing of it is kept.
#include "world/language/token_reader.h"

namespace world {

// After its keyword: every token up to and including the statement's ";".
void skipZoneStatement(TokenReader& reader);
// After its keyword: every token up to and including the "}" that closes
// the section's first "{"; a ";" before any "{" ends it as well.
void skipZoneSection(TokenReader& reader);

}  // namespace world
