#pragma once
// The per-tick motion of a unit: its movement mode and drive, the forces of
// its surroundings, its own thrust and the integrator that advances it.
// Every rate is multiplied by the tick step of the game client.
#include "core/math_types.h"

namespace units {

class Unit;

inline constexpr float kGravity = 15.0f;
inline constexpr float kPlayerMass = 125.0f;
inline constexpr float kThrustCap = 70000.0f;
// Above this length the stored speed is 1.
inline constexpr float kSpeedStoreLimit = 2500.0f;
inline constexpr float kPhysicsTolerance = 1.1920929e-7f;

// Movement modes.
inline constexpr int32_t kModeFoot = 0;
inline constexpr int32_t kModeSkate = 1;
inline constexpr int32_t kModeSlide = 2;
inline constexpr int32_t kModeFly = 3;
inline constexpr int32_t kModeFloat = 4;

// The length of v as the unit stores it.
float storedSpeed(const core::Vector3& v);
// The unit is in the game client's first player slot.
bool isLocalPlayer(const Unit& unit);
// The drive of the current mode, 0 outside the five; doubled for a player
// that runs with stamina to spare.
float driveForce(const Unit& unit);
// The switching rules of the current mode, then the landing of a tumbling
// object.
void updateMovementMode(Unit& unit);
void applyImpulses(Unit& unit);
void accumulateForces(Unit& unit);
void computeThrust(Unit& unit);
void integrateUnitPhysics(Unit& unit);

}  // namespace units
