#pragma once
// The statements of room and portal sections that tie a zone to units and
// to the game flow: object placements, controls, room hooks and help texts.
// Each starts after its keyword and stops at its closing ")", before the
// statement's ";". False ends the whole room or portal section; the end of
// the file inside a statement answers true.
#include <cstdint>

#include "world/language/placement_entry.h"
#include "world/language/style_block.h"
#include "world/language/token_reader.h"

namespace world {

// "(" unit "," placement "," chance [ "," "vector" position
// [ "," "vector" rotation [ "," script-id ] ] ] ")".
bool parsePlaceStatement(TokenReader& reader, PlacementEntry& entry);
// "(" control "," target ")" for one target, "(" control "," target ","
// target ")" for two. The triple joins the block before the ")" is read.
bool parseControlStatement(TokenReader& reader, StyleBlock& block, int32_t targets);
// "(" hook-name ")": the hook's index, -1 until a name is found.
bool parseTriggerStatement(TokenReader& reader, int32_t& hookIndex);
// "(" help-name ")": the help entry's index, -1 until a name is found.
bool parseHelpSignalStatement(TokenReader& reader, int32_t& helpIndex);

}  // namespace world
