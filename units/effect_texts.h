#pragma once
// The player-facing text of effects: one effect, an item's effect list and a
// spell's definitions at a level. Each writer fills the caller's buffer
// (capacity in characters, always terminated) and returns what it wrote, so
// the next piece goes after it.
#include <cstddef>
#include <cstdint>

#include "core/id_array.h"

namespace units {

size_t describeEffect(int32_t kind, int32_t damageKind, int32_t spellId, float duration, float chance, float magnitude,
                      bool percent, char16_t* buffer, size_t capacity);
// Every record of a list of effect handles, in order (item properties).
size_t describeEffectList(const core::IdArray& handles, char16_t* buffer, size_t capacity);
// Every definition of the spell at the level that the target receives.
size_t describeSkillEffects(int32_t spellId, int32_t level, char16_t* buffer, size_t capacity);

// Records of these kinds read as percentages.
bool isPercentKind(int32_t kind);

}  // namespace units
