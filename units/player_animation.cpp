/*
 * Shows one animation state per call, chosen by priority: knocked out or dead, swing, running
 * attack timer, movement, idle. The first branch that applies does its work and returns, so lower
 * ones never advance the clip in the same tick. The attack branch does more than animate: it lands
 * the pending strike and can take time off the attack timer.
 */
#include "units/player_animation.h"

#include <cmath>

#include "core/vector_math.h"
#include "database/unit_vocabulary.h"
#include "units/attack_actions.h"
#include "units/attack_skills.h"
#include "units/unit.h"
#include "units/unit_physics.h"
#include "units/unit_predicates.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace units {

namespace {

constexpr int32_t kIdle = 1;
constexpr int32_t kWalk = 2;
constexpr int32_t kRun = 3;
constexpr int32_t kAttack = 4;
constexpr int32_t kDeath = 5;
constexpr float kEpsilon = 1.1920929e-7f;

// The fallback stands when the lookup does not write a time for the event.
float eventTime(Unit& unit, int32_t event, float fallback) {
  float t = fallback;
  unit.animationEventTime(event, t);
  return t;
}

// Removes the velocity along the contact normal, taken as unit length. With v (3, -4, 0) and n (0,
// 1, 0) the dot product is -4 and a speed of 3 remains.
float groundSpeed(const Unit& unit) {
  const core::Vector3& v = unit.spawn.velocity;
  const core::Vector3& n = unit.motion.contactNormal;
  return core::vectorLength(core::vectorDifference(v, core::scaledVector(n, core::dotVectors(v, n))));
}

bool monsterUnderCursor() {
  const Unit* hovered = gUnitTable().unitAt(unitServices().unitUnderCursor());
  return hovered && hovered->baseKind == static_cast<int32_t>(database::UnitKind::kMonster);
}

void runAttack(Unit& unit, float dt, float e3, float e5, float e6) {
  UnitAnimationState& a = unit.animation;
  float& timer = unit.ai.attackTimer;
  const float delay = attackDelay(unit);
  // A zero delay would divide the timing away: the attack plays as it is.
  const bool timed = delay > kEpsilon;
  // Speeds the clip up but never slows it: duration 1.0, e3 0.25 and delay 0.5 give 1.5, while
  // delay 1.5 would give 0.5 and is raised to 1.
  const float rate = timed ? std::fmax((a.duration - e3) / delay, 1.0f) : 1.0f;
  // A value of the falling timer, not a clip time. With the numbers above and e5 0.465 it is 0.5 -
  // 0.215 / 1.5, about 0.357.
  const float hitAt = timed ? delay - (e5 - e3) / rate : 0.0f;
  const float releaseAt = timed ? delay - (e6 - e3) / rate : 0.0f;
  if (unit.strike.pending && timer < hitAt) {
    unit.strike.landed = performStrike(unit) ? 1 : 0;
    // Cleared with the strike, so it lands once for each time it is set.
    unit.strike.pending = 0;
    unit.strike.skillStrike = 0;
  }
  if (unit.strike.landed && monsterUnderCursor()) {
    if (timer > hitAt) {
      unit.advanceAnimation(rate * dt);
    } else {
      // Between hitAt and releaseAt the hit pose is held while the timer runs on.
      if (timer > releaseAt) unit.setAnimationTime(e5, true);
      timer -= dt;
      if (timer < releaseAt) unit.advanceAnimation(rate * dt);
    }
  } else if (a.action == kAttack && a.time >= a.duration) {
    unit.setAnimationTime(a.duration, true);
  } else {
    unit.advanceAnimation(rate * dt);
  }
  unit.ai.idleAnimTimer = 0.0f;
}

}  // namespace

void updatePlayerAnimation(Unit& unit) {
  const float dt = unitServices().tickStep();
  UnitAnimationState& a = unit.animation;
  if (isKnockedOutOrDead(unit)) {
    unit.playUnitAnimation(kDeath, false);
    // The pose is held 0.05 before the end of the clip. Bounds are recomputed only while the clip
    // still moves.
    const float last = a.duration - 0.05f;
    if (a.time < last) {
      unit.advanceAnimation(dt);
      recomputeUnitBounds(unit);
    } else {
      unit.setAnimationTime(last, true);
    }
    return;
  }
  const float s = groundSpeed(unit);
  if (a.action == 0) unit.playUnitAnimation(kIdle, false);
  const float e3 = eventTime(unit, 3, 0.25f);
  const float e5 = eventTime(unit, 5, 0.465f);
  const float e6 = eventTime(unit, 6, 0.6f);
  if (unit.strike.swing) {
    const float delay = attackDelay(unit);
    // Stops just short of event 3. The scaling fits the whole clip into the delay: duration 1.0
    // and delay 0.5 play at double speed.
    if (a.time < e3 - 0.03f) unit.advanceAnimation(delay > kEpsilon ? a.duration * dt / delay : dt);
    return;
  }
  if (unit.ai.attackTimer > 0.0f) {
    runAttack(unit, dt, e3, e5, e6);
    return;
  }
  if (s > 0.15f) {
    unit.ai.idleAnimTimer = 0.0f;
    unit.playUnitAnimation(unit.isRunning() ? kRun : kWalk, false);
    // A rate near zero would make the divisions below explode.
    const float rate = a.rate < 0.001f ? 1.0f : a.rate;
    if (unit.motion.contactType == kModeFoot) {
      unit.advanceAnimation(s / rate * dt * 1.2f);
    } else {
      // Off foot the pace grows with the root of the speed: at s 4 and rate 1 this is 1.6 dt,
      // against 4.8 dt on foot.
      unit.advanceAnimation(std::sqrt(s) / rate * dt * 0.8f);
    }
    return;
  }
  unit.playUnitAnimation(kIdle, false);
  unit.advanceAnimation(dt);
}

}  // namespace units
