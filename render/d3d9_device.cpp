// The life of the Direct3D objects the renderer holds: loading Direct3D,
// creating or resetting the device from the configuration, releasing what
// was made on it and re-creating everything after a loss or a change of
// display settings.
#include <algorithm>

#include "core/config_table.h"
#include "core/error_report.h"
#include "core/game_file_system.h"
#include "core/log.h"
#include "core/process_globals.h"
#include "core/text_stream.h"
#include "platform/d3dx/d3dx_shader_profile.h"
#include "platform/system/builtin_exports.h"
#include "platform/system/system_layer.h"
#include "platform/window/window_layer.h"
#include "render/compat_file.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"
#include "render/device_listeners.h"
#include "render/font_cache.h"
#include "render/model_system.h"
#include "render/texture_manager.h"
#include "render/video_memory.h"

namespace render {

namespace d3d9 = platform::d3d9;
using d3d9::FAILED;
using d3d9::SUCCEEDED;
using platform::HResult;

namespace {

// Vertex streams a device offers.
constexpr uint32_t kDeviceStreams = 16;

// Log 0 is selected before each write, so these lines do not depend on which log was selected
// last.
template <class... Args>
void log(const char16_t* format, Args... args) {
  auto& l = core::gLog();
  l.selectLog(0);
  l.logWrite(format, args...);
}

// The boxes of the window-mode checks: the main window owns them.
void noticeBox(const char16_t* text) {
  platform::sys().messageBox(core::gMainWindow, text, core::kProductName,
                             platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// Keeps the low 32 bits, because the log's 0x%X takes a 32-bit value and a 64-bit pointer would
// not fit it.
uint32_t handleBits(const void* handle) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle)); }

// Gives back one reference and clears the pointer, so a null or already released object can be
// passed again without harm.
template <class T>
void releaseObject(T*& object) {
  if (object) object->release();
  object = nullptr;
}

// The settings given up when device creation fails. The adapter is among them, so the second
// attempt may go to another card; vertical sync, gamma and window border are not, and keep the
// user's values.
constexpr uint32_t kDisplayKeys[] = {
    cfg::kWidth,   cfg::kHeight,   cfg::kBPP, cfg::kWindow, cfg::kRefresh, cfg::kMultisample, cfg::kMultisampleQuality,
    cfg::kAdapter, cfg::kD3DFormat};

}  // namespace

void D3D9Renderer::resetDisplayKeysToDefaults() {
  for (uint32_t key : kDisplayKeys) core::gConfig().resetConfigToDefault(key);
}

// ---------------------------------------------------------------- loading

bool D3D9Renderer::loadDirect3D() {
  RendererBase::loadDirect3D();  // its answer is not used
  auto& s = platform::sys();
  // A Direct3D object still held from before is let go, not leaked.
  releaseObject(direct3D);
  platform::ModuleHandle library = s.loadLibrary(u"d3d9.dll");
  if (!library) {
    logD3dFailure(D3dCallSite::LoadLibrary);
    core::showErrorBox(u"Error - Can't load d3d9.dll.  DirectX 9 is not installed");
    return false;
  }
  auto create = reinterpret_cast<platform::Direct3DCreate9ExportFn>(s.getProcAddress(library, "Direct3DCreate9"));
  if (!create) {
    logD3dFailure(D3dCallSite::FindCreateFunction);
    core::showErrorBox(u"Error - Can't find Direct3DCreate9 function!");
    return false;
  }
  // Direct3DCreate9 answers null when the installed runtime does not support the SDK version asked
  // for.
  direct3D = create(d3d9::D3D_SDK_VERSION);
  if (!direct3D) {
    logD3dFailure(D3dCallSite::CreateDirect3D);
    core::showErrorBox(u"Error - Direct3DCreate9 failed!");
    return false;
  }
  const auto adapter = static_cast<uint32_t>(core::gConfig().getConfigInt(cfg::kAdapter));
  HResult r = direct3D->getAdapterIdentifier(adapter, 0, &adapterIdentifier);
  // A configured adapter may no longer be there, so adapter 0 is asked instead. Only the
  // identifier comes from it; the configuration keeps its number.
  if (FAILED(r) && adapter != 0) r = direct3D->getAdapterIdentifier(0, 0, &adapterIdentifier);
  if (FAILED(r)) {
    logD3dError(D3dCallSite::AdapterIdentifier, r);
    core::showErrorBox(u"Error - Failed to get 3D hardware identifier");
    return false;
  }
  localVideoMemory = queryLocalVideoMemory();
  // Must follow the identifier query, because the file's records are matched against the vendor
  // and device ids found there. It answers false only for a card marked unsupported.
  if (!readCompatibilityFile()) return false;

  // This library is optional: when it or its function is absent, nvInfo is left alone and loading
  // still succeeds.
  if (platform::ModuleHandle control = s.loadLibrary(u"NVCPL.dll")) {
    using GetDataIntFn = bool (*)(int32_t code, int32_t * value);
    if (auto get = reinterpret_cast<GetDataIntFn>(s.getProcAddress(control, "NvCplGetDataInt"))) {
      const int32_t codes[6] = {1, 3, 5, 2, 7, 8};
      // The answers lie in the order of the codes, not by code number: nvInfo[3] receives the
      // answer to code 2.
      for (int i = 0; i < 6; ++i) get(codes[i], &nvInfo[i]);
    }
    s.freeLibrary(control);
  }
  return true;
}

bool D3D9Renderer::readCompatibilityFile() {
  constexpr char16_t kWarning[] = u"Warning - Failed to load graphics compatibility info.  Continuing";
  // Cleared first because a missing file returns before matchCompatFlags, and a reload must not
  // keep the flags of an earlier run.
  compatFlags = 0;
  core::TextStream* stream = core::gGameFileSystem().openDatabaseFile(u"compat.txt");
  if (!stream) {
    core::showErrorBox(kWarning);
    return true;
  }
  core::PtrArray<CompatVendor> vendors;
  // After a syntax error the vendors completed before it are still in the list and are matched
  // like any others.
  if (!parseCompatFile(stream, vendors)) core::showErrorBox(kWarning);
  stream->closeFileStream();
  matchCompatFlags(vendors, &compatFlags, adapterIdentifier);
  // destroyCompatVendor frees only what a record holds, so the record is deleted here and the
  // array of pointers last.
  for (uint32_t i = 0; i < vendors.count; ++i) {
    destroyCompatVendor(vendors.items[i]);
    delete vendors.items[i];
  }
  core::freeArrayStorage(vendors);
  // Only this flag stops the start. kCompatSoftwareShader stays in compatFlags until
  // chooseVertexProcessing reads it.
  if (compatFlags & kCompatUnsupported) {
    logD3dFailure(D3dCallSite::UnsupportedCard);
    core::showErrorBox(u"This graphics card does not appear to be supported.\nPlease contact technical support");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- creation

bool D3D9Renderer::createDevice() {
  // Corrections to the window settings are written back to the configuration rather than passed
  // along, because each later step reads its values from there. They must therefore be finished
  // before makeOrResetDevice runs.
  auto& config = core::gConfig();
  log(u"d3d initializing device. %s(%ld)", kRendererSourceName, static_cast<int32_t>(D3dCallSite::InitializingDevice));
  // The window is hidden while its style and size change; setUpNewDevice shows it again once it
  // has been placed.
  platform::win().showWindow(core::gMainWindow, platform::SW_HIDE);

  if (config.getConfigInt(cfg::kWindow) != 0) {
    log(u"window mode");
    // Refreshes the desktop's size and colour depth, which the checks below and later
    // placeMainWindow compare with.
    readDesktopProperties();
    const int32_t format = config.getConfigInt(cfg::kD3DFormat);
    // A window has to share the desktop's colour depth. Format 23 is paired with 16 bits and 22
    // with 32, so a 32-bit desktop with format 23 falls through to the branch that sets 22.
    if ((desktopBitsPerPixel == 16 && format == 23) || (desktopBitsPerPixel == 32 && format == 22)) {
      log(u"desktop matches game bpp");
    } else if (desktopBitsPerPixel == 16) {
      noticeBox(
          u"Desktop is configured for 16 bit color.\nGame is configured for more colors, and will change to "
          u"16 bit color.");
      config.setConfigInt(cfg::kD3DFormat, 23);
      log(u"changing game to 16 bpp");
    } else if (desktopBitsPerPixel == 32) {
      noticeBox(
          u"Desktop is configured for 32 bit color.\nGame is configured fewer colors, and will change to 32 "
          u"bit color.");
      config.setConfigInt(cfg::kD3DFormat, 22);
      log(u"changing game to 32 bpp");
    } else {
      noticeBox(
          u"Window mode is only supported for 16 bit color or 32 bit color.\nGame will switch to fullscreen "
          u"mode.");
      // Later steps read this key again, so from here on the device, the window style and the
      // cursor all follow the full-screen path.
      config.setConfigInt(cfg::kWindow, 0);
      log(u"changing game to fullscreen");
    }
    if (config.getConfigInt(cfg::kWidth) > desktopWidth || config.getConfigInt(cfg::kHeight) > desktopHeight) {
      noticeBox(u"Game window is larger than desktop.  We'll make the game window smaller");
      config.setConfigInt(cfg::kWidth, desktopWidth);
      config.setConfigInt(cfg::kHeight, desktopHeight);
      log(u"making game window smaller to match desktop: %ldx%ld", desktopWidth, desktopHeight);
    }
  }
  if (!direct3D) {
    logD3dFailure(D3dCallSite::NoDirect3D);
    return false;
  }
  if (!makeOrResetDevice()) return false;
  return setUpNewDevice();
}

// One attempt from the configuration, and once more with the default display
// keys when it fails.
bool D3D9Renderer::makeOrResetDevice() {
  auto& config = core::gConfig();
  auto& debug = core::gLog();
  int failures = 0;
  const char16_t* failureText = u"Device creation failed - resetting to defaults to try again";
  for (;;) {
    // Read inside the loop, since the reset to defaults after a first failure changes both values.
    const auto adapter = static_cast<uint32_t>(config.getConfigInt(cfg::kAdapter));
    const auto displayFormat = static_cast<uint32_t>(config.getConfigInt(cfg::kD3DFormat));
    // The order matters: the first step clears md3dpp, the second may change the configured format
    // and refresh rate, and the third reads both. Vertex processing comes last but still before
    // the device is made, which needs behaviourFlags.
    fillPresentParameters(adapter, displayFormat);
    chooseBackBufferSize();
    chooseFormats(adapter, displayFormat);
    chooseVertexProcessing(adapter);

    HResult made = platform::E_FAIL;
    // False here means giving up for now, not a failed attempt: it is not counted, and the user's
    // display settings are not reset.
    if (!createOrResetDevice(adapter, &made, &failureText)) return false;
    if (SUCCEEDED(made) && device) return true;

    logD3dError(D3dCallSite::CreateDevice, made);
    // The first failure resets the display keys and goes round again; the second ends the loop, so
    // there are at most two attempts.
    if (++failures == 1) {
      debug.debugPrintDirectXError(made, u"%s", failureText);
      resetDisplayKeysToDefaults();
      continue;
    }
    debug.debugPrintDirectXError(made, u"Device creation failed resetting to defaults - exiting");
    return false;
  }
}

// The present parameters from the configuration, with its multisampling
// only when the adapter offers it, written to the log.
void D3D9Renderer::fillPresentParameters(uint32_t adapter, uint32_t displayFormat) {
  auto& config = core::gConfig();
  const int32_t windowed = config.getConfigInt(cfg::kWindow);
  auto multiSample = static_cast<uint32_t>(config.getConfigInt(cfg::kMultisample));
  // The answer depends on the window mode as well as the format, so the check uses the same mode
  // the device is created with.
  HResult r = direct3D->checkDeviceMultiSampleType(adapter, d3d9::D3DDEVTYPE_HAL, displayFormat, windowed != 0,
                                                   multiSample, nullptr);
  if (FAILED(r)) {
    logD3dError(D3dCallSite::MultisampleCheck, r);
    multiSample = d3d9::D3DMULTISAMPLE_NONE;
  }

  // Clears every field, including those filled by the later steps, so this has to run before them
  // on each attempt.
  md3dpp = d3d9::PresentParameters{};
  md3dpp.windowed = windowed;
  md3dpp.backBufferCount = 1;
  md3dpp.multiSampleType = multiSample;
  md3dpp.multiSampleQuality = static_cast<uint32_t>(config.getConfigInt(cfg::kMultisampleQuality));
  // Direct3D 9 allows multisampling only with the discard swap effect. The back buffer's contents
  // are undefined after presenting, so a frame cannot build on the last one.
  md3dpp.swapEffect = d3d9::D3DSWAPEFFECT_DISCARD;
  md3dpp.enableAutoDepthStencil = 1;
  md3dpp.deviceWindow = core::gMainWindow;
  // Lets the driver drop the depth buffer after each present, so nothing may count on depth or
  // stencil values from the frame before.
  md3dpp.flags = d3d9::D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
  md3dpp.backBufferWidth = static_cast<uint32_t>(config.getConfigInt(cfg::kWidth));
  md3dpp.backBufferHeight = static_cast<uint32_t>(config.getConfigInt(cfg::kHeight));
  log(u"md3dpp.Windowed = 0x%X", static_cast<uint32_t>(md3dpp.windowed));
  log(u"md3dpp.BackBufferCount = 0x%X", md3dpp.backBufferCount);
  log(u"md3dpp.MultiSampleType = 0x%X", md3dpp.multiSampleType);
  log(u"md3dpp.MultiSampleQuality = 0x%X", md3dpp.multiSampleQuality);
  log(u"md3dpp.SwapEffect = 0x%X", md3dpp.swapEffect);
  log(u"md3dpp.EnableAutoDepthStencil = 0x%X", static_cast<uint32_t>(md3dpp.enableAutoDepthStencil));
  log(u"md3dpp.hDeviceWindow = 0x%X", handleBits(md3dpp.deviceWindow));
  log(u"md3dpp.Flags = 0x%X", md3dpp.flags);
  log(u"md3dpp.BackBufferWidth = 0x%X", md3dpp.backBufferWidth);
  log(u"md3dpp.BackBufferHeight = 0x%X", md3dpp.backBufferHeight);
}

// The back-buffer size from the adapter's modes (in window mode too): the
// configured one, a common one, the first of the format, else the desktop's.
void D3D9Renderer::chooseBackBufferSize() {
  auto& config = core::gConfig();
  DisplayModeList modes;
  listDisplayModes(&modes);
  const auto format = static_cast<uint32_t>(config.getConfigInt(cfg::kD3DFormat));
  if (findDisplayMode(modes, md3dpp.backBufferWidth, md3dpp.backBufferHeight, format)) {
    log(u"matched width, height, and d3dformat to supported device format");
  } else {
    log(u"width, height, and d3dformat not matched to supported format");
    bool found = false;
    // Tried from the largest down, in the configured format: with no match for 1024x768 but one
    // for 800x600, the latter is taken.
    const uint32_t sizes[][2] = {{1024, 768}, {800, 600}, {640, 480}};
    for (const auto& size : sizes) {
      if (findDisplayMode(modes, size[0], size[1], format)) {
        md3dpp.backBufferWidth = size[0];
        md3dpp.backBufferHeight = size[1];
        found = true;
        break;
      }
    }
    if (!found) {
      log(u"looking for first resolution that matches our d3dformat");
      for (uint32_t i = 0; i < modes.count && !found; ++i) {
        if (modes[i].format == format) {
          md3dpp.backBufferWidth = modes[i].width;
          md3dpp.backBufferHeight = modes[i].height;
          found = true;
        }
      }
    }
    // The adapter lists no mode at all in this format, so the format itself is changed, together
    // with size and refresh rate. chooseFormats picks the new values up from the configuration.
    if (!found) {
      log(u"choosing to go with the desktop format and resolution");
      // A negative size would turn into a huge unsigned number; it becomes 0 instead.
      md3dpp.backBufferWidth = static_cast<uint32_t>(std::max(desktopWidth, 0));
      md3dpp.backBufferHeight = static_cast<uint32_t>(std::max(desktopHeight, 0));
      if (desktopBitsPerPixel == 16) {
        config.setConfigInt(cfg::kD3DFormat, 23);
      } else {
        config.setConfigInt(cfg::kD3DFormat, 22);
        // Any depth other than 16 is given format 22; the log tells when that was not an exact
        // match.
        if (desktopBitsPerPixel != 32) log(u"desktop is neither 16 bpp or 32 bpp: %ld", desktopBitsPerPixel);
      }
      config.setConfigInt(cfg::kRefresh, desktopRefresh);
    }
  }
  // The format is read again because the fallback above may have replaced it.
  log(u"new backbuffer size and format: %ld x %ld, 0x%X", md3dpp.backBufferWidth, md3dpp.backBufferHeight,
      static_cast<uint32_t>(config.getConfigInt(cfg::kD3DFormat)));
  // The function has a single exit so that the mode list is given back on each path; an early
  // return would have to do it too.
  modes.release();
}

// The back-buffer format, refresh rate and presentation interval, and the
// depth-stencil format that goes with them, written to the log.
void D3D9Renderer::chooseFormats(uint32_t adapter, uint32_t displayFormat) {
  auto& config = core::gConfig();
  // Taken from the configuration and not from displayFormat, which was read before
  // chooseBackBufferSize could change the key.
  md3dpp.backBufferFormat = static_cast<uint32_t>(config.getConfigInt(cfg::kD3DFormat));
  // Direct3D requires a refresh rate of 0 for a windowed device. With kRefresh at 75, a window
  // gets 0 and full screen gets 75, except under Win9x, where it is 0 as well.
  md3dpp.fullScreenRefreshRateInHz =
      (core::isWin9x || md3dpp.windowed) ? 0 : static_cast<uint32_t>(config.getConfigInt(cfg::kRefresh));
  // The first interval waits for the vertical retrace on each present; the second presents at
  // once.
  md3dpp.presentationInterval =
      config.getConfigInt(cfg::kVsync) != 0 ? d3d9::D3DPRESENT_INTERVAL_ONE : d3d9::D3DPRESENT_INTERVAL_IMMEDIATE;
  // For a 16-bit back buffer D15S1 is preferred because it has a stencil bit, which D16 lacks.
  // Other formats take D24S8 with eight stencil bits and no query.
  if (md3dpp.backBufferFormat == d3d9::D3DFMT_R5G6B5) {
    md3dpp.autoDepthStencilFormat =
        SUCCEEDED(direct3D->checkDeviceFormat(adapter, d3d9::D3DDEVTYPE_HAL, displayFormat, d3d9::D3DUSAGE_DEPTHSTENCIL,
                                              d3d9::D3DRTYPE_SURFACE, d3d9::D3DFMT_D15S1))
            ? d3d9::D3DFMT_D15S1
            : d3d9::D3DFMT_D16;
  } else {
    md3dpp.autoDepthStencilFormat = d3d9::D3DFMT_D24S8;
  }
  log(u"md3dpp.BackBufferFormat = 0x%X", md3dpp.backBufferFormat);
  log(u"md3dpp.FullScreen_RefreshRateInHz = 0x%X", md3dpp.fullScreenRefreshRateInHz);
  log(u"md3dpp.PresentationInterval = 0x%X", md3dpp.presentationInterval);
  log(u"md3dpp.AutoDepthStencilFormat = 0x%X", md3dpp.autoDepthStencilFormat);
}

// Vertex processing by the hardware's shader version (or the compatibility
// file's override), and whether floating-point targets blend.
void D3D9Renderer::chooseVertexProcessing(uint32_t adapter) {
  auto& config = core::gConfig();
  // Cleared before the query so that a failed call leaves shader version 0, which leads to the
  // software branch below.
  deviceCaps = d3d9::Caps{};
  HResult r = direct3D->getDeviceCaps(adapter, d3d9::D3DDEVTYPE_HAL, &deviceCaps);
  if (FAILED(r)) logD3dError(D3dCallSite::DeviceCapsForCreation, r);
  // The macro puts the major number above the minor one, so a plain comparison orders versions:
  // 1.1 is 0xFFFE0101 and 2.0 is 0xFFFE0200.
  if (deviceCaps.vertexShaderVersion >= d3d9::D3DVS_VERSION(1, 1)) {
    // A pure device is allowed only with hardware vertex processing, and it does not answer most
    // state queries, so code must not rely on reading states back from it.
    behaviourFlags = d3d9::D3DCREATE_HARDWARE_VERTEXPROCESSING | d3d9::D3DCREATE_PUREDEVICE;
    softwareVertexProcessing = 0;
    log(u"shader version 0x%X - hardware shader support", deviceCaps.vertexShaderVersion);
  } else {
    behaviourFlags = d3d9::D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    softwareVertexProcessing = 1;
    log(u"shader version 0x%X - software shader support", deviceCaps.vertexShaderVersion);
  }
  // Comes after the capability test so that it wins over it. The flags are replaced, not added to,
  // because a pure device cannot be combined with software processing.
  if (compatFlags & kCompatSoftwareShader) {
    behaviourFlags = d3d9::D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    softwareVertexProcessing = 1;
    log(u"compat override - forcing software shader support");
  }
  log(u"device format=0x%X", behaviourFlags);
  log(u"software TNL? 0x%X", static_cast<uint32_t>(softwareVertexProcessing));

  // Asks whether a texture of four 16-bit floats can be blended into after the pixel shader, which
  // a device may lack even when it can create such textures.
  floatBlendSupported =
      SUCCEEDED(direct3D->checkDeviceFormat(
          adapter, d3d9::D3DDEVTYPE_HAL, static_cast<uint32_t>(config.getConfigInt(cfg::kD3DFormat)),
          d3d9::D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, d3d9::D3DRTYPE_TEXTURE, d3d9::D3DFMT_A16B16G16R16F))
          ? 1
          : 0;
}

// A new device, or a reset of the one there is; a failed reset builds
// Direct3D and the device anew. False when the device cannot be reset now
// (a later frame tries again); otherwise the result is in `made`.
bool D3D9Renderer::createOrResetDevice(uint32_t adapter, HResult* made, const char16_t** failureText) {
  auto& debug = core::gLog();
  if (!device) {
    *made = direct3D->createDevice(adapter, d3d9::D3DDEVTYPE_HAL, core::gMainWindow, behaviourFlags, &md3dpp, &device);
  } else {
    log(u"device already exists");
    // Only a lost device that is ready to come back passes. Any other state, a working device
    // included, answers false; recreateDevice then builds a new one when it was asked to keep the
    // old.
    if (device->testCooperativeLevel() != d3d9::D3DERR_DEVICENOTRESET) {
      debug.debugPrint(u"d3d device not in state that it can be reset");
      return false;
    }
    *made = device->reset(&md3dpp);
    // The device was lost again during the reset. It is kept, since a later reset may still
    // succeed.
    if (*made == d3d9::D3DERR_DEVICELOST) {
      debug.debugPrint(u"Attempt to reset lost device - try again later");
      return false;
    }
    if (FAILED(*made)) {
      debug.debugPrintDirectXError(*made, u"Device Reset error ");
      // The device goes before the Direct3D object it was made from. loadDirect3D then fills
      // direct3D again, while md3dpp and behaviourFlags are used unchanged.
      releaseObject(device);
      releaseObject(direct3D);
      if (!loadDirect3D()) {
        logD3dFailure(D3dCallSite::ReloadAfterResetError);
        core::showErrorBox(u"Error - Unable to destroy and recreate device on reset error");
        return false;
      }
      *made =
          direct3D->createDevice(adapter, d3d9::D3DDEVTYPE_HAL, core::gMainWindow, behaviourFlags, &md3dpp, &device);
      // Only the text is changed here; the caller logs it and moves on to the default settings.
      if (FAILED(*made)) *failureText = u"Device creation failed after reset failed - resetting to defaults";
    }
  }
  return true;
}

bool D3D9Renderer::setUpNewDevice() {
  auto& config = core::gConfig();
  // A new or reset device starts with Direct3D's default states, so cached values from before
  // would no longer describe it. This comes ahead of the first state set below.
  resetRenderStateCache();
  // The ramp is saved before applyGamma further down replaces it, so the copy holds the ramp found
  // on the device.
  device->getGammaRamp(0, &savedGammaRamp);
  setViewport(0, 0, md3dpp.backBufferWidth, md3dpp.backBufferHeight, 0.0f, 1.0f, true);
  const char* vs = platform::d3dx::getVertexShaderProfile(device);
  const char* ps = platform::d3dx::getPixelShaderProfile(device);
  // %S prints a narrow string in a wide format. A profile may be null, for which an empty string
  // is printed.
  core::gLog().debugPrint(u"FYI: Max VS Profile(%S)  Max PS Profile(%S)", vs ? vs : "", ps ? ps : "");

  // Style and position are set while the window is still hidden, so it appears in its final place.
  placeMainWindow();
  auto& w = platform::win();
  w.showWindow(core::gMainWindow, platform::SW_SHOWNORMAL);
  w.setFocus(core::gMainWindow);
  notifyDeviceReady();
  applyGamma(static_cast<uint32_t>(config.getConfigInt(cfg::kGammaLevel)));
  readDeviceDescriptions();

  // In full screen the cursor stays on the window; in window mode it is free.
  clipCursor = 1;
  if (config.getConfigInt(cfg::kWindow) == 0) {
    // The rectangle is read after placeMainWindow and the show, so the cursor is held to the
    // window's final bounds; if it cannot be read, clipping is left as it was.
    platform::Rect r;
    if (w.getWindowRect(core::gMainWindow, &r)) w.clipCursor(&r);
  } else {
    w.clipCursor(nullptr);
  }

  // Negative results are failures. The resources are not attempted when the declarations fail, and
  // everything below needs both.
  if (createVertexDeclarations() < 0 || createDeviceResources() < 0) return false;
  copyGlareDefinitionOfMode();
  gFontCache().createFonts(this);

  applyDefaultDeviceStates();
  return true;
}

void D3D9Renderer::placeMainWindow() {
  auto& config = core::gConfig();
  auto& w = platform::win();
  platform::WindowHandle window = core::gMainWindow;
  // Full screen needs only a frameless style; the size is left to Direct3D, which fits the window
  // to the display mode.
  if (config.getConfigInt(cfg::kWindow) == 0) {
    w.setWindowStyle(window, platform::WS_POPUP | platform::WS_VISIBLE);
    return;
  }
  // Starts as zeros, so the window goes to 0, 0 if the query fails. Otherwise it opens at the top
  // left of the configured adapter's monitor, which may not be the primary one.
  d3d9::Rect monitor{};
  direct3D->getMonitorRect(direct3D->getAdapterMonitor(static_cast<uint32_t>(config.getConfigInt(cfg::kAdapter))),
                           &monitor);
  bool fillsDesktop = false;
  // The test for a positive width skips this when the desktop size is unknown; otherwise a width
  // of 0 would be written to the configuration.
  if (desktopWidth > 0 && config.getConfigInt(cfg::kWidth) >= desktopWidth) {
    config.setConfigInt(cfg::kWidth, desktopWidth);
    fillsDesktop = true;
  }
  if (desktopHeight > 0 && config.getConfigInt(cfg::kHeight) >= desktopHeight) {
    config.setConfigInt(cfg::kHeight, desktopHeight);
    fillsDesktop = true;
  }
  uint32_t style;
  // Reaching the desktop's size in one direction is enough to drop the frame, which would
  // otherwise push part of the picture off the screen.
  if (fillsDesktop) {
    style = platform::WS_POPUP | platform::WS_VISIBLE;
  } else if (config.getConfigInt(cfg::kWindowBorder) != 0) {
    // This style has a sizing border and a maximise button; the one below has neither, so the user
    // cannot resize that window.
    style = platform::WS_OVERLAPPEDWINDOW;
  } else {
    style = platform::WS_VISIBLE | platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX;
  }
  w.setWindowStyle(window, style);
  platform::Rect outer{0, 0, config.getConfigInt(cfg::kWidth), static_cast<int32_t>(md3dpp.backBufferHeight)};
  // Grows the rectangle so that the client area keeps the wanted size. With side borders of 3, a
  // width of 1024 becomes -3 to 1027, so the outer width is right minus left, 1030.
  platform::WindowLayer::adjustWindowRect(&outer, style, false);
  // SWP_NOZORDER makes the call ignore the null window handle and leaves the stacking order alone.
  w.setWindowPos(window, nullptr, monitor.left, monitor.top, outer.right - outer.left, outer.bottom - outer.top,
                 platform::SWP_NOZORDER);
}

// ---------------------------------------------------------------- release and re-creation

void D3D9Renderer::releaseDeviceObjects(bool keepDevice) {
  // The device holds what is bound to it: a buffer or texture of the default
  // pool left bound (the last text drawn by an error dialog, say) outlives
  // its release below, and the reset refuses.
  if (device) {
    // Each sampler stage, each stream and the index buffer are unbound, since any one of them can
    // hold a reference.
    for (uint32_t stage = 0; stage < d3d9::kMaxSamplers; ++stage) device->setTexture(stage, nullptr);
    for (uint32_t stream = 0; stream < kDeviceStreams; ++stream) device->setStreamSource(stream, nullptr, 0, 0);
    device->setIndices(nullptr);
  }
  gFontCache().releaseFonts();
  resetShaderBinding();
  releaseTexture(&minimapBlendTexture);
  releaseTexture(&redTexture);
  releaseTexture(&reticleTexture);
  releaseTexture(&loadingTexture);

  // Each record owns its name, one reference to the texture and itself, and they are given back in
  // that order. Empty slots are skipped.
  for (uint32_t i = 0; i < deviceTextures.count; ++i) {
    if (DeviceTextureRecord* t = deviceTextures.items[i]) {
      delete[] t->name;
      releaseObject(t->texture);
      delete t;
    }
  }
  core::freeArrayStorage(deviceTextures);
  for (uint32_t i = 0; i < depthSurfaces.count; ++i) {
    if (DepthSurfaceRecord* d = depthSurfaces.items[i]) {
      releaseObject(d->surface);
      delete d;
    }
  }
  core::freeArrayStorage(depthSurfaces);

  // A text batch still open would write into the buffer given back here.
  textBatch.open = 0;
  textBatch.vertexWrite = nullptr;
  mainVertexBuffer.release();
  // An id of -1 means that there is no dynamic mesh.
  if (dynamicMeshId != -1) releaseMesh(&dynamicMeshId);
  for (RoomGeometrySlot& slot : geometrySlots) {
    resetGeometrySlot(slot);
    // The quad batches' buffers live in the default pool: a reset refuses
    // while any is held. The next batch makes them again.
    slot.quadBatch.vertices.release();
    slot.quadBatch.indices.release();
  }
  // No slot is chosen any more, since the quad buffers of all slots have just been given back.
  quadSlot = -1;
  colourVertexBuffer.release();

  playerBodyState = 0;
  releaseObject(playerBodyTexture);
  releaseObject(playerBaseTexture);
  // Surfaces of the main target and the back buffer count as held resources too: a reset fails
  // while a reference to any of them remains.
  releaseObject(mainTargetColour);
  releaseObject(mainTargetDepth);
  releaseObject(backBufferSurface);
  // The remembered targets hold surfaces of the device too; a reset would
  // refuse while they are held.
  releaseObject(rememberedRenderTarget);
  releaseObject(rememberedDepthSurface);
  releaseObject(completionQuery);
  releaseObject(litVertexDeclaration);
  releaseObject(entityVertexDeclaration);
  releaseObject(colorVertexDeclaration);
  releaseObject(dualUvVertexDeclaration);
  // The compiled shaders go as well, which is why recreateDevice compiles them again at its end.
  releaseShaderSets();

  // Before a reset only the objects made on the device have to go; the device and Direct3D stay
  // for createDevice to find.
  if (keepDevice) return;
  if (device) {
    // release() returns the references still left. Anything above 0 means that some object on the
    // device was not given back; the pointer is cleared either way.
    const uint32_t remaining = device->release();
    device = nullptr;
    if (remaining != 0) core::gLog().debugPrint(u"Warning - non-zero count(%ld) on 3D device on exit", remaining);
  }
  // Comes last because the device was created from this object.
  releaseObject(direct3D);
}

bool D3D9Renderer::recreateDevice(bool keepDevice) {
  // What others hold on the device goes first: the release below resets every slot.
  notifyDeviceObjectsReleasing();
  releaseDeviceObjects(keepDevice);
  // Without keepDevice the release above has let Direct3D go as well, so it must be loaded before
  // createDevice can use it. On failure nothing below is tried.
  if (!keepDevice && !loadDirect3D()) return false;
  bool loaded = true;
  // With keepDevice the first call tries a reset. If that is refused or fails, the device and
  // Direct3D are dropped and built again, so the second call takes the path for a new device.
  if (!createDevice() && keepDevice) {
    releaseObject(device);
    releaseObject(direct3D);
    if (!loadDirect3D()) {
      logD3dError(D3dCallSite::ReloadOnRecreate, platform::E_FAIL);
      // The result tells whether Direct3D could be loaded again; the answer of the second
      // createDevice is not part of it.
      loaded = false;
    } else {
      createDevice();
    }
  }
  reloadAllTextures(true);
  reinitEffectInstances(false);
  compileShaders();
  return loaded;
}

// The base class shuts down first, while the device still exists; passing false then releases the
// device and Direct3D along with everything made on them.
void D3D9Renderer::shutdownRenderer() {
  baseShutdown();
  releaseDeviceObjects(false);
}

}  // namespace render
