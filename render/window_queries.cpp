/*
 * Answers the renderer's questions about the desktop and the cursor through one replaceable
 * object. windowQueries() returns the installed queries or, without any, a LayerQueries that
 * forwards to the window layer.
 */
#include "render/window_queries.h"

#include "platform/window/window_layer.h"

namespace render {

namespace {
WindowQueries* gInstalled = nullptr;

// The answers of the window layer in use.
class LayerQueries final : public WindowQueries {
 public:
  DesktopProperties desktopProperties() override {
    const auto d = platform::win().desktopSettings();
    return {d.width, d.height, d.bitsPerPixel, d.refresh};
  }
  bool getCursorPos(CursorPoint* point) override {
    platform::Point p;
    if (!point || !platform::win().getCursorPos(&p)) return false;
    *point = {p.x, p.y};
    return true;
  }
  bool screenToClient(void* window, CursorPoint* point) override {
    if (!point) return false;
    // Converts a copy, so the caller's point keeps its value when the call fails.
    platform::Point p{point->x, point->y};
    if (!platform::win().screenToClient(static_cast<platform::WindowHandle>(window), &p)) return false;
    *point = {p.x, p.y};
    return true;
  }
};
}  // namespace

// Destroying the installed object also uninstalls it, so windowQueries() does not return a
// dangling reference.
WindowQueries::~WindowQueries() {
  if (gInstalled == this) gInstalled = nullptr;
}

DesktopProperties WindowQueries::desktopProperties() { return desktop; }

bool WindowQueries::getCursorPos(CursorPoint* point) {
  if (!point) return false;
  *point = cursor;
  return true;
}

// The point stays as it is, as if the window's client area began at the screen's origin.
bool WindowQueries::screenToClient(void* window, CursorPoint* point) { return window && point; }

WindowQueries& windowQueries() {
  static LayerQueries layer;
  return gInstalled ? *gInstalled : layer;
}

void installWindowQueries(WindowQueries* queries) { gInstalled = queries; }

}  // namespace render
