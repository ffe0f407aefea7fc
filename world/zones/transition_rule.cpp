/*
 * Reads a parenthesised list of target zones or rooms into a rule, and later draws one of them at
 * random. Each name is stored as an index with weight 1, which a number in parentheses after it
 * can replace. The draw walks the choices in list order, so that order affects the result.
 */
#include "world/zones/transition_rule.h"

#include <cmath>

#include "core/random_channels.h"
#include "world/language/keyword_table.h"
#include "world/registry/dungeon_registry.h"
#include "world/zones/zone_room_builder.h"

namespace world {

TransitionRule::~TransitionRule() { freeTransitionRule(*this); }

void freeTransitionRule(TransitionRule& rule) {
  // A choice frees its own text.
  for (uint32_t k = 0; k < rule.targets.count; ++k) delete rule.targets.items[k];
  core::freeArrayStorage(rule.targets);
}

void freeTransitionRules(DungeonDefinition& zone) {
  // Deleting a rule runs its destructor, which frees its targets.
  for (uint32_t k = 0; k < zone.transitionRules.count; ++k) delete zone.transitionRules.items[k];
  core::freeArrayStorage(zone.transitionRules);
}

bool parseRandomTargets(TransitionRule& rule, TokenReader& reader, const DungeonDefinition& zone, int32_t targetKind) {
  enum class Step { kOpen, kName, kAfterName, kWeight, kWeightClose } step = Step::kOpen;
  while (reader.next()) {
    switch (step) {
      case Step::kOpen:
        if (!reader.isKeyword(kKwOpenParen)) {
          reader.invalidLine();
          return false;
        }
        step = Step::kName;
        break;
      case Step::kName: {
        if (!reader.isWord()) {
          reader.invalidLine();
          return false;
        }
        auto* choice = new ParamChoice;
        // The rule owns the choice before the name is looked up, so the failing return below
        // leaves nothing unowned.
        core::appendToPtrArray(rule.targets, choice);
        const int32_t index =
            targetKind == kTargetZones ? findZoneIndex(reader.text) : findRoomDefinition(zone, reader.text);
        if (index < 0) {
          reader.error(targetKind == kTargetZones ? u"invalid zone '%s'" : u"invalid room '%s'", reader.text);
          return false;
        }
        setChoiceInt(*choice, index, 1.0f);
        step = Step::kAfterName;
        break;
      }
      case Step::kAfterName:
        if (reader.isKeyword(kKwCloseParen)) return true;
        if (reader.isKeyword(kKwComma)) {
          step = Step::kName;
        } else if (reader.isKeyword(kKwOpenParen)) {
          step = Step::kWeight;
        } else {
          reader.invalidLine();
          return false;
        }
        break;
      case Step::kWeight: {
        if (!reader.isNumber()) {
          reader.invalidLine();
          return false;
        }
        float weight = std::fabs(reader.number());
        // The sign is dropped and an out-of-range weight becomes 1: -0.25 gives 0.25, and 3 gives
        // 1.
        if (weight < kParamEpsilon || weight > 1.0f) weight = 1.0f;
        // The last target is the one whose name was just read, since only kName appends.
        rule.targets.items[rule.targets.count - 1]->weight = weight;
        step = Step::kWeightClose;
        break;
      }
      case Step::kWeightClose:
        if (!reader.isKeyword(kKwCloseParen)) {
          reader.invalidLine();
          return false;
        }
        step = Step::kAfterName;
        break;
    }
  }
  // The file ended inside the list.
  return false;
}

int32_t pickTransitionTarget(const TransitionRule& rule) {
  if (rule.targets.count == 0) return -1;
  const ParamChoice* chosen = rule.targets.items[0];
  // A single target is taken without a draw, so the terrain random channel does not advance.
  if (rule.targets.count > 1) {
    float u = core::gRandomChannels().randomUniform(core::kRandomTerrain);
    for (uint32_t k = 0; k < rule.targets.count; ++k) {
      const ParamChoice* choice = rule.targets.items[k];
      // With weights 0.3 and 0.7 and a draw of 0.5, the first test fails, u drops to 0.2, and the
      // second choice is taken. If the weights run out first, as 0.2 and 0.3 do for 0.9, the first
      // target stays chosen.
      if (u < choice->weight) {
        chosen = choice;
        break;
      }
      u -= choice->weight;
    }
  }
  return chosen->kind == kParamInt ? chosen->value.i : 0;
}

}  // namespace world
