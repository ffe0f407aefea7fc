#pragma once
// The base of every screen control. Controls take no window messages: the
// owning screen makes every keyboard and mouse decision and changes their
// fields directly.
#include <cstdint>
#include <string>

#include "render/renderer_types.h"

namespace ui {

class Screen;
class Button;
class EditBox;
class ListBox;
class PictureControl;

struct ControlRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct ControlPoint {
  int32_t x = 0, y = 0;
};

// A second click on one control sooner than this (real seconds) is ignored.
constexpr float kClickGuardSeconds = 0.1f;
constexpr uint16_t kFixedTextCapacity = 256;

class Control {
 public:
  Control() = default;
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  virtual bool init(uint16_t id, uint32_t kind, uint32_t style, const ControlRect& rect, const char16_t* text,
                    const char16_t* tooltip, Screen* screen);
  virtual bool draw(const float* screenColour);
  virtual bool clickTest(ControlPoint point, bool force);
  virtual bool hitTest(ControlPoint point, bool force);
  virtual void setValueHex(uint32_t value);
  virtual void setValueUnsigned(uint32_t value);
  virtual void setValueSigned(int32_t value);
  virtual void setValueFloat(float value);
  virtual bool setText(const char16_t* text, int32_t count);
  virtual bool appendText(const char16_t* text, int32_t count);
  virtual bool onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  virtual bool onMouse(uint32_t event, ControlPoint position);
  virtual void resetClickTime() { lastClickTime = 0.0f; }
  virtual void screenClosing() {}
  virtual void reserved(uint32_t) {}
  virtual void setRect(int32_t l, int32_t t, int32_t r, int32_t b);
  virtual void clearText();

  void setHiddenDisabled(bool hide, bool disable);
  void setFixedTextBuffers(bool on);
  void setTooltip(const char16_t* text);
  bool hasText() const { return !text.empty(); }
  ControlRect rect() const { return {left, top, right, bottom}; }

  uint8_t disabled = 0;
  uint8_t hidden = 0;
  uint8_t locked = 0;
  uint8_t fixedText = 0;
  float alpha = 1.0f;
  float lastClickTime = 0.0f;
  uint32_t font = 0;
  uint16_t id = 0;
  uint32_t kind = 6;
  uint32_t style = 1;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::u16string text;
  std::u16string tooltip;
  void* userData = nullptr;
  int32_t userValue = 0;
  Screen* screen = nullptr;
  float textColour[4] = {1, 1, 1, 1};
  float pictureColour[4] = {1, 1, 1, 1};
  uint16_t textCapacity = 0;

 protected:
  // Writes the text alphas from the control's and the screen's alpha.
  void updateAlphas(const float* screenColour);
  bool drawOwnText(const ControlRect& r, uint32_t layout, bool shadow, const float* shadowColour);
};

Button* asButton(Control* c);
EditBox* asEditBox(Control* c);
ListBox* asListBox(Control* c);
PictureControl* asPicture(Control* c);
// Case-blind order by text; a control without text sorts first.
bool compareControlText(const Control* a, const Control* b);
// The draw-side helpers every control uses; they go through the renderer
// that exists, and draw nothing without one.
bool drawControlQuad(const ControlRect& r, uint32_t layout, const char16_t* text, render::TextureHandle texture,
                     uint32_t font, const float* textColour, float u, float v, const float* quadColour, bool flip);
bool drawControlOutline(const ControlRect& r, const float* colour);

}  // namespace ui
