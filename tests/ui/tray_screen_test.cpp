// The quick-item tray over a player's pack: which items it lists, where,
// when it closes and what it sends.
#include "ui/tray_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/window/window_types.h"
#include "tests/ui/player_fixture.h"
#include "ui/screen_console_commands.h"

namespace {

using namespace ui;

constexpr int32_t kHealthPotion = 21, kScroll = 25, kSwordKind = 1, kArmourKind = 5;

struct Tray : ui_test::PlayerFixture {
  TrayScreen* tray = nullptr;

  void SetUp() override {
    PlayerFixture::SetUp();
    m.createScreens();
    tray = &gTrayScreen();
  }
  void openTray() {
    m.pushScreen(kTrayScreenId);
    ASSERT_TRUE(m.isScreenOpen(kTrayScreenId));
  }
  void frame(float seconds = 0.1f) {
    tick(seconds);
    if (m.isScreenOpen(kTrayScreenId)) tray->update();
    if (m.isScreenOpen(kTrayScreenId)) tray->draw();
  }
  std::vector<int32_t> shownContainers() const {
    std::vector<int32_t> out;
    for (const TrayEntry& e : tray->entries) out.push_back(e.container);
    return out;
  }
  int32_t selected() const {
    for (const TrayEntry& e : tray->entries)
      if (e.selected) return e.container;
    return -1;
  }
  using Sent = std::vector<std::array<int32_t, 3>>;
};

TEST_F(Tray, ListsUsableItemsInAColumnAtTheRightEdge) {
  give(12 + 1, kHealthPotion, 50, 5);
  give(12 + 3, kSwordKind, 0);
  give(12 + 4, kScroll, 60);
  give(12 + 9, 23, 52);  // a stamina potion
  give(6, kScroll, 60);  // not in the pack
  openTray();
  frame();
  ASSERT_EQ(shownContainers(), (std::vector<int32_t>{1, 4, 9}));
  // Three squares centred on 768: from 384 - 48.
  const int32_t tops[] = {336, 384, 432};
  for (size_t j = 0; j < 3; ++j) {
    const TrayEntry& e = tray->entries[j];
    EXPECT_EQ(e.square.left, 1024 - 48);
    EXPECT_EQ(e.square.right, 1024);
    EXPECT_EQ(e.square.top, tops[j]);
    EXPECT_EQ(e.square.bottom, tops[j] + 48);
  }
  EXPECT_EQ(tray->entries[0].count, u"5");
  EXPECT_EQ(tray->entries[1].count, u"");
  EXPECT_EQ(selected(), 1);
  EXPECT_FALSE(tray->findControl(1)->hidden);
  EXPECT_TRUE(tray->findControl(3)->hidden);
  // The first draw sends the selection.
  EXPECT_EQ(sent.values, (Sent{{82, kPlayerId, 1}}));

  // Unscaled squares: at 800 x 600 still 48 pixels from the edge.
  setResolution(800, 600);
  frame();
  EXPECT_EQ(tray->entries[0].square.left, 752);
  EXPECT_EQ(tray->entries[0].square.top, 300 - 48);
}

TEST_F(Tray, WheelTurnsMoveTheSelectionAndWrap) {
  give(12 + 0, kHealthPotion, 50);
  give(12 + 2, kHealthPotion, 51);
  give(12 + 7, kScroll, 60);
  openTray();
  frame();
  sent.values.clear();
  struct Case {
    int32_t step;
    int32_t container;
  };
  // Down twice to the last, down again wraps to the first, up wraps back.
  for (const Case& k : {Case{-1, 2}, Case{-1, 7}, Case{-1, 0}, Case{1, 7}}) {
    selectInventoryItem(k.step);
    frame();
    EXPECT_EQ(selected(), k.container);
  }
  EXPECT_EQ(sent.values, (Sent{{82, kPlayerId, 2}, {82, kPlayerId, 7}, {82, kPlayerId, 0}, {82, kPlayerId, 7}}));
}

TEST_F(Tray, ClosesTenSecondsAfterTheLastTurn) {
  give(12 + 0, kHealthPotion, 50);
  openTray();
  for (int i = 0; i < 95; ++i) frame();
  tray->scroll(1);  // restarts the count
  for (int i = 0; i < 99; ++i) frame();
  EXPECT_TRUE(m.isScreenOpen(kTrayScreenId));
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_FALSE(m.isScreenOpen(kTrayScreenId));
}

TEST_F(Tray, APackWithoutPotionsOrScrollsClosesInTheFirstFrame) {
  give(12 + 0, kSwordKind, 0);
  give(12 + 1, kArmourKind, 30);
  openTray();
  frame();
  EXPECT_FALSE(m.isScreenOpen(kTrayScreenId));
  EXPECT_TRUE(sent.values.empty());

  // Without a player unit there is nothing to list either.
  give(12 + 2, kHealthPotion, 50);
  services.player = 4000;
  openTray();
  frame();
  EXPECT_FALSE(m.isScreenOpen(kTrayScreenId));
}

TEST_F(Tray, KeysAndClicks) {
  give(12 + 3, kHealthPotion, 50);
  struct Case {
    bool key;
    uint32_t message;  // a key message or a mouse event
    uintptr_t wParam;
    bool consumed;
    bool sends;
  };
  const Case cases[] = {
      {true, platform::WM_CHAR, 32, true, false},
      {true, platform::WM_KEYDOWN, platform::VK_ESCAPE, true, false},
      {true, platform::WM_KEYDOWN, platform::VK_RETURN, false, true},
      {false, 0, 0, false, true},   // left button down
      {false, 1, 0, false, false},  // left button up
      {false, 3, 0, false, false},  // right button down
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.message << " " << k.wParam);
    openTray();
    frame();
    sent.values.clear();
    const bool consumed =
        k.key ? tray->onKey(nullptr, k.message, k.wParam, 0) : tray->onMouse(k.message, ControlPoint{500, 300});
    EXPECT_EQ(consumed, k.consumed);
    EXPECT_FALSE(m.isScreenOpen(kTrayScreenId));
    EXPECT_EQ(sent.values, (k.sends ? Sent{{82, kPlayerId, 3}} : Sent{}));
  }
  // Any other key leaves it open and goes on.
  openTray();
  frame();
  EXPECT_FALSE(tray->onKey(nullptr, platform::WM_KEYDOWN, 'W', 0));
  EXPECT_TRUE(m.isScreenOpen(kTrayScreenId));
}

}  // namespace
