// Unit database files: "base" blocks change the file's template, "unit"
// blocks make one unit type each from a copy of it.
#include <array>
#include <cmath>

#include "core/error_report.h"
#include "core/game_file_system.h"
#include "core/log.h"
#include "core/text_stream.h"
#include "database/dbase.h"
#include "database/file_parsing.h"
#include "database/world_vocabulary.h"

namespace database {

namespace {

// How the value after "=" is read. A single value is exactly one token, while both list forms keep
// the parser in its value state until their closing token arrives.
enum class Form : uint8_t {
  kSingle,      // one token, converted and stored
  kNumberList,  // "(" numbers ")"
  kWordList,    // words up to ";", ORed
};

// Number lists count their positions per block: three lists have a counter
// of their own and the combat lists share one.
enum Counter : uint8_t { kLightCounter, kScaleCounter, kShelfCounter, kCombatCounter, kCounterCount };
// The word lists, each with its first-time flag per block.
enum WordList : uint8_t { kRoomTypeList, kAreaList, kOrientationList, kPositionList, kPlacementList, kWordListCount };

using StoreToken = void (*)(UnitTypeRecord&, const char16_t*);
using NumbersOf = float* (*)(UnitTypeRecord&);
using ConvertWord = uint32_t (*)(const char16_t*);

// One keyword's row in the statement table. The form decides which members count: kSingle uses
// store; kNumberList uses numbers, length, counter and negativeGivesOne; kWordList uses bits,
// convert and list. The others are null or zero, so they must not be used without looking at the
// form first.
struct UnitStatement {
  const char16_t* word;
  Form form;
  StoreToken store;
  NumbersOf numbers;
  uint8_t length;
  uint8_t counter;
  bool negativeGivesOne;
  uint32_t UnitTypeRecord::*bits;
  ConvertWord convert;
  uint8_t list;
};

constexpr UnitStatement single(const char16_t* word, StoreToken store) {
  return {word, Form::kSingle, store, nullptr, 0, 0, false, nullptr, nullptr, 0};
}
// The length must not exceed the field's array, since the parser checks positions against it
// alone. It may be shorter: light has four floats but a length of 3, which keeps its fourth at the
// default.
constexpr UnitStatement numbers(const char16_t* word, NumbersOf field, uint8_t length, Counter counter,
                                bool negativeGivesOne = false) {
  return {word, Form::kNumberList, nullptr, field, length, counter, negativeGivesOne, nullptr, nullptr, 0};
}
constexpr UnitStatement words(const char16_t* word, uint32_t UnitTypeRecord::*bits, ConvertWord convert,
                              WordList list) {
  return {word, Form::kWordList, nullptr, nullptr, 0, 0, false, bits, convert, list};
}

float number(const char16_t* t) { return core::decimalTextToFloat(t); }
int32_t integer(const char16_t* t) { return core::decimalTextToInt(t); }
bool boolean(const char16_t* t) { return readBooleanWord(t, kUnitBooleanPosition); }
// A value below the limit becomes the fallback, which need not be the limit itself: a legtopspeed
// of -2 becomes 1.0.
float atLeast(float v, float low, float fallback) { return v < low ? fallback : v; }
float within(float v, float low, float high, float fallback) { return v < low || v > high ? fallback : v; }

// The keyword is the field's name in every statement.
#define UNIT_SINGLE(f, body) single(u"" #f, [](UnitTypeRecord& r, const char16_t* t) { body; })
#define UNIT_TEXT(f) UNIT_SINGLE(f, storeQuotedText(r.f, t))
// Assigns the token text as it stands, without the quoted-text step of UNIT_TEXT.
#define UNIT_SCRIPT(f) UNIT_SINGLE(f, r.f.assign(t))
#define UNIT_BOOL(f) UNIT_SINGLE(f, r.f = boolean(t))
#define UNIT_FLOAT(f) UNIT_SINGLE(f, r.f = number(t))
#define UNIT_FLOAT_AT_LEAST(f, low, fallback) UNIT_SINGLE(f, r.f = atLeast(number(t), low, fallback))
#define UNIT_FLOAT_WITHIN(f, low, high, fallback) UNIT_SINGLE(f, r.f = within(number(t), low, high, fallback))
// The cast does no range check, so the number has to fit T: 300 for a uint8_t field would be kept
// as 44.
#define UNIT_INT(f, T) UNIT_SINGLE(f, r.f = static_cast<T>(integer(t)))
// The converter writes straight into the field, so the field's type has to match the converter's
// out parameter.
#define UNIT_WORD(f, convert) UNIT_SINGLE(f, convert(r.f, t))
// The lambda returns the array as a pointer to its first element, which lets arrays of different
// sizes share one function type. The optional last argument is negativeGivesOne.
#define UNIT_NUMBERS(f, n, counter, ...) \
  numbers(                               \
      u"" #f, [](UnitTypeRecord& r) -> float* { return r.f; }, n, counter __VA_OPT__(, ) __VA_ARGS__)

// Turns a converter that writes through a reference into one that returns bits, as ConvertWord
// needs. The converter is a template argument, so each use is a plain function whose address fits
// in the table.
template <int32_t& (*Convert)(int32_t&, const char16_t*)>
uint32_t flagsOf(const char16_t* word) {
  int32_t value = 0;
  return static_cast<uint32_t>(Convert(value, word));
}
uint32_t areaFlagsOf(const char16_t* word) { return static_cast<uint32_t>(areaFromName(word)); }

// Pi / 180: a tipangle written as 90 is stored as about 1.5708.
constexpr float kDegreesToRadians = 0.017453292f;

// In table order: a keyword's id is its index plus kFirstStatementId.
const UnitStatement kStatements[] = {
    UNIT_WORD(baseunittype, unitKindFromName),
    UNIT_WORD(sorttype, sortTypeFromName),
    UNIT_TEXT(engineName),
    UNIT_TEXT(audible),
    UNIT_TEXT(visual),
    UNIT_TEXT(brokenvisual),
    UNIT_TEXT(warriorvisual),
    UNIT_TEXT(wizardvisual),
    UNIT_TEXT(thiefvisual),
    UNIT_TEXT(clericvisual),
    UNIT_TEXT(leftVisual),
    UNIT_TEXT(rightVisual),
    UNIT_TEXT(ancienttexture),
    UNIT_TEXT(danktexture),
    UNIT_TEXT(oldtexture),
    UNIT_TEXT(worntexture),
    UNIT_TEXT(everydaytexture),
    UNIT_TEXT(newtexture),
    UNIT_TEXT(treasuretexture),
    words(u"roomtype", &UnitTypeRecord::roomtype, flagsOf<roomTypeFromName>, kRoomTypeList),
    words(u"areatype", &UnitTypeRecord::areatype, areaFlagsOf, kAreaList),
    words(u"roomorientation", &UnitTypeRecord::roomorientation, flagsOf<roomOrientationFromName>, kOrientationList),
    words(u"roomposition", &UnitTypeRecord::roomposition, flagsOf<roomPositionFromName>, kPositionList),
    words(u"roomplacement", &UnitTypeRecord::roomplacement, flagsOf<placementFromName>, kPlacementList),
    UNIT_SINGLE(level, const int32_t v = integer(t); r.level = v < 1 || v > 100 ? 1 : v),
    UNIT_SINGLE(maxmeshcount, r.maxmeshcount = static_cast<uint16_t>(integer(t));
                if (!r.maxmeshcount) r.maxmeshcount = 1),
    UNIT_SINGLE(maxmodelcount, r.maxmodelcount = static_cast<uint16_t>(integer(t));
                if (!r.maxmodelcount) r.maxmodelcount = 1),
    UNIT_BOOL(sharedvisual),
    UNIT_SINGLE(animated, r.animated = boolean(t); if (r.animated) r.sharedvisual = false),
    // The light kinds clear one another as each statement is read, so the
    // order of the statements matters.
    UNIT_SINGLE(lightcaster, r.lightcaster = boolean(t);
                if (r.diffuselightcaster || r.ambientLightcaster) r.diffuselightcaster = false),
    UNIT_SINGLE(diffuselightcaster, r.diffuselightcaster = boolean(t);
                if (r.lightcaster || r.ambientLightcaster) r.lightcaster = false),
    UNIT_SINGLE(ambientLightcaster, r.ambientLightcaster = boolean(t);
                if (r.lightcaster || r.diffuselightcaster) r.lightcaster = false),
    UNIT_BOOL(alwayscastlight),
    UNIT_BOOL(emissiveonly),
    UNIT_BOOL(shadowcaster),
    UNIT_BOOL(hasashadow),
    UNIT_BOOL(alphablendbutcastsshadow),
    UNIT_BOOL(drawwithoutculling),
    UNIT_BOOL(nodrop),
    UNIT_NUMBERS(light, 3, kLightCounter),
    UNIT_FLOAT_AT_LEAST(hdrIntensity, 0.1f, 0.1f),
    UNIT_FLOAT_AT_LEAST(emissiveSourceRadius, kFloatEpsilon, 0.1524f),
    UNIT_WORD(lightPosition, lightPositionFromName),
    UNIT_NUMBERS(hitpoints, 3, kCombatCounter, true),
    UNIT_NUMBERS(attackrating, 3, kCombatCounter, true),
    UNIT_FLOAT(xpmultiplier),
    UNIT_FLOAT_AT_LEAST(cdair, kFloatEpsilon, 1.0f),
    UNIT_FLOAT_AT_LEAST(cdwater, kFloatEpsilon, 1.0f),
    UNIT_WORD(attackspeed, speedFromName),
    UNIT_FLOAT_AT_LEAST(dodgedelay, 0.0f, 0.0f),
    UNIT_FLOAT_AT_LEAST(idledelay, 0.0f, 0.0f),
    UNIT_FLOAT_AT_LEAST(taskdelay, 0.0f, 0.0f),
    UNIT_FLOAT(ramdamage),
    UNIT_NUMBERS(attack, 3, kCombatCounter),
    UNIT_NUMBERS(attackthrown, 3, kCombatCounter),
    UNIT_NUMBERS(armor, 3, kCombatCounter),
    UNIT_NUMBERS(attackrange, 3, kCombatCounter),
    UNIT_NUMBERS(attackangle, 3, kCombatCounter),
    UNIT_FLOAT_AT_LEAST(aggroradius, 0.0f, 0.0f),
    UNIT_FLOAT_AT_LEAST(visualperceptionRadius, 1.0f, 1.0f),
    UNIT_FLOAT_AT_LEAST(auralperceptionRadius, 1.0f, 1.0f),
    UNIT_NUMBERS(staminaprice, 3, kCombatCounter),
    UNIT_NUMBERS(manaprice, 3, kCombatCounter),
    // Into the first free slot of five; a sixth spell is passed over.
    UNIT_SINGLE(
        spell, int32_t value = -1; unitSpellFromName(value, t); for (int32_t & slot
                                                                     : r.spell) {
          // The slots are not cleared when a block starts, so a unit's spells follow those copied
          // from the template: with two spells there, the unit's first goes into slot 2. A value
          // of -1 leaves the slot free for the next spell statement.
          if (slot == -1) {
            slot = value;
            break;
          }
        }),
    UNIT_INT(count, uint16_t),
    UNIT_BOOL(cylindrical),
    UNIT_FLOAT_WITHIN(fillvolume, 0.05f, 1.0f, 0.9f),
    UNIT_FLOAT_WITHIN(density, 400.0f, 40000.0f, 1000.0f),
    UNIT_NUMBERS(scale, 3, kScaleCounter),
    UNIT_FLOAT(swoopfactor),
    UNIT_FLOAT_AT_LEAST(flyacceldist, kFloatEpsilon, 1.0f),
    UNIT_FLOAT_AT_LEAST(flytopspeed, kFloatEpsilon, 1.0f),
    UNIT_FLOAT_AT_LEAST(skateacceldist, kFloatEpsilon, 1.0f),
    UNIT_FLOAT_AT_LEAST(skatetopspeed, kFloatEpsilon, 1.0f),
    UNIT_FLOAT_AT_LEAST(slideacceldist, kFloatEpsilon, 1.0f),
    UNIT_FLOAT_AT_LEAST(slidetopspeed, kFloatEpsilon, 1.0f),
    UNIT_FLOAT_AT_LEAST(swimacceldist, kFloatEpsilon, 1.0f),
    UNIT_FLOAT_AT_LEAST(swimtopspeed, kFloatEpsilon, 1.0f),
    UNIT_FLOAT_AT_LEAST(legacceldist, kFloatEpsilon, 1.0f),
    UNIT_FLOAT_AT_LEAST(legtopspeed, kFloatEpsilon, 1.0f),
    UNIT_FLOAT_WITHIN(health, 1.0f, 100.0f, 100.0f),
    UNIT_FLOAT_WITHIN(stamina, 1.0f, 100.0f, 100.0f),
    UNIT_FLOAT_WITHIN(mana, 1.0f, 100.0f, 100.0f),
    UNIT_FLOAT_AT_LEAST(healthRegen, 0.1f, 0.1f),
    UNIT_FLOAT_AT_LEAST(staminaRegen, 0.1f, 0.1f),
    UNIT_FLOAT_AT_LEAST(manaRegen, 0.1f, 0.1f),
    UNIT_WORD(damageType, damageTypeFromName),
    UNIT_FLOAT_AT_LEAST(duration, 0.0f, 0.0f),
    UNIT_NUMBERS(attackduration, 3, kCombatCounter),
    UNIT_FLOAT_AT_LEAST(preferedheight, 0.0f, 0.0f),
    UNIT_BOOL(lootable),
    UNIT_BOOL(magical),
    UNIT_SINGLE(tipangle, r.tipangle = number(t) * kDegreesToRadians),  // written in degrees
    UNIT_BOOL(placeflat),
    UNIT_BOOL(canplaceon),
    UNIT_BOOL(shelf),
    UNIT_NUMBERS(shelfheights, 5, kShelfCounter),
    UNIT_BOOL(collides),
    UNIT_BOOL(overlappingobstruction),
    UNIT_FLOAT_WITHIN(overlap, 0.0f, 1.0f, 0.0f),
    UNIT_BOOL(dummy),
    UNIT_WORD(contactType, movementModeFromName),
    UNIT_FLOAT(bounce),
    UNIT_FLOAT(arousalLevel),
    UNIT_FLOAT(noiseSensitivity),
    UNIT_WORD(faction, factionFromName),
    UNIT_BOOL(obb),
    UNIT_BOOL(animatedOBB),
    // Read and dropped: no subsystem takes sockets from the unit files.
    UNIT_SINGLE(sockets, (void)r; (void)integer(t)),
    UNIT_SCRIPT(worldscript),
    UNIT_SCRIPT(playerscript),
    UNIT_SCRIPT(customshadow),
    UNIT_BOOL(worldSoundCheck),
    UNIT_TEXT(icon),
    UNIT_BOOL(hasOpenAnimation),
    UNIT_BOOL(explodeOnOpen),
    UNIT_WORD(defaultAIBehavior, aiBehaviorFromName),
    UNIT_FLOAT(unlockTime),
    UNIT_FLOAT(openCloseTime),
    UNIT_INT(openDirection, int8_t),
    UNIT_TEXT(friendlyName),
    UNIT_BOOL(displayName),
    UNIT_BOOL(hasInventory),
    UNIT_BOOL(pickupable),
    UNIT_INT(statStrength, uint8_t),
    UNIT_INT(statDexterity, uint8_t),
    UNIT_INT(statVitality, uint8_t),
    UNIT_INT(statPower, uint8_t),
    UNIT_INT(statIntelligence, uint8_t),
    UNIT_INT(statWisdom, uint8_t),
    UNIT_WORD(spawnedUnit, unitTypeFromName),
    UNIT_BOOL(tumble),
    UNIT_BOOL(questParticles),
};

#undef UNIT_SINGLE
#undef UNIT_TEXT
#undef UNIT_SCRIPT
#undef UNIT_BOOL
#undef UNIT_FLOAT
#undef UNIT_FLOAT_AT_LEAST
#undef UNIT_FLOAT_WITHIN
#undef UNIT_INT
#undef UNIT_WORD
#undef UNIT_NUMBERS

constexpr int32_t kStatementCount = static_cast<int32_t>(std::size(kStatements));
// Stops the build when a row is added or removed, so this count and the keyword total below have
// to be changed along with the table.
static_assert(kStatementCount == 133);
// Its id lies below kFirstStatementId, so inside a block the word is a syntax error.
constexpr int32_t kVectorWord = 10;  // in the table, but no statement takes it
// Has to equal the number of fixed words in makeUnitKeywords. They fill places 0 to 10, so the
// first statement gets id 11 and the last, at index 132, gets 143.
constexpr int32_t kFirstStatementId = 11;
constexpr uint32_t kUnitKeywordCount = kFirstStatementId + kStatementCount;
static_assert(kUnitKeywordCount == 144);

// The fixed words take the first eleven entries and the loop fills the rest from kStatements, so a
// new statement needs no second entry here.
std::array<core::KeywordEntry, kUnitKeywordCount> makeUnitKeywords() {
  std::array<core::KeywordEntry, kUnitKeywordCount> table{{
      {u";", kSemicolonWord},
      {u",", kCommaWord},
      {u"=", kEqualsWord},
      {u"(", kOpenParenWord},
      {u")", kCloseParenWord},
      {u"{", kOpenBraceWord},
      {u"}", kCloseBraceWord},
      {u"+", kPlusWord},
      {u"base", kBaseWord},
      {u"unit", kBlockWord},
      {u"vector", kVectorWord},
  }};
  for (int32_t i = 0; i < kStatementCount; ++i) {
    // Place and id are the same number, which lets parseUnitRecord get back to the row by
    // subtracting kFirstStatementId.
    table[kFirstStatementId + i] = {kStatements[i].word, static_cast<uint32_t>(kFirstStatementId + i)};
  }
  return table;
}

const std::array<core::KeywordEntry, kUnitKeywordCount>& unitKeywords() {
  // Built on the first call and kept until the program ends, because the token stream and the span
  // from unitFileKeywords refer to this storage instead of holding a table of their own.
  static const std::array<core::KeywordEntry, kUnitKeywordCount> table = makeUnitKeywords();
  return table;
}

// Rules that belong to a whole block, applied when it ends (at its "}" or
// at the end of the file): a magical item is not lootable, and a lootable
// one lies flat.
void settleBlock(UnitTypeRecord& record) {
  // This rule has to come first: a tilted item that is both lootable and magical loses lootable
  // here and therefore keeps its tipangle. The whole record is judged, so magical from the
  // template also cancels lootable set in the unit's own block.
  if (record.lootable && record.magical) record.lootable = false;
  if (record.lootable && std::fabs(record.tipangle) > kFloatEpsilon) record.tipangle = 0.0f;
}

}  // namespace

std::span<const core::KeywordEntry> unitFileKeywords() { return unitKeywords(); }

// Reads statements of the form keyword, "=", value, ";" into the record, starting after the "{"
// that the caller has consumed and taking the "}" as well. The type, id and text are the caller's
// token buffers and hold the last token read on return. A syntax error ends the parse at once, and
// fields set before it keep their new values.
bool parseUnitRecord(UnitTypeRecord& record, core::TextStream& stream, uint32_t& type, int32_t& id, char16_t* text,
                     uint32_t size, const char16_t* fileName) {
  enum class State { kKeyword, kEquals, kValue, kSemicolon } state = State::kKeyword;
  // One flag for each WordList. A new list needs another true here, since an element left out
  // would start as false and the inherited bits would then not be cleared.
  bool firstTime[kWordListCount] = {true, true, true, true, true};
  uint32_t position[kCounterCount] = {};
  const UnitStatement* statement = nullptr;

  while (stream.nextToken(&type, &id, text, size)) {
    switch (state) {
      case State::kKeyword:
        // An empty statement is accepted, so a stray ";" between statements does no harm.
        if (id == kSemicolonWord) break;
        if (id == kCloseBraceWord) {
          settleBlock(record);
          return true;
        }
        // The range check also guards the table index below: only ids 11 to 143 belong to
        // statements.
        if (type != core::kTokenKeyword || id < kFirstStatementId || id >= kFirstStatementId + kStatementCount) {
          return reportSyntaxError(kUnitBlockPosition, fileName, stream, text);
        }
        statement = &kStatements[id - kFirstStatementId];
        // The first statement of a list in a block drops the bits that came from the default or
        // the template, and later ones in the same block add to it. Without the reset, roomtype,
        // whose default has all bits set, could not be narrowed by ORing words into it.
        if (statement->form == Form::kWordList && firstTime[statement->list]) {
          firstTime[statement->list] = false;
          record.*statement->bits = 0;
        }
        state = State::kEquals;
        break;
      case State::kEquals:
        if (id != kEqualsWord) return reportSyntaxError(kUnitBlockPosition, fileName, stream, text);
        state = State::kValue;
        break;
      case State::kValue:
        switch (statement->form) {
          case Form::kSingle:
            // The token's type is not checked here; the row's function gets the text as it stands.
            statement->store(record, text);
            state = State::kSemicolon;
            break;
          case Form::kNumberList: {
            // Only ")" ends the value; words and other symbols are passed over.
            uint32_t& at = position[statement->counter];
            if (id == kOpenParenWord) {
              // Starts again at the first element. The combat lists share a counter, which stands
              // at 2 after "(1, 2, 3)", so without this the next list would begin at its third
              // element.
              at = 0;
            } else if (id == kCommaWord) {
              // The comma moves the position, not the number, so "(, 5)" leaves element 0 as it
              // was and sets element 1. In a list of length 3, a fourth number finds the position
              // at 3 and is dropped.
              ++at;
            } else if (id == kCloseParenWord) {
              state = State::kSemicolon;
            } else if ((type == core::kTokenInteger || type == core::kTokenFloat) && at < statement->length) {
              const float value = core::decimalTextToFloat(text);
              // For hitpoints and attackrating a negative number is stored as 1: values of -5, 10
              // and 0 become 1, 10 and 0.
              statement->numbers(record)[at] = statement->negativeGivesOne && value < 0.0f ? 1.0f : value;
            }
            break;
          }
          case Form::kWordList:
            if (id == kSemicolonWord) {
              // The ";" that ends the words also ends the statement, so the semicolon state is
              // skipped.
              state = State::kKeyword;
            } else {
              // Bits gather over the tokens: words worth 0x2 and 0x8 give 0xA. Anything but ";"
              // goes to the converter, symbols included.
              record.*statement->bits |= statement->convert(text);
            }
            break;
        }
        break;
      case State::kSemicolon:
        if (id != kSemicolonWord) return reportSyntaxError(kUnitBlockPosition, fileName, stream, text);
        state = State::kKeyword;
        break;
    }
  }
  // A file that ends inside a block keeps what the block set.
  settleBlock(record);
  return true;
}

// Reads the file as a run of blocks. State 0 expects "base" or "unit", state 1 the unit's type
// name and state 2 the "{", after which parseUnitRecord reads the rest of the block. Order
// matters: a base block affects the units after it, and a second base block builds on the first.
// The first error stops the loop, but units stored before it are not taken back.
bool Dbase::loadUnitFile(const char16_t* fileName) {
  core::TextStream* stream = core::gGameFileSystem().openDatabaseFile(fileName);
  if (!stream) return false;  // the opener has reported it
  const auto& keywords = unitKeywords();
  stream->beginTokens(keywords.data(), static_cast<uint32_t>(keywords.size()));

  // Its id stays -1, which is how the end of a block tells the template from a unit.
  UnitTypeRecord base;  // the file's template
  UnitTypeRecord* current = nullptr;
  UnitTypeRecord* unstored = nullptr;  // a unit block's record until it has its id
  int state = 0;
  bool ok = true;
  char16_t text[kTokenTextUnits];
  uint32_t type = 0;
  int32_t id = -1;

  while (ok && stream->nextToken(&type, &id, text, kTokenTextUnits)) {
    switch (state) {
      case 0:
        if (id == kBaseWord) {
          current = &base;
          state = 2;
        } else if (id == kBlockWord) {
          // Owned by this function until storeUnitType takes the record; the delete after the loop
          // covers the ways out before that.
          unstored = new UnitTypeRecord();
          state = 1;
        } else {
          ok = reportSyntaxError(kUnitFilePosition, fileName, *stream, text);
        }
        break;
      case 1: {
        // Keywords have a token type of their own, so a word from the keyword table is refused as
        // a unit name.
        if (type != core::kTokenWord) {
          ok = reportSyntaxError(kUnitFilePosition, fileName, *stream, text);
          break;
        }
        *unstored = base;
        int32_t unitType = -1;
        unitTypeFromName(unitType, text);
        // Checked before storing, so a name that gives no id from 0 to kUnitTypeIdCount - 1 ends
        // the load with the record still owned here.
        if (unitType < 0 || unitType >= kUnitTypeIdCount) {
          auto& log = core::gLog();
          log.selectLog(0);
          log.logWrite(u"invalid dbid:%ld, 0x%X", unitType,
                       static_cast<uint32_t>(reinterpret_cast<uintptr_t>(unstored)));
          core::showErrorBox(u"Error - failed to load database file '%s'", fileName);
          ok = reportSyntaxError(kUnitFilePosition, fileName, *stream, text);
          break;
        }
        // Has to follow the copy from the template, which brings the template's id of -1 with it.
        unstored->id = unitType;
        // Stored before its block is parsed, so a later syntax error leaves the record in the
        // database with the fields read so far.
        storeUnitType(unstored);
        current = unstored;
        // Gives up ownership; otherwise the delete after the loop would free a record the database
        // still uses.
        unstored = nullptr;
        state = 2;
        break;
      }
      case 2:
        if (id != kOpenBraceWord) {
          ok = reportSyntaxError(kUnitFilePosition, fileName, *stream, text);
          break;
        }
        // A syntax error in a block fails the file: its line is written.
        ok = parseUnitRecord(*current, *stream, type, id, text, kTokenTextUnits, fileName);
        // Listing waits for the end of the block because a sorttype statement inside it can still
        // change the category. The template, with id -1, is not listed.
        if (ok && current->id != -1) {
          const int32_t sortType = static_cast<int32_t>(current->sorttype);
          // A unit whose sort type is out of range stays stored but appears in no category list.
          if (sortType >= 0 && sortType < kSortTypeCount) core::appendToPtrArray(categories[sortType], current);
        }
        state = 0;
        break;
    }
  }
  // Not null only if reading stopped between "unit" and a valid type name, through an error or the
  // end of the file. Otherwise this deletes null, which does nothing.
  delete unstored;
  stream->closeFileStream();
  // The units made from the template have text copies of their own, so freeing these leaves them
  // intact.
  base.releaseTexts();
  return ok;
}

}  // namespace database
