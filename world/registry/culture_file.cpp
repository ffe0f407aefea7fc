/*
 * Reads a culture's style file into its record and lays the door styles on wall openings.
 * readCultureFile opens the stream, empties both style blocks and runs readCultureStatements,
 * which moves through the sections token by token. Room styles and trims go into the record itself
 * and door styles into its doors block, from which applyCultureDoors later takes them. A completed
 * read sets the loaded flag, and further calls return at once.
 */
#include "world/registry/culture_file.h"

#include "core/error_report.h"
#include "world/language/keyword_table.h"
#include "world/language/style_parsers.h"
#include "world/language/token_reader.h"
#include "world/plan/opening_params.h"
#include "world/registry/data_file_names.h"

namespace world {

namespace {

// The two Open states wait for the brace after a section keyword. A closing brace leads back to
// kTop, so sections may come in either order and may repeat.
enum class Section { kTop, kRoomsOpen, kRooms, kDoorsOpen, kDoors };

// False at the first token that fits nothing, after its message.
bool readCultureStatements(TokenReader& reader, CultureRecord& culture) {
  Section section = Section::kTop;
  while (reader.next()) {
    switch (section) {
      case Section::kTop:
        if (reader.isKeyword(kKwRooms)) {
          section = Section::kRoomsOpen;
        } else if (reader.isKeyword(kKwPortals)) {
          section = Section::kDoorsOpen;
        } else {
          reader.error(u"invalid culture section:%s", reader.text);
          return false;
        }
        break;
      case Section::kRoomsOpen:
        if (!reader.isKeyword(kKwOpenBrace)) {
          reader.error(u"culture rooms section:%s", reader.text);
          return false;
        }
        section = Section::kRooms;
        break;
      case Section::kRooms:
        if (reader.type == core::kTokenKeyword && isRoomStyleKeyword(reader.id)) {
          parseRoomStyle(reader, culture);
        } else if (reader.isKeyword(kKwTrim)) {
          if (!parseTrimBlock(reader, culture)) return false;
        } else if (reader.isKeyword(kKwCloseBrace)) {
          section = Section::kTop;
        } else {
          reader.error(u"unknown culture rooms entry:%s", reader.text);
          return false;
        }
        break;
      case Section::kDoorsOpen:
        if (!reader.isKeyword(kKwOpenBrace)) {
          reader.error(u"invalid doors section:%s", reader.text);
          return false;
        }
        section = Section::kDoors;
        break;
      case Section::kDoors:
        // Takes the same style keywords as the rooms section but stores them in culture.doors; a
        // trim block is refused here.
        if (reader.type == core::kTokenKeyword && isRoomStyleKeyword(reader.id)) {
          parseRoomStyle(reader, culture.doors);
        } else if (reader.isKeyword(kKwCloseBrace)) {
          section = Section::kTop;
        } else {
          reader.error(u"unknown culture doors entry:%s", reader.text);
          return false;
        }
        break;
    }
  }
  return true;
}

}  // namespace

bool readCultureFile(CultureRecord& culture) {
  if (culture.loaded) return true;
  core::TextStream* stream = openDungeonDataFile(culture.cultureFile.c_str());
  // This return comes before the blocks are cleared, so a missing file leaves the record
  // unchanged.
  if (!stream) {
    core::showErrorBox(u"Unable to find file '%s'", culture.cultureFile.c_str());
    return false;
  }
  // An earlier read that stopped on an error left what it had read; a read
  // from the start begins empty, so that nothing is stored twice.
  culture.clearStyleBlock();
  culture.doors.clearStyleBlock();
  beginLevelTokens(*stream);
  TokenReader reader(*stream, culture.cultureFile.c_str());
  // The result is held so that the stream is closed after a failed read as well.
  const bool complete = readCultureStatements(reader, culture);
  stream->closeFileStream();
  // After an error the flag stays unset, and the next call reads the file again from its start.
  if (complete) culture.loaded = 1;
  return complete;
}

// Searches the record's own block only; door styles are not found through this.
ParamValue* cultureRoomParam(const CultureRecord& culture, uint32_t code) { return culture.findStyleParam(code); }

void applyCultureDoors(const CultureRecord& culture, WallOpening& opening) {
  applyOpeningParams(culture.doors, opening);
}

}  // namespace world
