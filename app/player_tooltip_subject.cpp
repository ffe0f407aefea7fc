#include "app/player_tooltip_subject.h"

#include <cmath>

#include "app/game_client.h"
#include "core/format_string.h"
#include "database/dbase.h"
#include "database/display_names.h"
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

size_t PlayerTooltipSubject::describeSkillEffects(int32_t spellId, int32_t level, char16_t* buffer,
                                                  size_t capacity) const {
  const database::SpellRecord* spell = database::gDatabase().spellById(spellId);
  if (!spell || !buffer || capacity == 0) return 0;
  size_t used = 0;
  buffer[0] = 0;
  for (const database::EffectDefinition& effect : spell->effects) {
    if (effect.effectType < 1 || effect.price) continue;
    if (used + 1 >= capacity) break;
    const float value = effect.valueAndRate[0] + static_cast<float>(level - 1) * effect.valueAndRate[1];
    used += core::formatString(buffer + used, capacity - used, u"%s %ld\n", database::statName(effect.effectType),
                               static_cast<int32_t>(std::lround(value)));
  }
  return used;
}

PlayerTooltipSubject& playerTooltipSubject() {
  static PlayerTooltipSubject subject;
  return subject;
}

}  // namespace app
