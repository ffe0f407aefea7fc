/*
 * Installs the callbacks that join the platform layers; they capture nothing and look up the
 * window layer and the log on each call.
 */
#include "app/platform_links.h"

#include "core/log.h"
#include "platform/d3d9/gl_d3d9.h"
#include "platform/gdi/glyph_source.h"
#include "platform/window/window_layer.h"

namespace app {

void linkPlatformLayers() {
  platform::d3d9::provideDirect3DExport();
  platform::d3d9::setNativeWindowResolver(
      [](platform::WindowHandle window) { return static_cast<SDL_Window*>(platform::win().nativeWindow(window)); });
  // The line is passed as an argument, so percent signs in it are not read as format codes.
  platform::gdi::setGdiLog([](const char16_t* line) { core::gLog().logWrite(u"%s", line); });
}

}  // namespace app
