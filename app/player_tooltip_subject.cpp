/*
 * Answers the tooltips' questions by looking up the local player's unit afresh on each call and
 * keeping no pointer to it, so a missing client or unit simply means no player and level 0.
 */
#include "app/player_tooltip_subject.h"

#include "app/game_client.h"
#include "units/effect_texts.h"
#include "units/unit.h"

namespace app {

namespace {

const units::Unit* player() { return gGameClient ? gGameClient->localPlayerUnit() : nullptr; }

}  // namespace

bool PlayerTooltipSubject::hasPlayer() const { return player() != nullptr; }

int32_t PlayerTooltipSubject::talentLevel(int32_t spellId) const {
  const units::Unit* unit = player();
  return unit ? static_cast<int32_t>(unit->skillLevel(spellId)) : 0;
}

// The unit keeps one level per spell id, talents and masteries alike.
int32_t PlayerTooltipSubject::masteryLevel(int32_t spellId) const { return talentLevel(spellId); }

// No unit is consulted here: the text is asked for by the spell and level passed in, not by the
// level the player has.
size_t PlayerTooltipSubject::describeSkillEffects(int32_t spellId, int32_t level, char16_t* buffer,
                                                  size_t capacity) const {
  return units::describeSkillEffects(spellId, level, buffer, capacity);
}

PlayerTooltipSubject& playerTooltipSubject() {
  static PlayerTooltipSubject subject;
  return subject;
}

}  // namespace app
