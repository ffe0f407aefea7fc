// The sample spider (a legged creature) drawn as the game draws a mesh
// visual's model, through the draw binding on the OpenGL backing (Mesa,
// offscreen) with the game folder's default texture. Checked where its body
// and feet project, not by the picture's bytes.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "platform/d3d9/gl_d3d9.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/d3d9_renderer.h"
#include "render/ik_model.h"
#include "render/mesh_visual.h"
#include "render/texture_manager.h"
#include "tests/render/gl_renderer_setup.h"
#include "tests/render/render_fixture.h"

using namespace platform::d3d9;
using platform::d3dx::Matrix;
using platform::d3dx::Vector3;

namespace {

constexpr uint32_t kSize = 128;
constexpr Color kBackground = 0xFF203040;

struct Rgb {
  int r, g, b;
};
Rgb rgbOf(uint32_t argb) {
  return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF)};
}
bool near(uint32_t argb, Rgb want, int tolerance = 3) {
  const Rgb c = rgbOf(argb);
  return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
         std::abs(c.b - want.b) <= tolerance;
}

struct GlSpiderDraw : render_test::RenderFixture {
  SDL_Window* window = nullptr;
  Device9* device = nullptr;
  std::unique_ptr<render::D3D9Renderer> renderer;
  Matrix view, projection;

  void SetUp() override {
    RenderFixture::SetUp();
    const char* game = std::getenv("VELMORROW_GAME_DIR");
    ASSERT_NE(game, nullptr);
    system.moduleFileName = platform::utf8ToUtf16(std::string(game) + "/velmorrow");
    core::gGameFileSystem().findUserFolder(core::kProductName);
    // Lighting model 3, unlit: the textures' own colours.
    ASSERT_NO_FATAL_FAILURE(render_test::openGlRenderer("spider", kSize, 3, &window, &device, &renderer));

    // From in front of the creature and above it, so that the legs spread out below.
    const Vector3 eye{0.0f, 5.0f, -6.0f}, at{0.0f, 0.5f, 0.0f}, up{0.0f, 1.0f, 0.0f};
    platform::d3dx::matrixLookAtLH(&view, &eye, &at, &up);
    platform::d3dx::matrixPerspectiveFovLH(&projection, 0.9f, 1.0f, 0.1f, 50.0f);
    renderer->viewMatrix = view;
    renderer->projectionMatrix = projection;
    ASSERT_EQ(device->beginScene(), D3D_OK);
    ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBackground, 1.0f, 0),
              D3D_OK);
  }
  void TearDown() override {
    render::gTextureManager().destroyAllTextures();
    if (device) device->endScene();
    render::gRenderer = nullptr;
    if (renderer) renderer->shutdownRenderer();
    renderer.reset();
    render_test::closeGlWindow(window);
    for (uint32_t key : {cfg::kWidth, cfg::kHeight, cfg::kLightingModel}) core::gConfig().resetConfigToDefault(key);
    core::gGameFileSystem().closeArchives();
    RenderFixture::TearDown();
  }

  // Pixels top row first, as 0xAARRGGBB.
  std::vector<uint32_t> pixels() { return render_test::readBackBuffer(device, kSize); }
  // The pixel a world point lands on, through the same view and projection.
  std::pair<uint32_t, uint32_t> pixelOf(float x, float y, float z, const Matrix& world) const {
    Matrix worldView, all;
    platform::d3dx::matrixMultiply(&worldView, &world, &view);
    platform::d3dx::matrixMultiply(&all, &worldView, &projection);
    const Vector3 p{x, y, z};
    Vector3 ndc;
    platform::d3dx::vec3TransformCoord(&ndc, &p, &all);
    return {static_cast<uint32_t>((ndc.x + 1.0f) * 0.5f * kSize), static_cast<uint32_t>((1.0f - ndc.y) * 0.5f * kSize)};
  }
  void savePicture(const std::vector<uint32_t>& picture, const char* name) {
    std::vector<uint8_t> rgb;
    for (uint32_t v : picture) {
      const Rgb c = rgbOf(v);
      rgb.insert(rgb.end(), {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b)});
    }
    const std::string path = testing::TempDir() + name;
    stbi_write_png(path.c_str(), kSize, kSize, 3, rgb.data(), kSize * 3);
  }
};

TEST_F(GlSpiderDraw, TheBodyAndTheSixFeetShowWhereTheyStand) {
  render::gTextureManager().createDefaultTexture();
  ASSERT_NE(render::gTextureManager().defaultHandle(), render::kNoTexture);
  render::MeshVisual visual;
  ASSERT_TRUE(visual.initVisual(u"spider_IK.ase", 0, 0));
  auto* model = dynamic_cast<render::IkModel*>(visual.model);
  ASSERT_NE(model, nullptr);
  renderer->setCullMode(2);  // both sides: the check is where the shapes lie, not which way they wind
  Matrix world;
  platform::d3dx::matrixIdentity(&world);
  const float white[4] = {1, 1, 1, 1};
  render::ExtentBoxList boxes;
  ASSERT_TRUE(visual.drawVisual(world.data(), &boxes, nullptr, white, white, 0, nullptr, -1, 0, 0, true));
  EXPECT_EQ(output().find("d3d error"), std::string::npos) << output();

  const std::vector<uint32_t> picture = pixels();
  savePicture(picture, "gl_spider.png");
  auto at = [&](std::pair<uint32_t, uint32_t> p) { return picture[p.second * kSize + p.first]; };
  const Rgb background = rgbOf(kBackground);
  // The body rises 2 units from the origin; halfway up it is drawn.
  EXPECT_FALSE(near(at(pixelOf(0.0f, 1.0f, 0.0f, world)), background, 0));
  // Each foot stands at its rest point, 2.2 from the centre, and its leg shows
  // somewhere out along its own direction.
  for (int leg = 0; leg < render::IkModel::kLegCount; ++leg) {
    const float* foot = model->footPosition(leg);
    const float r = std::sqrt(foot[0] * foot[0] + foot[2] * foot[2]);
    EXPECT_NEAR(r, 2.2f, 1e-4f) << leg;
    int shown = 0;
    for (float along = 0.3f; along < 1.0f; along += 0.1f) {
      for (float height = 0.0f; height < 1.6f; height += 0.1f) {
        shown += !near(at(pixelOf(foot[0] * along, height, foot[2] * along, world)), background, 0);
      }
    }
    EXPECT_GT(shown, 5) << "leg " << leg;
  }
  // Toward the eye, between the two front legs, the floor stays clear.
  EXPECT_TRUE(near(at(pixelOf(0.0f, 0.0f, -2.0f, world)), background, 0));
  EXPECT_TRUE(near(picture[2 * kSize + 2], background, 0));
}

}  // namespace
