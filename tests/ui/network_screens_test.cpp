// The network game's screens walk one another and check what was typed;
// nothing is sent. Screen 26 answers its asker as a dialog does.
#include "ui/network_screens.h"

#include <gtest/gtest.h>

#include "core/config_table.h"
#include "platform/system/utf8.h"
#include "platform/window/window_types.h"
#include "tests/ui/ui_fixture.h"
#include "ui/dialog_screen.h"
#include "ui/edit_box.h"
#include "ui/ip_address_screen.h"
#include "ui/screen_manager.h"

using namespace ui;

namespace {

// Takes the place of the screen that asks for an address and keeps each answer as kind, value and
// result. The value is cast to signed so that the three fit one array.
struct Asker : Screen {
  std::vector<std::array<int32_t, 3>> answers;
  void dialogResult(int32_t kind, uint32_t value, int32_t result) override {
    answers.push_back({kind, static_cast<int32_t>(value), result});
  }
};

// Gives the midpoint of a rectangle as a mouse message packs it, x in the low half and y in the
// high half.
uint32_t packed(const ControlRect& r) {
  return static_cast<uint32_t>((r.left + r.right) / 2) | static_cast<uint32_t>((r.top + r.bottom) / 2) << 16;
}

// Drives the screens through the manager with typed characters, keys and clicks. No frames are
// drawn, so a screen that has begun to close stays in that state, which open() takes into account.
struct NetworkScreensTest : ui_test::UiFixture {
  ScreenManager& m = gScreenManager();
  Asker asker;

  void SetUp() override {
    UiFixture::SetUp();
    m.createScreens();
    for (int32_t id : {kDialogScreen, kIpAddressScreen, kMultiplayerMenuScreen, kGameNameScreen, kServerListScreen,
                       kConnectingScreen}) {
      // The screens are created before they are opened so that the tests can look up their
      // controls at any time.
      m.screenById(id)->create();
    }
    system.boxes.clear();
  }
  void TearDown() override {
    m.destroyScreens();
    // Creating a game sets this key in the shared configuration.
    core::gConfig().resetConfigToDefault(cfg::kGameType);
    UiFixture::TearDown();
  }
  IpAddressScreen& ip() { return *dynamic_cast<IpAddressScreen*>(m.screenById(kIpAddressScreen)); }
  // Sends characters as WM_CHAR, so backspace and tab can be written inside the text. Enter,
  // Escape and the arrows go through key() as WM_KEYDOWN.
  void type(const std::u16string& text) {
    for (char16_t c : text) m.dispatchKeyToScreens(nullptr, platform::WM_CHAR, c, 0);
  }
  void key(uint8_t code) { m.dispatchKeyToScreens(nullptr, platform::WM_KEYDOWN, code, 0); }
  void click(int32_t screen, uint16_t control) {
    tick(0.2f);  // past the click guard
    m.dispatchMouseToScreens(0, packed(m.screenById(screen)->findControl(control)->rect()));
  }
  // Open and not fading out.
  bool open(int32_t id) const { return m.isScreenOpen(id) && m.screenById(id)->state != kScreenClosing; }
  std::string dialogText() const {
    return platform::utf16ToUtf8(m.screenById(kDialogScreen)->findControl(kDialogPanel)->text.c_str());
  }
  // The four address fields are controls 1 to 4.
  std::string field(uint16_t i) { return platform::utf16ToUtf8(asEditBox(ip().findControl(i))->text); }
};

TEST_F(NetworkScreensTest, TheAddressIsCheckedAndAnsweredToItsAsker) {
  showIpAddressDialog(&asker, 5);
  ASSERT_TRUE(open(kIpAddressScreen));
  // The field takes any three digits, and the range is checked only when Enter is pressed.
  type(u"300");
  key(platform::VK_RETURN);
  EXPECT_TRUE(open(kIpAddressScreen)) << "a segment past 255 keeps the screen open";
  EXPECT_TRUE(open(kDialogScreen));
  EXPECT_NE(dialogText().find("Invalid IP address segment 300"), std::string::npos) << dialogText();
  EXPECT_TRUE(asker.answers.empty());
  // The message is removed so that the next keys reach the address screen.
  m.popScreen(kDialogScreen, true);

  // Three backspaces take out the three digits of 300.
  type(u"\b\b\b");
  EXPECT_EQ(field(1), "");
  key(platform::VK_RETURN);
  EXPECT_FALSE(open(kIpAddressScreen)) << "four empty fields read 0.0.0.0";
  ASSERT_EQ(asker.answers.size(), 1u);
  // The 5 is the value passed to showIpAddressDialog, handed back unchanged; the last 1 means Ok,
  // where Escape gives -1.
  EXPECT_EQ(asker.answers[0], (std::array<int32_t, 3>{1, 5, 1}));
  EXPECT_EQ(ip().segments[0], 0);
  EXPECT_EQ(ip().segments[3], 0);
}

TEST_F(NetworkScreensTest, TheFocusWrapsAndOnlyDigitsAreTyped) {
  showIpAddressDialog(&asker, 5);
  // The letter is dropped without ending the input, so 19 remains. Three tabs then move the focus
  // from field 1 to field 4.
  type(u"1a9\t\t\t");
  EXPECT_EQ(field(1), "19");
  EXPECT_EQ(ip().focusField, 4);
  type(u"\t");
  EXPECT_EQ(ip().focusField, 1) << "tab from the fourth field returns to the first";
  key(platform::VK_LEFT);
  EXPECT_EQ(ip().focusField, 4) << "left from the first goes to the fourth";
  type(u"1234");
  EXPECT_EQ(field(4), "123") << "three digits a field";
  // The caret follows the focus, so the field that was left no longer shows one.
  EXPECT_EQ(asEditBox(ip().findControl(4))->caretVisible, 1);
  EXPECT_EQ(asEditBox(ip().findControl(1))->caretVisible, 0);
  key(platform::VK_ESCAPE);
  ASSERT_EQ(asker.answers.size(), 1u);
  EXPECT_EQ(asker.answers[0][2], -1);
}

TEST_F(NetworkScreensTest, AGameNameOfSpacesIsRefusedAndAnyOtherSetsTheGameType) {
  m.pushScreen(kMultiplayerMenuScreen);
  click(kMultiplayerMenuScreen, 1);  // Create Game
  EXPECT_FALSE(open(kMultiplayerMenuScreen));
  ASSERT_TRUE(open(kGameNameScreen));
  type(u"   ");
  // Control 3 confirms the name.
  click(kGameNameScreen, 3);
  EXPECT_TRUE(open(kGameNameScreen));
  EXPECT_NE(dialogText().find("Game name cannot be all spaces"), std::string::npos) << dialogText();
  // A refused name must leave the game type as it was.
  EXPECT_NE(core::gConfig().getConfigInt(cfg::kGameType), 1);
  m.popScreen(kDialogScreen, true);
  // The backspaces remove the three spaces. Letters, digits, the underscore and a space between
  // them are accepted, while the exclamation mark is not.
  type(u"\b\b\ba_ 1!");
  EXPECT_EQ(platform::utf16ToUtf8(asEditBox(m.screenById(kGameNameScreen)->findControl(2))->text), "a_ 1");
  click(kGameNameScreen, 3);
  EXPECT_FALSE(open(kGameNameScreen));
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kGameType), 1);
}

TEST_F(NetworkScreensTest, TheMenuWalksToTheAddressAndConnectingAndTheListWantsASelection) {
  m.pushScreen(kMultiplayerMenuScreen);
  click(kMultiplayerMenuScreen, 3);  // IP Join
  ASSERT_TRUE(open(kIpAddressScreen));
  // The fields are empty, so Enter accepts 0.0.0.0. Here the multiplayer menu receives the answer
  // and moves on.
  key(platform::VK_RETURN);
  EXPECT_FALSE(open(kMultiplayerMenuScreen));
  EXPECT_TRUE(open(kConnectingScreen)) << "Ok in the address dialog opens the connecting screen";

  m.pushScreen(kServerListScreen);
  // Nothing has been selected in the list, so Join only raises the message.
  click(kServerListScreen, 2);  // Join
  EXPECT_NE(dialogText().find("Please select a server first"), std::string::npos) << dialogText();
  // The click moved the clock by 0.2 s, but no frame has been drawn, so the timer must still read
  // its full 5 s.
  EXPECT_FLOAT_EQ(dynamic_cast<ServerListScreen*>(m.screenById(kServerListScreen))->refreshTimer, 5.0f);
}

}  // namespace
