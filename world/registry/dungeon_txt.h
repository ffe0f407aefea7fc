#pragma once
// The reader of dungeon.txt, the file of zone, area, locale and culture
// declarations and of the starting and attract-mode choices. Its messages
// have literal forms of their own rather than the language's common
// "<file>(<line>): error - " form.
#include "world/language/token_reader.h"

namespace world {

// Reads dungeon.txt into the registry. False when the file cannot be opened
// (the file layer reports it) or a zone name is declared twice, which ends
// the read there; true after the whole file.
bool readDungeonTxt();

// One statement each, after its keyword, up to and including its ";". False
// as soon as a token is refused; the reader then goes on with the next token.
bool parseAreaStatement(TokenReader& reader);
bool parseLocaleStatement(TokenReader& reader);
bool parseCultureStatement(TokenReader& reader);

}  // namespace world
