#pragma once
// The base of every interface screen: its controls built from a static
// layout table in 1024 x 768 units, the fades, the tooltip and the default
// answers to input.
#include <cstdint>
#include <memory>
#include <vector>

#include "render/renderer_types.h"
#include "ui/control.h"

namespace ui {

struct LayoutRecord {
  uint16_t id;
  uint32_t kind;
  uint32_t style;
  int32_t left, top, right, bottom;
  const char16_t* text;
  const char16_t* tooltip;
};

constexpr float kFadeSeconds = 1.5f;
constexpr float kFadeRate = 0.6666667f;
constexpr float kTooltipDelay = 0.1f;
// A text longer than this is cut before it reaches a control or a box.
constexpr size_t kMaxScreenText = 2047;

enum ScreenState : uint32_t { kScreenIdle = 0, kScreenOpen = 1, kScreenClosing = 2 };
enum FadeMode : uint32_t { kNoFade = 0, kFadingIn = 1, kFadingOut = 2 };

class Screen {
 public:
  Screen() = default;
  virtual ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  virtual bool create() { return createFromLayout(); }
  virtual void destroy();
  virtual bool draw();
  virtual bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  virtual bool onMouse(uint32_t event, ControlPoint position);
  virtual bool onEvent(uint32_t value);
  virtual void setText(const char16_t* text);
  virtual void open();
  virtual void beginClose();
  virtual void closed() { state = kScreenIdle; }
  virtual void inputFocus(bool) { hoverTime = 0.0f; }
  virtual void dialogResult(int32_t, uint32_t, int32_t) {}
  virtual void update();
  virtual void layout();
  // Writes the layout id and table; answers the record count.
  virtual uint32_t describe(int32_t* outLayoutId, const LayoutRecord** outTable);

  bool createFromLayout();
  Control* findControl(uint16_t controlId) const;
  Control* controlAtPoint(ControlPoint p) const;
  Control* controlUnderPoint(ControlPoint p) const;
  // The tooltip's rectangle for a cursor point, moved inside the screen; false when none shows.
  bool tooltipRect(ControlPoint cursor, const Control** which, ControlRect* out) const;
  float currentAlpha() const { return drawColour[3]; }

  int32_t id = -1;
  uint32_t state = kScreenIdle;
  float fullAlpha = 1.0f;
  int32_t layoutId = -1;
  uint8_t mouseLookPassThrough = 1;
  uint8_t wantsCursor = 1;
  uint8_t created = 0;
  uint8_t noTooltips = 0;
  uint8_t modal = 0;
  std::vector<std::unique_ptr<Control>> controls;
  uint8_t noFade = 0;
  uint8_t fadeOutOnClose = 0;
  uint32_t fadeMode = kNoFade;
  float fadeTimer = 0.0f;
  float drawColour[4] = {1, 1, 1, 1};
  void* dialogWindow = nullptr;
  Screen* dialogTarget = nullptr;
  uint32_t dialogValue = 0;
  float hoverTime = 0.0f;
  render::TextureHandle backgroundTexture = -1;
  render::TextureHandle tooltipTexture = -1;
  uint32_t layoutCount = 0;
  const LayoutRecord* layoutTable = nullptr;

 protected:
  void releaseControls();
};

// The control factory by layout kind; null for a kind without a control
// class or a control whose init fails.
std::unique_ptr<Control> createControl(uint16_t id, uint32_t kind, uint32_t style, const ControlRect& rect,
                                       const char16_t* text, const char16_t* tooltip, Screen* screen);

// The rectangle of a layout record at a resolution.
ControlRect scaleLayoutRect(const LayoutRecord& record, int32_t width, int32_t height);

// Half the configured Width and Height: screens that place their own
// controls centre them on it.
ControlPoint screenCentre();

// A measured tooltip moved inside a w x h screen, its last pixel at most at w - 1, h - 1.
ControlRect placeTooltip(ControlRect measured, int32_t w, int32_t h);

}  // namespace ui
