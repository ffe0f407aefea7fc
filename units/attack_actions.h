#pragma once
// A unit's attacks: the melee swing and strike, the ranged launch, strikes
// by contact, and what a unit does when it hits something.
#include <cstdint>

namespace units {

class Unit;

// Animations of the attacks.
inline constexpr int32_t kAnimAttack = 4;
inline constexpr int32_t kAnimThrow = 7;
inline constexpr int32_t kAnimSkillAttack = 8;
// Sound events of collisions.
inline constexpr int32_t kSoundSoftCollision = 43;
inline constexpr int32_t kSoundHardCollision = 44;

// The player's swing starts; false while one is already under way.
bool startAttackSwing(Unit& unit);
void performMeleeAttack(Unit& unit);
void startSkillAttack(Unit& unit);
void fireRangedAttack(Unit& unit);
// Throws the weapon, or shoots its projectile, toward the unit's target.
void launchProjectile(Unit& unit);
// True when the primary or the secondary hit list hit something.
bool performStrike(Unit& unit);
void contactAttackCheck(Unit& unit, Unit& other, float distance);
void contactAttack(Unit& unit, Unit& other);
// The unit struck the unit (-1: the world) with that speed along the
// contact normal, negative while closing.
void onImpact(Unit& unit, int32_t otherId, float impact);

}  // namespace units
