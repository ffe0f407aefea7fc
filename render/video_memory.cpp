/*
 * Loads ddraw.dll at run time and keeps a DirectDraw object just long enough to ask for the total
 * of local video memory, where a failure at any step logs its own call site, gives back what was
 * already acquired and yields 0.
 */
#include "render/video_memory.h"

#include "platform/system/ddraw_shim.h"
#include "platform/system/system_layer.h"
#include "render/d3d_error_log.h"

namespace render {

uint32_t queryLocalVideoMemory() {
  platform::SystemLayer& s = platform::sys();
  platform::ModuleHandle ddraw = s.loadLibrary(u"ddraw.dll");
  if (!ddraw) {
    logD3dFailure(D3dCallSite::VideoMemoryLibrary);
    return 0;
  }
  auto create = reinterpret_cast<platform::DirectDrawCreateExFn>(s.getProcAddress(ddraw, "DirectDrawCreateEx"));
  if (!create) {
    logD3dFailure(D3dCallSite::VideoMemoryCreateFunction);
    s.freeLibrary(ddraw);
    return 0;
  }
  void* made = nullptr;
  if (const platform::HResult r = create(nullptr, &made, nullptr, nullptr); r < 0 || !made) {
    logD3dError(D3dCallSite::VideoMemoryCreate, r);
    s.freeLibrary(ddraw);
    return 0;
  }
  auto* directDraw = static_cast<platform::DirectDraw7*>(made);
  platform::DDSCaps2 caps;
  caps.caps = platform::DDSCAPS_VIDEOMEMORY | platform::DDSCAPS_LOCALVIDMEM;
  uint32_t total = 0;
  uint32_t free = 0;
  if (const platform::HResult r = directDraw->getAvailableVidMem(&caps, &total, &free); r < 0) {
    logD3dError(D3dCallSite::VideoMemoryAvailable, r);
    total = 0;
  }
  // The object's code lives in the library, so it must be released before the library is freed.
  directDraw->release();
  s.freeLibrary(ddraw);
  return total;
}

}  // namespace render
