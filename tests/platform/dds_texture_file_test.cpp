// DDS files through the utility layer: levels copied as the file has them,
// converted to another format, padded, with top levels skipped, chains
// completed, and damaged files refused without reading past their end.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/recording_d3d9.h"
#include "platform/d3dx/d3dx_texture_file.h"
#include "tests/support/recording_device.h"
#include "tools/ddsmake/dds_writer.h"

using namespace platform::d3d9;
using namespace platform::d3dx;

namespace {

using Bytes = std::vector<uint8_t>;

// The product is formed in size_t, so large sizes do not wrap at 32 bits.
ddsmake::Image solid(uint32_t w, uint32_t h, uint32_t argb) {
  return {w, h, std::vector<uint32_t>(size_t{w} * h, argb)};
}

// Red, green, blue and white quadrants, opaque: exact in every format.
ddsmake::Image quadrants(uint32_t w, uint32_t h) {
  ddsmake::Image image{w, h, {}};
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      static const uint32_t kColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
      // The lower half adds 2 and the right half adds 1: in a 16 x 8 image the pixel at x = 8, y =
      // 4 has index 3, white.
      image.argb.push_back(kColours[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)]);
    }
  }
  return image;
}

// Collects a level's bytes without the pitch's padding, which makes them comparable with the
// tightly packed data of a DDS file.
Bytes levelBytes(Texture9* texture, uint32_t level) {
  SurfaceDesc d;
  EXPECT_EQ(texture->getLevelDesc(level, &d), D3D_OK);
  LockedRect locked;
  Bytes out;
  if (texture->lockRect(level, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return out;
  // For compressed formats the pitch and the rows count 4 x 4 blocks: a DXT1 level of 4 x 16 has 4
  // rows of 8 bytes, not 16 rows of pixels.
  const uint32_t rowBytes = formatPitch(d.format, d.width);
  for (uint32_t y = 0; y < formatRows(d.format, d.height); ++y) {
    const auto* row = static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch;
    out.insert(out.end(), row, row + rowBytes);
  }
  texture->unlockRect(level);
  return out;
}

// Meant for 32-bit formats. The bytes are copied rather than cast, so their alignment does not
// matter.
std::vector<uint32_t> pixels32(Texture9* texture, uint32_t level) {
  const Bytes bytes = levelBytes(texture, level);
  std::vector<uint32_t> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

struct Released {
  void operator()(Texture9* t) const {
    if (t) t->release();
  }
};
using TexturePtr = std::unique_ptr<Texture9, Released>;

// As a test's textures are local to its body, they are released before TearDown checks that the
// device's count reaches 0.
struct DdsFileTest : testing::Test {
  RecordingDirect3D* d3d = new RecordingDirect3D();
  RecordingDevice* device = nullptr;

  void SetUp() override {
    PresentParameters p = testing_support::windowedPresentation(64, 48);
    device = testing_support::createRecordingDevice(d3d, p);
    ASSERT_NE(device, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(device->release(), 0u) << "every texture was released";
    EXPECT_EQ(d3d->release(), 0u);
  }

  // The texture loader's request: power-of-two sizes, no filtering.
  HResult load(const Bytes& file, TexturePtr& out, uint32_t format = D3DFMT_UNKNOWN, uint32_t levels = 0,
               uint32_t mipFilter = D3DX_FILTER_NONE) {
    // Levels of 0 ask for the whole chain. The filter for the levels is a parameter because it
    // also carries the number of top levels to skip.
    Texture9* t = nullptr;
    const HResult r = createTextureFromFileInMemoryEx(device, file.data(), static_cast<uint32_t>(file.size()),
                                                      D3DX_DEFAULT, D3DX_DEFAULT, levels, 0, format, D3DPOOL_MANAGED,
                                                      D3DX_FILTER_NONE, mipFilter, 0, nullptr, nullptr, &t);
    out.reset(t);
    return r;
  }
};

TEST_F(DdsFileTest, EveryFormatLoadsItsLevelsAsTheFileHoldsThem) {
  for (const char* name :
       {"A8R8G8B8", "X8R8G8B8", "R8G8B8", "R5G6B5", "A1R5G5B5", "A4R4G4B4", "A8", "L8", "DXT1", "DXT3", "DXT5"}) {
    SCOPED_TRACE(name);
    const uint32_t format = ddsmake::formatNamed(name);
    // A level count of 0 makes the full chain: 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1, the five
    // levels expected below.
    const Bytes file = ddsmake::makeDds(quadrants(16, 8), format, 0);
    ImageInfo info;
    ASSERT_EQ(getImageInfoFromFileInMemory(file.data(), static_cast<uint32_t>(file.size()), &info), D3D_OK);
    EXPECT_EQ(info.width, 16u);
    EXPECT_EQ(info.height, 8u);
    EXPECT_EQ(info.mipLevels, 5u);
    EXPECT_EQ(info.format, format);
    EXPECT_EQ(info.imageFileFormat, D3DXIFF_DDS);

    TexturePtr texture;
    ASSERT_EQ(load(file, texture), D3D_OK);
    ASSERT_EQ(texture->getLevelCount(), 5u);
    SurfaceDesc d;
    texture->getLevelDesc(0, &d);
    EXPECT_EQ(d.format, format);
    // The levels follow the 128-byte header one after the other.
    size_t offset = 128;
    // In A8R8G8B8 the levels take 512, 128, 32, 8 and 4 bytes, so the offset ends at 128 + 684 =
    // 812, the size of the file. A level of the wrong size would shift every comparison after it.
    for (uint32_t level = 0; level < 5; ++level) {
      const Bytes got = levelBytes(texture.get(), level);
      // Stops the test before a range past the end of the file is built for the comparison.
      ASSERT_LE(offset + got.size(), file.size());
      EXPECT_EQ(got,
                Bytes(file.begin() + static_cast<long>(offset), file.begin() + static_cast<long>(offset + got.size())))
          << "level " << level;
      offset += got.size();
    }
    EXPECT_EQ(offset, file.size());
  }
}

TEST_F(DdsFileTest, PixelsAreConvertedToTheAskedFormat) {
  struct Case {
    const char* fileFormat;
    uint32_t target;
    uint32_t pixel;     // the file's top-left colour
    uint32_t expected;  // as the target format stores it (low bytes first)
  };
  // Channels are scaled and rounded to the nearest value. For R5G6B5, 128 * 31 / 255 is 15.6,
  // stored as 16, and 128 * 63 / 255 is 31.6, stored as 32, which packs to 0x8410. An X8 source
  // turns opaque whatever its unused byte holds.
  const Case cases[] = {
      {"DXT1", D3DFMT_A8R8G8B8, 0xFFFF0000, 0xFFFF0000},
      {"DXT5", D3DFMT_A8R8G8B8, 0xFF0000FF, 0xFF0000FF},
      {"R5G6B5", D3DFMT_A8R8G8B8, 0xFF00FF00, 0xFF00FF00},
      {"A8R8G8B8", D3DFMT_R5G6B5, 0xFF808080, 0x8410},    // 16, 32, 16
      {"A8R8G8B8", D3DFMT_A4R4G4B4, 0x80FF8000, 0x8F80},  // 8, 15, 8, 0
      {"A8R8G8B8", D3DFMT_A1R5G5B5, 0x7FFFFFFF, 0x7FFF},  // alpha below half is clear
      {"X8R8G8B8", D3DFMT_A8R8G8B8, 0x00102030, 0xFF102030},
      {"L8", D3DFMT_X8R8G8B8, 0xFF404040, 0xFF404040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fileFormat) + " to " + std::to_string(c.target));
    const Bytes file = ddsmake::makeDds(solid(8, 8, c.pixel), ddsmake::formatNamed(c.fileFormat), 1);
    TexturePtr texture;
    ASSERT_EQ(load(file, texture, c.target), D3D_OK);
    SurfaceDesc d;
    texture->getLevelDesc(0, &d);
    EXPECT_EQ(d.format, c.target);
    const Bytes bytes = levelBytes(texture.get(), 0);
    // The pitch of one pixel is its size in bytes, 2 or 4 for these targets. As first starts at 0,
    // a 2-byte pixel fills the low half and the rest compares as zero.
    const uint32_t size = formatPitch(c.target, 1);
    uint32_t first = 0;
    std::memcpy(&first, bytes.data(), size);
    EXPECT_EQ(first, c.expected);
  }
  // Compressed pixels are never made at run time.
  const Bytes file = ddsmake::makeDds(solid(8, 8, 0xFF000000), D3DFMT_A8R8G8B8, 1);
  TexturePtr texture;
  // The file's pixels are valid, so the refusal is for the target format alone.
  EXPECT_EQ(load(file, texture, D3DFMT_DXT1), D3DXERR_INVALIDDATA);
  EXPECT_EQ(texture, nullptr);
}

TEST_F(DdsFileTest, ASizeThatIsNoPowerOfTwoIsPaddedWithTransparentBlack) {
  const Bytes file = ddsmake::makeDds(solid(3, 5, 0xFFFFFFFF), D3DFMT_A8R8G8B8, 1);
  TexturePtr texture;
  // 3 x 5 rises to 4 x 8. The image keeps its scale at the top left, which leaves column 3 and
  // rows 5 to 7 to be filled.
  ASSERT_EQ(load(file, texture), D3D_OK);
  SurfaceDesc d;
  texture->getLevelDesc(0, &d);
  ASSERT_EQ(d.width, 4u);
  ASSERT_EQ(d.height, 8u);
  const std::vector<uint32_t> got = pixels32(texture.get(), 0);
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(got[y * 4 + x], x < 3 && y < 5 ? 0xFFFFFFFFu : 0u) << x << "," << y;
  }
  // Compressed files pad by whole blocks, which decode as transparent black.
  const Bytes dxt = ddsmake::makeDds(solid(4, 12, 0xFFFF0000), D3DFMT_DXT1, 1);
  // A height of 12 rises to 16, which adds a fourth block below the three of the file. One level
  // is asked for, since only the padding matters here.
  ASSERT_EQ(load(dxt, texture, D3DFMT_UNKNOWN, 1), D3D_OK);
  texture->getLevelDesc(0, &d);
  EXPECT_EQ(d.height, 16u);
  const Bytes blocks = levelBytes(texture.get(), 0);
  ASSERT_EQ(blocks.size(), 4u * 8);
  // The added block begins at byte 3 * 8 = 24. Its two end colours are equal and every 2-bit index
  // is 3; in DXT1 a first colour not above the second selects the mode in which index 3 is
  // transparent black.
  EXPECT_EQ(Bytes(blocks.begin() + 24, blocks.end()), (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(DdsFileTest, SkippedTopLevelsStartTheTextureLowerInTheChain) {
  const Bytes file = ddsmake::makeDds(quadrants(16, 16), D3DFMT_A8R8G8B8, 0);
  TexturePtr texture;
  // The macro packs the number of levels to skip into the filter argument. Of the sizes 16, 8, 4,
  // 2 and 1 the first two are dropped, so the texture starts at 4 x 4 and has 3 levels.
  ASSERT_EQ(load(file, texture, D3DFMT_UNKNOWN, 0, D3DX_SKIP_DDS_MIP_LEVELS(2, D3DX_FILTER_NONE)), D3D_OK);
  SurfaceDesc d;
  texture->getLevelDesc(0, &d);
  EXPECT_EQ(d.width, 4u);
  EXPECT_EQ(d.height, 4u);
  EXPECT_EQ(texture->getLevelCount(), 3u);
  const std::vector<uint32_t> top = pixels32(texture.get(), 0);
  // Each quadrant is 2 x 2 pixels at this size, with hard edges between them.
  EXPECT_EQ(top, (std::vector<uint32_t>{0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFFFF0000, 0xFFFF0000,
                                        0xFF00FF00, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFFFF,
                                        0xFF0000FF, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFFFF}));
  EXPECT_EQ(load(file, texture, D3DFMT_UNKNOWN, 0, D3DX_SKIP_DDS_MIP_LEVELS(5, D3DX_FILTER_NONE)), D3DERR_INVALIDCALL)
      << "skipping every level leaves nothing";
}

TEST_F(DdsFileTest, AFullChainAskedOfAShorterFileIsCompletedByBoxFiltering) {
  ddsmake::Image checker{4, 4, {}};
  // The colour follows the parity of column plus row, so every 2 x 2 group holds two white and two
  // black pixels.
  for (uint32_t i = 0; i < 16; ++i) checker.argb.push_back(((i % 4) + (i / 4)) % 2 ? 0xFFFFFFFF : 0xFF000000);
  TexturePtr texture;
  ASSERT_EQ(load(ddsmake::makeDds(checker, D3DFMT_A8R8G8B8, 1), texture), D3D_OK);
  ASSERT_EQ(texture->getLevelCount(), 3u);
  EXPECT_EQ(pixels32(texture.get(), 0), checker.argb);
  // Two pixels of 255 and two of 0 average to 127.5, stored as 0x80; alpha is 255 in all four and
  // stays so. The last level averages four equal pixels and does not change.
  EXPECT_EQ(pixels32(texture.get(), 1), std::vector<uint32_t>(4, 0xFF808080));
  EXPECT_EQ(pixels32(texture.get(), 2), std::vector<uint32_t>(1, 0xFF808080));
  // A compressed file cannot be completed: its chain stops where the file's does.
  ASSERT_EQ(load(ddsmake::makeDds(checker, D3DFMT_DXT1, 1), texture), D3D_OK);
  // The request was for the whole chain, and the load still succeeds with the one level the file
  // has.
  EXPECT_EQ(texture->getLevelCount(), 1u);
}

TEST_F(DdsFileTest, DamagedFilesAreRefusedWithoutReadingPastTheirEnd) {
  const Bytes good = ddsmake::makeDds(quadrants(8, 8), D3DFMT_A8R8G8B8, 0);  // 4 levels
  // Overwrites one 32-bit field in a copy of the good file. Offsets count from the start of the
  // file, magic included: 4 is the header size, 12 the height, 16 the width, 24 the depth and 28
  // the number of levels.
  auto patched = [&](size_t at, uint32_t value) {
    Bytes b = good;
    std::memcpy(b.data() + at, &value, 4);
    return b;
  };
  struct Case {
    const char* what;
    Bytes file;
  };
  // The good file has 128 + 256 + 64 + 16 + 4 = 468 bytes. A height of 64 would need 8 * 64 * 4 =
  // 2048 bytes for the first level alone, and 8 x 8 has only the levels 8, 4, 2 and 1, so a count
  // of 5 is already too many.
  const Case cases[] = {
      {"cut inside the header", Bytes(good.begin(), good.begin() + 100)},
      {"a header size that is not 124", patched(4, 100)},
      {"a width of 0", patched(16, 0)},
      {"a width far past the data", patched(16, 65536)},
      {"a height past the data", patched(12, 64)},
      {"a mip count past the data", patched(28, 5)},
      {"more levels than the chain has", patched(28, 9)},
      {"the last level cut by a byte", Bytes(good.begin(), good.end() - 1)},
      {"an unknown four-character code",
       [&] {
         Bytes b = ddsmake::makeDds(quadrants(8, 8), D3DFMT_DXT1, 1);
         // The four-character code stands at byte 84, so this turns DXT1 into DXTX.
         b[84 + 3] = 'X';
         return b;
       }()},
      {"a volume texture", patched(24, 4)},
  };
  for (const Case& c : cases) {
    ImageInfo info;
    // An exact-size copy, so that a read past the end is caught by the sanitizer build.
    auto exact = std::make_unique<uint8_t[]>(c.file.size());
    std::memcpy(exact.get(), c.file.data(), c.file.size());
    const auto size = static_cast<uint32_t>(c.file.size());
    // The information query inspects the data as strictly as the load does: even the last level
    // cut by one byte is refused here.
    EXPECT_EQ(getImageInfoFromFileInMemory(exact.get(), size, &info), D3DXERR_INVALIDDATA) << c.what;
    TexturePtr texture;
    EXPECT_EQ(load(c.file, texture), D3DXERR_INVALIDDATA) << c.what;
    EXPECT_EQ(texture, nullptr) << c.what;
  }
}

}  // namespace
