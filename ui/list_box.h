#pragma once
// A scrolling list of texts (kind 5), stacked from the top or, for message
// logs, from the bottom with the newest item lowest.
#include <memory>
#include <string>
#include <vector>

#include "ui/control.h"

namespace ui {

// The height of the scroll strips at the top and the bottom.
constexpr int32_t kListStrip = 20;

struct ListItem {
  std::u16string text;
  ControlRect extent;  // measured with font 0, layout 1, in 1280 x 1280 at the origin
  uint32_t value = 0xFFFFFFFFu;
  void* data = nullptr;
};

class ListBox : public Control {
 public:
  ~ListBox() override;
  bool init(uint16_t id, uint32_t kind, uint32_t style, const ControlRect& rect, const char16_t* text,
            const char16_t* tooltip, Screen* screen) override;
  bool draw(const float* screenColour) override;
  bool clickTest(ControlPoint point, bool force) override;
  bool hitTest(ControlPoint point, bool force) override;

  int32_t addItem(const char16_t* text);
  // Frees the items; their data too (with operator delete[] on bytes) when freeData.
  void clearItems(bool freeData);
  const char16_t* itemText(int32_t index) const;
  int32_t itemCount() const { return static_cast<int32_t>(items.size()); }

  uint8_t noBackground = 0;
  uint8_t bottomUp = 0;
  std::vector<std::unique_ptr<ListItem>> items;
  int32_t selected = -1;
  render::TextureHandle backgroundTexture = -1, upTexture = -1, downTexture = -1;
  int32_t firstVisible = 0;
  float texU = 1.0f, texV = 1.0f;

 private:
  struct Row {
    int32_t index, top, bottom;
  };
  // The visible rows, in drawing order, laid out as drawn.
  std::vector<Row> visibleRows() const;
  // Scrolls or selects for a point the base test accepted.
  void actOnPoint(ControlPoint p);
};

}  // namespace ui
