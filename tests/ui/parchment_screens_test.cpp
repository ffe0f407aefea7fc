// The parchment dialogs and the logo screen: the message closes on the
// release after its Ok, the choice on a press of one of its buttons, and
// neither lets input through to the screens below.
#include "ui/parchment_screens.h"

#include <gtest/gtest.h>

#include "platform/window/window_types.h"
#include "tests/ui/ui_fixture.h"
#include "ui/screen_manager.h"

using namespace ui;

namespace {

// Packs the middle of the control with x in the low 16 bits and y in the high 16, so a middle of
// (320, 240) becomes 320 | 240 << 16.
uint32_t centreOf(const Control* c) {
  const ControlRect r = c->rect();
  return static_cast<uint32_t>((r.left + r.right) / 2) | static_cast<uint32_t>((r.top + r.bottom) / 2) << 16;
}

struct ParchmentTest : ui_test::UiFixture {
  ScreenManager& m = gScreenManager();
  void SetUp() override {
    UiFixture::SetUp();
    m.createScreens();
    tick(1.0f);
  }
  // The screens are destroyed before the base fixture takes down what they were running on.
  void TearDown() override {
    m.destroyScreens();
    UiFixture::TearDown();
  }
  // Event 0 is a press and 1 a release. The result tells whether a screen took the event, so
  // callers can check both the blocking and the effect.
  bool mouse(uint32_t event, int32_t screen, uint16_t control) {
    tick(0.2f);  // past the click guard
    return m.dispatchMouseToScreens(event, centreOf(m.screenById(screen)->findControl(control)));
  }
};

// Closing takes two steps on the same button: a press on control 0 arms it and the next release
// there closes. The test first tries a release alone and then a pair on the parchment, and neither
// may close the message.
TEST_F(ParchmentTest, TheMessageClosesOnTheReleaseAfterOkNotOnThePress) {
  auto* message = dynamic_cast<ParchmentMessageScreen*>(m.screenById(kParchmentMessageScreenId));
  ASSERT_NE(message, nullptr);
  // The text is set while the screen is still closed, so callers prepare the message and then push
  // it.
  message->setParchmentText(u"A letter");
  EXPECT_EQ(message->findControl(1)->text, u"A letter");
  m.pushScreen(kParchmentMessageScreenId);
  EXPECT_TRUE(mouse(1, kParchmentMessageScreenId, 0));
  EXPECT_TRUE(m.isScreenOpen(kParchmentMessageScreenId)) << "a release alone does nothing";
  EXPECT_TRUE(mouse(1, kParchmentMessageScreenId, 1)) << "a press on the parchment is not Ok";
  // A full press and release on the parchment itself, control 1, must not count as the press that
  // arms Ok.
  EXPECT_TRUE(mouse(0, kParchmentMessageScreenId, 1));
  EXPECT_TRUE(mouse(1, kParchmentMessageScreenId, 1));
  EXPECT_TRUE(m.isScreenOpen(kParchmentMessageScreenId));
  EXPECT_TRUE(mouse(0, kParchmentMessageScreenId, 0));
  EXPECT_TRUE(m.isScreenOpen(kParchmentMessageScreenId)) << "not on the press";
  EXPECT_TRUE(mouse(1, kParchmentMessageScreenId, 0));
  // There is no settling before this check, because the message goes at once where the choice
  // screen fades.
  EXPECT_FALSE(m.isScreenOpen(kParchmentMessageScreenId));

  // Opened again, the old press does not count; space and Escape close it.
  for (auto [message_, key] :
       {std::pair<uint32_t, uintptr_t>{platform::WM_CHAR, 32}, {platform::WM_KEYDOWN, platform::VK_ESCAPE}}) {
    m.pushScreen(kParchmentMessageScreenId);
    // The message was last closed by Ok or by a key. A release straight after reopening would
    // close it if an earlier press were still remembered.
    EXPECT_TRUE(mouse(1, kParchmentMessageScreenId, 0));
    EXPECT_TRUE(m.isScreenOpen(kParchmentMessageScreenId));
    // An ordinary character is taken but closes nothing, so typing cannot reach the screens below.
    EXPECT_TRUE(m.dispatchKeyToScreens(nullptr, platform::WM_CHAR, 'a', 0));
    EXPECT_TRUE(m.isScreenOpen(kParchmentMessageScreenId));
    EXPECT_TRUE(m.dispatchKeyToScreens(nullptr, message_, key, 0));
    EXPECT_FALSE(m.isScreenOpen(kParchmentMessageScreenId));
  }
}

// Choice i is shown by control i + 1, since control 0 is the parchment, so choice 2 is read back
// from control 3.
TEST_F(ParchmentTest, TheChoiceShowsItsTextsAndClosesOnAPressOfAChoice) {
  auto* choice = dynamic_cast<ParchmentChoiceScreen*>(m.screenById(kParchmentChoiceScreenId));
  ASSERT_NE(choice, nullptr);
  choice->setChoice(2, u"Third way", 5, 1, 0, 77);
  choice->setChoice(4, u"none", -1, 1, 1, 1);
  // The length given was 5, so "Third way" is cut to its first five characters.
  EXPECT_EQ(choice->findControl(3)->text, u"Third");
  EXPECT_EQ(choice->choices[2].value, 77);
  EXPECT_EQ(choice->choices[2].flagA, 1);
  m.pushScreen(kParchmentChoiceScreenId);
  // Escape is taken without closing, so the player has to pick one of the choices.
  EXPECT_TRUE(m.dispatchKeyToScreens(nullptr, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0));
  EXPECT_TRUE(mouse(0, kParchmentChoiceScreenId, 0)) << "the parchment itself is no choice";
  EXPECT_TRUE(m.isScreenOpen(kParchmentChoiceScreenId));
  EXPECT_TRUE(mouse(0, kParchmentChoiceScreenId, 3));
  // The press alone starts the closing. The state is read directly because the screen is still
  // fading at this moment and has not gone yet.
  EXPECT_EQ(m.screenById(kParchmentChoiceScreenId)->state, kScreenClosing) << "it fades out";
}

TEST_F(ParchmentTest, TheLogoScreenShowsItsStatusAndTakesInputUntilItFadesOut) {
  auto* entering = dynamic_cast<EnteringGameScreen*>(m.screenById(kEnteringGameScreenId));
  ASSERT_NE(entering, nullptr);
  m.pushScreen(kEnteringGameScreenId);
  // The text stands there before setStatusText was called, so the screen brings its own first
  // status.
  EXPECT_EQ(entering->findControl(1)->text, u"Entering Game");
  entering->setStatusText(u"Loading rooms");
  EXPECT_EQ(entering->findControl(1)->text, u"Loading rooms");
  EXPECT_TRUE(entering->findControl(0)->disabled);
  EXPECT_TRUE(m.dispatchKeyToScreens(nullptr, platform::WM_CHAR, 'a', 0));
  // False asks for the fade, where other tests pass true to close at once. Meanwhile the two kinds
  // of input part: keys go through, but the mouse is still taken.
  m.popScreen(kEnteringGameScreenId, false);
  EXPECT_FALSE(m.dispatchKeyToScreens(nullptr, platform::WM_CHAR, 'a', 0)) << "fading out, keys pass";
  EXPECT_TRUE(m.dispatchMouseToScreens(0, 0));
}

}  // namespace
