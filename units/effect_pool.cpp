#include "units/effect_pool.h"

namespace units {

namespace {

int32_t gHandleCounter = 0;

struct Records {
  core::PtrArray<EffectRecord> byHandle{256};
  ~Records() { clear(); }
  void clear() {
    for (uint32_t i = 0; i < byHandle.count; ++i) delete byHandle.items[i];
    core::freeArrayStorage(byHandle);
  }
};

Records& records() {
  static Records r;
  return r;
}

}  // namespace

void clearEffect(EffectRecord& record) {
  const int32_t handle = record.handle;
  record = EffectRecord{};
  record.handle = handle;
}

EffectRecord* newEffect(int32_t* outHandle) {
  const int32_t handle = ++gHandleCounter;
  auto* record = new EffectRecord;
  record->handle = handle;
  auto& map = records().byHandle;
  if (!core::setPtrArrayAt(map, static_cast<uint32_t>(handle), record)) {
    delete record;
    if (outHandle) *outHandle = -1;
    return nullptr;
  }
  if (outHandle) *outHandle = handle;
  return record;
}

EffectRecord* addEffectCopy(const EffectRecord& source) {
  const EffectRecord copy = source;
  EffectRecord* record = newEffect(nullptr);
  if (!record) return nullptr;
  const int32_t handle = record->handle;
  *record = copy;
  record->handle = handle;
  return record;
}

EffectRecord* effectAt(int32_t handle) {
  if (handle < 0) return nullptr;
  return core::ptrArrayAt(records().byHandle, static_cast<uint32_t>(handle));
}

void removeEffect(int32_t handle) {
  EffectRecord* record = effectAt(handle);
  if (!record) return;
  records().byHandle.items[handle] = nullptr;
  delete record;
}

void clearEffectRecords() { records().clear(); }

}  // namespace units
