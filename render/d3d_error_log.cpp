#include "render/d3d_error_log.h"

#include "core/log.h"

namespace render {

void logD3dError(D3dCallSite site, platform::HResult result) {
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"d3d error. %s(%ld) Error 0x%X", kRendererSourceName, static_cast<int32_t>(site),
               static_cast<uint32_t>(result));
}

void logD3dFailure(D3dCallSite site) {
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"d3d error. %s(%ld)", kRendererSourceName, static_cast<int32_t>(site));
}

}  // namespace render
