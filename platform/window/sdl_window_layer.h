#pragma once
// The SDL2 backing of the window layer. Windows are SDL windows created for
// OpenGL (the graphics layer makes its context on them), hidden and, for a
// pop-up, borderless at first; nothing draws into them through SDL. SDL
// events become the layer's input.
#include <SDL.h>

#include <map>

#include "platform/window/window_layer.h"

namespace platform {

class SdlWindowLayer : public WindowLayer {
 public:
  SdlWindowLayer();
  ~SdlWindowLayer() override;

  SDL_Window* sdlWindow(WindowHandle window) const { return static_cast<SDL_Window*>(nativeWindow(window)); }

 protected:
  bool nativeCreate(WindowRecord& window) override;
  void nativeDestroy(WindowRecord& window) override;
  void nativeShow(WindowRecord& window, int command) override;
  void nativeMinimize(WindowRecord& window) override;
  void nativeRestore(WindowRecord& window) override;
  void nativePlace(WindowRecord& window) override;
  void nativeActivate(WindowRecord& window) override;
  void nativeClipCursor(const Rect* rect) override;
  void nativeSetCursorPos(int32_t x, int32_t y) override;
  void nativeCursor(CursorHandle cursor, bool visible) override;
  void nativeDeviceNotifications(const Uuid& classGuid) override;
  Rect nativeScreenRect() const override;
  DesktopSettings desktopSettings() const override;
  void pumpNative() override;
  void nativeDialogText(WindowRecord& window, int itemId, const std::u16string& text) override;

 private:
  bool startVideo();
  WindowHandle windowOfEvent(const SDL_Event& event) const;

  bool videoStarted_ = false;
  bool joystickStarted_ = false;
  std::map<uint32_t, WindowHandle> bySdlId_;
  SDL_Cursor* arrow_ = nullptr;
};

// Turns one SDL event into the layer's input. `window` is the layer's window
// the event concerns (null when it concerns none of them).
void translateSdlEvent(WindowLayer& layer, WindowHandle window, const SDL_Event& event);

}  // namespace platform
