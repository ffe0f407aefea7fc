// First-start performance detection: the preset rows, the report, the
// working window's centring, and whole runs in child processes over the
// recording system, window and graphics layers.
#include "app/performance_detection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "platform/window/headless_window_layer.h"
#include "tests/support/child_process.h"

using platform::HeadlessSystem;
using platform::HeadlessWindowLayer;

namespace {

// The neighbouring sizes pin the edges of the rows: a new row starts at 6, 10, 20 and 34 MB, so 5,
// 9, 19 and 33 must still give the row below.
TEST(PerformancePreset, VideoMemoryAndShaderKindChooseTheRow) {
  struct Case {
    uint32_t megabytes;
    bool software;
    int terrain, texture, lights, width, height, bpp;
    // The texts are checked apart from the numbers because one number can have two names: texture
    // 2 reads "Medium" at 10 to 19 MB and "Medium High" at 20 to 33 MB.
    const char *dungeonText, *textureText, *lightsText;
  } cases[] = {
      {0, false, 0, 0, 0, 640, 480, 16, "Low", "Low", "One"},
      {5, false, 0, 0, 0, 640, 480, 16, "Low", "Low", "One"},
      {6, false, 0, 1, 0, 640, 480, 16, "Low", "Medium Low", "One"},
      {9, false, 0, 1, 0, 640, 480, 16, "Low", "Medium Low", "One"},
      {10, false, 0, 2, 0, 640, 480, 16, "Low", "Medium", "One"},
      {19, false, 0, 2, 0, 640, 480, 16, "Low", "Medium", "One"},
      {20, false, 1, 2, 4, 800, 600, 32, "Medium", "Medium High", "Few"},
      {32, false, 1, 2, 4, 800, 600, 32, "Medium", "Medium High", "Few"},
      {33, false, 1, 2, 4, 800, 600, 32, "Medium", "Medium High", "Few"},
      {34, false, 2, 3, 16, 1024, 768, 32, "High", "High", "Max"},
      {4096, false, 2, 3, 16, 1024, 768, 32, "High", "High", "Max"},
      // Software shaders: dungeon and lights at their lowest, the rest kept.
      {64, true, 0, 3, 0, 1024, 768, 32, "Low", "High", "One"},
      {20, true, 0, 2, 0, 800, 600, 32, "Low", "Medium High", "One"},
      {8, true, 0, 1, 0, 640, 480, 16, "Low", "Medium Low", "One"},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since the checks below share the same source lines for
    // the whole table.
    SCOPED_TRACE(::testing::Message() << c.megabytes << " MB, software " << c.software);
    const app::PerformancePreset p = app::choosePerformancePreset(c.megabytes, c.software);
    EXPECT_EQ(p.terrainQuality, c.terrain);
    EXPECT_EQ(p.textureQuality, c.texture);
    EXPECT_EQ(p.lightCount, c.lights);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.bitsPerPixel, c.bpp);
    EXPECT_EQ(platform::utf16ToUtf8(p.dungeonText), c.dungeonText);
    EXPECT_EQ(platform::utf16ToUtf8(p.textureText), c.textureText);
    EXPECT_EQ(platform::utf16ToUtf8(p.lightsText), c.lightsText);
  }
}

// The sizes and the clock are passed in, not probed, so the report can be compared whole. The 32
// MB preset supplies the Medium settings and the 800x600 display line.
TEST(PerformanceReport, TellsTheChoiceAndWhatItWasBasedOn) {
  char16_t text[1024];
  app::formatPerformanceReport(text, 1024, app::choosePerformancePreset(32, false), 2400, 2047, 32, false);
  EXPECT_EQ(platform::utf16ToUtf8(text),
            "Chosen game settings:\nDungeon quality: Medium\nTexture quality: Medium High\nDynamic lights: Few\n"
            "Display: 800x600, 32 bpp\n\nBased on the following system information:\nCPU: about 2400 MHz\n"
            "System Memory: about 2047 MB\nVideo Memory: about 32 MB\nDirect3D Shader: Hardware\n\n"
            "You can change these settings at any time by using the Options menu.");
  // Forty units hold 39 characters and the terminator. The heading line takes 22 and "Dungeon
  // quality: " takes 17, so the cut falls just before "Low".
  char16_t small[40];
  app::formatPerformanceReport(small, 40, app::choosePerformancePreset(64, true), 1, 2, 3, true);
  EXPECT_EQ(platform::utf16ToUtf8(small), std::string("Chosen game settings:\nDungeon quality: Low").substr(0, 39));
}

// Leaves every message to the default handling, so a window of this class has no behaviour of its
// own that could move it.
intptr_t plainProc(platform::WindowHandle w, uint32_t m, uintptr_t wp, intptr_t lp) {
  return platform::win().defWindowProc(w, m, wp, lp);
}

// With a parent the position is the parent's corner plus half the difference in size; without one,
// the screen takes the parent's place. The halves use C++ integer division, so for a 400 wide
// dialog over a 301 wide parent -99 / 2 is -49, where an arithmetic shift would give -50.
TEST(CentreDialogProc, CentresOverTheParentWithIntegerHalves) {
  HeadlessWindowLayer layer;
  layer.install();
  layer.screen = {0, 0, 1281, 1025};
  platform::WindowClass c;
  c.className = u"plain";
  c.proc = &plainProc;
  ASSERT_NE(layer.registerClass(c), 0);
  // The corner at 11, 7 is away from the origin, so a result that left out the parent's position
  // would fail.
  const auto parent = layer.createWindowEx(0, u"plain", u"parent", platform::WS_POPUP, 11, 7, 301, 200, nullptr,
                                           nullptr, nullptr, nullptr);
  struct Case {
    platform::WindowHandle parent;
    int32_t width, height;
    int32_t left, top;
  } cases[] = {
      {nullptr, 285, 179, (1281 - 285) / 2, (1025 - 179) / 2},  // the desktop: 498, 423
      {parent, 100, 51, 11 + 100, 7 + 74},                      // (301 - 100) / 2 = 100, (200 - 51) / 2 = 74
      {parent, 101, 50, 11 + 100, 7 + 75},
      {parent, 400, 301, 11 - 49, 7 - 50},  // larger than the parent: halves toward zero
  };
  for (const Case& k : cases) {
    // The dialog starts at 3, 3, which is no row's expected position, so a dialog that stays where
    // it was created fails.
    const auto dialog = layer.createWindowEx(0, u"plain", u"dialog", platform::WS_POPUP, 3, 3, k.width, k.height,
                                             k.parent, nullptr, nullptr, nullptr);
    // A message other than the initial one returns 0, meaning not handled; WM_INITDIALOG returns
    // 1. The position is read only after both calls.
    EXPECT_EQ(app::centreDialogProc(dialog, platform::WM_SIZE, 0, 0), 0);
    EXPECT_EQ(app::centreDialogProc(dialog, platform::WM_INITDIALOG, 0, 0), 1);
    platform::Rect r{};
    layer.getWindowRect(dialog, &r);
    EXPECT_EQ(r.left, k.left) << k.width;
    EXPECT_EQ(r.top, k.top) << k.height;
    EXPECT_EQ(r.right - r.left, k.width) << "size unchanged";
    EXPECT_EQ(r.bottom - r.top, k.height);
    // Each row creates its own dialog, so no moved window is carried over into the next row.
    layer.destroyWindow(dialog);
  }
}

// ---- whole runs ----

uint32_t gShaderVersion = 0;
// Shared with the recording object that fakeCreate returns, and replaced at the next creation.
std::shared_ptr<platform::d3d9::Direct3DScript> gScript;

// Takes the place of the library's Direct3DCreate9 export. A wrong SDK version gives null, which
// the detection reports as a failed creation, so the normal runs also check the version it passes.
// The shader version is read at the call, so a case may still change it in its setup.
platform::d3d9::Direct3D9* fakeCreate(uint32_t sdk) {
  if (sdk != platform::d3d9::D3D_SDK_VERSION) return nullptr;
  gScript = std::make_shared<platform::d3d9::Direct3DScript>();
  gScript->adapters[0].caps.vertexShaderVersion = gShaderVersion;
  return new platform::d3d9::RecordingDirect3D(gScript);
}
// Here the library and its export are both found, and creation alone fails, whatever the SDK
// version.
platform::d3d9::Direct3D9* failingCreate(uint32_t) { return nullptr; }

// What the parent learns of a run: the exit code and printed text, and the configuration left on
// disk. savedConfig stays empty when no file was written.
struct DetectionRun {
  testing_support::ChildResult result;
  std::string savedConfig;
};

constexpr char16_t kProcessorKey[] = u"hardware\\description\\system\\centralprocessor\\0";

// Runs the detection in a child with a game folder holding `gameConfig`;
// the child prints its boxes, window calls, settings and time slept.
DetectionRun detect(const std::string& gameConfig, const std::function<void(HeadlessSystem&)>& setup) {
  // Separate folders keep the configuration the game starts with apart from the one it saves, so
  // finding a file under the documents folder proves that a save took place.
  const std::string game = testing_support::makeTempFolder("perf-game");
  const std::string documents = testing_support::makeTempFolder("perf-docs");
  testing_support::writeWholeFile(game + "/config/game.cfg", gameConfig);
  DetectionRun run;
  // The run changes process-wide state: the installed layers, the configuration and the shader
  // version. In a child those changes end with the process, and each run starts afresh. Results
  // can't come back through captured variables, hence the printed lines.
  run.result = testing_support::runInChild([&] {
    HeadlessSystem s;
    s.moduleFileName = platform::utf8ToUtf16(game + "/velmorrow");
    s.documentsFolder = platform::utf8ToUtf16(documents);
    // These are the defaults of a run: a readable 2400 MHz clock, a working Direct3D library and
    // shaders 2.0. A case overrides just the part it is about.
    s.answers().registry[kProcessorKey][u"~mhz"] = 2400u;
    s.answers().modules[u"d3d9.dll"].exports["Direct3DCreate9"] = reinterpret_cast<void*>(&fakeCreate);
    gShaderVersion = platform::d3d9::D3DVS_VERSION(2, 0);
    // Must follow the defaults, or they would overwrite the case's changes, and comes before the
    // system is installed and the detection starts.
    setup(s);
    s.install();
    HeadlessWindowLayer windows;
    windows.install();
    // The exit codes 3 and 4 tell which preparation failed before the detection began; a finished
    // run returns 0.
    if (!core::gGameFileSystem().findUserFolder(core::kProductName)) return 3;
    if (!core::gConfig().loadConfig("", u"game.cfg")) return 4;
    app::detectPerformanceSettings();
    // Output is grouped: window calls first, then boxes, then the settings. Offsets in the text
    // therefore show the order within a group, not between a window call and a box.
    for (const auto& call : windows.calls) std::fprintf(stderr, "WINDOW %s\n", call.c_str());
    // The closing bracket comes right before the text, so a search for "]" plus a message matches
    // only where a box text begins.
    for (const auto& b : s.boxes) {
      std::fprintf(stderr, "BOX[%s|%u|%s]%s\n", platform::utf16ToUtf8(b.caption).c_str(), b.type,
                   b.owner == platform::WindowLayer::getDesktopWindow() ? "desktop" : "other",
                   platform::utf16ToUtf8(b.text).c_str());
    }
    const auto& c = core::gConfig();
    // Read from the configuration in memory; the saved file is checked separately. The tests match
    // parts of this line literally, so its order and spacing can't change without them.
    std::fprintf(stderr, "SET terrain=%d texture=%d lights=%d mode=%dx%dx%d format=%d perf=%d slept=%u\n",
                 c.getConfigInt(cfg::kTerrainQuality), c.getConfigInt(cfg::kTextureQuality),
                 c.getConfigInt(cfg::kLightCount), c.getConfigInt(cfg::kWidth), c.getConfigInt(cfg::kHeight),
                 c.getConfigInt(cfg::kBPP), c.getConfigInt(cfg::kD3DFormat), c.getConfigInt(cfg::kPerfInitialized),
                 s.sleptMilliseconds);
    std::fprintf(stderr, "DEBUG %s\n", platform::utf16ToUtf8(s.debugOutput).c_str());
    return 0;
  });
  // Has to be read before the folders are removed below. The folder name must agree with
  // core::kProductName, which the child used to find its user folder.
  const std::string saved = documents + "/Velmorrow/game.cfg";
  if (std::filesystem::exists(saved)) run.savedConfig = testing_support::readWholeFile(saved);
  testing_support::removeFolder(game);
  testing_support::removeFolder(documents);
  return run;
}

// A plain search for part of the output. End the text with a newline when the last value matters:
// "slept=0" alone can't tell where the number stops, while "slept=0\n" can.
bool has(const DetectionRun& r, const std::string& text) {
  return r.result.errorOutput.find(text) != std::string::npos;
}

TEST(PerformanceDetection, ChoosesWritesAndReports) {
  // The starting width differs from the preset's 1024, so both the settings line and the saved
  // file show that an existing value is replaced.
  const DetectionRun r = detect("Width=1280\n", [](HeadlessSystem&) {});
  ASSERT_EQ(r.result.exitCode, 0) << r.result.errorOutput;
  // 64 MB (the stand-in) and hardware shaders 2.0.
  EXPECT_TRUE(has(r, "SET terrain=2 texture=3 lights=16 mode=1024x768x32 format=22 perf=2 slept=0\n"))
      << r.result.errorOutput;
  EXPECT_TRUE(has(r, "BOX[Velmorrow|64|desktop]Chosen game settings:\nDungeon quality: High\n"))
      << r.result.errorOutput;
  EXPECT_TRUE(has(r, "CPU: about 2400 MHz\n"));
  // 64 times 1 048 576 is 67 108 864 bytes, or 67 in millions, and so the report says 67 MB.
  // Either figure is in the top row, which starts at 34.
  EXPECT_TRUE(has(r, "Video Memory: about 67 MB\nDirect3D Shader: Hardware\n"));
  EXPECT_NE(r.savedConfig.find("PerfInitialized=2\n"), std::string::npos) << r.savedConfig;
  EXPECT_NE(r.savedConfig.find("Width=1024\n"), std::string::npos) << r.savedConfig;

  // The working window: the dialog with its text, shown, then gone before the report.
  const std::string& out = r.result.errorOutput;
  const size_t created = out.find("WINDOW create Velmorrow");
  const size_t text = out.find(
      "WINDOW text 1027 Determining optimal performance settings.\nThis could take a few "
      "seconds.\n");
  const size_t shown = out.find("WINDOW show 1");
  const size_t destroyed = out.find("WINDOW destroy Velmorrow");
  // A text that isn't found gives npos, the largest size_t. The rising chain below, with the last
  // check that destroyed is not npos, therefore also proves that text and shown were found.
  ASSERT_NE(created, std::string::npos) << out;
  EXPECT_LT(created, text);
  EXPECT_LT(text, shown);
  EXPECT_LT(shown, destroyed);
  EXPECT_NE(destroyed, std::string::npos);
}

// Vertex shader 1.1 is the lowest version here that counts as hardware. A failed probe doesn't
// stop the detection: it shows its error box, falls back to software, and still ends in a report
// and settings.
TEST(PerformanceDetection, ShaderProbeOutcomes) {
  struct Case {
    const char* name;
    std::function<void(HeadlessSystem&)> setup;
    // Null leaves the boxes unchecked; it doesn't assert that none appeared.
    const char* errorBox;  // or null
    const char* shader;
  } cases[] = {
      {"vertex shader 1.1", [](HeadlessSystem&) { gShaderVersion = platform::d3d9::D3DVS_VERSION(1, 1); }, nullptr,
       "Hardware"},
      {"vertex shader 1.0", [](HeadlessSystem&) { gShaderVersion = platform::d3d9::D3DVS_VERSION(1, 0); }, nullptr,
       "Software"},
      {"no d3d9.dll", [](HeadlessSystem& s) { s.answers().modules[u"d3d9.dll"].present = false; },
       "Error - Can't load d3d9.dll.  DirectX 9 is not installed", "Software"},
      {"no export", [](HeadlessSystem& s) { s.answers().modules[u"d3d9.dll"].exports.clear(); },
       "Error - Can't find Direct3DCreate9 function!", "Software"},
      {"creation fails",
       [](HeadlessSystem& s) {
         s.answers().modules[u"d3d9.dll"].exports["Direct3DCreate9"] = reinterpret_cast<void*>(&failingCreate);
       },
       "Error - Direct3DCreate9 failed!", "Software"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DetectionRun r = detect("", c.setup);
    ASSERT_EQ(r.result.exitCode, 0) << r.result.errorOutput;
    EXPECT_TRUE(has(r, std::string("Direct3D Shader: ") + c.shader + "\n")) << r.result.errorOutput;
    if (c.errorBox) {
      EXPECT_TRUE(has(r, std::string("]") + c.errorBox + "\n")) << r.result.errorOutput;
    }
    // Memory is the same in all these runs, so the texture quality and display mode stay those of
    // the top row, and only terrain and lights drop to 0.
    const bool software = std::string(c.shader) == "Software";
    EXPECT_TRUE(has(r, software ? "SET terrain=0 texture=3 lights=0 mode=1024x768x32"
                                : "SET terrain=2 texture=3 lights=16 mode=1024x768x32"))
        << r.result.errorOutput;
  }
}

TEST(PerformanceDetection, ProcessorClock) {
  // A clock of 0 (procfs without one) or the 9x family: measured over five
  // seconds of time-stamp counter, 1 800 000 ticks a millisecond here.
  for (bool win9x : {false, true}) {
    SCOPED_TRACE(win9x ? "9x" : "NT");
    const DetectionRun r = detect("", [&](HeadlessSystem& s) {
      // 1 800 000 ticks a millisecond are 1 800 000 000 a second, which is 1800 MHz.
      s.timeStampTicksPerMillisecond = 1800000;
      if (win9x) {
        s.answers().version.platformId = platform::VER_PLATFORM_WIN32_WINDOWS;
        core::isWin9x = 1;
        // The key is removed to show that the 9x family does without it; on the NT family the same
        // loss ends the detection, as tested below.
        s.answers().registry.erase(kProcessorKey);
      } else {
        // The value can be read but is 0, which leads to measuring. A missing value takes the
        // other path, tested below.
        s.answers().registry[kProcessorKey][u"~mhz"] = 0u;
      }
    });
    EXPECT_TRUE(has(r, "CPU: about 1800 MHz\n")) << r.result.errorOutput;
    EXPECT_TRUE(has(r, "info: Calculated CPU speed 1800.000000")) << r.result.errorOutput;
    // With a usable registry clock the run sleeps 0 ms, so all 5100 ms belong to measuring: the
    // five seconds and 100 ms more.
    EXPECT_TRUE(has(r, "perf=2 slept=5100\n")) << r.result.errorOutput;
  }

  // An unreadable key or value on the NT family: nothing changes, and the
  // detection runs again next time.
  for (bool keyGone : {true, false}) {
    SCOPED_TRACE(keyGone ? "no key" : "no value");
    // Each value differs from what this machine's preset would set (2, 3, 16 and 1024), so a
    // partly applied preset would show.
    const std::string settings = "terrainQuality=1\ntextureQuality=1\nLightCount=4\nWidth=1280\n";
    const DetectionRun r = detect(settings, [&](HeadlessSystem& s) {
      if (keyGone) {
        s.answers().registry.erase(kProcessorKey);
      } else {
        // The key still exists but holds no values, so opening it works and reading the clock
        // fails.
        s.answers().registry[kProcessorKey].clear();
      }
    });
    EXPECT_TRUE(has(r, "SET terrain=1 texture=1 lights=4 mode=1280x")) << r.result.errorOutput;
    // The mark stays 0, and since only 2 counts as done, the next start tries again.
    EXPECT_TRUE(has(r, "perf=0 slept=0\n")) << r.result.errorOutput;
    EXPECT_FALSE(has(r, "BOX[")) << r.result.errorOutput;
    EXPECT_TRUE(has(r, "WINDOW destroy Velmorrow")) << "the working window is closed";
    EXPECT_EQ(r.savedConfig, "");
  }
}

// A stored 2 skips everything, the working window included. A stored 1 counts as not done: the
// whole detection runs and raises the mark to 2.
TEST(PerformanceDetection, OnlyTwoMeansDone) {
  DetectionRun r = detect("PerfInitialized=2\n", [](HeadlessSystem&) {});
  EXPECT_FALSE(has(r, "WINDOW create")) << r.result.errorOutput;
  EXPECT_FALSE(has(r, "BOX["));
  r = detect("PerfInitialized=1\n", [](HeadlessSystem&) {});
  EXPECT_TRUE(has(r, "BOX[Velmorrow|64|desktop]Chosen game settings:")) << r.result.errorOutput;
  EXPECT_TRUE(has(r, "perf=2"));
}

}  // namespace
