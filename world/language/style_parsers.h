#pragma once
// The statements that describe how a room looks: room-style statements
// (keyword "=" value ";"), trim blocks and channel blocks. The file readers
// find the blocks and call these for each statement; the room builder later
// applies the values by their codes.
#include <cstdint>

#include "world/language/keyword_table.h"
#include "world/language/style_block.h"
#include "world/language/token_reader.h"

namespace world {

// Codes of the trim and channel statements.
inline constexpr uint32_t kFirstTrimCode = 81;
inline constexpr uint32_t kLastTrimCode = 128;
inline constexpr uint32_t kFirstChannelCode = 129;
inline constexpr uint32_t kLastChannelCode = 136;

// Keywords 82 to 156 start room-style statements.
inline bool isRoomStyleKeyword(int32_t keyword) { return keyword >= kKwStartStory && keyword <= kKwWallTopmaterial; }

// One statement; the reader's current token is its keyword. Appends a value
// to the block's params once the "=" is read, resynchronises at the
// statement's ";" after any error, and always returns true.
bool parseRoomStyle(TokenReader& reader, StyleBlock& block);
// placement "{" { attribute "=" value ";" } "}", after the word "trim".
// False on a token it cannot get past; true at "}" or the end of the file.
bool parseTrimBlock(TokenReader& reader, StyleBlock& block);
// "{" { attribute "=" value ";" } "}", after the word "channel". The same results.
bool parseChannelBlock(TokenReader& reader, StyleBlock& block);

}  // namespace world
