#include "app/platform_links.h"

#include "platform/d3d9/gl_d3d9.h"
#include "platform/window/window_layer.h"

namespace app {

void linkPlatformLayers() {
  platform::d3d9::provideDirect3DExport();
  platform::d3d9::setNativeWindowResolver(
      [](platform::WindowHandle window) { return static_cast<SDL_Window*>(platform::win().nativeWindow(window)); });
}

}  // namespace app
