// DDS files through the image layer: the header and mip chain read, then
// textures made from them the ways the loaders ask (levels copied, decoded,
// converted, filtered, padded, skipped).
#include <cstdint>

#include "tests/fuzz/support/assets/asset_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetAssetState();
  fuzz::loadImageEveryWay(data, size);
  return 0;
}
