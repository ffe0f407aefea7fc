/*
 * Checks one effect definition: the chance is forced into range in place, while a too small
 * percentage is only reported. The outcome is a single fault code, which effectDefinitionFaultText
 * turns into words.
 */
#include "database/effect_definition_check.h"

#include <cmath>

namespace database {

namespace {

bool isPercentageKind(int32_t kind) {
  switch (kind) {
    case 2:
    case 4:
    case 20:
    case 22:
    case 25:
    case 27:
    case 30:
    case 32:
    case 34:
    case 36:
    case 38:
    case 41:
    case 44:
    case 78: return true;
    default: return false;
  }
}

}  // namespace

bool validateEffectDefinition(EffectDefinition& definition, EffectDefinitionFault* fault) {
  EffectDefinitionFault found = EffectDefinitionFault::kNone;
  if (definition.chance < 0.0f) {
    definition.chance = 0.05f;
    found = EffectDefinitionFault::kChanceBelowZero;
  } else if (definition.chance > 1.0000001f) {
    // The limit lies just above 1, so a tiny rounding excess is accepted unchanged.
    definition.chance = 1.0f;
    found = EffectDefinitionFault::kChanceAboveOne;
  }
  // Overwrites a chance fault, though the mended chance stays: chance 1.5 with kind 20 and
  // magnitude 0.5 ends as chance 1 and kPercentageBelowOne. The absolute value lets -5 pass.
  if (isPercentageKind(definition.effectType) && std::fabs(definition.valueAndRate[0]) < 1.0f) {
    found = EffectDefinitionFault::kPercentageBelowOne;
  }
  if (fault) *fault = found;
  return found == EffectDefinitionFault::kNone;
}

const char16_t* effectDefinitionFaultText(EffectDefinitionFault fault) {
  switch (fault) {
    case EffectDefinitionFault::kChanceBelowZero: return u"chance below 0, set to 0.05";
    case EffectDefinitionFault::kChanceAboveOne: return u"chance above 1, set to 1";
    case EffectDefinitionFault::kPercentageBelowOne: return u"percentage below 1";
    case EffectDefinitionFault::kNone: break;
  }
  return u"";
}

}  // namespace database
