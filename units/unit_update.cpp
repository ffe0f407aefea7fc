// The unit's per-tick update: vitals and life first, then, for a unit that
// moves, its forces, its steering, its thrust and the integration.
#include "core/config_table.h"
#include "units/first_person_control.h"
#include "units/player_animation.h"
#include "units/player_camera.h"
#include "units/player_steering.h"
#include "units/unit.h"
#include "units/unit_physics.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_stats.h"

namespace units {

namespace {

constexpr int32_t kDaggerKind = 12;
constexpr int32_t kProjectileKind = 46;
constexpr int32_t kContainerKind = 47;
constexpr int32_t kBlastKind = 51;

// The awarded mark is tested because this runs again on each tick the unit stays down, and one
// death should qualify only until it is marked.
bool earnsKillExperience(const Unit& unit) {
  if (unit.lifeState == kLifeUp || unit.item.killExperienceAwarded) return false;
  switch (unit.baseKind) {
    case kPlayerKind:
    case kProjectileKind:
    case kBlastKind:
    case kDaggerKind:
    case kContainerKind: return false;
    default: return true;
  }
}

}  // namespace

bool Unit::updateUnit() {
  motion.recentDamage = 0.0f;
  tickVitalsAndEffects(*this);
  // Recomputed after the effects and before the life check, so that the check sees current stats.
  if (current.dirty) recomputeStats(*this);
  updateLifeState(*this);
  if (earnsKillExperience(*this)) awardKillExperience(*this);
  // Static units have had their vitals, life state and experience handled by now; everything below
  // is skipped for them, the reset of touching included.
  if (flags.isStatic) return true;

  // A body without mass is neither pushed nor moved.
  if (motion.mass > kPhysicsTolerance) {
    applyImpulses(*this);
    accumulateForces(*this);
  }
  const auto& config = core::gConfig();
  if (isLocalPlayer(*this)) {
    updateCameraDistance(*this);
    if (flags.actionPending) pursueActionTarget(*this);
    if (config.getConfigInt(cfg::kAttractMode) != 0 || config.getConfigInt(cfg::kAutoRun) != 0) {
      steerToGoal(*this);
    } else {
      // Set after the forces but before the second mass test, so a player that came in without
      // mass skips the forces this tick yet can still be integrated.
      motion.mass = kPlayerMass;
      if (config.getConfigInt(cfg::k3rdPersonCamera) != 0) {
        steerToGoal(*this);
      } else {
        steerFirstPerson(*this);
      }
      updatePlayerAnimation(*this);
    }
  } else {
    computeSteering(*this);
  }
  // Steering without a drive asks for nothing.
  if (driveForce(*this) <= kPhysicsTolerance) motion.command = {0.0f, 0.0f, 0.0f};

  // Runs for every player unit, not just the local one; the timers are not stopped at zero here
  // and go on into negative values.
  if (baseKind == kPlayerKind) {
    const float dt = unitServices().tickStep();
    ai.behaviorTimer -= dt;
    ai.attackTimer -= dt;
    ai.recastTimer -= dt;
    ai.itemUseTime -= dt;
  }
  if (motion.mass > kPhysicsTolerance) {
    computeThrust(*this);
    integrateUnitPhysics(*this);
  }
  flags.touching = 0;
  return true;
}

}  // namespace units
