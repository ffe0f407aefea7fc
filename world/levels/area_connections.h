#pragma once
// The pairs of area types that may adjoin each other, built at start-up
// and freed at shutdown. Nothing looks pairs up yet.
#include <cstdint>

#include "core/ptr_array.h"

namespace world {

struct AreaConnection {
  uint32_t from = 1;  // a new slot holds {1, 1} until written
  uint32_t to = 1;
};

inline constexpr uint32_t kAreaConnectionCount = 143;

core::GrowArray<AreaConnection>& gAreaConnections();

// Appends the 143 pairs in their fixed order.
void buildAreaConnectionList();
// Frees the storage; the list is empty again.
void freeAreaConnectionList();

}  // namespace world
