#pragma once
// Element records of fixed-step arrays that hold more than one word.
#include <cstdint>

#include "core/ptr_array.h"

namespace core {

// Three words of the script and world-map code.
struct WordTriple {
  uint32_t first;
  uint32_t second;
  uint32_t third;
};

inline void pushTriple(GrowArray<WordTriple>& array, const WordTriple& triple) { appendToArray(array, triple); }

// What a holder unit will give up: registered under its held-item id.
struct HeldItemRecord;
inline void initHeldItemRecord(HeldItemRecord& record);

struct HeldItemRecord {
  int32_t holderId = 0;
  int32_t itemUnitType = -1;
  int32_t itemLevel = 0;
  int32_t flags = -1;
  // Grown storage is built by the registry's element constructor.
  HeldItemRecord() { initHeldItemRecord(*this); }
  HeldItemRecord(int32_t holder, int32_t unitType, int32_t level, int32_t itemFlags)
      : holderId(holder), itemUnitType(unitType), itemLevel(level), flags(itemFlags) {}
};

// The second and fourth words become -1; the others stay as they are.
inline void initHeldItemRecord(HeldItemRecord& record) {
  record.itemUnitType = -1;
  record.flags = -1;
}

}  // namespace core
