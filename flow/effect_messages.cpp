/*
 * Carries effects through fixed-layout messages and rebuilds them on arrival. A bought effect
 * takes messages 71 and 72, any other effect 73, 74 and 75. applyHitEffects picks the effects of a
 * hit, adjusts a copy of each and sends it; storeEffectFields fills one record from the arriving
 * messages, and the last message of a group makes the client apply and clear it. Groups must
 * therefore arrive whole and in order, and the offsets written by the senders must match those
 * read in storeEffectFields.
 */
#include "flow/effect_messages.h"

#include "core/random_channels.h"
#include "database/dbase.h"
#include "flow/local_client.h"
#include "units/unit.h"
#include "units/unit_operations.h"

namespace flow {

namespace {

constexpr int32_t kContainerKind = 47;
// What may hit a container: projectiles, blasts, kind 12 and players.
constexpr int32_t kContainerHitters[] = {46, 51, 12, 35};

// The stack test comes first, so a stack of two is refused even when its kind is listed.
bool mayHitContainer(const units::Unit& attacker) {
  if (attacker.spawn.stackCount > 1) return false;
  for (int32_t kind : kContainerHitters) {
    if (attacker.baseKind == kind) return true;
  }
  return false;
}

// The attacker's attack duration at its level: the push time of its hits.
float attackDurationAt(const units::Unit& attacker) {
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(attacker.spawn.unitTypeId);
  if (!type) return 0.0f;
  // Level 1 gets the base value alone. With a base of 1.0 and 0.1 a level, level 5 gives 1.0 + 4 *
  // 0.1 = 1.4.
  return type->attackduration[0] + static_cast<float>(attacker.spawn.level - 1) * type->attackduration[1];
}

}  // namespace

int32_t LocalClient::sendEffectMessage(int32_t unitId, int32_t price, float magnitude, int32_t kind, float duration,
                                       uint8_t timed, int32_t usage, int32_t damageKind, uint8_t permanent,
                                       int32_t sourceUnit, int32_t sourceRoom, const core::Vector3& sourcePosition) {
  GameMessage first = begin(71, kLargeMessage);
  first.setId(16, unitId);
  first.setId(20, sourceRoom);
  first.setFloat(24, magnitude);
  first.setId(28, kind);
  first.setFloat(32, duration);
  first.setWord(36, timed);
  first.setId(40, usage);
  first.setId(44, damageKind);
  first.setWord(48, permanent);
  post(first);
  // Message 72 triggers the purchase, so it goes last. Its unit and price are read by the message
  // processor, not stored in the record.
  GameMessage second = begin(72, kLargeMessage);
  second.setId(16, unitId);
  second.setId(20, sourceUnit);
  second.setId(24, price);
  second.setPoint(28, sourcePosition);
  post(second);
  return 1;
}

int32_t LocalClient::sendEffectListMessage(int32_t targetId, const units::EffectRecord& e) {
  GameMessage first = begin(73, kLargeMessage);
  first.setId(16, e.handle);
  first.setId(20, e.kind);
  first.setId(24, e.usage);
  first.setFloat(28, e.factor);
  first.setFloat(32, e.duration);
  first.setFloat(36, e.magnitude);
  first.setId(40, e.damageKind);
  first.setId(44, e.room);
  first.setId(48, e.spellId);
  post(first);
  GameMessage second = begin(74, kLargeMessage);
  second.setId(16, e.level);
  second.setId(20, e.sourceUnit);
  second.setId(24, e.sourceRoom);
  second.setWord(28, e.flagWord);
  second.setId(32, e.sourceFaction);
  second.setFloat(36, e.pushTime);
  second.setPoint(40, e.sourcePosition);
  post(second);
  // Only this last message names the target; the first two merely fill the record.
  GameMessage third = begin(75, kLargeMessage);
  third.setId(16, targetId);
  third.setByte(20, e.marker);
  // The flags occupy bytes 21 to 28. Price comes fifth, between the further flags, and the array
  // in storeEffectFields repeats this order.
  const uint8_t flags[8] = {e.timed, e.started,    e.permanent,  e.further[0],
                            e.price, e.further[1], e.further[2], e.further[3]};
  for (uint32_t i = 0; i < 8; ++i) third.setByte(21 + i, flags[i]);
  post(third);
  return 1;
}

void LocalClient::applyHitEffects(units::Unit* attacker, const core::IdArray& effects, units::Unit* target) {
  if (!attacker || !target || !target->flags.takesHitEffects) return;
  if (target->baseKind == kContainerKind && !mayHitContainer(*attacker)) return;
  auto& channels = core::gRandomChannels();
  // Each effect rolls for itself, so one hit may send several or none. A priced effect still uses
  // up a draw, because the chance is tested first.
  for (uint32_t i = 0; i < effects.count; ++i) {
    const units::EffectRecord* effect = units::effectAt(effects.items[i]);
    if (!effect) continue;
    // A price is the attacker's own cost, never dealt to the target.
    if (!(channels.randomUniform(core::kRandomCombat) < effect->chance) || effect->price) continue;
    // Negative magnitudes spare units of the attacker's own faction; zero or positive ones still
    // reach them.
    if (effect->magnitude < 0.0f && attacker->item.faction == target->item.faction) continue;

    // The changes below go into a copy, so the listed effect stays as it was for the next hit.
    units::EffectRecord* copy = units::addEffectCopy(*effect);
    if (!copy) continue;
    copy->pushTime = attackDurationAt(*attacker);
    if (copy->kind == units::kEffectLife && copy->magnitude < 0.0f) {
      // The critical roll is made only for life loss: a magnitude of -10 becomes -20.
      if (channels.randomUniform(core::kRandomCombat) < units::criticalHitChance(*attacker)) copy->magnitude *= 2.0f;
      copy->sourcePosition = attacker->spawn.position;
      copy->sourceUnit = attacker->unitId;
      copy->sourceRoom = attacker->spawn.roomIndex;
    }
    // A weapon or projectile strikes for the unit that holds it.
    copy->sourceUnit = attacker->holder() != units::kNoUnit ? attacker->holder() : attacker->unitId;
    copy->sourceFaction = static_cast<int32_t>(attacker->item.faction);
    sendEffectListMessage(target->unitId, *copy);
    // The messages carry every field; the copy itself would only stay
    // behind in the pool, one more record with every hit.
    units::removeEffect(copy->handle);
  }
}

// Messages 71 and 73 start a record by clearing it; 72, 74 and 75 add to what is there. Other
// types leave it alone.
void storeEffectFields(units::EffectRecord& r, const GameMessage& m) {
  switch (m.type()) {
    case 71:
      units::clearEffect(r);
      r.sourceRoom = m.id(20);
      r.magnitude = m.f32(24);
      r.kind = m.id(28);
      r.duration = m.f32(32);
      r.timed = m.word(36) != 0 ? 1 : 0;
      r.usage = m.id(40);
      r.damageKind = m.id(44);
      r.permanent = m.word(48) != 0 ? 1 : 0;
      break;
    case 72:
      r.sourceUnit = m.id(20);
      r.sourcePosition = m.point(28);
      break;
    case 73:
      // Clearing keeps fields of an earlier effect from leaking into this one.
      units::clearEffect(r);
      r.handle = m.id(16);
      r.kind = m.id(20);
      r.usage = m.id(24);
      r.factor = m.f32(28);
      r.duration = m.f32(32);
      r.magnitude = m.f32(36);
      r.damageKind = m.id(40);
      r.room = m.id(44);
      r.spellId = m.id(48);
      break;
    case 74:
      r.level = m.id(16);
      r.sourceUnit = m.id(20);
      r.sourceRoom = m.id(24);
      r.flagWord = m.word(28);
      r.sourceFaction = m.id(32);
      r.pushTime = m.f32(36);
      r.sourcePosition = m.point(40);
      break;
    case 75: {
      r.marker = m.byte(20);
      uint8_t* flags[8] = {&r.timed, &r.started,    &r.permanent,  &r.further[0],
                           &r.price, &r.further[1], &r.further[2], &r.further[3]};
      // Any nonzero byte is stored as 1.
      for (uint32_t i = 0; i < 8; ++i) *flags[i] = m.byte(21 + i) != 0 ? 1 : 0;
      break;
    }
    default: break;
  }
}

}  // namespace flow
