#include "render/window_queries.h"

namespace render {

namespace {
WindowQueries* gInstalled = nullptr;
}  // namespace

WindowQueries::~WindowQueries() {
  if (gInstalled == this) gInstalled = nullptr;
}

DesktopProperties WindowQueries::desktopProperties() { return desktop; }

bool WindowQueries::getCursorPos(CursorPoint* point) {
  if (!point) return false;
  *point = cursor;
  return true;
}

bool WindowQueries::screenToClient(void* window, CursorPoint* point) { return window && point; }

WindowQueries& windowQueries() {
  static WindowQueries standIn;
  return gInstalled ? *gInstalled : standIn;
}

void installWindowQueries(WindowQueries* queries) { gInstalled = queries; }

}  // namespace render
