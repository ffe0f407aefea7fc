#pragma once
// The "mobs" and "drops" sections of a dungeon file: read and checked word
// by word, their contents not kept. Each starts after its keyword; the end
// of the file inside one answers true.
#include "world/language/token_reader.h"

namespace world {

// "{" { rank "(" unit "," weight ")" ";" } "}". False for a unit name no
// unit type has; every other error is reported and read past to its ";".
bool parseMobsSection(TokenReader& reader);
// "{" { table-word "{" drop-table "}" } "}".
bool parseDropsSection(TokenReader& reader);
// The statements of one drop table, after its "{", up to its "}".
bool parseDropTable(TokenReader& reader);

}  // namespace world
