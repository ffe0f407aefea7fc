#pragma once
// The renderer's error line for a failed device call: "d3d error. %s(%ld)
// Error 0x%X" with the renderer's source name, the number of the call site
// and the result code, or "d3d error. %s(%ld)" where no code exists. The
// numbers are fixed per call site so that the lines stay the same from build
// to build; a new call site takes a new number and never reuses one.
#include <cstdint>

#include "platform/system/win_types.h"

namespace render {

inline constexpr char16_t kRendererSourceName[] = u"d3d9_renderer.cpp";

enum class D3dCallSite : int32_t {
  ReadDeviceCaps = 1,
  ReadBackBuffer = 2,
  ReadBackBufferDesc = 3,
};

void logD3dError(D3dCallSite site, platform::HResult result);
void logD3dFailure(D3dCallSite site);

}  // namespace render
