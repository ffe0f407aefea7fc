#include "world/zones/mobs_drops_sections.h"

#include "database/dbase.h"
#include "world/language/keyword_table.h"
#include "world/language/param_value.h"

namespace world {

namespace {

constexpr int32_t kMaxDropLevel = 100;
constexpr int32_t kMaxPlayerDropLevel = 10000;

bool isRank(const TokenReader& reader) {
  if (reader.type != core::kTokenKeyword) return false;
  return reader.id >= kKwInsect && reader.id <= kKwBoss;
}

bool isDropTable(const TokenReader& reader) {
  if (reader.type != core::kTokenKeyword) return false;
  return reader.id >= kKwWeapons && reader.id <= kKwShrines;
}

}  // namespace

bool parseMobsSection(TokenReader& reader) {
  enum class Step { kOpen, kList, kParen, kUnit, kComma, kWeight, kClose, kSemicolon };
  Step step = Step::kOpen;
  // An error waits for the ";" that ends the entry; the wrong token may be it.
  auto resync = [&](const char16_t* message) {
    reader.error(message);
    step = reader.isKeyword(kKwSemicolon) ? Step::kList : Step::kSemicolon;
  };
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
        if (isRank(reader)) {
          step = Step::kParen;
        } else {
          reader.invalidLine();
          step = Step::kSemicolon;
        }
        break;
      case Step::kParen:
        if (reader.isKeyword(kKwOpenParen)) {
          step = Step::kUnit;
        } else {
          resync(u"expected '('");
        }
        break;
      case Step::kUnit:
        if (!reader.isWord()) {
          resync(u"expected unit name");
        } else if (!database::gDatabase().unitTypeByName(reader.text)) {
          reader.error(u"invalid unit '%s'", reader.text);
          return false;
        } else {
          step = Step::kComma;
        }
        break;
      case Step::kComma:
        if (reader.isKeyword(kKwComma)) {
          step = Step::kWeight;
        } else {
          resync(u"expected ','");
        }
        break;
      case Step::kWeight:
        if (!reader.isNumber()) {
          resync(u"expected number");
          break;
        }
        if (const float weight = reader.number(); weight < kParamEpsilon || weight > 1.0f) {
          reader.error(u"%f is outside range [0,1]", static_cast<double>(weight));
        }
        step = Step::kClose;
        break;
      case Step::kClose:
        if (reader.isKeyword(kKwCloseParen)) {
          step = Step::kSemicolon;
        } else {
          resync(u"expected ')'");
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

bool parseDropsSection(TokenReader& reader) {
  enum class Step { kOpen, kList, kTableOpen, kSemicolon };
  Step step = Step::kOpen;
  while (reader.next()) {
    if (step == Step::kOpen) {
      step = Step::kList;
      if (reader.isKeyword(kKwOpenBrace)) continue;
      reader.error(u"expected '{' to open mobs section");
    }
    switch (step) {
      case Step::kOpen:
      case Step::kList:
        if (reader.isKeyword(kKwSemicolon)) break;
        if (reader.isKeyword(kKwCloseBrace)) return true;
        if (isDropTable(reader)) {
          step = Step::kTableOpen;
        } else {
          reader.invalidLine();
          step = Step::kSemicolon;
        }
        break;
      case Step::kTableOpen:
        if (reader.isKeyword(kKwOpenBrace)) {
          if (!parseDropTable(reader)) return false;
          step = Step::kList;
        } else {
          reader.error(u"expected '{'");
          step = reader.isKeyword(kKwSemicolon) ? Step::kList : Step::kSemicolon;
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
          reader.error(u"expected ';'");
        }
        break;
    }
  }
  return true;
}

}  // namespace world
