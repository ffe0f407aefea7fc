/*
 * Looks up or measures the processor clock, reads the memory sizes and the Direct3D 9 shader
 * support, and turns these into one settings row that is stored, shown to the user and written to
 * disk. Only video memory and shader support decide the row; clock and system memory just appear
 * in the report. The work blocks the calling thread, so a working window is shown and its messages
 * pumped by hand beforehand. A mark stored at the end makes later calls return at once.
 */
#include "app/performance_detection.h"

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/error_report.h"
#include "core/format_string.h"
#include "core/log.h"
#include "core/process_globals.h"
#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/system/builtin_exports.h"
#include "platform/system/system_layer.h"
#include "platform/window/window_layer.h"
#include "render/video_memory.h"

namespace app {

using platform::sys;
using platform::win;

namespace {

// The source name and fixed site numbers of this file's error lines.
constexpr char16_t kSourceName[] = u"performance_detection.cpp";
enum ProbeSite : int32_t { LoadLibrarySite = 1, FindCreateSite = 2, CreateSite = 3 };

void logProbeFailure(ProbeSite site) {
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"d3d error. %s(%ld)", kSourceName, static_cast<int32_t>(site));
}

// Rows run from least to most video memory, and the values follow the field order of
// PerformancePreset, so reordering either one silently changes the settings.
constexpr PerformancePreset kRows[] = {
    {0, 0, 0, 640, 480, 16, u"Low", u"Low", u"One"},     {0, 1, 0, 640, 480, 16, u"Low", u"Medium Low", u"One"},
    {0, 2, 0, 640, 480, 16, u"Low", u"Medium", u"One"},  {1, 2, 4, 800, 600, 32, u"Medium", u"Medium High", u"Few"},
    {2, 3, 16, 1024, 768, 32, u"High", u"High", u"Max"},
};

// Measured at normal priority: five seconds at real-time priority could
// stall the machine, and needs privileges here.
uint32_t measureCpuMhz() {
  auto& s = sys();
  s.sleep(100);
  const uint64_t start = s.readTimeStampCounter();
  s.sleep(5000);
  const uint64_t end = s.readTimeStampCounter();
  // Ticks over five seconds become MHz by dividing by 5 * 1,000,000, which is multiplying by
  // 2.0e-7: 12,000,000,000 ticks give 2400. The 0.5 added below rounds to the nearest whole
  // number.
  const double mhz = static_cast<double>(end - start) * 2.0e-7;
  core::gLog().debugPrint(u"info: Calculated CPU speed %f", mhz);
  return static_cast<uint32_t>(mhz + 0.5);
}

// The clock in MHz; false when the processor key cannot be read.
bool readCpuMhz(uint32_t* mhz) {
  *mhz = 0;
  // The registry is skipped on Win9x; the clock then stays 0 and is measured below, as it is when
  // the registry holds a 0.
  if (!core::isWin9x) {
    auto& s = sys();
    platform::SystemLayer::RegistryKey* key = nullptr;
    if (s.regOpenKeyEx(platform::RegistryRoot::LocalMachine, u"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                       &key) != platform::ERROR_SUCCESS) {
      return false;
    }
    const bool read = s.regQueryDword(key, u"~MHz", mhz) == platform::ERROR_SUCCESS;
    // Closed before the result is tested, so a failed query does not leak the key.
    s.regCloseKey(key);
    if (!read) return false;
  }
  if (*mhz == 0) *mhz = measureCpuMhz();
  return true;
}

}  // namespace

PerformancePreset choosePerformancePreset(uint32_t videoMegabytes, bool softwareShaders) {
  const uint32_t v = videoMegabytes;
  // The limits give 0-5, 6-9, 10-19, 20-33 and 34 or more megabytes. A value of 16 takes the third
  // row: 640 x 480 at 16 bits with medium textures.
  PerformancePreset p = v < 6 ? kRows[0] : v <= 9 ? kRows[1] : v <= 19 ? kRows[2] : v <= 33 ? kRows[3] : kRows[4];
  // Works on the copy, so the table stays intact. Texture quality and display mode are kept: 64
  // megabytes with software shaders still gives 1024 x 768 and texture quality 3, but terrain
  // quality and light count 0. The texts change along with the numbers, or the report would
  // contradict the stored settings.
  if (softwareShaders) {
    p.terrainQuality = 0;
    p.lightCount = 0;
    p.dungeonText = u"Low";
    p.lightsText = u"One";
  }
  return p;
}

void formatPerformanceReport(char16_t* out, size_t size, const PerformancePreset& p, uint32_t cpuMhz,
                             uint32_t memoryMegabytes, uint32_t videoMegabytes, bool softwareShaders) {
  // The arguments must stay in the order and of the types the placeholders name; the compiler does
  // not match them against this text.
  core::formatString(out, size,
                     u"Chosen game settings:\nDungeon quality: %s\nTexture quality: %s\nDynamic lights: %s\nDisplay: "
                     u"%ldx%ld, %ld bpp\n\nBased on the following system information:\nCPU: about %lu MHz\nSystem "
                     u"Memory: about %lu MB\nVideo Memory: about %lu MB\nDirect3D Shader: %s\n\nYou can change these "
                     u"settings at any time by using the Options menu.",
                     p.dungeonText, p.textureText, p.lightsText, p.width, p.height, p.bitsPerPixel, cpuMhz,
                     memoryMegabytes, videoMegabytes, softwareShaders ? u"Software" : u"Hardware");
}

// Loads the library by hand, so a machine without it gets an error box instead of failing to
// start. Each exit after a successful load frees the library, and each failure leaves the flag
// untouched.
void probeVertexShaderSupport(bool* software) {
  auto& s = sys();
  platform::ModuleHandle library = s.loadLibrary(u"d3d9.dll");
  if (!library) {
    logProbeFailure(LoadLibrarySite);
    core::showErrorBox(u"Error - Can't load d3d9.dll.  DirectX 9 is not installed");
    return;
  }
  auto create = reinterpret_cast<platform::Direct3DCreate9ExportFn>(s.getProcAddress(library, "Direct3DCreate9"));
  if (!create) {
    logProbeFailure(FindCreateSite);
    core::showErrorBox(u"Error - Can't find Direct3DCreate9 function!");
    s.freeLibrary(library);
    return;
  }
  platform::d3d9::Direct3D9* direct3D = create(platform::d3d9::D3D_SDK_VERSION);
  if (!direct3D) {
    logProbeFailure(CreateSite);
    core::showErrorBox(u"Error - Direct3DCreate9 failed!");
    s.freeLibrary(library);
    return;
  }
  // The version holds 0xFFFE in its high half, then a major and a minor byte. Version 1.1 is
  // 0xFFFE0101, so a device reporting 0 or 1.0 counts as software, while 2.0 (0xFFFE0200) does
  // not.
  platform::d3d9::Caps caps;
  const auto adapter = static_cast<uint32_t>(core::gConfig().getConfigInt(cfg::kAdapter));
  // Unreadable caps tell nothing: the flag stays as it was.
  if (direct3D->getDeviceCaps(adapter, platform::d3d9::D3DDEVTYPE_HAL, &caps) >= 0 && software) {
    *software = caps.vertexShaderVersion < 0xFFFE0101u;
  }
  // The object's code lives in the library, so it must be released before the library is freed.
  direct3D->release();
  s.freeLibrary(library);
}

intptr_t centreDialogProc(platform::WindowHandle dialog, uint32_t message, uintptr_t, intptr_t) {
  if (message != platform::WM_INITDIALOG) return 0;
  auto& w = win();
  platform::WindowHandle parent = w.getParent(dialog);
  if (!parent) parent = platform::WindowLayer::getDesktopWindow();
  platform::Rect outer{}, own{};
  w.getWindowRect(parent, &outer);
  w.getWindowRect(dialog, &own);
  const int32_t parentWidth = outer.right - outer.left, parentHeight = outer.bottom - outer.top;
  const int32_t width = own.right - own.left, height = own.bottom - own.top;
  // Half the leftover space goes on each side: a 400 wide dialog over a parent spanning 0 to 1920
  // lands at x = 760. A dialog larger than its parent starts outside it. The zero size is ignored
  // because of SWP_NOSIZE.
  w.setWindowPos(dialog, nullptr, outer.left + (parentWidth - width) / 2, outer.top + (parentHeight - height) / 2, 0, 0,
                 platform::SWP_NOSIZE | platform::SWP_NOZORDER);
  // A nonzero answer to WM_INITDIALOG lets the system give the keyboard focus to the default
  // control.
  return 1;
}

void pumpWaitingMessages() {
  auto& w = win();
  platform::Msg msg{};
  while (w.peekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) {
    w.translateMessage(&msg);
    w.dispatchMessage(&msg);
  }
}

void detectPerformanceSettings() {
  auto& config = core::gConfig();
  if (config.getConfigInt(cfg::kPerfInitialized) == 2) return;
  auto& w = win();
  platform::WindowHandle working = w.createDialogParam(nullptr, platform::kWorkingDialogId,
                                                       platform::WindowLayer::getDesktopWindow(), &centreDialogProc, 0);
  w.setDlgItemText(working, platform::kWorkingDialogTextId,
                   u"Determining optimal performance settings.\nThis could take a few seconds.");
  // Pumped before and after showing, so the window can paint now; measuring the clock may sleep
  // for more than five seconds on this thread without handling messages.
  pumpWaitingMessages();
  w.showWindow(working, platform::SW_SHOWNORMAL);
  w.setFocus(working);
  pumpWaitingMessages();

  uint32_t mhz = 0;
  if (!readCpuMhz(&mhz)) {
    // Nothing changes; the detection runs again at the next start.
    w.destroyWindow(working);
    return;
  }
  platform::MemoryStatus memory;
  sys().globalMemoryStatus(&memory);
  const auto memoryMegabytes = static_cast<uint32_t>(memory.totalPhysical / 1024000);
  // Decimal megabytes, as the row limits expect: 33,554,432 bytes give 33, which still falls in
  // the 800 x 600 row.
  const uint32_t videoMegabytes = render::queryLocalVideoMemory() / 1000000;
  // Starts as software, so a probe that fails leads to the lower settings.
  bool software = true;
  probeVertexShaderSupport(&software);
  const PerformancePreset preset = choosePerformancePreset(videoMegabytes, software);
  w.destroyWindow(working);

  config.setConfigInt(cfg::kTerrainQuality, preset.terrainQuality);
  config.setConfigInt(cfg::kTextureQuality, preset.textureQuality);
  config.setConfigInt(cfg::kLightCount, preset.lightCount);
  config.setConfigInt(cfg::kWidth, preset.width);
  config.setConfigInt(cfg::kHeight, preset.height);
  config.setConfigInt(cfg::kBPP, preset.bitsPerPixel);
  // The format follows the chosen depth: the 16-bit rows store 23, the 32-bit rows 22. Both values
  // must change together.
  config.setConfigInt(cfg::kD3DFormat, preset.bitsPerPixel == 16 ? 23 : 22);

  char16_t report[1024];
  formatPerformanceReport(report, sizeof report / sizeof report[0], preset, mhz, memoryMegabytes, videoMegabytes,
                          software);
  sys().messageBox(platform::WindowLayer::getDesktopWindow(), report, core::kProductName,
                   platform::MB_OK | platform::MB_ICONINFORMATION);

  // Set before the write, so the mark goes out together with the settings it vouches for.
  config.setConfigInt(cfg::kPerfInitialized, 2);
  config.writeUserConfig(u"game.cfg");
}

}  // namespace app
