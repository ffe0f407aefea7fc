// Items painted into the player's body texture, and the texture copies
// under it, over a recording device.
#include <gtest/gtest.h>

#include "render/texture_record.h"
#include "tests/render/device_texture_fixture.h"

using namespace render;
using namespace platform::d3d9;

namespace {

// The two colours are both opaque but differ in red, green and blue, so a painted texel cannot
// pass for an untouched one.
constexpr uint32_t kBody = 0xFF204060, kItem = 0xFFC08040;

// bodySource is a plain function without a context argument, so the handle reaches it through this
// variable. It outlives a test, which is why TearDown puts it back to -1.
TextureHandle gBodyHandle = -1;
bool bodySource(TextureHandle* visual) {
  *visual = gBodyHandle;
  return true;
}

ddsmake::Image solid(uint32_t w, uint32_t h, uint32_t argb) {
  // The width is widened to size_t before the multiplication, so the texel count is not computed
  // in 32 bits.
  return {w, h, std::vector<uint32_t>(size_t{w} * h, argb)};
}

// Tests call makeBody first, then paint through setPlayerBodyTexture, and read the result back
// from the device texture with expectPainted or texel.
struct PlayerBodyTest : render_test::DeviceTextureFixture {
  // Borrowed from the device texture entry that makeBody looks up: the fixture never releases it,
  // and a second makeBody replaces it.
  Texture9* body = nullptr;

  void SetUp() override {
    DeviceTextureFixture::SetUp();
    // Each test starts without a player, so one that skips makeBody sees the case where no body
    // can be found.
    installPlayerBodySource(nullptr);
  }
  void TearDown() override {
    // The source is taken out before the base fixture goes down, so nothing can ask for a handle
    // into textures that are going away.
    installPlayerBodySource(nullptr);
    gBodyHandle = -1;
    DeviceTextureFixture::TearDown();
  }
  // A body texture of that size with its full chain, drawn by the player's model.
  void makeBody(uint32_t size) {
    writeTexture("body", "", solid(size, size, kBody), 0);
    gBodyHandle = manager.acquireTexture(u"body.tex", 0, 0);
    TextureRecord* record = manager.textureAt(gBodyHandle);
    // A failed ASSERT leaves only this helper, not the calling test. The source is installed last,
    // so it is not set for a body that did not load.
    ASSERT_NE(record, nullptr);
    ASSERT_NE(entry(currentFrameTexture(record)), nullptr);
    body = entry(currentFrameTexture(record))->texture;
    installPlayerBodySource(bodySource);
  }
  uint32_t texel(Texture9* t, uint32_t level, uint32_t x, uint32_t y) {
    LockedRect locked{};
    EXPECT_EQ(t->lockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The pitch counts bytes and x counts texels, so the row is found on a byte pointer before the
    // cast. This reads formats of four bytes per texel only.
    const uint32_t v =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.bits) + y * locked.pitch)[x];
    t->unlockRect(level);
    return v;
  }
  // Every texel of a level as item or body colour inside or outside the rectangle.
  void expectPainted(uint32_t level, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    SurfaceDesc d{};
    body->getLevelDesc(level, &d);
    LockedRect locked{};
    ASSERT_EQ(body->lockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Wrong texels are counted and reported once per level, since a 512 x 512 level could
    // otherwise give 262144 failures.
    uint32_t wrong = 0;
    for (uint32_t y = 0; y < d.height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.bits) + y * locked.pitch);
      for (uint32_t x = 0; x < d.width; ++x) {
        // Right and bottom lie outside the rectangle, so 0, 0, 0, 0 holds no texel and demands a
        // level that is body colour throughout.
        const bool inside = int32_t(x) >= left && int32_t(x) < right && int32_t(y) >= top && int32_t(y) < bottom;
        if (row[x] != (inside ? kItem : kBody)) ++wrong;
      }
    }
    body->unlockRect(level);
    EXPECT_EQ(wrong, 0u) << "level " << level;
  }
};

TEST_F(PlayerBodyTest, RegionsScaleToTheBodyAndHalveWithEachLevel) {
  makeBody(512);
  ASSERT_EQ(body->getLevelCount(), 10u);
  writeTexture("armour", "", solid(64, 64, kItem), 0);
  renderer->setPlayerBodyTexture(1, u"armour.tex");
  // Region 1 is 0, 365, 512, 686 of 1024. On 512 that is 0, 182.5, 256, 343, and the half rounds
  // up to 183.
  expectPainted(0, 0, 183, 256, 343);
  // Lower levels halve the whole numbers of the level above and drop the remainder: 183 gives 91
  // and 343 gives 171. Scaling 686 afresh would give 171.5 and round to 172.
  expectPainted(1, 0, 91, 128, 171);
  expectPainted(2, 0, 45, 64, 85);
  ASSERT_NE(renderer->playerBodyTexture, nullptr);
  SurfaceDesc work{};
  renderer->playerBodyTexture->getLevelDesc(0, &work);
  EXPECT_EQ(work.pool, D3DPOOL_SYSTEMMEM);
  EXPECT_EQ(renderer->playerBodyTexture->getLevelCount(), 10u);
  // This acquire takes a reference itself, so a count of 1 means that the painting kept none.
  EXPECT_EQ(manager.textureAt(manager.acquireTexture(u"armour.tex", 0, 0))->references, 1u)
      << "the item texture is released after painting";
}

TEST_F(PlayerBodyTest, AShortItemChainPaintsOnlyItsLevels) {
  makeBody(512);
  // Three levels in the item against ten in the body: levels 0 to 2 can be painted, and the rest
  // have no source.
  writeTexture("gloves", "miplevels=3\n", solid(64, 64, kItem), 3);
  renderer->setPlayerBodyTexture(11, u"gloves.tex");
  // 597, 564, 1024, 1024 of 1024 is 299, 282, 512, 512 of 512.
  expectPainted(0, 299, 282, 512, 512);
  // From level 0, 299 goes to 149 and then 74, 282 to 141 and then 70, and 512 to 128.
  expectPainted(2, 74, 70, 128, 128);
  expectPainted(3, 0, 0, 0, 0);
  // Level 9 is the single texel at the end of the chain.
  expectPainted(9, 0, 0, 0, 0);
}

TEST_F(PlayerBodyTest, UnknownRegionsOnlySetUpTheWorkCopy) {
  makeBody(64);
  writeTexture("cloak", "", solid(16, 16, kItem), 0);
  // Region 3 has no rectangle to paint, yet the work copy is made before that is found out.
  renderer->setPlayerBodyTexture(3, u"cloak.tex");
  EXPECT_NE(renderer->playerBodyTexture, nullptr);
  expectPainted(0, 0, 0, 0, 0);
  // The work copy holds the body as it was.
  EXPECT_EQ(texel(renderer->playerBodyTexture, 0, 5, 5), kBody);
  // Level 6 is the last of a 64 texel chain (64, 32, 16, 8, 4, 2, 1), so the copy took the lower
  // levels too.
  EXPECT_EQ(texel(renderer->playerBodyTexture, 6, 0, 0), kBody);
}

TEST_F(PlayerBodyTest, WithoutAPlayerOrItsTextureNothingChanges) {
  // No source is installed yet, so the call ends with the log line before it makes a work copy.
  renderer->setPlayerBodyTexture(1, u"armour.tex");
  EXPECT_NE(output().find("can't find player"), std::string::npos);
  EXPECT_EQ(renderer->playerBodyTexture, nullptr);

  makeBody(64);
  // Set after makeBody, so that the failure meets the work copy and not the body. The log confirms
  // it: 64x64 with 7 levels is the body's shape, while the item is 16x16.
  device->injectResult(DeviceCall::CreateTexture, D3DERR_OUTOFVIDEOMEMORY);
  writeTexture("armour", "", solid(16, 16, kItem), 0);
  renderer->setPlayerBodyTexture(1, u"armour.tex");
  EXPECT_EQ(renderer->playerBodyTexture, nullptr);
  EXPECT_NE(output().find("64x64 levels(7) format(0x15)"), std::string::npos);
  expectPainted(0, 0, 0, 0, 0);
}

TEST_F(PlayerBodyTest, ANewGamesBodyTextureIsPaintedNotTheOneBeforeIt) {
  makeBody(64);
  writeTexture("armour", "", solid(16, 16, kItem), 0);
  renderer->setPlayerBodyTexture(1, u"armour.tex");
  // A game reset lets the model's texture go and the next game loads its own.
  manager.releaseTexture(&gBodyHandle);
  makeBody(128);
  renderer->setPlayerBodyTexture(1, u"armour.tex");
  // 0, 365, 512, 686 of 1024, rounded, on 128.
  expectPainted(0, 0, 46, 64, 86);
  // The second body has another size, so a work copy left from the first would show by its width
  // of 64.
  SurfaceDesc work{};
  renderer->playerBodyTexture->getLevelDesc(0, &work);
  EXPECT_EQ(work.width, 128u) << "the work copy was made again from the new body";
}

// Copies between surfaces made for the test.
struct SurfaceCopyTest : render_test::DeviceTextureFixture {
  Texture9* make(uint32_t w, uint32_t h, uint32_t format, uint32_t levels = 1) {
    Texture9* t = nullptr;
    EXPECT_EQ(device->createTexture(w, h, levels, 0, format, D3DPOOL_SYSTEMMEM, &t, nullptr), D3D_OK);
    // The fixture keeps the reference that creation gave, so tests do not release what they make
    // here.
    made.push_back(t);
    return t;
  }
  // getSurfaceLevel adds a reference to the surface, which is kept for TearDown. This lets tests
  // pass the result straight into a call.
  Surface9* level(Texture9* t, uint32_t n = 0) {
    Surface9* s = nullptr;
    t->getSurfaceLevel(n, &s);
    surfaces.push_back(s);
    return s;
  }
  // Gathers the rows without the padding between them. For block formats a row is a row of blocks,
  // so an 8 x 8 DXT1 level has 2 rows of 16 bytes.
  std::vector<uint8_t> bytes(Texture9* t, uint32_t n, uint32_t rowBytes, uint32_t rows) {
    LockedRect l{};
    t->lockRect(n, &l, nullptr, D3DLOCK_READONLY);
    std::vector<uint8_t> out;
    for (uint32_t r = 0; r < rows; ++r) {
      const auto* row = static_cast<const uint8_t*>(l.bits) + r * l.pitch;
      out.insert(out.end(), row, row + rowBytes);
    }
    t->unlockRect(n);
    return out;
  }
  void fill(Texture9* t, uint32_t n, uint32_t rowBytes, uint32_t rows, uint8_t seed) {
    LockedRect l{};
    t->lockRect(n, &l, nullptr, 0);
    for (uint32_t r = 0; r < rows; ++r)
      for (uint32_t c = 0; c < rowBytes; ++c)
        static_cast<uint8_t*>(l.bits)[r * l.pitch + c] = uint8_t(seed + r * 31 + c);
    t->unlockRect(n);
  }
  void TearDown() override {
    // Surfaces go before the textures they belong to, and both before the base fixture takes the
    // device down.
    for (Surface9* s : surfaces) s->release();
    for (Texture9* t : made) t->release();
    DeviceTextureFixture::TearDown();
  }
  std::vector<Texture9*> made;
  std::vector<Surface9*> surfaces;
};

TEST_F(SurfaceCopyTest, ScaledCopiesPickTheNearestTexelAndStayInsideBothSurfaces) {
  Texture9* from = make(2, 2, D3DFMT_A8R8G8B8);
  Texture9* to = make(4, 4, D3DFMT_A8R8G8B8);
  {
    LockedRect l{};
    from->lockRect(0, &l, nullptr, 0);
    const uint32_t texels[4] = {1, 2, 3, 4};
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(l.bits) + y * l.pitch, texels + 2 * y, 8);
    from->unlockRect(0);
  }
  // The rectangle reaches past the destination: it is clipped, not written outside.
  const Rect wide{0, 0, 9, 9};
  copySurfaceScaled(level(from), nullptr, level(to), &wide);
  const std::vector<uint8_t> got = bytes(to, 0, 16, 4);
  const auto* t = reinterpret_cast<const uint32_t*>(got.data());
  // Along each axis texels 0 to 3 take source texels 0, 1, 1, 1. A step of 2 / 4 puts them at 0,
  // 0.5, 1 and 1.5, with halves going up and the last held at 1. The step comes from the clipped
  // size, not from 9.
  const uint32_t want[16] = {1, 2, 2, 2, 3, 4, 4, 4, 3, 4, 4, 4, 3, 4, 4, 4};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(t[i], want[i]) << i;

  Texture9* other = make(4, 4, D3DFMT_R5G6B5);
  const std::vector<uint8_t> before = bytes(other, 0, 8, 4);
  copySurfaceScaled(level(from), nullptr, level(other), nullptr);
  EXPECT_EQ(bytes(other, 0, 8, 4), before) << "formats differ: nothing copied";
}

TEST_F(SurfaceCopyTest, BlockFormatsCopyWholeBlocks) {
  // 8 x 8 DXT1: 2 x 2 blocks of 8 bytes; 4 x 4 DXT5: one block of 16.
  Texture9* from = make(8, 8, D3DFMT_DXT1, 2);
  Texture9* to = make(8, 8, D3DFMT_DXT1, 2);
  fill(from, 0, 16, 2, 7);
  fill(from, 1, 8, 1, 90);
  copyTextureLevels(from, to);
  EXPECT_EQ(bytes(to, 0, 16, 2), bytes(from, 0, 16, 2));
  EXPECT_EQ(bytes(to, 1, 8, 1), bytes(from, 1, 8, 1));

  Texture9* small = make(4, 4, D3DFMT_DXT1);
  fill(small, 0, 8, 1, 200);
  const Rect lowerRight{5, 5, 8, 8};  // rounded out to the lower right block
  copySurfaceScaled(level(small), nullptr, level(to), &lowerRight);
  const std::vector<uint8_t> after = bytes(to, 0, 16, 2);
  const std::vector<uint8_t> block = bytes(small, 0, 8, 1);
  const std::vector<uint8_t> original = bytes(from, 0, 16, 2);
  // The rectangle grows to 4, 4, 8, 8, the second block of the second row: 16 bytes for the first
  // row plus 8 make offset 24.
  EXPECT_TRUE(std::equal(block.begin(), block.end(), after.begin() + 24));
  EXPECT_TRUE(std::equal(original.begin(), original.begin() + 24, after.begin())) << "other blocks untouched";
}

TEST_F(SurfaceCopyTest, EntriesCountTheirReferences) {
  const DeviceTextureId id = renderer->createDeviceTexture(nullptr, 4, 4, D3DFMT_A8R8G8B8);
  auto* e = renderer->deviceTextures.items[id];
  e->references = 2;
  EXPECT_EQ(D3D9Renderer::releaseDeviceTextureEntry(e), 1);
  EXPECT_NE(e->texture, nullptr);
  // The entry is given the texture it already holds, so only its name changes.
  D3D9Renderer::setDeviceTextureEntry(e, u"renamed", e->texture);
  EXPECT_EQ(name(id), "renamed");
  // The slot is emptied before the last release, because the entry is freed there and the table
  // would keep a dangling pointer.
  renderer->deviceTextures.items[id] = nullptr;
  EXPECT_EQ(D3D9Renderer::releaseDeviceTextureEntry(e), 0);  // entry freed
  // This record lives on the stack and holds no texture. The release answers 0 for it, and freeing
  // it would be undefined.
  D3D9Renderer::DeviceTextureRecord none;
  EXPECT_EQ(D3D9Renderer::releaseDeviceTextureEntry(&none), 0);
}

}  // namespace
