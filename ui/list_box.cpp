/*
 * Shows a column of texts between two scroll strips and turns clicks into scrolling or a
 * selection. addItem measures each text once, and visibleRows derives the rows from those heights
 * and firstVisible. Drawing and clicking both use visibleRows, so a click lands on the row that is
 * seen. With bottomUp set, firstVisible counts back from the newest item instead of forward from
 * the oldest.
 */
#include "ui/list_box.h"

#include "render/font_cache.h"
#include "render/texture_manager.h"

namespace ui {

// The items go but not what their data points to; an owner that wants that freed calls
// clearItems(true) beforehand.
ListBox::~ListBox() {
  render::releaseTexture(&backgroundTexture);
  render::releaseTexture(&upTexture);
  render::releaseTexture(&downTexture);
  clearItems(false);
}

bool ListBox::init(uint16_t newId, uint32_t newKind, uint32_t newStyle, const ControlRect& r, const char16_t* newText,
                   const char16_t* newTooltip, Screen* owner) {
  Control::init(newId, newKind, newStyle, r, newText, newTooltip, owner);
  backgroundTexture = render::acquireFullBrightTexture(u"ui-staticbackground.tex");
  upTexture = render::acquireFullBrightTexture(u"scrollbottom.tex");
  downTexture = render::acquireFullBrightTexture(u"scrolltop.tex");
  return backgroundTexture != -1 && upTexture != -1 && downTexture != -1;
}

// A null text is stored as an empty one. The returned index is valid until the items are cleared.
int32_t ListBox::addItem(const char16_t* t) {
  auto item = std::make_unique<ListItem>();
  item->text = t ? t : u"";
  render::TextRect out{};
  if (render::gFontCache().measureText({0, 0, 1280, 1280}, 1, 0, item->text.c_str(), &out, false))
    item->extent = {out.left, out.top, out.right, out.bottom};
  items.push_back(std::move(item));
  return itemCount() - 1;
}

void ListBox::clearItems(bool freeData) {
  if (freeData)
    for (auto& item : items) delete[] static_cast<uint8_t*>(item->data);
  items.clear();
}

const char16_t* ListBox::itemText(int32_t index) const {
  if (index < 0 || index >= itemCount()) return nullptr;
  return items[static_cast<size_t>(index)]->text.c_str();
}

// The layout expects items of equal height, as row j is offset by j times its own height. With top
// 100, bottom 200 and rows of 15, the top-down rows start at 120, 135 and 150; a fourth would end
// at 180, touching the strip, and is left out.
std::vector<ListBox::Row> ListBox::visibleRows() const {
  std::vector<Row> rows;
  const int32_t count = itemCount();
  for (int32_t j = 0;; ++j) {
    // With 10 items and firstVisible 2, bottomUp gives 7, 6, 5 and so on upwards, the other way 2,
    // 3, 4 downwards.
    const int32_t index = bottomUp ? count - firstVisible - 1 - j : firstVisible + j;
    if (index < 0 || index >= count) break;
    const ListItem& item = *items[static_cast<size_t>(index)];
    const int32_t h = item.extent.bottom - item.extent.top;
    if (h <= 0) break;
    if (bottomUp) {
      const int32_t rowBottom = bottom - kListStrip - j * h, rowTop = bottom - kListStrip - (j + 1) * h;
      if (rowTop <= top + kListStrip) break;
      rows.push_back({index, rowTop, rowBottom});
    } else {
      const int32_t rowTop = top + kListStrip + j * h, rowBottom = rowTop + h;
      if (rowBottom >= bottom - kListStrip) break;
      rows.push_back({index, rowTop, rowBottom});
    }
  }
  return rows;
}

bool ListBox::draw(const float* screenColour) {
  if (hidden) return true;
  updateAlphas(screenColour);
  if (!noBackground) {
    if (!drawControlQuad(rect(), 0, nullptr, backgroundTexture, font, textColour, texU, texV, pictureColour, false))
      return false;
    if (!drawControlQuad({left, top, right, top + kListStrip}, 0, nullptr, upTexture, font, textColour, texU, texV,
                         pictureColour, false))
      return false;
    if (!drawControlQuad({left, bottom - kListStrip, right, bottom}, 0, nullptr, downTexture, font, textColour, texU,
                         texV, pictureColour, false))
      return false;
  }
  for (const Row& row : visibleRows()) {
    // Text is blue in a bottomUp list and black otherwise; the selected row is red.
    float colour[4] = {0, 0, bottomUp ? 1.0f : 0.0f, textColour[3]};
    if (row.index == selected) colour[0] = 1, colour[2] = 0;
    render::gFontCache().drawText({left + kListStrip, row.top, right, row.bottom}, 1, static_cast<int32_t>(font),
                                  items[static_cast<size_t>(row.index)]->text.c_str(), colour, false, nullptr);
  }
  return true;
}

void ListBox::actOnPoint(ControlPoint p) {
  const bool inTop = p.y < top + kListStrip, inBottom = p.y >= bottom - kListStrip;
  // Higher firstVisible means older items in a bottomUp list, reached by the top strip, and later
  // items in the other kind, reached by the bottom strip.
  const bool older = bottomUp ? inTop : inBottom;  // towards higher firstVisible
  if (inTop || inBottom) {
    if (older) {
      if (firstVisible < itemCount()) ++firstVisible;
    } else if (firstVisible >= 1) {
      --firstVisible;
    }
    // Scrolling returns before the selection is reset, so the selected item stays selected even
    // when it moves out of view.
    return;
  }
  selected = -1;
  for (const Row& row : visibleRows()) {
    // The lower edge is excluded, so a point on the border of two rows belongs to the lower one. A
    // point on no row clears the selection.
    if (p.x >= left && p.x <= right && p.y >= row.top && p.y < row.bottom) {
      selected = row.index;
      return;
    }
  }
}

bool ListBox::clickTest(ControlPoint p, bool force) {
  if (!Control::clickTest(p, force)) return false;
  actOnPoint(p);
  return true;
}

// Not a pure query: an accepted point scrolls or selects just as in clickTest, so asking both for
// one press can act twice.
bool ListBox::hitTest(ControlPoint p, bool force) {
  if (!Control::hitTest(p, force)) return false;
  actOnPoint(p);
  return true;
}

// The cast relies on kind 5 being given to ListBox objects alone.
ListBox* asListBox(Control* c) { return c && c->kind == 5 ? static_cast<ListBox*>(c) : nullptr; }

}  // namespace ui
