// The heads-up display's map view: the overhead camera, and the renderer's
// state set for the room and put back afterwards.
#include "ui/hud_map_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/d3d9_renderer.h"
#include "tests/support/recording_device.h"
#include "tests/ui/player_fixture.h"
#include "ui/hud_screen.h"

namespace {

using namespace ui;
namespace dx = platform::d3dx;

dx::Vector3 transform(const float m[16], float x, float y, float z) {
  return {x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
          x * m[2] + y * m[6] + z * m[10] + m[14]};
}

TEST(HudMapCamera, LooksDownOnThePlayerTurnedWithTheHeading) {
  const float at[3] = {10.0f, 2.0f, -4.0f};
  for (float heading : {0.0f, 1.0f, -2.5f}) {
    SCOPED_TRACE(heading);
    float view[16];
    hudMapViewMatrix(at, heading, view);
    const dx::Vector3 player = transform(view, at[0], at[1], at[2]);
    EXPECT_NEAR(player.x, 0.0f, 1e-3f);
    EXPECT_NEAR(player.y, 0.0f, 1e-3f);
    // The player stays on the view's axis at depth 160 whatever the heading; a turn may move just
    // the surroundings.
    EXPECT_NEAR(player.z, 160.0f, 1e-2f);
    // A point beside the player keeps its distance from the view's centre
    // whatever the turn, and the turn follows the heading.
    const dx::Vector3 east = transform(view, at[0] + 1.0f, at[1], at[2]);
    EXPECT_NEAR(std::hypot(east.x, east.y), 1.0f, 1e-3f);
    // The heading -3 pi / 4 serves as the zero from which turns are measured. At heading 0 the
    // eastern point must thus lie 2.3562 radians further round than it does here.
    float unturned[16];
    hudMapViewMatrix(at, -2.3561945f, unturned);
    const dx::Vector3 base = transform(unturned, at[0] + 1.0f, at[1], at[2]);
    const float angle = std::atan2(east.y, east.x) - std::atan2(base.y, base.x);
    // The two atan2 results can differ by a whole turn from the expected angle. remainder() folds
    // the difference into -pi to pi, so -6.2832 counts as 0.
    EXPECT_NEAR(std::remainder(angle - heading - 2.3561945f, 6.2831853f), 0.0f, 1e-3f);
  }
  float projection[16];
  hudMapProjection(400, 200, projection);
  // A 20-degree field: 1 / tan(10 degrees) down, halved across at aspect 2.
  EXPECT_NEAR(projection[5], 5.6712818f, 1e-4f);
  EXPECT_NEAR(projection[0], 5.6712818f / 2.0f, 1e-4f);
}

struct SeenByRoom : HudMapSeams {
  bool inDungeon = false;
  bool currentZone(std::u16string& name, int32_t& level) override {
    // Outside a dungeon the outputs stay as the caller had them; the return value alone tells that
    // there is no zone.
    if (!inDungeon) return false;
    name = u"Crypt";
    // Levels count from zero: 2 is displayed as "Level 3".
    level = 2;
    return true;
  }
  int calls = 0;
  render::Viewport viewport;
  int32_t lightingModel = -1, drawKind = 0;
  float view[16] = {};
  // Reads the configuration and the renderer at the moment of the call, the one time when the
  // map's temporary settings can be seen.
  void drawPlayerRoomView(const units::Unit&) override {
    ++calls;
    render::gRenderer->getViewport(&viewport);
    lightingModel = core::gConfig().getConfigInt(cfg::kLightingModel);
    drawKind = render::gRenderer->drawKind;
    std::memcpy(view, &render::gRenderer->viewMatrix, sizeof view);
  }
};

struct HudMapDraw : ui_test::PlayerFixture {
  std::unique_ptr<render::D3D9Renderer> renderer;
  SeenByRoom room;
  void SetUp() override {
    PlayerFixture::SetUp();
    auto* d3d = new platform::d3d9::RecordingDirect3D();
    auto p = testing_support::windowedPresentation(1024, 768);
    renderer = std::make_unique<render::D3D9Renderer>(d3d, testing_support::createRecordingDevice(d3d, p));
    render::gRenderer = renderer.get();
    setHudMapSeams(&room);
  }
  // The order matters: the seam goes first, the base fixture is torn down while the renderer still
  // exists, and the global pointer is cleared before the renderer it points to is destroyed.
  void TearDown() override {
    setHudMapSeams(nullptr);
    core::gConfig().resetConfigToDefault(cfg::kShowMinimap);
    core::gConfig().resetConfigToDefault(cfg::kLightingModel);
    PlayerFixture::TearDown();
    render::gRenderer = nullptr;
    renderer.reset();
  }
};

TEST_F(HudMapDraw, TheRoomIsDrawnIntoTheViewportAndTheRendererPutBack) {
  m.createScreens();
  m.pushScreen(kHudScreen);
  HudScreen& hud = gHudScreen();
  hud.layout();
  player->spawn.position = {3.0f, 0.0f, 7.0f};
  hud.draw();
  EXPECT_EQ(room.calls, 0) << "no map view while showMinimap is off";

  core::gConfig().setConfigInt(cfg::kShowMinimap, 1);
  // 2 differs from the 0 that the room must see, so both the change and its undoing are visible.
  core::gConfig().setConfigInt(cfg::kLightingModel, 2);
  // A small, offset viewport with a far depth of 0.5 differs from the full 1024 x 768 one with
  // depth 1, so neither check below can pass by accident.
  renderer->setViewport(10, 20, 300, 200, 0.0f, 0.5f, false);
  // These are copies, taken just before the draw, so they can be compared byte for byte
  // afterwards.
  const dx::Matrix savedView = renderer->viewMatrix, savedProjection = renderer->projectionMatrix;
  hud.draw();
  ASSERT_EQ(room.calls, 1);
  EXPECT_EQ(room.viewport.x, 0u);
  EXPECT_EQ(room.viewport.y, 0u);
  EXPECT_EQ(room.viewport.width, 1024u);
  EXPECT_EQ(room.viewport.height, 768u);
  EXPECT_FLOAT_EQ(room.viewport.maxZ, 1.0f);
  EXPECT_EQ(room.lightingModel, 0);
  EXPECT_EQ(room.drawKind, -1);
  const dx::Vector3 seen = transform(room.view, 3.0f, 0.0f, 7.0f);
  EXPECT_NEAR(seen.z, 160.0f, 1e-2f);

  render::Viewport after;
  renderer->getViewport(&after);
  EXPECT_EQ(after.x, 10u);
  EXPECT_EQ(after.width, 300u);
  EXPECT_FLOAT_EQ(after.maxZ, 0.5f);
  EXPECT_EQ(std::memcmp(&renderer->viewMatrix, &savedView, sizeof savedView), 0);
  EXPECT_EQ(std::memcmp(&renderer->projectionMatrix, &savedProjection, sizeof savedProjection), 0);
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kLightingModel), 2);
  EXPECT_EQ(renderer->drawKind, 6);
}

TEST_F(HudMapDraw, TheZoneLineShowsWithTheMapInADungeon) {
  m.createScreens();
  m.pushScreen(kHudScreen);
  HudScreen& hud = gHudScreen();
  Control* line = hud.findControl(347);
  ASSERT_NE(line, nullptr);
  // The zone line needs both a dungeon and the map; here the first holds without the second.
  room.inDungeon = true;
  hud.update();
  EXPECT_TRUE(line->hidden) << "the map is off";
  core::gConfig().setConfigInt(cfg::kShowMinimap, 1);
  hud.update();
  EXPECT_FALSE(line->hidden);
  EXPECT_TRUE(line->disabled);
  EXPECT_EQ(line->text, u"Crypt - Level 3");
  room.inDungeon = false;
  hud.update();
  EXPECT_TRUE(line->hidden);
}

}  // namespace
