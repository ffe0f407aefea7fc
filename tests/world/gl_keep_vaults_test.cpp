// The keep's vaulted rooms drawn as the game draws a room's surfaces with
// the first-person camera (3rdPersonCamera 0, the only view that draws
// ceilings), on the OpenGL backing (Mesa, offscreen): looking up from the
// middle of the passage and of the study, no pixel keeps the clear colour,
// and without the ceiling range the sky shows through.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "platform/d3d9/gl_d3d9.h"
#include "platform/d3dx/d3dx_math.h"
#include "tests/support/child_process.h"
#include "tests/world/support/keep_walk.h"
#include "world/drawing/room_draw.h"

namespace {

namespace d3d9 = platform::d3d9;
using platform::d3dx::Matrix;
using platform::d3dx::Vector3;

// Used for the window, the back buffer, the configured size and the read-back alike; the copy in
// backBufferPixels needs them to agree.
constexpr uint32_t kSize = 64;
// Not black, so a surface that comes out black still counts as covering its pixel.
constexpr d3d9::Color kClear = 0xFF102030;

// The back buffer's pixels, 0xAARRGGBB.
std::vector<uint32_t> backBufferPixels(d3d9::Device9* device) {
  std::vector<uint32_t> out(static_cast<size_t>(kSize) * kSize);
  d3d9::Surface9* back = nullptr;
  d3d9::Surface9* copy = nullptr;
  EXPECT_EQ(device->getBackBuffer(0, 0, d3d9::D3DBACKBUFFER_TYPE_MONO, &back), d3d9::D3D_OK);
  // A back buffer cannot normally be locked for reading, so it is copied to a system memory
  // surface first. That copy needs the same size and format as the back buffer.
  EXPECT_EQ(
      device->createOffscreenPlainSurface(kSize, kSize, d3d9::D3DFMT_X8R8G8B8, d3d9::D3DPOOL_SYSTEMMEM, &copy, nullptr),
      d3d9::D3D_OK);
  d3d9::LockedRect locked;
  if (back && copy && device->getRenderTargetData(back, copy) == d3d9::D3D_OK &&
      copy->lockRect(&locked, nullptr, d3d9::D3DLOCK_READONLY) == d3d9::D3D_OK) {
    // Copied row by row because a locked row may be longer than the 64 * 4 = 256 bytes of its
    // pixels.
    for (uint32_t y = 0; y < kSize; ++y) {
      std::memcpy(&out[static_cast<size_t>(y) * kSize], static_cast<const uint8_t*>(locked.bits) + y * locked.pitch,
                  kSize * 4);
    }
    copy->unlockRect();
  }
  if (copy) copy->release();
  // getBackBuffer adds a reference, which has to be given back or the device would be kept alive.
  if (back) back->release();
  return out;
}

struct GlKeepVaults : testing::Test {
  SDL_Window* window = nullptr;
  std::string docs = testing_support::makeTempFolder("vaultdocs");
  std::unique_ptr<world_testing::KeepWalkWorld> world;
  d3d9::Device9* device = nullptr;

  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window = SDL_CreateWindow("vaults", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    // The window handle given to the device is the SDL window itself, so resolving it is just a
    // cast. This must be in place before the device is created.
    d3d9::setNativeWindowResolver([](d3d9::WindowHandle h) { return static_cast<SDL_Window*>(h); });
    d3d9::Direct3D9* d3d = d3d9::createGlDirect3D();
    d3d9::PresentParameters p;
    p.windowed = 1;
    p.backBufferWidth = p.backBufferHeight = kSize;
    p.backBufferFormat = d3d9::D3DFMT_X8R8G8B8;
    p.backBufferCount = 1;
    p.swapEffect = d3d9::D3DSWAPEFFECT_DISCARD;
    // The clear in clearPixelsLookingUp includes the depth buffer, which Direct3D refuses when
    // none is attached.
    p.enableAutoDepthStencil = 1;
    p.autoDepthStencilFormat = d3d9::D3DFMT_D24S8;
    p.presentationInterval = d3d9::D3DPRESENT_INTERVAL_IMMEDIATE;
    p.deviceWindow = window;
    ASSERT_EQ(
        d3d->createDevice(0, d3d9::D3DDEVTYPE_HAL, window, d3d9::D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
        d3d9::D3D_OK);
    d3d9::provideDirect3DExport();
    // These settings are shared by the whole process, so TearDown puts each of them back.
    core::gConfig().setConfigInt(cfg::kWidth, static_cast<int32_t>(kSize));
    core::gConfig().setConfigInt(cfg::kHeight, static_cast<int32_t>(kSize));
    core::gConfig().setConfigInt(cfg::kLightingModel, 3);  // unlit
    world = std::make_unique<world_testing::KeepWalkWorld>(testing_support::builtGameFolder(), docs, d3d, device);
    ASSERT_TRUE(world->ready);
    ASSERT_EQ(world->renderer->createDeviceResources(), 0);
    world->renderer->applyDefaultDeviceStates();
  }
  // Runs even when SetUp stopped half way, hence the check on the window. The world goes first,
  // while the window it was built on still exists, and its documents folder is removed last.
  void TearDown() override {
    world.reset();
    d3d9::setNativeWindowResolver(nullptr);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    for (uint32_t key : {cfg::kWidth, cfg::kHeight, cfg::kLightingModel, cfg::k3rdPersonCamera}) {
      core::gConfig().resetConfigToDefault(key);
    }
    testing_support::removeFolder(docs);
  }

  // Clear pixels looking straight up from 1.6 m above the room's floor at (x, z).
  int clearPixelsLookingUp(world::DungeonInstance& instance, world::Room& room, float x, float z) {
    render::D3D9Renderer& r = *world->renderer;
    const float floor = room.plan.box.min.y;
    // The view runs straight along y, so y cannot also serve as the up direction; z is used
    // instead.
    const Vector3 eye{x, floor + 1.6f, z}, at{x, floor + 10.0f, z}, up{0.0f, 0.0f, 1.0f};
    platform::d3dx::matrixLookAtLH(&r.viewMatrix, &eye, &at, &up);
    // An angle of 1.4 radians shows about 3.4 m across at 2 m above the eye (2 * 2 * tan 0.7). The
    // aspect is 1 because the target is square.
    platform::d3dx::matrixPerspectiveFovLH(&r.projectionMatrix, 1.4f, 1.0f, 0.05f, 50.0f);
    EXPECT_EQ(device->beginScene(), d3d9::D3D_OK);
    EXPECT_EQ(device->clear(0, nullptr, d3d9::D3DCLEAR_TARGET | d3d9::D3DCLEAR_ZBUFFER, kClear, 1.0f, 0), d3d9::D3D_OK);
    EXPECT_TRUE(world::drawRoomSurfaces(instance, room, nullptr));
    EXPECT_EQ(device->endScene(), d3d9::D3D_OK);
    int clear = 0;
    // The top byte is masked off because the X8 format gives it no meaning. Each match adds 1.
    for (uint32_t pixel : backBufferPixels(device)) clear += (pixel & 0xFFFFFFu) == (kClear & 0xFFFFFFu);
    return clear;
  }
};

TEST_F(GlKeepVaults, ThePassageAndTheStudyAreClosedOverhead) {
  core::gConfig().setConfigInt(cfg::k3rdPersonCamera, 0);
  // Ceiling styles already checked. Each is tested once, and the walks stop as soon as both have
  // been seen.
  std::vector<uint32_t> drawn;
  // A keep that lacks one of the two rooms leaves it to the next state, up to six in all.
  for (uint32_t state = 1; state <= 6 && drawn.size() < 2; ++state) {
    const world_testing::KeepWalk walk = world->walk(state, 16);
    ASSERT_TRUE(walk.problems.empty());
    world::DungeonInstance* instance = world::dungeonAt(world::gDungeonRegistry().currentIndex);
    ASSERT_NE(instance, nullptr);
    for (const auto& room : instance->rooms) {
      // The passage is the keep's only Barrel room, the study its only MultiBarrel one.
      if (!room || (room->plan.ceilingStyle != 0x40 && room->plan.ceilingStyle != 0x100)) continue;
      if (std::find(drawn.begin(), drawn.end(), room->plan.ceilingStyle) != drawn.end()) continue;
      SCOPED_TRACE(room->plan.ceilingStyle == 0x40 ? "passage" : "study");
      drawn.push_back(room->plan.ceilingStyle);
      const core::BoundingBox& b = room->plan.box;
      // In the passage, 3 m along it, clear of its doorways; in the study, at its middle.
      const float x = (b.min.x + b.max.x) * 0.5f;
      // A passage from z = 0 to z = 20 is viewed from z = 3, a study of that size from z = 10.
      const float z = room->plan.ceilingStyle == 0x40 ? b.min.z + 3.0f : (b.min.z + b.max.z) * 0.5f;
      EXPECT_EQ(clearPixelsLookingUp(*instance, *room, x, z), 0);
      // Without its ceiling the room is open overhead.
      const world::DrawRange ceiling = room->drawRanges[world::kCeilingRange];
      room->drawRanges[world::kCeilingRange] = world::DrawRange{};
      // More than a quarter of the view, 1024 of 4096 pixels, must be open. The rest is left to
      // the walls, which also reach into the picture.
      EXPECT_GT(clearPixelsLookingUp(*instance, *room, x, z), static_cast<int>(kSize * kSize / 4));
      room->drawRanges[world::kCeilingRange] = ceiling;
    }
  }
  // Fails if six walks never produced both rooms, so the test cannot pass by drawing nothing.
  EXPECT_EQ(drawn.size(), 2u);
}

}  // namespace
