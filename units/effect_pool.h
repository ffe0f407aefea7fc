#pragma once
// Effect records by handle. The pool's blocks, its unit lists and what each
// stat kind does land with the effect work; until then this keeps the least:
// records made, copied, found and removed by handle, handles counting up
// from 1 for the whole run.
#include <cstdint>

#include "core/math_types.h"
#include "core/ptr_array.h"

namespace units {

inline constexpr int32_t kEffectLife = 18;  // kind 18 changes life at once
inline constexpr int32_t kEffectCast = 51;

struct EffectRecord {
  int32_t kind = -1;
  int32_t usage = 0;
  int32_t damageKind = -1;
  int32_t spellId = -1;
  uint8_t permanent = 0;
  uint8_t price = 0;
  float magnitude = 0.0f;
  float duration = 0.0f;
  int32_t handle = -1;
  int32_t room = -1;
  int32_t level = -1;
  int32_t sourceUnit = -1;
  int32_t sourceRoom = -1;
  core::Vector3 sourcePosition{0.0f, 0.0f, 0.0f};
  int32_t sourceFaction = -1;
  float pushTime = 0.0f;
  float chance = 1.0f;
  // Carried by the effect messages; nothing reads them.
  float factor = 0.3f;
  uint32_t flagWord = 1;
  uint8_t marker = 255;
  uint8_t timed = 0;
  uint8_t started = 0;
  uint8_t further[4] = {0, 0, 0, 0};
};

// Every field at its cleared value; the handle is kept.
void clearEffect(EffectRecord& record);
// A cleared record under the next handle.
EffectRecord* newEffect(int32_t* outHandle);
// A new record with every field of the given one but its own handle.
EffectRecord* addEffectCopy(const EffectRecord& record);
// The live record of the handle; null for none.
EffectRecord* effectAt(int32_t handle);
void removeEffect(int32_t handle);
// Game reset: every record freed; handles keep counting.
void clearEffectRecords();

}  // namespace units
