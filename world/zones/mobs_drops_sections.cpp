/*
 * Checks the mobs and drops sections of a dungeon file and reports what is wrong in them; the
 * values read are not stored. parseSectionEntries walks the braces and entries of both sections
 * and calls back once per token inside an entry, and the answer decides whether the entry goes on,
 * waits for its ";" or ends the section. Drop tables run a second loop, parseDropTable, on the
 * same reader.
 */
#include "world/zones/mobs_drops_sections.h"

#include "database/dbase.h"
#include "world/language/keyword_table.h"
#include "world/language/param_value.h"

namespace world {

namespace {

constexpr int32_t kMaxDropLevel = 100;
// Bounds the number added to playerlevel, while kMaxDropLevel bounds a plain level. The message in
// parseDropTable spells 10000 out, so the two change together.
constexpr int32_t kMaxPlayerDropLevel = 10000;

bool isRank(const TokenReader& reader) {
  if (reader.type != core::kTokenKeyword) return false;
  // A range test on keyword ids: the ranks must stay contiguous from kKwInsect to kKwBoss, and a
  // keyword put between them becomes a rank.
  return reader.id >= kKwInsect && reader.id <= kKwBoss;
}

bool isDropTable(const TokenReader& reader) {
  if (reader.type != core::kTokenKeyword) return false;
  return reader.id >= kKwWeapons && reader.id <= kKwShrines;
}

// What an entry's reader makes of a token: wants more, is done and waits
// for its ";", is done without one, or met an error it has reported.
enum class Entry { kMore, kAwaitSemicolon, kDone, kResync, kFail };

// "{" { entry } "}" around the entries of either section. startsEntry
// picks an entry's first word; readEntry takes each token after it.
template <typename ReadEntry>
bool parseSectionEntries(TokenReader& reader, bool (*startsEntry)(const TokenReader&), ReadEntry&& readEntry) {
  enum class Step { kOpen, kList, kEntry, kSemicolon };
  Step step = Step::kOpen;
  while (reader.next()) {
    if (step == Step::kOpen) {
      step = Step::kList;
      if (reader.isKeyword(kKwOpenBrace)) continue;
      // Read on as if the "{" had been written: this token is the first of the list.
      reader.error(u"expected '{' to open mobs section");
    }
    switch (step) {
      case Step::kOpen:
      case Step::kList:
        if (reader.isKeyword(kKwSemicolon)) break;
        if (reader.isKeyword(kKwCloseBrace)) return true;
        if (startsEntry(reader)) {
          step = Step::kEntry;
        } else {
          reader.invalidLine();
          step = Step::kSemicolon;
        }
        break;
      case Step::kEntry:
        switch (readEntry()) {
          case Entry::kMore: break;
          case Entry::kAwaitSemicolon: step = Step::kSemicolon; break;
          case Entry::kDone: step = Step::kList; break;
          // When a rank is followed at once by ";", the "(" test fails on that ";" and the list
          // goes on; waiting for another would swallow the next entry.
          case Entry::kResync:
            // The error waits for the ";" that ends the entry; the wrong token may be it.
            step = reader.isKeyword(kKwSemicolon) ? Step::kList : Step::kSemicolon;
            break;
          case Entry::kFail: return false;
        }
        break;
      case Step::kSemicolon:
        if (reader.isKeyword(kKwSemicolon)) {
          step = Step::kList;
        } else {
          reader.error(u"expected ';'");
        }
        break;
    }
  }
  return true;
}

}  // namespace

bool parseMobsSection(TokenReader& reader) {
  enum class Step { kParen, kUnit, kComma, kWeight, kClose };
  // Lives outside the callback, which runs once per token and finds here how far the entry has
  // come.
  Step step = Step::kParen;
  // Every answer but kMore ends the entry: the next one starts over.
  auto end = [&](Entry entry) {
    // Without the reset the next entry would start at the step where this one ended, say kClose,
    // and its "(" would be refused.
    step = Step::kParen;
    return entry;
  };
  auto resync = [&](const char16_t* message) {
    reader.error(message);
    return end(Entry::kResync);
  };
  // For a rank followed by (name, 0.5); isRank takes the rank, the tokens from "(" to 0.5 lead to
  // kClose, and ")" answers kAwaitSemicolon, leaving the ";" to parseSectionEntries.
  return parseSectionEntries(reader, &isRank, [&] {
    switch (step) {
      case Step::kParen:
        if (!reader.isKeyword(kKwOpenParen)) return resync(u"expected '('");
        step = Step::kUnit;
        break;
      case Step::kUnit:
        if (!reader.isWord()) return resync(u"expected unit name");
        if (!database::gDatabase().unitTypeByName(reader.text)) {
          reader.error(u"invalid unit '%s'", reader.text);
          // Unlike a syntax slip, an unknown unit ends the whole section, with the rest of its
          // tokens still unread.
          return end(Entry::kFail);
        }
        step = Step::kComma;
        break;
      case Step::kComma:
        if (!reader.isKeyword(kKwComma)) return resync(u"expected ','");
        step = Step::kWeight;
        break;
      case Step::kWeight:
        if (!reader.isNumber()) return resync(u"expected number");
        // Out of range is reported but the entry reads on, since its syntax still holds: 1.0
        // passes, 1.5 is reported.
        if (const float weight = reader.number(); weight < kParamEpsilon || weight > 1.0f) {
          reader.error(u"%f is outside range [0,1]", static_cast<double>(weight));
        }
        step = Step::kClose;
        break;
      case Step::kClose:
        if (!reader.isKeyword(kKwCloseParen)) return resync(u"expected ')'");
        return end(Entry::kAwaitSemicolon);
    }
    return Entry::kMore;
  });
}

bool parseDropsSection(TokenReader& reader) {
  return parseSectionEntries(reader, &isDropTable, [&] {
    if (!reader.isKeyword(kKwOpenBrace)) {
      reader.error(u"expected '{'");
      return Entry::kResync;
    }
    // The table is read up to its own "}", so no ";" is awaited; the list passes over one written
    // after it.
    return parseDropTable(reader) ? Entry::kDone : Entry::kFail;
  });
}

// Expects the "{" to be taken already and reads to the closing "}". A statement sets percent to a
// number, or minlevel or maxlevel to a number or to playerlevel + number, and ends in ";".
bool parseDropTable(TokenReader& reader) {
  enum class Step { kStatement, kPercentEquals, kPercent, kLevelEquals, kLevel, kPlus, kPlayerLevel, kSemicolon };
  Step step = Step::kStatement;
  auto invalid = [&] {
    reader.invalidLine();
    step = reader.isKeyword(kKwSemicolon) ? Step::kStatement : Step::kSemicolon;
  };
  while (reader.next()) {
    switch (step) {
      case Step::kStatement:
        if (reader.isKeyword(kKwSemicolon)) break;
        if (reader.isKeyword(kKwCloseBrace)) return true;
        if (reader.isKeyword(kKwPercent)) {
          step = Step::kPercentEquals;
        } else if (reader.isKeyword(kKwMinlevel) || reader.isKeyword(kKwMaxlevel)) {
          step = Step::kLevelEquals;
        } else {
          invalid();
        }
        break;
      case Step::kPercentEquals:
      case Step::kLevelEquals:
        if (!reader.isKeyword(kKwEquals)) {
          invalid();
        } else {
          step = step == Step::kPercentEquals ? Step::kPercent : Step::kLevel;
        }
        break;
      case Step::kPercent:
        if (!reader.isNumber()) {
          invalid();
          break;
        }
        if (const float percent = reader.number(); percent < kParamEpsilon || percent > 1.0f) {
          reader.error(u"'%s' must be between (0, 1]", reader.text);
        }
        step = Step::kSemicolon;
        break;
      case Step::kLevel:
        if (reader.isKeyword(kKwPlayerlevel)) {
          step = Step::kPlus;
          break;
        }
        if (!reader.isNumber()) {
          invalid();
          break;
        }
        // Both ends are allowed: 1 and 100 pass, 0 and 101 are reported, and the table reads on
        // either way.
        if (const int32_t level = core::decimalTextToInt(reader.text); level < 1) {
          reader.error(u"level is less than 1");
        } else if (level > kMaxDropLevel) {
          reader.error(u"level is more than %ld", kMaxDropLevel);
        }
        step = Step::kSemicolon;
        break;
      case Step::kPlus:
        if (!reader.isKeyword(kKwPlus)) {
          reader.error(u"expected '+'");
          step = reader.isKeyword(kKwSemicolon) ? Step::kStatement : Step::kSemicolon;
        } else {
          step = Step::kPlayerLevel;
        }
        break;
      case Step::kPlayerLevel:
        if (!reader.isNumber()) {
          invalid();
          break;
        }
        if (const int32_t bonus = core::decimalTextToInt(reader.text); bonus < 1) {
          reader.error(u"level is less than 1");
        } else if (bonus > kMaxPlayerDropLevel) {
          reader.error(u"level is more than 10000");
        }
        step = Step::kSemicolon;
        break;
      case Step::kSemicolon:
        if (reader.isKeyword(kKwSemicolon)) {
          step = Step::kStatement;
        } else {
          // Reported token by token: in percent = 0.5 minlevel = 10; the tokens minlevel, = and 10
          // each bring an error, and that level is not checked. A "}" met here does not close the
          // table either.
          reader.error(u"expected ';'");
        }
        break;
    }
  }
  return true;
}

}  // namespace world
