#include "world/zones/room_sections.h"

#include <cstdlib>
#include <span>

#include "database/world_vocabulary.h"
#include "render/model_system.h"
#include "world/language/keyword_table.h"
#include "world/language/style_parsers.h"
#include "world/language/value_parsers.h"
#include "world/zones/zone_room_builder.h"
#include "world/zones/zone_statements.h"

namespace world {

namespace {

constexpr int32_t kOutgoingDirection = -5;

enum class Form {
  kWord,             // a converted word, or a "random" list of them
  kPortalDirection,  // as kWord, and the keyword "outgoing"
  kInteger,          // an integer token
  kFraction,         // a number in (0, 1], or a checked range or list
  kPosition,         // a vector, a vector range or a list of vectors
  kMultiplicity,     // an integer of at least 1, or a range or list checked as a fraction
  kArchSize,         // a number as written, or a range or list checked against [low, 1]
  kIntegerPart,      // a number token, kept as the integer value of its text
  kPropModel,        // a prop model's name, or a "random" list of them
};

struct ParamRule {
  int32_t keyword;
  uint32_t code;
  Form form;
  WordConverter converter = nullptr;
  float low = kParamEpsilon;                  // the least value of a kArchSize range or list
  const char16_t* refusal = u"invalid line";  // the message for a value the form refuses
};

int32_t propModelId(const char16_t* name) { return render::findOrAddPropModel(name); }

const ParamRule kPortalRules[] = {
    {kKwDirection, 51, Form::kPortalDirection, database::directionFromName},
    {kKwLoopExitID, 52, Form::kInteger, nullptr, kParamEpsilon, u"invalid loop exit id"},
    {kKwLoopEntranceID, 53, Form::kInteger, nullptr, kParamEpsilon, u"invalid loop entrance id"},
    {kKwPercent, 54, Form::kFraction},
    {kKwPhysicalDoor, 55, Form::kFraction},
    {kKwPosition, 56, Form::kPosition, nullptr, kParamEpsilon, u"invalid 'position'"},
    {kKwInternal, 57, Form::kMultiplicity},
    {kKwMultiportal, 58, Form::kMultiplicity},
    {kKwPortalStyle, 1, Form::kWord, database::openingStyleFromName},
    {kKwArchwidth, 23, Form::kArchSize},
    {kKwArchheight, 24, Form::kArchSize},
    {kKwArchBaseHeight, 25, Form::kArchSize, nullptr, 0.0f},
};

const ParamRule kPanelRules[] = {
    {kKwType, 49, Form::kWord, database::panelTypeFromName},
    {kKwStyle, 50, Form::kWord, database::openingStyleFromName},
    {kKwDirection, 51, Form::kWord, database::directionFromName},
    {kKwPercent, 54, Form::kFraction},
    {kKwPosition, 56, Form::kPosition, nullptr, kParamEpsilon, u"invalid 'position'"},
    {kKwInternal, 57, Form::kIntegerPart},
    {kKwPanel, 68, Form::kPropModel},
    {kKwCrenellation, 69, Form::kPropModel},
    {kKwArchdepth, 22, Form::kArchSize},
    {kKwArchwidth, 23, Form::kArchSize},
    {kKwArchheight, 24, Form::kArchSize},
    {kKwArchBaseHeight, 25, Form::kArchSize},
};

const ParamRule* findRule(std::span<const ParamRule> rules, const TokenReader& reader) {
  if (reader.type != core::kTokenKeyword) return nullptr;
  for (const ParamRule& rule : rules) {
    if (rule.keyword == reader.id) return &rule;
  }
  return nullptr;
}

int32_t absoluteInt(int32_t value) {
  if (value == INT32_MIN) return INT32_MAX;
  return std::abs(value);
}

// A word through the converter or a "random" list of words; false for another token.
bool readWords(TokenReader& reader, ParamValue& value, WordConverter converter) {
  if (reader.isWord()) {
    setParamInt(value, converter(reader.text));
  } else if (reader.isKeyword(kKwRandom)) {
    parseWordList(reader, value, converter);
  } else {
    return false;
  }
  return true;
}

// "range" and "random" of the checked numeric forms; false for another token.
bool readCheckedRangeOrList(TokenReader& reader, ParamValue& value, float low) {
  if (reader.isKeyword(kKwRange)) {
    parseParamRange(reader, value, true, low, 1.0f);
  } else if (reader.isKeyword(kKwRandom)) {
    parseFloatList(reader, value, true, low, 1.0f);
  } else {
    return false;
  }
  return true;
}

// The value of a portal or panel parameter; the current token is its
// first. False when the form refuses that token, before anything is read.
bool readValue(TokenReader& reader, ParamValue& value, const ParamRule& rule) {
  switch (rule.form) {
    case Form::kPortalDirection:
      if (reader.isKeyword(kKwOutgoing)) {
        setParamInt(value, kOutgoingDirection);
        return true;
      }
      return readWords(reader, value, rule.converter);
    case Form::kWord: return readWords(reader, value, rule.converter);
    case Form::kInteger:
      if (reader.type != core::kTokenInteger) return false;
      setParamInt(value, core::decimalTextToInt(reader.text));
      return true;
    case Form::kFraction:
      if (reader.isNumber()) {
        float number = reader.number();
        if (number < kParamEpsilon || number > 1.0f) {
          reader.error(u"'%s' must be between (0, 1]", reader.text);
          number = 1.0f;
        }
        setParamFloat(value, number);
        return true;
      }
      return readCheckedRangeOrList(reader, value, kParamEpsilon);
    case Form::kPosition:
      if (reader.isKeyword(kKwVector)) {
        parseParamVector(reader, value);
      } else if (reader.isKeyword(kKwRange)) {
        parseParamVectorRange(reader, value);
      } else if (reader.isKeyword(kKwRandom)) {
        parseVectorList(reader, value);
      } else {
        return false;
      }
      return true;
    case Form::kMultiplicity:
      if (reader.type == core::kTokenInteger) {
        int32_t count = core::decimalTextToInt(reader.text);
        if (count < 1) {
          reader.error(u"multiPortal must be at least 1");
          count = 1;
        }
        setParamInt(value, count);
        return true;
      }
      return readCheckedRangeOrList(reader, value, kParamEpsilon);
    case Form::kArchSize:
      if (reader.isNumber()) {
        setParamFloat(value, reader.number());
        return true;
      }
      return readCheckedRangeOrList(reader, value, rule.low);
    case Form::kIntegerPart:
      if (!reader.isNumber()) return false;
      setParamInt(value, core::decimalTextToInt(reader.text));
      return true;
    case Form::kPropModel:
      if (reader.isWord()) {
        setParamName(value, propModelId(reader.text));
      } else if (reader.isKeyword(kKwRandom)) {
        parseNameList(reader, value, propModelId);
      } else {
        return false;
      }
      return true;
  }
  return false;
}

// A new entry joins the block's placements before it is read.
bool parsePlacement(TokenReader& reader, StyleBlock& block, bool external) {
  auto* entry = new PlacementEntry;
  entry->external = external ? 1 : 0;
  core::appendToPtrArray(block.placements, entry);
  return parsePlaceStatement(reader, *entry);
}

// A hook or help statement's index becomes a value of its own code.
void addIndexValue(StyleBlock& block, uint32_t code, int32_t index) {
  auto* value = new ParamValue;
  value->code = code;
  setParamInt(*value, index);
  block.addStyleParam(value);
}

// A placement, control, hook or help statement of a room section; false
// ends the section.
bool readZoneStatement(TokenReader& reader, RoomDefinition& room) {
  int32_t index = -1;
  switch (reader.id) {
    case kKwPlace: return parsePlacement(reader, room, false);
    case kKwExternalPlace: return parsePlacement(reader, room, true);
    case kKwControl: return parseControlStatement(reader, room, 1);
    case kKwDualcontrol: return parseControlStatement(reader, room, 2);
    case kKwTrigger:
      if (!parseTriggerStatement(reader, index)) return false;
      addIndexValue(room, kRoomHookCode, index);
      return true;
    default:
      if (!parseHelpSignalStatement(reader, index)) return false;
      addIndexValue(room, kHelpEntryCode, index);
      return true;
  }
}

// The statements of a portal or panel section, up to its "}". Each error
// skips its statement up to the ";".
bool readParameterStatements(TokenReader& reader, StyleBlock& block, std::span<const ParamRule> rules,
                             bool takesPlacements) {
  while (reader.next()) {
    if (reader.isKeyword(kKwSemicolon)) continue;
    if (reader.isKeyword(kKwCloseBrace)) return true;
    if (reader.isKeyword(kKwTrim)) {
      parseTrimBlock(reader, block);
      continue;
    }
    if (takesPlacements && reader.isKeyword(kKwPlace)) {
      if (!parsePlacement(reader, block, false)) return false;
      reader.skipStatement();
      continue;
    }
    const ParamRule* rule = findRule(rules, reader);
    if (!rule) {
      reader.invalidLine();
      reader.skipStatement();
      continue;
    }
    auto* value = new ParamValue;
    value->code = rule->code;
    block.addStyleParam(value);
    if (!reader.next()) return true;
    if (!reader.isKeyword(kKwEquals)) {
      reader.invalidLine();
      reader.skipStatement();
      continue;
    }
    if (!reader.next()) return true;
    if (!readValue(reader, *value, *rule)) reader.error(rule->refusal);
    reader.skipStatement();
  }
  return true;
}

// The statements of a room section, up to its "}".
bool readRoomStatements(TokenReader& reader, RoomDefinition& room) {
  while (reader.next()) {
    if (reader.type == core::kTokenKeyword) {
      if (isRoomStyleKeyword(reader.id)) {
        if (!parseRoomStyle(reader, room)) return false;
        continue;
      }
      switch (reader.id) {
        case kKwSemicolon: continue;
        case kKwCloseBrace: return true;
        case kKwPortal: parsePortalSection(reader, room); continue;
        case kKwPanel: parsePanelSection(reader, room); continue;
        case kKwPlace:
        case kKwExternalPlace:
        case kKwControl:
        case kKwDualcontrol:
        case kKwTrigger:
        case kKwSignalHelpText:
          if (!readZoneStatement(reader, room)) return false;
          reader.skipStatement();
          continue;
        case kKwTrim: parseTrimBlock(reader, room); continue;
        case kKwChannel: parseChannelBlock(reader, room); continue;
        default: break;
      }
    }
    reader.error(u"invalid line:%s", reader.text);
    reader.skipStatement();
  }
  return true;
}

}  // namespace

bool parseRoomSection(TokenReader& reader, DungeonDefinition& zone) {
  if (!reader.next()) return true;
  if (!reader.isWord()) {
    reader.error(u"expected room name");
    return false;
  }
  if (findRoomDefinition(zone, reader.text) >= 0) {
    reader.error(u"room '%s' already defined", reader.text);
    return false;
  }
  auto* room = new RoomDefinition;
  room->setName(reader.text);
  core::appendToPtrArray(zone.roomDefinitions, room);

  if (!reader.next()) return true;
  if (!reader.isWord()) {
    reader.error(u"expected room type");
    return false;
  }
  room->tag = database::areaFromName(reader.text);
  if (!reader.next()) return true;
  if (!reader.isWord()) {
    reader.error(u"expected room type");
    return false;
  }
  database::roomTypeFromName(room->roomType, reader.text);

  if (!reader.next()) return true;
  if (!reader.isKeyword(kKwOpenBrace)) {
    reader.error(u"expected open brace");
    reader.skipStatement();
  }
  return readRoomStatements(reader, *room);
}

bool parsePortalSection(TokenReader& reader, RoomDefinition& room) {
  auto* portal = new StyleBlock;
  portal->tag = -1;
  core::appendToPtrArray(room.portalDefinitions, portal);

  if (!reader.next()) return true;
  if (reader.type == core::kTokenInteger) {
    const int32_t doorId = absoluteInt(core::decimalTextToInt(reader.text));
    if (room.findPortalDefinition(doorId)) {
      reader.error(u"door id %ld already used in this room", doorId);
      return false;
    }
    portal->tag = doorId;
    if (!reader.next()) return true;
    if (!reader.isKeyword(kKwOpenBrace)) {
      reader.error(u"expected {");
      reader.skipStatement();
    }
  } else {
    reader.error(u"expected door id");
    reader.skipStatement();
  }
  return readParameterStatements(reader, *portal, kPortalRules, true);
}

bool parsePanelSection(TokenReader& reader, RoomDefinition& room) {
  auto* panel = new StyleBlock;
  core::appendToPtrArray(room.panelDefinitions, panel);

  if (!reader.next()) return true;
  if (!reader.isKeyword(kKwOpenBrace)) {
    reader.error(u"expected {");
    reader.skipStatement();
  }
  return readParameterStatements(reader, *panel, kPanelRules, false);
}

}  // namespace world
