#pragma once
// Spells, talents, masteries, skills, feats and item prefixes and suffixes:
// one record each, with the effects it applies. Field names are the
// spell-file keywords that set them.
#include <cstdint>
#include <vector>

#include "database/owned_text.h"

namespace database {

// A value-and-rate triple holds the value at level 1, the increase for each
// further level, and a third number.

struct EffectDefinition {
  int32_t effectType = -1;  // the stat kind the effect changes
  int32_t effectUsage = 0;  // when it applies (effect trigger)
  int32_t damageType = -1;  // damage kind
  int32_t spell = -1;       // spell id
  float valueAndRate[3] = {0.0f, 0.0f, 0.0f};
  float durationAndRate[3] = {0.0f, 0.0f, 0.0f};
  float chance = 1.0f;
  bool permanent = false;
  bool price = false;
};

struct SpellRecord {
  // Every field at its default, no effects.
  SpellRecord() = default;
  // Copies every field; the texts and the effect list become copies of
  // their own.
  SpellRecord(const SpellRecord&) = default;
  SpellRecord& operator=(const SpellRecord&) = default;

  // Frees the texts and the effect list's storage.
  void release();

  int32_t spellType = -1;    // spell kind: talent 0, mastery 1, spell 2, prefix 3, suffix 4, skill 5, feat 6
  int32_t id = 0;            // the block's spell id
  int32_t playerClass = -1;  // unit type id of the player class, 136 to 139
  int32_t minimumLevel = 0;
  OwnedText name;
  OwnedText description;
  int32_t visualID = -1;  // a unit type id
  int32_t spellTrigger = -1;
  int32_t spellProp = -1;  // how the spell is delivered
  float costAndRate[3] = {0.0f, 0.0f, 0.0f};
  float castingTime = 0.0f;
  float repeatDelay = 0.0f;
  float attackRating = 0.0f;
  float rangeAndRate[3] = {0.0f, 0.0f, 0.0f};
  float angleAndRate[3] = {0.0f, 0.0f, 0.0f};
  float durationAndRate[3] = {0.0f, 0.0f, 0.0f};
  int32_t spawnCount = 1;
  float pricemodpercent = 1.0f;
  std::vector<EffectDefinition> effects;  // one per effect block, in file order
};

}  // namespace database
