// The Direct3D object of the OpenGL backing: adapters are SDL's displays.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/d3d9/call_rules.h"
#include "platform/d3d9/gl_backing.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/system/builtin_exports.h"

namespace platform::d3d9 {

namespace {
// The resolver sits in a function-local static, built at the first call, so installing one does
// not depend on the order in which globals are constructed. The setter and resolveWindow share it
// through this reference.
NativeWindowResolver& resolver() {
  static NativeWindowResolver installed;
  return installed;
}

// strncpy writes no terminator when the text fills the field, so the last byte is set by hand: a
// field of 32 keeps at most 31 characters. The size must be at least 1, or size - 1 wraps around.
void copyText(char* out, size_t size, const std::string& text) {
  std::strncpy(out, text.c_str(), size - 1);
  out[size - 1] = 0;
}

// PCI vendor ids of the vendors whose names OpenGL reports; software
// renderers have none.
uint32_t vendorIdOf(const std::string& vendor, const std::string& renderer) {
  // Plain, case-sensitive substring tests. Software renderers are looked for first, so a vendor
  // string that happens to name a hardware maker cannot give them an id.
  auto has = [](const std::string& s, const char* word) { return s.find(word) != std::string::npos; };
  if (has(renderer, "llvmpipe") || has(renderer, "softpipe")) return 0;
  if (has(vendor, "NVIDIA")) return 0x10DE;
  // The renderer is asked as well as the vendor, because a driver may put its own project's name
  // in the vendor string and the maker's in the renderer alone.
  if (has(vendor, "AMD") || has(vendor, "ATI") || has(renderer, "AMD") || has(renderer, "Radeon")) return 0x1002;
  if (has(vendor, "Intel") || has(renderer, "Intel")) return 0x8086;
  return 0;
}

// FNV-1a, to give the identifier a stable device id and GUID.
uint64_t hashText(const std::string& text, uint64_t h = 1469598103934665603ull) {
  // Passing an earlier result as h continues that hash, which is how the GUID below takes in the
  // version after the vendor and renderer. An empty text returns h unchanged. Reading bytes as
  // unsigned keeps those above 127 from being sign-extended into the upper bits.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}
}  // namespace

void setNativeWindowResolver(NativeWindowResolver r) { resolver() = std::move(r); }

// The object deletes itself in release() when its count reaches zero, so it has to live on the
// heap and is given up with release().
Direct3D9* createGlDirect3D() { return new gl::GlDirect3D(); }

// createDevice can also return the recording device, so the type is tested at run time. That
// device and a null pointer both give false.
bool loseDevice(Device9* device) {
  auto* gl = dynamic_cast<gl::GlDevice*>(device);
  if (!gl) return false;
  gl->lose();
  return true;
}

void provideDirect3DExport() { platform::setDirect3DCreate9Handler(&Direct3DCreate9); }

namespace gl {

// A null handle is answered here without asking the resolver; createDevice turns a null window
// into D3DERR_INVALIDCALL.
SDL_Window* resolveWindow(WindowHandle window) { return window && resolver() ? resolver()(window) : nullptr; }

// A constructor has no result to return, so a failed start is remembered instead: the adapter
// count is then 0 and validAdapter refuses each index.
GlDirect3D::GlDirect3D() { videoStarted_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; }

GlDirect3D::~GlDirect3D() {
  // SDL counts the starts of a subsystem. Quitting without a successful start of our own would
  // take video away from other users in the process.
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

uint32_t GlDirect3D::addRef() { return ++refs_; }

uint32_t GlDirect3D::release() {
  if (refs_ == 0) return 0;
  // The count is copied to a local because refs_ is gone once the object has deleted itself.
  const uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

uint32_t GlDirect3D::getAdapterCount() {
  // SDL reports an error as a negative number; raising it to 0 keeps -1 from becoming 4294967295
  // adapters after the cast.
  if (!videoStarted_ || !probe().ok) return 0;
  return static_cast<uint32_t>(std::max(SDL_GetNumVideoDisplays(), 0));
}

bool GlDirect3D::validAdapter(uint32_t adapter) const {
  // The displays are counted anew at each call, so an index can stop being valid when a display is
  // unplugged. probe() is reached only once SDL's video has started.
  return videoStarted_ && probe().ok && adapter < static_cast<uint32_t>(std::max(SDL_GetNumVideoDisplays(), 0));
}

// All but the device name describes the OpenGL driver, so two displays share ids and GUID and
// differ in deviceName. The third argument is not read.
HResult GlDirect3D::getAdapterIdentifier(uint32_t adapter, uint32_t, AdapterIdentifier* out) {
  if (!out || !validAdapter(adapter)) return D3DERR_INVALIDCALL;
  const Probe& p = probe();
  *out = AdapterIdentifier{};
  copyText(out->driver, sizeof out->driver, "libGL.so.1");
  copyText(out->description, sizeof out->description, p.renderer);
  char name[32];
  std::snprintf(name, sizeof name, "\\\\.\\DISPLAY%u", adapter + 1);
  copyText(out->deviceName, sizeof out->deviceName, name);
  // "4.5 (Compatibility Profile) Mesa 22.3.6": the driver's own version is the last number.
  int parts[4] = {0, 0, 0, 0};
  // For the text above, parsing starts at "22.3.6" and gives 22, 3, 6, with the fourth part left
  // at 0. A version without a space is read from its start.
  const size_t at = p.version.find_last_of(' ');
  std::sscanf(p.version.c_str() + (at == std::string::npos ? 0 : at + 1), "%d.%d.%d.%d", &parts[0], &parts[1],
              &parts[2], &parts[3]);
  // Four parts of 16 bits, highest first: 22.3.6 becomes 0x0016000300060000.
  out->driverVersion = (int64_t{parts[0] & 0xFFFF} << 48) | (int64_t{parts[1] & 0xFFFF} << 32) |
                       (int64_t{parts[2] & 0xFFFF} << 16) | (parts[3] & 0xFFFF);
  out->vendorId = vendorIdOf(p.vendor, p.renderer);
  // The separator keeps different splits of the same letters between vendor and renderer from
  // giving the same hash.
  const uint64_t h = hashText(p.vendor + "|" + p.renderer);
  out->deviceId = static_cast<uint32_t>(h & 0xFFFF);
  out->subSysId = 0;
  out->revision = 0;
  // The version reaches just the last eight bytes of the GUID: a driver update changes the GUID
  // but leaves deviceId and the GUID's first half as they were.
  const uint64_t g = hashText(p.version, h);
  out->deviceIdentifier.data1 = static_cast<uint32_t>(h >> 32);
  out->deviceIdentifier.data2 = static_cast<uint16_t>(h >> 16);
  out->deviceIdentifier.data3 = static_cast<uint16_t>(h);
  for (int i = 0; i < 8; ++i) out->deviceIdentifier.data4[i] = static_cast<uint8_t>(g >> (8 * i));
  out->whqlLevel = 0;
  return D3D_OK;
}

uint32_t GlDirect3D::getAdapterModeCount(uint32_t adapter, uint32_t format) {
  if (!validAdapter(adapter)) return 0;
  return static_cast<uint32_t>(adapterModes(adapter, format).size());
}

HResult GlDirect3D::enumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, DisplayMode* out) {
  if (!out || !validAdapter(adapter)) return D3DERR_INVALIDCALL;
  // The list is built again for each index, so it matches the count from getAdapterModeCount as
  // long as the display's modes stay the same.
  const std::vector<DisplayMode> modes = adapterModes(adapter, format);
  if (index >= modes.size()) return D3DERR_INVALIDCALL;
  *out = modes[index];
  return D3D_OK;
}

HResult GlDirect3D::getAdapterDisplayMode(uint32_t adapter, DisplayMode* out) {
  if (!out || !validAdapter(adapter)) return D3DERR_INVALIDCALL;
  *out = desktopMode(adapter);
  return D3D_OK;
}

HResult GlDirect3D::checkDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat, uint32_t usage,
                                      uint32_t resourceType, uint32_t checkFormat) {
  // A wrong adapter or device type is a bad call; a format that cannot be used gives
  // D3DERR_NOTAVAILABLE, so a caller can tell a mistake from a plain no.
  if (!validAdapter(adapter) || deviceType != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
  if (!isDisplayFormat(adapterFormat)) return D3DERR_NOTAVAILABLE;
  bool ok;
  // The first matching usage decides: with both flags set, the depth test is the one made, and the
  // resource type counts only when neither is set.
  if (usage & D3DUSAGE_DEPTHSTENCIL) {
    ok = depthFormatSupported(checkFormat);
  } else if (usage & D3DUSAGE_RENDERTARGET) {
    ok = renderTargetFormatSupported(checkFormat);
  } else if (resourceType == D3DRTYPE_TEXTURE || resourceType == D3DRTYPE_SURFACE) {
    ok = textureFormatSupported(checkFormat);
  } else {
    ok = false;
  }
  // Blending after the pixel stage works on every colour target format.
  if (usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) ok = ok && renderTargetFormatSupported(checkFormat);
  return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HResult GlDirect3D::checkDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType, uint32_t surfaceFormat, bool,
                                               uint32_t multiSampleType, uint32_t* levels) {
  if (!validAdapter(adapter) || deviceType != D3DDEVTYPE_HAL || multiSampleType > D3DMULTISAMPLE_16_SAMPLES) {
    return D3DERR_INVALIDCALL;
  }
  if (!renderTargetFormatSupported(surfaceFormat) && !depthFormatSupported(surfaceFormat)) {
    return D3DERR_NOTAVAILABLE;
  }
  // No multisampling counts as one quality level, so qualityLevels is asked only about real sample
  // types. The caller's levels are written on success alone.
  const uint32_t n = multiSampleType == D3DMULTISAMPLE_NONE ? 1 : qualityLevels(multiSampleType);
  if (n == 0) return D3DERR_NOTAVAILABLE;
  if (levels) *levels = n;
  return D3D_OK;
}

HResult GlDirect3D::getDeviceCaps(uint32_t adapter, uint32_t deviceType, Caps* out) {
  if (!out || !validAdapter(adapter) || deviceType != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
  *out = adapterCaps(adapter);
  return D3D_OK;
}

// A monitor handle is the display index plus one, so that no handle is null.
MonitorHandle GlDirect3D::getAdapterMonitor(uint32_t adapter) {
  if (!validAdapter(adapter)) return nullptr;
  return reinterpret_cast<MonitorHandle>(static_cast<uintptr_t>(adapter) + 1);
}

// Undoes the plus one of getAdapterMonitor. SDL gives a position and a size, the result holds
// edges: x 1920 with width 1280 gives left 1920 and right 3200, one past the last pixel. A null
// out just tests the handle.
bool GlDirect3D::getMonitorRect(MonitorHandle monitor, Rect* out) {
  const auto index = reinterpret_cast<uintptr_t>(monitor);
  if (index == 0 || !validAdapter(static_cast<uint32_t>(index - 1))) return false;
  SDL_Rect r{};
  if (SDL_GetDisplayBounds(static_cast<int>(index - 1), &r) != 0) return false;
  if (out) *out = {r.x, r.y, r.x + r.w, r.y + r.h};
  return true;
}

HResult GlDirect3D::completePresentParameters(uint32_t adapter, SDL_Window* window, PresentParameters& p) {
  PresentationLimits limits;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  // A window without area still counts as one pixel each way, so the client size in the limits is
  // never zero.
  limits.clientWidth = static_cast<uint32_t>(std::max(w, 1));
  limits.clientHeight = static_cast<uint32_t>(std::max(h, 1));
  limits.desktopFormat = desktopMode(adapter).format;
  // The modes of both display formats go into one list, so a requested mode can be matched in
  // either of them.
  for (uint32_t format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
    const std::vector<DisplayMode> modes = adapterModes(adapter, format);
    limits.modes.insert(limits.modes.end(), modes.begin(), modes.end());
  }
  limits.presentationIntervals = adapterCaps(adapter).presentationIntervals;
  // The back buffer is a renderbuffer, of at most OpenGL's largest size.
  limits.maxBackBufferSize = static_cast<uint32_t>(probe().maxTextureSize);
  limits.multiSampleQualityLevels = qualityLevels;
  limits.depthStencilFormat = depthFormatSupported;
  // The namespace must be named: inside the class, the plain name would find this member function
  // instead.
  return d3d9::completePresentParameters(p, limits);
}

// The parameters are completed in a local copy. On the hardware path the caller's structure and
// device pointer get their results only after initialise() succeeds; a failure leaves the
// parameters as passed and the device pointer null.
HResult GlDirect3D::createDevice(uint32_t adapter, uint32_t deviceType, WindowHandle focusWindow,
                                 uint32_t behaviorFlags, PresentParameters* parameters, Device9** out) {
  if (!out || !parameters) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (validAdapter(adapter) && deviceType == D3DDEVTYPE_REF) {
    // The reference rasterizer converts and holds resources in memory and
    // never draws: the recording backing's device, which holds its own
    // reference to the object that made it.
    auto* software = new RecordingDirect3D();
    const HResult r = software->createDevice(0, D3DDEVTYPE_REF, focusWindow, behaviorFlags, parameters, out);
    software->release();
    return r;
  }
  if (!validAdapter(adapter) || deviceType != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
  if (const HResult r = checkBehaviorFlags(behaviorFlags); FAILED(r)) return r;
  // The device window is the focus window unless the parameters name another.
  SDL_Window* window = resolveWindow(parameters->deviceWindow ? parameters->deviceWindow : focusWindow);
  // SDL fixes OpenGL support when a window is created, so a window made without that flag cannot
  // carry a context.
  if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) return D3DERR_INVALIDCALL;
  PresentParameters p = *parameters;
  if (const HResult r = completePresentParameters(adapter, window, p); FAILED(r)) return r;
  auto* device = new GlDevice(this, adapter, window, behaviorFlags, p);
  // Work that can fail is kept out of the constructor, since initialise() can return a result. A
  // device that fails is given up through its reference count, not by delete.
  if (const HResult r = device->initialise(); FAILED(r)) {
    device->release();
    return r;
  }
  *parameters = p;
  *out = device;
  return D3D_OK;
}

}  // namespace gl

}  // namespace platform::d3d9
