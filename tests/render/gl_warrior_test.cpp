// The sample warrior drawn through the skinned model on the OpenGL backing
// (Mesa, offscreen), at rest and in its sword stance, seen from the front:
// pixels at the projections of its bones and faces are checked against the
// texture colours that belong there. The pictures are written as PNG files
// to the test's temporary folder.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "platform/d3d9/gl_d3d9.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/d3d9_renderer.h"
#include "render/granny_model.h"
#include "render/model_system.h"
#include "tests/render/gl_renderer_setup.h"
#include "tests/render/render_fixture.h"
#include "tools/ddsmake/dds_writer.h"
#include "tools/modelgen/sample_models.h"

using namespace platform::d3d9;
namespace d3dx = platform::d3dx;

namespace {

constexpr uint32_t kSize = 256;
constexpr Color kBackground = 0xFF404040;
// The body texture's quadrants as the file stores them (top left, top right,
// bottom left, bottom right), and the helm's metal.
constexpr uint32_t kTopLeft = 0xFF0000, kBottomRight = 0xFFFF00;  // top right green, bottom left blue
constexpr uint32_t kMetal = 0xFFFFFF;

struct GlWarrior : render_test::RenderFixture {
  SDL_Window* window = nullptr;
  Device9* device = nullptr;
  std::unique_ptr<render::D3D9Renderer> renderer;
  d3dx::Matrix view, projection;

  void SetUp() override {
    RenderFixture::SetUp();
    const char* built = std::getenv("VELMORROW_GAME_DIR");
    ASSERT_NE(built, nullptr);
    for (const char* shader : {"nolight.vsh", "diffuse.vsh", "particle.vsh", "decal.vsh"}) {
      std::filesystem::create_directories(gameFolder + "/shaders");
      std::filesystem::copy_file(std::string(built) + "/shaders/" + shader, gameFolder + "/shaders/" + shader);
    }
    for (const auto& file : modelgen::sampleModelFiles()) {
      if (file.name.starts_with("warrior")) writeGameFile("mesh/" + file.name, {file.bytes.begin(), file.bytes.end()});
    }
    texture("warrior", "quadrants FFFF0000 FF00FF00 FF0000FF FFFFFF00");
    texture("metal", "solid FFFFFFFF");
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(core::kProductName));

    // Lighting model 3, unlit: the textures' own colours.
    ASSERT_NO_FATAL_FAILURE(render_test::openGlRenderer("warrior", kSize, 3, &window, &device, &renderer));
    renderer->setDepthEnabled(1);
    // Cull mode 0, on the device as well: counter-clockwise faces go.
    renderer->setCullMode(0);
    renderer->setRenderState(D3DRS_CULLMODE, D3DCULL_CCW);

    // From the front: the eye on +z looking back at the figure's middle.
    const d3dx::Vector3 eye{0.0f, 1.0f, 2.2f}, at{0.0f, 1.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
    d3dx::matrixLookAtLH(&view, &eye, &at, &up);
    d3dx::matrixPerspectiveFovLH(&projection, 1.0f, 1.0f, 0.1f, 20.0f);
    renderer->viewMatrix = view;
    renderer->projectionMatrix = projection;
  }
  void TearDown() override {
    render::gRenderer = nullptr;
    renderer.reset();  // gives the device back
    render::releaseSharedGrannyPose();
    render_test::closeGlWindow(window);
    for (uint32_t key : {cfg::kWidth, cfg::kHeight, cfg::kLightingModel}) core::gConfig().resetConfigToDefault(key);
    core::gGameFileSystem().closeArchives();
    RenderFixture::TearDown();
  }

  void texture(const std::string& name, const std::string& pattern) {
    std::string path, error;
    ddsmake::Image image;
    uint32_t format = 0, levels = 0;
    ASSERT_TRUE(ddsmake::imageOfDescription("texturesEntity/" + name + ".dds 64 64 A8R8G8B8 1 " + pattern, &path,
                                            &image, &format, &levels, &error))
        << error;
    const std::vector<uint8_t> bytes = ddsmake::makeDds(image, format, levels);
    writeGameFile(path, {bytes.begin(), bytes.end()});
    writeGameFile("materials/" + name + ".tex", "texture=" + name + ".dds\nalphaMode=none\nmiplevels=1\n");
  }

  // One frame of the model under the identity world matrix; the picture as 0x00RRGGBB, top row first.
  std::vector<uint32_t> draw(render::GrannyModel& model, const std::string& pictureName) {
    EXPECT_EQ(device->beginScene(), D3D_OK);
    EXPECT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, kBackground, 1.0f, 0),
              D3D_OK);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float white[4] = {1, 1, 1, 1};
    EXPECT_TRUE(model.drawModel(identity, white, white, -1, 0, 0, false));
    EXPECT_EQ(device->endScene(), D3D_OK);
    Surface9* back = nullptr;
    Surface9* copy = nullptr;
    EXPECT_EQ(device->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(device->createOffscreenPlainSurface(kSize, kSize, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    EXPECT_EQ(device->getRenderTargetData(back, copy), D3D_OK);
    LockedRect locked;
    EXPECT_EQ(copy->lockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint32_t> out(kSize * kSize);
    std::vector<uint8_t> rgba(kSize * kSize * 4);
    for (uint32_t y = 0; y < kSize; ++y) {
      std::memcpy(&out[y * kSize], static_cast<const uint8_t*>(locked.bits) + y * locked.pitch, kSize * 4);
      for (uint32_t x = 0; x < kSize; ++x) {
        uint32_t& v = out[y * kSize + x];
        v &= 0xFFFFFF;
        uint8_t* px = &rgba[(y * kSize + x) * 4];
        px[0] = uint8_t(v >> 16), px[1] = uint8_t(v >> 8), px[2] = uint8_t(v), px[3] = 255;
      }
    }
    copy->unlockRect();
    copy->release();
    back->release();
    const std::string png = testing::TempDir() + pictureName + ".png";
    stbi_write_png(png.c_str(), kSize, kSize, 4, rgba.data(), kSize * 4);
    return out;
  }

  // The pixel a point of the world lands on.
  struct Pixel {
    int x, y;
  };
  Pixel project(float x, float y, float z) const {
    d3dx::Matrix both;
    d3dx::matrixMultiply(&both, &view, &projection);
    const d3dx::Vector3 p{x, y, z};
    d3dx::Vector3 ndc;
    d3dx::vec3TransformCoord(&ndc, &p, &both);
    return {int((ndc.x + 1.0f) * 0.5f * kSize), int((1.0f - ndc.y) * 0.5f * kSize)};
  }
  Pixel projectBone(render::GrannyModel& model, const char16_t* name) {
    const float* m = model.boneWorldMatrix(model.findBone(name, 0));
    EXPECT_NE(m, nullptr);
    return m ? project(m[12], m[13], m[14]) : Pixel{0, 0};
  }
  static uint32_t at(const std::vector<uint32_t>& picture, Pixel p) {
    if (p.x < 0 || p.y < 0 || p.x >= int(kSize) || p.y >= int(kSize)) return 0xDEADBEEF;
    return picture[size_t(p.y) * kSize + size_t(p.x)];
  }
  // A body colour, or a blend of two where a face's texels meet: some
  // channel full and some empty, which neither the grey background nor the
  // white metal has.
  static bool isBody(uint32_t c) {
    const uint32_t channels[3] = {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
    bool high = false, low = false;
    for (uint32_t v : channels) high |= v >= 0xC0, low |= v <= 0x30;
    return high && low;
  }
};

TEST_F(GlWarrior, AtRestAndInTheSwordStanceFrontFacesAndHandsSitWhereTheyBelong) {
  render::GrannyModel model;
  core::DataFileRef* ref = core::gGameFileSystem().findMeshFile(u"warrior.gr2");
  uint8_t blended = 7;
  ASSERT_TRUE(model.loadModel(ref, &blended, nullptr, 0, 0, true, false));
  ref->releaseDataFileRef();
  EXPECT_EQ(blended, 0);
  EXPECT_TRUE(system.boxes.empty()) << testing_support::debugText(system);

  const std::vector<uint32_t> rest = draw(model, "gl_warrior_rest");
  // The chest's front face (z = 0.11 in front of the spine's top) shows the
  // texture upright to the eye: its lower right quarter (the figure's -x
  // side, glTF's +x) is the bottom-right quadrant, its upper left the top
  // left. Kept by cull mode 0; had the back faces been kept instead, the far
  // face's other mapping would put the top-left colour at the lower right.
  EXPECT_EQ(at(rest, project(-0.09f, 1.41f, 0.11f)), kBottomRight);
  EXPECT_EQ(at(rest, project(0.09f, 1.49f, 0.11f)), kTopLeft);
  // The helm on the head, in its own texture.
  const Pixel helm = projectBone(model, u"helm");
  EXPECT_EQ(at(rest, {helm.x, helm.y + 3}), kMetal);

  // The left hand at -x, which the eye in front sees on its right.
  const float* leftHand = model.boneWorldMatrix(model.findBone(u"palm", 0));
  ASSERT_NE(leftHand, nullptr);
  EXPECT_LT(leftHand[12], -0.6f);
  const Pixel left = projectBone(model, u"palm");
  const Pixel right = projectBone(model, u"handgrip");
  EXPECT_GT(left.x, int(kSize) / 2 + 60);
  EXPECT_LT(right.x, int(kSize) / 2 - 60);
  EXPECT_TRUE(isBody(at(rest, left))) << std::hex << at(rest, left);
  EXPECT_TRUE(isBody(at(rest, right))) << std::hex << at(rest, right);
  EXPECT_EQ(at(rest, {left.x + 15, left.y}), kBackground & 0xFFFFFF) << "past the fingers";

  // The sword stance: both arms lowered, the right forearm raised forward.
  model.setAnimationFile(9, u"warrior_sword_idle.gr2");
  model.playAnimation(9, 0.0f, 0.0f);
  model.setAnimationClock(9, 0.0f);
  model.sampleAnimations();
  const std::vector<uint32_t> stance = draw(model, "gl_warrior_sword");
  const Pixel leftDown = projectBone(model, u"palm");
  const Pixel rightUp = projectBone(model, u"handgrip");
  EXPECT_GT(leftDown.x, int(kSize) / 2) << "still on the figure's left";
  EXPECT_GT(leftDown.y, left.y + 20) << "lowered";
  EXPECT_TRUE(isBody(at(stance, leftDown))) << std::hex << at(stance, leftDown);
  EXPECT_TRUE(isBody(at(stance, rightUp))) << std::hex << at(stance, rightUp);
  EXPECT_EQ(at(stance, left), kBackground & 0xFFFFFF) << "the arm has left its rest place";
  EXPECT_EQ(at(stance, right), kBackground & 0xFFFFFF);
  EXPECT_EQ(at(stance, project(-0.09f, 1.41f, 0.11f)), kBottomRight) << "the chest stays";
}

}  // namespace
