#pragma once
// The noise list that units hear.
#include <cstdint>

namespace flow {

struct NoiseList {
  uint32_t count = 0;  // no noise is recorded in this program
};

NoiseList& gNoiseList();
// Game reset: empties the list.
void clearNoiseList();

}  // namespace flow
