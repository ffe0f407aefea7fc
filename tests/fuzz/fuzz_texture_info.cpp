// A texture's .tex file read as the texture manager loads a record: by the
// record's first accessor, through the materials folder. A second section
// becomes default.tex and the record names a missing file, so the default
// is read in its place. Then the record's animation is stepped and every
// accessor read.
#include <cstdint>
#include <string_view>

#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "tests/fuzz/support/assets/asset_support.h"
#include "tests/fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetAssetState();
  const auto sections = fuzz::splitSections(data, size);
  const bool viaDefault = sections.size() > 1;
  fuzz::writeGameFile(viaDefault ? "materials/default.tex" : "materials/fuzzed.tex", sections[0]);
  fuzz::writeGameFile("texturesEntity/fuzzed.dds", "");
  fuzz::writeGameFile("texturesEnv/fuzzed.DDS", "");

  render::TextureManager manager;
  render::installTextureManager(&manager);
  for (uint8_t environment = 0; environment < 2; ++environment) {
    render::TextureHandle handle =
        manager.acquireTexture(viaDefault ? u"absent.tex" : u"fuzzed.tex", environment, environment);
    render::TextureRecord* record = manager.textureAt(handle);
    if (!record) continue;
    render::textureAlphaMode(record);
    render::textureAverageColor(record);
    render::textureCornerShade(record);
    render::textureUMeters(record);
    render::textureVMeters(record);
    render::textureUPack(record);
    render::textureVPack(record);
    render::textureUSnap(record);
    render::textureVSnap(record);
    render::dirtUMeters(record);
    render::dirtVMeters(record);
    render::dirtUSnap(record);
    render::dirtVSnap(record);
    render::textureEmissiveColor(record);
    for (int step = 0; step < 70; ++step) {
      render::stepTextureAnimation(record, 0.05f);
      render::currentFrameTexture(record);
      render::currentNormalTexture(record);
      render::currentGlossTexture(record);
    }
    manager.updateAnimatedTextures(0.5f);
    manager.releaseTexture(&handle);
  }
  manager.destroyAllTextures();
  render::installTextureManager(nullptr);
  return 0;
}
