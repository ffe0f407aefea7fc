/*
 * Reads a level description token by token with two small state machines. loadLevelDescription
 * handles the file's blocks and hands the startup block to parseStartupBlock, which shares its
 * reader and so leaves it just behind the last token it took. Results go straight into the
 * generator. A bad statement is reported and skipped up to a semicolon, and the values read before
 * it stay.
 */
#include "world/levels/level_description.h"

#include "core/error_report.h"
#include "core/text_stream.h"
#include "world/effects/room_ambience.h"
#include "world/language/keyword_table.h"
#include "world/language/style_parsers.h"
#include "world/levels/level_generator.h"
#include "world/registry/data_file_names.h"

namespace world {

namespace {

bool isInteger(const TokenReader& reader) { return reader.type == core::kTokenInteger; }
bool isText(const TokenReader& reader) { return reader.type == core::kTokenWord; }

// A value statement: "=" then the value, then state 1000 up to its ";".
enum class Startup { kKeyword, kEquals, kValue, kSkip };

}  // namespace

bool parseStartupBlock(LevelGenerator& generator, TokenReader& reader) {
  if (!reader.next()) return true;
  if (!reader.isKeyword(kKwOpenBrace)) {
    reader.error(u"expected '{' - '%s'", reader.text);
    return false;
  }
  // The state says which token comes next; keyword and expected carry the current statement from
  // its first token to its value.
  Startup state = Startup::kKeyword;
  int32_t keyword = -1;
  const char16_t* expected = u"";
  while (reader.next()) {
    switch (state) {
      case Startup::kKeyword:
        if (reader.isKeyword(kKwCloseBrace)) return true;
        // Tokens of other types become -1, which no case matches, so they end in the default
        // branch and abandon the block.
        keyword = reader.type == core::kTokenKeyword ? reader.id : -1;
        switch (keyword) {
          case kKwMetersX: expected = u"expected x meters: '%s'"; break;
          case kKwMetersZ: expected = u"expected z meters: '%s'"; break;
          case kKwEntryText: expected = u"expected text: '%s'"; break;
          case kKwMusic: expected = u"expected music: '%s'"; break;
          case kKwLevels: expected = u"expected number of levels: '%s'"; break;
          default: reader.error(u"'%s'", reader.text); return false;
        }
        state = Startup::kEquals;
        break;
      case Startup::kEquals:
        if (reader.isKeyword(kKwEquals)) {
          state = Startup::kValue;
        } else {
          reader.error(expected, reader.text);
          // With no equals sign the value is never looked at; the rest of the statement is passed
          // over.
          state = Startup::kSkip;
        }
        break;
      case Startup::kValue: {
        const bool text = keyword == kKwEntryText || keyword == kKwMusic;
        // The type is checked before anything is stored, so a mistyped value is reported and the
        // field keeps what it had.
        if (text ? !isText(reader) : !isInteger(reader)) {
          reader.error(expected, reader.text);
        } else if (keyword == kKwMetersX) {
          generator.metersX = core::decimalTextToInt(reader.text);
        } else if (keyword == kKwMetersZ) {
          generator.metersZ = core::decimalTextToInt(reader.text);
        } else if (keyword == kKwLevels) {
          generator.levelCount = core::decimalTextToInt(reader.text);
        } else if (keyword == kKwEntryText) {
          generator.entryText = std::u16string(reader.text);
        } else {
          generator.musicSoundSet = roomSoundServices().findOrAddSoundSet(reader.text);
        }
        state = Startup::kSkip;
        break;
      }
      // Serves both the normal end of a statement and the recovery after an error: each token
      // before the semicolon is reported.
      case Startup::kSkip:
        if (reader.isKeyword(kKwSemicolon)) {
          state = Startup::kKeyword;
        } else {
          reader.error(u"expected ';': '%s'", reader.text);
        }
        break;
    }
  }
  return true;
}

void loadLevelDescription(LevelGenerator& generator, const char16_t* fileName) {
  if (generator.loaded()) return;
  core::TextStream* stream = openDungeonDataFile(fileName);
  if (!stream) {
    core::showErrorBox(u"Unable to find file '%s'", fileName ? fileName : u"");
    return;
  }
  beginLevelTokens(*stream);
  TokenReader reader(*stream, fileName);
  enum { kTop = 0, kRoomsOpen = 1, kRooms = 2, kPortalsOpen = 3, kPortals = 4, kSkip = 1000 };
  int state = kTop;
  // After the next semicolon, reading resumes at the top level, whichever state the error came
  // from.
  const auto bad = [&] {
    reader.error(u"'%s'", reader.text);
    state = kSkip;
  };
  while (reader.next()) {
    const bool style = reader.type == core::kTokenKeyword && isRoomStyleKeyword(reader.id);
    switch (state) {
      case kTop:
        if (reader.isKeyword(kKwRooms)) {
          state = kRoomsOpen;
        } else if (reader.isKeyword(kKwStartup)) {
          // The result is not used: either way this loop reads on from the token after the last
          // one the block took.
          parseStartupBlock(generator, reader);
        } else if (reader.isKeyword(kKwPortals)) {
          state = kPortalsOpen;
        } else {
          bad();
        }
        break;
      case kRoomsOpen:
      case kPortalsOpen:
        if (reader.isKeyword(kKwOpenBrace)) {
          state = state == kRoomsOpen ? kRooms : kPortals;
        } else {
          bad();
        }
        break;
      case kRooms:
      case kPortals:
        if (style) {
          // Rooms statements land in the generator itself, which is a style block by inheritance;
          // portals statements go to its separate member.
          parseRoomStyle(reader, state == kRooms ? static_cast<StyleBlock&>(generator) : generator.portalStyles);
        } else if (reader.isKeyword(kKwCloseBrace)) {
          state = kTop;
        } else {
          bad();
        }
        break;
      default:
        if (reader.isKeyword(kKwSemicolon)) {
          state = kTop;
        } else {
          reader.error(u"expected ';': '%s'", reader.text);
        }
        break;
    }
  }
  stream->closeFileStream();
  // Set even when statements were rejected, so a file with errors is read and reported once. Only
  // the early return for a missing file leaves the generator unloaded.
  generator.setLoaded();
}

}  // namespace world
