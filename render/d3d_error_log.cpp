/*
 * Writes the renderer's error lines to log 0, each naming a call site by its number. Each function
 * selects log 0 right before its single write and does not put an earlier selection back. They
 * differ only in what follows the site: nothing, a note, the result code, or the code with a
 * texture's description.
 */
#include "render/d3d_error_log.h"

#include "core/log.h"

namespace render {

void logD3dError(D3dCallSite site, platform::HResult result) {
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"d3d error. %s(%ld) Error 0x%X", kRendererSourceName, static_cast<int32_t>(site),
               static_cast<uint32_t>(result));
}

// For failures without a result code: site NoDevice, for example, gives "d3d error.
// d3d9_renderer.cpp(28)".
void logD3dFailure(D3dCallSite site) {
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"d3d error. %s(%ld)", kRendererSourceName, static_cast<int32_t>(site));
}

void logD3dFailureNote(D3dCallSite site, const char16_t* note) {
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"d3d error. %s(%ld) %s", kRendererSourceName, static_cast<int32_t>(site), note);
}

void logD3dTextureFailure(D3dCallSite site, platform::HResult result, uint32_t width, uint32_t height, uint32_t levels,
                          uint32_t format) {
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"d3d error. %s(%ld) Error 0x%X. %ldx%ld levels(%ld) format(0x%X)", kRendererSourceName,
               static_cast<int32_t>(site), static_cast<uint32_t>(result), width, height, levels, format);
}

}  // namespace render
