// The renderer finds the texture of the player's model through the unit
// table: the game client's player unit and its visual's texture.
#include <gtest/gtest.h>

#include "core/ptr_array.h"
#include "platform/d3d9/recording_d3d9.h"
#include "render/d3d9_renderer.h"
#include "render/texture_manager.h"
#include "tests/support/recording_device.h"
#include "tests/units/fake_visual.h"
#include "tests/units/unit_world.h"
#include "units/unit.h"
#include "world/seams/world_seams.h"

using namespace platform::d3d9;

namespace {

struct PlayerSeams : world::WorldSeams {
  int32_t player = -1;
  int32_t playerUnitId() const override { return player; }
};

class PlayerBodySourceTest : public units_testing::UnitWorld {
 protected:
  void SetUp() override {
    UnitWorld::SetUp();
    world::setWorldSeams(&seams);
    auto* d3d = new RecordingDirect3D();
    PresentParameters p = testing_support::windowedPresentation(64, 64);
    Device9* device = testing_support::createRecordingDevice(d3d, p);
    ASSERT_NE(device, nullptr);
    renderer = std::make_unique<render::D3D9Renderer>(d3d, device);
    render::gRenderer = renderer.get();
    // The model's texture: a device texture under a texture record.
    ASSERT_EQ(device->createTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &modelTexture, nullptr), D3D_OK);
    const auto id = static_cast<int32_t>(renderer->deviceTextures.count);
    core::setPtrArrayAt(renderer->deviceTextures, static_cast<uint32_t>(id),
                        new render::D3D9Renderer::DeviceTextureRecord{nullptr, modelTexture, 1, id});
    handle = render::gTextureManager().registerDeviceTexture(u"playerskin", id);
  }
  void TearDown() override {
    render::releaseTexture(&handle);
    render::gTextureManager().destroyAllTextures();
    render::gRenderer = nullptr;
    renderer->shutdownRenderer();
    renderer.reset();
    world::setWorldSeams(nullptr);
    UnitWorld::TearDown();
  }

  PlayerSeams seams;
  std::unique_ptr<render::D3D9Renderer> renderer;
  Texture9* modelTexture = nullptr;
  render::TextureHandle handle = -1;
};

}  // namespace

TEST_F(PlayerBodySourceTest, ThePlayersVisualTextureBecomesTheBodyTexture) {
  const int32_t other = make(units_testing::typeOfKind(39));
  const int32_t player = make(units_testing::typeOfKind(39));
  units_testing::FakeVisual visual;
  visual.texture = handle;
  visual.attachTo(unit(player));

  // No player unit, or an id the table does not hold: nothing is set up.
  for (const int32_t id : {-1, player + 100}) {
    seams.player = id;
    renderer->setPlayerBodyTexture(3, u"unused.tex");
    EXPECT_EQ(renderer->playerBaseTexture, nullptr) << id;
    EXPECT_EQ(renderer->playerBodyTexture, nullptr) << id;
  }
  EXPECT_NE(debugText().find("can't find player"), std::string::npos) << debugText();

  // A player whose visual has no texture: its handle is refused.
  seams.player = other;
  renderer->setPlayerBodyTexture(3, u"unused.tex");
  EXPECT_EQ(renderer->playerBaseTexture, nullptr);

  // The player's: region 3 paints nothing but sets up the working copy of its texture.
  seams.player = player;
  renderer->setPlayerBodyTexture(3, u"unused.tex");
  EXPECT_EQ(renderer->playerBaseTexture, modelTexture);
  ASSERT_NE(renderer->playerBodyTexture, nullptr);
  EXPECT_EQ(renderer->playerBodyTexture->getLevelCount(), modelTexture->getLevelCount());
  unit(player).animation.visual = nullptr;  // the test's visual, not the manager's
}
