#pragma once
// What the renderer asks of the desktop and the main window: the desktop's
// display properties (GetDeviceCaps of the desktop: resolution, bits per
// pixel, refresh) and the cursor (GetCursorPos, ScreenToClient). Until the
// window layer answers them, a stand-in does: a 1280 x 1024, 32-bit desktop
// at 60 Hz, the cursor at its screen position as last set, and client
// coordinates equal to screen coordinates. Tests install their own.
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

  // The stand-in's answers.
  DesktopProperties desktop{1280, 1024, 32, 60};
  CursorPoint cursor;
};

// The queries in use: the stand-in unless a test installed others.
WindowQueries& windowQueries();
void installWindowQueries(WindowQueries* queries);  // null restores the stand-in

}  // namespace render
