#pragma once
// The items that holders (chests, vases, monsters) give up when opened or
// killed: registered by the level generator under a fresh id that the
// holder carries as its placement id.
#include <cstdint>

#include "core/ptr_array.h"
#include "core/record_arrays.h"

namespace units {

using core::HeldItemRecord;

class HeldItemRegistry {
 public:
  static constexpr uint32_t kFirstHeldItemId = 1000;

  HeldItemRegistry() = default;
  HeldItemRegistry(const HeldItemRegistry&) = delete;
  HeldItemRegistry& operator=(const HeldItemRegistry&) = delete;

  // Next id back to the first; the storage stays.
  void reset();
  uint32_t nextId() { return nextId_++; }
  void add(int32_t heldItemId, int32_t unitType, int32_t level, int32_t flags);
  // The first record of the id, removed keeping the others' order; false and
  // a zeroed record when there is none.
  bool take(int32_t heldItemId, HeldItemRecord& out);
  uint32_t recordCount() const { return records_.count; }
  const HeldItemRecord& recordAt(uint32_t index) const { return records_.items[index]; }

 private:
  uint32_t nextId_ = kFirstHeldItemId;
  core::GrowArray<HeldItemRecord> records_{16};
};

HeldItemRegistry& gHeldItemRegistry();

void startHeldItemRegistry();
void resetHeldItemRegistry();
uint32_t nextHeldItemId();
void addHeldItem(int32_t heldItemId, int32_t unitType, int32_t level, int32_t flags);
bool takeHeldItem(int32_t heldItemId, HeldItemRecord& out);

}  // namespace units
