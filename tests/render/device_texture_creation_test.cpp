// Device textures made without files, access to their texels by id, and
// the minimap blend, over a recording device.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "tests/render/device_texture_fixture.h"
#include "tools/ddsmake/dds_writer.h"

using namespace render;
using namespace platform::d3d9;

namespace {

using MadeTexturesTest = render_test::DeviceTextureFixture;

// These tests make textures straight through the renderer and check the resulting table entries,
// texels and recorded device calls. A creation call returns an id and, when given a pointer, also
// writes it there; that id is then the key for locking, size queries, release and destruction. The
// minimap tests take a longer path, in which the blend loads its mask through the texture manager
// and the mask's current frame leads back to an entry in the same table.
TEST_F(MadeTexturesTest, MadeTexturesHaveGeneratedNamesAndShareOneCounter) {
  // The start value -5 is neither a valid id nor the failure value -1, so an output that was not
  // written would show.
  DeviceTextureId target = -5, plain = -5, fog = -5, font = -5;
  const float box[6] = {0, 0, 0, 10, 4, 0};
  EXPECT_EQ(renderer->createRenderTargetTexture(&target, 64, 32), 1);
  EXPECT_EQ(renderer->createDeviceTexture(&plain, 16, 8, D3DFMT_R5G6B5), 2);
  ASSERT_TRUE(renderer->createFontTexture(&font));
  EXPECT_EQ(renderer->createFogTextures(&fog, box, 3.0f, 0.0f), 4);
  EXPECT_EQ(target, 1);
  EXPECT_EQ(plain, 2);
  EXPECT_EQ(font, 3);
  EXPECT_EQ(fog, 4);
  EXPECT_EQ(name(target), "RT:64x32");
  EXPECT_EQ(name(plain), "tx:16x8:" + std::to_string(D3DFMT_R5G6B5));
  EXPECT_EQ(name(font), "fontCache");
  // The number in the fog name matches its id, 4, as three textures were made before it.
  EXPECT_EQ(name(fog), "fog4");

  const SurfaceDesc rt = topLevel(target);
  EXPECT_EQ(rt.usage & D3DUSAGE_RENDERTARGET, D3DUSAGE_RENDERTARGET);
  // Direct3D 9 accepts render targets only in the default pool, while the plain texture below
  // lives in the managed pool.
  EXPECT_EQ(rt.pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(rt.format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(topLevel(plain).pool, D3DPOOL_MANAGED);
  EXPECT_EQ(topLevel(plain).format, D3DFMT_R5G6B5);
  EXPECT_EQ(topLevel(font).width, 512u);
  EXPECT_EQ(topLevel(fog).width, 512u);
  for (DeviceTextureId id : {target, plain, font, fog}) EXPECT_EQ(entry(id)->references, 1);

  // Released ids are never given out again.
  renderer->releaseDeviceTexture(&plain);
  // The release drops the only reference, so it empties slot 2 and resets the caller's id to -1.
  // The next creation gets 5, not the free 2, so a stale id cannot come to name a different
  // texture.
  EXPECT_EQ(plain, -1);
  EXPECT_EQ(entry(2), nullptr);
  EXPECT_EQ(renderer->createDeviceTexture(nullptr, 4, 4, D3DFMT_A8R8G8B8), 5);

  // With the device call made to fail, both the return value and the output become -1; the 9 shows
  // that the output is really overwritten.
  device->injectResult(DeviceCall::CreateTexture, D3DERR_OUTOFVIDEOMEMORY);
  DeviceTextureId failed = 9;
  EXPECT_EQ(renderer->createRenderTargetTexture(&failed, 8, 8), -1);
  EXPECT_EQ(failed, -1);
  EXPECT_NE(output().find("d3d error."), std::string::npos);
}

TEST_F(MadeTexturesTest, FogAlphaIsTheOpticalDepthOfTheFogOnThePath) {
  struct Case {
    float fog, target, eye, distance;
    uint8_t alpha;
  } cases[] = {
      {3, 2, 0, 0, 161},  // both below: |1/2 - 9/2| = 4 over 2 m, k = 1
      {2, 0, 3, 0, 100},  // eye above: I = 2, D = 2, k = 0.5
      {2, 0, 3, 2, 129},  // slanted path: k = 0.5 * sqrt(2)
      {4, 5, 0, 0, 220},  // target above the fog: I = 8, D = 4, k = 2
      {4, 5, 6, 3, 0},    // both above: no fog
      {4, 1, 1, 5, 0},    // level path: no vertical extent
  };
  // The expected alphas fit 255 * (1 - e^-k) cut to a whole number: k = 1 gives 161.2 and so 161,
  // k = 0.5 gives 100.3 and so 100, and k = 2 gives 220.49 and so 220. Where no fog lies on the
  // path, or the path has no vertical extent to divide by, the alpha is 0.
  for (const Case& c : cases) {
    EXPECT_EQ(fogTexelAlpha(c.fog, c.target, c.eye, c.distance), c.alpha) << c.fog << " " << c.target << " " << c.eye;
  }
  // Row 0, column 0 of a fog texture is the first case: a 4 m tall box has its target at 2 m.
  const float box[6] = {0, 0, 0, 10, 4, 0};
  const DeviceTextureId fog = renderer->createFogTextures(nullptr, box, 3.0f, 0.0f);
  auto* texels = static_cast<uint32_t*>(renderer->lockDeviceTexture(fog, 512, 512));
  ASSERT_NE(texels, nullptr);
  // The alpha is the top byte of the texel: 0xA1 is 161, the first case's result, over plain
  // white.
  EXPECT_EQ(texels[0], 0xA1FFFFFFu);
  renderer->unlockDeviceTexture(fog);
}

TEST_F(MadeTexturesTest, LocksCheckTheSizeAskedForAndMissingIdsLogOnlyForLocks) {
  const DeviceTextureId id = renderer->createDeviceTexture(nullptr, 128, 64, D3DFMT_A8R8G8B8);
  uint32_t w = 0, h = 0;
  renderer->deviceTextureSize(id, &w, &h);
  EXPECT_EQ(w, 128u);
  EXPECT_EQ(h, 64u);
  // A zero means that this dimension is not checked, and a nonzero one must equal the real size.
  // So 128x0 locks, but 0x1 fails on its height although its width is left open.
  struct Case {
    uint32_t width, height;
    bool locks;
  } cases[] = {{0, 0, true},    {128, 0, true}, {0, 64, true},   {128, 64, true},
               {256, 0, false}, {0, 1, false},  {128, 32, false}};
  const std::string before = output();
  for (const Case& c : cases) {
    void* texels = renderer->lockDeviceTexture(id, c.width, c.height);
    EXPECT_EQ(texels != nullptr, c.locks) << c.width << "x" << c.height;
    // Only a lock that succeeded is undone, which leaves the texture unlocked for the next case.
    if (texels) renderer->unlockDeviceTexture(id);
  }
  EXPECT_EQ(output(), before) << "a size mismatch is not logged";

  EXPECT_EQ(renderer->lockDeviceTexture(999, 0, 0), nullptr);
  EXPECT_NE(output().find("d3d error."), std::string::npos);
  // The sevens show that a size query for a missing id leaves the caller's values alone, so
  // callers must set them beforehand.
  w = h = 7;
  renderer->deviceTextureSize(999, &w, &h);
  renderer->unlockDeviceTexture(999);
  EXPECT_EQ(w, 7u);
  EXPECT_EQ(h, 7u);
}

TEST_F(MadeTexturesTest, DestroyIgnoresReferencesAndClearingTheTablesKeepsNoStorage) {
  const DeviceTextureId id = renderer->createDeviceTexture(nullptr, 8, 8, D3DFMT_A8R8G8B8);
  // A release would only count down from 2 to 1 here; destroying empties the slot whatever the
  // count is.
  renderer->deviceTextures.items[id]->references = 2;
  renderer->destroyDeviceTexture(id);
  EXPECT_EQ(entry(id), nullptr);
  renderer->destroyDeviceTexture(id);  // already empty
  renderer->destroyDeviceTexture(-1);
  DeviceTextureId none = -1;
  renderer->releaseDeviceTexture(&none);
  EXPECT_EQ(none, -1);
}

TEST_F(MadeTexturesTest, MinimapBlendPinsItsStatesInOrderAndBindsTheMaskOncePerDevice) {
  for (const char* folder : {"materials", "texturesEntity", "texturesEnv"}) {
    std::filesystem::create_directories(game + "/" + folder);
  }
  // The mask is found in two steps: the .tex file in materials names the image, and the image
  // itself lies in texturesEntity.
  std::ofstream(game + "/materials/minimapBlender.tex", std::ios::binary) << "texture=minimapBlender.dds\n";
  const std::vector<uint8_t> bytes =
      ddsmake::makeDds({4, 4, std::vector<uint32_t>(16, 0x80FFFFFFu)}, D3DFMT_A8R8G8B8, 1);
  std::ofstream(game + "/texturesEntity/minimapBlender.dds", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Drops the calls made during setup, so the list gathered below holds just what the blend sends.
  device->clearRecords();

  renderer->beginMinimapBlend();
  std::vector<std::pair<uint32_t, uint32_t>> states;
  for (const auto& c : device->stateCalls())
    if (c.kind == StateCall::Kind::Render) states.push_back({c.type, c.value});
  const std::vector<std::pair<uint32_t, uint32_t>> pinned = {{D3DRS_ALPHATESTENABLE, 0},
                                                             {D3DRS_ALPHABLENDENABLE, 1},
                                                             {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
                                                             {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
                                                             {D3DRS_BLENDOP, D3DBLENDOP_ADD},
                                                             {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
                                                             {D3DRS_ALPHAREF, 0}};
  // Comparing whole lists fixes the order and also fails on a missing or additional render state.
  EXPECT_EQ(states, pinned);
  for (const auto& [state, value] : pinned) EXPECT_TRUE(renderer->stateCache.pinned(state)) << state;
  EXPECT_EQ(device->textureStageState(1, D3DTSS_COLOROP), D3DTOP_MODULATE2X);
  EXPECT_EQ(device->textureStageState(1, D3DTSS_ALPHAOP), D3DTOP_SELECTARG1);
  // The mask's handle is followed through its record and current frame to the device texture,
  // which must be the very one bound at stage 1.
  const TextureHandle mask = renderer->minimapBlendTexture;
  TextureRecord* record = manager.textureAt(mask);
  ASSERT_NE(record, nullptr);
  ASSERT_NE(entry(currentFrameTexture(record)), nullptr);
  EXPECT_EQ(device->texture(1), entry(currentFrameTexture(record))->texture);

  // Ending the blend must undo what would leak into later draws: the pinned states, the stage 1
  // colour operation and the bound mask.
  renderer->endMinimapBlend();
  for (const auto& [state, value] : pinned) EXPECT_FALSE(renderer->stateCache.pinned(state)) << state;
  EXPECT_EQ(device->textureStageState(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
  EXPECT_EQ(device->texture(1), nullptr);

  renderer->beginMinimapBlend();
  // The second begin reuses the stored handle. Acquiring the mask again would raise the count to
  // 2, with no matching release at the end of the blend.
  EXPECT_EQ(renderer->minimapBlendTexture, mask);
  EXPECT_EQ(record->references, 1u) << "acquired once";
  renderer->endMinimapBlend();
}

TEST_F(MadeTexturesTest, MinimapBlendWithoutItsMaskLogsAndBindsNothing) {
  renderer->beginMinimapBlend();  // no mask file: the record loads no image
  EXPECT_EQ(device->texture(1), nullptr);
  EXPECT_NE(output().find("d3d error."), std::string::npos);
  renderer->endMinimapBlend();
}

}  // namespace
