#pragma once
// The check of an effect definition as the spell reader has read it.
#include <cstdint>

#include "database/spell_record.h"

namespace database {

// What was wrong with a definition; kNone when nothing was.
enum class EffectDefinitionFault : int32_t {
  kNone = 0,
  kChanceBelowZero,     // mended to 0.05
  kChanceAboveOne,      // mended to 1.0
  kPercentageBelowOne,  // a percentage kind with a base magnitude under 1 in size; kept
};

// Mends the chance in place; false when anything was wrong. The fault
// names the last rule that failed.
bool validateEffectDefinition(EffectDefinition& definition, EffectDefinitionFault* fault = nullptr);

// The rule's text in the log line.
const char16_t* effectDefinitionFaultText(EffectDefinitionFault fault);

}  // namespace database
