/*
 * Creates locale descriptions and fills them from the files their locale records name.
 * createLocaleDescription registers an entry under a new id without opening a file;
 * parseDungeonDescription reads the file later, and sets the tag once the read is complete. Room
 * statements go into the description's own style block and portal statements into portalParams.
 * Culture, zone and area names are turned into registry indexes as they are read, so dungeon.txt
 * must have been read before.
 */
#include "world/registry/locale_description.h"

#include "core/error_report.h"
#include "core/text_helpers.h"
#include "database/world_vocabulary.h"
#include "world/language/keyword_table.h"
#include "world/language/style_parsers.h"
#include "world/language/token_reader.h"
#include "world/registry/data_file_names.h"
#include "world/registry/dungeon_registry.h"

namespace world {

namespace {

// What a read fills, as a new description has it.
void clearDescriptionContents(LocaleDescription& description) {
  description.clearStyleBlock();
  description.portalParams.clearStyleBlock();
  description.cultureIndex = -1;
  description.zoneIndex = -1;
  description.areaIndex = -1;
  description.terrainType = 1;
}

// "{" room-style statements "}"; false at a token it cannot take.
bool readStyleStatements(TokenReader& reader, StyleBlock& block, const char16_t* refusal) {
  // The end of the file is not an error here or inside the braces. It gives true, and the caller's
  // loop then ends the read as complete.
  if (!reader.next()) return true;
  if (!reader.isKeyword(kKwOpenBrace)) {
    reader.error(u"expected '{'");
    return false;
  }
  while (reader.next()) {
    if (reader.isKeyword(kKwCloseBrace)) return true;
    if (reader.type != core::kTokenKeyword || !isRoomStyleKeyword(reader.id)) {
      reader.error(refusal);
      return false;
    }
    // The keyword has been consumed, and the parser takes the rest of the statement from the same
    // reader. Its failure stops the whole description, not just this block.
    if (!parseRoomStyle(reader, block)) return false;
  }
  return true;
}

// "{" "}": the block must be empty. Reading goes on after either error.
void readContains(TokenReader& reader) {
  if (!reader.next()) return;
  if (!reader.isKeyword(kKwOpenBrace)) {
    reader.error(u"expected '{': '%s'", reader.text);
    return;
  }
  if (!reader.next()) return;
  if (!reader.isKeyword(kKwCloseBrace)) reader.error(u"expected '%s'", reader.text);
}

// A name after culture, parentZone or parentArea, looked up; -2 after the
// error that stops the reading, -3 at the end of the file.
int32_t readIndex(TokenReader& reader, int32_t (*find)(const char16_t*), const char16_t* notAWord,
                  const char16_t* unknown) {
  if (!reader.next()) return -3;
  if (!reader.isWord()) {
    reader.error(notAWord);
    return -2;
  }
  // With findCultureIndex this step also reads the culture's file. A culture whose file fails
  // still has an index and is accepted here.
  const int32_t index = find(reader.text);
  if (index < 0) {
    reader.error(unknown);
    return -2;
  }
  return index;
}

// The statements to the end of the file; false at an error that stops it.
bool readDescription(TokenReader& reader, LocaleDescription& description) {
  // Set after statements that assign a name. The braced blocks do not set it, so a semicolon
  // behind their closing brace would reach the default case and be reported.
  bool awaitingSemicolon = false;
  while (reader.next()) {
    if (awaitingSemicolon) {
      if (reader.isKeyword(kKwSemicolon)) {
        awaitingSemicolon = false;
      } else {
        // The unexpected token is dropped and the wait goes on, so a statement that follows a
        // forgotten semicolon is reported token by token up to the next one.
        reader.error(u"expected ';': '%s'", reader.text);
      }
      continue;
    }
    int32_t* target = nullptr;
    int32_t index = -1;
    // Tokens that are not keywords are mapped to -1, so their id cannot select a statement by
    // chance and they fall to the default case.
    switch (reader.type == core::kTokenKeyword ? reader.id : -1) {
      case kKwCulture:
        target = &description.cultureIndex;
        index = readIndex(reader, findCultureIndex, u"expected culture", u"invalid culture");
        break;
      case kKwParentZone:
        target = &description.zoneIndex;
        index = readIndex(reader, findZoneIndex, u"expected zone", u"invalid dungeon zone");
        break;
      case kKwParentArea:
        target = &description.areaIndex;
        index = readIndex(reader, findAreaIndex, u"expected area", u"invalid area");
        break;
      case kKwTerrainType:
        if (!reader.next()) return true;
        if (reader.isWord()) {
          description.terrainType = static_cast<uint32_t>(database::terrainTypeFromName(reader.text));
        } else {
          reader.error(u"expected terrain type or random");
          // For "terrainType ;" the semicolon has just been consumed, so there is none left to
          // wait for. The break leaves the switch before the flag is set.
          if (reader.isKeyword(kKwSemicolon)) break;
        }
        awaitingSemicolon = true;
        break;
      case kKwRooms:
        if (!readStyleStatements(reader, description, u"expected room parameter")) return false;
        break;
      case kKwPortals:
        if (!readStyleStatements(reader, description.portalParams, u"expected portal parameter")) return false;
        break;
      case kKwContains: readContains(reader); break;
      default: reader.error(u"'%s'", reader.text); break;
    }
    // Just the three name statements set a target. The others have done their work inside the
    // switch.
    if (!target) continue;
    // The file ended after the keyword, so the field keeps its -1 and the read still counts as
    // complete.
    if (index == -3) return true;
    if (index == -2) return false;
    *target = index;
    awaitingSemicolon = true;
  }
  return true;
}

}  // namespace

uint32_t createLocaleDescription(int32_t localeIndex) {
  auto& registry = gDungeonRegistry();
  auto* description = new LocaleDescription;
  description->id = nextLocaleDescriptionId();
  description->localeIndex = localeIndex;
  // A negative index or one past the list gives no record. The description is created and
  // registered all the same, without names copied from a locale.
  if (const LocaleRecord* locale =
          localeIndex >= 0 ? core::ptrArrayAt(registry.locales, static_cast<uint32_t>(localeIndex)) : nullptr) {
    core::copyText(description->name, LocaleDescription::kNameUnits, locale->name.c_str());
    core::copyText(description->displayName, LocaleDescription::kNameUnits, locale->displayName.c_str());
  }
  // The table holds the pointer from here on, and clearLocaleDescriptions deletes it. Callers keep
  // the id and look the description up again.
  core::hashTableInsert(registry.descriptions, description->id, description);
  return description->id;
}

bool parseDungeonDescription(LocaleDescription& description) {
  if (description.loaded()) return true;
  const LocaleRecord* locale =
      description.localeIndex >= 0
          ? core::ptrArrayAt(gDungeonRegistry().locales, static_cast<uint32_t>(description.localeIndex))
          : nullptr;
  const char16_t* file = locale ? locale->descriptionFile.c_str() : u"";
  core::TextStream* stream = openDungeonDataFile(file);
  if (!stream) {
    core::showErrorBox(u"Unable to find file '%s'", file);
    return false;
  }
  // An earlier read that stopped on an error may have filled part of the description. Clearing it
  // keeps those statements from being added a second time, while the id, locale index and names
  // stay as they were created.
  clearDescriptionContents(description);
  beginLevelTokens(*stream);
  TokenReader reader(*stream, file);
  const bool complete = readDescription(reader, description);
  stream->closeFileStream();
  // Set just for a complete read, after the stream has been closed on either outcome. A
  // description whose read stopped early keeps its partial contents until the next attempt clears
  // them.
  if (complete) description.tag = 1;
  return complete;
}

}  // namespace world
