/*
 * Turns a zone's dungeon file into its room definitions, random zones, quests and transitions, and
 * finds the definition behind a room. loadDungeonFile empties the zone, then readTopLevel pulls
 * tokens from one TokenReader and passes it to the parser for the section a keyword opens; the
 * parsers take their tokens from that same reader. The lookups answer null for a negative index,
 * so callers test the pointer instead of the index.
 */
#include "world/zones/dungeon_file.h"

#include "core/error_report.h"
#include "world/language/keyword_table.h"
#include "world/registry/data_file_names.h"
#include "world/rooms/room.h"
#include "world/zones/mobs_drops_sections.h"
#include "world/zones/quest_section.h"
#include "world/zones/quest_section_parser.h"
#include "world/zones/room_sections.h"
#include "world/zones/transition_rule.h"
#include "world/zones/transition_section.h"
#include "world/zones/zone_room_builder.h"

namespace world {

namespace {

// What a read of the file fills. A read after one that stopped starts from
// here again.
void clearDungeonFileContents(DungeonDefinition& zone) {
  freeTransitionRules(zone);
  freeQuestSections(zone);
  // The array holds plain pointers the zone owns, so the definitions go before the storage that
  // lists them.
  for (uint32_t k = 0; k < zone.roomDefinitions.count; ++k) delete zone.roomDefinitions.items[k];
  core::freeArrayStorage(zone.roomDefinitions);
  core::freeArrayStorage(zone.randomZones);
  zone.startRoom = -1;
}

enum class Top { kTop, kSkip, kRestIgnored };

// The top-level statements to the end of the file; false when the
// transition section stops the reading.
bool readTopLevel(TokenReader& reader, DungeonDefinition& zone) {
  Top state = Top::kTop;
  while (reader.next()) {
    // Takes the remaining tokens without looking at them and still ends in true, so the zone
    // counts as loaded.
    if (state == Top::kRestIgnored) continue;
    if (state == Top::kSkip) {
      // The first ";" ends the skip, whatever braces surround it; what follows is read as a
      // top-level statement again.
      if (reader.isKeyword(kKwSemicolon)) {
        state = Top::kTop;
      } else {
        reader.invalidLine();
      }
      continue;
    }
    if (reader.type != core::kTokenKeyword) {
      reader.invalidLine();
      state = Top::kSkip;
      continue;
    }
    switch (reader.id) {
      case kKwSemicolon: break;
      case kKwRoom:
      case kKwRoom2: parseRoomSection(reader, zone); break;
      case kKwZoneRandom: parseZoneRandomSection(reader, zone); break;
      case kKwQuest: parseQuestSection(reader, zone); break;
      case kKwMobs: parseMobsSection(reader); break;
      case kKwDrops: parseDropsSection(reader); break;
      case kKwRoomtransitions:
        switch (readTransitionSection(reader, zone)) {
          case TransitionSectionEnd::kTop: break;
          case TransitionSectionEnd::kSkip: state = Top::kSkip; break;
          case TransitionSectionEnd::kRestIgnored: state = Top::kRestIgnored; break;
          case TransitionSectionEnd::kStopped: return false;
        }
        break;
      default:
        reader.invalidLine();
        state = Top::kSkip;
        break;
    }
  }
  return true;
}

const DungeonDefinition* zoneOf(const Room& room) {
  if (room.plan.zoneIndex < 0) return nullptr;
  return core::ptrArrayAt(gDungeonRegistry().zones, static_cast<uint32_t>(room.plan.zoneIndex));
}

}  // namespace

bool loadDungeonFile(DungeonDefinition& zone) {
  if (zone.loaded) return true;
  core::TextStream* stream = openDungeonDataFile(zone.fileName.c_str());
  if (!stream) {
    core::showErrorBox(u"Error. Unable to find dungeon file '%s'", zone.fileName.c_str());
    return false;
  }
  // Cleared after the open, so a file that can't be found leaves the zone as it was, and before
  // the read, so entries left by a stopped read aren't stored twice.
  clearDungeonFileContents(zone);
  beginLevelTokens(*stream);
  TokenReader reader(*stream, zone.fileName.c_str());
  const bool complete = readTopLevel(reader, zone);
  stream->closeFileStream();
  if (complete) zone.loaded = 1;
  return complete;
}

// Steps through the list a token at a time. After a name, good or bad, kSkip waits for the ";", so
// an entry needs one before the closing brace: a "}" met there is reported, not taken as the end.
// An undeclared zone is reported and left out while the list goes on; a zone named twice is added
// twice. End of file also answers true.
bool parseZoneRandomSection(TokenReader& reader, DungeonDefinition& zone) {
  enum class Step { kOpen, kList, kName, kSkip } step = Step::kOpen;
  while (reader.next()) {
    switch (step) {
      case Step::kOpen:
        if (reader.isKeyword(kKwOpenBrace)) {
          step = Step::kList;
        } else {
          reader.error(u"expected '{'");
          step = Step::kSkip;
        }
        break;
      case Step::kList:
        if (reader.isKeyword(kKwCloseBrace)) return true;
        if (reader.isKeyword(kKwZone)) {
          step = Step::kName;
        } else {
          reader.error(u"expected zone or '}'");
          step = Step::kSkip;
        }
        break;
      case Step::kName:
        if (!reader.isWord()) {
          reader.error(u"expected zone name");
        } else if (const int32_t index = findZoneIndex(reader.text); index < 0) {
          reader.error(u"zone '%s' not declared", reader.text);
        } else {
          core::appendToArray(zone.randomZones, index);
        }
        step = Step::kSkip;
        break;
      case Step::kSkip:
        if (reader.isKeyword(kKwSemicolon)) {
          step = Step::kList;
        } else {
          reader.invalidLine();
        }
        break;
    }
  }
  return true;
}

RoomDefinition* roomDefinitionAt(const DungeonDefinition& zone, int32_t index) {
  // Tested before the cast: -1 as uint32_t would be 4294967295.
  if (index < 0) return nullptr;
  return core::ptrArrayAt(zone.roomDefinitions, static_cast<uint32_t>(index));
}

CultureRecord* currentCulture(const DungeonDefinition& zone) {
  if (zone.cultureIndex < 0) return nullptr;
  return core::ptrArrayAt(gDungeonRegistry().cultures, static_cast<uint32_t>(zone.cultureIndex));
}

// A room's own value hides the culture's with the same code. An index without a definition, such
// as -1, goes straight to the culture, whose index instantiateRoom sets before it loads the file.
ParamValue* findRoomOrCultureParam(const DungeonDefinition& zone, int32_t roomIndex, uint32_t code) {
  if (const RoomDefinition* room = roomDefinitionAt(zone, roomIndex)) {
    if (ParamValue* own = room->findStyleParam(code)) return own;
  }
  const CultureRecord* culture = currentCulture(zone);
  return culture ? culture->findStyleParam(code) : nullptr;
}

RoomDefinition* roomDefinitionOf(const Room& room) {
  const DungeonDefinition* zone = zoneOf(room);
  return zone ? roomDefinitionAt(*zone, room.plan.roomDefinitionIndex) : nullptr;
}

void populateRoomFromDefinition(Room& room) {
  // Goes through the builder in use, so one set with setZoneRoomBuilder does the placing.
  if (RoomDefinition* definition = roomDefinitionOf(room)) zoneRoomBuilder().populateRoom(*definition, room);
}

void runRoomEnterHooks(Room& room) {
  if (RoomDefinition* definition = roomDefinitionOf(room)) definition->runListedHooks();
}

// Looked up and nothing more: the help texts take no effect on entry.
void signalRoomHelpTexts(Room& room) { static_cast<void>(roomDefinitionOf(room)); }

}  // namespace world
