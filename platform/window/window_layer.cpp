/*
 * Keeps window classes, windows, focus, cursor and key state by the rules of Win32 messages, and
 * leaves the real windows to the native hooks. Key, text and mouse input updates the shared state
 * and then posts a message, while size, move, close and focus changes are sent at once.
 * peekMessage pumps the native side, hands out queued messages, then a pending quit, then paints,
 * and plays the event script when the loop is idle. A window procedure may destroy its window
 * during sendMessage, so code that needs the record afterwards has to look it up again.
 */
#include "platform/window/window_layer.h"

#include <algorithm>
#include <cstdlib>

#include "platform/system/environment_hooks.h"
#include "platform/system/system_layer.h"

namespace platform {

namespace {

// Folds ASCII capitals only. Null gives an empty string, a name registerClass refuses, so a null
// class name finds no class in createWindowEx.
std::u16string lowerName(const char16_t* name) {
  std::u16string out;
  for (const char16_t* p = name; p && *p; ++p) out.push_back(*p >= u'A' && *p <= u'Z' ? *p + 32 : *p);
  return out;
}

// Mouse messages by button (left, right, middle, x1, x2): press, release, double click.
constexpr uint32_t kButtonMessages[5][3] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
                                            {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
                                            {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
                                            {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK},
                                            {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK}};
// Indexed by button like kButtonMessages, so the three tables must keep the same order. The two X
// buttons share their messages and are told apart by the high word of wParam.
constexpr uint32_t kButtonBits[5] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON, MK_XBUTTON1, MK_XBUTTON2};
constexpr uint8_t kButtonKeys[5] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2};

}  // namespace

WindowLayer::WindowLayer() = default;
WindowLayer::~WindowLayer() = default;

void* WindowLayer::nativeWindow(WindowHandle window) const {
  const WindowRecord* r = record(window);
  return r ? r->native : nullptr;
}

// A handle is the window's id in pointer form and is looked up, not dereferenced, so the handle of
// a destroyed window gives null. The map owns the records through unique_ptr, so their addresses
// hold while other windows come and go.
WindowLayer::WindowRecord* WindowLayer::record(WindowHandle window) const {
  const auto it = windows_.find(reinterpret_cast<uintptr_t>(window));
  return it == windows_.end() ? nullptr : it->second.get();
}

// ---- classes and windows ----

uint16_t WindowLayer::registerClass(const WindowClass& c) {
  if (!c.className || !*c.className || !c.proc) return 0;
  const std::u16string key = lowerName(c.className);
  if (classes_.count(key)) return 0;
  WindowClass stored = c;
  // The name lives on as the map key. The caller's string pointers are dropped, so the stored
  // class does not depend on how long they last.
  stored.className = nullptr;
  stored.menuName = nullptr;
  classes_[key] = stored;
  // A nonzero atom made from the class count: the first class gets 0xC001. Zero is kept for
  // failure, including a name registered twice.
  return static_cast<uint16_t>(0xC000 + classes_.size());
}

WindowHandle WindowLayer::createWindowEx(uint32_t exStyle, const char16_t* className, const char16_t* title,
                                         uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height,
                                         WindowHandle parent, void*, InstanceHandle, void*) {
  const auto cls = classes_.find(lowerName(className));
  if (cls == classes_.end()) return nullptr;
  auto r = std::make_unique<WindowRecord>();
  r->id = nextWindowId_++;
  r->className = className;
  r->title = title ? title : u"";
  r->classStyle = cls->second.style;
  r->proc = cls->second.proc;
  r->icon = cls->second.icon;
  r->cursor = cls->second.cursor;
  // Visibility and the minimized state live in fields of their own; getWindowStyle adds the two
  // bits back.
  r->style = style & ~(WS_VISIBLE | WS_MINIMIZE);
  r->exStyle = exStyle;
  r->parent = parent;
  r->x = x;
  r->y = y;
  r->width = std::max(0, width);
  r->height = std::max(0, height);
  // The native side reads the id, style and geometry, so these are filled in first. The record is
  // not in the map yet, so on failure it simply goes away with no message sent.
  if (!nativeCreate(*r)) return nullptr;
  WindowRecord& w = *r;
  const WindowHandle h = handleOf(w);
  windows_[w.id] = std::move(r);
  // The window must be in the map by now, or sendMessage would not find it. A procedure refuses
  // the creation by returning -1.
  if (sendMessage(h, WM_CREATE, 0, 0) == -1) {
    destroyWindow(h);
    return nullptr;
  }
  const Rect client = clientRectOnScreen(w);
  // The procedure learns its client size and position before the window is first shown.
  sendMessage(h, WM_SIZE, SIZE_RESTORED, makeLParam(client.right - client.left, client.bottom - client.top));
  sendMessage(h, WM_MOVE, 0, makeLParam(client.left, client.top));
  if (style & WS_VISIBLE) showWindow(h, SW_SHOWNORMAL);
  return h;
}

bool WindowLayer::destroyWindow(WindowHandle window) {
  WindowRecord* r = record(window);
  if (!r || r->destroying) return false;
  // Stops a procedure that calls destroyWindow again from WM_DESTROY. The record stays in the map
  // through both messages, so the handlers can still use the handle.
  r->destroying = true;
  if (r->visible) {
    r->visible = false;
    nativeShow(*r, SW_HIDE);
  }
  if (active_ == window) active_ = nullptr;
  if (focus_ == window) focus_ = nullptr;
  sendMessage(window, WM_DESTROY, 0, 0);
  sendMessage(window, WM_NCDESTROY, 0, 0);
  // Done after the two messages, so that anything the handlers posted to the window goes as well,
  // and no queued message or registration outlives it.
  std::erase_if(queue_, [&](const Msg& m) { return m.hwnd == window; });
  std::erase_if(registrations_, [&](const Registration& reg) { return reg.window == window; });
  nativeDestroy(*r);
  windows_.erase(r->id);
  return true;
}

bool WindowLayer::isWindow(WindowHandle window) const { return record(window) != nullptr; }

bool WindowLayer::showWindow(WindowHandle window, int command) {
  WindowRecord* r = record(window);
  if (!r) return false;
  const bool wasVisible = r->visible;
  if (command == SW_HIDE) {
    if (r->visible) {
      // The flag changes before the native call and the message, so a handler that asks already
      // sees the window as hidden. The return value is the earlier visibility, not success.
      r->visible = false;
      nativeShow(*r, SW_HIDE);
      sendMessage(window, WM_SHOWWINDOW, 0, 0);
      deactivate(window);
    }
    return wasVisible;
  }
  if (!r->visible) {
    r->visible = true;
    r->needsPaint = true;
    nativeShow(*r, command);
    sendMessage(window, WM_SHOWWINDOW, 1, 0);
    // The WM_SHOWWINDOW handler may have destroyed the window, and r would then point to a freed
    // record.
    if (!record(window)) return wasVisible;
  }
  if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) {
    if (!r->minimized) {
      nativeMinimize(*r);
      // Sets the state and sends WM_SIZE now instead of waiting for the native event. When that
      // event comes, inputMinimized finds the flag set and does nothing.
      inputMinimized(window);
    }
    // SW_SHOWMINIMIZED leaves the activation as it is; SW_MINIMIZE gives it up.
    if (command == SW_MINIMIZE) deactivate(window);
    return wasVisible;
  }
  // Commands other than hiding and the two minimizing ones bring a minimized window back before
  // activating it.
  if (r->minimized) {
    nativeRestore(*r);
    inputRestored(window);
  }
  if (record(window)) activate(window);
  return wasVisible;
}

bool WindowLayer::isWindowVisible(WindowHandle window) const {
  const WindowRecord* r = record(window);
  return r && r->visible;
}

bool WindowLayer::isIconic(WindowHandle window) const {
  const WindowRecord* r = record(window);
  return r && r->minimized;
}

// Grows a client rectangle to the outer one. A client area of 0,0,640,480 with WS_CAPTION and no
// thick frame becomes -3,-22,643,483, which is 646 by 505.
bool WindowLayer::adjustWindowRect(Rect* rect, uint32_t style, bool menu) {
  if (!rect) return false;
  int frame = 0;
  if (style & WS_THICKFRAME) {
    frame = 4;
  } else if ((style & WS_CAPTION) == WS_CAPTION) {
    frame = 3;
  } else if (style & WS_BORDER) {
    frame = 1;
  }
  // WS_CAPTION includes the WS_BORDER bit, so the whole mask is compared; a plain bit test would
  // give a merely bordered window a caption.
  const int caption = (style & WS_CAPTION) == WS_CAPTION ? 19 : 0;
  rect->left -= frame;
  rect->right += frame;
  rect->top -= frame + caption + (menu ? 20 : 0);
  rect->bottom += frame;
  return true;
}

// Sends an empty rectangle through adjustWindowRect to get the frame as offsets, then takes them
// off the outer rectangle. A captioned window at 100,100 of 646 by 505 has its client area from
// 103,122 to 743,602, which is 640 by 480.
Rect WindowLayer::clientRectOnScreen(const WindowRecord& r) const {
  Rect frame{0, 0, 0, 0};
  adjustWindowRect(&frame, r.style, false);
  Rect c{r.x - frame.left, r.y - frame.top, r.x + r.width - frame.right, r.y + r.height - frame.bottom};
  // A window smaller than its frame gets an empty client area instead of a negative size.
  if (c.right < c.left) c.right = c.left;
  if (c.bottom < c.top) c.bottom = c.top;
  return c;
}

bool WindowLayer::getClientRect(WindowHandle window, Rect* out) const {
  const WindowRecord* r = record(window);
  if (!r || !out) return false;
  const Rect c = clientRectOnScreen(*r);
  *out = Rect{0, 0, c.right - c.left, c.bottom - c.top};
  return true;
}

bool WindowLayer::getWindowRect(WindowHandle window, Rect* out) const {
  // The desktop handle has no record, so it is answered from the screen before the lookup.
  if (window == getDesktopWindow() && out) {
    *out = screenRect();
    return true;
  }
  const WindowRecord* r = record(window);
  if (!r || !out) return false;
  *out = Rect{r->x, r->y, r->x + r->width, r->y + r->height};
  return true;
}

uint32_t WindowLayer::getWindowStyle(WindowHandle window) const {
  const WindowRecord* r = record(window);
  if (!r) return 0;
  return r->style | (r->visible ? WS_VISIBLE : 0) | (r->minimized ? WS_MINIMIZE : 0);
}

uint32_t WindowLayer::setWindowStyle(WindowHandle window, uint32_t style) {
  WindowRecord* r = record(window);
  if (!r) return 0;
  const uint32_t previous = getWindowStyle(window);
  r->style = style & ~(WS_VISIBLE | WS_MINIMIZE);
  // The outer rectangle stays, so a new frame changes the client area. No WM_SIZE is sent from
  // here.
  nativePlace(*r);
  return previous;
}

bool WindowLayer::setWindowPos(WindowHandle window, WindowHandle, int32_t x, int32_t y, int32_t width, int32_t height,
                               uint32_t flags) {
  WindowRecord* r = record(window);
  if (!r) return false;
  // An unchanged position or size sends no message, even without the SWP_NOMOVE or SWP_NOSIZE
  // flag.
  const bool move = !(flags & SWP_NOMOVE) && (x != r->x || y != r->y);
  const bool size = !(flags & SWP_NOSIZE) && (width != r->width || height != r->height);
  if (move) {
    r->x = x;
    r->y = y;
  }
  if (size) {
    r->width = std::max(0, width);
    r->height = std::max(0, height);
  }
  // The new geometry reaches the native window before the messages, so handlers find both sides in
  // agreement.
  nativePlace(*r);
  const Rect c = clientRectOnScreen(*r);
  if (size) sendMessage(window, WM_SIZE, SIZE_RESTORED, makeLParam(c.right - c.left, c.bottom - c.top));
  if (move && record(window)) sendMessage(window, WM_MOVE, 0, makeLParam(c.left, c.top));
  // Looks the record up again because the size and move handlers may have destroyed the window.
  // Showing it this way neither activates it nor sends WM_SHOWWINDOW.
  if ((flags & SWP_SHOWWINDOW) && (r = record(window)) && !r->visible) {
    r->visible = true;
    r->needsPaint = true;
    nativeShow(*r, SW_SHOW);
  }
  return true;
}

bool WindowLayer::clientToScreen(WindowHandle window, Point* p) const {
  const WindowRecord* r = record(window);
  if (!r || !p) return false;
  const Rect c = clientRectOnScreen(*r);
  p->x += c.left;
  p->y += c.top;
  return true;
}

bool WindowLayer::screenToClient(WindowHandle window, Point* p) const {
  const WindowRecord* r = record(window);
  if (!r || !p) return false;
  const Rect c = clientRectOnScreen(*r);
  p->x -= c.left;
  p->y -= c.top;
  return true;
}

bool WindowLayer::invalidateRect(WindowHandle window) {
  WindowRecord* r = record(window);
  if (!r) return false;
  r->needsPaint = true;
  return true;
}

bool WindowLayer::validateRect(WindowHandle window) {
  WindowRecord* r = record(window);
  if (!r) return false;
  r->needsPaint = false;
  return true;
}

std::u16string WindowLayer::windowTitle(WindowHandle window) const {
  const WindowRecord* r = record(window);
  return r ? r->title : std::u16string();
}

// ---- activation and focus ----

void WindowLayer::activate(WindowHandle window) {
  WindowRecord* r = record(window);
  if (!r || active_ == window) return;
  const WindowHandle previous = active_;
  // Set before the messages, so a nested activate of the same window returns at once. The old
  // window hears of its loss first, then the new one of its gain.
  active_ = window;
  nativeActivate(*r);
  if (isWindow(previous)) sendMessage(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<intptr_t>(window));
  if ((r = record(window))) {
    sendMessage(window, WM_ACTIVATE, makeWParam(WA_ACTIVE, r->minimized ? 1 : 0), reinterpret_cast<intptr_t>(previous));
  }
}

void WindowLayer::deactivate(WindowHandle window) {
  if (!window || active_ != window) return;
  active_ = nullptr;
  sendMessage(window, WM_ACTIVATE, WA_INACTIVE, 0);
  // Checked after WM_ACTIVATE, whose handler may already have moved the focus elsewhere.
  if (focus_ == window) {
    focus_ = nullptr;
    sendMessage(window, WM_KILLFOCUS, 0, 0);
  }
}

WindowHandle WindowLayer::setFocus(WindowHandle window) {
  // Taken before activation, which can itself move the focus: the default WM_ACTIVATE handling
  // calls setFocus for the same window.
  const WindowHandle previous = focus_;
  if (!window) {
    if (focus_) {
      focus_ = nullptr;
      sendMessage(previous, WM_KILLFOCUS, 0, 0);
    }
    return previous;
  }
  if (!isWindow(window)) return nullptr;
  // Focus on a window of an inactive top level activates it first.
  if (active_ != window) activate(window);
  // If that nested call has already set the focus, this is skipped and WM_SETFOCUS is not sent
  // twice. The handler may also have destroyed the window.
  if (focus_ != window && isWindow(window)) {
    const WindowHandle old = focus_;
    focus_ = window;
    nativeFocus(*record(window));
    if (isWindow(old)) sendMessage(old, WM_KILLFOCUS, reinterpret_cast<uintptr_t>(window), 0);
    sendMessage(window, WM_SETFOCUS, reinterpret_cast<uintptr_t>(old), 0);
  }
  return previous;
}

// ---- the queue ----

void WindowLayer::post(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam, bool front) {
  Msg m;
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = sys().getTickCount();
  m.pt = cursor_;
  // The front is for characters made from a key, which must come before messages already waiting.
  // The time and cursor position are those of posting, not of reading.
  if (front) {
    queue_.push_front(m);
  } else {
    queue_.push_back(m);
  }
}

bool WindowLayer::postMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (window && !isWindow(window)) return false;
  post(window, message, wParam, lParam);
  return true;
}

// Only notes the code; takeMessage makes WM_QUIT from it once no queued message matches. A second
// call before that replaces the code.
void WindowLayer::postQuitMessage(int exitCode) { quitCode_ = exitCode; }

intptr_t WindowLayer::sendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  const WindowRecord* r = record(window);
  if (!r || !r->proc) return 0;
  // A dialog procedure goes first. A nonzero result ends the message there; zero passes it on to
  // the class procedure, provided the dialog still exists.
  if (r->dialogProc) {
    if (const intptr_t handled = r->dialogProc(window, message, wParam, lParam)) return handled;
    if (!record(window)) return 0;
  }
  return r->proc(window, message, wParam, lParam);
}

// ---- dialogs ----

namespace {
constexpr char16_t kDialogClass[] = u"#32770";
// Answers through win(), so the layer that owns a dialog must be the one in use while its messages
// run.
intptr_t dialogClassProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return win().defWindowProc(window, message, wParam, lParam);
}
}  // namespace

// A fixed value with no window record behind it. Window ids must not reach this number, as
// getWindowRect and createDialogParam compare against it.
WindowHandle WindowLayer::getDesktopWindow() { return reinterpret_cast<WindowHandle>(uintptr_t(0x10)); }

WindowHandle WindowLayer::getParent(WindowHandle window) const {
  const WindowRecord* r = record(window);
  return r ? r->parent : nullptr;
}

WindowHandle WindowLayer::createDialogParam(InstanceHandle instance, int templateId, WindowHandle parent,
                                            DialogProc proc, intptr_t param) {
  const DialogTemplate* t = findDialogTemplate(templateId);
  if (!t) return nullptr;
  // The dialog class is registered with the first dialog, since registering it again would fail.
  if (!classes_.count(lowerName(kDialogClass))) {
    WindowClass c;
    c.className = kDialogClass;
    c.proc = &dialogClassProc;
    registerClass(c);
  }
  // Dialog units become pixels with a fixed font cell of 6 by 13. The working dialog's 186 by 95
  // units give 279 by 154 pixels, rounded down, and 285 by 179 with its frame and caption.
  const int32_t width = t->cx * 6 / 4, height = t->cy * 13 / 8;
  Rect outer{0, 0, width, height};
  adjustWindowRect(&outer, t->style, false);
  Rect origin{0, 0, 0, 0};
  // The template position counts from the parent's outer corner, or from 0,0 without a parent or
  // with the desktop as parent.
  if (parent && parent != getDesktopWindow()) getWindowRect(parent, &origin);
  const WindowHandle dialog =
      createWindowEx(t->exStyle, kDialogClass, t->caption, t->style & ~WS_VISIBLE, origin.left + t->x * 6 / 4,
                     origin.top + t->y * 13 / 8, outer.right - outer.left, outer.bottom - outer.top, parent, nullptr,
                     instance, nullptr);
  WindowRecord* r = record(dialog);
  if (!r) return nullptr;
  // Set after creation, so WM_CREATE and the first size and move go to the class procedure alone
  // and WM_INITDIALOG can be the dialog procedure's first message.
  r->dialogProc = proc;
  // Makes an empty text for each item before WM_INITDIALOG, because setDlgItemText refuses ids it
  // does not find.
  for (const DialogItemTemplate& item : t->items) r->items[item.id];
  sendMessage(dialog, WM_INITDIALOG, 0, param);
  if ((t->style & WS_VISIBLE) && record(dialog)) showWindow(dialog, SW_SHOWNORMAL);
  // The dialog may have been closed by its own WM_INITDIALOG handler, and then null is returned.
  return record(dialog) ? dialog : nullptr;
}

bool WindowLayer::setDlgItemText(WindowHandle dialog, int itemId, const char16_t* text) {
  WindowRecord* r = record(dialog);
  if (!r) return false;
  const auto it = r->items.find(itemId);
  if (it == r->items.end()) return false;
  it->second = text ? text : u"";
  nativeDialogText(*r, itemId, it->second);
  return true;
}

std::u16string WindowLayer::getDlgItemText(WindowHandle dialog, int itemId) const {
  const WindowRecord* r = record(dialog);
  if (!r) return {};
  const auto it = r->items.find(itemId);
  return it == r->items.end() ? std::u16string() : it->second;
}

bool WindowLayer::takeMessage(Msg* out, WindowHandle window, uint32_t first, uint32_t last, bool remove) {
  const auto wanted = [&](uint32_t message) {
    // A range of 0 to 0 means no filter; otherwise both ends are included.
    return (first == 0 && last == 0) || (message >= first && message <= last);
  };
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if ((window && it->hwnd != window) || !wanted(it->message)) continue;
    *out = *it;
    if (remove) queue_.erase(it);
    return true;
  }
  // The quit waits until the queue holds no matching message, so posted work is still delivered.
  // The window filter does not apply to it, and peeking without removal leaves it pending.
  if (quitCode_ && wanted(WM_QUIT)) {
    *out = Msg{};
    out->message = WM_QUIT;
    out->wParam = static_cast<uintptr_t>(static_cast<intptr_t>(*quitCode_));
    out->time = sys().getTickCount();
    out->pt = cursor_;
    if (remove) quitCode_.reset();
    return true;
  }
  // Paints come last and are made up from needsPaint instead of being queued, so many
  // invalidations give one WM_PAINT.
  if (wanted(WM_PAINT)) {
    for (const auto& [id, r] : windows_) {
      if (!r->visible || !r->needsPaint || (window && handleOf(*r) != window)) continue;
      *out = Msg{};
      out->hwnd = handleOf(*r);
      out->message = WM_PAINT;
      out->time = sys().getTickCount();
      out->pt = cursor_;
      return true;  // stays until the window is validated
    }
  }
  return false;
}

bool WindowLayer::peekMessage(Msg* out, WindowHandle window, uint32_t first, uint32_t last, uint32_t removeFlags) {
  if (!out) return false;
  const bool remove = (removeFlags & PM_REMOVE) != 0;
  pumpNative();
  if (takeMessage(out, window, first, last, remove)) return true;
  // The loop found nothing and will run a frame: first the script's input
  // for that frame, then the frame.
  if (!remove || window || first || last) return false;
  // Frames are the game's: a dialog pumping its messages before any game
  // window exists runs none, and the script waits for the game.
  if (!scriptTarget() && !windows_.empty()) return false;
  // The flag makes a frame's script play once although the loop returns here to drain it. If frame
  // 5 posts two keys, this call returns the first, the next call the second, and the one after
  // finds nothing, moves to frame 6 and returns false.
  if (!framePlayed_) {
    framePlayed_ = true;
    playScript(frame_);
    if (takeMessage(out, window, first, last, remove)) return true;
  }
  ++frame_;
  framePlayed_ = false;
  return false;
}

int WindowLayer::translateAccelerator(WindowHandle window, AcceleratorHandle table, const Msg* msg) {
  if (!table || !msg || !isWindow(window)) return 0;
  const uint32_t m = msg->message;
  const bool keyMessage = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
  const bool charMessage = m == WM_CHAR || m == WM_SYSCHAR;
  if (!keyMessage && !charMessage) return 0;
  // Shift and Ctrl are read from the current key table, while Alt comes from bit 29 of the
  // message, where inputKey put it.
  const bool shift = keyDown(VK_SHIFT), control = keyDown(VK_CONTROL);
  const bool alt = (msg->lParam >> 29) & 1;
  for (const Accel& a : table->entries) {
    if (a.key != msg->wParam) continue;
    // Virtual-key entries need an exact match of the modifiers: an entry with Alt alone does not
    // fire for Ctrl+Alt. Character entries compare only Alt.
    if (a.flags & FVIRTKEY) {
      if (!keyMessage || ((a.flags & FSHIFT) != 0) != shift || ((a.flags & FCONTROL) != 0) != control ||
          ((a.flags & FALT) != 0) != alt) {
        continue;
      }
    } else if (!charMessage || ((a.flags & FALT) != 0) != alt) {
      continue;
    }
    // The 1 in the high word marks the command as coming from an accelerator. The first matching
    // entry wins, and the caller should not dispatch a message that was taken.
    sendMessage(window, WM_COMMAND, makeWParam(a.command, 1), 0);
    return 1;
  }
  return 0;
}

bool WindowLayer::translateMessage(const Msg* msg) {
  if (!msg) return false;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN && msg->message != WM_KEYUP &&
      msg->message != WM_SYSKEYUP) {
    return false;
  }
  // Text arrives as characters of its own; the control characters of these
  // keys are made here, as they were made from the key.
  if (msg->message == WM_KEYDOWN && !keyDown(VK_CONTROL)) {
    char16_t c = 0;
    switch (msg->wParam) {
      case VK_BACK: c = 8; break;
      case VK_TAB: c = 9; break;
      case VK_RETURN: c = 13; break;
      case VK_ESCAPE: c = 27; break;
      default: break;
    }
    // Put at the front so that the character follows its own key-down directly, ahead of keys
    // already waiting.
    if (c) post(msg->hwnd, WM_CHAR, c, msg->lParam, true);
  }
  return true;
}

intptr_t WindowLayer::dispatchMessage(const Msg* msg) {
  // Messages without a window, WM_QUIT among them, have no procedure to go to.
  if (!msg || !msg->hwnd) return 0;
  return sendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

intptr_t WindowLayer::defWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowRecord* r = record(window);
  if (!r) return 0;
  switch (message) {
    case WM_CLOSE: destroyWindow(window); return 0;
    // Without this, a procedure that leaves painting to the default would get WM_PAINT again and
    // again, and peekMessage would not reach the next frame.
    case WM_PAINT: r->needsPaint = false; return 0;
    case WM_ACTIVATE:
      // A minimized window can be active but is not given the focus here.
      if (loWord(wParam) != WA_INACTIVE && !r->minimized) setFocus(window);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved for the system, so they are masked off
      // before comparing.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: sendMessage(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: showWindow(window, SW_MINIMIZE); break;
        case SC_RESTORE: showWindow(window, SW_RESTORE); break;
        // Commands such as SC_SCREENSAVE end with 0, which the SDL layer takes as leave to enable
        // the screen saver. A procedure that wants it off must return nonzero itself.
        default: break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 goes through WM_SYSCOMMAND and WM_CLOSE by sendMessage, so the window's own
      // procedure can step in at either stage before destroyWindow.
      if (wParam == VK_F4 && ((lParam >> 29) & 1)) sendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSKEYUP:
      // Alt pressed and released alone, or F10, opens the window menu.
      if ((wParam == VK_MENU && altTapped_) || wParam == VK_F10) {
        altTapped_ = false;
        sendMessage(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    case WM_SETCURSOR:
      // The class cursor applies inside the client area only; the low word of lParam holds the
      // hit-test result.
      if (loWord(static_cast<uintptr_t>(lParam)) == HTCLIENT && r->cursor) setCursor(r->cursor);
      return 0;
    case WM_POWERBROADCAST:
    case WM_DEVICECHANGE: return 1;
    default: return 0;
  }
}

// ---- cursor and keys ----

Rect WindowLayer::screenRect() const { return nativeScreenRect(); }

WindowLayer::DesktopSettings WindowLayer::desktopSettings() const {
  const Rect screen = screenRect();
  return {screen.right - screen.left, screen.bottom - screen.top, 32, 60};
}

bool WindowLayer::getCursorPos(Point* out) const {
  if (!out) return false;
  *out = cursor_;
  return true;
}

bool WindowLayer::setCursorPos(int32_t x, int32_t y) {
  const Rect bound = clip_ ? *clip_ : screenRect();
  // Right and bottom are exclusive, so a width of 640 allows x up to 639. The inner max keeps the
  // upper limit from falling below the lower one, which std::clamp requires, even for an empty
  // rectangle.
  cursor_.x = std::clamp(x, bound.left, std::max(bound.left, bound.right - 1));
  cursor_.y = std::clamp(y, bound.top, std::max(bound.top, bound.bottom - 1));
  nativeSetCursorPos(cursor_.x, cursor_.y);
  return true;
}

bool WindowLayer::clipCursor(const Rect* rect) {
  if (rect) {
    const Rect screen = screenRect();
    Rect c{std::max(rect->left, screen.left), std::max(rect->top, screen.top), std::min(rect->right, screen.right),
           std::min(rect->bottom, screen.bottom)};
    // A rectangle wholly off the screen leaves an empty intersection, and then the caller's
    // rectangle is used unchanged.
    if (c.right <= c.left || c.bottom <= c.top) c = *rect;
    clip_ = c;
    cursor_.x = std::clamp(cursor_.x, c.left, std::max(c.left, c.right - 1));
    cursor_.y = std::clamp(cursor_.y, c.top, std::max(c.top, c.bottom - 1));
    nativeClipCursor(&c);
  } else {
    clip_.reset();
    nativeClipCursor(nullptr);
  }
  return true;
}

bool WindowLayer::getClipCursor(Rect* out) const {
  if (!out) return false;
  *out = clip_ ? *clip_ : screenRect();
  return true;
}

CursorHandle WindowLayer::setCursor(CursorHandle cursor) {
  const CursorHandle previous = currentCursor_;
  currentCursor_ = cursor;
  nativeCursor(cursor, cursorCount_ >= 0 && cursor);
  return previous;
}

int WindowLayer::showCursor(bool show) {
  // Calls count and must balance: from 0, two hides reach -2, and a single show gives -1, still
  // hidden. A null cursor stays hidden whatever the count.
  cursorCount_ += show ? 1 : -1;
  nativeCursor(currentCursor_, cursorCount_ >= 0 && currentCursor_);
  return cursorCount_;
}

int16_t WindowLayer::getKeyState(int virtualKey) const {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  const uint8_t k = keys_[virtualKey];
  // Bit 7 of the stored byte means down and bit 0 toggled. A key that is both gives 0x8001, so
  // callers can test for a negative value.
  return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

int16_t WindowLayer::getAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  // Reading clears the mark, so a key pressed and released between two queries is still reported
  // once, as 1.
  const bool pressed = pressedSinceQuery_[virtualKey] != 0;
  pressedSinceQuery_[virtualKey] = 0;
  return static_cast<int16_t>((keyDown(virtualKey) ? 0x8000 : 0) | (pressed ? 1 : 0));
}

void WindowLayer::setKey(int virtualKey, bool down, bool toggle) {
  uint8_t& k = keys_[virtualKey & 0xFF];
  // Only the change from up to down sets the mark; auto-repeat of a held key does not.
  if (down && !(k & 0x80)) pressedSinceQuery_[virtualKey & 0xFF] = 1;
  if (toggle) k ^= 1;
  k = static_cast<uint8_t>(down ? (k | 0x80) : (k & ~0x80));
}

uint32_t WindowLayer::mouseKeyFlags() const {
  return buttons_ | (keyDown(VK_SHIFT) ? MK_SHIFT : 0) | (keyDown(VK_CONTROL) ? MK_CONTROL : 0);
}

// ---- devices ----

NotificationHandle WindowLayer::registerDeviceNotification(WindowHandle window, const void* filter, uint32_t) {
  if (!isWindow(window) || !filter) return nullptr;
  const auto* header = static_cast<const DevBroadcastHeader*>(filter);
  // The header is checked for its type and for at least 28 bytes before the filter is read as the
  // larger structure.
  if (header->deviceType != DBT_DEVTYP_DEVICEINTERFACE || header->size < 28) return nullptr;
  const auto* deviceFilter = static_cast<const DevBroadcastDeviceInterface*>(filter);
  registrations_.push_back(Registration{nextRegistrationId_++, window, deviceFilter->classGuid});
  nativeDeviceNotifications(deviceFilter->classGuid);
  return reinterpret_cast<NotificationHandle>(registrations_.back().id);
}

bool WindowLayer::unregisterDeviceNotification(NotificationHandle handle) {
  const auto id = reinterpret_cast<uintptr_t>(handle);
  return std::erase_if(registrations_, [&](const Registration& r) { return r.id == id; }) > 0;
}

void WindowLayer::inputDeviceChange(bool arrived) {
  // Walks a copy, because a handler may register, unregister or destroy a window and so change the
  // list.
  const std::vector<Registration> registered = registrations_;
  for (const Registration& reg : registered) {
    if (!(reg.classGuid == kHidClassGuid) || !isWindow(reg.window)) continue;
    // Lives on the stack, so the message is sent, not posted; a handler must copy what it wants to
    // keep.
    DevBroadcastDeviceInterface broadcast;
    broadcast.classGuid = kHidClassGuid;
    sendMessage(reg.window, WM_DEVICECHANGE, arrived ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                reinterpret_cast<intptr_t>(&broadcast));
  }
}

// ---- input ----

void WindowLayer::inputKey(WindowHandle window, const KeyTranslation& key, bool down, bool repeat) {
  if (!isWindow(window)) return;
  const uint8_t vk = key.virtualKey;
  uint8_t sided = 0;
  // Both Shift keys share one virtual key and are told apart by scan code 0x36 for the right one;
  // Ctrl and Alt differ by the extended flag.
  if (vk == VK_SHIFT) sided = key.scanCode == 0x36 ? VK_RSHIFT : VK_LSHIFT;
  if (vk == VK_CONTROL) sided = key.extended ? VK_RCONTROL : VK_LCONTROL;
  if (vk == VK_MENU) sided = key.extended ? VK_RMENU : VK_LMENU;
  // Asks for the sided key, so pressing the second Shift while the first is held still counts as a
  // new press. The toggle bit flips on such presses and not on repeats.
  const bool wasDown = keyDown(sided ? sided : vk);
  const bool toggle = down && !wasDown;
  if (sided) {
    setKey(sided, down, toggle);
    const uint8_t left = vk == VK_SHIFT ? VK_LSHIFT : vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
    // The unsided key stays down while either side is held: with both Shifts down, releasing one
    // keeps VK_SHIFT set. This relies on each right-hand code following its left-hand one.
    setKey(vk, keyDown(left) || keyDown(left + 1), toggle);
  } else {
    setKey(vk, down, toggle);
  }
  // Pressing Alt arms the tap and a fresh press of another key disarms it, so letting go of Alt
  // after Alt+F4 does not open the window menu.
  if (down && !repeat) altTapped_ = vk == VK_MENU;
  const bool alt = keyDown(VK_MENU), control = keyDown(VK_CONTROL);
  // Keys pressed with Alt (but not with AltGr, which is Ctrl+Alt), Alt itself
  // and F10 are system keys.
  const bool system = vk == VK_F10 || vk == VK_MENU || (alt && !control);
  const uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // Packs a repeat count of 1, the scan code from bit 16 and the extended flag in bit 24. A first
  // press of scan code 0x3E with Alt held gives 0x203E0001.
  uint32_t lParam = 1u | (static_cast<uint32_t>(key.scanCode) << 16) | (key.extended ? 1u << 24 : 0u);
  if (system && (alt || (vk == VK_MENU && down))) lParam |= 1u << 29;
  // Bit 30 tells that the key was down before, bit 31 that it is being released. A release sets
  // both; a repeated press sets only bit 30.
  if (!down || wasDown) lParam |= 1u << 30;
  if (!down) lParam |= 1u << 31;
  post(window, message, vk, static_cast<intptr_t>(lParam));
}

void WindowLayer::inputText(WindowHandle window, std::u16string_view units) {
  if (!isWindow(window)) return;
  // One message for each UTF-16 unit, so a character outside the basic plane arrives as two
  // surrogate halves.
  for (char16_t u : units) post(window, WM_CHAR, u, 1);
}

void WindowLayer::inputMouseMove(WindowHandle window, int32_t x, int32_t y) {
  if (!isWindow(window)) return;
  Point p{x, y};
  clientToScreen(window, &p);
  // Updated before posting, since post stamps the message with this screen position while lParam
  // carries the client one.
  cursor_ = p;
  sendMessage(window, WM_SETCURSOR, reinterpret_cast<uintptr_t>(window), makeLParam(HTCLIENT, WM_MOUSEMOVE));
  // WM_SETCURSOR was sent directly, and its handler may have destroyed the window.
  if (isWindow(window)) post(window, WM_MOUSEMOVE, mouseKeyFlags(), makeLParam(x, y));
}

void WindowLayer::inputMouseButton(WindowHandle window, int button, bool down, bool doubleClick, int32_t x, int32_t y) {
  WindowRecord* r = record(window);
  if (!r || button < 0 || button > 4) return;
  Point p{x, y};
  clientToScreen(window, &p);
  cursor_ = p;
  // Changed before mouseKeyFlags is read, so a press lists its own button in wParam and a release
  // no longer does.
  if (down) {
    buttons_ |= kButtonBits[button];
  } else {
    buttons_ &= ~kButtonBits[button];
  }
  setKey(kButtonKeys[button], down, false);
  // A second press in quick succession is its own message for classes that ask for it.
  const bool asDouble = down && doubleClick && (r->classStyle & CS_DBLCLKS);
  const uint32_t message = kButtonMessages[button][down ? (asDouble ? 2 : 0) : 1];
  uintptr_t wParam = mouseKeyFlags();
  // Names the X button in the high word, as both use the same messages.
  if (button >= 3) wParam |= static_cast<uintptr_t>(button == 3 ? XBUTTON1 : XBUTTON2) << 16;
  sendMessage(window, WM_SETCURSOR, reinterpret_cast<uintptr_t>(window), makeLParam(HTCLIENT, message));
  if (isWindow(window)) post(window, message, wParam, makeLParam(x, y));
}

void WindowLayer::inputWheel(WindowHandle window, int32_t notches) {
  if (!isWindow(window) || notches == 0) return;
  // Held to the signed 16 bits of the high word: one notch down is -120, stored as 0xFF88. From
  // 274 notches up the value stays at 32767.
  const auto delta = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(notches * WHEEL_DELTA, -32768, 32767)));
  // Unlike the other mouse messages, the wheel carries screen coordinates in lParam.
  post(window, WM_MOUSEWHEEL, mouseKeyFlags() | (static_cast<uintptr_t>(delta) << 16),
       makeLParam(cursor_.x, cursor_.y));
}

void WindowLayer::inputClose(WindowHandle window) { sendMessage(window, WM_CLOSE, 0, 0); }

void WindowLayer::inputMinimized(WindowHandle window) {
  WindowRecord* r = record(window);
  // A repeated report sends nothing. The native window is not touched here, so the script can
  // minimize without it.
  if (!r || r->minimized) return;
  r->minimized = true;
  sendMessage(window, WM_SIZE, SIZE_MINIMIZED, 0);
}

void WindowLayer::inputRestored(WindowHandle window) {
  WindowRecord* r = record(window);
  if (!r || !r->minimized) return;
  r->minimized = false;
  r->needsPaint = true;
  const Rect c = clientRectOnScreen(*r);
  sendMessage(window, WM_SIZE, SIZE_RESTORED, makeLParam(c.right - c.left, c.bottom - c.top));
}

void WindowLayer::inputMoved(WindowHandle window, int32_t clientX, int32_t clientY) {
  WindowRecord* r = record(window);
  if (!r) return;
  const Rect c = clientRectOnScreen(*r);
  // The native side reports the client position, and the echo of a placement made by this layer
  // matches it and is dropped.
  if (c.left == clientX && c.top == clientY) return;
  // Moves the outer position by the difference: a captioned window at x = 100 has its client area
  // at 103, so a report of 113 gives x = 110.
  r->x += clientX - c.left;
  r->y += clientY - c.top;
  sendMessage(window, WM_MOVE, 0, makeLParam(clientX, clientY));
}

void WindowLayer::inputResized(WindowHandle window, int32_t clientWidth, int32_t clientHeight) {
  WindowRecord* r = record(window);
  if (!r) return;
  const Rect c = clientRectOnScreen(*r);
  if (c.right - c.left == clientWidth && c.bottom - c.top == clientHeight) return;
  // The difference in client size is added to the outer size, so the frame keeps its width.
  r->width += clientWidth - (c.right - c.left);
  r->height += clientHeight - (c.bottom - c.top);
  r->needsPaint = true;
  sendMessage(window, WM_SIZE, SIZE_RESTORED, makeLParam(clientWidth, clientHeight));
}

void WindowLayer::inputFocus(WindowHandle window, bool gained) {
  if (gained) {
    activate(window);
  } else {
    deactivate(window);
  }
}

void WindowLayer::inputExposed(WindowHandle window) { invalidateRect(window); }

// ---- the event script ----

void WindowLayer::setEventScript(std::string_view text) {
  // Marks the script as loaded, so that loadScriptOnce does not replace this text with the file
  // named by the environment hook.
  scriptLoaded_ = true;
  script_.parse(text);
}

void WindowLayer::loadScriptOnce() {
  if (scriptLoaded_) return;
  // Set before the attempt, so a missing path or a failed load is not tried again each frame.
  scriptLoaded_ = true;
  if (const std::string path = environmentHook(EnvironmentHook::Events); !path.empty()) script_.loadFile(path);
}

WindowHandle WindowLayer::scriptTarget() const {
  const WindowRecord* focused = record(focus_);
  // Dialogs are passed over even with the focus, so the script's input goes to a game window.
  // peekMessage also uses a null result to hold the frame count while only dialogs exist.
  if (focused && !focused->dialogProc) return focus_;
  for (const auto& [id, r] : windows_) {
    if (!r->dialogProc) return handleOf(*r);
  }
  return nullptr;
}

void WindowLayer::playScript(uint32_t frame) {
  loadScriptOnce();
  if (script_.empty()) return;
  for (const ScriptEvent& e : script_.take(frame)) {
    // Chosen anew for each event, since the one before may have closed the window or moved the
    // focus. Without a target the event is skipped.
    const WindowHandle target = scriptTarget();
    if (!target) continue;
    switch (e.kind) {
      case ScriptEvent::Kind::Close: inputClose(target); break;
      // A Key event must carry its translation, as the pointer is used directly. Scripted keys are
      // not marked as repeats.
      case ScriptEvent::Kind::Key: inputKey(target, *e.key, e.down, false); break;
      case ScriptEvent::Kind::Char: inputText(target, e.text); break;
      case ScriptEvent::Kind::Mouse: inputMouseButton(target, e.button, e.down, e.doubleClick, e.x, e.y); break;
      case ScriptEvent::Kind::Move: inputMouseMove(target, e.x, e.y); break;
      case ScriptEvent::Kind::Wheel: inputWheel(target, e.delta); break;
      case ScriptEvent::Kind::Minimize: inputMinimized(target); break;
      case ScriptEvent::Kind::Restore: inputRestored(target); break;
      case ScriptEvent::Kind::Screen:
        if (scriptScreenHandler_) scriptScreenHandler_(e.screen);
        break;
    }
  }
}

}  // namespace platform
