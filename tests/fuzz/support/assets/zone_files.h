#pragma once
// The fixed dungeon.txt and files the locale and dungeon-file harnesses
// read around their input: a culture, zones to refer to and an area.
namespace fuzz {

// Writes dungeon.txt, "stone.cul", "hall.dun" and "north.dun" once for the
// run. dungeon.txt declares the culture "stone", the zones "fuzzed"
// ("fuzzed.dun"), "hall" and "north", the area rAskoCrypt and the locale
// "fuzzed" ("fuzzed.loc").
void provideZoneFiles();

}  // namespace fuzz
