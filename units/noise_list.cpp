/*
 * Owns the one shared noise list, built on first use, and frees its storage on reset.
 */
#include "units/noise_list.h"

#include "core/call_trace.h"

namespace units {

NoiseList& gNoiseList() {
  static NoiseList list{16};
  return list;
}

void emitNoise(float, float, float, float, uint32_t, uint32_t) {}

void clearNoiseList() {
  core::recordCall("clearNoiseList");
  core::freeArrayStorage(gNoiseList());
}

}  // namespace units
