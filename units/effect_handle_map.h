#pragma once
// Live effect records by handle. Handles only ever grow, so a table indexed
// by handle would keep a slot for every handle of the run; this open table
// keeps slots for the live ones (at most half full, shrinking when an eighth
// full), so adding and finding a handle stay constant time at any handle.
#include <cstdint>

namespace units {

struct EffectRecord;

class EffectHandleMap {
 public:
  EffectHandleMap() = default;
  EffectHandleMap(const EffectHandleMap&) = delete;
  EffectHandleMap& operator=(const EffectHandleMap&) = delete;
  ~EffectHandleMap() { clear(); }

  EffectRecord* find(int32_t handle) const;
  // The handle is not in the map yet.
  void insert(int32_t handle, EffectRecord* record);
  // Nothing for a handle not in the map.
  void erase(int32_t handle);
  // Frees the slots.
  void clear();
  uint32_t count() const { return count_; }
  uint32_t capacity() const { return mask_ ? mask_ + 1 : 0; }

 private:
  struct Slot {
    int32_t handle;  // -1 empty
    EffectRecord* record;
  };
  uint32_t home(int32_t handle) const;
  void resize(uint32_t capacity);

  Slot* slots_ = nullptr;
  uint32_t mask_ = 0;
  uint32_t count_ = 0;
};

}  // namespace units
