/*
 * Hands out effect records from a block pool and finds them again through a handle map. Creation
 * takes a record, numbers it and enters it in the map; removal takes it out of the map, clears it
 * and returns its memory. Handles can still be looked up after a removal or reset and then give
 * null, but record pointers must not be used any more.
 */
#include "units/effect_pool.h"

#include <new>

#include "core/call_trace.h"
#include "core/record_pool.h"
#include "units/effect_handle_map.h"

namespace units {

namespace {

// Numbering runs for the whole process, across game resets.
int32_t gHandleCounter = 0;

struct EffectPool {
  EffectHandleMap byHandle;
  core::RecordPool records{kEffectRecordsPerBlock, kEffectRecordSize};
  EffectPool() { records.freeRecords.growBy = 256; }
  void clear() {
    byHandle.clear();
    core::clearRecordPool(records);
    records.freeRecords.growBy = 256;
  }
};

// Never destroyed, so that units released late at exit still find it;
// destroyEffectPool frees what it holds.
EffectPool& pool() {
  static EffectPool& p = *new EffectPool;
  return p;
}

}  // namespace

void clearEffect(EffectRecord& record) {
  const int32_t handle = record.handle;
  record = EffectRecord{};
  record.handle = handle;
}

EffectRecord* newEffect(int32_t* outHandle) {
  EffectPool& p = pool();
  auto* record = new (core::takePoolRecord(p.records)) EffectRecord;
  record->handle = ++gHandleCounter;
  p.byHandle.insert(record->handle, record);
  if (outHandle) *outHandle = record->handle;
  return record;
}

EffectRecord* addEffectCopy(const EffectRecord& source) {
  // Copied first, so nothing depends on the source once the pool changes; the source may itself be
  // a pooled record.
  const EffectRecord copy = source;
  EffectRecord* record = newEffect(nullptr);
  const int32_t handle = record->handle;
  *record = copy;
  // The assignment overwrote the new handle, and the record must carry the one the map files it
  // under.
  record->handle = handle;
  return record;
}

EffectRecord* effectAt(int32_t handle) { return pool().byHandle.find(handle); }

void removeEffect(int32_t handle) {
  EffectPool& p = pool();
  EffectRecord* record = p.byHandle.find(handle);
  if (!record) return;
  // Out of the map before the memory goes back, so effectAt cannot return a free record.
  p.byHandle.erase(handle);
  clearEffect(*record);
  core::givePoolRecord(p.records, record);
}

void removeEffectRecord(EffectRecord& record) { removeEffect(record.handle); }

void removeEffectList(core::IdArray& list) {
  // Handles already removed, or listed twice, are passed over by removeEffect.
  for (uint32_t i = 0; i < list.count; ++i) removeEffect(list.items[i]);
  list.count = 0;
}

void startEffectPool() { core::recordCall("startEffectPool"); }

void resetEffectPool() {
  core::recordCall("resetEffectPool");
  pool().clear();
}

void destroyEffectPool() { pool().clear(); }

uint32_t liveEffectCount() { return pool().byHandle.count(); }
uint32_t effectPoolBlockCount() { return pool().records.blocks.count; }
uint32_t effectHandleMapCapacity() { return pool().byHandle.capacity(); }
int32_t lastEffectHandle() { return gHandleCounter; }

}  // namespace units
