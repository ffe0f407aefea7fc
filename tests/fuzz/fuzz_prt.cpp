// A .prt file read as a particle effect of a visual: made by the visual
// manager, run for a few frames on the game clock (one long frame among
// them), read again while it holds particles as the console's reload does,
// run again, read back and released. It may name the fixed texture
// "flame.tex".
#include <cstdint>
#include <string_view>

#include "render/client_pass_flags.h"
#include "render/extent_box.h"
#include "render/particle_system.h"
#include "render/visual_manager.h"
#include "tests/fuzz/support/assets/asset_support.h"
#include "tests/fuzz/support/fuzz_support.h"

namespace {

void run(render::Visual& visual, float& clock) {
  const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 1, -2, 1};
  for (float step : {0.016f, 3.0f, 0.05f}) {
    clock += step;
    visual.updateVisual(matrix, 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetAssetState();
  static const bool written = [] {
    fuzz::writeLastingGameFile("materials/flame.tex", "texture=flame\n");
    return true;
  }();
  (void)written;
  fuzz::writeGameFile("particles/fuzzed.prt", std::string_view(reinterpret_cast<const char*>(data), size));
  float clock = 1.0f;
  render::ClientPassFlags flags;
  flags.gameTime = &clock;
  render::setClientPassFlags(flags);

  render::VisualManager& manager = render::gVisualManager();
  manager.setVisualMaker(render::kParticleSystem, &render::makeParticleSystem);
  render::Visual* visual = manager.createEffectInstance(-1, -1, render::kParticleSystem, u"fuzzed.prt");
  if (visual) {
    run(*visual, clock);
    manager.reloadParticleEffects();
    run(*visual, clock);
    render::ExtentBoxList boxes;
    visual->collectVisualExtentBoxes(&boxes, nullptr, nullptr);
    float colour[4];
    visual->visualColor(colour);
    visual->visualParticleCount();
    manager.releaseEffectInstance(&visual);
  }
  manager.clearVisualManager();
  render::setClientPassFlags({});
  return 0;
}
