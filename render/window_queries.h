#pragma once
// What the renderer asks of the desktop and the main window: the desktop's
// display properties (the desktop device context's resolution, bits per
// pixel and refresh) and the cursor (GetCursorPos, ScreenToClient). They are
// answered by the window layer in use; a test installs its own queries,
// whose answers are the fields below.
#include <cstdint>

namespace render {

struct DesktopProperties {
  int32_t width = -1;
  int32_t height = -1;
  int32_t bitsPerPixel = -1;
  int32_t refresh = -1;
};

struct CursorPoint {
  int32_t x = 0;
  int32_t y = 0;
};

class WindowQueries {
 public:
  virtual ~WindowQueries();
  virtual DesktopProperties desktopProperties();
  virtual bool getCursorPos(CursorPoint* point);
  virtual bool screenToClient(void* window, CursorPoint* point);

  // The answers of a test's queries.
  DesktopProperties desktop{1280, 1024, 32, 60};
  CursorPoint cursor;
};

// The queries in use: the window layer's unless a test installed others.
WindowQueries& windowQueries();
void installWindowQueries(WindowQueries* queries);  // null restores the window layer's

}  // namespace render
