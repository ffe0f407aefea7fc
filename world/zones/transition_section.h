#pragma once
// The "roomtransitions" section of a dungeon file: the zone's start room and
// the rules that choose the definition of each new room.
#include "world/language/token_reader.h"
#include "world/registry/dungeon_registry.h"

namespace world {

// Where the top level of the file goes on once the section's reader returns.
enum class TransitionSectionEnd {
  kTop,          // the next token is a top-level statement
  kSkip,         // a rule was refused: wait for the ";" that ends it
  kRestIgnored,  // the section closed: the rest of the file is read past
  kStopped,      // a target list failed: the file's reading stops, unloaded
};

// After the keyword "roomtransitions". Rules join the zone's list in file
// order; a rule refused part-way stays in the list as far as it was read.
TransitionSectionEnd readTransitionSection(TokenReader& reader, DungeonDefinition& zone);

}  // namespace world
