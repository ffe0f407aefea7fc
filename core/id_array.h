#pragma once
// Growable arrays of 32-bit ids, -1 meaning none: inventory containers and
// the id lists of rooms and portals.
#include <cstdint>

#include "core/ptr_array.h"

namespace core {

inline constexpr int32_t kNoId = -1;

using IdArray = GrowArray<int32_t>;

// Grown storage holds -1 in every slot before the old ids are copied in.
inline void appendToIdArray(IdArray& array, int32_t id) {
  if (array.count >= array.capacity) {
    detail::growArrayStorage(array, [](int32_t* storage, uint32_t capacity) {
      for (uint32_t i = 0; i < capacity; ++i) storage[i] = kNoId;
    });
  }
  array.items[array.count++] = id;
}

inline void removeIdArrayAt(IdArray& array, uint32_t index) { removeArrayAt(array, index); }

// Only the first equal id goes; the rest keep their order.
inline void removeIdArrayValue(IdArray& array, int32_t id) {
  for (uint32_t i = 0; i < array.count; ++i) {
    if (array.items[i] == id) {
      removeArrayAt(array, i);
      return;
    }
  }
}

// Element 0 of an inventory container, or -1 when it is empty.
inline int32_t firstItemInContainer(const IdArray& container) { return container.count ? container.items[0] : kNoId; }

}  // namespace core
