// The other image files of the image layer (BMP, JPEG, TGA, PNG, PPM, HDR and
// what is refused by its signature): their information read, then textures
// made from them the ways the loaders ask (decoded, scaled, keyed, chained).
#include <cstdint>

#include "tests/fuzz/support/assets/asset_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetAssetState();
  fuzz::loadImageEveryWay(data, size);
  return 0;
}
