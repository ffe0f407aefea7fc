/*
 * Turns the tokens of placement, control, trigger and help statements into the caller's records.
 * The two longer statements run as step machines: an accepted token continues the loop, while a
 * break leaves only the switch and lands on the shared error below it. Trigger and help statements
 * share one reader and differ in their lookup and message. Values are stored as soon as they are
 * read, so a refused statement can leave its record partly filled.
 */
#include "world/zones/zone_statements.h"

#include <cmath>

#include "database/dbase.h"
#include "database/world_vocabulary.h"
#include "world/language/keyword_table.h"
#include "world/language/param_value.h"
#include "world/language/room_hook_runner.h"
#include "world/language/value_parsers.h"

namespace world {

namespace {

// "vector" and its vector into out; false for another token or a vector
// that stops.
bool readVector(TokenReader& reader, float out[4]) {
  // The current token must already be "vector"; the parser reads on from there. The vector goes
  // through a scratch value, so out is untouched on failure.
  if (!reader.isKeyword(kKwVector)) {
    reader.invalidLine();
    return false;
  }
  ParamValue scratch;
  if (!parseParamVector(reader, scratch)) return false;
  scratch.paramVector(out);
  return true;
}

// "(" name ")" through the lookup; notDefined names the refused word.
bool parseNamedIndex(TokenReader& reader, int32_t& index, NameLookup lookup, const char16_t* notDefined) {
  // Set first, so that the end of the file at any point before the name leaves -1.
  index = -1;
  if (!reader.next()) return true;
  if (!reader.isKeyword(kKwOpenParen)) {
    reader.invalidLine();
    return false;
  }
  if (!reader.next()) return true;
  if (!reader.isWord()) {
    reader.invalidLine();
    return false;
  }
  index = lookup(reader.text);
  // Only -1 counts as unknown, so a lookup has to answer exactly that for a name it doesn't have.
  if (index == -1) {
    reader.error(notDefined, reader.text);
    return false;
  }
  if (!reader.next()) return true;
  if (!reader.isKeyword(kKwCloseParen)) {
    reader.invalidLine();
    return false;
  }
  return true;
}

}  // namespace

// The optional parts can be dropped only from the end: a rotation needs a position before it, and
// a script id needs both.
bool parsePlaceStatement(TokenReader& reader, PlacementEntry& entry) {
  enum class Step {
    kOpen,
    kUnit,
    kComma1,
    kPlacement,
    kComma2,
    kChance,
    kAfterChance,
    kPosition,
    kAfterPosition,
    kRotation,
    kAfterRotation,
    kScriptId,
    kClose
  };
  Step step = Step::kOpen;
  while (reader.next()) {
    switch (step) {
      case Step::kOpen:
        if (!reader.isKeyword(kKwOpenParen)) break;
        step = Step::kUnit;
        continue;
      case Step::kUnit: {
        if (!reader.isWord()) break;
        const database::UnitTypeRecord* type = database::gDatabase().unitTypeByName(reader.text);
        if (!type) {
          reader.error(u"invalid unit '%s'", reader.text);
          return false;
        }
        entry.unitType = type->id;
        step = Step::kComma1;
        continue;
      }
      case Step::kComma1:
      case Step::kComma2:
        if (!reader.isKeyword(kKwComma)) break;
        step = step == Step::kComma1 ? Step::kPlacement : Step::kChance;
        continue;
      case Step::kPlacement: {
        if (!reader.isWord()) break;
        // The lowest bit serves as the "not recognised" mark: it is set beforehand, and if it is
        // still set after the lookup the name is refused. The entry has received the flags by
        // then.
        int32_t flags = 1;
        database::placementFromName(flags, reader.text);
        entry.placement = static_cast<uint32_t>(flags);
        if (flags & 1) break;
        step = Step::kComma2;
        continue;
      }
      case Step::kChance:
        if (!reader.isNumber()) break;
        // The sign is dropped, so -0.5 is stored as 0.5.
        entry.chance = std::fabs(reader.number());
        step = Step::kAfterChance;
        continue;
      case Step::kAfterChance:
      case Step::kAfterPosition:
      case Step::kAfterRotation:
        // Three steps share this choice: ")" ends the statement early, and a comma leads to the
        // next optional part.
        if (reader.isKeyword(kKwCloseParen)) return true;
        if (!reader.isKeyword(kKwComma)) break;
        step = step == Step::kAfterChance     ? Step::kPosition
               : step == Step::kAfterPosition ? Step::kRotation
                                              : Step::kScriptId;
        continue;
      case Step::kPosition:
      case Step::kRotation: {
        const bool position = step == Step::kPosition;
        if (!readVector(reader, position ? entry.position : entry.rotation)) return false;
        // The rotation step sets this again without effect, because a position has always been
        // read before it.
        entry.hasPosition = 1;
        step = position ? Step::kAfterPosition : Step::kAfterRotation;
        continue;
      }
      case Step::kScriptId:
        if (reader.type != core::kTokenInteger) {
          reader.error(u"expected script id");
          return false;
        }
        entry.scriptId = core::decimalTextToInt(reader.text);
        step = Step::kClose;
        continue;
      case Step::kClose:
        if (reader.isKeyword(kKwCloseParen)) return true;
        break;
    }
    reader.invalidLine();
    return false;
  }
  return true;
}

// Only a targets value of 2 asks for a second target; any other value reads one and leaves
// secondTarget as ControlTriple initialises it.
bool parseControlStatement(TokenReader& reader, StyleBlock& block, int32_t targets) {
  enum class Step { kOpen, kControl, kComma1, kFirst, kComma2, kSecond, kClose };
  Step step = Step::kOpen;
  ControlTriple triple;
  while (reader.next()) {
    const bool integer = reader.type == core::kTokenInteger;
    switch (step) {
      case Step::kOpen:
        if (!reader.isKeyword(kKwOpenParen)) {
          reader.error(u"invalid control association");
          return false;
        }
        step = Step::kControl;
        continue;
      case Step::kControl:
        if (!integer) {
          reader.error(u"expected control name");
          return false;
        }
        triple.control = core::decimalTextToInt(reader.text);
        step = Step::kComma1;
        continue;
      case Step::kComma1:
      case Step::kComma2:
        if (!reader.isKeyword(kKwComma)) break;
        step = step == Step::kComma1 ? Step::kFirst : Step::kSecond;
        continue;
      case Step::kFirst:
      case Step::kSecond:
        if (!integer) break;
        (step == Step::kFirst ? triple.firstTarget : triple.secondTarget) = core::decimalTextToInt(reader.text);
        // With two targets, "(4, 7, 9)" goes on from 7 to the second comma and the triple is
        // stored at 9. With one target, "(4, 7)" is stored at 7.
        if (step == Step::kFirst && targets == 2) {
          step = Step::kComma2;
          continue;
        }
        // Kept even when the closing ")" turns out to be missing.
        core::appendToArray(block.controls, triple);
        step = Step::kClose;
        continue;
      case Step::kClose:
        if (reader.isKeyword(kKwCloseParen)) return true;
        break;
    }
    reader.invalidLine();
    return false;
  }
  return true;
}

// hookIndex is written even when the answer is false: it is -1 for an unknown name, but holds the
// found index when only the closing ")" is wrong.
bool parseTriggerStatement(TokenReader& reader, int32_t& hookIndex) {
  return parseNamedIndex(reader, hookIndex, &findRoomHook, u"trigger '%s' not defined");
}

bool parseHelpSignalStatement(TokenReader& reader, int32_t& helpIndex) {
  return parseNamedIndex(reader, helpIndex, &findHelpEntry, u"help '%s' not defined");
}

}  // namespace world
