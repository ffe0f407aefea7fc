/*
 * Formats parsed parameter values for comparison in tests: describe handles a whole value and
 * passes the entries of a list to describeChoice, which adds the weight after "@". Both print
 * floats through number, so equal values read the same wherever they occur.
 */
#pragma once
// A parsed value written out as text, so that tables of statements can name
// the kind and contents they expect: "int 4", "float 0.3", "range 2 5",
// "vector 0.1 0.2 0.3 0", "string hewn", "name 3", "list int 2@0.5 int 4@0.5",
// "unset". Numbers are written with four significant digits.
#include <cstdio>
#include <string>

#include "platform/system/utf8.h"
#include "world/language/param_value.h"

namespace world_testing {

// Four digits hide float noise: 0.3f is stored as about 0.300000012 but prints as "0.3". The 32
// characters are ample for this format.
inline std::string number(float f) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", static_cast<double>(f));
  return text;
}

inline std::string describeChoice(const world::ParamChoice& c) {
  std::string out;
  // Ranges, vector ranges and nested lists have no case here and come out as "kind" with their
  // number, so an unexpected entry shows up in the comparison.
  switch (c.kind) {
    case world::kParamName: out = "name " + std::to_string(c.name); break;
    case world::kParamInt: out = "int " + std::to_string(c.value.i); break;
    case world::kParamFloat: out = "float " + number(c.value.f); break;
    case world::kParamVector:
      out = "vector " + number(c.value.v[0]) + " " + number(c.value.v[1]) + " " + number(c.value.v[2]) + " " +
            number(c.value.v[3]);
      break;
    case world::kParamString: out = "string " + platform::utf16ToUtf8(c.value.text); break;
    default: out = "kind " + std::to_string(c.kind);
  }
  return out + "@" + number(c.weight);
}

inline std::string describe(const world::ParamValue* p) {
  // A missing value reads differently from one that exists but is unset.
  if (!p) return "(none)";
  const auto& v = p->value;
  switch (p->kind) {
    case world::kParamUnset: return "unset";
    case world::kParamName: return "name " + std::to_string(p->name);
    case world::kParamInt: return "int " + std::to_string(v.i);
    case world::kParamFloat: return "float " + number(v.f);
    case world::kParamVector:
      return "vector " + number(v.v[0]) + " " + number(v.v[1]) + " " + number(v.v[2]) + " " + number(v.v[3]);
    case world::kParamVectorRange: {
      std::string out = "vrange";
      for (int k = 0; k < 8; ++k) out += " " + number(v.v[k]);
      return out;
    }
    case world::kParamRange: return "range " + number(v.v[0]) + " " + number(v.v[1]);
    case world::kParamString: return "string " + platform::utf16ToUtf8(v.text);
    case world::kParamList: {
      std::string out = "list";
      // Entries keep their stored order, so expected texts must list them in that order; an empty
      // list gives just "list".
      for (uint32_t k = 0; k < p->choices.count; ++k) out += " " + describeChoice(*p->choices.items[k]);
      return out;
    }
    default: return "kind " + std::to_string(p->kind);
  }
}

}  // namespace world_testing
