// Spell files: "base" blocks change the file's template, "spell" blocks make
// one spell record each from a copy of it, with one effect definition for
// each "effect" block inside.
#include <iterator>

#include "core/game_file_system.h"
#include "core/log.h"
#include "core/text_stream.h"
#include "database/database_errors.h"
#include "database/dbase.h"
#include "database/effect_definition_check.h"
#include "database/file_parsing.h"

namespace database {

namespace {

enum SpellWord : int32_t {
  kSpellTypeWord = 10,
  kPlayerClassWord = 11,
  kMinimumLevelWord = 12,
  kNameWord = 13,
  kDescriptionWord = 14,
  kVisualIdWord = 15,
  kSpellTriggerWord = 16,
  kSpellPropWord = 17,
  kSpawnCountWord = 18,
  kCostAndRateWord = 19,
  kCastingTimeWord = 20,
  kRepeatDelayWord = 21,
  kAttackRatingWord = 22,
  kRangeAndRateWord = 23,
  kAngleAndRateWord = 24,
  kDurationAndRateWord = 25,
  kEffectWord = 26,
  kEffectTypeWord = 27,
  kEffectUsageWord = 28,
  kDamageTypeWord = 29,
  kValueAndRateWord = 30,
  kChanceWord = 31,
  kPermanentWord = 32,
  kPriceWord = 33,
  kPriceModPercentWord = 34,
};

constexpr core::KeywordEntry kSpellKeywords[] = {
    {u";", kSemicolonWord},
    {u",", kCommaWord},
    {u"=", kEqualsWord},
    {u"(", kOpenParenWord},
    {u")", kCloseParenWord},
    {u"{", kOpenBraceWord},
    {u"}", kCloseBraceWord},
    {u"+", kPlusWord},
    {u"base", kBaseWord},
    {u"spell", kBlockWord},
    {u"spellType", kSpellTypeWord},
    {u"playerClass", kPlayerClassWord},
    {u"minimumLevel", kMinimumLevelWord},
    {u"name", kNameWord},
    {u"description", kDescriptionWord},
    {u"visualID", kVisualIdWord},
    {u"spellTrigger", kSpellTriggerWord},
    {u"spellProp", kSpellPropWord},
    {u"spawnCount", kSpawnCountWord},
    {u"costAndRate", kCostAndRateWord},
    {u"attackRating", kAttackRatingWord},
    {u"castingTime", kCastingTimeWord},
    {u"repeatDelay", kRepeatDelayWord},
    {u"rangeAndRate", kRangeAndRateWord},
    {u"angleAndRate", kAngleAndRateWord},
    {u"durationAndRate", kDurationAndRateWord},
    {u"effect", kEffectWord},
    {u"effectType", kEffectTypeWord},
    {u"effectUsage", kEffectUsageWord},
    {u"damageType", kDamageTypeWord},
    {u"valueAndRate", kValueAndRateWord},
    {u"chance", kChanceWord},
    {u"permanent", kPermanentWord},
    {u"price", kPriceWord},
    {u"pricemodpercent", kPriceModPercentWord},
};
static_assert(std::size(kSpellKeywords) == 35);

bool isSpellKeyword(int32_t id) {
  return (id >= kSpellTypeWord && id <= kDurationAndRateWord) || id == kPriceModPercentWord;
}
// The keywords of an effect block other than "spell" and durationAndRate,
// which both block kinds take.
bool isEffectOnlyKeyword(int32_t id) { return id >= kEffectTypeWord && id <= kPriceWord; }
bool isEffectKeyword(int32_t id) { return isEffectOnlyKeyword(id) || id == kBlockWord || id == kDurationAndRateWord; }

// How a part of a block ended: at its closing token, at a syntax error
// (whose line is written), or at the end of the file.
enum class Parsed { kDone, kFailed, kEnded };

struct Tokens {
  core::TextStream& stream;
  uint32_t& type;
  int32_t& id;
  char16_t* text;
  uint32_t size;
  const char16_t* fileName;

  uint32_t errors = 0;  // syntax errors written so far

  bool next() { return stream.nextToken(&type, &id, text, size); }
  Parsed fail(int32_t position) {
    reportSyntaxError(position, fileName, stream, text);
    ++errors;
    return Parsed::kFailed;
  }
};

bool boolean(const char16_t* t) { return readBooleanWord(t, kSpellBooleanPosition); }
float number(const char16_t* t) { return core::decimalTextToFloat(t); }

// An exact copy of the token; an empty token leaves no text.
void storeExactText(OwnedText& field, const char16_t* token) {
  if (token && *token) {
    field.assign(token);
  } else {
    field.reset();
  }
}

// After the opening token, which is not examined: value "," rate, then ")"
// or "," third ")".
Parsed parseValueAndRate(float out[3], Tokens& t) {
  if (!t.next()) return Parsed::kEnded;
  out[0] = number(t.text);
  if (!t.next()) return Parsed::kEnded;
  if (t.id != kCommaWord) return t.fail(kValueAndRatePosition);
  if (!t.next()) return Parsed::kEnded;
  out[1] = number(t.text);
  if (!t.next()) return Parsed::kEnded;
  if (t.id == kCloseParenWord) {
    out[2] = 0.0f;
    return Parsed::kDone;
  }
  if (t.id != kCommaWord) return t.fail(kValueAndRatePosition);
  if (!t.next()) return Parsed::kEnded;
  out[2] = number(t.text);
  if (!t.next()) return Parsed::kEnded;
  if (t.id != kCloseParenWord) return t.fail(kValueAndRatePosition);
  return Parsed::kDone;
}

// A keyword that belongs in the other kind of block: reported, and the
// statement passed over up to its ";", so the rest of the file still loads.
Parsed skipMisplacedStatement(Tokens& t) {
  t.fail(kMisplacedEffectPosition);
  while (t.next()) {
    if (t.id == kSemicolonWord) return Parsed::kDone;
  }
  return Parsed::kEnded;
}

// The value of a spell statement; the current token is its first.
Parsed storeSpellValue(SpellRecord& r, int32_t keyword, Tokens& t) {
  const char16_t* text = t.text;
  switch (keyword) {
    case kSpellTypeWord: spellKindFromName(r.spellType, text); break;
    case kPlayerClassWord: playerClassFromName(r.playerClass, text); break;
    case kMinimumLevelWord: r.minimumLevel = core::decimalTextToInt(text); break;
    case kNameWord: storeExactText(r.name, text); break;
    case kDescriptionWord: storeExactText(r.description, text); break;
    case kVisualIdWord: unitTypeFromName(r.visualID, text); break;
    case kSpellTriggerWord: spellTriggerFromName(r.spellTrigger, text); break;
    case kSpellPropWord: spellPropFromName(r.spellProp, text); break;
    case kSpawnCountWord: r.spawnCount = core::decimalTextToInt(text); break;
    case kCostAndRateWord: return parseValueAndRate(r.costAndRate, t);
    case kCastingTimeWord: r.castingTime = number(text); break;
    case kRepeatDelayWord: r.repeatDelay = number(text); break;
    case kAttackRatingWord: r.attackRating = number(text); break;
    case kRangeAndRateWord: return parseValueAndRate(r.rangeAndRate, t);
    case kAngleAndRateWord: return parseValueAndRate(r.angleAndRate, t);
    case kDurationAndRateWord: return parseValueAndRate(r.durationAndRate, t);
    case kPriceModPercentWord: r.pricemodpercent = number(text); break;
    default: break;
  }
  return Parsed::kDone;
}

Parsed storeEffectValue(EffectDefinition& e, int32_t keyword, Tokens& t) {
  const char16_t* text = t.text;
  switch (keyword) {
    case kEffectTypeWord: statKindFromName(e.effectType, text); break;
    case kEffectUsageWord: effectTriggerFromName(e.effectUsage, text); break;
    case kDamageTypeWord: damageKindFromName(e.damageType, text); break;
    case kBlockWord: spellIdFromName(e.spell, text); break;
    case kValueAndRateWord: return parseValueAndRate(e.valueAndRate, t);
    case kDurationAndRateWord: return parseValueAndRate(e.durationAndRate, t);
    case kChanceWord: e.chance = number(text); break;
    case kPermanentWord: e.permanent = boolean(text); break;
    case kPriceWord: e.price = boolean(text); break;
    default: break;
  }
  return Parsed::kDone;
}

// What a block's keyword hook makes of a token in the keyword state.
enum class Step {
  kStatement,  // it begins a "keyword = value ;" statement of this block
  kHandled,    // the hook read the whole statement (an effect block, a misplaced keyword)
  kWrong,      // no statement of this block begins with it
  kEnded,      // the file ended inside the hook's statement
};

// What a syntax error in a block's own statements does to the block.
enum class OnError {
  kGoOn,       // the line is written and the block goes on at the next token
  kDropBlock,  // the line is written and the rest of the block is passed over
};

// "keyword = value ;" statements and empty ";" up to the block's "}". A
// value form that fails has written its line; the statement still expects
// its ";". A "}" where an "=" or ";" belonged is reported and still closes
// the block, so a forgotten ";" costs no more than its own statement.
template <class Record, class KeywordToken, class StoreValue>
Parsed parseStatements(Record& record, Tokens& t, int32_t position, OnError onError, KeywordToken keywordToken,
                       StoreValue storeValue) {
  enum class State { kKeyword, kEquals, kValue, kSemicolon } state = State::kKeyword;
  int32_t keyword = -1;
  while (t.next()) {
    bool wrong = false;
    switch (state) {
      case State::kKeyword:
        if (t.id == kSemicolonWord) break;
        if (t.id == kCloseBraceWord) return Parsed::kDone;
        switch (keywordToken(t)) {
          case Step::kStatement:
            keyword = t.id;
            state = State::kEquals;
            break;
          case Step::kHandled: break;
          case Step::kWrong: wrong = true; break;
          case Step::kEnded: return Parsed::kEnded;
        }
        break;
      case State::kEquals:
        if (t.id == kEqualsWord) {
          state = State::kValue;
        } else {
          wrong = true;
        }
        break;
      case State::kValue:
        if (storeValue(record, keyword, t) == Parsed::kEnded) return Parsed::kEnded;
        state = State::kSemicolon;
        break;
      case State::kSemicolon:
        if (t.id == kSemicolonWord) {
          state = State::kKeyword;
        } else {
          wrong = true;
        }
        break;
    }
    if (!wrong) continue;
    t.fail(position);
    const bool closing = t.id == kCloseBraceWord;
    if (onError == OnError::kDropBlock) {
      if (closing) return Parsed::kFailed;
      while (t.next()) {
        if (t.id == kCloseBraceWord) return Parsed::kFailed;
      }
      return Parsed::kEnded;
    }
    if (closing) return Parsed::kDone;
    state = State::kKeyword;
  }
  return Parsed::kEnded;
}

// Reads "{" and an effect block's statements; at its "}" the effect is
// appended to the record. An effect with a syntax error is dropped whole.
Parsed parseSpellEffect(SpellRecord& record, Tokens& t) {
  if (!t.next()) return Parsed::kEnded;
  if (t.id != kOpenBraceWord) return t.fail(kEffectBlockPosition);
  EffectDefinition effect;
  const Parsed result = parseStatements(
      effect, t, kEffectBlockPosition, OnError::kDropBlock,
      [](Tokens& tokens) {
        if (tokens.id == kEffectWord) {
          return skipMisplacedStatement(tokens) == Parsed::kEnded ? Step::kEnded : Step::kHandled;
        }
        if (tokens.type != core::kTokenKeyword || !isEffectKeyword(tokens.id)) return Step::kWrong;
        return Step::kStatement;
      },
      storeEffectValue);
  if (result == Parsed::kDone) {
    // The reader keeps the mended definition.
    EffectDefinitionFault fault = EffectDefinitionFault::kNone;
    if (!validateEffectDefinition(effect, &fault)) {
      auto& log = core::gLog();
      log.selectLog(0);
      log.logWrite(u"%s(%ld): error - spell %ld effect %ld: %s", kDatabaseSourceName, kEffectDefinitionPosition,
                   record.id, static_cast<int32_t>(record.effects.size()), effectDefinitionFaultText(fault));
    }
    record.effects.push_back(effect);
  }
  return result;
}

// Bolts need a range and lingering kinds a duration; rogue and cleric
// spells are left as written.
void checkSpellEnd(SpellRecord& r) {
  if (r.playerClass == 138 || r.playerClass == 139) return;
  const bool bolt = r.spellProp == 5 || r.spellProp == 6 || r.spellProp == 7;
  if (bolt && r.rangeAndRate[0] == 0.0f && r.rangeAndRate[1] == 0.0f) {
    writeDatabaseError(kBoltRangePosition);
    r.rangeAndRate[0] = 5.0f;
    r.rangeAndRate[1] = 0.5f;
    r.rangeAndRate[2] = 0.0f;
  }
  const bool lingering = r.spellProp == 4 || r.spellProp == 10 || r.spellProp == 13;
  if (lingering && r.durationAndRate[0] == 0.0f && r.durationAndRate[1] == 0.0f) {
    writeDatabaseError(kLingerDurationPosition);
    r.durationAndRate[0] = 5.0f;
    r.durationAndRate[1] = 0.5f;
    r.durationAndRate[2] = 0.0f;
  }
}

}  // namespace

std::span<const core::KeywordEntry> spellFileKeywords() { return kSpellKeywords; }

bool parseSpellRecord(SpellRecord& record, core::TextStream& stream, uint32_t& type, int32_t& id, char16_t* text,
                      uint32_t size, const char16_t* fileName) {
  Tokens t{stream, type, id, text, size, fileName};
  // The effect statements are parsed before the closing "}" is seen, so
  // the record's own statements run through a keyword hook.
  const Parsed result = parseStatements(
      record, t, kSpellBlockPosition, OnError::kGoOn,
      [&record](Tokens& tokens) {
        if (tokens.type == core::kTokenKeyword && tokens.id == kEffectWord) {
          return parseSpellEffect(record, tokens) == Parsed::kEnded ? Step::kEnded : Step::kHandled;
        }
        if (tokens.type == core::kTokenKeyword && isEffectOnlyKeyword(tokens.id)) {
          return skipMisplacedStatement(tokens) == Parsed::kEnded ? Step::kEnded : Step::kHandled;
        }
        if (tokens.type != core::kTokenKeyword || !isSpellKeyword(tokens.id)) return Step::kWrong;
        return Step::kStatement;
      },
      storeSpellValue);
  if (result == Parsed::kDone) checkSpellEnd(record);
  return t.errors == 0;
}

bool Dbase::loadSpellFile(const char16_t* fileName) {
  core::TextStream* stream = core::gGameFileSystem().openDatabaseFile(fileName);
  if (!stream) return false;  // the opener has reported it
  stream->beginTokens(kSpellKeywords, static_cast<uint32_t>(std::size(kSpellKeywords)));

  SpellRecord base;  // the file's template
  SpellRecord* current = nullptr;
  SpellRecord* unstored = nullptr;  // a spell block's record until it is stored, or one never stored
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
          unstored = new SpellRecord();
          state = 1;
        } else {
          ok = reportSyntaxError(kSpellFilePosition, fileName, *stream, text);
        }
        break;
      case 1: {
        if (type != core::kTokenWord) {
          ok = reportSyntaxError(kSpellFilePosition, fileName, *stream, text);
          break;
        }
        *unstored = base;
        int32_t spellId = -1;
        spellIdFromName(spellId, text);
        current = unstored;
        if (spellId >= 0 && spellId < kSpellIdCount) {
          unstored->id = spellId;
          storeSpell(unstored);
          unstored = nullptr;
        } else {
          // A name of no spell: the block is read and dropped, and the rest
          // of the file loads.
          reportSyntaxError(kUnknownSpellPosition, fileName, *stream, text);
        }
        state = 2;
        break;
      }
      case 2:
        if (id != kOpenBraceWord) {
          ok = reportSyntaxError(kSpellFilePosition, fileName, *stream, text);
          break;
        }
        // Errors inside the block were written and skipped; they do not
        // fail the file.
        parseSpellRecord(*current, *stream, type, id, text, kTokenTextUnits, fileName);
        if (current == unstored) {
          delete unstored;
          unstored = nullptr;
        }
        current = nullptr;
        state = 0;
        break;
    }
  }
  delete unstored;
  stream->closeFileStream();
  base.release();
  return ok;
}

}  // namespace database
