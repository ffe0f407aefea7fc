/*
 * Reads the section one token at a time, with the current step deciding which token may come next.
 * A source room's name creates a rule, which joins the zone's list at once; the tokens after it
 * fill in door, direction and targets until ";" makes room for the next rule. Names are resolved
 * to indices on the spot, so the rooms and zones they refer to must already be known. The result
 * tells the caller how to go on in the file.
 */
#include "world/zones/transition_section.h"

#include "database/world_vocabulary.h"
#include "world/language/keyword_table.h"
#include "world/zones/transition_rule.h"
#include "world/zones/zone_room_builder.h"

namespace world {

namespace {

// Equal to the direction a new rule starts with, so a rule refused before its direction is stored
// stays "not set".
inline constexpr int32_t kNoDirection = -8;

// Whether an earlier rule of the zone already has this source: the same
// room and direction without a door id, or the same room and door id.
bool repeatsEarlierRule(const DungeonDefinition& zone, const TransitionRule& rule, int32_t direction) {
  for (uint32_t k = 0; k < zone.transitionRules.count; ++k) {
    const TransitionRule* earlier = zone.transitionRules.items[k];
    // The rule being read is already in the list, so the walk ends at it; otherwise it would be
    // compared with itself.
    if (earlier == &rule) break;
    if (earlier->sourceRoom != rule.sourceRoom) continue;
    // A rule with a door id and one without never clash, even for the same room and direction.
    // matchingRule takes the first fit in file order, so the door's rule has to be written before
    // the general one to take effect.
    if (rule.doorId == -1 && earlier->doorId == -1 && earlier->direction == direction) return true;
    // The direction plays no part here: after "hall 5 north", a rule "hall 5 east" is refused too.
    if (rule.doorId != -1 && earlier->doorId == rule.doorId) return true;
  }
  return false;
}

void addTarget(TransitionRule& rule, int32_t index) {
  auto* choice = new ParamChoice;
  // The weight has no influence on a lone target, which is picked without a draw.
  setChoiceInt(*choice, index, 1.0f);
  core::appendToPtrArray(rule.targets, choice);
}

// An error inside a rule: the top level waits for the rule's ";", unless
// the faulty token was that ";".
TransitionSectionEnd refuse(const TokenReader& reader) {
  // In "hall north ;" the missing target is noticed at the ";" itself. Answering kSkip there would
  // make the top level wait for another ";" and lose the statement in between.
  return reader.isKeyword(kKwSemicolon) ? TransitionSectionEnd::kTop : TransitionSectionEnd::kSkip;
}

}  // namespace

TransitionSectionEnd readTransitionSection(TokenReader& reader, DungeonDefinition& zone) {
  enum class Step { kOpen, kRule, kDoorOrDirection, kTarget, kZoneTarget, kEnd, kStartRoom } step = Step::kOpen;
  TransitionRule* rule = nullptr;
  while (reader.next()) {
    switch (step) {
      case Step::kOpen:
        if (!reader.isKeyword(kKwOpenBrace)) {
          reader.invalidLine();
          return refuse(reader);
        }
        step = Step::kRule;
        break;
      case Step::kRule: {
        if (reader.isKeyword(kKwCloseBrace)) return TransitionSectionEnd::kRestIgnored;
        if (reader.isKeyword(kKwStartroom)) {
          step = Step::kStartRoom;
          break;
        }
        const int32_t source = reader.isWord() ? findRoomDefinition(zone, reader.text) : -1;
        if (source < 0) {
          reader.invalidLine();
          return refuse(reader);
        }
        rule = new TransitionRule;
        rule->sourceRoom = source;
        // Appending before the rest is read gives the zone ownership at once, so no error path has
        // to delete the rule. A rule refused later stays without targets, which
        // instantiateZoneRoom checks for before it picks.
        core::appendToPtrArray(zone.transitionRules, rule);
        step = Step::kDoorOrDirection;
        break;
      }
      case Step::kDoorOrDirection: {
        if (reader.type == core::kTokenInteger) {
          // The step does not change, so a direction is still required, and a second number would
          // replace the first.
          rule->doorId = core::decimalTextToInt(reader.text);
          break;
        }
        if (!reader.isWord()) {
          reader.error(u"expected direction (north, south, east, west)");
          return refuse(reader);
        }
        const int32_t direction = database::directionFromName(reader.text);
        // Checked before the direction is stored: a repeated rule keeps -8 and can't match later,
        // because a wall without a direction is turned away before the rules are searched.
        if (repeatsEarlierRule(zone, *rule, direction)) {
          reader.error(u"room and direction are already a transition source");
          return refuse(reader);
        }
        rule->direction = direction;
        if (direction == kNoDirection) {
          reader.invalidLine();
          return refuse(reader);
        }
        step = Step::kTarget;
        break;
      }
      case Step::kTarget:
        if (reader.isKeyword(kKwZone)) {
          // Marks the targets as indices into the registry's zones instead of this zone's room
          // definitions.
          rule->zoneTarget = 1;
          step = Step::kZoneTarget;
        } else if (reader.isKeyword(kKwRandom)) {
          // A fault in a target list stops the whole file, unlike the other faults here, which
          // cost one statement.
          if (!parseRandomTargets(*rule, reader, zone, kTargetRooms)) return TransitionSectionEnd::kStopped;
          step = Step::kEnd;
        } else if (reader.isWord()) {
          const int32_t target = findRoomDefinition(zone, reader.text);
          if (target < 0) {
            reader.invalidLine();
            return refuse(reader);
          }
          addTarget(*rule, target);
          step = Step::kEnd;
        } else {
          reader.error(u"expected name of a room");
          return refuse(reader);
        }
        break;
      case Step::kZoneTarget:
        if (reader.isKeyword(kKwRandom)) {
          if (!parseRandomTargets(*rule, reader, zone, kTargetZones)) return TransitionSectionEnd::kStopped;
          step = Step::kEnd;
        } else if (reader.isWord()) {
          const int32_t target = findZoneIndex(reader.text);
          if (target < 0) {
            reader.error(u"zone not declared");
            return refuse(reader);
          }
          addTarget(*rule, target);
          step = Step::kEnd;
        } else {
          reader.error(u"expected name of a zone");
          return refuse(reader);
        }
        break;
      case Step::kEnd:
        if (!reader.isKeyword(kKwSemicolon)) {
          reader.invalidLine();
          return refuse(reader);
        }
        step = Step::kRule;
        break;
      case Step::kStartRoom: {
        if (!reader.isWord()) {
          reader.error(u"expected room name");
          return refuse(reader);
        }
        const int32_t start = findRoomDefinition(zone, reader.text);
        if (start < 0) {
          reader.error(u"room '%s' not defined", reader.text);
          return refuse(reader);
        }
        // A later "startroom" replaces an earlier one. The statement shares the rules' closing
        // step, so it needs its ";" as well.
        zone.startRoom = start;
        step = Step::kEnd;
        break;
      }
    }
  }
  return TransitionSectionEnd::kTop;
}

}  // namespace world
