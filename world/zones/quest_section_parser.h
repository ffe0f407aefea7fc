#pragma once
// The reader of a dungeon file's "quest" sections. Each parser starts after
// its keyword; errors are reported and read past to the next ";", and the
// end of the file inside any of them answers true.
#include "world/language/token_reader.h"
#include "world/registry/dungeon_registry.h"
#include "world/zones/quest_section.h"

namespace world {

// name "{" { "instigator" "=" unit ";" | description | quest | caveat } "}".
// The section joins the zone's list before anything is read.
bool parseQuestSection(TokenReader& reader, DungeonDefinition& zone);
// "{" { list-word "{" items "}" } "}"; the record joins the quest first.
bool parseQuestDescription(TokenReader& reader, QuestSection& quest);
bool parseQuestPhrase(TokenReader& reader, QuestSection& quest);
bool parseQuestCaveat(TokenReader& reader, QuestSection& quest);

}  // namespace world
