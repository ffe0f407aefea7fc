// The texture manager over a recording device: handles and names, loading
// on first use from .tex and DDS files in a game folder, animation, the
// emissive scaling, sharing of device textures and the loader's rules.
#include "render/texture_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/config_table.h"
#include "core/file_stream.h"
#include "platform/system/utf8.h"
#include "render/texture_record.h"
#include "tests/render/drawing_fixture.h"
#include "tools/ddsmake/dds_writer.h"

using namespace render;
using namespace platform::d3d9;

namespace {

// One colour for the whole image keeps expected values simple, since each smaller mip level of a
// uniform image has that colour too. The colour is 0xAARRGGBB, and size_t{w} makes the pixel count
// multiply in size_t instead of 32 bits.
ddsmake::Image solid(uint32_t w, uint32_t h, uint32_t argb) {
  return {w, h, std::vector<uint32_t>(size_t{w} * h, argb)};
}

// gtest builds a new fixture object for each test, so each one starts with an empty manager and
// may rely on literal handle numbers such as 1 and 2.
struct TextureManagerTest : render_test::DrawingFixture {
  TextureManager manager;
  RendererBase* savedRenderer = nullptr;

  void SetUp() override {
    // The base fixture goes first because the lines below already use its game folder, renderer
    // and message box record.
    DrawingFixture::SetUp();
    for (const char* folder : {"materials", "texturesEntity", "texturesEnv"}) {
      std::filesystem::create_directories(game + "/" + folder);
    }
    // The pair that loading falls back to: default.tex when an info file is missing, default.dds
    // when an image is missing. Its 8x8 size and the colour bytes 80, 40, 20 (128, 64, 32) are
    // what later tests compare against.
    writeTex("default.tex", "texture=default.dds\n");
    writeDds("texturesEntity/default.dds", solid(8, 8, 0xFF804020), D3DFMT_A8R8G8B8);
    savedRenderer = gRenderer;
    gRenderer = renderer.get();
    installTextureManager(&manager);
    // Several tests compare the complete list of message boxes, so whatever setup may have shown
    // must not count.
    system.boxes.clear();
  }
  void TearDown() override {
    // Records hold references to entries in the renderer's deviceTextures, so they are destroyed
    // while gRenderer still points at that renderer. The globals are put back after that, and the
    // base fixture is torn down last.
    manager.destroyAllTextures();
    installTextureManager(nullptr);
    gRenderer = savedRenderer;
    // The configuration is global and outlives the fixture, so a forced 16-bit format or a low
    // quality would otherwise carry over into the next test.
    for (uint32_t key : {cfg::kKForce16BitTextures, cfg::kTextureQuality}) core::gConfig().resetConfigToDefault(key);
    DrawingFixture::TearDown();
  }

  void writeTex(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the manager can open the file. Binary mode keeps the line ends as written.
    std::ofstream(game + "/materials/" + name, std::ios::binary) << text;
  }
  // With levels left at 0 the file gets a full mip chain; 1 writes the top level alone. The
  // quality test depends on this difference.
  void writeDds(const std::string& path, const ddsmake::Image& image, uint32_t format, uint32_t levels = 0) {
    const std::vector<uint8_t> bytes = ddsmake::makeDds(image, format, levels);
    std::ofstream(game + "/" + path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : system.boxes) out.push_back(platform::utf16ToUtf8(b.text));
    return out;
  }
  // The loaded record of a .tex file written for the test.
  TextureRecord* loaded(const std::string& name, const std::string& text) {
    writeTex(name, text);
    // Acquiring a name that already has a record returns that record, so a test that wants a fresh
    // read must use a new file name. The reference taken here is not given back by the helper;
    // TearDown destroys the record.
    TextureRecord* record = manager.textureAt(manager.acquireTexture(platform::utf8ToUtf16(name).c_str(), 0, 0));
    // Loading waits for the first use, so it is forced here and callers can look at the record's
    // fields directly. Configuration that affects loading has to be set before this point.
    ensureTextureLoaded(record);
    return record;
  }
  // An id of -1 means no texture and must not reach the cast, which would turn it into a huge
  // index. A released entry also gives nullptr, so tests use this to see whether a texture is
  // still alive.
  const D3D9Renderer::DeviceTextureRecord* entry(DeviceTextureId id) const {
    return id < 0 ? nullptr : core::ptrArrayAt(renderer->deviceTextures, static_cast<uint32_t>(id));
  }
  SurfaceDesc topLevel(DeviceTextureId id) const {
    SurfaceDesc d{};
    // Without an entry the description stays all zero, so a failed load shows up as a wrong width
    // or format and not as a crash.
    if (const auto* e = entry(id)) e->texture->getLevelDesc(0, &d);
    return d;
  }
};

TEST_F(TextureManagerTest, HandlesStartAtOneAndAreNeverGivenOutAgain) {
  TextureHandle first = manager.acquireTexture(u"one.tex", 0, 0);
  EXPECT_EQ(first, 1);
  // releaseTexture writes -1 through its pointer, so the old number is copied first to ask for it
  // afterwards.
  const TextureHandle kept = first;
  manager.releaseTexture(&first);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(manager.textureAt(kept), nullptr);
  // The name is the same, but its record went with the last reference, so a new one is made under
  // the next number. A stale handle 1 therefore finds nothing and can't reach another texture.
  EXPECT_EQ(manager.acquireTexture(u"one.tex", 0, 0), 2);
  EXPECT_EQ(manager.textureAt(-1), nullptr);
  EXPECT_EQ(manager.textureAt(1000), nullptr);
  TextureHandle none = 77;
  manager.releaseTexture(&none);
  EXPECT_EQ(none, -1) << "a handle without record still becomes -1";
}

TEST_F(TextureManagerTest, NamesMatchWithoutCaseAndOtherNamesAreStoredAsTheirTexFile) {
  TextureHandle a = manager.acquireTexture(u"wall.tex", 0, 0);
  TextureHandle b = manager.acquireTexture(u"Wall.TEX", 0, 0);
  ASSERT_EQ(a, b);
  EXPECT_EQ(manager.textureAt(a)->references, 2u);
  const TextureHandle wall = a;
  // Two references were counted, so this release only brings the count to 1 and the record stays.
  // The second release removes it. Each caller's own variable becomes -1 either way.
  manager.releaseTexture(&a);
  EXPECT_NE(manager.textureAt(wall), nullptr);
  manager.releaseTexture(&b);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(manager.textureAt(wall), nullptr);

  // The folder is dropped and the extension replaced, so the stored name is brick.tex.
  const TextureHandle brick = manager.acquireTexture(u"textures\\brick.dds", 1, 0);
  EXPECT_EQ(std::u16string(manager.textureAt(brick)->name), u"brick.tex");
  EXPECT_EQ(manager.textureAt(brick)->environment, 1);
  // The record was made with 1 as second argument and is found here with 0, so only the name
  // decides the match.
  EXPECT_EQ(manager.acquireTexture(u"brick.tex", 0, 0), brick);
  EXPECT_NE(manager.acquireTexture(u"textures\\brick.dds", 0, 0), brick)
      << "the name as passed is compared, so the folder form makes a second record";
  // An empty name still gets a record, but its name pointer is null, so code that walks the
  // records must allow for that.
  EXPECT_EQ(manager.textureAt(manager.acquireTexture(u"", 0, 0))->name, nullptr);
}

TEST_F(TextureManagerTest, TheDefaultTextureLoadsAtOnceAndIsNeverReleasedByCallers) {
  manager.createDefaultTexture();
  // The manager holds one reference from creating the texture and this call adds the second, hence
  // the 2 below. No ensureTextureLoaded is needed, as the image is already there.
  TextureHandle handle = manager.acquireDefaultTexture();
  TextureRecord* record = manager.textureAt(handle);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->references, 2u);
  EXPECT_NE(record->imageTexture, -1);
  EXPECT_EQ(record->imageWidth, 8u);
  // The average colour: the smallest level's texel of a uniform image is its colour.
  EXPECT_NEAR(record->averageColour[0], 128 / 255.0f, 1e-4);
  EXPECT_NEAR(record->averageColour[1], 64 / 255.0f, 1e-4);
  EXPECT_NEAR(record->averageColour[2], 32 / 255.0f, 1e-4);
  const TextureHandle before = handle;
  // Unlike with other records, the release changes neither the count nor the caller's handle, so
  // the fallback can't disappear while other records may need it.
  manager.releaseTexture(&handle);
  EXPECT_EQ(handle, before);
  EXPECT_EQ(record->references, 2u);
  EXPECT_TRUE(system.boxes.empty());
}

TEST_F(TextureManagerTest, AnimationFramesAreLoadedAndTheFrameIsClampedToTheLast) {
  for (const char* name : {"fire.dds", "fire001.dds", "fire002.dds", "fire003.dds"}) {
    writeDds(std::string("texturesEntity/") + name, solid(4, 4, 0xFFFF0000 + static_cast<uint32_t>(name[5])),
             D3DFMT_A8R8G8B8);
  }
  // The animations key counts the numbered files after the base image: fire.dds is frame 0 and
  // fire001 to fire003 follow, so 3 gives four frames. A cycle value of 2 gives 1 / 2 = 0.5
  // seconds a frame.
  TextureRecord* record = loaded("fire.tex", "texture=fire.dds\nanimations=3\nanimationcycle=2\n");
  ASSERT_EQ(record->frameCounts[0], 4);
  EXPECT_FLOAT_EQ(record->frameTimes[0], 0.5f);
  ASSERT_EQ(record->frameLists[0].count, 4u);
  EXPECT_EQ(record->frameLists[0].items[0], record->imageTexture);
  ASSERT_EQ(manager.animated().count, 1u);
  // The four frames last 4 * 0.5 = 2 seconds. Rounding to the nearest frame can yield index 4 near
  // the end of that time, one past the list, which is why the clamp is needed.
  manager.updateAnimatedTextures(1.9f);  // trunc(3.8 + 0.5) = 4, clamped to 3
  EXPECT_EQ(record->currentFrames[0], 3);
  EXPECT_EQ(currentFrameTexture(record), record->frameLists[0].items[3]);
  // Time adds up over the calls: 1.9 + 0.2 = 2.1, less the 2 second cycle leaves 0.1, and
  // trunc(0.1 / 0.5 + 0.5) = trunc(0.7) = 0.
  manager.updateAnimatedTextures(0.2f);  // 2.1 wraps to 0.1: frame 0
  EXPECT_EQ(record->currentFrames[0], 0);
  // A reload keeps the record in the animated list once, so it does not step twice as fast.
  manager.reloadAllTextures(false);
  EXPECT_EQ(manager.animated().count, 1u);
  EXPECT_EQ(record->frameCounts[0], 4);
}

TEST_F(TextureManagerTest, EmissiveColoursAreScaledByTheSourceRadius) {
  const TextureHandle bright = manager.acquireFullBrightTexture(u"default.tex");
  const float* colour = textureEmissiveColor(manager.textureAt(bright));
  EXPECT_NEAR(colour[0], 136.3f, 0.05f);
  EXPECT_FLOAT_EQ(colour[3], 1.0f);
  EXPECT_NEAR(manager.textureAt(bright)->hdrEmissiveColour[0], 0.0f, 1e-6) << "HDR intensity 0";

  TextureRecord* glow = loaded("glow.tex", "emissive=0.5,0.25,1\nHDRIntensity=2\nemissiveSourceRadius=1\n");
  // The divisor is 4 pi, so with a source radius of 1 the factor is about 3.166. Green becomes
  // 0.25 * 3.166 = 0.791, and HDR blue is 1 * 2 * 3.166 = 6.331, the HDR intensity being
  // multiplied in as well.
  const float k = 39.78f / 12.566371f;
  EXPECT_NEAR(glow->emissiveColour[1], 0.25f * k, 1e-4);
  EXPECT_NEAR(glow->hdrEmissiveColour[2], 2.0f * k, 1e-4);
  // The getter reads the lighting model at each call, so the loaded record needs no reload to
  // switch. The comparison is of pointers: the getter hands out the record's own array.
  core::gConfig().setConfigInt(cfg::kLightingModel, 1);
  EXPECT_EQ(textureEmissiveColor(glow), glow->hdrEmissiveColour);
}

TEST_F(TextureManagerTest, InfoFileKeysSetTheRecordAndLaterLinesWin) {
  // Many keys carry values outside their range on purpose, to show what is stored instead. The
  // comment line and the blank line must pass silently, as the test expects a single box.
  TextureRecord* r = loaded("keys.tex",
                            "// every kind of value\n"
                            "umeters=2\numeters=3.5\nvpack=0\nupack=4\nphongexponent=0.2\nreflectivity=-1\n"
                            "cornershade=0.5,0.25,0.125\nDoNotFlip=0\nwangtile=1\nusnap=7\ndirtumeters=0\n"
                            "normalMapAmplitude=0.5\nw=0\nterrain=2\nnoDownSampleNormalMap=1\ntype=Particle\n"
                            "format=X565\nshader=doubleSided\nmiplevels=0\nbpp=24\n\n");
  // The key appears twice, with 2 and then 3.5, and the later line replaces the earlier one.
  EXPECT_FLOAT_EQ(r->metersU, 3.5f);
  // A vpack of 0 becomes 1, which keeps the cell count usable as a divisor.
  EXPECT_EQ(r->cellsDown, 1);
  EXPECT_EQ(r->cellsAcross, 4);
  // Values below the range are raised and not refused: 0.2 is stored as 1 here, and a reflectivity
  // of -1 as 0 on the next line.
  EXPECT_FLOAT_EQ(r->phongExponent, 1.0f);
  EXPECT_FLOAT_EQ(r->reflectivity, 0.0f);
  EXPECT_FLOAT_EQ(r->cornerShade[2], 0.125f);
  EXPECT_EQ(r->doNotFlip, 0);
  EXPECT_EQ(r->wangTileAtlas, 1);
  EXPECT_EQ(r->snapU, 7);
  // A zero length is replaced by 1 without a message; w=0 is treated the same way below, while an
  // amplitude of 0.5 is stored as 10.
  EXPECT_FLOAT_EQ(r->dirtMetersU, 1.0f);
  EXPECT_FLOAT_EQ(r->normalMapAmplitude, 10.0f);
  EXPECT_FLOAT_EQ(r->wValue, 1.0f);
  // The value is a flag, so 2 is stored as 1.
  EXPECT_EQ(r->terrain, 1);
  // The key is worded as a negative and the field as a positive, so 1 in the file clears the
  // field.
  EXPECT_EQ(r->downsampleNormalMap, 0);
  EXPECT_EQ(r->surfaceType, 10);
  EXPECT_EQ(r->plainLayer, 1);
  EXPECT_EQ(r->pixelFormatCode, 1);
  EXPECT_EQ(r->shaderKind, 7);
  // Zero levels in the file becomes one level. A negative number is handled differently and gives
  // 0, as the alpha mode test shows.
  EXPECT_EQ(r->mipLevels, 1);
  EXPECT_EQ(r->bitsPerPixel, 32);
  EXPECT_EQ(r->alphaMode, 0) << "neither alphaMode nor alphabits";
  // Of all the odd values only bpp=24 is reported. It is still replaced by 32, so the texture
  // remains usable.
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Invalid bpp in keys.tex"});
}

TEST_F(TextureManagerTest, AlphaModesByPrefixAndByAlphaBits) {
  struct Case {
    const char* lines;
    int32_t mode;
  };
  // Names are matched by prefix and without case. "addition" counts as the add mode, so the longer
  // add2 has to be told apart from it first. An alphaMode line beats alphabits in either order;
  // alphabits alone gives 2 for one bit and 3 for four.
  const Case cases[] = {
      {"alphaMode=firework\n", 5},
      {"alphaMode=add2\n", 8},
      {"alphaMode=addition\n", 4},
      {"alphaMode=TEST\n", 2},
      {"alphabits=1\nalphaMode=blend\n", 3},
      {"alphaMode=none\nalphabits=8\n", 1},
      {"alphabits=4\n", 3},
      {"alphabits=1\n", 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // The running number gives each case its own file and record; a shared name would return the
    // record loaded for the first case.
    EXPECT_EQ(loaded("mode" + std::to_string(n++) + ".tex", c.lines)->alphaMode, c.mode);
  }
  EXPECT_TRUE(system.boxes.empty());
  // The UI type alone sets several fields that would otherwise need their own keys: blending, a
  // single mip level, 8 alpha bits and the interface flag.
  TextureRecord* ui = loaded("ui.tex", "type=UI\n");
  EXPECT_EQ(ui->alphaMode, 3);
  EXPECT_EQ(ui->mipLevels, 1);
  EXPECT_EQ(ui->alphaBits, 8);
  EXPECT_EQ(ui->interface, 1);
  EXPECT_EQ(currentGlossTexture(ui), -1);
  TextureRecord* chain = loaded("chain.tex", "miplevels=-3\n");
  EXPECT_EQ(chain->mipLevels, 0);
}

TEST_F(TextureManagerTest, BadLinesAreReportedAndReadingGoesOn) {
  // The space before the equals sign stays part of the key, so "texture " matches nothing. The two
  // frame counts, 1 and 65, are out of range and drop to 0 without a box. The valid umeters at the
  // end proves that reading went on past the bad lines.
  TextureRecord* r = loaded("bad.tex",
                            "texture = default.dds\nno equals sign\nanimations=1\nglossAnimations=65\n"
                            "alphaMode=sideways\nalphabits=3\numeters=2\n");
  EXPECT_EQ(boxTexts(),
            (std::vector<std::string>{"Invalid line <texture > in bad.tex",
                                      "Error - malformed config entry <no equals sign> in <bad.tex>",
                                      "Invalid alpha mode in bad.tex", "Invalid number of alpha bits in bad.tex"}));
  EXPECT_EQ(r->frameCounts[0], 0);
  EXPECT_EQ(r->frameCounts[2], 0);
  // An unknown mode falls back to 1, the same value that alphaMode=none gives.
  EXPECT_EQ(r->alphaMode, 1);
  EXPECT_FLOAT_EQ(r->metersU, 2.0f);
  system.boxes.clear();

  TextureRecord* missing = manager.textureAt(manager.acquireTexture(u"nothere.tex", 0, 0));
  ensureTextureLoaded(missing);
  // The file system names the missing file first.
  ASSERT_EQ(system.boxes.size(), 2u);
  EXPECT_EQ(boxTexts()[1], "Can't find texture info <nothere.tex> - using default instead");
  EXPECT_EQ(topLevel(missing->imageTexture).width, 8u) << "default.tex names default.dds";
}

TEST_F(TextureManagerTest, RecordsNamingOneFileShareItsDeviceTexture) {
  writeDds("texturesEntity/shared.dds", solid(4, 4, 0xFF00FF00), D3DFMT_DXT1);
  TextureRecord* a = loaded("a.tex", "texture=shared.dds\n");
  // The file name differs only in case, and the device texture is still shared.
  TextureRecord* b = loaded("b.tex", "texture=SHARED.dds\n");
  ASSERT_NE(a->imageTexture, -1);
  EXPECT_EQ(a->imageTexture, b->imageTexture);
  EXPECT_EQ(entry(a->imageTexture)->references, 2);
  // The id is copied because record a is gone after the release and must not be read again.
  const DeviceTextureId id = a->imageTexture;
  TextureHandle handle = a->handle;
  manager.releaseTexture(&handle);
  ASSERT_NE(entry(id), nullptr);
  EXPECT_EQ(entry(id)->references, 1);
  // Releasing -1 does nothing, so callers need not check for a missing texture first.
  DeviceTextureId none = -1;
  renderer->releaseDeviceTexture(&none);
  EXPECT_EQ(none, -1);
}

TEST_F(TextureManagerTest, AFailedImageIsLoggedOnceAndTriedAgainOnlyByAReload) {
  std::ofstream(game + "/texturesEntity/picture.tga") << "not a dds";
  // With default.dds gone, no fallback image can hide the failed load.
  std::filesystem::remove(game + "/texturesEntity/default.dds");
  TextureRecord* r = loaded("picture.tex", "texture=picture.tga\n");
  EXPECT_EQ(r->imageTexture, -1);
  EXPECT_TRUE(system.boxes.empty()) << "a file that is not DDS is refused without a message";
  // Both calls are uses that would load an unloaded record. The log still holds one error line
  // after them, so the failure is remembered and the file is not opened again on every frame.
  textureAlphaMode(r);
  currentFrameTexture(r);
  EXPECT_EQ(occurrences("error - failed to load texture 'picture.tex'"), 1u);
  // The fallback image is back and the info file now names a missing image, so a successful reload
  // proves that both were read anew.
  writeDds("texturesEntity/default.dds", solid(8, 8, 0xFF804020), D3DFMT_A8R8G8B8);
  writeTex("picture.tex", "texture=missing.dds\n");
  manager.reloadAllTextures(false);
  EXPECT_NE(r->imageTexture, -1) << "the reload reads the file again and falls back to default.dds";
  EXPECT_EQ(occurrences("error - failed to load texture 'picture.tex'"), 1u);
}

TEST_F(TextureManagerTest, TheFormatFollowsForce16BitAndTheFormatKey) {
  writeDds("texturesEntity/argb.dds", solid(4, 4, 0xFF102030), D3DFMT_A8R8G8B8);
  writeDds("texturesEntity/rgb.dds", solid(4, 4, 0xFF102030), D3DFMT_R8G8B8);
  writeDds("texturesEntity/xrgb.dds", solid(4, 4, 0xFF102030), D3DFMT_X8R8G8B8);
  writeDds("texturesEntity/dxt.dds", solid(4, 4, 0xFF102030), D3DFMT_DXT1);
  writeDds("texturesEntity/low.dds", solid(4, 4, 0xFF102030), D3DFMT_R5G6B5);
  struct Case {
    const char* file;
    int force16;
    const char* formatKey;
    uint32_t expected;
  };
  // Forcing 16 bits turns ARGB into 4444, which keeps alpha, and formats without alpha into 565.
  // DXT1 and files already at 16 bits stay as they are. A format key outranks the setting and can
  // even unpack DXT1 to 8888; an empty key leaves the choice to the file and the setting.
  const Case cases[] = {
      {"argb.dds", 0, "", D3DFMT_A8R8G8B8},     {"argb.dds", 1, "", D3DFMT_A4R4G4B4},
      {"rgb.dds", 1, "", D3DFMT_R5G6B5},        {"xrgb.dds", 1, "", D3DFMT_R5G6B5},
      {"dxt.dds", 1, "", D3DFMT_DXT1},          {"low.dds", 1, "", D3DFMT_R5G6B5},
      {"argb.dds", 1, "8888", D3DFMT_A8R8G8B8}, {"dxt.dds", 0, "8888", D3DFMT_A8R8G8B8},
      {"argb.dds", 0, "x565", D3DFMT_R5G6B5},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " force16 " + std::to_string(c.force16) + " " + c.formatKey);
    // The format is chosen while loading, so the setting has to be in place before loaded() runs.
    core::gConfig().setConfigInt(cfg::kKForce16BitTextures, c.force16);
    // Each its own file, so that no case shares the device texture of another.
    writeDds("texturesEntity/case" + std::to_string(n) + ".dds", solid(4, 4, 0xFF102030),
             ddsmake::formatNamed(c.file == std::string("argb.dds")   ? "A8R8G8B8"
                                  : c.file == std::string("rgb.dds")  ? "R8G8B8"
                                  : c.file == std::string("xrgb.dds") ? "X8R8G8B8"
                                  : c.file == std::string("dxt.dds")  ? "DXT1"
                                                                      : "R5G6B5"));
    TextureRecord* r = loaded("case" + std::to_string(n) + ".tex",
                              "texture=case" + std::to_string(n) + ".dds\nformat=" + c.formatKey + "\n");
    ++n;
    EXPECT_EQ(topLevel(r->imageTexture).format, c.expected);
  }
}

TEST_F(TextureManagerTest, TextureQualitySkipsTopLevelsOfFilesWithAChain) {
  writeDds("texturesEntity/big.dds", solid(256, 256, 0xFF808080), D3DFMT_DXT1);
  writeDds("texturesEntity/flat.dds", solid(256, 256, 0xFF808080), D3DFMT_DXT1, 1);
  writeDds("texturesEntity/wide.dds", solid(512, 128, 0xFF808080), D3DFMT_DXT1);
  core::gConfig().setConfigInt(cfg::kTextureQuality, 0);  // 64
  struct Case {
    const char* file;
    uint32_t width, height, levels;
  };
  // The limit is 64. big.dds skips 256 and 128 and keeps the 7 levels from 64 to 1. flat.dds has
  // no smaller level to start from and stays whole. wide.dds is halved only once, because its
  // height has then reached 64; 256 down to 1 makes 9 levels.
  const Case cases[] = {{"big.dds", 64, 64, 7}, {"flat.dds", 256, 256, 1}, {"wide.dds", 256, 64, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TextureRecord* r = loaded(std::string(c.file) + ".tex", std::string("texture=") + c.file + "\n");
    const SurfaceDesc d = topLevel(r->imageTexture);
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, c.height);
    EXPECT_EQ(entry(r->imageTexture)->texture->getLevelCount(), c.levels);
    // The record carries the loaded size, not the size of the file.
    EXPECT_EQ(r->imageWidth, c.width);
  }
  EXPECT_EQ(occurrences("D3DX has unhelpfully resized big.dds down!\nOriginal(256x256)  Loaded(64x64)"), 1u);
}

TEST_F(TextureManagerTest, DamagedAndOddSizedFilesAreHandledByTheLoader) {
  std::vector<uint8_t> damaged = ddsmake::makeDds(solid(8, 8, 0xFF000000), D3DFMT_A8R8G8B8, 0);
  // The last level of the chain is one 4-byte texel, so cutting 3 bytes damages only the very end.
  // The whole file is refused all the same, without a box and without falling back to default.dds.
  damaged.resize(damaged.size() - 3);
  std::ofstream(game + "/texturesEntity/damaged.dds", std::ios::binary)
      .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
  EXPECT_EQ(loaded("damaged.tex", "texture=damaged.dds\n")->imageTexture, -1);
  EXPECT_TRUE(system.boxes.empty());

  writeDds("texturesEntity/odd.dds", solid(6, 4, 0xFFFFFFFF), D3DFMT_A8R8G8B8, 1);
  TextureRecord* odd = loaded("odd.tex", "texture=odd.dds\nupack=2\nvpack=1\n");
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error - texture <odd.dds> is not a power of 2! 6x4x1"});
  // The width of 6 is rounded up to the next power of two, while the height of 4 already is one.
  // The cell test below works on this loaded size; from the file's width, 6 / 2 = 3 would not
  // match 4.
  EXPECT_EQ(odd->imageWidth, 8u);
  EXPECT_EQ(odd->squareCells, 1) << "8 / 2 == 4 / 1";
}

TEST_F(TextureManagerTest, TheTextureListChunkHoldsTheLiveNamesAndReadsBackWithinItself) {
  const std::string path = game + "/chunk.bin";
  auto* stream = new core::FileStream();
  // The mode "w+b" opens the file for both writing and reading and leaves the bytes untranslated,
  // which the offsets below depend on.
  stream->initLooseFileStream(std::fopen(path.c_str(), "w+b"));
  const TextureHandle one = manager.acquireTexture(u"one.tex", 0, 0);
  TextureHandle gone = manager.acquireTexture(u"gone.tex", 0, 0);
  const TextureHandle two = manager.acquireTexture(u"second.tex", 0, 0);
  // Releasing the middle record leaves a gap between the live handles that the writer has to skip.
  manager.releaseTexture(&gone);
  const uint32_t recordsBefore = manager.records().count;
  ASSERT_TRUE(manager.writeTextureListChunk(stream));
  const uint32_t end = stream->fileStreamTell();
  // An 8-byte header, a 4-byte count, then for each name a 4-byte length and 2 bytes a character:
  // 8 + 4 + 18 + 24 = 54.
  EXPECT_EQ(end, 8u + 4 + (4 + 7 * 2) + (4 + 10 * 2)) << "the released record is not written";
  ASSERT_TRUE(stream->writeFileStreamU32(0xABCD1234u));  // what follows the chunk
  // A seek is needed between writing and reading on the same C stream, and it also goes back to
  // the chunk's start.
  stream->seekFileStreamTo(0);
  uint8_t bytes[16] = {};
  ASSERT_TRUE(stream->readFileStreamBlock(bytes, sizeof bytes));
  // Looking at a single byte is enough, as 54, 2 and 7 all fit in the low byte, which is stored
  // first.
  EXPECT_EQ(bytes[4], end) << "the header names the chunk's end";
  EXPECT_EQ(bytes[8], 2u) << "the count of live records";
  EXPECT_EQ(bytes[12], 7u) << "the first name's length";

  stream->seekFileStreamTo(0);
  EXPECT_TRUE(manager.readTextureListChunk(stream));
  EXPECT_EQ(stream->fileStreamTell(), end);
  uint32_t after = 0;
  ASSERT_TRUE(stream->readFileStreamU32(&after));
  EXPECT_EQ(after, 0xABCD1234u);
  EXPECT_EQ(manager.records().count, recordsBefore) << "reading leaves the handle table alone";
  ASSERT_NE(manager.textureAt(one), nullptr);
  EXPECT_EQ(platform::utf16ToUtf8(manager.textureAt(one)->name), "one.tex");
  ASSERT_NE(manager.textureAt(two), nullptr);

  struct Case {
    const char* what;
    uint32_t at;  // where the word is patched
    uint32_t value;
  };
  // Each patch breaks one rule. With a count of 3 the third name would start at 54, the chunk's
  // end. A first name of 20 characters would run from 16 to 56. An end of 4 lies inside the 8-byte
  // header.
  const Case refusals[] = {
      {"a name longer than 1,023 units", 12, 1024},
      {"a count past the chunk's end", 8, 3},
      {"a name past the chunk's end", 12, 20},
      {"an end before the header's own", 4, 4},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.what);
    uint32_t saved = 0;
    stream->seekFileStreamTo(c.at);
    ASSERT_TRUE(stream->readFileStreamU32(&saved));
    stream->seekFileStreamTo(c.at);
    stream->writeFileStreamU32(c.value);
    stream->seekFileStreamTo(0);
    EXPECT_FALSE(manager.readTextureListChunk(stream));
    EXPECT_LE(stream->fileStreamTell(), end) << "nothing read past the chunk";
    // The original word is put back so that each case meets a chunk with only its own fault.
    stream->seekFileStreamTo(c.at);
    stream->writeFileStreamU32(saved);
  }
  stream->closeFileStream();
}

}  // namespace

namespace {

TEST_F(TextureManagerTest, FormatsTheCardLacksFallBackOrRefuse) {
  struct Case {
    const char* file;
    uint32_t fileFormat;
    uint32_t expected;  // 0: refused
  };
  // The replacement keeps the kind of alpha: one bit for DXT1, four bits for DXT5, none for RGB.
  // For ARGB there is no replacement, so the image is refused without a box.
  const Case cases[] = {
      {"lackdxt1.dds", D3DFMT_DXT1, D3DFMT_A1R5G5B5},
      {"lackdxt5.dds", D3DFMT_DXT5, D3DFMT_A4R4G4B4},
      {"lackrgb.dds", D3DFMT_R8G8B8, D3DFMT_X1R5G5B5},
      {"lackargb.dds", D3DFMT_A8R8G8B8, 0},
  };
  auto& formats = d3d->script().adapters[0].textureFormats;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The format is removed before the load and inserted again after it, so each case runs on a
    // card that lacks that one format.
    formats.erase(c.fileFormat);
    writeDds(std::string("texturesEntity/") + c.file, solid(8, 8, 0xFF8040C0), c.fileFormat);
    TextureRecord* r = loaded(std::string(c.file) + ".tex", std::string("texture=") + c.file + "\n");
    if (c.expected == 0) {
      EXPECT_EQ(r->imageTexture, -1);
    } else {
      EXPECT_EQ(topLevel(r->imageTexture).format, c.expected);
    }
    formats.insert(c.fileFormat);
  }
  EXPECT_TRUE(system.boxes.empty());
}

TEST_F(TextureManagerTest, AFileLargerThanTheCardTakesTheSmallerFileBesideIt) {
  renderer->deviceCaps.maxTextureWidth = 64;
  renderer->deviceCaps.maxTextureHeight = 32;
  // The large files are black and the small one white, so the average colour tells which file was
  // read.
  writeDds("texturesEntity/brick.dds", solid(128, 128, 0xFF000000), D3DFMT_A8R8G8B8);
  writeDds("texturesEntity/brick_32.dds", solid(32, 32, 0xFFFFFFFF), D3DFMT_A8R8G8B8);
  writeDds("texturesEntity/stone.dds", solid(128, 128, 0xFF000000), D3DFMT_A8R8G8B8);
  TextureRecord* brick = loaded("brick.tex", "texture=brick.dds\n");
  EXPECT_EQ(brick->imageWidth, 32u);
  EXPECT_FLOAT_EQ(brick->averageColour[0], 1.0f) << "the smaller file's pixels";
  TextureRecord* stone = loaded("stone.tex", "texture=stone.dds\n");
  EXPECT_EQ(stone->imageWidth, 128u) << "without a smaller file the file itself is loaded";
}

}  // namespace

namespace {

TEST_F(TextureManagerTest, RegisteredDeviceTexturesAreNeverLoadedAndGoWithTheirRecord) {
  // Stands in for the renderer creating a texture: it takes the next id and stores an entry with
  // one reference. EXPECT is used because a failing ASSERT returns without a value, which a lambda
  // returning an id can't do.
  auto addEntry = [&] {
    Texture9* texture = nullptr;
    EXPECT_EQ(device->createTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    const DeviceTextureId id = ++renderer->deviceTextureCounter;
    core::setPtrArrayAt(renderer->deviceTextures, static_cast<uint32_t>(id),
                        new D3D9Renderer::DeviceTextureRecord{nullptr, texture, 1, id});
    return id;
  };
  const DeviceTextureId glyphs = addEntry();
  // The number is appended to the name. The new record takes over the entry's single reference,
  // which is why releasing the font further down also frees the glyph texture.
  TextureHandle font = manager.registerGeneratedTexture(u"fontCache", 3, glyphs);
  TextureRecord* record = manager.textureAt(font);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(std::u16string(record->name), u"fontCache3");
  EXPECT_EQ(record->generated, 1);
  EXPECT_EQ(textureAlphaMode(record), 3);
  EXPECT_EQ(record->surfaceType, 7);
  EXPECT_EQ(currentFrameTexture(record), glyphs);
  EXPECT_TRUE(system.boxes.empty()) << "no .tex file is read for it";

  const DeviceTextureId map = addEntry();
  // The name is stored without a .tex ending, so a later acquire by the plain name finds this
  // record and does not go looking for a file.
  TextureHandle wrapped = manager.registerDeviceTexture(u"worldmap", map);
  EXPECT_EQ(manager.textureAt(wrapped)->wrapped, 1);
  EXPECT_EQ(manager.acquireTexture(u"worldmap", 0, 0), wrapped) << "found by its name as given";
  const DeviceTextureId other = addEntry();
  // The record and its handle stay the same and only the texture behind them changes, so holders
  // of the handle see the new one at once.
  manager.replaceTextureSurface(manager.textureAt(wrapped), other);
  EXPECT_EQ(entry(map), nullptr) << "the replaced texture was released";
  EXPECT_EQ(currentFrameTextureOf(wrapped), other);

  manager.releaseTexture(&font);
  EXPECT_EQ(entry(glyphs), nullptr);
  // An id of -1 is accepted as well, which registers a name that has no texture yet.
  EXPECT_GT(manager.registerGeneratedTexture(u"fontCache", 4, -1), wrapped) << "handles come from the one counter";
}

}  // namespace
