#pragma once
// A headless world with a texture manager of the test's own and the
// configured resolution at 1024 x 768.
#include "core/config_ids.h"
#include "core/config_table.h"
#include "render/texture_manager.h"
#include "tests/support/headless_world.h"
#include "ui/interface_clock.h"

namespace ui_test {

struct UiFixture : testing_support::HeadlessTest {
  render::TextureManager textures;

  void SetUp() override {
    render::installTextureManager(&textures);
    setResolution(1024, 768);
  }
  void TearDown() override {
    textures.destroyAllTextures();
    render::installTextureManager(nullptr);
    core::gConfig().resetConfigToDefault(cfg::kWidth);
    core::gConfig().resetConfigToDefault(cfg::kHeight);
  }
  static void setResolution(int32_t w, int32_t h) {
    core::gConfig().setConfigInt(cfg::kWidth, w);
    core::gConfig().setConfigInt(cfg::kHeight, h);
  }
  static void tick(float seconds) { ui::advanceInterfaceClock(seconds); }
};

}  // namespace ui_test
