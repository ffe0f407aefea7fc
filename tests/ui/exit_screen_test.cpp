// The exit screen: what each click area leaves for the shutdown, the keys
// that end the program, the countdown on real time with one request, and
// the veil drawn under the picture while the click areas stay hidden.
#include "ui/exit_screen.h"

#include <gtest/gtest.h>

#include "core/process_globals.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_types.h"
#include "render/d3d9_renderer.h"
#include "tests/ui/ui_fixture.h"
#include "ui/private_messages.h"
#include "ui/screen_manager.h"

using namespace ui;

namespace {

// Checks what the exit screen leaves behind when it is clicked, typed at, left to run out and
// drawn. Two shared places hold the results: core::ExitAction keeps the choice, and requests to
// end are kMsgEndProgram messages waiting in the window queue. The renderer here records quads
// without a device, so a test can look at what was drawn and in which order. Tests that need a
// fresh request close the screen and open it again first.
struct QuadRenderer : render::D3D9Renderer {
  struct Quad {
    int32_t rect[4];
    float alpha;
  };
  std::vector<Quad> quads;
  bool isInScene() override { return true; }
  // Leaves the rectangle untouched, so recorded quads keep the coordinates they were given.
  int32_t offsetRectForScreenHeight(int32_t*) override { return 0; }
  bool drawScreenQuad(const int32_t* rect, int32_t, const char16_t*, render::TextureHandle, int32_t, const float*,
                      float, float, const float* quadColour, bool, const float*, const float*) override {
    // The four numbers are copied, as the caller's array need not outlive the call. A null colour
    // is recorded as fully opaque, alpha 1.
    quads.push_back({{rect[0], rect[1], rect[2], rect[3]}, quadColour ? quadColour[3] : 1.0f});
    return true;
  }
};

struct ExitScreenTest : ui_test::UiFixture {
  ScreenManager& m = gScreenManager();
  ExitScreen* exitScreen = nullptr;

  void SetUp() override {
    UiFixture::SetUp();
    core::ExitAction = 2;
    m.createScreens();
    // The click guard counts from the start of the clock.
    tick(1.0f);
    m.pushScreen(kExitScreen);
    exitScreen = dynamic_cast<ExitScreen*>(m.screenById(kExitScreen));
    // A fatal failure in SetUp keeps the test body from running, so the bodies may use exitScreen
    // without checking it.
    ASSERT_NE(exitScreen, nullptr);
    ASSERT_TRUE(m.isScreenOpen(kExitScreen));
  }
  void TearDown() override {
    m.destroyScreens();
    render::gRenderer = nullptr;
    core::ExitAction = 2;
    UiFixture::TearDown();
  }
  // Empties the queue and counts the end requests in it; other messages are dropped too. A second
  // call therefore sees just what was posted since the first, which is why tests also call it to
  // discard leftovers.
  int endRequests() {
    int n = 0;
    platform::Msg msg;
    while (windows.peekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE))
      if (msg.message == kMsgEndProgram) ++n;
    return n;
  }
  // Takes x in the low half and y in the high half: (500, 375) becomes 375 * 65536 + 500 =
  // 24576500. Both must lie within 0 to 65535.
  static uint32_t at(int32_t x, int32_t y) { return static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 16); }
};

TEST_F(ExitScreenTest, EachClickAreaChoosesWhatOpensAfterShutdown) {
  struct Case {
    const char* name;
    int32_t x, y;
    int32_t exitAction;
  } cases[] = {
      {"web page line", 500, 375, 0},
      {"web link", 400, 577, 0},
      {"e-mail link", 600, 577, 1},
      {"Exit button", 512, 616, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen asks once per opening, so it is reopened for each case.
    m.popScreen(kExitScreen, true);
    // 7 is none of the expected values, so even the case that expects 2 proves that the click
    // wrote it.
    core::ExitAction = 7;
    tick(1.0f);
    m.pushScreen(kExitScreen);
    endRequests();
    EXPECT_TRUE(m.dispatchMouseToScreens(0, at(c.x, c.y)));
    EXPECT_EQ(core::ExitAction, c.exitAction);
    EXPECT_EQ(endRequests(), 1);
  }
  // Outside every area a press, and any other event, is taken without effect.
  m.popScreen(kExitScreen, true);
  core::ExitAction = 2;
  tick(1.0f);
  m.pushScreen(kExitScreen);
  EXPECT_TRUE(m.dispatchMouseToScreens(0, at(300, 200)));
  // The same point gave 1 for event 0 above, so an unchanged 2 shows that the kind of event
  // decides, not the place.
  EXPECT_TRUE(m.dispatchMouseToScreens(1, at(600, 577)));
  EXPECT_EQ(core::ExitAction, 2);
  EXPECT_EQ(endRequests(), 0);
}

TEST_F(ExitScreenTest, SpaceEscapeAndEnterEndTheProgramOtherKeysAreOnlyTaken) {
  // Space acts on its character message, Escape and Enter on key-down. A key press can send both
  // kinds, and answering one of them keeps it to a single request.
  struct Case {
    const char* name;
    uint32_t message;
    uintptr_t key;
    int requests;
  } cases[] = {
      {"space character", platform::WM_CHAR, 32, 1},
      {"Escape down", platform::WM_KEYDOWN, platform::VK_ESCAPE, 1},
      {"Enter down", platform::WM_KEYDOWN, platform::VK_RETURN, 1},
      {"Escape character", platform::WM_CHAR, 27, 0},
      {"Escape up", platform::WM_KEYUP, platform::VK_ESCAPE, 0},
      {"space down", platform::WM_KEYDOWN, platform::VK_SPACE, 0},
      {"letter", platform::WM_CHAR, 'a', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.popScreen(kExitScreen, true);
    m.pushScreen(kExitScreen);
    endRequests();
    EXPECT_TRUE(m.dispatchKeyToScreens(nullptr, c.message, c.key, 0)) << "every key is consumed";
    EXPECT_EQ(endRequests(), c.requests);
    EXPECT_EQ(core::ExitAction, 2) << "a key leaves the choice alone";
  }
}

TEST_F(ExitScreenTest, CountdownOnRealTimeAsksOnceThenNotAgain) {
  QuadRenderer r;
  render::gRenderer = &r;
  endRequests();
  // Real frame time drives it: the game's pause does not stop the interface clock.
  for (int i = 0; i < 199; ++i) {
    tick(0.1f);
    m.drawScreens();
  }
  EXPECT_EQ(endRequests(), 0) << "19.9 s: still counting";
  // A step of 0.2 goes from about 19.9 to 20.1, clear of the 20 s limit whatever the rounding in
  // 199 added floats.
  tick(0.2f);
  m.drawScreens();
  EXPECT_EQ(endRequests(), 1);
  for (int i = 0; i < 5; ++i) {
    tick(0.1f);
    m.drawScreens();
  }
  EXPECT_TRUE(m.dispatchKeyToScreens(nullptr, platform::WM_KEYDOWN, platform::VK_ESCAPE, 0));
  EXPECT_EQ(endRequests(), 0) << "later frames and keys ask no more";
  EXPECT_EQ(core::ExitAction, 2);

  // Opened again, it counts from 20 s again.
  m.popScreen(kExitScreen, true);
  m.pushScreen(kExitScreen);
  // If the old count had gone on, these 10 s would bring it past 30 and the limit would long be
  // behind.
  tick(10.0f);
  m.drawScreens();
  EXPECT_EQ(endRequests(), 0);
}

TEST_F(ExitScreenTest, DrawsTheVeilFirstAndHidesTheClickAreas) {
  setResolution(800, 600);
  // The screen was laid out at the earlier resolution when it was opened, so it is laid out again
  // before drawing.
  m.relayoutScreens();
  QuadRenderer r;
  render::gRenderer = &r;
  tick(0.01f);
  m.drawScreens();
  ASSERT_FALSE(r.quads.empty());
  const auto& veil = r.quads.front();
  EXPECT_EQ(std::vector<int32_t>(veil.rect, veil.rect + 4), (std::vector<int32_t>{0, 0, 800, 600}));
  EXPECT_FLOAT_EQ(veil.alpha, 0.7f);
  // The e-mail area (569,564)-(679,591) in 1024 x 768 units draws nothing of its own.
  const ControlRect mail = scaleLayoutRect({3, 6, 0, 569, 564, 679, 591, nullptr, nullptr}, 800, 600);
  // The expected rectangle comes from scaleLayoutRect, so a quad counts as the area's own when all
  // four scaled edges agree.
  for (const auto& q : r.quads)
    EXPECT_FALSE(q.rect[0] == mail.left && q.rect[1] == mail.top && q.rect[2] == mail.right &&
                 q.rect[3] == mail.bottom);
  const Control* area = exitScreen->findControl(3);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->tooltip, u"Launch email client") << "hidden, the area keeps its tooltip";
}

}  // namespace
