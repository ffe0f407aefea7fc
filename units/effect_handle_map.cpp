/*
 * Keeps handle-to-record pointers in an open-addressed table, probed slot by slot from a hashed
 * start. The capacity is a power of two, so mask_ wraps the probe, and a negative handle marks an
 * empty slot. Insertion grows the table first, which leaves the empty slots that end a search;
 * erasure closes its gap and may halve the table.
 */
#include "units/effect_handle_map.h"

namespace units {

namespace {
constexpr uint32_t kMinimumCapacity = 64;
}

uint32_t EffectHandleMap::home(int32_t handle) const {
  // Fibonacci hashing spreads runs of consecutive handles over the table.
  return (static_cast<uint32_t>(handle) * 2654435769u) & mask_;
}

EffectRecord* EffectHandleMap::find(int32_t handle) const {
  if (!slots_ || handle < 0) return nullptr;
  for (uint32_t i = home(handle);; i = (i + 1) & mask_) {
    const Slot& slot = slots_[i];
    if (slot.handle == handle) return slot.record;
    if (slot.handle < 0) return nullptr;
  }
}

void EffectHandleMap::insert(int32_t handle, EffectRecord* record) {
  // Growing comes before home(), which depends on mask_: the first insert makes 64 slots, the 33rd
  // entry 128.
  if ((count_ + 1) * 2 > capacity()) resize(capacity() ? capacity() * 2 : kMinimumCapacity);
  uint32_t i = home(handle);
  while (slots_[i].handle >= 0) i = (i + 1) & mask_;
  slots_[i] = {handle, record};
  ++count_;
}

void EffectHandleMap::erase(int32_t handle) {
  if (!slots_ || handle < 0) return;
  uint32_t i = home(handle);
  while (slots_[i].handle != handle) {
    if (slots_[i].handle < 0) return;
    i = (i + 1) & mask_;
  }
  // Later entries of the probe run move back into the gap, so no search
  // ever stops early at it.
  for (uint32_t j = (i + 1) & mask_; slots_[j].handle >= 0; j = (j + 1) & mask_) {
    const uint32_t want = home(slots_[j].handle);
    // An entry stays if its home lies cyclically after i and up to j. With 64 slots, i = 62 and j
    // = 1, home 63 stays but home 62 moves.
    const bool stays = i <= j ? (i < want && want <= j) : (i < want || want <= j);
    if (stays) continue;
    slots_[i] = slots_[j];
    i = j;
  }
  slots_[i] = {-1, nullptr};
  --count_;
  if (capacity() > kMinimumCapacity && count_ * 8 < capacity()) resize(capacity() / 2);
}

void EffectHandleMap::clear() {
  delete[] slots_;
  slots_ = nullptr;
  mask_ = 0;
  count_ = 0;
}

void EffectHandleMap::resize(uint32_t capacity) {
  Slot* old = slots_;
  // Read before mask_ changes, as capacity() is derived from it.
  const uint32_t oldCapacity = this->capacity();
  slots_ = new Slot[capacity];
  for (uint32_t i = 0; i < capacity; ++i) slots_[i] = {-1, nullptr};
  mask_ = capacity - 1;
  for (uint32_t i = 0; i < oldCapacity; ++i) {
    if (old[i].handle < 0) continue;
    uint32_t j = home(old[i].handle);
    while (slots_[j].handle >= 0) j = (j + 1) & mask_;
    slots_[j] = old[i];
  }
  delete[] old;
}

}  // namespace units
