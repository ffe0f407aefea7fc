/*
 * Keeps one shared list, built on first use; a reset zeroes its count.
 */
#include "flow/noise_list.h"

#include "core/call_trace.h"

namespace flow {

NoiseList& gNoiseList() {
  static NoiseList list;
  return list;
}

void clearNoiseList() {
  core::recordCall("clearNoiseList");
  gNoiseList().count = 0;
}

}  // namespace flow
