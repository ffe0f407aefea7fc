// Device events reach every listener once, in the order they were added,
// and the lighting switch tells them only when the renderer takes the model.
#include "render/device_listeners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/config_table.h"
#include "render/d3d9_renderer.h"
#include "render/lighting_model.h"

namespace {

// Fake listeners write their name and the event to one shared log, so comparing it with an
// expected list checks who was told, how often and in what order. The log, the listener registry,
// gRenderer and the configuration outlive a single test, so the fixture and the tests put them
// back.
std::vector<std::string> heard;

struct Named : render::DeviceListener {
  explicit Named(std::string n) : name(std::move(n)) {}
  std::string name;
  render::DeviceListener* removeOnReady = nullptr;
  void deviceObjectsReleasing() override { heard.push_back(name + " releasing"); }
  void deviceReady() override {
    heard.push_back(name + " ready");
    // The notice is logged before the removal, so a listener that removes itself still shows this
    // last call.
    if (removeOnReady) render::removeDeviceListener(removeOnReady);
  }
  void lightingModelChanged() override { heard.push_back(name + " lighting"); }
};

// Runs the models of the mask; counts the display-settings passes.
struct ModelRenderer : render::D3D9Renderer {
  int32_t models = 0;
  int applied = 0;
  // The range test comes first because a shift by a negative count is undefined. With models =
  // 0b0101, model 2 gives 5 >> 2 = 1 and is supported; model 1 gives 5 >> 1 = 2, whose low bit is
  // clear.
  bool supportsLightingModel(int32_t model) override { return model >= 0 && model < 4 && (models >> model & 1); }
  int32_t applyDisplaySettings() override {
    ++applied;
    return 0;
  }
};

struct DeviceListeners : testing::Test {
  void SetUp() override { heard.clear(); }
  // The listeners are locals of the test bodies, so entries left behind would point to dead
  // objects.
  void TearDown() override { render::removeAllDeviceListeners(); }
};

TEST_F(DeviceListeners, EachListenerHearsOnceInTheOrderAdded) {
  Named a("a"), b("b");
  render::addDeviceListener(&a);
  render::addDeviceListener(&b);
  // The second add of a neither doubles its notices nor moves it behind b.
  render::addDeviceListener(&a);
  render::notifyDeviceObjectsReleasing();
  render::notifyDeviceReady();
  EXPECT_EQ(heard, (std::vector<std::string>{"a releasing", "b releasing", "a ready", "b ready"}));
}

TEST_F(DeviceListeners, ARemovedListenerHearsNothingMore) {
  Named a("a"), b("b");
  a.removeOnReady = &a;  // removes itself while being told
  render::addDeviceListener(&a);
  render::addDeviceListener(&b);
  render::notifyDeviceReady();
  render::notifyDeviceReady();
  render::removeDeviceListener(&b);
  render::notifyLightingModelChanged();
  EXPECT_EQ(heard, (std::vector<std::string>{"a ready", "b ready", "b ready"}));
}

TEST_F(DeviceListeners, TheLightingSwitchTellsListenersOnlyWhenTheModelIsTaken) {
  ModelRenderer renderer;
  renderer.models = 0b0101;  // models 0 and 2
  render::gRenderer = &renderer;
  Named a("a");
  render::addDeviceListener(&a);
  auto& config = core::gConfig();
  config.setConfigInt(cfg::kLightingModel, 0);

  EXPECT_FALSE(render::setLightingModel(1));
  EXPECT_EQ(config.getConfigInt(cfg::kLightingModel), 0);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(renderer.applied, 0);
  EXPECT_TRUE(render::setLightingModel(2));
  EXPECT_EQ(config.getConfigInt(cfg::kLightingModel), 2);
  EXPECT_EQ(renderer.applied, 1);
  EXPECT_EQ(heard, std::vector<std::string>{"a lighting"});

  // Cleared before the local renderer dies. Model 0 is in the mask, so only the null renderer can
  // cause the refusal below.
  render::gRenderer = nullptr;
  EXPECT_FALSE(render::setLightingModel(0)) << "no renderer";
  config.resetConfigToDefault(cfg::kLightingModel);
}

}  // namespace
