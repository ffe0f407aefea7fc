/*
 * Stands in for the Direct3D 9 object with answers read from a script, so callers can run without
 * a driver. An AdapterScript holds one adapter's capabilities, modes and format sets; the queries
 * check their arguments and look answers up there, and createDevice tests a request against the
 * same data before it builds a RecordingDevice. createDevice and the queries that fill or check
 * something for an adapter first pass through enter, which counts the call and may supply an
 * injected result instead. RecordingBacking installs the factory that makes these objects for as
 * long as it lives.
 */
#include <algorithm>
#include <cstring>

#include "platform/d3d9/call_rules.h"
#include "platform/d3d9/recording_d3d9.h"

namespace platform::d3d9 {

namespace {

void copyText(char* out, size_t size, const char* text) {
  // strncpy leaves no terminator when the text fills the buffer, so the last byte is set by hand.
  // size must be at least 1, because size - 1 would wrap at zero.
  std::strncpy(out, text, size - 1);
  out[size - 1] = 0;
}

}  // namespace

AdapterScript::AdapterScript() {
  copyText(identifier.driver, sizeof identifier.driver, "recording.drv");
  copyText(identifier.description, sizeof identifier.description, "Recording adapter");
  copyText(identifier.deviceName, sizeof identifier.deviceName, "\\\\.\\DISPLAY1");
  // Packs four 16-bit parts, highest first: 6, 14, 0 and 10, read as version 6.14.0.10. The 64-bit
  // operands are needed because shifts by 48 and 32 do not fit an int.
  identifier.driverVersion = (int64_t{6} << 48) | (int64_t{14} << 32) | 10;
  identifier.vendorId = 0x1234;
  identifier.deviceId = 0x5678;
  identifier.whqlLevel = 1;

  caps.caps2 = D3DCAPS2_FULLSCREENGAMMA | D3DCAPS2_CANMANAGERESOURCE | D3DCAPS2_DYNAMICTEXTURES;
  caps.presentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  caps.maxTextureWidth = 4096;
  caps.maxTextureHeight = 4096;
  caps.maxAnisotropy = 16;
  caps.maxTextureBlendStages = 8;
  caps.maxSimultaneousTextures = 8;
  caps.maxPrimitiveCount = 0xFFFFFF;
  caps.maxVertexIndex = 0xFFFFFF;
  caps.maxStreams = 16;
  caps.maxStreamStride = 255;
  caps.vertexShaderVersion = D3DVS_VERSION(2, 0);
  caps.maxVertexShaderConst = 256;
  caps.pixelShaderVersion = D3DPS_VERSION(2, 0);
  caps.numSimultaneousRTs = 1;
  caps.vs20Caps.numTemps = 12;
  caps.ps20Caps.numTemps = 12;
  caps.ps20Caps.numInstructionSlots = 512;

  desktop = {1280, 1024, 60, D3DFMT_X8R8G8B8};
  const uint32_t sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}};
  // Two formats times five sizes give ten modes, grouped by format and ascending in size.
  // enumAdapterModes counts within one format, so this order decides what each index returns.
  for (uint32_t format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8}) {
    for (const auto& s : sizes) modes.push_back({s[0], s[1], 60, format});
  }
  multiSampleTypes = {2, 4};
  textureFormats = {D3DFMT_R8G8B8,
                    D3DFMT_A8R8G8B8,
                    D3DFMT_X8R8G8B8,
                    D3DFMT_R5G6B5,
                    D3DFMT_X1R5G5B5,
                    D3DFMT_A1R5G5B5,
                    D3DFMT_A4R4G4B4,
                    D3DFMT_A8,
                    D3DFMT_L8,
                    D3DFMT_A8L8,
                    D3DFMT_A16B16G16R16,
                    D3DFMT_R16F,
                    D3DFMT_G16R16F,
                    D3DFMT_A16B16G16R16F,
                    D3DFMT_R32F,
                    D3DFMT_G32R32F,
                    D3DFMT_A32B32G32R32F,
                    D3DFMT_DXT1,
                    D3DFMT_DXT2,
                    D3DFMT_DXT3,
                    D3DFMT_DXT4,
                    D3DFMT_DXT5};
  // R5G6B5 and A32B32G32R32F can be render targets but are absent from blendingFormats below, so
  // the default adapter has formats that pass a plain target check and fail one that also asks for
  // blending.
  renderTargetFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F};
  depthStencilFormats = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16, D3DFMT_D15S1};
  blendingFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A16B16G16R16F};
  monitor = {0, 0, 1280, 1024};
}

RecordingDirect3D::RecordingDirect3D(std::shared_ptr<Direct3DScript> script) : script_(std::move(script)) {}
RecordingDirect3D::~RecordingDirect3D() = default;

uint32_t RecordingDirect3D::addRef() { return ++refs_; }

uint32_t RecordingDirect3D::release() {
  // A count already at zero stays there instead of wrapping round to the largest unsigned value.
  if (refs_ == 0) return 0;
  // The new count is kept in a local because refs_ no longer exists once the object has deleted
  // itself.
  const uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Returns nullopt when the caller should do its normal work, or the oldest queued result for this
// call, which is used up. The call is counted either way, so injected failures show in the totals
// too.
std::optional<HResult> RecordingDirect3D::enter(Direct3DCall call) {
  const auto i = static_cast<size_t>(call);
  ++calls_[i];
  if (injected_[i].empty()) return std::nullopt;
  const HResult r = injected_[i].front();
  injected_[i].pop_front();
  return r;
}

// Queues the result to be returned times times in a row. With an empty queue and times = 2, the
// next two calls get the result and the third runs normally. An injected success also skips the
// method's work, so its output stays unwritten.
void RecordingDirect3D::injectResult(Direct3DCall call, HResult result, uint32_t times) {
  for (uint32_t i = 0; i < times; ++i) injected_[static_cast<size_t>(call)].push_back(result);
}

// Gives null for an adapter out of range, which callers turn into their own failure value. The
// pointer leads into the script's vector and lasts only until that vector is resized.
const AdapterScript* RecordingDirect3D::adapterScript(uint32_t adapter) const {
  return adapter < script_->adapters.size() ? &script_->adapters[adapter] : nullptr;
}

uint32_t RecordingDirect3D::getAdapterCount() { return static_cast<uint32_t>(script_->adapters.size()); }

HResult RecordingDirect3D::getAdapterIdentifier(uint32_t adapter, uint32_t, AdapterIdentifier* out) {
  if (auto r = enter(Direct3DCall::GetAdapterIdentifier)) return *r;
  const AdapterScript* a = adapterScript(adapter);
  if (!a || !out) return D3DERR_INVALIDCALL;
  *out = a->identifier;
  return D3D_OK;
}

uint32_t RecordingDirect3D::getAdapterModeCount(uint32_t adapter, uint32_t format) {
  // This method returns a plain count, so an injected result is taken off the queue but does not
  // change the answer.
  enter(Direct3DCall::GetAdapterModeCount);
  const AdapterScript* a = adapterScript(adapter);
  if (!a) return 0;
  return static_cast<uint32_t>(
      std::count_if(a->modes.begin(), a->modes.end(), [format](const DisplayMode& m) { return m.format == format; }));
}

HResult RecordingDirect3D::enumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, DisplayMode* out) {
  if (auto r = enter(Direct3DCall::EnumAdapterModes)) return *r;
  const AdapterScript* a = adapterScript(adapter);
  if (!a || !out) return D3DERR_INVALIDCALL;
  // n counts only modes of the wanted format. With the default script, X8R8G8B8 and index 2 skip
  // the five R5G6B5 modes, pass 640x480 and 800x600, and return 1024x768.
  uint32_t n = 0;
  for (const DisplayMode& m : a->modes) {
    if (m.format != format) continue;
    if (n++ == index) {
      *out = m;
      return D3D_OK;
    }
  }
  return D3DERR_INVALIDCALL;
}

HResult RecordingDirect3D::getAdapterDisplayMode(uint32_t adapter, DisplayMode* out) {
  if (auto r = enter(Direct3DCall::GetAdapterDisplayMode)) return *r;
  const AdapterScript* a = adapterScript(adapter);
  if (!a || !out) return D3DERR_INVALIDCALL;
  *out = a->desktop;
  return D3D_OK;
}

HResult RecordingDirect3D::checkDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat,
                                             uint32_t usage, uint32_t resourceType, uint32_t checkFormat) {
  if (auto r = enter(Direct3DCall::CheckDeviceFormat)) return *r;
  const AdapterScript* a = adapterScript(adapter);
  // A bad adapter or device type is an invalid call, while a well-formed question with a negative
  // answer gets D3DERR_NOTAVAILABLE. Callers can tell the two apart.
  if (!a || (deviceType != D3DDEVTYPE_HAL && deviceType != D3DDEVTYPE_REF)) return D3DERR_INVALIDCALL;
  if (!isDisplayFormat(adapterFormat)) return D3DERR_NOTAVAILABLE;
  const std::set<uint32_t>* formats = &a->textureFormats;
  // Usage picks the set to search, and depth-stencil wins if both flags are present. The resource
  // type matters only when neither flag is set.
  if (usage & D3DUSAGE_DEPTHSTENCIL) {
    formats = &a->depthStencilFormats;
  } else if (usage & D3DUSAGE_RENDERTARGET) {
    formats = &a->renderTargetFormats;
  } else if (resourceType != D3DRTYPE_TEXTURE && resourceType != D3DRTYPE_SURFACE) {
    return D3DERR_NOTAVAILABLE;
  }
  if (!formats->count(checkFormat)) return D3DERR_NOTAVAILABLE;
  // Blending is an extra condition on top of the set chosen above. By default, R5G6B5 as a render
  // target passes the first lookup and is refused here.
  if ((usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) && !a->blendingFormats.count(checkFormat)) {
    return D3DERR_NOTAVAILABLE;
  }
  return D3D_OK;
}

HResult RecordingDirect3D::checkDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType, uint32_t surfaceFormat,
                                                      bool, uint32_t multiSampleType, uint32_t* qualityLevels) {
  if (auto r = enter(Direct3DCall::CheckDeviceMultiSampleType)) return *r;
  const AdapterScript* a = adapterScript(adapter);
  // Direct3D sample types end at 16, so 17 is an invalid call, whereas 8 is valid but unavailable
  // on the default adapter.
  if (!a || (deviceType != D3DDEVTYPE_HAL && deviceType != D3DDEVTYPE_REF) || multiSampleType > 16) {
    return D3DERR_INVALIDCALL;
  }
  if (formatBits(surfaceFormat) == 0) return D3DERR_NOTAVAILABLE;
  if (multiSampleType != D3DMULTISAMPLE_NONE && !a->multiSampleTypes.count(multiSampleType)) {
    return D3DERR_NOTAVAILABLE;
  }
  // This is a count of levels, so usable quality values run from 0 to one less. No multisampling
  // has a single level. Refusals return earlier and leave the caller's variable alone.
  if (qualityLevels) *qualityLevels = multiSampleType == D3DMULTISAMPLE_NONE ? 1 : a->multiSampleQualityLevels;
  return D3D_OK;
}

HResult RecordingDirect3D::getDeviceCaps(uint32_t adapter, uint32_t deviceType, Caps* out) {
  if (auto r = enter(Direct3DCall::GetDeviceCaps)) return *r;
  const AdapterScript* a = adapterScript(adapter);
  if (!a || !out || (deviceType != D3DDEVTYPE_HAL && deviceType != D3DDEVTYPE_REF)) return D3DERR_INVALIDCALL;
  *out = a->caps;
  // One set of caps serves both device types, so these two fields are filled in from the arguments
  // for each query.
  out->deviceType = deviceType;
  out->adapterOrdinal = adapter;
  return D3D_OK;
}

MonitorHandle RecordingDirect3D::getAdapterMonitor(uint32_t adapter) {
  enter(Direct3DCall::GetAdapterMonitor);
  const AdapterScript* a = adapterScript(adapter);
  // The handle is simply the address of the adapter's script entry, which getMonitorRect compares
  // with later. Resizing the adapters vector can therefore invalidate handles already given out.
  return a ? const_cast<AdapterScript*>(a) : nullptr;
}

bool RecordingDirect3D::getMonitorRect(MonitorHandle monitor, Rect* out) {
  for (const AdapterScript& a : script_->adapters) {
    // Only addresses are compared and the handle is never dereferenced, so null or an unknown
    // handle just yields false.
    if (&a == monitor) {
      if (out) *out = a.monitor;
      return true;
    }
  }
  return false;
}

HResult RecordingDirect3D::completePresentParameters(uint32_t adapter, PresentParameters& p) {
  const AdapterScript* a = adapterScript(adapter);
  if (!a) return D3DERR_INVALIDCALL;
  PresentationLimits limits;
  limits.clientWidth = script_->windowClientWidth;
  limits.clientHeight = script_->windowClientHeight;
  limits.desktopFormat = a->desktop.format;
  limits.modes = a->modes;
  limits.presentationIntervals = a->caps.presentationIntervals;
  limits.multiSampleQualityLevels = [a](uint32_t type) {
    return a->multiSampleTypes.count(type) ? a->multiSampleQualityLevels : 0u;
  };
  limits.depthStencilFormat = [a](uint32_t format) { return a->depthStencilFormats.count(format) != 0; };
  // The namespace is spelled out because the member function of the same name would otherwise hide
  // the free function.
  return d3d9::completePresentParameters(p, limits);
}

HResult RecordingDirect3D::createDevice(uint32_t adapter, uint32_t deviceType, WindowHandle focusWindow,
                                        uint32_t behaviorFlags, PresentParameters* parameters, Device9** out) {
  if (auto r = enter(Direct3DCall::CreateDevice)) return *r;
  // Past this check *out is cleared, so later failures leave the caller with null. An injected
  // result returns before that and leaves *out as it was.
  if (!out || !parameters) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // Each creation attempt that gets here uses up one scripted result. A failure ends the attempt,
  // but a success goes on to the normal checks, unlike a success injected through enter.
  if (!script_->createDeviceResults.empty()) {
    const HResult r = script_->createDeviceResults.front();
    script_->createDeviceResults.pop_front();
    if (FAILED(r)) return r;
  }
  const AdapterScript* a = adapterScript(adapter);
  if (!a || (deviceType != D3DDEVTYPE_HAL && deviceType != D3DDEVTYPE_REF)) return D3DERR_INVALIDCALL;
  if (const HResult r = checkBehaviorFlags(behaviorFlags); FAILED(r)) return r;
  // The parameters are completed in a copy, so a refused request leaves the caller's structure
  // unchanged. On success the caller gets the completed values back.
  PresentParameters p = *parameters;
  if (const HResult r = completePresentParameters(adapter, p); FAILED(r)) return r;
  *parameters = p;
  auto* device = new RecordingDevice(this, {adapter, deviceType, focusWindow, behaviorFlags}, p, *a, script_->device);
  lastDevice_ = device;
  *out = device;
  return D3D_OK;
}

// ---------------------------------------------------------------- backing

RecordingBacking::RecordingBacking() {
  // The factory captures this and reads refuse and script when it runs, so a test can change them
  // between creations. A refused creation returns null and is not counted.
  installDirect3DFactory([this]() -> Direct3D9* {
    if (refuse) return nullptr;
    ++created;
    last = new RecordingDirect3D(script);
    return last;
  });
}

// Removes the factory before the object it points to goes away; otherwise a later creation would
// use a dangling pointer.
RecordingBacking::~RecordingBacking() { installDirect3DFactory(nullptr); }

}  // namespace platform::d3d9
