#pragma once
// File names read from data (zone, locale, culture and mesh files) name a
// file of their own folder or archive, nothing else: a name holding "/",
// "\", ":" or ".." is refused with a line that says so and is then treated
// as a missing file, so data can never open a file outside its folder.
#include "core/game_file_system.h"
#include "core/text_stream.h"

namespace world {

// Not null, not empty, and without "/", "\", ":" or "..".
bool isBareDataFileName(const char16_t* name);

// The dungeon folder's file for a name read from data; null (after the
// refusal line or the file layer's own line) when it cannot be opened.
core::TextStream* openDungeonDataFile(const char16_t* name);
// The mesh folder's file; a refused name gives a reference to no file.
core::DataFileRef* findMeshDataFile(const char16_t* name);

}  // namespace world
