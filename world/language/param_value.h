#pragma once
// The right-hand side of one level-description statement: a fixed value, a
// range or a weighted list. Parsed once, evaluated every time a room is
// built; ranges and lists draw again on the Terrain channel at each
// evaluation, so rooms of one culture differ while a room rebuilt from its
// saved channel state comes out the same.
#include <cstdint>

#include "core/ptr_array.h"

namespace world {

enum ParamKind : uint32_t {
  kParamUnset = 0,
  kParamName = 1,
  kParamInt = 2,
  kParamFloat = 3,
  kParamVector = 4,
  kParamVectorRange = 5,
  kParamRange = 6,
  kParamString = 7,
  kParamList = 8,
};

// The least meaningful weight or size.
inline constexpr float kParamEpsilon = 1.1920929e-7f;

// One choice of a weighted list: kinds 1, 2, 3, 4 or 7 only.
struct ParamChoice {
  float weight = 0.0f;
  int32_t kind = kParamUnset;
  union {
    int32_t i;
    float f;
    char16_t* text;  // owned
    float v[4];
  } value = {};
  int32_t name = -1;

  ParamChoice() = default;
  ParamChoice(const ParamChoice&) = delete;
  ParamChoice& operator=(const ParamChoice&) = delete;
  ~ParamChoice();
};

// Each acts only on an unset choice and stores the value and the weight.
void setChoiceName(ParamChoice& choice, int32_t name, float weight);
void setChoiceInt(ParamChoice& choice, int32_t value, float weight);
void setChoiceFloat(ParamChoice& choice, float value, float weight);
void setChoiceVector(ParamChoice& choice, const float vector[4], float weight);
void setChoiceString(ParamChoice& choice, const char16_t* text, float weight);  // keeps its own copy
// Weights below kParamEpsilon or above 1 become 1.
void setChoiceWeight(ParamChoice& choice, float weight);

class ParamValue {
 public:
  ParamValue() = default;
  ParamValue(const ParamValue&) = delete;
  ParamValue& operator=(const ParamValue&) = delete;
  ~ParamValue();

  // Evaluation; ranges and lists draw on the Terrain channel. A value of
  // another kind gives the empty result: 1 for paramInt of anything that is
  // not a number or a list, else 0, 0.0, the zero vector, null or -1.
  int32_t paramInt();
  float paramFloat();
  void paramVector(float out[4]);
  const char16_t* paramString();  // owned by the value
  void paramName(int32_t* out);

  // The choice a list evaluation takes (and remembers in lastPick); null for
  // an empty list.
  const ParamChoice* drawWeightedChoice();

  uint32_t code = 0;
  uint32_t kind = kParamUnset;
  union {
    int32_t i;
    float f;
    float v[8];      // vector: v[0..3]; vector range: first v[0..3], second v[4..7]; range: low v[0], high v[1]
    char16_t* text;  // owned
  } value = {};
  int32_t name = -1;
  uint8_t explicitPercent = 0;
  int32_t lastPick = -1;
  core::PtrArray<ParamChoice> choices{16};
};

// The setters act only on an unset value, so the first setting wins.
void setParamName(ParamValue& target, int32_t name);
void setParamInt(ParamValue& target, int32_t value);
void setParamFloat(ParamValue& target, float value);
void setParamVector(ParamValue& target, const float vector[4]);
void setParamVectorRange(ParamValue& target, const float first[4], const float second[4]);
void setParamRange(ParamValue& target, float low, float high);
void setParamString(ParamValue& target, const char16_t* text);  // null or empty leaves it unset
// Appends to an unset value or a list; the value then owns the choice. A
// value holding anything else refuses it and the choice is freed.
bool addParamChoice(ParamValue& target, ParamChoice* choice);

// Frees the text and every choice (with their texts) and the list's storage.
void freeParamValue(ParamValue& value);

}  // namespace world
