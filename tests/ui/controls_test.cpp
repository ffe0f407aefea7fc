// The controls' input and text rules: hit and click tests with the repeat
// guard, text setters and formats, edit-box filters, list-box rows.
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/ui_fixture.h"
#include "ui/button.h"
#include "ui/edit_box.h"
#include "ui/list_box.h"
#include "ui/picture_control.h"
#include "ui/screen.h"

using namespace ui;

namespace {

// Checks controls on their own, built by the factory without a screen around them. Tests set
// fields directly, feed points or characters in, and read back text, selection or scroll position.
// Time moves by tick alone, so the click guard can be tested to the hundredth of a second. The
// fixture owns one control at a time: a second make destroys the first, and pointers to it must
// not be used afterwards.
struct ControlsTest : ui_test::UiFixture {
  template <class T>
  T* make(uint32_t kind, ControlRect r = {10, 20, 110, 60}, const char16_t* text = u"label") {
    owned = createControl(7, kind, 1, r, text, u"tip", nullptr);
    // The cast is unchecked, so T has to match the kind: 1 for Button, 3 for EditBox, 5 for
    // ListBox.
    return static_cast<T*>(owned.get());
  }
  std::unique_ptr<Control> owned;
};

TEST_F(ControlsTest, FactoryMakesEachKindWithItsFlags) {
  struct Case {
    uint32_t kind;
    bool made;
    int castTo;  // 0 button, 1 edit, 2 list, 3 picture
  };
  // Kinds 0, 4, 10 and 13 make nothing. Their castTo is a filler that is never read, because the
  // loop continues before the casts.
  const Case cases[] = {{1, true, 0},  {2, true, 0},  {3, true, 1},  {4, false, 0}, {5, true, 2},
                        {6, true, 3},  {7, true, 3},  {8, true, 3},  {9, true, 3},  {10, false, 0},
                        {11, true, 3}, {12, true, 3}, {0, false, 0}, {13, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto ctl = createControl(3, c.kind, 1, {0, 0, 10, 10}, u"t", nullptr, nullptr);
    ASSERT_EQ(ctl != nullptr, c.made);
    if (!ctl) continue;
    // Exactly one of the four casts may succeed, so a control that passes for two types fails here
    // as well.
    EXPECT_EQ(asButton(ctl.get()) != nullptr, c.castTo == 0);
    EXPECT_EQ(asEditBox(ctl.get()) != nullptr, c.castTo == 1);
    EXPECT_EQ(asListBox(ctl.get()) != nullptr, c.castTo == 2);
    EXPECT_EQ(asPicture(ctl.get()) != nullptr, c.castTo == 3);
    EXPECT_EQ(ctl->userValue, -1);
  }
  auto push = createControl(1, 1, 1, {}, nullptr, nullptr, nullptr);
  auto check = createControl(1, 2, 1, {}, nullptr, nullptr, nullptr);
  EXPECT_EQ(asButton(push.get())->buttonType, 0u);
  EXPECT_FLOAT_EQ(asButton(push.get())->texU, 0.99609375f);
  EXPECT_FLOAT_EQ(asButton(push.get())->texV, 0.5703125f);
  EXPECT_EQ(asButton(check.get())->buttonType, 1u);
  EXPECT_EQ(asButton(check.get())->normalTextureName, u"ui-radiobuttonunchecked.tex");
  EXPECT_EQ(asButton(check.get())->pressedTextureName, u"ui-radiobuttonchecked.tex");
  EXPECT_FLOAT_EQ(asButton(check.get())->texU, 1.0f);

  auto locked = createControl(1, 9, 1, {0, 0, 10, 10}, nullptr, nullptr, nullptr);
  // This asks for a visible, enabled control, and the picture stays disabled all the same. The
  // point tested next lies inside its rectangle, so the miss comes from the flag.
  locked->setHiddenDisabled(false, false);
  EXPECT_TRUE(locked->disabled) << "a kind-9 picture is never clickable";
  EXPECT_FALSE(locked->hitTest({5, 5}, false));
  // The third factory argument matters for kind 7, which draws its picture with 0 and not with 3.
  // Kind 6 still draws with 3, while kind 12 does not draw even with 0.
  EXPECT_EQ(asPicture(createControl(1, 7, 0, {}, nullptr, nullptr, nullptr).get())->drawsPicture(), true);
  EXPECT_EQ(asPicture(createControl(1, 7, 3, {}, nullptr, nullptr, nullptr).get())->drawsPicture(), false);
  EXPECT_EQ(asPicture(createControl(1, 6, 3, {}, nullptr, nullptr, nullptr).get())->drawsPicture(), true);
  EXPECT_EQ(asPicture(createControl(1, 12, 0, {}, nullptr, nullptr, nullptr).get())->drawsPicture(), false);
}

TEST_F(ControlsTest, HitTestIncludesBordersAndRespectsDisabled) {
  Control* c = make<Control>(6);
  struct Case {
    ControlPoint p;
    bool disabled, force, inside;
  };
  // The right and bottom edges belong to the control: with the rectangle 10, 20, 110, 60 the point
  // 110, 60 hits and 111, 60 misses. Force overrides the disabled flag.
  const Case cases[] = {{{10, 20}, false, false, true},   {{110, 60}, false, false, true},
                        {{111, 60}, false, false, false}, {{110, 61}, false, false, false},
                        {{9, 30}, false, false, false},   {{50, 40}, true, false, false},
                        {{50, 40}, true, true, true}};
  for (const Case& k : cases) {
    c->disabled = k.disabled;
    EXPECT_EQ(c->hitTest(k.p, k.force), k.inside) << k.p.x << "," << k.p.y;
  }
}

TEST_F(ControlsTest, ClickGuardRefusesASecondClickWithinATenthOfRealTime) {
  Button* b = make<Button>(1);
  tick(5.0f);
  EXPECT_TRUE(b->clickTest({50, 40}, false));
  tick(0.05f);
  EXPECT_FALSE(b->clickTest({50, 40}, false)) << "second click 50 ms later";
  tick(0.06f);
  // This click comes 0.11 s after the accepted one but 0.06 s after the refused one. It passes, so
  // a refused click must not restart the guard.
  EXPECT_TRUE(b->clickTest({50, 40}, false));
  EXPECT_FALSE(b->clickTest({50, 40}, false));
  b->resetClickTime();
  EXPECT_TRUE(b->clickTest({50, 40}, false)) << "the first click after a reset is accepted";
  tick(1.0f);
  EXPECT_FALSE(b->clickTest({500, 40}, false));
  EXPECT_TRUE(b->clickTest({50, 40}, false)) << "a miss stamps nothing";
}

TEST_F(ControlsTest, SetTextAppendTextAndValueFormats) {
  Control* c = make<Control>(12);
  // Empty and null text are refused and the old label stays, so clearText is the way to empty a
  // control. A count of -1 takes the whole string; a positive count cuts it, as 3 turns abcdef
  // into abc.
  EXPECT_FALSE(c->setText(u"", -1));
  EXPECT_FALSE(c->setText(nullptr, -1));
  EXPECT_EQ(c->text, u"label");
  EXPECT_TRUE(c->setText(u"abcdef", 3));
  EXPECT_EQ(c->text, u"abc");
  EXPECT_TRUE(c->appendText(u"xyz", 2));
  EXPECT_EQ(c->text, u"abcxy");
  EXPECT_FALSE(c->appendText(u"", -1));
  EXPECT_EQ(c->text, u"abcxy");

  struct Case {
    // Lambdas without captures convert to this plain function pointer, which lets one table hold
    // setters with different argument types.
    void (*set)(Control*);
    std::u16string shown;
  };
  const Case cases[] = {{[](Control* k) { k->setValueSigned(-5); }, u"-5"},
                        {[](Control* k) { k->setValueUnsigned(4000000000u); }, u"4000000000"},
                        {[](Control* k) { k->setValueHex(0xBEEFu); }, u"0xBEEF"},
                        {[](Control* k) { k->setValueFloat(2.5f); }, u"2.500000"}};
  for (const Case& k : cases) {
    k.set(c);
    EXPECT_EQ(c->text, k.shown);
  }
  c->clearText();
  EXPECT_FALSE(c->hasText());
}

TEST_F(ControlsTest, FixedBuffersHoldAtMost256Characters) {
  auto c = createControl(1, 8, 1, {}, std::u16string(300, u'a').c_str(), nullptr, nullptr);
  EXPECT_EQ(c->text.size(), 256u);
  c->setText(std::u16string(10, u'b').c_str(), -1);
  // Ten b and the first 246 c fill the 256 places, and the rest is dropped without an error. Index
  // 10 therefore holds the first c.
  c->appendText(std::u16string(300, u'c').c_str(), -1);
  EXPECT_EQ(c->text.size(), 256u);
  EXPECT_EQ(c->text.substr(0, 11), u"bbbbbbbbbbc");
}

TEST_F(ControlsTest, EditBoxFiltersAndLimits) {
  EditBox* e = make<EditBox>(3);
  EXPECT_TRUE(e->text.empty()) << "the field starts empty whatever the record says";
  e->numericOnly = 1;
  // The filter looks at single characters and not at the number as a whole: the e goes, yet the
  // trailing plus stays although the result is no valid number.
  for (char16_t ch : std::u16string(u"-12.5e+")) e->typeChar(ch);
  EXPECT_EQ(e->text, u"-12.5+");
  e->numericOnly = 0;
  e->alphanumericOnly = 1;
  e->clearText();
  // The space, the underscore and the exclamation mark are dropped; letter case is kept.
  for (char16_t ch : std::u16string(u"a B_9!z")) e->typeChar(ch);
  EXPECT_EQ(e->text, u"aB9z");
  e->backspace();
  EXPECT_EQ(e->text, u"aB9");
  e->alphanumericOnly = 0;
  e->maxLength = 4;
  // Three characters are in the box, so x fills the fourth place and y is refused.
  e->typeChar(u'x');
  e->typeChar(u'y');
  EXPECT_EQ(e->text, u"aB9x");

  e->maxLength = -1;
  // With maxLength at -1 the limit of four is gone, but typing still stops at 253 characters.
  e->setBufferText(std::u16string(253, u'q').c_str());
  e->typeChar(u'r');
  EXPECT_EQ(e->text.size(), 253u) << "typing a 254th character is refused";
  // Unlike setText, setBufferText accepts an empty string and clears the field. Backspace on an
  // empty field must then do nothing.
  e->setBufferText(u"");
  EXPECT_TRUE(e->text.empty());
  e->backspace();
  EXPECT_TRUE(e->text.empty());

  e->maskInput = 1;
  // The mask shows one star for each character up to 70, so 80 characters give 70 stars and abc
  // gives three.
  e->setBufferText(std::u16string(80, u'p').c_str());
  EXPECT_EQ(e->shownText(), std::u16string(70, u'*'));
  e->setBufferText(u"abc");
  EXPECT_EQ(e->shownText(), u"***");
}

struct ListBoxTest : ControlsTest {
  ListBox* list = nullptr;
  // Rows of 20 pixels: the box's 200 pixels hold the strips and 7 rows (the 8th would touch the bottom strip).
  void build(bool bottomUp, int count) {
    list = make<ListBox>(5, {0, 0, 300, 200});
    list->bottomUp = bottomUp;
    for (int i = 0; i < count; ++i) {
      // The label's digit is '0' plus i, so count may be at most 10 for readable names.
      const int32_t index = list->addItem((u"item" + std::u16string(1, char16_t(u'0' + i))).c_str());
      // The extent is set by hand to fix the row height at 20. The click positions in the tests
      // below are worked out from it.
      list->items[size_t(index)]->extent = {0, 0, 40, 20};
    }
  }
};

TEST_F(ListBoxTest, BottomUpShowsTheNewestItemLowest) {
  build(true, 3);
  // Lowest row: 200 - 20 - 20 = 160 .. 180.
  EXPECT_TRUE(list->hitTest({100, 170}, false));
  EXPECT_EQ(list->selected, 2);
  // The row above covers 140 to 160 and holds the next older item. Three rows reach up to 120, so
  // y 30 lies between them and the top strip: still a hit, but it clears the selection.
  EXPECT_TRUE(list->hitTest({100, 145}, false));
  EXPECT_EQ(list->selected, 1);
  EXPECT_TRUE(list->hitTest({100, 30}, false)) << "above the rows";
  EXPECT_EQ(list->selected, -1);
  EXPECT_TRUE(list->hitTest({100, 5}, false)) << "the top strip scrolls towards older items";
  EXPECT_EQ(list->firstVisible, 1);
  // With firstVisible at 1 the newest item is scrolled out and item 1 takes the lowest row, so the
  // same point now selects 1.
  EXPECT_TRUE(list->hitTest({100, 170}, false));
  EXPECT_EQ(list->selected, 1);
  list->hitTest({100, 195}, false);
  list->hitTest({100, 195}, false);
  EXPECT_EQ(list->firstVisible, 0) << "the bottom strip scrolls back and stops at 0";
}

TEST_F(ListBoxTest, TopDownRowsStopBeforeTheBottomStrip) {
  build(false, 10);
  EXPECT_TRUE(list->hitTest({100, 25}, false));
  EXPECT_EQ(list->selected, 0);
  // Row n starts at 20 + 20n, so row 6 covers 140 to 160. Row 7 would end at 180, where the bottom
  // strip begins.
  EXPECT_TRUE(list->hitTest({100, 159}, false));
  EXPECT_EQ(list->selected, 6);
  EXPECT_TRUE(list->hitTest({100, 170}, false)) << "row 7 would reach the bottom strip and is not shown";
  EXPECT_EQ(list->selected, -1);
  list->hitTest({100, 190}, false);
  EXPECT_EQ(list->firstVisible, 1);
  // A click selects firstVisible plus the row, here 1 + 0.
  EXPECT_TRUE(list->hitTest({100, 25}, false));
  EXPECT_EQ(list->selected, 1);
  // The first click goes from 1 to 0 and the second has to stay there.
  list->hitTest({100, 5}, false);
  list->hitTest({100, 5}, false);
  EXPECT_EQ(list->firstVisible, 0);
  EXPECT_FALSE(list->hitTest({301, 25}, false));
  EXPECT_EQ(list->itemText(9), std::u16string(u"item9"));
  EXPECT_EQ(list->itemText(10), nullptr);
  EXPECT_EQ(list->itemText(-1), nullptr);
  list->clearItems(false);
  EXPECT_EQ(list->itemCount(), 0);
}

TEST_F(ControlsTest, CompareControlTextIgnoresCaseAndPutsEmptyFirst) {
  auto a = createControl(1, 12, 1, {}, u"apple", nullptr, nullptr);
  auto b = createControl(1, 12, 1, {}, u"Banana", nullptr, nullptr);
  auto none = createControl(1, 12, 1, {}, nullptr, nullptr, nullptr);
  // By character code B comes before a, so this order holds only if case is ignored.
  EXPECT_TRUE(compareControlText(a.get(), b.get()));
  EXPECT_FALSE(compareControlText(b.get(), a.get()));
  // An empty text sorts before any other, and the reverse comparison is false, as a sort predicate
  // needs.
  EXPECT_TRUE(compareControlText(none.get(), a.get()));
  EXPECT_FALSE(compareControlText(a.get(), none.get()));
}

}  // namespace
