/*
 * Holds the replaceable link through which casts reach the game client. Callers go through
 * skillCastSeams(), which yields the installed object or else the built-in default. The default's
 * sends only record their arguments and return -1, and its cursorPoint leaves both outputs
 * untouched.
 */
#include "units/skill_cast_seams.h"

#include "core/call_trace.h"

namespace units {
namespace {

SkillCastSeams gDefault;
SkillCastSeams* gInstalled = nullptr;

}  // namespace

SkillCastSeams::~SkillCastSeams() = default;

int32_t SkillCastSeams::sendSkillUse(int32_t caster, int32_t dungeonIndex, int32_t roomIndex, int32_t skillId,
                                     int32_t skillLevel, const core::Vector3& p, const core::Vector3& d,
                                     int32_t target) {
  core::recordCallf(
      "sendSkillUse caster=%d dungeon=%d room=%d skill=%d level=%d position=%g,%g,%g "
      "direction=%g,%g,%g target=%d",
      caster, dungeonIndex, roomIndex, skillId, skillLevel, p.x, p.y, p.z, d.x, d.y, d.z, target);
  return -1;
}

int32_t SkillCastSeams::sendItemSkillUse(int32_t caster, int32_t source, int32_t user, int32_t dungeonIndex,
                                         int32_t roomIndex, int32_t skillId, int32_t skillLevel, const core::Vector3& p,
                                         const core::Vector3& d, int32_t target) {
  core::recordCallf(
      "sendItemSkillUse caster=%d source=%d user=%d dungeon=%d room=%d skill=%d level=%d "
      "position=%g,%g,%g direction=%g,%g,%g target=%d",
      caster, source, user, dungeonIndex, roomIndex, skillId, skillLevel, p.x, p.y, p.z, d.x, d.y, d.z, target);
  return -1;
}

bool SkillCastSeams::cursorPoint(core::Vector3&, int32_t&) const { return false; }

SkillCastSeams& skillCastSeams() { return gInstalled ? *gInstalled : gDefault; }
// Only the pointer is kept and nothing is deleted, so the caller owns the object and must install
// null or another one before destroying it.
void setSkillCastSeams(SkillCastSeams* seams) { gInstalled = seams; }

}  // namespace units
