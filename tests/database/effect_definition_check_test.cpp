// The check of an effect definition: the chance mended into 0..1, the
// percentage kinds' magnitudes of at least 1.
#include "database/effect_definition_check.h"

#include <gtest/gtest.h>

namespace {

using database::EffectDefinitionFault;

// Feeds effect definitions to the validator and checks its verdict, the reported fault and the
// chance it may rewrite in place. A negative chance becomes 0.05, not 0, and one clearly above 1
// becomes 1. Percentage kinds are judged by absolute size, so -1 passes and -0.99 is refused.
TEST(EffectDefinitionCheck, ChancesAreMendedAndSmallPercentagesRefused) {
  const struct {
    const char* name;
    int32_t kind;
    float base, chance;
    bool valid;
    float mended;
    EffectDefinitionFault fault;
  } cases[] = {
      {"a plain definition", 37, 0.5f, 0.5f, true, 0.5f, EffectDefinitionFault::kNone},
      {"chance below 0", 37, 5.0f, -0.5f, false, 0.05f, EffectDefinitionFault::kChanceBelowZero},
      {"chance 0", 37, 5.0f, 0.0f, true, 0.0f, EffectDefinitionFault::kNone},
      {"chance 1.0000001", 37, 5.0f, 1.0000001f, true, 1.0000001f, EffectDefinitionFault::kNone},
      {"chance 1.5", 37, 5.0f, 1.5f, false, 1.0f, EffectDefinitionFault::kChanceAboveOne},
      {"a percentage of 0.5", 38, 0.5f, 1.0f, false, 1.0f, EffectDefinitionFault::kPercentageBelowOne},
      {"a percentage of -0.99", 78, -0.99f, 1.0f, false, 1.0f, EffectDefinitionFault::kPercentageBelowOne},
      {"a percentage of -1", 20, -1.0f, 1.0f, true, 1.0f, EffectDefinitionFault::kNone},
      {"a small value of no percentage kind", 39, 0.5f, 1.0f, true, 1.0f, EffectDefinitionFault::kNone},
      {"both wrong: the chance is still mended", 2, 0.0f, 2.0f, false, 1.0f,
       EffectDefinitionFault::kPercentageBelowOne},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    database::EffectDefinition d;
    d.effectType = c.kind;
    d.valueAndRate[0] = c.base;
    d.chance = c.chance;
    EffectDefinitionFault fault = EffectDefinitionFault::kNone;
    EXPECT_EQ(database::validateEffectDefinition(d, &fault), c.valid);
    // This comparison tolerates tiny differences and cannot tell 1.0000001 from 1; for that row
    // the verdict and the fault show that the chance was accepted.
    EXPECT_FLOAT_EQ(d.chance, c.mended);
    // Only one fault is reported: with both values wrong the percentage wins, though the chance is
    // mended too.
    EXPECT_EQ(fault, c.fault);
    EXPECT_FLOAT_EQ(d.valueAndRate[0], c.base) << "the magnitude stays as read";
  }
  for (int32_t kind : {2, 4, 20, 22, 25, 27, 30, 32, 34, 36, 38, 41, 44, 78}) {
    database::EffectDefinition d;
    d.effectType = kind;
    // Only the kind is set, so the refusal rests on the default values. The fault pointer may be
    // omitted.
    EXPECT_FALSE(database::validateEffectDefinition(d)) << kind;
  }
}

}  // namespace
