// An image map (a height field or pick mask) loaded by name from the
// environment texture folder, loose, or led by a "%archive" line from
// texturesEnv.tmb's entry bytes, on a reference device of its own as the
// game loads one; then sampled at its corners and edges. The same file is
// then read into a mip chain the same way.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/config_table.h"
#include "core/game_file_system.h"
#include "tests/fuzz/support/assets/asset_support.h"
#include "tests/fuzz/support/fuzz_support.h"
#include "tools/tmbpack/tmb_writer.h"
#include "world/images/image_map.h"
#include "world/images/image_mip_chain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetAssetState();
  fuzz::provideRecordingExport();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kArchiveMark = "%archive\n";
  if (bytes.substr(0, kArchiveMark.size()) == kArchiveMark) {
    bytes.remove_prefix(kArchiveMark.size());
    std::string archive, error;
    tmbpack::buildArchive({{u"height.png", std::string(bytes)}}, tmbpack::kDefaultEpoch, &archive, &error);
    fuzz::writeGameFile("texturesEnv.tmb", archive);
    core::gConfig().setConfigInt(cfg::kArchiveOnly, 1);
    if (!core::gGameFileSystem().openArchives()) return 0;
  } else {
    fuzz::writeGameFile("texturesEnv/height.png", bytes);
  }
  world::ImageMap map;
  if (world::loadImageMap(map, world::kEnvironmentImage, u"height.png")) {
    const uint32_t w = map.width, h = map.height;
    const uint32_t xs[] = {0, w / 2, w > 0 ? w - 1 : 0, w, w + 1};
    const uint32_t ys[] = {0, h / 2, h > 0 ? h - 1 : 0, h, h + 1};
    for (uint32_t x : xs) {
      for (uint32_t y : ys) {
        world::imageMapPixel(map, x, y);
        world::imageMapHeight(map, x, y, 0.5f);
      }
    }
  }
  world::freeImageMap(map);
  world::ImageMipChain chain;
  world::loadImagePixelsFromFile(chain, u"height.png", 1);
  world::freeImageMipChain(chain);
  return 0;
}
