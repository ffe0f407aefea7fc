// Image files to per-level pixels through a reference device of the
// loader's own, made through d3d9.dll's export as the game finds it.
#include "world/images/image_mip_chain.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/game_file_system.h"
#include "platform/d3d9/gl_d3d9.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"
#include "tools/ddsmake/dds_writer.h"

using namespace platform::d3d9;

namespace {

// Gives each test its own temporary game and documents folders, a headless system and a counting
// Direct3D factory. SetUp names the folders in system_ before installing it, because the file
// system then looks up its folders through that system. A test that fails to find the user folder
// stops there.
class ImageMipChainLoading : public testing::Test {
 protected:
  void SetUp() override {
    game_ = testing_support::makeTempFolder("chaingame");
    docs_ = testing_support::makeTempFolder("chaindocs");
    system_.moduleFileName = platform::utf8ToUtf16(game_ + "/velmorrow");
    system_.documentsFolder = platform::utf8ToUtf16(docs_);
    system_.install();
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
    std::filesystem::create_directories(game_ + "/texturesEntity");
    // d3d9.dll answers with a recording Direct3D object; its reference
    // device holds textures in memory.
    platform::d3d9::provideDirect3DExport();
    // The factory captures this, so it must not stay installed after the fixture is gone; TearDown
    // replaces it with nullptr before anything else.
    installDirect3DFactory([this] {
      ++direct3DMade_;
      return new RecordingDirect3D();
    });
  }
  void TearDown() override {
    installDirect3DFactory(nullptr);
    testing_support::removeFolder(game_);
    testing_support::removeFolder(docs_);
  }
  // Encodes the image and puts it in texturesEntity, where the loader finds it by its bare name.
  // The stream is a temporary, so the file is flushed and closed when the statement ends, before a
  // test loads it.
  void writeDds(const std::string& name, const ddsmake::Image& image, uint32_t format) {
    const std::vector<uint8_t> bytes = ddsmake::makeDds(image, format, 0);
    std::ofstream(game_ + "/texturesEntity/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& b : system_.boxes) out.push_back(platform::utf16ToUtf8(b.text));
    return out;
  }

  platform::HeadlessSystem system_;
  std::string game_, docs_;
  int direct3DMade_ = 0;
};

TEST_F(ImageMipChainLoading, AnImageBecomesOneLevelOfArgbPixels) {
  ddsmake::Image image{8, 4, {}};
  // The left four columns are opaque red and the right four are blue with alpha 0x80. The edge
  // falls between two 4x4 DXT5 blocks, so each block holds a single colour and the pixels can be
  // compared exactly after compression.
  for (uint32_t i = 0; i < 32; ++i) image.argb.push_back(i % 8 < 4 ? 0xFFFF0000 : 0x800000FF);
  writeDds("halves.dds", image, D3DFMT_DXT5);
  world::ImageMipChain chain;
  ASSERT_TRUE(world::loadImagePixelsFromFile(chain, u"halves.dds", 0));
  ASSERT_EQ(chain.levelCount, 1u);
  EXPECT_EQ(chain.formatCode, world::kImageFormatArgb);
  const world::ImageMap& top = chain.levels[0];
  ASSERT_EQ(top.width, 8);
  ASSERT_EQ(top.height, 4);
  EXPECT_EQ(top.formatCode, world::kImageFormatArgb);
  EXPECT_EQ(top.pixels[0], 0xFFFF0000u);
  // Index 31 is row 3, column 7 (3 * 8 + 7), the last pixel of the right half, so rows lie one
  // after another without padding.
  EXPECT_EQ(top.pixels[31], 0x800000FFu);
  EXPECT_EQ(direct3DMade_, 1);
  EXPECT_TRUE(system_.boxes.empty());
  world::freeImageMipChain(chain);
  EXPECT_EQ(chain.levels, nullptr);
  EXPECT_EQ(chain.levelCount, 0u);
}

TEST_F(ImageMipChainLoading, MissingAndDamagedFilesAndAMissingLibraryGiveFalse) {
  world::ImageMipChain chain;
  EXPECT_FALSE(world::loadImagePixelsFromFile(chain, u"nothere.dds", 0));
  EXPECT_TRUE(system_.boxes.empty()) << "a missing file is no error";
  // The missing file is noticed before a Direct3D object is asked for.
  EXPECT_EQ(direct3DMade_, 0);

  std::ofstream(game_ + "/texturesEntity/bad.dds", std::ios::binary) << "DDS not really";
  EXPECT_FALSE(world::loadImagePixelsFromFile(chain, u"bad.dds", 0));
  ASSERT_EQ(system_.boxes.size(), 1u);
  // rfind with position 0 tests only the start of the text, so whatever follows the file name in
  // the message is left open.
  EXPECT_EQ(boxes()[0].rfind("Loading texture <bad.dds> failed", 0), 0u) << boxes()[0];
  EXPECT_EQ(chain.levelCount, 0u);

  // The file written next is valid, so the absent library is the one reason left for the load to
  // fail. The box from bad.dds is still in the list, hence back().
  system_.answers().modules[u"d3d9.dll"].present = false;
  writeDds("good.dds", {4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF)}, D3DFMT_A8R8G8B8);
  EXPECT_FALSE(world::loadImagePixelsFromFile(chain, u"good.dds", 0));
  EXPECT_EQ(boxes().back(), "Error - Can't load d3d9.dll.  DirectX 9 is not installed");
}

}  // namespace
