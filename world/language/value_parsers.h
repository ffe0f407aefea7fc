#pragma once
// The value forms of the level-description language: ranges, vectors,
// vector ranges and the weighted lists. Each parser starts after the word
// that names its form ("range", "vector", "random") and reads the rest of the
// construct through the reader; it returns true when the construct is
// complete or the file ends inside it, false after reporting a token out of
// place.
#include <cstdint>

#include "world/language/param_value.h"
#include "world/language/token_reader.h"

namespace world {

// A data word to the number the value keeps.
using WordConverter = int32_t (*)(const char16_t* word);

// "(" low "," high ")". With check set, a bound outside [min, max] is
// reported and replaced by max; a low above high raises high to low.
bool parseParamRange(TokenReader& reader, ParamValue& target, bool check, float min, float max);
// "(" one to four numbers ")"; missing components are 0.
bool parseParamVector(TokenReader& reader, ParamValue& target);
// "(" "vector" vector "," "vector" vector ")".
bool parseParamVectorRange(TokenReader& reader, ParamValue& target);

// "(" choice [ "(" percent ")" ] { "," ... } ")".
// Words: converted to integers, or kept as texts without a converter.
bool parseWordList(TokenReader& reader, ParamValue& target, WordConverter converter);
// Words: converted to name ids, or kept as texts without a converter.
bool parseNameList(TokenReader& reader, ParamValue& target, WordConverter converter);
// Numbers, checked like range bounds when check is set.
bool parseFloatList(TokenReader& reader, ParamValue& target, bool check, float min, float max);
// "vector" vectors; their percentages stay as written.
bool parseVectorList(TokenReader& reader, ParamValue& target);

}  // namespace world
