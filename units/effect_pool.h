#pragma once
// Effect records by handle. Records are fixed-size and come from blocks of
// 32, so the many short-lived records of combat allocate nothing once the
// pool has grown. Handles count up from 1 for the whole run and are never
// handed out twice; -1 is no effect.
#include <cstdint>

#include "core/id_array.h"
#include "core/math_types.h"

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

// The size of a pooled record and the records a block holds.
inline constexpr uint32_t kEffectRecordSize = 116;
inline constexpr uint32_t kEffectRecordsPerBlock = 32;
static_assert(sizeof(EffectRecord) <= kEffectRecordSize);

// Every field at its cleared value; the handle is kept.
void clearEffect(EffectRecord& record);
// A cleared record under the next handle.
EffectRecord* newEffect(int32_t* outHandle);
// A new record with every field of the given one but its own handle.
EffectRecord* addEffectCopy(const EffectRecord& record);
// The live record of the handle; null for a freed or unknown handle.
EffectRecord* effectAt(int32_t handle);
// The record goes back to the pool.
void removeEffect(int32_t handle);
void removeEffectRecord(EffectRecord& record);
// Every handle of the list is removed and the list emptied.
void removeEffectList(core::IdArray& list);

void startEffectPool();
// Game reset: every block and the handle map freed; handles keep counting.
void resetEffectPool();
// Program exit.
void destroyEffectPool();

// For tests and benchmarks: live records, blocks held, handle-map slots.
uint32_t liveEffectCount();
uint32_t effectPoolBlockCount();
uint32_t effectHandleMapCapacity();
// The last handle handed out.
int32_t lastEffectHandle();

}  // namespace units
