// The console's renderer switches on a renderer over a recording device.
#include "render/renderer_console_commands.h"

#include <gtest/gtest.h>

#include "core/config_ids.h"
#include "core/console_commands.h"
#include "tests/render/drawing_fixture.h"

namespace {

struct RendererCommands : render_test::DrawingFixture {
  // The base set-up must come first, because `gRenderer` is taken from the renderer it leaves
  // behind. Clearing the commands before registering starts each test from a known table.
  void SetUp() override {
    DrawingFixture::SetUp();
    render::gRenderer = renderer.get();
    core::clearConsoleCommands();
    render::registerRendererConsoleCommands();
  }
  // Undone before the base tear-down, so neither the command table nor the global pointer outlasts
  // the fixture's renderer.
  void TearDown() override {
    core::clearConsoleCommands();
    render::gRenderer = nullptr;
    DrawingFixture::TearDown();
  }
  // A failed assertion only leaves this helper, not the calling test, and prints the console's own
  // error text.
  void run(const char16_t* line) {
    char16_t error[256];
    ASSERT_TRUE(core::executeConsoleLine(line, error, 256)) << platform::utf16ToUtf8(error);
  }
};

TEST_F(RendererCommands, SwitchesStepAndWrap) {
  render_test::TestRenderer& r = *renderer;
  r.setCullMode(0);
  for (int32_t expected : {1, 2, 0}) {
    run(u"cull");
    EXPECT_EQ(r.cullMode, expected);
  }
  // The starting value is read rather than assumed: one run must leave it and a second must
  // restore it.
  const uint8_t wire = r.wireframe;
  run(u"wireframe");
  EXPECT_NE(r.wireframe, wire);
  run(u"wireframe");
  EXPECT_EQ(r.wireframe, wire);
  const uint8_t bump = r.bumpMapping;
  run(u"toggleBump");
  EXPECT_NE(r.bumpMapping, bump);

  r.greyLevel = 0.5f;
  // Argument 0 takes 0.5 down to 0.25, argument 1 takes 0.25 up to 0.375, and argument 3 from 0.9
  // stops at the limit of 1.
  run(u"changeGray(0)");
  EXPECT_FLOAT_EQ(r.greyLevel, 0.25f);
  run(u"changeGray(1)");
  EXPECT_FLOAT_EQ(r.greyLevel, 0.375f);
  r.greyLevel = 0.9f;
  run(u"changeGray(3)");
  EXPECT_FLOAT_EQ(r.greyLevel, 1.0f) << "not above 1";

  run(u"debugPoint(1, 2.5, -3)");
  ASSERT_EQ(r.debugPoints.count, 1u);
  EXPECT_FLOAT_EQ(r.debugPoints[0].y, 2.5f);
  run(u"clearDebugPoints");
  EXPECT_EQ(r.debugPoints.count, 0u);
}

TEST_F(RendererCommands, ResolutionsAndGammaReachTheDevice) {
  render_test::TestRenderer& r = *renderer;
  core::gConfig().setConfigInt(cfg::kWidth, 1280);
  core::gConfig().setConfigInt(cfg::kHeight, 960);
  run(u"setRes(1280, 960)");
  EXPECT_TRUE(r.calls.empty()) << "refused: the device stays";
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kWidth), 1280);
  // Each accepted size must reach the config and recreate the device exactly once.
  for (auto [w, h] : {std::pair{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}}) {
    r.calls.clear();
    const std::u16string line =
        u"setRes(" + platform::utf8ToUtf16(std::to_string(w)) + u", " + platform::utf8ToUtf16(std::to_string(h)) + u")";
    run(line.c_str());
    EXPECT_EQ(r.calls, std::vector<std::string>{"recreateDevice keep"}) << w;
    EXPECT_EQ(core::gConfig().getConfigInt(cfg::kWidth), w);
    EXPECT_EQ(core::gConfig().getConfigInt(cfg::kHeight), h);
  }
  r.calls.clear();
  // A level of -1 is applied as 16, while 7 passes unchanged and, being last, stays in the config.
  run(u"setGamma(-1)");
  run(u"setGamma(7)");
  EXPECT_EQ(r.calls, (std::vector<std::string>{"applyGamma 16", "applyGamma 7"}));
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kGammaLevel), 7);
}

}  // namespace
