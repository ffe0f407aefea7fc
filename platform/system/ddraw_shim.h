#pragma once
// The DirectDraw subset behind the built-in "ddraw.dll": DirectDrawCreateEx
// makes an object that answers the available local video memory. The amount
// comes from the system answers (WindowsAnswers::localVideoMemory), which a
// test may set, as may the results of the two calls.
#include <cstdint>

#include "platform/system/win_types.h"

namespace platform {

constexpr uint32_t DDSCAPS_VIDEOMEMORY = 0x00004000u;
constexpr uint32_t DDSCAPS_LOCALVIDMEM = 0x10000000u;
constexpr HResult DDERR_INVALIDPARAMS = E_INVALIDARG;

struct DDSCaps2 {
  uint32_t caps = 0;
  uint32_t caps2 = 0;
  uint32_t caps3 = 0;
  uint32_t caps4 = 0;
};

class DirectDraw7 {
 public:
  virtual ~DirectDraw7() = default;
  virtual uint32_t release() = 0;
  // Total and free bytes of the memory the caps name; only local video memory is known.
  virtual HResult getAvailableVidMem(const DDSCaps2* caps, uint32_t* total, uint32_t* free) = 0;
};

// ddraw.dll's export: driver GUID (null: the default display driver), the
// object out, the interface id (ignored: always DirectDraw 7), no aggregation.
using DirectDrawCreateExFn = HResult (*)(const void* driverGuid, void** out, const void* iid, void* outer);
HResult builtinDirectDrawCreateEx(const void* driverGuid, void** out, const void* iid, void* outer);

// What the shim reports when nothing was injected: the "mem_info_vram_total"
// of the first DRM card that has one (amdgpu drivers publish it; nothing
// else here tells the amount without a window), else 64 MB.
uint32_t detectedLocalVideoMemory();

}  // namespace platform
