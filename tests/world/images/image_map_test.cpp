/*
 * Checks how image files become 32-bit pixel maps, and how pixels and heights are read from those
 * maps. The fixture makes a temporary game folder, and each test writes encoded images there,
 * loose or packed in an archive, before loading them into one shared map. Since a map that holds
 * pixels ignores further loads, it must be freed before another file can be read into it. Failures
 * show up as message boxes, which the headless system collects, and TearDown checks through
 * reference counts that no scratch texture is left.
 */
#include "world/images/image_map.h"
#include "tests/support/recording_device.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/config_table.h"
#include "core/game_file_system.h"
#include "platform/d3d9/gl_d3d9.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"
#include "tools/tmbpack/tmb_writer.h"

namespace {

using namespace platform::d3d9;

// Top row first: red, green, blue / white, black, a dark blue-grey.
const uint8_t kRgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 10, 20, 30};
// The same six pixels as kRgb with full alpha added: (10, 20, 30) becomes 0xFF0A141E. No two are
// alike, so swapped channels or flipped rows would show.
const std::vector<uint32_t> kArgb = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF0A141E};

// The writer may deliver a file in several pieces, so each is appended to the string passed as
// context.
void appendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<char*>(data), static_cast<size_t>(size));
}

enum class Kind { Png, Tga, Bmp };

std::string encode(Kind kind, int w, int h, const uint8_t* rgb) {
  std::string out;
  // Only the PNG writer takes a row length in bytes, here w * 3 for rows without padding.
  const int ok = kind == Kind::Png   ? stbi_write_png_to_func(appendBytes, &out, w, h, 3, rgb, w * 3)
                 : kind == Kind::Tga ? stbi_write_tga_to_func(appendBytes, &out, w, h, 3, rgb)
                                     : stbi_write_bmp_to_func(appendBytes, &out, w, h, 3, rgb);
  EXPECT_TRUE(ok);
  return out;
}

std::string grey(int w, int h, uint8_t level) {
  const std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, level);
  return encode(Kind::Png, w, h, rgb.data());
}

std::vector<uint32_t> pixelsOf(const world::ImageMap& map) {
  if (!map.pixels) return {};
  // The width is widened before multiplying, so the product is not worked out in a narrower type.
  return std::vector<uint32_t>(map.pixels.get(), map.pixels.get() + size_t{map.width} * map.height);
}

// A game folder of its own with loose environment textures and an archive
// of them, a recording device for the scratch textures, and the boxes shown.
class ImageMapLoading : public testing::Test {
 protected:
  // The system is installed before the user folder is looked for, because the paths come from it.
  // The limits are raised before the device is made.
  void SetUp() override {
    game_ = testing_support::makeTempFolder("imagegame");
    docs_ = testing_support::makeTempFolder("imagedocs");
    system_.moduleFileName = platform::utf8ToUtf16(game_ + "/velmorrow");
    system_.documentsFolder = platform::utf8ToUtf16(docs_);
    system_.install();
    ASSERT_TRUE(files().findUserFolder(u"Velmorrow"));
    std::filesystem::create_directories(game_ + "/texturesEnv");
    script_->adapters[0].caps.maxTextureWidth = 1u << 20;  // only the map's own limit refuses big images
    script_->adapters[0].caps.maxTextureHeight = 1u << 20;
    PresentParameters p = testing_support::windowedPresentation(64, 48);
    device_ = testing_support::createRecordingDevice(d3d_, p);
    ASSERT_NE(device_, nullptr);
  }
  void TearDown() override {
    world::freeImageMap(map_);
    // A release returns the references left, so 0 shows that nothing still holds the device. It
    // goes before the Direct3D object that created it.
    EXPECT_EQ(device_->release(), 0u) << "every scratch texture was released";
    EXPECT_EQ(d3d_->release(), 0u);
    // Archives are closed before the folder that contains them is deleted.
    files().closeArchives();
    testing_support::removeFolder(game_);
    testing_support::removeFolder(docs_);
  }

  static core::GameFileSystem& files() { return core::gGameFileSystem(); }
  void writeLoose(const std::string& name, const std::string& bytes) {
    testing_support::writeWholeFile(game_ + "/texturesEnv/" + name, bytes);
  }
  void pack(const std::vector<tmbpack::Entry>& entries) {
    std::string error;
    ASSERT_TRUE(tmbpack::writeArchive(game_ + "/texturesEnv.tmb", entries, tmbpack::kDefaultEpoch, &error)) << error;
    ASSERT_TRUE(files().openArchives());
  }
  // Does not free the map first, so a test that wants the file read again has to do that itself.
  bool load(const char16_t* name) { return world::loadImageMap(map_, world::kEnvironmentImage, name, device_); }
  // Empties the list as it reads it, so each check sees only the boxes shown since the last one.
  std::vector<std::string> takeBoxes() {
    std::vector<std::string> out;
    for (const auto& b : system_.boxes) out.push_back(platform::utf16ToUtf8(b.text));
    system_.boxes.clear();
    return out;
  }

  platform::HeadlessSystem system_;
  std::string game_, docs_;
  std::shared_ptr<Direct3DScript> script_ = std::make_shared<Direct3DScript>();
  RecordingDirect3D* d3d_ = new RecordingDirect3D(script_);
  RecordingDevice* device_ = nullptr;
  world::ImageMap map_;
};

// Loose and packed files have different names, so each load has just one place to come from.
TEST_F(ImageMapLoading, PngTgaAndBmpLooseOrPackedGiveTheSamePixels) {
  writeLoose("floor.png", encode(Kind::Png, 3, 2, kRgb));
  writeLoose("floor.tga", encode(Kind::Tga, 3, 2, kRgb));
  writeLoose("floor.bmp", encode(Kind::Bmp, 3, 2, kRgb));
  pack({{u"packed.png", encode(Kind::Png, 3, 2, kRgb)}, {u"packed.bmp", encode(Kind::Bmp, 3, 2, kRgb)}});
  for (const char16_t* name : {u"floor.png", u"floor.tga", u"floor.bmp", u"packed.png", u"packed.bmp"}) {
    SCOPED_TRACE(platform::utf16ToUtf8(name));
    // Without this the later loads would keep the first file's pixels and pass without decoding
    // anything.
    world::freeImageMap(map_);
    ASSERT_TRUE(load(name));
    EXPECT_EQ(map_.width, 3);
    EXPECT_EQ(map_.height, 2);
    EXPECT_EQ(map_.formatCode, world::kImageFormatA8R8G8B8);
    EXPECT_EQ(pixelsOf(map_), kArgb);
  }
  EXPECT_TRUE(takeBoxes().empty());
}

// The replacement differs in both size and shade: 2 by 2 at level 10 (0x0A) against 4 by 4 at
// level 200 (0xC8). Either one would give away a second read, and after the map is freed both must
// change.
TEST_F(ImageMapLoading, ASecondLoadKeepsThePixelsWithoutReadingTheFile) {
  writeLoose("once.png", grey(2, 2, 10));
  ASSERT_TRUE(load(u"once.png"));
  writeLoose("once.png", grey(4, 4, 200));
  ASSERT_TRUE(load(u"once.png"));
  EXPECT_EQ(map_.width, 2);
  EXPECT_EQ(imageMapPixel(map_, 0, 0), 0xFF0A0A0Au);
  std::filesystem::remove(game_ + "/texturesEnv/once.png");
  EXPECT_TRUE(load(u"once.png")) << "a loaded map needs no file";

  writeLoose("once.png", grey(4, 4, 200));
  world::freeImageMap(map_);
  EXPECT_EQ(map_.pixels, nullptr);
  EXPECT_EQ(map_.width, 0);
  ASSERT_TRUE(load(u"once.png"));
  EXPECT_EQ(map_.width, 4);
  EXPECT_EQ(imageMapPixel(map_, 3, 3), 0xFFC8C8C8u);
}

// The largest side allowed is 65535: 65536 and 70000 are refused, one by height and one by width,
// and 65535 loads. A failed load leaves the map empty, so each case really tries its own file.
TEST_F(ImageMapLoading, MissingBrokenAndOversizedImagesAreReportedAndLeaveTheMapEmpty) {
  writeLoose("broken.png", "this is not an image");
  writeLoose("wide.png", grey(70000, 1, 128));
  writeLoose("widest.png", grey(65535, 1, 128));
  // The first 50 bytes of a PNG cover its signature and header (8 + 25 = 33) but break off in the
  // pixel data, so the size is readable and the image is not.
  pack({{u"high.png", grey(1, 65536, 128)}, {u"cut.png", grey(8, 8, 1).substr(0, 50)}});
  struct Case {
    const char16_t* name;
    std::string box;
  };
  const Case cases[] = {
      {u"nothere.png", "Loading texture <nothere.png> failed D3DERR_NOTFOUND: 0x88760866"},
      {u"../velmorrow", "Loading texture <../velmorrow> failed D3DERR_NOTFOUND: 0x88760866"},
      {u"broken.png", "Loading texture <broken.png> failed Unknown error: 0x88760B59"},
      {u"cut.png", "Loading texture <cut.png> failed Unknown error: 0x88760B59"},
      {u"wide.png", "Loading texture <wide.png> failed D3DERR_INVALIDCALL: 0x8876086C"},
      {u"high.png", "Loading texture <high.png> failed D3DERR_INVALIDCALL: 0x8876086C"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(load(c.name)) << c.box;
    EXPECT_EQ(map_.pixels, nullptr) << c.box;
    EXPECT_EQ(map_.width, 0) << c.box;
    EXPECT_EQ(map_.height, 0) << c.box;
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{c.box});
  }
  ASSERT_TRUE(load(u"widest.png")) << "65535 pixels still fit";
  EXPECT_EQ(map_.width, 65535);
  // Both coordinates equal the map's size, so they read the last pixel, and grey 128 is height 0.
  EXPECT_FLOAT_EQ(imageMapHeight(map_, 65535, 1, 1.0f), 0.0f);
}

// The factory counts how often Direct3D is created: once for the first load, and not again while
// the map holds pixels.
TEST_F(ImageMapLoading, WithoutADeviceGivenAReferenceDeviceOfItsOwnIsMade) {
  writeLoose("floor.png", encode(Kind::Png, 3, 2, kRgb));
  platform::d3d9::provideDirect3DExport();
  int made = 0;
  platform::d3d9::installDirect3DFactory([&made] {
    ++made;
    return new RecordingDirect3D();
  });
  EXPECT_TRUE(world::loadImageMap(map_, world::kEnvironmentImage, u"floor.png"));
  EXPECT_EQ(pixelsOf(map_), kArgb);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(world::loadImageMap(map_, world::kEnvironmentImage, u"floor.png"));
  EXPECT_EQ(made, 1) << "a map that holds pixels makes nothing";
  // Emptied so that the next load has to ask for Direct3D and meets its absence.
  world::freeImageMap(map_);

  // Without Direct3D the library's box comes first, then the loader's.
  system_.answers().modules[u"d3d9.dll"].present = false;
  EXPECT_FALSE(world::loadImageMap(map_, world::kEnvironmentImage, u"floor.png"));
  EXPECT_EQ(takeBoxes(),
            (std::vector<std::string>{"Error - Can't load d3d9.dll.  DirectX 9 is not installed",
                                      "Loading texture <floor.png> failed D3DERR_INVALIDCALL: 0x8876086C"}));
  // The factory refers to a local counter, so it must be removed before the test returns.
  platform::d3d9::installDirect3DFactory(nullptr);
}

// A height is the pixel's level less 128, times the scale: white gives (255 - 128) * 2.5 = 317.5,
// and the blue-grey, counted as level 20, gives -108 * 2.5 = -270. A coordinate equal to the size
// is pulled back by one, and anything larger reads 0.
TEST(ImageMapSampling, HeightsAndPixelsReadTheLastColumnOrRowAtTheEdgeAndZeroBeyond) {
  world::ImageMap map;
  const float scale = 2.5f;
  // A map without pixels reads as 0 everywhere, even at a coordinate equal to its size.
  EXPECT_EQ(imageMapPixel(map, 0, 0), 0u);
  EXPECT_EQ(imageMapHeight(map, 0, 0, scale), 0.0f);

  // grey 128, white / black, (10, 20, 30)
  map.width = 2;
  map.height = 2;
  map.pixels = std::make_unique<uint32_t[]>(4);
  // The last pixel has an alpha of 0, unlike the others, to show that the raw read keeps it and
  // the height ignores it.
  const uint32_t pixels[4] = {0xFF808080, 0xFFFFFFFF, 0xFF000000, 0x000A141E};
  std::copy(pixels, pixels + 4, map.pixels.get());
  struct Case {
    uint32_t x, y;
    uint32_t pixel;
    float height;
  };
  const Case cases[] = {
      {0, 0, 0xFF808080, 0.0f},          // mid-grey is level
      {1, 0, 0xFFFFFFFF, 127 * scale},   // white
      {0, 1, 0xFF000000, -128 * scale},  // black
      {1, 1, 0x000A141E, -108 * scale},  // alpha plays no part
      {2, 0, 0xFFFFFFFF, 127 * scale},   // x = width reads the last column
      {0, 2, 0xFF000000, -128 * scale},  // y = height the last row
      {2, 2, 0x000A141E, -108 * scale}, {3, 0, 0, 0.0f}, {0, 3, 0, 0.0f}, {100000, 1, 0, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(imageMapPixel(map, c.x, c.y), c.pixel) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(imageMapHeight(map, c.x, c.y, scale), c.height) << c.x << "," << c.y;
  }
  EXPECT_EQ(imageMapHeight(map, 0, 0, scale), 0.0f) << "exactly level, not nearly";

  // After freeing, the reads must give 0 again; (1, 0) was white and high a moment ago.
  world::freeImageMap(map);
  EXPECT_EQ(imageMapPixel(map, 0, 0), 0u);
  EXPECT_EQ(imageMapHeight(map, 1, 0, scale), 0.0f);
}

}  // namespace
