#pragma once
// Culture files: the named sets of style parameters that give the rooms and
// doorways of a zone or area their common look. A culture's file is read the
// first time the culture is looked up by name.
#include <cstdint>

#include "world/language/param_value.h"
#include "world/registry/dungeon_registry.h"

namespace world {

struct WallOpening;

// Reads the culture's file unless it is loaded; true when it is loaded (now
// or before). A read that stops on an error leaves the culture unloaded, to
// be read again at its next lookup.
bool readCultureFile(CultureRecord& culture);

// The first value of the culture's room parameters with that code; null when absent.
ParamValue* cultureRoomParam(const CultureRecord& culture, uint32_t code);

// The statements of the culture's doors block, applied to an opening.
void applyCultureDoors(const CultureRecord& culture, WallOpening& opening);

}  // namespace world
