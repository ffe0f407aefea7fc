#include "flow/noise_list.h"

namespace flow {

NoiseList& gNoiseList() {
  static NoiseList list;
  return list;
}

}  // namespace flow
