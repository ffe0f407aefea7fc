#include "platform/window/sdl_window_layer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/system/utf8.h"

namespace platform {

namespace {

uint32_t creationFlags(uint32_t style) {
  uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if ((style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
  if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  return flags;
}

int buttonIndex(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

}  // namespace

void translateSdlEvent(WindowLayer& layer, WindowHandle window, const SDL_Event& e) {
  switch (e.type) {
    case SDL_JOYDEVICEADDED: layer.inputDeviceChange(true); return;
    case SDL_JOYDEVICEREMOVED: layer.inputDeviceChange(false); return;
    default: break;
  }
  if (!window) return;
  switch (e.type) {
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED: layer.inputExposed(window); break;
        case SDL_WINDOWEVENT_MOVED: layer.inputMoved(window, e.window.data1, e.window.data2); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: layer.inputResized(window, e.window.data1, e.window.data2); break;
        case SDL_WINDOWEVENT_MINIMIZED: layer.inputMinimized(window); break;
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED: layer.inputRestored(window); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: layer.inputFocus(window, true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: layer.inputFocus(window, false); break;
        case SDL_WINDOWEVENT_CLOSE: layer.inputClose(window); break;
        default: break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (const KeyTranslation* k = keyFromScancode(e.key.keysym.scancode)) {
        layer.inputKey(window, *k, e.type == SDL_KEYDOWN, e.key.repeat != 0);
      }
      break;
    case SDL_TEXTINPUT: layer.inputText(window, utf8ToUtf16(e.text.text)); break;
    case SDL_MOUSEMOTION: layer.inputMouseMove(window, e.motion.x, e.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int button = buttonIndex(e.button.button);
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // Every second press of a run of quick clicks is a double click.
      const bool doubleClick = down && e.button.clicks >= 2 && e.button.clicks % 2 == 0;
      if (button >= 0) layer.inputMouseButton(window, button, down, doubleClick, e.button.x, e.button.y);
      break;
    }
    case SDL_MOUSEWHEEL: {
      const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      layer.inputWheel(window, notches);
      break;
    }
    default: break;
  }
}

SdlWindowLayer::SdlWindowLayer() = default;

SdlWindowLayer::~SdlWindowLayer() {
  // At exit the windows go without messages: their procedures may already be gone.
  for (const auto& [id, r] : windows()) nativeDestroy(*r);
  if (arrow_) SDL_FreeCursor(arrow_);
  if (joystickStarted_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
#ifndef VELMORROW_SANITIZED
  // Sanitizer builds keep the video subsystem: unloading the GL driver at exit
  // leaves a few blocks of the driver behind.
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
#endif
}

bool SdlWindowLayer::startVideo() {
  if (videoStarted_) return true;
  // Signals keep their usual meaning: the program is ended by them, not
  // asked through the event queue.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
    std::fflush(stderr);
    return false;
  }
  videoStarted_ = true;
#ifdef VELMORROW_SANITIZED
  // Keep the GL driver loaded for the whole run: SDL unloads it with the last
  // GL window, and the driver leaves a few blocks behind when unloaded.
  SDL_GL_LoadLibrary(nullptr);
#endif
  return true;
}

namespace {
bool nonInteractive() {
  const char* v = std::getenv("VELMORROW_NONINTERACTIVE");
  return v && *v && std::strcmp(v, "0") != 0;
}
}  // namespace

bool SdlWindowLayer::nativeCreate(WindowRecord& r) {
  // A run nobody watches gets no dialog windows: their texts go to stderr.
  if (r.className == u"#32770" && nonInteractive()) return true;
  if (!startVideo()) return false;
  const Rect c = clientRectOnScreen(r);
  const std::string title = utf16ToUtf8(r.title);
  uint32_t flags = creationFlags(r.style);
  if (r.exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  // Nothing renders into a dialog: it paints its own surface.
  if (r.className == u"#32770") flags &= ~SDL_WINDOW_OPENGL;
  SDL_Window* w = SDL_CreateWindow(title.c_str(), c.left, c.top, std::max(1, c.right - c.left),
                                   std::max(1, c.bottom - c.top), flags);
  if (!w) {
    std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
    std::fflush(stderr);
    return false;
  }
  if (r.icon && r.icon->pixels) {
    if (SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(r.icon->pixels), r.icon->width, r.icon->height, 32,
                                               r.icon->width * 4, SDL_PIXELFORMAT_ARGB8888)) {
      SDL_SetWindowIcon(w, s);
      SDL_FreeSurface(s);
    }
  }
  r.native = w;
  bySdlId_[SDL_GetWindowID(w)] = handleOf(r);
  SDL_StartTextInput();
  return true;
}

// The window layer draws no text yet: a dialog's text is told on stderr.
void SdlWindowLayer::nativeDialogText(WindowRecord& r, int, const std::u16string& text) {
  std::fprintf(stderr, "dialog \"%s\": %s\n", utf16ToUtf8(r.title).c_str(), utf16ToUtf8(text).c_str());
  std::fflush(stderr);
}

void SdlWindowLayer::nativeDestroy(WindowRecord& r) {
  auto* w = static_cast<SDL_Window*>(r.native);
  if (!w) return;
  bySdlId_.erase(SDL_GetWindowID(w));
  SDL_DestroyWindow(w);
  r.native = nullptr;
}

void SdlWindowLayer::nativeShow(WindowRecord& r, int command) {
  auto* w = static_cast<SDL_Window*>(r.native);
  if (!w) return;
  if (command == SW_HIDE) {
    SDL_HideWindow(w);
    return;
  }
  SDL_ShowWindow(w);
  if (r.className == u"#32770") {
    // The face colour of a dialog; its text is told on stderr.
    if (SDL_Surface* face = SDL_GetWindowSurface(w)) {
      SDL_FillRect(face, nullptr, SDL_MapRGB(face->format, 0xD4, 0xD0, 0xC8));
      SDL_UpdateWindowSurface(w);
    }
    return;
  }
  // The screen saver may start only while the window lets it: ask the window
  // procedure as the system would before starting it.
  if (sendMessage(handleOf(r), WM_SYSCOMMAND, SC_SCREENSAVE, 0) != 0) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

void SdlWindowLayer::nativeMinimize(WindowRecord& r) {
  if (auto* w = static_cast<SDL_Window*>(r.native)) SDL_MinimizeWindow(w);
}

void SdlWindowLayer::nativeRestore(WindowRecord& r) {
  if (auto* w = static_cast<SDL_Window*>(r.native)) SDL_RestoreWindow(w);
}

void SdlWindowLayer::nativePlace(WindowRecord& r) {
  auto* w = static_cast<SDL_Window*>(r.native);
  if (!w) return;
  const Rect c = clientRectOnScreen(r);
  SDL_SetWindowBordered(w, (r.style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(w, (r.style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowSize(w, std::max(1, c.right - c.left), std::max(1, c.bottom - c.top));
  SDL_SetWindowPosition(w, c.left, c.top);
}

void SdlWindowLayer::nativeActivate(WindowRecord& r) {
  auto* w = static_cast<SDL_Window*>(r.native);
  if (w && r.visible) SDL_RaiseWindow(w);
}

void SdlWindowLayer::nativeClipCursor(const Rect* rect) {
  for (const auto& [id, window] : bySdlId_) {
    SDL_Window* w = sdlWindow(window);
    if (!rect || window != getActiveWindow()) {
      SDL_SetWindowMouseRect(w, nullptr);
      continue;
    }
    Point origin{0, 0};
    clientToScreen(window, &origin);
    const SDL_Rect area{rect->left - origin.x, rect->top - origin.y, rect->right - rect->left,
                        rect->bottom - rect->top};
    SDL_SetWindowMouseRect(w, &area);
  }
}

void SdlWindowLayer::nativeSetCursorPos(int32_t x, int32_t y) {
  const WindowHandle active = getActiveWindow();
  if (SDL_Window* w = sdlWindow(active)) {
    Point p{x, y};
    screenToClient(active, &p);
    SDL_WarpMouseInWindow(w, p.x, p.y);
  } else if (videoStarted_) {
    SDL_WarpMouseGlobal(x, y);
  }
}

void SdlWindowLayer::nativeCursor(CursorHandle cursor, bool visible) {
  if (!videoStarted_) return;
  if (visible && cursor) {
    if (!arrow_) arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (arrow_) SDL_SetCursor(arrow_);
  }
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlWindowLayer::nativeDeviceNotifications(const Uuid&) {
  // Joysticks are the human-interface devices SDL reports.
  if (joystickStarted_ || SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
  joystickStarted_ = true;
  // Devices already present are not arrivals.
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_JOYDEVICEADDED);
}

Rect SdlWindowLayer::nativeScreenRect() const {
  SDL_Rect b{};
  if (videoStarted_ && SDL_GetDisplayBounds(0, &b) == 0 && b.w > 0 && b.h > 0) {
    return Rect{b.x, b.y, b.x + b.w, b.y + b.h};
  }
  return WindowLayer::nativeScreenRect();
}

// A desktop of 24 bits in 4 bytes (RGB888) is a 32-bit desktop, and one that
// cannot tell its refresh rate runs at 60 Hz, so that window mode works on
// the headless drivers as on a real screen.
WindowLayer::DesktopSettings SdlWindowLayer::desktopSettings() const {
  SDL_DisplayMode mode{};
  if (!videoStarted_ || SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
    return WindowLayer::desktopSettings();
  }
  const int bytes = mode.format == SDL_PIXELFORMAT_UNKNOWN ? 4 : SDL_BYTESPERPIXEL(mode.format);
  const int bits = bytes == 4 ? 32 : bytes == 2 ? 16 : static_cast<int>(SDL_BITSPERPIXEL(mode.format));
  return {mode.w, mode.h, bits, mode.refresh_rate > 0 ? mode.refresh_rate : 60};
}

WindowHandle SdlWindowLayer::windowOfEvent(const SDL_Event& e) const {
  uint32_t id = 0;
  switch (e.type) {
    case SDL_WINDOWEVENT: id = e.window.windowID; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: id = e.key.windowID; break;
    case SDL_TEXTINPUT: id = e.text.windowID; break;
    case SDL_MOUSEMOTION: id = e.motion.windowID; break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: id = e.button.windowID; break;
    case SDL_MOUSEWHEEL: id = e.wheel.windowID; break;
    default: return nullptr;
  }
  const auto it = bySdlId_.find(id);
  if (it != bySdlId_.end()) return it->second;
  // Keys without a window go to the window with the focus.
  return (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT) ? getFocus() : nullptr;
}

void SdlWindowLayer::pumpNative() {
  if (!videoStarted_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) translateSdlEvent(*this, windowOfEvent(e), e);
}

}  // namespace platform
