#pragma once
// Level description files: every generated area names one. Its rooms block
// styles every room the area's generator builds, its portals block every
// exit, and its startup block gives the area's size, level count, entry
// text and music. Read once, right after the generator is made.
#include "world/language/token_reader.h"

namespace world {

class LevelGenerator;

// Reads the dungeon folder's file into the generator unless it is loaded.
// A missing file is reported and leaves it unloaded, to be tried again.
void loadLevelDescription(LevelGenerator& generator, const char16_t* fileName);

// One startup block from its "{" to its "}". True at the "}" or the end of
// the file; false when a missing "{" or an unknown keyword abandons it.
bool parseStartupBlock(LevelGenerator& generator, TokenReader& reader);

}  // namespace world
