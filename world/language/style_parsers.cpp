/*
 * Turns room-style statements, trim blocks and channel blocks into ParamValue objects that carry a
 * numeric code and are stored in the caller's StyleBlock. A room-style keyword picks a row of
 * kStatements, whose form decides in parseStyleValue which tokens are legal and which setter or
 * list parser runs; trim and channel attributes compute or look up their codes instead. The three
 * entry points share one TokenReader and leave it on the last token taken. Values join the block
 * before they are read, so the block owns them on whichever path a parser leaves.
 */
#include "world/language/style_parsers.h"

#include <cfloat>
#include <cmath>

#include "audio/sound_set_registry.h"
#include "database/world_vocabulary.h"
#include "world/language/keyword_table.h"
#include "world/language/value_parsers.h"

namespace world {

namespace {

enum class Form {
  kNone,        // not a statement
  kText,        // a word, or a list of texts
  kFlag,        // a converted word, or a list of them
  kTextOrFlag,  // a word kept as text, or a list of converted words
  kSize,        // a number taken without its sign, a range or a list
  kSigned,      // the same keeping the sign
  kFraction,    // a number in [0, 1], a range or a list
  kSlope,       // as a fraction, with ranges and lists checked in [-1, 1]
  kCount,       // an integer taken without its sign, or a range
  kVector,      // a vector, a vector range or a list of vectors
  kSound,       // a sound-set name
};

// One row per statement keyword. Code 0 stands for a statement without a style code, and a null
// converter keeps words as text.
struct StatementRule {
  int32_t keyword;
  uint32_t code;
  Form form;
  WordConverter converter;
};

using namespace database;

constexpr int32_t kFirstStatement = kKwStartStory;
constexpr int32_t kLastStatement = kKwWallTopmaterial;

// Indexed by keyword minus kFirstStatement, so rows follow the keyword order and not the code
// order. Rows of form kNone hold places for keywords that lie inside the span but are refused as
// room styles. Two keywords may share a code, as kKwWallstyle and kKwPortalStyle do with 1.
constexpr StatementRule kStatements[] = {
    {kKwStartStory, 59, Form::kText, nullptr},
    {kKwArea, 60, Form::kTextOrFlag, areaFromName},
    {kKwWear, 61, Form::kFlag, wearFromName},
    {kKwQuality, 62, Form::kTextOrFlag, qualityFromName},
    {kKwAlignment, 63, Form::kTextOrFlag, alignmentFromName},
    {kKwWallThickness, 10, Form::kSize, nullptr},
    {kKwPanelsX, 13, Form::kCount, nullptr},
    {kKwPanelsZ, 12, Form::kCount, nullptr},
    {kKwWidth, 0, Form::kNone, nullptr},
    {kKwDepth, 0, Form::kNone, nullptr},
    {kKwStories, 80, Form::kCount, nullptr},
    {kKwThickness, 0, Form::kNone, nullptr},
    {kKwProfile, 0, Form::kNone, nullptr},
    {kKwBevel, 0, Form::kNone, nullptr},
    {kKwMaterial, 0, Form::kNone, nullptr},
    {kKwLength, 0, Form::kNone, nullptr},
    {kKwStairtrend, 8, Form::kSigned, nullptr},
    {kKwRoomHeightOffset, 9, Form::kSigned, nullptr},
    {kKwWallstyle, 1, Form::kFlag, openingStyleFromName},
    {kKwPortalStyle, 1, Form::kFlag, openingStyleFromName},
    {kKwCeilingstyle, 2, Form::kFlag, ceilingStyleFromName},
    {kKwCeilingSpanAngle, 3, Form::kSigned, nullptr},
    {kKwSky, 4, Form::kFlag, skyFromName},
    {kKwGlobalAmbient, 71, Form::kVector, nullptr},
    {kKwSkyAmbient, 72, Form::kVector, nullptr},
    {kKwMusic, 73, Form::kSound, nullptr},
    {kKwFloorstyle, 5, Form::kFlag, floorStyleFromName},
    {kKwPanelwidth, 19, Form::kSize, nullptr},
    {kKwPanelheight, 20, Form::kSize, nullptr},
    {kKwFloortilesperpanel, 21, Form::kCount, nullptr},
    {kKwArchdepth, 22, Form::kSize, nullptr},
    {kKwArchwidth, 23, Form::kSize, nullptr},
    {kKwArchheight, 24, Form::kSize, nullptr},
    {kKwArchBaseHeight, 25, Form::kSize, nullptr},
    {kKwFogcolor, 26, Form::kVector, nullptr},
    {kKwFogmultiplier, 27, Form::kSize, nullptr},
    {kKwRoomcolor, 28, Form::kVector, nullptr},
    {kKwColumnRadius, 29, Form::kSize, nullptr},
    {kKwColumnLayout, 30, Form::kFlag, columnLayoutFromName},
    {kKwColumnStyle, 31, Form::kFlag, columnStyleFromName},
    {kKwColumnCapitalStyle, 32, Form::kFlag, columnCapitalFromName},
    {kKwColumnBaseStyle, 33, Form::kFlag, columnBaseFromName},
    {kKwWallmaterial, 37, Form::kText, nullptr},
    {kKwWallCapMaterial, 38, Form::kText, nullptr},
    {kKwCeilingmaterial, 34, Form::kText, nullptr},
    {kKwFloormaterial, 35, Form::kText, nullptr},
    {kKwOrnamentmaterial, 39, Form::kText, nullptr},
    {kKwFloorHeightField, 40, Form::kText, nullptr},
    {kKwCeilingHeightField, 41, Form::kText, nullptr},
    {kKwFloorCoarseness, 42, Form::kSize, nullptr},
    {kKwWallCoarseness, 44, Form::kFraction, nullptr},
    {kKwColumnCoarseness, 45, Form::kFraction, nullptr},
    {kKwCeilingCoarseness, 43, Form::kSize, nullptr},
    {kKwWinding, 0, Form::kFraction, nullptr},  // no code: read, never applied
    {kKwCuldesac, 0, Form::kCount, nullptr},    // no code: read, never applied
    {kKwClutter, 64, Form::kFraction, nullptr},
    {kKwTidiness, 65, Form::kFraction, nullptr},
    {kKwNoRandomDrops, 66, Form::kCount, nullptr},
    {kKwNoRandomObstructions, 67, Form::kCount, nullptr},
    {kKwPhysicalDoor, 55, Form::kSize, nullptr},
    {kKwEntryText, 48, Form::kText, nullptr},
    {kKwFloorWear, 7, Form::kFlag, wearFromName},
    {kKwWallSlope, 11, Form::kSlope, nullptr},
    {kKwEntryAlignment, 15, Form::kFlag, entryAlignmentFromName},
    {kKwEntryDoor, 16, Form::kCount, nullptr},
    {kKwOrientation, 17, Form::kFlag, orientationFromName},
    {kKwShape, 18, Form::kFlag, shapeFromName},
    {kKwPlayerStart, 74, Form::kVector, nullptr},
    {kKwPlayerStartAngle, 75, Form::kVector, nullptr},
    {kKwCrenellation, 70, Form::kFlag, crenellationFromName},
    {kKwQuad, 76, Form::kSize, nullptr},
    {kKwPanelWidthTess, 77, Form::kCount, nullptr},
    {kKwPanelHeightTess, 78, Form::kCount, nullptr},
    {kKwBuildOutside, 79, Form::kCount, nullptr},
    {kKwWallTopmaterial, 36, Form::kText, nullptr},
};
static_assert(sizeof kStatements / sizeof kStatements[0] == kLastStatement - kFirstStatement + 1);

// Checks at compile time that row k holds keyword kFirstStatement + k. The size check above would
// miss two swapped rows, which would give both statements the other's code and form.
constexpr bool statementsInKeywordOrder() {
  for (int32_t k = 0; k <= kLastStatement - kFirstStatement; ++k) {
    if (kStatements[k].keyword != kFirstStatement + k) return false;
  }
  return true;
}
static_assert(statementsInKeywordOrder());

const StatementRule* statementRule(const TokenReader& reader) {
  if (reader.type != core::kTokenKeyword || !isRoomStyleKeyword(reader.id)) return nullptr;
  return &kStatements[reader.id - kFirstStatement];
}

int32_t absoluteInt(int32_t value) {
  // Negating INT32_MIN overflows, so it becomes the largest int instead.
  if (value == INT32_MIN) return INT32_MAX;
  return value < 0 ? -value : value;
}

// Gives the registry lookup the signature of a WordConverter for sound lists; a single sound name
// goes through findOrAddSoundSet instead.
int32_t soundSetId(const char16_t* name) { return audio::soundSetIdFromName(name); }

// A number for a value that must lie in [0, 1]; outside it is reported and 0.
float fractionNumber(TokenReader& reader) {
  const float number = reader.number();
  if (number < 0.0f || number > 1.0f) {
    reader.error(u"expected value in range [0,1]");
    return 0.0f;
  }
  return number;
}

// Numbers, "range" and "random" of the numeric forms; false for another token.
bool parseNumeric(TokenReader& reader, ParamValue& value, float number, bool check, float min, float max) {
  // A single number is stored as the caller prepared it; the check and its bounds reach ranges and
  // lists alone.
  if (reader.isNumber()) {
    setParamFloat(value, number);
  } else if (reader.isKeyword(kKwRange)) {
    // The range and list parsers report their own errors, so their results are dropped and the
    // token counts as accepted; the caller then adds no second message of refusal.
    parseParamRange(reader, value, check, min, max);
  } else if (reader.isKeyword(kKwRandom)) {
    parseFloatList(reader, value, check, min, max);
  } else {
    return false;
  }
  return true;
}

// A word or a "random" list of words; false for another token.
bool parseWords(TokenReader& reader, ParamValue& value, WordConverter converter, bool convertSingle) {
  if (reader.isWord()) {
    // Form kTextOrFlag passes convertSingle as false: a lone word stays text, while the words of a
    // list still go through the converter.
    if (convertSingle && converter) {
      setParamInt(value, converter(reader.text));
    } else {
      setParamString(value, reader.text);
    }
  } else if (reader.isKeyword(kKwRandom)) {
    parseWordList(reader, value, converter);
  } else {
    return false;
  }
  return true;
}

// The value of a room-style statement; the current token is its first token.
// False when the form refuses that token.
bool parseStyleValue(TokenReader& reader, ParamValue& value, const StatementRule* rule) {
  const Form form = rule ? rule->form : Form::kNone;
  const WordConverter converter = rule ? rule->converter : nullptr;
  switch (form) {
    case Form::kNone: return false;
    case Form::kText: return parseWords(reader, value, nullptr, false);
    case Form::kFlag: return parseWords(reader, value, converter, true);
    case Form::kTextOrFlag: return parseWords(reader, value, converter, false);
    // The number is worked out before parseNumeric knows the token's kind and is ignored for a
    // range or list, whose values keep their signs.
    case Form::kSize: return parseNumeric(reader, value, std::fabs(reader.number()), false, 0.0f, 0.0f);
    case Form::kSigned: return parseNumeric(reader, value, reader.number(), false, 0.0f, 0.0f);
    case Form::kFraction:
    case Form::kSlope: {
      // A lone slope must lie in [0, 1] like a fraction, so -0.5 is reported and becomes 0, while
      // range (-0.5, 0.5) passes its check against [-1, 1]. Ranges and lists of fractions go
      // unchecked.
      const bool slope = form == Form::kSlope;
      const float number = reader.isNumber() ? fractionNumber(reader) : 0.0f;
      return parseNumeric(reader, value, number, slope, -1.0f, 1.0f);
    }
    case Form::kCount:
      // A lone value must be an integer token: -3 becomes 3, while 2.5 is a float token and is
      // refused. This form has no random list.
      if (reader.type == core::kTokenInteger) {
        setParamInt(value, absoluteInt(core::decimalTextToInt(reader.text)));
      } else if (reader.isKeyword(kKwRange)) {
        parseParamRange(reader, value, false, 0.0f, 0.0f);
      } else {
        return false;
      }
      return true;
    case Form::kVector:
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
    case Form::kSound:
      if (reader.isWord()) {
        setParamName(value, audio::findOrAddSoundSet(reader.text));
      } else if (reader.isKeyword(kKwRandom)) {
        parseNameList(reader, value, soundSetId);
      } else {
        return false;
      }
      return true;
  }
  return false;
}

// Trim attributes in the order of their codes.
int32_t trimAttribute(const TokenReader& reader) {
  if (reader.type != core::kTokenKeyword) return -1;
  switch (reader.id) {
    case kKwWidth: return 0;
    case kKwDepth: return 1;
    case kKwThickness: return 2;
    case kKwBevel: return 3;
    case kKwMaterial: return 4;
    case kKwProfile: return 5;
    default: return -1;
  }
}

// The code of a channel attribute, 0 for any other token. The same keyword has another code
// elsewhere: kKwFloormaterial is 131 here but 35 as a room style.
uint32_t channelCode(const TokenReader& reader) {
  if (reader.type != core::kTokenKeyword) return 0;
  switch (reader.id) {
    case kKwSidewallmaterial: return 129;
    case kKwEndcapmaterial: return 130;
    case kKwFloormaterial: return 131;
    case kKwWaterstyle: return 132;
    case kKwWidthpercent: return 133;
    case kKwAlignment: return 134;
    case kKwStyle: return 135;
    case kKwDepth: return 136;
    default: return 0;
  }
}

}  // namespace

bool parseRoomStyle(TokenReader& reader, StyleBlock& block) {
  // Taken before next() replaces the keyword in the reader.
  const StatementRule* rule = statementRule(reader);
  if (!reader.next()) return true;
  if (!reader.isKeyword(kKwEquals)) {
    reader.invalidLine();
    reader.skipStatement();
    return true;
  }
  if (!reader.next()) return true;
  auto* value = new ParamValue;
  // The block owns the value from here, so an error below needs no delete. It can go straight to
  // params because kStatements holds neither code 46 nor 47, which addStyleParam would sort out.
  core::appendToPtrArray(block.params, value);
  value->code = rule ? rule->code : 0;
  // The value is still parsed after this report, which keeps the reader in step with the text; it
  // stays in params under code 0.
  if (value->code == 0) reader.error(u"expected statement: %s", reader.text);
  if (!parseStyleValue(reader, *value, rule)) reader.invalidLine();
  reader.skipStatement();
  return true;
}

bool parseTrimBlock(TokenReader& reader, StyleBlock& block) {
  if (!reader.next()) return true;
  if (!reader.isWord()) {
    reader.error(u"invalid trim style");
    return false;
  }
  int32_t placement = database::trimPlacementFromName(reader.text);
  // Names that convert to a value outside 2 to 8 count as placement 1, which keeps the code below
  // within the trim range.
  if (placement < 2 || placement > 8) placement = 1;
  if (!reader.next()) return true;
  if (!reader.isKeyword(kKwOpenBrace)) {
    reader.error(u"expected '{'");
    return false;
  }
  for (;;) {
    if (!reader.next() || reader.isKeyword(kKwCloseBrace)) return true;
    const int32_t attribute = trimAttribute(reader);
    if (attribute < 0) {
      reader.error(u"invalid trim parameter");
      return false;
    }
    auto* value = new ParamValue;
    // Six codes per placement, the attribute choosing one of them: placement 3 with thickness (2)
    // gives 81 + 12 + 2 = 95. The ends are 81 for placement 1 with width and 81 + 42 + 5 = 128 for
    // placement 8 with profile, so the order in trimAttribute must stay.
    value->code = kFirstTrimCode + 6 * static_cast<uint32_t>(placement - 1) + static_cast<uint32_t>(attribute);
    // Comes after the code is set, since addStyleParam sorts by it. A statement that fails later
    // leaves its value in the block.
    block.addStyleParam(value);
    if (!reader.next()) return true;
    if (!reader.isKeyword(kKwEquals)) {
      reader.error(u"invalid trim parameter");
      return false;
    }
    if (!reader.next()) return true;
    bool accepted;
    // Material is kept as text and profile is converted; the four others are numbers, whose ranges
    // and lists must stay in [-1, 1].
    if (attribute == 4) {
      accepted = parseWords(reader, *value, nullptr, false);
    } else if (attribute == 5) {
      accepted = parseWords(reader, *value, database::trimProfileFromName, true);
    } else {
      accepted = parseNumeric(reader, *value, reader.number(), true, -1.0f, 1.0f);
    }
    if (!accepted) {
      reader.error(u"invalid trim parameter");
      return false;
    }
    reader.skipStatement();
  }
}

bool parseChannelBlock(TokenReader& reader, StyleBlock& block) {
  if (!reader.next()) return true;
  if (!reader.isKeyword(kKwOpenBrace)) {
    reader.invalidLine();
    reader.skipStatement();
  }
  for (;;) {
    if (!reader.next() || reader.isKeyword(kKwCloseBrace)) return true;
    const uint32_t code = channelCode(reader);
    if (code == 0) return false;
    auto* value = new ParamValue;
    value->code = code;
    core::appendToPtrArray(block.params, value);
    if (!reader.next()) return true;
    if (!reader.isKeyword(kKwEquals)) {
      reader.invalidLine();
      reader.skipStatement();
      // A missing "=" costs this one statement: its value stays in params without content, and
      // reading resumes after the ";".
      continue;
    }
    if (!reader.next()) return true;
    bool accepted = true;
    const char16_t* refusal = u"invalid trim parameter";
    switch (code) {
      case 129:
      case 130:
      case 131:
        accepted = parseWords(reader, *value, nullptr, false);
        refusal = u"invalid channel parameter";
        break;
      case 132:
        accepted = parseWords(reader, *value, database::waterStyleFromName, true);
        refusal = u"invalid channel parameter";
        break;
      case 133: {
        // A lone percentage is held to [0, 1], with 0 for anything outside; ranges and lists are
        // checked against [-1, 1].
        const float number = reader.isNumber() ? fractionNumber(reader) : 0.0f;
        accepted = parseNumeric(reader, *value, number, true, -1.0f, 1.0f);
        break;
      }
      case 134: accepted = parseWords(reader, *value, database::channelAlignmentFromName, true); break;
      case 135: accepted = parseWords(reader, *value, database::channelStyleFromName, true); break;
      // Code 136 is the one left for this case, as 0 has already returned. Its ranges and lists
      // must not be negative and have no practical upper bound.
      default: accepted = parseNumeric(reader, *value, reader.number(), true, 0.0f, FLT_MAX); break;
    }
    if (!accepted) {
      reader.error(refusal);
      return false;
    }
    reader.skipStatement();
  }
}

}  // namespace world
