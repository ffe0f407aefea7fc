// Screenshots on the recording device (numbered files, the failure boxes,
// the bounded wait), the local video memory through the DirectDraw shim and
// the overlay's adapter and resource lines.
#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <filesystem>
#include <fstream>

#include "platform/gdi/fake_glyph_source.h"
#include "platform/system/ddraw_shim.h"
#include "render/device_stats.h"
#include "render/font_cache.h"
#include "render/video_memory.h"
#include "tests/render/drawing_fixture.h"

using namespace render;
using namespace platform::d3d9;
using render_test::DrawingFixture;

namespace {

// Exercises screenshots, the video memory query and the overlay's text lines, with the device, the
// system answers and the glyphs under the tests' control. A screenshot is not taken by a direct
// call: shoot sets the request and the format on the renderer and then runs a whole frame, which
// carries the request out. The results are read from the files in the user folder, the message
// boxes, the log output and the device's call counts. Failures are injected on the device or set
// in the system's answers before the call under test.
struct Screenshots : DrawingFixture {
  std::string user() const { return platform::utf16ToUtf8(core::gGameFileSystem().userFolder()); }
  // The name is appended as it is, so the user folder's path has to end in a separator.
  bool exists(const std::string& name) const { return std::filesystem::exists(user() + name); }
  void touch(const std::string& name) const { std::ofstream(user() + name) << "x"; }
  void shoot(bool jpeg) {
    renderer->screenshotRequested = 1;
    renderer->screenshotAsJpeg = jpeg ? 1 : 0;
    int32_t status = 0;
    renderer->beginFrame(&status);
    // The frame has to succeed even in the tests where the screenshot itself fails.
    EXPECT_TRUE(renderer->endFrame());
  }
};

}  // namespace

TEST_F(Screenshots, EachKindTakesTheFirstFreeNumberOfItsExtension) {
  // These files hold a single letter and no image, so a number counts as taken by the file's
  // existence and not by its content.
  touch("screenshot0.bmp");
  touch("screenshot1.bmp");
  shoot(false);
  // The frame uses the request up, so shoot has to set it again for the next picture.
  EXPECT_EQ(renderer->screenshotRequested, 0);
  ASSERT_TRUE(exists("screenshot2.bmp")) << output();
  // Numbers are searched for each extension apart: bitmaps 0 to 2 exist by now, yet the first JPEG
  // still gets 0.
  shoot(true);
  EXPECT_TRUE(exists("screenshot0.jpg"));
  shoot(true);
  EXPECT_TRUE(exists("screenshot1.jpg"));
  // The back buffer's size, 800 x 600.
  int w = 0, h = 0, n = 0;
  // stbi_info reads the dimensions from the header without decoding the picture.
  ASSERT_TRUE(stbi_info((user() + "screenshot2.bmp").c_str(), &w, &h, &n));
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_TRUE(system.boxes.empty());
  EXPECT_EQ(output().find("d3d error"), std::string::npos) << output();
}

TEST_F(Screenshots, FailuresAreReportedAndTheFrameGoesOn) {
  struct Case {
    DeviceCall call;
    HResult result;
    std::string box, line;
  };
  const Case cases[] = {
      {DeviceCall::GetBackBuffer, D3DERR_INVALIDCALL,
       "Error getting backbuffer for screenshot D3DERR_INVALIDCALL: 0x8876086C",
       "d3d error. d3d9_renderer.cpp(904) Error 0x8876086C\n"},
      {DeviceCall::GetRenderTargetData, D3DERR_DEVICELOST,
       "Taking screenshot of backbuffer failed D3DERR_DEVICELOST: 0x88760868",
       "d3d error. d3d9_renderer.cpp(905) Error 0x88760868\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    system.boxes.clear();
    device->injectResult(c.call, c.result);
    shoot(false);
    // The whole list is compared, so a failure shows one box and no second one from a later step.
    EXPECT_EQ(testing_support::boxTexts(system), std::vector<std::string>{c.box});
    EXPECT_EQ(occurrences(c.line), 1u) << output();
    EXPECT_EQ(device->presentCount() > 0, true);  // presented all the same
  }
  // Both failures come before a file is written, so neither leaves an empty picture that would use
  // up number 0.
  EXPECT_FALSE(exists("screenshot0.bmp"));
}

TEST_F(Screenshots, TheWaitForTheGraphicsProcessorIsBounded) {
  // Finished after three reads: two sleeps of 10 ms.
  device->script().queryReadsToComplete = 3;
  shoot(false);
  EXPECT_EQ(device->calls(DeviceCall::QueryGetData), 3u);
  EXPECT_EQ(system.sleptMilliseconds, 20u);
  // A failing read ends the wait; the screenshot is still taken.
  device->injectResult(DeviceCall::QueryGetData, D3DERR_DEVICELOST);
  shoot(false);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(902) Error 0x88760868\n"), 1u) << output();
  // The first shot took number 0, so this one is number 1.
  EXPECT_TRUE(exists("screenshot1.bmp"));
  // A query that never finishes gives up after two seconds of reads.
  device->clearRecords();
  // This counter belongs to the system and not to the device's records, so it is zeroed by hand.
  system.sleptMilliseconds = 0;
  device->script().queryReadsToComplete = 1000000;
  shoot(false);
  EXPECT_EQ(device->calls(DeviceCall::QueryGetData), 200u);
  // Sleeps fall between reads and not after the last one: 200 reads make 199 sleeps of 10 ms, 1990
  // in all.
  EXPECT_EQ(system.sleptMilliseconds, 1990u);
  // The line carries no error code, because no call failed; the wait only ran out of reads.
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(903)\n"), 1u) << output();
  EXPECT_TRUE(exists("screenshot2.bmp"));
}

TEST_F(Screenshots, LocalVideoMemoryComesFromTheDirectDrawShim) {
  system.answers().localVideoMemory = 128u << 20;
  EXPECT_EQ(queryLocalVideoMemory(), 128u << 20);
  struct Case {
    const char* name;
    void (*setup)(platform::WindowsAnswers&);
    std::string line;
  };
  // Each case breaks one step of the query, in the order in which the steps depend on each other:
  // load the library, find the export, create the object, ask for the memory. Each step has a log
  // line of its own.
  const Case cases[] = {
      {"no library", [](platform::WindowsAnswers& a) { a.modules[u"ddraw.dll"].present = false; },
       "d3d error. d3d9_renderer.cpp(906)\n"},
      {"no export", [](platform::WindowsAnswers& a) { a.modules[u"ddraw.dll"].exports.clear(); },
       "d3d error. d3d9_renderer.cpp(907)\n"},
      {"no object", [](platform::WindowsAnswers& a) { a.directDrawCreateResult = platform::E_FAIL; },
       "d3d error. d3d9_renderer.cpp(908) Error 0x80004005\n"},
      {"no answer", [](platform::WindowsAnswers& a) { a.availableVidMemResult = E_INVALIDARG; },
       "d3d error. d3d9_renderer.cpp(909) Error 0x80070057\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh answers undo the break of the case before, so one step alone fails.
    system.answers() = platform::WindowsAnswers();
    c.setup(system.answers());
    // The result is 0 whichever step failed; only the log line tells the cases apart.
    EXPECT_EQ(queryLocalVideoMemory(), 0u);
    EXPECT_EQ(occurrences(c.line), 1u) << output();
  }
  // Asked for any other memory than local video memory, the shim knows none.
  system.answers() = platform::WindowsAnswers();
  void* made = nullptr;
  ASSERT_EQ(platform::builtinDirectDrawCreateEx(nullptr, &made, nullptr, nullptr), platform::S_OK);
  auto* directDraw = static_cast<platform::DirectDraw7*>(made);
  platform::DDSCaps2 caps;
  caps.caps = platform::DDSCAPS_VIDEOMEMORY;
  // Starts at 1, so the 0 expected below must have been written by the call, which still reports
  // success.
  uint32_t total = 1;
  EXPECT_EQ(directDraw->getAvailableVidMem(&caps, &total, nullptr), platform::S_OK);
  EXPECT_EQ(total, 0u);
  // Creation handed out a reference that the test owns and has to give back.
  directDraw->release();
  EXPECT_GT(platform::detectedLocalVideoMemory(), 0u);
}

TEST_F(Screenshots, AdapterLinesShowTheIdentifierAndTheControlPanelAnswers) {
  AdapterIdentifier id;
  std::strcpy(id.driver, "gl_backing.so");
  std::strcpy(id.description, "Software Rasteriser");
  const int32_t absent[6] = {-1, -1, -1, -1, -1, -1};
  const int32_t agp[6] = {4, 8, 256, 128, 1, 0};
  const int32_t pci[6] = {1, 1, 2, 3, 4, 5};
  char16_t line[kAdapterLineSize];
  // This helper and the one for the resource lines share one buffer and return a copy, so a result
  // survives the next call.
  const auto text = [&](int n, const int32_t* nv) {
    formatAdapterLine(n, id, nv, line, kAdapterLineSize);
    return platform::utf16ToUtf8(line);
  };
  EXPECT_EQ(text(0, absent), "gl_backing.so");
  EXPECT_EQ(text(1, absent), "Software Rasteriser");
  // The first answer selects a word: -1 gives UNKNOWN, 4 gives AGP and 1 gives PCI. The other five
  // are printed as numbers, so an absent one shows as -1.
  EXPECT_EQ(text(2, absent), "Mode:UNKNOWN   Rate:-1   AGP/NLVM:-1   LVM:-1   GPUs:-1   SLI:-1");
  EXPECT_EQ(text(2, agp), "Mode:AGP   Rate:8   AGP/NLVM:256   LVM:128   GPUs:1   SLI:0");
  EXPECT_EQ(text(2, pci), "Mode:PCI   Rate:1   AGP/NLVM:2   LVM:3   GPUs:4   SLI:5");

  ResourceStats s{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const auto stats = [&](int n) {
    formatResourceStatsLine(n, u"Texture", s, line, kAdapterLineSize);
    return platform::utf16ToUtf8(line);
  };
  EXPECT_EQ(stats(0), "Texture  Thrash?1  Downloaded:2  Evicts:3  CreatedInVidMem:4  LastPri:5");
  EXPECT_EQ(stats(1), "     NumUsed:6  NumUsedInVidMem:7");
  EXPECT_EQ(stats(2), "WorkingSet:8  Bytes:9  MgdObjects:10  Bytes:11");
}

TEST_F(Screenshots, TheThreeLinesAreDrawnOneUnderTheOther) {
  platform::gdi::FakeGlyphSource glyphs;
  // Installed before the fonts are created, so that they are built from the fake glyphs.
  platform::gdi::installGlyphSource(&glyphs);
  core::gConfig().setConfigInt(cfg::kWidth, 800);
  core::gConfig().setConfigInt(cfg::kHeight, 600);
  ASSERT_TRUE(gFontCache().createFonts(renderer.get()));
  std::strcpy(renderer->adapterIdentifier.driver, "drv");
  std::strcpy(renderer->adapterIdentifier.description, "desc");
  device->beginScene();
  device->clearRecords();
  const int32_t rect[4] = {10, 40, 400, 52};
  EXPECT_EQ(renderer->formatAdapterStats(rect, 30), 1);
  // One text draw a line; each line's glyphs start lower by the line height.
  ASSERT_EQ(device->draws().size(), 3u);
  std::vector<float> tops;
  for (const DrawRecord& d : device->draws()) {
    const std::vector<LitVertex> v = litVertices(d);
    ASSERT_FALSE(v.empty());
    tops.push_back(v[0].y);
  }
  const float pixel = 2.0f / 600.0f;  // clip units a pixel
  // Clip y grows upwards, so the upper line has the larger value; neighbours differ by 30 * 2 /
  // 600 = 0.1.
  EXPECT_NEAR(tops[0] - tops[1], 30 * pixel, pixel * 0.01f);
  EXPECT_NEAR(tops[1] - tops[2], 30 * pixel, pixel * 0.01f);
  // Without a rectangle the call returns 0 and draws nothing, so the 6 draws counted below are
  // three adapter lines and three resource lines.
  EXPECT_EQ(renderer->formatAdapterStats(nullptr, 30), 0);
  ResourceStats stats;
  EXPECT_EQ(drawResourceStats(rect, u"Texture", stats, 30), 1);
  EXPECT_EQ(device->draws().size(), 6u);
  gFontCache().releaseFonts();
  // The glyph source is a local of this test, so it is uninstalled before it is destroyed, and
  // after the fonts are released.
  platform::gdi::installGlyphSource(nullptr);
}
