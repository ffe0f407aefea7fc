#pragma once
// The spell deliveries that act on more than one unit or create units of
// their own: the arc around the source, the aim of a caster, and the
// projectiles, thrown bombs, clouds and summoned fans.
#include <cstdint>

#include "core/math_types.h"

namespace database {
struct SpellRecord;
}

namespace units {

class Unit;
struct SkillUseRecord;

inline constexpr int32_t kMaxSummoned = 16;

// Every unit of the current instance in the source's reach and arc is struck.
void applySkillInArc(const SkillUseRecord& use, const database::SpellRecord& spell, int32_t level);
// The caster's aim: where a delivery starts and the unit direction it goes.
// Returns the throw speed, of which a bomb rises by half.
float skillAimPoint(const Unit& caster, core::Vector3& origin, core::Vector3& direction);

void fireSkillProjectile(const SkillUseRecord& use, const database::SpellRecord& spell);
void throwSkillUnit(const SkillUseRecord& use, const database::SpellRecord& spell);
void summonSkillUnit(const SkillUseRecord& use, const database::SpellRecord& spell);
void summonSkillFan(const SkillUseRecord& use, const database::SpellRecord& spell);

}  // namespace units
