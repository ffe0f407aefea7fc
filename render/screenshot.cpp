// The game's own screenshots: the back buffer into the next free numbered
// file of the user folder.
#include <string>

#include "core/error_report.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "core/text_helpers.h"
#include "platform/d3dx/d3dx_surface_save.h"
#include "platform/system/system_layer.h"
#include "platform/system/utf8.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"

namespace render {

namespace d3d9 = platform::d3d9;
namespace d3dx = platform::d3dx;
using d3d9::FAILED;

namespace {

constexpr uint32_t kQueryPollMilliseconds = 10;
// A query that never reports the work done must not hold the frame: after
// this many reads (about two seconds) the screenshot is taken anyway.
constexpr uint32_t kQueryReadLimit = 200;

}  // namespace

void D3D9Renderer::takeScreenshot() {
  if (!device) return;
  if (completionQuery) {
    if (const platform::HResult r = completionQuery->issue(d3d9::D3DISSUE_END); FAILED(r)) {
      logD3dError(D3dCallSite::ScreenshotQueryIssue, r);
    } else {
      for (uint32_t reads = 1;; ++reads) {
        const platform::HResult read = completionQuery->getData(nullptr, 0, d3d9::D3DGETDATA_FLUSH);
        if (FAILED(read)) {
          logD3dError(D3dCallSite::ScreenshotQueryRead, read);
          break;
        }
        if (read != platform::S_FALSE) break;
        if (reads >= kQueryReadLimit) {
          logD3dFailure(D3dCallSite::ScreenshotQueryTimeout);
          break;
        }
        platform::sys().sleep(kQueryPollMilliseconds);
      }
    }
  }

  char16_t name[core::kPathSize];
  if (!core::gGameFileSystem().makeScreenshotName(name, core::kPathSize, screenshotAsJpeg ? u"jpg" : u"bmp")) {
    // No user folder to write to: reported as a failed save.
    logD3dFailure(D3dCallSite::ScreenshotSave);
    core::showDxErrorBox(platform::E_FAIL, u"Taking screenshot of backbuffer failed");
    return;
  }

  d3d9::Surface9* backBuffer = nullptr;
  if (const platform::HResult r = device->getBackBuffer(0, 0, d3d9::D3DBACKBUFFER_TYPE_MONO, &backBuffer); FAILED(r)) {
    logD3dError(D3dCallSite::ScreenshotBackBuffer, r);
    core::showDxErrorBox(r, u"Error getting backbuffer for screenshot");
    return;
  }
  const std::string path = platform::utf16ToUtf8(name);
  const uint32_t format = screenshotAsJpeg ? d3dx::D3DXIFF_JPG : d3dx::D3DXIFF_BMP;
  if (const platform::HResult r = d3dx::saveSurfaceToFile(path.c_str(), format, backBuffer, nullptr, nullptr);
      FAILED(r)) {
    logD3dError(D3dCallSite::ScreenshotSave, r);
    core::showDxErrorBox(r, u"Taking screenshot of backbuffer failed");
  }
  backBuffer->release();
}

}  // namespace render
