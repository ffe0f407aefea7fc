/*
 * Parses the compound values of the language, namely ranges, vectors, vector ranges and weighted
 * "random" lists, into a ParamValue. The list parsers share readList, which handles brackets,
 * commas and percentages and calls the reader in ListRules for each choice. Internally a Step
 * tells how reading went, and finishList turns it into the public result: false after a reported
 * error, true for success and also for the end of the file, so true does not prove that the target
 * was filled.
 */
#include "world/language/value_parsers.h"

#include <cmath>

#include "world/language/keyword_table.h"

namespace world {

namespace {

// kReported: refused, and the reason already reported.
enum class Step { kDone, kRefused, kReported, kEnded };

// Also the test for a choice without a percentage: choices start at weight 1, so a written 1 is
// treated as none.
bool nearOne(float weight) { return std::fabs(weight - 1.0f) <= kParamEpsilon; }

// A checked number outside its range becomes the range's upper bound, also
// when it lies below the lower one.
float checkedNumber(TokenReader& reader, bool check, float min, float max) {
  const float number = reader.number();
  if (check && (number < min || number > max)) {
    reader.error(u"value %s is outside valid range [%6.3f, %6.3f]", reader.text, static_cast<double>(min),
                 static_cast<double>(max));
    return max;
  }
  return number;
}

// Reads one vector after its word "vector" has been read.
Step readVector(TokenReader& reader, float out[4]) {
  ParamValue scratch;
  if (!parseParamVector(reader, scratch)) return Step::kReported;
  // parseParamVector returns true at the end of the file too; the kind still being unset tells
  // that apart from a finished vector.
  if (scratch.kind == kParamUnset) return Step::kEnded;
  scratch.paramVector(out);
  return Step::kDone;
}

struct ListRules;
// Sets the choice from the current token.
using ChoiceReader = Step (*)(TokenReader& reader, ParamChoice& choice, const ListRules& rules);

struct ListRules {
  ChoiceReader readChoice;
  WordConverter converter = nullptr;
  bool check = false;  // float choices outside [min, max] are reported and replaced
  float min = 0.0f, max = 0.0f;
  bool absolutePercent = true;  // float lists keep the sign, and report a bad percentage
};

// The list after "random", up to and including its ")". kDone when it closed.
Step readList(TokenReader& reader, ParamValue& target, const ListRules& rules) {
  if (!reader.next()) return Step::kEnded;
  if (!reader.isKeyword(kKwOpenParen)) return Step::kRefused;
  for (;;) {
    if (!reader.next()) return Step::kEnded;
    auto* choice = new ParamChoice;
    const Step read = rules.readChoice(reader, *choice, rules);
    // The target does not hold this choice yet, so it is deleted here; choices added earlier stay
    // in the target.
    if (read != Step::kDone) {
      delete choice;
      return read;
    }
    choice->weight = 1.0f;
    // A choice that was not added is not touched again, but its percentage is still read to keep
    // in step with the text.
    if (!addParamChoice(target, choice)) choice = nullptr;

    if (!reader.next()) return Step::kEnded;
    if (reader.isKeyword(kKwOpenParen)) {
      if (!reader.next()) return Step::kEnded;
      if (!reader.isNumber()) return Step::kRefused;
      float percent = reader.number();
      // Word, name and vector lists take -0.25 as 0.25. Float lists keep the sign, so the same
      // text is reported below and becomes 1.
      if (rules.absolutePercent) percent = std::fabs(percent);
      if (percent < kParamEpsilon || percent > 1.0f) {
        if (!rules.absolutePercent) reader.error(u"percentage %s outside valid range (0, 1]", reader.text);
        percent = 1.0f;
      }
      if (choice) setChoiceWeight(*choice, percent);
      target.explicitPercent = 1;
      if (!reader.next()) return Step::kEnded;
      if (!reader.isKeyword(kKwCloseParen)) return Step::kRefused;
      if (!reader.next()) return Step::kEnded;
    }
    if (reader.isKeyword(kKwCloseParen)) return Step::kDone;
    // After a comma another choice must follow, so a list ending in ",)" is refused.
    if (!reader.isKeyword(kKwComma)) return Step::kRefused;
  }
}

// Choices left at 1 share 1/n, then the weights are scaled to add up to 1.
void normaliseWeights(ParamValue& target) {
  const uint32_t n = target.choices.count;
  if (n < 2) return;
  // For a (0.5), b, c the two unweighted choices get 1/3, the sum is 1.167, and scaling gives
  // about 0.429, 0.286 and 0.286. A single choice has returned above with its weight as read.
  for (uint32_t k = 0; k < n; ++k) {
    ParamChoice& choice = *target.choices.items[k];
    if (nearOne(choice.weight)) setChoiceWeight(choice, 1.0f / static_cast<float>(n));
  }
  float sum = 0.0f;
  for (uint32_t k = 0; k < n; ++k) sum += target.choices.items[k]->weight;
  const float scale = 1.0f / sum;
  for (uint32_t k = 0; k < n; ++k) {
    ParamChoice& choice = *target.choices.items[k];
    setChoiceWeight(choice, choice.weight * scale);
  }
}

// Reports a refusal that has no message yet; kReported gives false without a second one, and
// kEnded counts as success.
bool finishList(TokenReader& reader, Step step) {
  if (step == Step::kRefused) reader.invalidLine();
  return step != Step::kRefused && step != Step::kReported;
}

Step readWordChoice(TokenReader& reader, ParamChoice& choice, const ListRules& rules) {
  if (!reader.isWord()) return Step::kRefused;
  if (rules.converter) {
    setChoiceInt(choice, rules.converter(reader.text), 1.0f);
  } else {
    setChoiceString(choice, reader.text, 1.0f);
  }
  return Step::kDone;
}

// Differs from readWordChoice in storing the converted number as a name instead of an integer.
Step readNameChoice(TokenReader& reader, ParamChoice& choice, const ListRules& rules) {
  if (!reader.isWord()) return Step::kRefused;
  if (rules.converter) {
    setChoiceName(choice, rules.converter(reader.text), 1.0f);
  } else {
    setChoiceString(choice, reader.text, 1.0f);
  }
  return Step::kDone;
}

Step readFloatChoice(TokenReader& reader, ParamChoice& choice, const ListRules& rules) {
  if (!reader.isNumber()) return Step::kRefused;
  setChoiceFloat(choice, checkedNumber(reader, rules.check, rules.min, rules.max), 1.0f);
  return Step::kDone;
}

Step readVectorChoice(TokenReader& reader, ParamChoice& choice, const ListRules&) {
  if (!reader.isKeyword(kKwVector)) return Step::kRefused;
  float vector[4];
  const Step read = readVector(reader, vector);
  if (read == Step::kDone) setChoiceVector(choice, vector, 1.0f);
  return read;
}

}  // namespace

bool parseParamRange(TokenReader& reader, ParamValue& target, bool check, float min, float max) {
  if (!reader.next()) return true;
  if (!reader.isKeyword(kKwOpenParen)) return finishList(reader, Step::kRefused);
  if (!reader.next()) return true;
  if (!reader.isNumber()) return finishList(reader, Step::kRefused);
  const float low = checkedNumber(reader, check, min, max);
  if (!reader.next()) return true;
  if (!reader.isKeyword(kKwComma)) return finishList(reader, Step::kRefused);
  if (!reader.next()) return true;
  if (!reader.isNumber()) return finishList(reader, Step::kRefused);
  float high = checkedNumber(reader, check, min, max);
  // The range collapses to its first number, so (5, 2) becomes (5, 5).
  if (low > high) {
    reader.error(u"second range value larger than first");
    high = low;
  }
  // Set before the ")" is checked: a missing bracket is reported, yet the target keeps the range.
  setParamRange(target, low, high);
  if (!reader.next()) return true;
  if (!reader.isKeyword(kKwCloseParen)) return finishList(reader, Step::kRefused);
  return true;
}

bool parseParamVector(TokenReader& reader, ParamValue& target) {
  if (!reader.next()) return true;
  if (!reader.isKeyword(kKwOpenParen)) return finishList(reader, Step::kRefused);
  float vector[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  int count = 0;
  for (;;) {
    if (!reader.next()) return true;
    if (!reader.isNumber()) return finishList(reader, Step::kRefused);
    // Four numbers at most, as the array has no fifth place. Fewer are accepted: vector (1, 2)
    // gives 1, 2, 0, 0.
    if (count == 4) {
      reader.error(u"invalid vector declaration");
      return false;
    }
    vector[count++] = reader.number();
    if (!reader.next()) return true;
    if (reader.isKeyword(kKwCloseParen)) {
      setParamVector(target, vector);
      return true;
    }
    if (!reader.isKeyword(kKwComma)) return finishList(reader, Step::kRefused);
  }
}

bool parseParamVectorRange(TokenReader& reader, ParamValue& target) {
  float ends[2][4];
  for (int end = 0; end < 2; ++end) {
    if (!reader.next()) return true;
    // Both ends run through one loop: the first follows "(" and the second ",". The target is set
    // after the closing bracket, so a broken range leaves it unchanged.
    if (!reader.isKeyword(end == 0 ? kKwOpenParen : kKwComma)) return finishList(reader, Step::kRefused);
    if (!reader.next()) return true;
    if (!reader.isKeyword(kKwVector)) {
      reader.error(u"expected 'vector'");
      return false;
    }
    const Step read = readVector(reader, ends[end]);
    if (read != Step::kDone) return finishList(reader, read);
  }
  if (!reader.next()) return true;
  if (!reader.isKeyword(kKwCloseParen)) return finishList(reader, Step::kRefused);
  setParamVectorRange(target, ends[0], ends[1]);
  return true;
}

bool parseWordList(TokenReader& reader, ParamValue& target, WordConverter converter) {
  ListRules rules{readWordChoice};
  rules.converter = converter;
  const Step step = readList(reader, target, rules);
  // A list broken off midway keeps its choices with the weights read so far.
  if (step == Step::kDone) normaliseWeights(target);
  return finishList(reader, step);
}

bool parseNameList(TokenReader& reader, ParamValue& target, WordConverter converter) {
  ListRules rules{readNameChoice};
  rules.converter = converter;
  const Step step = readList(reader, target, rules);
  if (step == Step::kDone) normaliseWeights(target);
  return finishList(reader, step);
}

bool parseFloatList(TokenReader& reader, ParamValue& target, bool check, float min, float max) {
  ListRules rules{readFloatChoice};
  rules.check = check;
  rules.min = min;
  rules.max = max;
  // Float lists alone report a bad percentage instead of quietly using 1.
  rules.absolutePercent = false;
  const Step step = readList(reader, target, rules);
  if (step == Step::kDone) normaliseWeights(target);
  return finishList(reader, step);
}

bool parseVectorList(TokenReader& reader, ParamValue& target) {
  const ListRules rules{readVectorChoice};
  const Step step = readList(reader, target, rules);
  if (step != Step::kDone) return finishList(reader, step);
  const uint32_t n = target.choices.count;
  if (n < 2) return true;
  bool allUnweighted = true;
  float sum = 0.0f;
  for (uint32_t k = 0; k < n; ++k) {
    allUnweighted = allUnweighted && nearOne(target.choices.items[k]->weight);
    sum += target.choices.items[k]->weight;
  }
  // Equal shares are given if no choice has a percentage; otherwise the weights stay as read. A
  // choice left at 1 counts in the sum, so 0.5 beside an unweighted one makes 1.5 and is reported.
  if (allUnweighted) {
    for (uint32_t k = 0; k < n; ++k) setChoiceWeight(*target.choices.items[k], 1.0f / static_cast<float>(n));
  } else if (sum > 1.0f + kParamEpsilon) {
    // A sum short of 1 is legal: the draw uses the weights in proportion.
    reader.error(u"percentages add up to more than 1");
  }
  return true;
}

}  // namespace world
