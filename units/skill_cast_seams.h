#pragma once
// What casting asks of the game client: the two skill-use messages and the
// cursor's point. The application installs its own at start; until then,
// and in tools and tests that install none, each send is recorded as
// "<operation> <name>=<value> ..." and nothing is sent, and there is no
// cursor point.
#include <cstdint>

#include "core/math_types.h"

namespace units {

class SkillCastSeams {
 public:
  virtual ~SkillCastSeams();
  // Client slot 19: messages 86 and 87.
  virtual int32_t sendSkillUse(int32_t caster, int32_t dungeonIndex, int32_t roomIndex, int32_t skillId,
                               int32_t skillLevel, const core::Vector3& position, const core::Vector3& direction,
                               int32_t target);
  // Client slot 20: messages 88 and 89.
  virtual int32_t sendItemSkillUse(int32_t caster, int32_t source, int32_t user, int32_t dungeonIndex,
                                   int32_t roomIndex, int32_t skillId, int32_t skillLevel,
                                   const core::Vector3& position, const core::Vector3& direction, int32_t target);
  // The point under the cursor and its room; false without one.
  virtual bool cursorPoint(core::Vector3& point, int32_t& roomId) const;
};

SkillCastSeams& skillCastSeams();
// Null restores the default.
void setSkillCastSeams(SkillCastSeams* seams);

}  // namespace units
