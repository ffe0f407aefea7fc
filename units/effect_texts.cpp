/*
 * Turns effect numbers into tooltip text by appending pieces to one caller-owned buffer. Each
 * writer gets the space left and returns the characters used, and that count places the next
 * piece. An effect that casts a spell describes that spell's definitions in turn, so describeAt
 * and describeSpellAt call each other, with a depth count that ends the nesting. Item lists look
 * their records up in the effect pool, while spells are read from the database and worked out at a
 * level.
 */
#include "units/effect_texts.h"

#include <cmath>

#include "core/format_string.h"
#include "database/dbase.h"
#include "database/display_names.h"
#include "database/spell_record.h"
#include "units/effect_kinds.h"
#include "units/effect_pool.h"
#include "units/skill_effects.h"

namespace units {
namespace {

constexpr float kShown = 0.0001f;
// A spell that casts itself, directly or round a cycle, would expand for
// ever; four levels of nesting is more than any tooltip shows.
constexpr int32_t kMaxCastDepth = 4;

const char16_t* damageName(int32_t damageKind) {
  // -1 and 0 name no damage kind, so they give empty text without a lookup.
  return damageKind == -1 || damageKind == 0 ? u"" : database::damageTypeName(damageKind);
}

size_t describeSpellAt(int32_t spellId, int32_t level, char16_t* buffer, size_t capacity, int32_t depth);

size_t describeAt(int32_t kind, int32_t damageKind, int32_t spellId, float duration, float chance, float magnitude,
                  bool percent, char16_t* buffer, size_t capacity, int32_t depth) {
  if (!buffer || capacity == 0) return 0;
  buffer[0] = 0;
  // A regeneration over time reads as its total.
  if ((kind == kStatLifeRegen || kind == kStatStaminaRegen || kind == kStatManaRegen) && duration >= kShown) {
    // Each of these regeneration kinds is 3 above the stat it feeds, as 21 is above 18. Life
    // regeneration of 2 over 5 seconds becomes kind 18 with magnitude 10 and reads as "Heals 10
    // Life"; the duration is cleared so that it is not shown as well.
    kind -= 3;
    magnitude *= duration;
    duration = 0.0f;
  }
  if (kind == kStatLife) {
    if (magnitude >= 0.0f) return core::formatString(buffer, capacity, u"Heals %.0f Life\n", magnitude);
    // Negative life is damage, shown with its sign turned: -10 reads as +10.
    return core::formatString(buffer, capacity, u"%+.0f %s Damage \n", -magnitude, damageName(damageKind));
  }
  if (kind == kStatCast) {
    const database::SpellRecord* spell = database::gDatabase().spellById(spellId);
    if (!spell) return 0;
    size_t used = 0;
    // A kDeliverSelf spell gets no heading line, only its definitions.
    if (spell->spellProp != kDeliverSelf) {
      if (chance < 0.999f) {
        used += core::formatString(buffer, capacity, u"%2.0f%% chance to cast \n", chance * 100.0f);
      } else {
        used += core::formatString(buffer, capacity, u"Casts ");
      }
      const char16_t* name = spell->name.get() ? spell->name.get() : u"";
      used += core::formatString(buffer + used, capacity - used, u"Level %ld %s\n", 1, name);
    }
    // Calls from outside start at depth 0, so depths 0 to 3 expand; at 4 a nested cast keeps its
    // heading but not its contents.
    if (depth < kMaxCastDepth) used += describeSpellAt(spellId, 1, buffer + used, capacity - used, depth + 1);
    return used;
  }
  const char16_t* stat = database::statName(kind);
  size_t used = 0;
  if (percent) {
    used = core::formatString(buffer, capacity, u"%+.0f%% to %s %s", magnitude, damageName(damageKind), stat);
  } else if (std::fabs(magnitude) >= kShown) {
    used = core::formatString(buffer, capacity, u"%+.0f %s %s", magnitude, damageName(damageKind), stat);
    if (damageKind == kDamageElemental || damageKind == kDamageAll) {
      used += core::formatString(buffer + used, capacity - used, u"s");
    }
  } else {
    // A magnitude under 0.0001 either way leaves just the stat's name.
    used = core::formatString(buffer, capacity, u"%s", stat);
  }
  if (duration >= kShown) {
    used += core::formatString(buffer + used, capacity - used, u" for %.2gsec\n", duration);
  } else {
    used += core::formatString(buffer + used, capacity - used, u"\n");
  }
  return used;
}

size_t describeSpellAt(int32_t spellId, int32_t level, char16_t* buffer, size_t capacity, int32_t depth) {
  if (!buffer || capacity == 0) return 0;
  buffer[0] = 0;
  const database::SpellRecord* spell = database::gDatabase().spellById(spellId);
  if (!spell) return 0;
  size_t used = 0;
  for (const database::EffectDefinition& d : spell->effects) {
    if (d.effectType < 1 || d.price) continue;
    // One character is kept for the terminator, so a full buffer ends the text here.
    if (used + 1 >= capacity) break;
    used += describeAt(d.effectType, d.damageType, d.spell, valueAtLevel(d.durationAndRate, level), d.chance,
                       valueAtLevel(d.valueAndRate, level), false, buffer + used, capacity - used, depth);
  }
  return used;
}

}  // namespace

bool isPercentKind(int32_t kind) {
  switch (kind) {
    case kStatLevelPct:
    case kStatLifeMaxPct:
    case kStatStaminaMaxPct:
    case kStatManaMaxPct:
    case kStatAttackPct:
    case kStatDefensePct:
    case kStatDamagePct: return true;
    default: return false;
  }
}

size_t describeEffect(int32_t kind, int32_t damageKind, int32_t spellId, float duration, float chance, float magnitude,
                      bool percent, char16_t* buffer, size_t capacity) {
  return describeAt(kind, damageKind, spellId, duration, chance, magnitude, percent, buffer, capacity, 0);
}

size_t describeEffectList(const core::IdArray& handles, char16_t* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return 0;
  buffer[0] = 0;
  size_t used = 0;
  for (uint32_t i = 0; i < handles.count && used + 1 < capacity; ++i) {
    const EffectRecord* r = effectAt(handles.items[i]);
    // A handle whose record is gone adds no text, and the list goes on.
    if (!r) continue;
    used += describeEffect(r->kind, r->damageKind, r->spellId, r->duration, r->chance, r->magnitude,
                           isPercentKind(r->kind), buffer + used, capacity - used);
  }
  return used;
}

size_t describeSkillEffects(int32_t spellId, int32_t level, char16_t* buffer, size_t capacity) {
  return describeSpellAt(spellId, level, buffer, capacity, 0);
}

}  // namespace units
