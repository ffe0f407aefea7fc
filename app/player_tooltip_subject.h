#pragma once
// What the talent and mastery tooltips read of the player's character: the
// game client's player unit and its skill levels.
#include "database/talent_tooltips.h"

namespace app {

class PlayerTooltipSubject final : public database::TooltipSubject {
 public:
  bool hasPlayer() const override;
  int32_t talentLevel(int32_t spellId) const override;
  int32_t masteryLevel(int32_t spellId) const override;
  // Until the unit code describes effects itself: one line per effect
  // definition of kind 1 or above that is no price, "<stat> <value>" with
  // the value at the level (value + (level - 1) x rate).
  size_t describeSkillEffects(int32_t spellId, int32_t level, char16_t* buffer, size_t capacity) const override;
};

PlayerTooltipSubject& playerTooltipSubject();

}  // namespace app
