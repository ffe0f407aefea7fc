// Loading Direct3D and the creation, reset, release and re-creation of the
// device, over the recording backing: the creation table (desktop depth and
// format, mode choice, depth format, vertex processing, the second try) with
// its log lines, boxes and the set-up of a new device.
#include <gtest/gtest.h>

#include "render/compat_file.h"
#include "render/d3d9_renderer.h"
#include "render/font_cache.h"
#include "tests/render/device_fixture.h"

using namespace render;
using namespace platform::d3d9;
using render_test::DeviceFixture;

namespace {

using DirectXLoading = DeviceFixture;
using DeviceCreation = DeviceFixture;
using DeviceLife = DeviceFixture;

// The display settings live in the global config, and createDevice writes its decisions back
// there. setKey puts in what is asked for, and key reads what was settled on.
void setKey(uint32_t id, int32_t value) { core::gConfig().setConfigInt(id, value); }
int32_t key(uint32_t id) { return core::gConfig().getConfigInt(id); }

}  // namespace

TEST_F(DirectXLoading, LoadsThroughTheSystemLayerAndReadsTheAdapter) {
  adapter().identifier.vendorId = 0x10DE;
  D3D9Renderer r;
  ASSERT_TRUE(r.loadDirect3D()) << output();
  EXPECT_EQ(r.direct3D, backing.last);
  EXPECT_EQ(r.adapterIdentifier.vendorId, 0x10DEu);
  EXPECT_EQ(r.compatFlags, 0u);
  EXPECT_EQ(r.nvInfo[0], -1);  // the control-panel library is absent
  EXPECT_EQ(r.localVideoMemory, system.answers().localVideoMemory);
  EXPECT_TRUE(system.boxes.empty()) << output();

  // A second load lets go of the first Direct3D object.
  RecordingDirect3D* first = backing.last;
  // The extra reference keeps the first object alive past the second load. A result of 0 from
  // release then means that this reference was the last, so the renderer had given up its own.
  first->addRef();
  ASSERT_TRUE(r.loadDirect3D());
  EXPECT_EQ(first->release(), 0u);

  // An adapter that cannot tell its identifier falls back to adapter 0.
  setKey(cfg::kAdapter, 3);
  EXPECT_TRUE(r.loadDirect3D());
  EXPECT_EQ(r.adapterIdentifier.vendorId, 0x10DEu);
}

TEST_F(DirectXLoading, EachFailureShowsItsBoxAndEndsTheLoad) {
  // Each case breaks the load one step further on: the library, its export, the Direct3D object,
  // the adapter's identifier. The last log line carries 0x8876086C, which is D3DERR_INVALIDCALL;
  // the others have no result code to show.
  struct Case {
    const char* name;
    void (*setup)(DeviceFixture&);
    const char* box;
    const char* line;
  } cases[] = {
      {"no library", [](DeviceFixture& f) { f.system.answers().modules[u"d3d9.dll"].present = false; },
       "Error - Can't load d3d9.dll.  DirectX 9 is not installed", "d3d error. d3d9_renderer.cpp(5)\n"},
      {"no export", [](DeviceFixture& f) { f.system.answers().modules[u"d3d9.dll"].exports.clear(); },
       "Error - Can't find Direct3DCreate9 function!", "d3d error. d3d9_renderer.cpp(6)\n"},
      {"no object", [](DeviceFixture& f) { f.backing.refuse = true; }, "Error - Direct3DCreate9 failed!",
       "d3d error. d3d9_renderer.cpp(7)\n"},
      {"no identifier", [](DeviceFixture& f) { f.backing.script->adapters.clear(); },
       "Error - Failed to get 3D hardware identifier", "d3d error. d3d9_renderer.cpp(8) Error 0x8876086C\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what the case before changed, ahead of this case's own setup. A fresh WindowsAnswers
    // brings the library and its export back, and resize(1) leaves one adapter whichever case ran
    // before.
    system.answers() = platform::WindowsAnswers();
    system.boxes.clear();
    system.debugOutput.clear();
    backing.refuse = false;
    backing.script->adapters.resize(1);
    c.setup(*this);
    D3D9Renderer r;
    EXPECT_FALSE(r.loadDirect3D());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{c.box});
    EXPECT_NE(output().find(c.line), std::string::npos) << output();
    EXPECT_FALSE(r.createDevice());  // and nothing is created without Direct3D
    EXPECT_EQ(r.device, nullptr);
  }
}

TEST_F(DirectXLoading, TheCompatibilityFileWarnsWhenMissingOrUnreadable) {
  std::filesystem::remove(gameFolder + "/database/compat.txt");
  {
    D3D9Renderer r;
    EXPECT_TRUE(r.loadDirect3D());  // it goes on
    EXPECT_EQ(boxTexts().back(), "Warning - Failed to load graphics compatibility info.  Continuing");
  }
  system.boxes.clear();
  // A syntax error: the records read before it still count.
  writeGameFile("database/compat.txt", "vendorid = 0x1234 { softwareShader }\nvendorid = 10DE { }\n");
  // The first record names vendor 0x1234, that of the recording adapter, so its softwareShader
  // flag reaches compatFlags although the file as a whole fails to load. Two boxes follow: one for
  // the read error, then the general warning that a missing file gives too.
  D3D9Renderer r;
  EXPECT_TRUE(r.loadDirect3D());
  EXPECT_EQ(boxTexts(),
            (std::vector<std::string>{"Error reading graphics compatibility file",
                                      "Warning - Failed to load graphics compatibility info.  Continuing"}));
  EXPECT_EQ(r.compatFlags, kCompatSoftwareShader);
}

TEST_F(DirectXLoading, AnUnsupportedCardStopsTheStart) {
  // The recording adapter is vendor 0x1234, device 0x5678.
  writeGameFile("database/compat.txt",
                "vendorid = 0x1234 {\n  name = Test Vendor\n  deviceid = 0x5678 { unsupported }\n}\n");
  D3D9Renderer r;
  // Vendor and device both match, so the unsupported flag applies and the load itself fails,
  // before there is any device to create.
  EXPECT_FALSE(r.loadDirect3D());
  EXPECT_EQ(boxTexts(), std::vector<std::string>{
                            "This graphics card does not appear to be supported.\nPlease contact technical support"});
  system.boxes.clear();
  // One digit off, 0x5679 against the adapter's 0x5678: the vendor block matches but its device
  // entry does not, so the load succeeds without a box.
  writeGameFile("database/compat.txt", "vendorid = 0x1234 {\n  deviceid = 0x5679 { unsupported }\n}\n");
  D3D9Renderer other;
  EXPECT_TRUE(other.loadDirect3D());
  EXPECT_TRUE(boxTexts().empty());
}

// Works on a hand-built vendor list, with no fixture, file or device. The first block with the
// right vendor id decides alone: its flags are taken, and those of a matching device entry are
// added. The search ends there, so the second block for 0x1002 has no effect.
TEST(CompatibilityMatch, VendorFlagsJoinTheFirstMatchingDevice) {
  core::PtrArray<CompatVendor> vendors;
  auto* v = new CompatVendor{};
  v->vendorId = 0x1002;
  v->flags = kCompatSoftwareShader;
  auto* d = new CompatDevice{};
  d->deviceId = 0x5678;
  d->flags = kCompatUnsupported;
  core::appendToPtrArray(v->devices, d);
  core::appendToPtrArray(vendors, v);
  auto* second = new CompatVendor{};
  second->vendorId = 0x1002;
  second->flags = kCompatUnsupported;
  core::appendToPtrArray(vendors, second);

  AdapterIdentifier id;
  id.vendorId = 0x1002;
  // A nonzero start shows that matchCompatFlags replaces the value and does not add to it: 99
  // leaves no stray bits behind, and an unknown vendor gives 0.
  uint32_t flags = 99;
  matchCompatFlags(vendors, &flags, id);
  EXPECT_EQ(flags, kCompatSoftwareShader);  // the vendor alone; the second block never matches
  id.deviceId = 0x5678;
  matchCompatFlags(vendors, &flags, id);
  EXPECT_EQ(flags, kCompatSoftwareShader | kCompatUnsupported);
  id.vendorId = 0x8086;
  matchCompatFlags(vendors, &flags, id);
  EXPECT_EQ(flags, 0u);
  // The array holds plain pointers, so the test frees the vendors itself: destroyCompatVendor
  // first, for what a vendor holds, while the pointer is still valid, then the struct.
  for (uint32_t i = 0; i < vendors.count; ++i) {
    destroyCompatVendor(vendors.items[i]);
    delete vendors.items[i];
  }
}

// The same numbers come back in the log in hexadecimal: 0x500 x 0x3C0 is 1280 x 960, 0x16 is
// format 22 (X8R8G8B8), 0x3C is 60 Hz and 0x4B is 75, D24S8.
TEST_F(DeviceCreation, FullScreenWithTheDefaultsLogsTheParametersInOrder) {
  D3D9Renderer r;
  ASSERT_TRUE(r.loadDirect3D());
  ASSERT_TRUE(r.createDevice()) << output();
  const PresentParameters& p = recording(r)->presentParameters();
  EXPECT_EQ(p.windowed, 0);
  EXPECT_EQ(p.backBufferWidth, 1280u);
  EXPECT_EQ(p.backBufferHeight, 960u);
  EXPECT_EQ(p.backBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(p.autoDepthStencilFormat, D3DFMT_D24S8);
  EXPECT_EQ(p.fullScreenRefreshRateInHz, 60u);
  EXPECT_EQ(p.presentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
  EXPECT_EQ(p.deviceWindow, core::gMainWindow);
  // Hardware processing is 0x40 and the pure device 0x10, which together give the 0x50 of the
  // device format line below.
  EXPECT_EQ(recording(r)->creation().behaviorFlags, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE);
  // The handle as the log prints it: the low 32 bits in upper-case hexadecimal, without leading
  // zeros.
  const std::string window = "0x" + [] {
    char b[16];
    std::snprintf(b, sizeof b, "%X", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(core::gMainWindow)));
    return std::string(b);
  }();
  // The order matters as well as the text: the asked-for size is logged before the mode list is
  // searched, and the format only after it, since the search may change both.
  EXPECT_TRUE(inOrder({"d3d initializing device. d3d9_renderer.cpp(4)\n",
                       "md3dpp.Windowed = 0x0\n",
                       "md3dpp.BackBufferCount = 0x1\n",
                       "md3dpp.MultiSampleType = 0x0\n",
                       "md3dpp.MultiSampleQuality = 0x0\n",
                       "md3dpp.SwapEffect = 0x1\n",
                       "md3dpp.EnableAutoDepthStencil = 0x1\n",
                       "md3dpp.hDeviceWindow = " + window + "\n",
                       "md3dpp.Flags = 0x2\n",
                       "md3dpp.BackBufferWidth = 0x500\n",
                       "md3dpp.BackBufferHeight = 0x3C0\n",
                       "matched width, height, and d3dformat to supported device format\n",
                       "new backbuffer size and format: 1280 x 960, 0x16\n",
                       "md3dpp.BackBufferFormat = 0x16\n",
                       "md3dpp.FullScreen_RefreshRateInHz = 0x3C\n",
                       "md3dpp.PresentationInterval = 0x80000000\n",
                       "md3dpp.AutoDepthStencilFormat = 0x4B\n",
                       "shader version 0xFFFE0200 - hardware shader support\n",
                       "device format=0x50\n",
                       "software TNL? 0x0\n",
                       "FYI: Max VS Profile(vs_2_0)  Max PS Profile(ps_2_0)\n"}))
      << output();
  EXPECT_EQ(output().find("window mode"), std::string::npos);
  EXPECT_TRUE(system.boxes.empty());
  EXPECT_EQ(r.floatBlendSupported, 1);
  r.shutdownRenderer();
}

// Window mode against the desktop's depth, and the size against the desktop's.
TEST_F(DeviceCreation, WindowModeFollowsTheDesktop) {
  // What is asked for, then what the renderer settles on. Formats are D3DFORMAT numbers, 22 for
  // X8R8G8B8 and 23 for R5G6B5. In window mode the desktop's depth wins: asking for 22 on a 16-bit
  // desktop ends with key 23 and a D15S1 depth buffer. A 24-bit desktop allows no window and turns
  // the window key to 0, and a width of 1600 on a 1280 desktop is cut to 1280.
  struct Case {
    int32_t desktopBits;
    int32_t format;
    int32_t width;
    const char* box;  // null: none
    const char* line;
    int32_t formatAfter, windowAfter, widthAfter;
    uint32_t depthFormat;
  } cases[] = {
      {32, 22, 1024, nullptr, "desktop matches game bpp", 22, 1, 1024, D3DFMT_D24S8},
      {16, 23, 1024, nullptr, "desktop matches game bpp", 23, 1, 1024, D3DFMT_D15S1},
      {16, 22, 1024,
       "Desktop is configured for 16 bit color.\nGame is configured for more colors, and will change to 16 bit color.",
       "changing game to 16 bpp", 23, 1, 1024, D3DFMT_D15S1},
      {32, 23, 1024,
       "Desktop is configured for 32 bit color.\nGame is configured fewer colors, and will change to 32 bit color.",
       "changing game to 32 bpp", 22, 1, 1024, D3DFMT_D24S8},
      {24, 22, 1024,
       "Window mode is only supported for 16 bit color or 32 bit color.\nGame will switch to fullscreen mode.",
       "changing game to fullscreen", 22, 0, 1024, D3DFMT_D24S8},
      {32, 22, 1600, "Game window is larger than desktop.  We'll make the game window smaller",
       "making game window smaller to match desktop: 1280x1024", 22, 1, 1280, D3DFMT_D24S8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.desktopBits) + " bits, format " + std::to_string(c.format));
    system.boxes.clear();
    system.debugOutput.clear();
    // Width, height, bits and refresh rate. The keys below are set again on each turn, because the
    // turn before may have left another format, or the window key at 0.
    window.desktop = {1280, 1024, c.desktopBits, 60};
    setKey(cfg::kWindow, 1);
    setKey(cfg::kD3DFormat, c.format);
    setKey(cfg::kWidth, c.width);
    setKey(cfg::kHeight, 768);
    D3D9Renderer r;
    ASSERT_TRUE(r.loadDirect3D());
    ASSERT_TRUE(r.createDevice()) << output();
    EXPECT_NE(output().find(std::string(c.line) + "\n"), std::string::npos) << output();
    EXPECT_EQ(key(cfg::kD3DFormat), c.formatAfter);
    EXPECT_EQ(key(cfg::kWindow), c.windowAfter);
    EXPECT_EQ(key(cfg::kWidth), c.widthAfter);
    EXPECT_EQ(recording(r)->presentParameters().autoDepthStencilFormat, c.depthFormat);
    EXPECT_EQ(recording(r)->presentParameters().windowed, c.windowAfter);
    if (c.box) {
      ASSERT_EQ(system.boxes.size(), 1u);
      EXPECT_EQ(platform::utf16ToUtf8(system.boxes[0].text), c.box);
      EXPECT_EQ(system.boxes[0].owner, core::gMainWindow);
      EXPECT_EQ(system.boxes[0].caption, u"Velmorrow");
      EXPECT_EQ(system.boxes[0].type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    } else {
      EXPECT_TRUE(system.boxes.empty());
    }
    r.shutdownRenderer();
  }
}

TEST_F(DeviceCreation, AWindowThatFillsTheDesktopIsAPopUpAndOthersGetTheirFrame) {
  // The style follows from the size and the border key. 1600 x 1200 is cut to the desktop's size
  // and so becomes a frameless pop-up. 800 x 600 gets the full overlapped frame with border 1, and
  // with border 0 a caption with system menu and minimise box but no sizing edge.
  struct Case {
    int32_t width, height, border;
    uint32_t style;
  } cases[] = {
      {1600, 1200, 0, platform::WS_POPUP | platform::WS_VISIBLE},  // made smaller to the desktop, then filling it
      {800, 600, 1, platform::WS_OVERLAPPEDWINDOW | platform::WS_VISIBLE},
      {800, 600, 0, platform::WS_VISIBLE | platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    setKey(cfg::kWindow, 1);
    setKey(cfg::kWidth, c.width);
    setKey(cfg::kHeight, c.height);
    setKey(cfg::kWindowBorder, c.border);
    // A monitor of 1280 x 1024 whose corner is at (100, 50) and not at the origin, so a window
    // placed at (0, 0) would be caught.
    adapter().monitor = {100, 50, 1380, 1074};
    D3D9Renderer r;
    ASSERT_TRUE(r.loadDirect3D());
    ASSERT_TRUE(r.createDevice()) << output();
    EXPECT_EQ(windows.getWindowStyle(core::gMainWindow), c.style);
    platform::Rect outer;
    ASSERT_TRUE(windows.getWindowRect(core::gMainWindow, &outer));
    // The back buffer size is the client area, and adjustWindowRect grows it by the frame of the
    // style. Starting from (0, 0) pushes the corner to negative values under a frame, so just the
    // width and height are compared, and the corner is checked against the monitor.
    platform::Rect expected{0, 0, key(cfg::kWidth), static_cast<int32_t>(r.md3dpp.backBufferHeight)};
    platform::WindowLayer::adjustWindowRect(&expected, c.style, false);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.top, 50);
    EXPECT_EQ(outer.right - outer.left, expected.right - expected.left);
    EXPECT_EQ(outer.bottom - outer.top, expected.bottom - expected.top);
    EXPECT_EQ(windows.getFocus(), core::gMainWindow);
    platform::Rect clip;
    windows.getClipCursor(&clip);
    EXPECT_EQ(clip, windows.screenRect());  // window mode frees the cursor
    r.shutdownRenderer();
  }
  // Full screen: a pop-up, the cursor kept on it.
  setKey(cfg::kWindow, 0);
  windows.setWindowPos(core::gMainWindow, nullptr, 10, 20, 300, 200, platform::SWP_NOZORDER);
  D3D9Renderer r;
  ASSERT_TRUE(r.loadDirect3D());
  ASSERT_TRUE(r.createDevice());
  EXPECT_EQ(windows.getWindowStyle(core::gMainWindow), platform::WS_POPUP | platform::WS_VISIBLE);
  platform::Rect clip, rect;
  windows.getClipCursor(&clip);
  windows.getWindowRect(core::gMainWindow, &rect);
  EXPECT_EQ(clip, rect);
  r.shutdownRenderer();
}

TEST_F(DeviceCreation, TheBackBufferSizeComesFromTheModeList) {
  // The search goes in steps: the asked-for size in the format, 1024 x 768, 640 x 480, the first
  // mode of the format, and last the desktop itself. 1152 x 864 is asked for throughout. In the
  // second case that size is listed, but as R5G6B5, so it does not count, and 1024 x 768 is chosen
  // although 640 x 480 stands before it: the order of the steps outweighs the order of the list.
  struct Case {
    const char* name;
    std::vector<platform::d3d9::DisplayMode> modes;
    uint32_t width, height;
    int32_t formatAfter;
    std::vector<std::string> lines;
  } cases[] = {
      {"listed",
       {{1152, 864, 60, D3DFMT_X8R8G8B8}},
       1152,
       864,
       22,
       {"matched width, height, and d3dformat to supported device format"}},
      {"1024 x 768 fallback",
       {{640, 480, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}, {1152, 864, 60, D3DFMT_R5G6B5}},
       1024,
       768,
       22,
       {"width, height, and d3dformat not matched to supported format", "new backbuffer size and format: 1024 x 768"}},
      {"640 x 480 fallback",
       {{640, 480, 60, D3DFMT_X8R8G8B8}},
       640,
       480,
       22,
       {"width, height, and d3dformat not matched to supported format"}},
      {"first of the format",
       {{1600, 1200, 60, D3DFMT_X8R8G8B8}, {1400, 1050, 60, D3DFMT_X8R8G8B8}},
       1600,
       1200,
       22,
       {"looking for first resolution that matches our d3dformat"}},
      {"the desktop",
       {{1600, 1200, 60, D3DFMT_R5G6B5}},
       1280,
       1024,
       22,
       {"looking for first resolution that matches our d3dformat",
        "choosing to go with the desktop format and resolution", "new backbuffer size and format: 1280 x 1024, 0x16"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    system.debugOutput.clear();
    // Window mode so that any size can be created; the choice is the same.
    setKey(cfg::kWindow, 1);
    setKey(cfg::kWidth, 1152);
    setKey(cfg::kHeight, 864);
    // The desktop runs at 75 Hz and the listed modes at 60, so the refresh key at the end tells
    // which of the two the choice came from.
    window.desktop = {1280, 1024, 32, 75};
    adapter().modes = c.modes;
    D3D9Renderer r;
    ASSERT_TRUE(r.loadDirect3D());
    ASSERT_TRUE(r.createDevice()) << output();
    EXPECT_EQ(recording(r)->presentParameters().backBufferWidth, c.width);
    EXPECT_EQ(recording(r)->presentParameters().backBufferHeight, c.height);
    EXPECT_EQ(key(cfg::kD3DFormat), c.formatAfter);
    EXPECT_EQ(key(cfg::kWidth), 1152);  // the keys keep what was asked for
    EXPECT_TRUE(inOrder(c.lines)) << output();
    EXPECT_EQ(key(cfg::kRefresh), std::string(c.name) == "the desktop" ? 75 : 60);
    r.shutdownRenderer();
  }
  // A 16-bit desktop's format when no mode fits.
  adapter().modes = {};
  window.desktop = {1280, 1024, 16, 60};
  setKey(cfg::kD3DFormat, 23);
  D3D9Renderer r;
  ASSERT_TRUE(r.loadDirect3D());
  ASSERT_TRUE(r.createDevice());
  EXPECT_EQ(key(cfg::kD3DFormat), 23);
  EXPECT_EQ(output().find("desktop is neither 16 bpp or 32 bpp"), std::string::npos);
  r.shutdownRenderer();
}

TEST_F(DeviceCreation, DepthFormatMultisampleVsyncAndRefreshFollowTheKeys) {
  // A 16-bit back buffer takes D16 when D15S1 is refused.
  adapter().depthStencilFormats.erase(D3DFMT_D15S1);
  setKey(cfg::kD3DFormat, 23);
  setKey(cfg::kMultisample, 3);  // not offered
  setKey(cfg::kVsync, 1);
  setKey(cfg::kRefresh, 75);
  // Adds a mode that fits the default 1280 x 960 with format 23 at 75 Hz, so that the refresh rate
  // asked for can be had in full screen.
  adapter().modes.push_back({1280, 960, 75, D3DFMT_R5G6B5});
  D3D9Renderer r;
  ASSERT_TRUE(r.loadDirect3D());
  ASSERT_TRUE(r.createDevice()) << output();
  const PresentParameters& p = recording(r)->presentParameters();
  EXPECT_EQ(p.autoDepthStencilFormat, D3DFMT_D16);
  // A refused type is not fatal: the answer for type 3, 0x8876086A (D3DERR_NOTAVAILABLE), is
  // logged, and creation goes on without multisampling.
  EXPECT_EQ(p.multiSampleType, 0u);
  EXPECT_NE(output().find("d3d error. d3d9_renderer.cpp(10) Error 0x8876086A\n"), std::string::npos) << output();
  EXPECT_EQ(p.presentationInterval, D3DPRESENT_INTERVAL_ONE);
  EXPECT_EQ(p.fullScreenRefreshRateInHz, 75u);
  r.shutdownRenderer();

  // An offered type is taken; window mode has no refresh rate.
  setKey(cfg::kMultisample, 4);
  // The format, vsync and refresh keys of the first half are still in force. The refresh key is
  // 75, yet a windowed device must have a rate of 0 in Direct3D 9.
  setKey(cfg::kWindow, 1);
  setKey(cfg::kWidth, 1024);
  setKey(cfg::kHeight, 768);
  D3D9Renderer w;
  ASSERT_TRUE(w.loadDirect3D());
  ASSERT_TRUE(w.createDevice()) << output();
  EXPECT_EQ(recording(w)->presentParameters().multiSampleType, 4u);
  EXPECT_EQ(recording(w)->presentParameters().fullScreenRefreshRateInHz, 0u);
  EXPECT_TRUE(w.supportsMultisample(2));
  EXPECT_FALSE(w.supportsMultisample(8));
  w.shutdownRenderer();
}

TEST_F(DeviceCreation, VertexProcessingFollowsTheShaderVersionUnlessTheCardIsMarked) {
  // The border is vertex shader 1.1: that version gets hardware processing on a pure device, 1.0
  // gets software processing. The compatibility flag outranks the caps, so a card with 2.0 still
  // ends with software.
  struct Case {
    uint32_t vertexShader;
    uint32_t compat;
    uint32_t flags;
    uint8_t software;
    const char* line;
  } cases[] = {
      {D3DVS_VERSION(1, 1), 0, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, 0,
       "shader version 0xFFFE0101 - hardware shader support"},
      {D3DVS_VERSION(1, 0), 0, D3DCREATE_SOFTWARE_VERTEXPROCESSING, 1,
       "shader version 0xFFFE0100 - software shader support"},
      {D3DVS_VERSION(2, 0), kCompatSoftwareShader, D3DCREATE_SOFTWARE_VERTEXPROCESSING, 1,
       "compat override - forcing software shader support"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    system.debugOutput.clear();
    adapter().caps.vertexShaderVersion = c.vertexShader;
    D3D9Renderer r;
    ASSERT_TRUE(r.loadDirect3D());
    // Has to stand between the two calls: loadDirect3D fills compatFlags from the compatibility
    // file and would overwrite a value set earlier, and createDevice reads it.
    r.compatFlags = c.compat;
    ASSERT_TRUE(r.createDevice()) << output();
    EXPECT_EQ(recording(r)->creation().behaviorFlags, c.flags);
    EXPECT_EQ(r.softwareVertexProcessing, c.software);
    char flags[64];
    // Software processing is 0x20, so the three cases print 0x50, 0x20 and 0x20.
    std::snprintf(flags, sizeof flags, "device format=0x%X\nsoftware TNL? 0x%X\n", c.flags, c.software);
    EXPECT_TRUE(inOrder({c.line, flags})) << output();
    r.shutdownRenderer();
  }
}

TEST_F(DeviceCreation, AFailedCreationResetsTheDisplayKeysOnceAndTriesAgain) {
  setKey(cfg::kWindow, 1);
  setKey(cfg::kWidth, 1024);
  setKey(cfg::kHeight, 768);
  // Away from the default of 0, so that the reset of this key can be seen.
  setKey(cfg::kMultisampleQuality, 5);
  // One result is used up per call: the first CreateDevice fails, and with the list empty the
  // second succeeds.
  backing.script->createDeviceResults = {D3DERR_NOTAVAILABLE};
  D3D9Renderer r;
  ASSERT_TRUE(r.loadDirect3D());
  ASSERT_TRUE(r.createDevice()) << output();
  EXPECT_EQ(backing.last->calls(Direct3DCall::CreateDevice), 2u);
  EXPECT_EQ(key(cfg::kWindow), 0);  // the defaults
  EXPECT_EQ(key(cfg::kWidth), 1280);
  EXPECT_EQ(key(cfg::kMultisampleQuality), 0);
  EXPECT_EQ(recording(r)->presentParameters().windowed, 0);
  // The second attempt fills in the parameters again from the reset keys, so Windowed is logged
  // once more after the failure, now as 0.
  EXPECT_TRUE(inOrder({"d3d error. d3d9_renderer.cpp(12) Error 0x8876086A\n",
                       "Device creation failed - resetting to defaults to try again D3DERR_NOTAVAILABLE: 0x8876086A\n",
                       "md3dpp.Windowed = 0x0\n"}))
      << output();
  r.shutdownRenderer();

  // A second failure gives up without a third attempt.
  backing.script->createDeviceResults = {D3DERR_NOTAVAILABLE, D3DERR_OUTOFVIDEOMEMORY};
  // Two results are queued this time, so the retry fails as well, with a different code that tells
  // the second message from the first. The count of 2 below belongs to the Direct3D object that
  // this load made.
  D3D9Renderer f;
  ASSERT_TRUE(f.loadDirect3D());
  EXPECT_FALSE(f.createDevice());
  EXPECT_EQ(backing.last->calls(Direct3DCall::CreateDevice), 2u);
  EXPECT_EQ(f.device, nullptr);
  EXPECT_EQ(occurrences("Device creation failed resetting to defaults - exiting D3DERR_OUTOFVIDEOMEMORY: 0x8876017C\n"),
            1u)
      << output();
  // Every operation that needs the device logs and fails without calling it.
  int32_t status = 0;
  // beginFrame reports through status: 2 here without a device, against 0 for a frame that starts.
  f.beginFrame(&status);
  EXPECT_EQ(status, 2);
  EXPECT_FALSE(f.endFrame());
  f.setViewport(0, 0, 10, 10, 0.0f, 1.0f, true);
  int32_t id = 0;
  EXPECT_EQ(f.createDepthSurface(&id, 8, 8), -1);
  EXPECT_EQ(id, -1);
  EXPECT_GE(occurrences("d3d error. d3d9_renderer.cpp(28)\n"), 4u) << output();
}

TEST_F(DeviceCreation, ANewDeviceIsSetUp) {
  D3D9Renderer r;
  ASSERT_TRUE(r.loadDirect3D());
  // A leftover value, marked as pinned, in the cache before the device exists. If the cache were
  // not emptied first, it could stand in the way of the default for ZFUNC.
  r.stateCache.renderStates[D3DRS_ZFUNC] = {7, 1};
  ASSERT_TRUE(r.createDevice());
  RecordingDevice* d = recording(r);
  // The caches were emptied before the defaults went through them.
  EXPECT_EQ(r.stateCache.renderStates[D3DRS_ZFUNC].value, D3DCMP_LESSEQUAL);
  EXPECT_EQ(r.stateCache.renderStates[D3DRS_ZFUNC].pinned, 0u);
  EXPECT_EQ(r.stateCache.stageStates[37], 0xFFFFFFFFu);
  EXPECT_NE(r.litVertexDeclaration, nullptr);
  EXPECT_NE(r.mainVertexBuffer.buffer, nullptr);
  EXPECT_NE(r.completionQuery, nullptr);
  EXPECT_EQ(r.savedGammaRamp.red[255], d->gammaRamp().red[255]);
  EXPECT_EQ(r.backBufferWidth(), 1280);
  EXPECT_EQ(r.backBufferHeight(), 960);
  EXPECT_EQ(r.deviceCaps.vertexShaderVersion, D3DVS_VERSION(2, 0));
  EXPECT_EQ(d->viewport(), (Viewport9{0, 0, 1280, 960, 0.0f, 1.0f}));
  ASSERT_GE(d->clears().size(), 1u);
  EXPECT_EQ(d->clears()[0].flags, D3DCLEAR_ZBUFFER | D3DCLEAR_TARGET);
  EXPECT_EQ(d->renderState(D3DRS_ZFUNC), D3DCMP_LESSEQUAL);
  EXPECT_EQ(d->renderState(D3DRS_STENCILENABLE), 1u);
  EXPECT_EQ(d->renderState(D3DRS_STENCILFUNC), D3DCMP_ALWAYS);
  EXPECT_EQ(d->renderState(D3DRS_STENCILPASS), D3DSTENCILOP_REPLACE);
  EXPECT_EQ(d->textureStageState(0, D3DTSS_COLORARG2), D3DTA_DIFFUSE);
  EXPECT_EQ(d->textureStageState(0, D3DTSS_ALPHAOP), D3DTOP_MODULATE);
  EXPECT_EQ(d->gammaRamp().red[128], 29688u);  // GammaLevel 4
  // traced picks the named hooks out of the trace and keeps their order: deviceReady, then the
  // shaders, then the two textures, whose ids end up in redTexture and reticleTexture.
  EXPECT_EQ(traced({"compileShaders", "acquireTexture", "deviceReady"}),
            (std::vector<std::string>{"deviceReady", "compileShaders",
                                      "acquireTexture red.tex " + std::to_string(r.redTexture),
                                      "acquireTexture reticle.tex " + std::to_string(r.reticleTexture)}));
  // The four fonts, each with its atlas in the device-texture table.
  for (int32_t i = 0; i < kFontCount; ++i) {
    const FontSlot& slot = gFontCache().slots[i];
    EXPECT_NE(slot.font, nullptr) << i;
    EXPECT_NE(slot.atlasTexture, -1) << i;
    // Asserted and not just expected, since the next line uses the value as an index.
    ASSERT_GT(slot.atlas, 0) << i;
    const D3D9Renderer::DeviceTextureRecord* atlas = r.deviceTextures.items[slot.atlas];
    ASSERT_NE(atlas, nullptr) << i;
    EXPECT_EQ(std::u16string(atlas->name), u"fontCache");
  }
  EXPECT_TRUE(windows.isWindowVisible(core::gMainWindow));
  r.shutdownRenderer();
}

TEST_F(DeviceLife, ResetPathsOfAnExistingDevice) {
  D3D9Renderer r;
  ASSERT_TRUE(r.loadDirect3D());
  ASSERT_TRUE(r.createDevice());
  RecordingDevice* d = recording(r);
  // An operational device is not waiting for a reset.
  EXPECT_FALSE(r.createDevice());
  EXPECT_EQ(occurrences("d3d device not in state that it can be reset\n"), 1u) << output();
  // What lives on the device goes first, as re-creation does: a reset is
  // refused while default-pool objects remain.
  d->setStatus(DeviceStatus::NotReset);
  r.releaseDeviceObjects(true);
  ASSERT_TRUE(r.createDevice());
  // The same pointer and a reset count of 1 show that the reset path was taken; a true result
  // alone would fit a rebuilt device too.
  EXPECT_EQ(r.device, d);
  EXPECT_EQ(d->resetCount(), 1u);
  EXPECT_NE(output().find("device already exists\n"), std::string::npos);
  // A reset that finds the device lost waits for a later frame.
  d->setStatus(DeviceStatus::NotReset);
  // Makes the next Reset report a lost device. createDevice then returns false but keeps the
  // device, so that it can be called again later.
  d->injectResult(DeviceCall::Reset, D3DERR_DEVICELOST);
  r.releaseDeviceObjects(true);
  EXPECT_FALSE(r.createDevice());
  EXPECT_EQ(occurrences("Attempt to reset lost device - try again later\n"), 1u);
  EXPECT_EQ(r.device, d);
  // Any other reset failure builds Direct3D and the device anew.
  d->injectResult(DeviceCall::Reset, D3DERR_INVALIDCALL);
  // The injected D3DERR_INVALIDCALL is not a lost device, so the renderer does not wait. It makes
  // a new Direct3D object, which is why created rises from 1 to 2, and the new device starts with
  // a reset count of 0.
  r.releaseDeviceObjects(true);
  ASSERT_TRUE(r.createDevice()) << output();
  EXPECT_EQ(backing.created, 2u);  // a new Direct3D object and a new device on it
  EXPECT_EQ(backing.last->calls(Direct3DCall::CreateDevice), 1u);
  EXPECT_EQ(recording(r)->resetCount(), 0u);
  EXPECT_EQ(occurrences("Device Reset error  D3DERR_INVALIDCALL: 0x8876086C\n"), 1u) << output();
  r.shutdownRenderer();
}

TEST_F(DeviceLife, AResetLetsGoOfDefaultPoolObjectsStillBoundToTheDevice) {
  D3D9Renderer r;
  ASSERT_TRUE(r.loadDirect3D());
  ASSERT_TRUE(r.createDevice());
  RecordingDevice* d = recording(r);
  // The main vertex buffer as the last text drawn leaves it, and a texture
  // and an index buffer that only the device holds now.
  ASSERT_NE(r.mainVertexBuffer.buffer, nullptr);
  // In Direct3D 9 the device holds a reference to what is bound to it, so a buffer can outlive its
  // owner's release. Default-pool objects left alive that way make Reset fail, so the bindings
  // must be cleared before it as well as the renderer's own pointers.
  ASSERT_EQ(d->setStreamSource(0, r.mainVertexBuffer.buffer, 0, r.mainVertexBuffer.stride), D3D_OK);
  Texture9* texture = nullptr;
  ASSERT_EQ(d->createTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  ASSERT_EQ(d->setTexture(3, texture), D3D_OK);
  // From here the binding at stage 3 holds the last reference, and no field of the renderer points
  // to the texture. The index buffer below goes the same way.
  texture->release();
  IndexBuffer9* indices = nullptr;
  ASSERT_EQ(d->createIndexBuffer(64, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices, nullptr), D3D_OK);
  ASSERT_EQ(d->setIndices(indices), D3D_OK);
  indices->release();

  d->setStatus(DeviceStatus::NotReset);
  r.releaseDeviceObjects(true);
  ASSERT_TRUE(r.createDevice());
  EXPECT_EQ(r.device, d) << "reset, not built anew";
  EXPECT_EQ(d->resetCount(), 1u);
  EXPECT_EQ(output().find("Device Reset error"), std::string::npos) << output();
  r.shutdownRenderer();
}

TEST_F(DeviceLife, ARoomsQuadBatchDoesNotStopAReset) {
  D3D9Renderer r;
  ASSERT_TRUE(r.loadDirect3D());
  ASSERT_TRUE(r.createDevice());
  RecordingDevice* d = recording(r);
  int32_t slot = -1;
  ASSERT_NE(r.acquireRoomGeometrySlot(&slot, 7), nullptr);
  // Opening and closing one batch makes the slot create its buffers. The check after endQuadBatch
  // makes sure that they exist, without which the reset would prove nothing.
  ASSERT_TRUE(r.beginQuadBatch(slot, 7, 4));
  int32_t fv = 0, vc = 0, fi = 0, tc = 0;
  ASSERT_TRUE(r.endQuadBatch(slot, 7, &fv, &vc, &fi, &tc));
  ASSERT_NE(r.geometrySlots[slot].quadBatch.vertices.buffer, nullptr);

  d->setStatus(DeviceStatus::NotReset);
  r.releaseDeviceObjects(true);
  ASSERT_TRUE(r.createDevice());
  EXPECT_EQ(r.device, d) << "reset, not built anew";
  EXPECT_EQ(d->resetCount(), 1u);
  EXPECT_EQ(output().find("Device Reset error"), std::string::npos) << output();
  // The next batch after the reset makes its buffers again.
  ASSERT_NE(r.acquireRoomGeometrySlot(&slot, 7), nullptr);
  EXPECT_TRUE(r.beginQuadBatch(slot, 7, 4));
  EXPECT_TRUE(r.endQuadBatch(slot, 7, &fv, &vc, &fi, &tc));
  r.shutdownRenderer();
}

TEST_F(DeviceLife, RecreationRunsInTheOverviewsOrderAndReleasesEverythingFirst) {
  D3D9Renderer r;
  ASSERT_TRUE(r.loadDirect3D());
  ASSERT_TRUE(r.createDevice());
  // Device objects alive: a device texture, a depth surface, the remembered targets.
  Texture9* texture = nullptr;
  ASSERT_EQ(
      r.device->createTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
      D3D_OK);
  // Takes the next id from the renderer's own counter, so the entry cannot land on one of the
  // atlases.
  const int32_t textureId = ++r.deviceTextureCounter;  // the fonts' atlases hold the first ids
  // The table takes over the reference from createTexture: the test does not release it, so that
  // is left to the release of the device's objects within recreateDevice.
  core::setPtrArrayAt(r.deviceTextures, static_cast<uint32_t>(textureId),
                      new D3D9Renderer::DeviceTextureRecord{nullptr, texture, 1, textureId});
  r.setRenderTargetTexture(textureId);
  int32_t depthId = -1;
  r.createDepthSurface(&depthId, 16, 16);
  int32_t status = 0;
  r.beginFrame(&status);
  ASSERT_EQ(status, 0);
  ASSERT_TRUE(r.endFrame());
  // Leaves out the hooks of the first creation, so the list checked below belongs to
  // recreateDevice alone.
  trace.clear();

  ASSERT_TRUE(r.recreateDevice(false));
  EXPECT_EQ(output().find("Warning - non-zero count"), std::string::npos) << output();
  // Only the fonts' new atlases are in the table again.
  std::vector<int32_t> entries;
  for (uint32_t i = 0; i < r.deviceTextures.count; ++i) {
    if (r.deviceTextures.items[i]) entries.push_back(r.deviceTextures.items[i]->id);
  }
  EXPECT_EQ(entries, (std::vector<int32_t>{gFontCache().slots[0].atlas, gFontCache().slots[1].atlas,
                                           gFontCache().slots[2].atlas, gFontCache().slots[3].atlas}));
  // The id counter runs on across the re-creation and does not start over, so the new atlases come
  // after the test's own texture.
  EXPECT_GT(gFontCache().slots[0].atlas, textureId) << "made again with the new device";
  EXPECT_EQ(r.depthSurfaces.count, 0u);
  EXPECT_EQ(r.rememberedRenderTarget, nullptr);
  EXPECT_EQ(backing.created, 2u);
  // compileShaders appears twice: the first time in the set-up of the new device, and once more at
  // the end, after reloadAllTextures and reinitEffectInstances.
  EXPECT_EQ(traced({"deviceObjectsReleasing", "reloadAllTextures", "reinitEffectInstances", "compileShaders"}),
            (std::vector<std::string>{"deviceObjectsReleasing", "compileShaders", "reloadAllTextures 1",
                                      "reinitEffectInstances 0", "compileShaders"}));

  // Keeping the device: the reset path, Direct3D kept.
  recording(r)->setStatus(DeviceStatus::NotReset);
  RecordingDevice* kept = recording(r);
  ASSERT_TRUE(r.recreateDevice(true));
  EXPECT_EQ(r.device, kept);
  EXPECT_EQ(kept->resetCount(), 1u);
  EXPECT_EQ(backing.created, 2u);
  // A device that cannot be reset is built anew.
  ASSERT_TRUE(r.recreateDevice(true));
  // The reset above left the device operational, and an operational device is refused a reset.
  // recreateDevice(true) then goes on to a full rebuild, with a third Direct3D object and one
  // CreateDevice call on it.
  EXPECT_EQ(backing.created, 3u);
  EXPECT_EQ(backing.last->calls(Direct3DCall::CreateDevice), 1u);
  EXPECT_EQ(recording(r)->resetCount(), 0u);
  r.shutdownRenderer();
  EXPECT_EQ(r.device, nullptr);
  EXPECT_EQ(r.direct3D, nullptr);
}
