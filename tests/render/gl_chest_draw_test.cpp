// The sample chest drawn as the game draws a mesh visual's model, through
// the draw binding on the OpenGL backing (Mesa, offscreen), its textures
// loaded from the build's game folder. The colours are checked where the
// chest's faces project, not by the picture's bytes.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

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
#include "render/ase_model.h"
#include "render/d3d9_renderer.h"
#include "render/mesh_visual.h"
#include "tests/render/gl_renderer_setup.h"
#include "tests/render/render_fixture.h"

using namespace platform::d3d9;
using platform::d3dx::Matrix;
using platform::d3dx::Vector3;

namespace {

constexpr uint32_t kSize = 64;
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

struct GlChestDraw : render_test::RenderFixture {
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
    ASSERT_NO_FATAL_FAILURE(render_test::openGlRenderer("chest", kSize, 3, &window, &device, &renderer));

    // From in front of the chest (its front faces -z), a little above it.
    const Vector3 eye{0.0f, 0.6f, -2.5f}, at{0.0f, 0.4f, 0.0f}, up{0.0f, 1.0f, 0.0f};
    platform::d3dx::matrixLookAtLH(&view, &eye, &at, &up);
    platform::d3dx::matrixPerspectiveFovLH(&projection, 0.9f, 1.0f, 0.1f, 50.0f);
    renderer->viewMatrix = view;
    renderer->projectionMatrix = projection;
    ASSERT_EQ(device->beginScene(), D3D_OK);
    ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBackground, 1.0f, 0),
              D3D_OK);
  }
  void TearDown() override {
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

TEST_F(GlChestDraw, TheChestShowsItsWoodAndItsIronWhereTheirFacesLie) {
  render::MeshVisual visual;
  ASSERT_TRUE(visual.initVisual(u"chest.ase", 0, 0));
  ASSERT_NE(dynamic_cast<render::AseModel*>(visual.model), nullptr);
  Matrix world;
  platform::d3dx::matrixRotationY(&world, 0.0f);
  const float white[4] = {1, 1, 1, 1};
  render::ExtentBoxList boxes;
  ASSERT_TRUE(visual.drawVisual(world.data(), &boxes, nullptr, white, white, 0, nullptr, -1, 0, 0, true));
  EXPECT_EQ(boxes.count, 2u);
  EXPECT_EQ(output().find("d3d error"), std::string::npos) << output();
  EXPECT_TRUE(system.boxes.empty()) << platform::utf16ToUtf8(system.boxes[0].text);

  const std::vector<uint32_t> picture = pixels();
  savePicture(picture, "gl_chest.png");
  auto at = [&](std::pair<uint32_t, uint32_t> p) { return picture[p.second * kSize + p.first]; };
  // The body's front face (wood) and the lid's (iron), both toward the eye.
  const uint32_t wood = at(pixelOf(0.0f, 0.35f, -0.4f, world));
  const uint32_t iron = at(pixelOf(0.3f, 0.75f, -0.42f, world));
  EXPECT_TRUE(near(wood, {0x8C, 0x5A, 0x2C})) << std::hex << wood;
  EXPECT_TRUE(near(iron, {0x70, 0x78, 0x80})) << std::hex << iron;
  // Beside the chest the background stays.
  EXPECT_TRUE(near(at(pixelOf(1.2f, 0.35f, -0.4f, world)), rgbOf(kBackground), 0));
  EXPECT_TRUE(near(picture[2 * kSize + 2], rgbOf(kBackground), 0));

  // Turned half around under the world matrix, the chest shows its back: the
  // same wood, now where the world puts it.
  ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), D3D_OK);
  Matrix turned, moved, shifted;
  platform::d3dx::matrixRotationY(&turned, 3.14159265f);
  platform::d3dx::matrixTranslation(&moved, -0.5f, 0.0f, 0.0f);
  platform::d3dx::matrixMultiply(&shifted, &turned, &moved);
  ASSERT_TRUE(visual.drawVisual(shifted.data(), &boxes, nullptr, white, white, 0, nullptr, -1, 0, 0, false));
  const std::vector<uint32_t> second = pixels();
  savePicture(second, "gl_chest_turned.png");
  auto atSecond = [&](std::pair<uint32_t, uint32_t> p) { return second[p.second * kSize + p.first]; };
  EXPECT_TRUE(near(atSecond(pixelOf(0.0f, 0.35f, 0.4f, shifted)), {0x8C, 0x5A, 0x2C}));
  EXPECT_TRUE(near(atSecond(pixelOf(0.55f, 0.35f, -0.4f, world)), rgbOf(kBackground), 0)) << "the chest moved left";
}

}  // namespace
