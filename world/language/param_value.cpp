/*
 * Stores the parsed right-hand side of a statement and evaluates it on request. A setter fixes the
 * kind once, or addParamChoice builds a weighted list, and the param functions then read the union
 * member that the kind selects. Ranges and lists of two or more choices draw from the Terrain
 * channel at each evaluation. The number and order of those draws are part of the result: an extra
 * or missing one shifts everything drawn later. Lists also remember their last pick, so evaluation
 * changes the value.
 */
#include "world/language/param_value.h"

#include <cmath>
#include <cstring>

#include "core/random_channels.h"
#include "core/text_helpers.h"

namespace world {

namespace {

// Lists of choices that only add up to a sliver of 1, or that keep meeting
// the choice drawn last, would redraw for a very long time; data must not
// stall a room build.
constexpr int kMaxWeightedDraws = 10000;

// The count includes a closing zero, and the result must be freed with delete[], as the owners
// here do.
char16_t* copyOf(const char16_t* text) {
  const size_t n = core::textLength(text);
  auto* copy = new char16_t[n + 1];
  std::memcpy(copy, text, n * sizeof(char16_t));
  copy[n] = 0;
  return copy;
}

float terrainUniform() { return core::gRandomChannels().randomUniform(core::kRandomTerrain); }

// Truncation toward zero, saturated to the 32-bit range.
int32_t truncateToInt(float f) {
  // Converting a NaN or an out-of-range float to an integer is undefined in C++, so these cases
  // are settled first. The upper test uses 2^31 because INT32_MAX has no exact float. 7.9 gives 7,
  // -7.9 gives -7 and 3e9 gives INT32_MAX.
  if (std::isnan(f)) return 0;
  if (f >= 2147483648.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(f);
}

// The first choice stands for the whole list. If its kind does not match, the caller returns its
// empty result without drawing, so the channel does not move. In a mixed list the drawn choice may
// still differ, which is why callers check its kind again.
bool listServes(const ParamValue& value, int32_t kind) {
  return value.kind == kParamList && value.choices.count > 0 && value.choices.items[0]->kind == kind;
}

}  // namespace

// The text shares its bytes with the numbers, so it may be freed only when the kind says it is a
// string.
ParamChoice::~ParamChoice() {
  if (kind == kParamString) delete[] value.text;
}

// The weight is stored as given; only setChoiceWeight brings it into range.
void setChoiceName(ParamChoice& choice, int32_t name, float weight) {
  if (choice.kind != kParamUnset) return;
  choice.kind = kParamName;
  choice.name = name;
  choice.weight = weight;
}

void setChoiceInt(ParamChoice& choice, int32_t value, float weight) {
  if (choice.kind != kParamUnset) return;
  choice.kind = kParamInt;
  choice.value.i = value;
  choice.weight = weight;
}

void setChoiceFloat(ParamChoice& choice, float value, float weight) {
  if (choice.kind != kParamUnset) return;
  choice.kind = kParamFloat;
  choice.value.f = value;
  choice.weight = weight;
}

void setChoiceVector(ParamChoice& choice, const float vector[4], float weight) {
  if (choice.kind != kParamUnset) return;
  choice.kind = kParamVector;
  for (int k = 0; k < 4; ++k) choice.value.v[k] = vector[k];
  choice.weight = weight;
}

// Null text becomes an owned empty string, so the choice is set anyway, whereas setParamString
// leaves its target unset.
void setChoiceString(ParamChoice& choice, const char16_t* text, float weight) {
  if (choice.kind != kParamUnset) return;
  choice.kind = kParamString;
  choice.value.text = copyOf(text ? text : u"");
  choice.weight = weight;
}

// A weight of 0.3 stays, while 0 and 30 both become 1.
void setChoiceWeight(ParamChoice& choice, float weight) {
  choice.weight = (weight < kParamEpsilon || weight > 1.0f) ? 1.0f : weight;
}

ParamValue::~ParamValue() { freeParamValue(*this); }

const ParamChoice* ParamValue::drawWeightedChoice() {
  const uint32_t n = choices.count;
  if (n == 0) return nullptr;
  // A lone choice is taken without a draw and without touching lastPick.
  if (n == 1) return choices.items[0];

  int32_t candidate = -1;
  int32_t accepted = -1;
  for (int round = 0; round < kMaxWeightedDraws && accepted < 0; ++round) {
    float u = terrainUniform();
    int32_t pick = -1;
    // Walks the weights, taking each from u until u falls inside one. With weights 0.5, 0.3 and
    // 0.2, u = 0.6 misses the first, becomes about 0.1 and picks the second.
    for (uint32_t k = 0; k < n; ++k) {
      const float weight = choices.items[k]->weight;
      if (u < weight) {
        pick = static_cast<int32_t>(k);
        break;
      }
      u -= weight;
    }
    if (pick < 0) continue;  // ran off the end: weights short of 1 are used in proportion
    candidate = pick;
    // A pick that repeats the last one is refused, unless explicitPercent is set and a second draw
    // falls within its weight. At weight 0.7 such a repeat stands about 7 times in 10; otherwise a
    // new round starts.
    if (pick != lastPick) {
      accepted = pick;
    } else if (explicitPercent && terrainUniform() <= choices.items[pick]->weight) {
      accepted = pick;
    }
  }
  // When no round accepted a pick, the latest candidate is used even if it repeats. If no round
  // had a candidate, item 0 is used, or item 1 when 0 was last; both exist because n is at least 2
  // here.
  if (accepted < 0) accepted = candidate >= 0 ? candidate : (lastPick == 0 ? 1 : 0);
  lastPick = accepted;
  return choices.items[accepted];
}

int32_t ParamValue::paramInt() {
  switch (kind) {
    case kParamInt: return value.i;
    // The draw is a float cut to an integer, so a range of 1 to 4 gives 1, 2 or 3. A draw of
    // exactly 4 is moved just below it and gives 3.
    case kParamRange: {
      const float low = value.v[0], high = value.v[1];
      float f = core::gRandomChannels().randomFloat(core::kRandomTerrain, low, high);
      // The generator can give exactly 1.0; the high bound stays out of reach.
      if (low < high && f >= high) f = std::nextafter(high, low);
      return truncateToInt(f);
    }
    case kParamList: {
      if (!listServes(*this, kParamInt)) return 0;
      const ParamChoice* choice = drawWeightedChoice();
      return choice->kind == kParamInt ? choice->value.i : 0;
    }
    // Kinds are not converted: a fixed float of 2.5 also lands here and gives 1.
    default: return 1;
  }
}

float ParamValue::paramFloat() {
  switch (kind) {
    case kParamFloat: return value.f;
    case kParamRange: return core::gRandomChannels().randomFloat(core::kRandomTerrain, value.v[0], value.v[1]);
    case kParamList: {
      if (!listServes(*this, kParamFloat)) return 0.0f;
      const ParamChoice* choice = drawWeightedChoice();
      return choice->kind == kParamFloat ? choice->value.f : 0.0f;
    }
    default: return 0.0f;
  }
}

void ParamValue::paramVector(float out[4]) {
  // Zeroing first leaves out fully defined on the paths that return early.
  for (int k = 0; k < 4; ++k) out[k] = 0.0f;
  switch (kind) {
    case kParamVector:
      for (int k = 0; k < 4; ++k) out[k] = value.v[k];
      return;
    case kParamVectorRange: {
      const float u = terrainUniform();
      // One u serves all four components, so the result lies on the line between the two vectors.
      // With u = 0.25, components 8 and 4 give 8 * 0.25 + 4 * 0.75 = 5.
      for (int k = 0; k < 4; ++k) out[k] = value.v[k] * u + value.v[4 + k] * (1.0f - u);
      return;
    }
    case kParamList: {
      if (!listServes(*this, kParamVector)) return;
      const ParamChoice* choice = drawWeightedChoice();
      if (choice->kind == kParamVector) {
        for (int k = 0; k < 4; ++k) out[k] = choice->value.v[k];
      }
      return;
    }
    default: return;
  }
}

const char16_t* ParamValue::paramString() {
  if (kind == kParamString) return value.text;
  if (!listServes(*this, kParamString)) return nullptr;
  const ParamChoice* choice = drawWeightedChoice();
  return choice->kind == kParamString ? choice->value.text : nullptr;
}

void ParamValue::paramName(int32_t* out) {
  int32_t result = -1;
  if (kind == kParamName) {
    result = name;
  } else if (listServes(*this, kParamName)) {
    const ParamChoice* choice = drawWeightedChoice();
    if (choice->kind == kParamName) result = choice->name;
  }
  if (out) *out = result;
}

void setParamName(ParamValue& target, int32_t name) {
  if (target.kind != kParamUnset) return;
  target.kind = kParamName;
  target.name = name;
}

void setParamInt(ParamValue& target, int32_t value) {
  if (target.kind != kParamUnset) return;
  target.kind = kParamInt;
  target.value.i = value;
}

void setParamFloat(ParamValue& target, float value) {
  if (target.kind != kParamUnset) return;
  target.kind = kParamFloat;
  target.value.f = value;
}

void setParamVector(ParamValue& target, const float vector[4]) {
  if (target.kind != kParamUnset) return;
  target.kind = kParamVector;
  for (int k = 0; k < 4; ++k) {
    target.value.v[k] = vector[k];
    target.value.v[4 + k] = 0.0f;
  }
}

void setParamVectorRange(ParamValue& target, const float first[4], const float second[4]) {
  if (target.kind != kParamUnset) return;
  target.kind = kParamVectorRange;
  for (int k = 0; k < 4; ++k) {
    target.value.v[k] = first[k];
    target.value.v[4 + k] = second[k];
  }
}

void setParamRange(ParamValue& target, float low, float high) {
  if (target.kind != kParamUnset) return;
  target.kind = kParamRange;
  target.value.v[0] = low;
  target.value.v[1] = high;
}

void setParamString(ParamValue& target, const char16_t* text) {
  if (target.kind != kParamUnset || !text || !text[0]) return;
  target.kind = kParamString;
  target.value.text = copyOf(text);
}

// The caller gives up the choice in every case: after a refusal the pointer is already freed and
// must not be used.
bool addParamChoice(ParamValue& target, ParamChoice* choice) {
  if (!choice) return false;
  if (target.kind != kParamUnset && target.kind != kParamList) {
    delete choice;
    return false;
  }
  target.kind = kParamList;
  core::appendToPtrArray(target.choices, choice);
  return true;
}

void freeParamValue(ParamValue& value) {
  if (value.kind == kParamString) {
    delete[] value.value.text;
    // With the text nulled, the destructor can run this again after an explicit call, since
    // delete[] of null does nothing. The kind stays as it was, so setters still refuse the value.
    value.value.text = nullptr;
  }
  for (uint32_t k = 0; k < value.choices.count; ++k) delete value.choices.items[k];
  core::freeArrayStorage(value.choices);
}

}  // namespace world
