/*
 * Hands callers the installed window layer, or one shared SDL layer while none is installed.
 */
#include "platform/window/sdl_window_layer.h"

namespace platform {

namespace {
WindowLayer* installedLayer = nullptr;
}

WindowLayer& win() {
  static SdlWindowLayer real;
  return installedLayer ? *installedLayer : real;
}

void installWindowLayer(WindowLayer* layer) { installedLayer = layer; }

}  // namespace platform
