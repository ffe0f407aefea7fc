#pragma once
// A skill use as its two messages carry it: who casts, where it comes from,
// who pays, at whom, where and with which skill.
#include <cstdint>

#include "core/math_types.h"

namespace units {

struct SkillUseRecord {
  int32_t caster = -1;
  int32_t source = -1;
  int32_t user = -1;
  int32_t target = -1;
  int32_t dungeonIndex = -1;
  int32_t roomIndex = -1;
  int32_t skillId = -1;
  int32_t skillLevel = -1;
  core::Vector3 position{0.0f, 0.0f, 0.0f};
  core::Vector3 direction{0.0f, 0.0f, 0.0f};

  // Every id none, both points zero.
  void reset() { *this = SkillUseRecord{}; }
};

}  // namespace units
