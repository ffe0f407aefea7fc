// The window stack: opening and closing, the event walk, fades kept until
// they end, cursor mode and mouse look, and what drawing the screens saves.
#include "ui/screen_manager.h"

#include <gtest/gtest.h>

#include "platform/window/window_layer.h"
#include "render/d3d9_renderer.h"
#include "tests/ui/ui_fixture.h"
#include "ui/dialog_screen.h"
#include "ui/input_map.h"
#include "ui/message_box_screen.h"
#include "ui/private_messages.h"
#include "ui/progress_screen.h"
#include "ui/screen.h"

using namespace ui;

namespace {

// Counts the calls that reach it and passes each on to the base screen first. Setting handles adds
// a consumed answer on top of the base's own, so a test can choose who takes an event without
// losing the default modal behaviour.
struct ProbeScreen : Screen {
  bool handles = false;
  int mouseEvents = 0, keyEvents = 0, draws = 0;
  ControlPoint lastPoint;
  bool onMouse(uint32_t event, ControlPoint p) override {
    ++mouseEvents;
    lastPoint = p;
    return Screen::onMouse(event, p) || handles;
  }
  bool onKey(void* w, uint32_t m, uintptr_t wp, intptr_t lp) override {
    ++keyEvents;
    return Screen::onKey(w, m, wp, lp) || handles;
  }
  bool draw() override {
    ++draws;
    return Screen::draw();
  }
};

// Records the interface's render-state changes; beginFrame answers a chosen status.
struct StateRenderer : render::D3D9Renderer {
  bool inScene = true;
  int32_t frameStatus = 0;
  int beginFrames = 0;
  std::vector<std::string> calls;
  bool isInScene() override { return inScene; }
  void beginFrame(int32_t* status) override {
    ++beginFrames;
    *status = frameStatus;
    // Only status 0 opens the scene; with any other status inScene stays as the test set it.
    if (frameStatus == 0) inScene = true;
  }
  // Depth is only recorded. The cull and wireframe overrides also call the base, so that its
  // fields follow and a test can check that the cull mode is back at its old value.
  void setDepthEnabled(uint32_t on) override { calls.push_back("depth " + std::to_string(on)); }
  void setCullMode(int32_t mode) override {
    calls.push_back("cull " + std::to_string(mode));
    D3D9Renderer::setCullMode(mode);
  }
  void setWireframe(bool on) override {
    calls.push_back(on ? "wireframe on" : "wireframe off");
    D3D9Renderer::setWireframe(on);
  }
  int32_t offsetRectForScreenHeight(int32_t*) override { return 0; }
  // Answers success without drawing, so a screen's draw() can run with no device behind the
  // renderer.
  bool drawScreenQuad(const int32_t*, int32_t, const char16_t*, render::TextureHandle, int32_t, const float*, float,
                      float, const float*, bool, const float*, const float*) override {
    return true;
  }
};

struct ScreenManagerTest : ui_test::UiFixture {
  ScreenManager& m = gScreenManager();
  // Replaces the screen with this id by a probe. The manager takes ownership, so the returned
  // pointer holds only until the screens are destroyed or the id is installed again. Tests call it
  // after createScreens() and before pushing the id.
  ProbeScreen* probe(int32_t id) {
    auto s = std::make_unique<ProbeScreen>();
    ProbeScreen* raw = s.get();
    m.installScreen(id, std::move(s));
    return raw;
  }
  // The messages posted so far, taken off the queue.
  std::vector<uint32_t> posted() {
    // Reading empties the queue, so a second call returns only what was posted since the first.
    std::vector<uint32_t> out;
    platform::Msg msg;
    while (windows.peekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) out.push_back(msg.message);
    return out;
  }
  platform::CursorHandle systemCursor() {
    // There is no plain read of the cursor here: setCursor returns the previous handle, so null is
    // swapped in and the old handle put straight back.
    const platform::CursorHandle now = windows.setCursor(nullptr);
    windows.setCursor(now);
    return now;
  }
  void TearDown() override {
    m.destroyScreens();
    // The configuration is global and outlives the test, so the two values changed by tests here
    // go back to their defaults.
    core::gConfig().resetConfigToDefault(cfg::k3rdPersonCamera);
    core::gConfig().resetConfigToDefault(cfg::kNoscreenshotclutter);
    UiFixture::TearDown();
  }
};

TEST_F(ScreenManagerTest, ScreensExistOnlyBetweenCreateAndDestroy) {
  m.pushScreen(4);
  EXPECT_FALSE(m.isScreenOpen(4)) << "no screen to open before the interface";
  EXPECT_TRUE(m.dispatchMouseToScreens(0, 0)) << "before the interface every event is consumed";
  EXPECT_TRUE(m.dispatchKeyToScreens(nullptr, 256, 13, 0));
  EXPECT_TRUE(posted().empty());
  // A close of the window still ends the program without an interface.
  m.pushScreen(kExitScreen);
  EXPECT_EQ(posted(), std::vector<uint32_t>{kMsgEndProgram});

  EXPECT_TRUE(m.createScreens());
  for (int32_t id = 0; id < kScreenCount; ++id) {
    ASSERT_NE(m.screenById(id), nullptr) << id;
    EXPECT_EQ(m.screenById(id)->id, id);
  }
  EXPECT_NE(dynamic_cast<DialogScreen*>(m.screenById(kDialogScreen)), nullptr);
  EXPECT_NE(dynamic_cast<MessageBoxScreen*>(m.screenById(kMessageBoxScreen)), nullptr);
  EXPECT_NE(dynamic_cast<ProgressScreen*>(m.screenById(kProgressScreen)), nullptr);
  EXPECT_EQ(m.screenById(-1), nullptr);
  EXPECT_EQ(m.screenById(32), nullptr);
  EXPECT_FALSE(m.dispatchMouseToScreens(0, 0)) << "an empty stack consumes nothing";
  // Ids outside the table are ignored by push, pop and the fading close alike; the empty stack
  // afterwards shows it.
  m.pushScreen(32);
  m.pushScreen(-3);
  m.popScreen(40, true);
  m.closeScreenWithFade(-1);
  EXPECT_TRUE(m.openScreens().empty());

  // Destroying with a screen still open has to empty the stack as well, or it would keep pointers
  // to screens that are gone.
  m.pushScreen(2);
  m.destroyScreens();
  EXPECT_FALSE(m.interfaceExists());
  EXPECT_TRUE(m.openScreens().empty());
  EXPECT_EQ(m.screenById(2), nullptr);
}

TEST_F(ScreenManagerTest, PushKeepsNewestFirstAndIgnoresRepeats) {
  m.createScreens();
  m.pushScreen(5);
  m.pushScreen(2);
  // A repeated push neither adds a second entry nor moves the screen to the front: the order stays
  // 2, 5.
  m.pushScreen(5);
  ASSERT_EQ(m.openScreens().size(), 2u);
  EXPECT_EQ(m.openScreens()[0]->id, 2);
  EXPECT_EQ(m.openScreens()[1]->id, 5);
  EXPECT_EQ(m.screenById(2)->state, kScreenOpen);
  // Repeating an ordinary screen is silent; only the message box screen reports it, as checked
  // next.
  EXPECT_TRUE(system.boxes.empty());

  m.pushScreen(kMessageBoxScreen);
  system.boxes.clear();  // the first open reports the textures the test folder lacks
  m.pushScreen(kMessageBoxScreen);
  ASSERT_EQ(system.boxes.size(), 1u);
  EXPECT_EQ(system.boxes[0].text, u"Error attempting to recursively put message box on window stack");
  EXPECT_EQ(system.boxes[0].caption, u"Error");
  ASSERT_EQ(m.openScreens().size(), 3u);
  EXPECT_EQ(m.openScreens()[0]->id, kMessageBoxScreen);

  // Closing one in the middle keeps the order of the others.
  m.popScreen(2, true);
  ASSERT_EQ(m.openScreens().size(), 2u);
  EXPECT_EQ(m.openScreens()[0]->id, kMessageBoxScreen);
  EXPECT_EQ(m.openScreens()[1]->id, 5);
  EXPECT_EQ(m.screenById(2)->state, kScreenIdle);
}

TEST_F(ScreenManagerTest, ModalScreenHidesEventsFromTheScreensBelow) {
  m.createScreens();
  ProbeScreen* below = probe(4);
  ProbeScreen* top = probe(6);
  m.pushScreen(4);
  m.pushScreen(6);
  struct Case {
    bool topModal, topHandles, belowHandles, consumed;
    int belowSees;
  };
  // In the first row the modal top consumes the event by itself, so the lower screen sees nothing.
  // In the second nobody wants it: it reaches the lower screen and comes back unconsumed. In the
  // last the lower screen takes it.
  const Case cases[] = {{true, false, false, true, 0},
                        {false, false, false, false, 1},
                        {false, true, false, true, 0},
                        {false, false, true, true, 1}};
  for (const Case& c : cases) {
    top->modal = c.topModal;
    top->handles = c.topHandles;
    below->handles = c.belowHandles;
    // The probes count across calls, so each case starts again from zero.
    below->mouseEvents = below->keyEvents = 0;
    // The position is packed as in a Win32 mouse message, y in the high word and x in the low one,
    // which gives the point (20, 30) checked after the loop.
    EXPECT_EQ(m.dispatchMouseToScreens(0, (30u << 16) | 20u), c.consumed);
    EXPECT_EQ(m.dispatchKeyToScreens(nullptr, 256, 13, 0), c.consumed);
    EXPECT_EQ(below->mouseEvents, c.belowSees);
    EXPECT_EQ(below->keyEvents, c.belowSees);
  }
  EXPECT_EQ(top->lastPoint.x, 20);
  EXPECT_EQ(top->lastPoint.y, 30);

  // The last case left the top screen non-modal, so the flag is set again for the check while it
  // fades.
  top->modal = 1;
  top->handles = false;
  m.popScreen(6, false);  // fading out: its handlers answer false, yet it still blocks
  below->mouseEvents = 0;
  EXPECT_TRUE(m.dispatchMouseToScreens(0, 0));
  EXPECT_EQ(below->mouseEvents, 0);
}

TEST_F(ScreenManagerTest, AFadingScreenStaysUntilItsFadeEndsAndIsNotDrawnAfter) {
  m.createScreens();
  ProbeScreen* s = probe(9);
  m.pushScreen(9);
  m.popScreen(9, false);
  EXPECT_TRUE(m.isScreenOpen(9));
  EXPECT_EQ(s->state, kScreenClosing);
  m.closeScreenWithFade(9);  // already closing: the fade is not restarted
  EXPECT_FLOAT_EQ(s->fadeTimer, kFadeSeconds);

  // 1.5 s at 0.1 s a frame: fourteen frames still fade, the fifteenth ends
  // it, and the sixteenth removes the screen without drawing anything.
  int frames = 0;
  float lastAlpha = 1.0f;
  // The limit of 100 frames ends the loop if the fade never finishes, so the test fails instead of
  // hanging.
  while (m.isScreenOpen(9) && frames < 100) {
    tick(0.1f);
    m.drawScreens();
    ++frames;
    if (m.isScreenOpen(9)) {
      EXPECT_LE(s->currentAlpha(), lastAlpha) << frames;
      // Sampled only while the screen is still on the stack, so after the loop this holds the
      // alpha of the fifteenth frame, which is 0.
      lastAlpha = s->currentAlpha();
    }
  }
  EXPECT_EQ(frames, 16);
  EXPECT_FLOAT_EQ(lastAlpha, 0.0f);
  EXPECT_EQ(s->state, kScreenIdle);

  // Forced, or without a closing fade, a screen goes at once.
  m.pushScreen(10);
  m.popScreen(10, true);
  EXPECT_FALSE(m.isScreenOpen(10));
  struct Case {
    uint8_t noFade, fadeOutOnClose;
    bool stays;
  };
  // noFade alone removes the screen at once, but fadeOutOnClose wins over it: with both set the
  // screen stays on the stack to fade.
  for (const Case c : {Case{1, 0, false}, Case{1, 1, true}, Case{0, 1, true}}) {
    Screen* t = m.screenById(10);
    t->noFade = c.noFade;
    t->fadeOutOnClose = c.fadeOutOnClose;
    m.pushScreen(10);
    m.closeScreenWithFade(10);
    EXPECT_EQ(m.isScreenOpen(10), c.stays) << int(c.noFade) << int(c.fadeOutOnClose);
    // A push of a screen still on the stack would be ignored, so the fading one is forced off
    // before the next case.
    m.popScreen(10, true);
  }
}

TEST_F(ScreenManagerTest, CursorAndMouseLookFollowTheOpenScreens) {
  m.createScreens();
  Screen* hud = m.screenById(3);
  // With the HUD not asking for a cursor and the menu blocking mouse look, each row shows which
  // screen is responsible for the change.
  hud->wantsCursor = 0;
  Screen* menu = m.screenById(2);
  menu->mouseLookPassThrough = 0;
  menu->noFade = 0;  // so that its close below takes a fade
  struct Case {
    int32_t thirdPerson;
    bool hudOpen, menuOpen;
    bool cursor, mouseLook;
  };
  // In first person the HUD alone changes nothing, and adding the menu shows the cursor and stops
  // mouse look. In third person the cursor shows and mouse look is off even with no screen open.
  const Case cases[] = {{0, false, false, false, true},
                        {0, true, false, false, true},
                        {0, true, true, true, false},
                        {1, false, false, true, false},
                        {1, true, false, true, false}};
  for (const Case& c : cases) {
    core::gConfig().setConfigInt(cfg::k3rdPersonCamera, c.thirdPerson);
    // Both are forced off first, because a leftover from the previous row would still be on the
    // stack.
    m.popScreen(3, true);
    m.popScreen(2, true);
    if (c.hudOpen) m.pushScreen(3);
    if (c.menuOpen) m.pushScreen(2);
    m.refreshCursorMode(-1);  // as every frame does
    EXPECT_EQ(m.cursorVisible(), c.cursor) << c.thirdPerson << c.hudOpen << c.menuOpen;
    EXPECT_EQ(gInputMap().mouseLook, c.mouseLook) << c.thirdPerson << c.hudOpen << c.menuOpen;
    EXPECT_EQ(systemCursor() != nullptr, c.cursor) << "the system cursor follows";
  }
  // The closing screen stops counting at once, though it still fades.
  core::gConfig().setConfigInt(cfg::k3rdPersonCamera, 0);
  m.popScreen(3, true);
  m.pushScreen(2);
  EXPECT_TRUE(m.cursorVisible());
  m.popScreen(2, false);
  EXPECT_TRUE(m.isScreenOpen(2));
  EXPECT_FALSE(m.cursorVisible());
  EXPECT_TRUE(gInputMap().mouseLook);
}

TEST_F(ScreenManagerTest, AFocusChangeRestartsTheHoverTimeOfEveryOpenScreen) {
  m.createScreens();
  m.pushScreen(1);
  m.pushScreen(2);
  // Screen 3 gets the same time but is never pushed, which shows that the reset reaches only the
  // screens on the stack.
  m.screenById(1)->hoverTime = m.screenById(2)->hoverTime = m.screenById(3)->hoverTime = 5.0f;
  gInputMap().setInputFocus(false);
  EXPECT_FLOAT_EQ(m.screenById(1)->hoverTime, 0.0f);
  EXPECT_FLOAT_EQ(m.screenById(2)->hoverTime, 0.0f);
  EXPECT_FLOAT_EQ(m.screenById(3)->hoverTime, 5.0f) << "not open";
}

TEST_F(ScreenManagerTest, CloseAllEmptiesTheStackWithoutClosedCalls) {
  m.createScreens();
  m.pushScreen(1);
  m.pushScreen(2);
  // Third person would keep the cursor visible with nothing open and so hide the effect of closing
  // the screens.
  core::gConfig().setConfigInt(cfg::k3rdPersonCamera, 0);
  m.screenById(2)->mouseLookPassThrough = 0;
  m.refreshCursorMode(-1);
  ASSERT_TRUE(m.cursorVisible());
  ASSERT_FALSE(gInputMap().mouseLook);
  m.closeAllScreens();
  EXPECT_TRUE(m.openScreens().empty());
  // The screens leave the stack but keep the closing state, unlike a forced popScreen, which
  // leaves a screen idle.
  EXPECT_EQ(m.screenById(1)->state, kScreenClosing);
  EXPECT_EQ(m.screenById(2)->state, kScreenClosing);
  // The cursor follows at once: none of the closed screens counts any more.
  EXPECT_FALSE(m.cursorVisible());
  EXPECT_EQ(systemCursor(), nullptr);
  EXPECT_TRUE(gInputMap().mouseLook);
}

TEST_F(ScreenManagerTest, DrawingSavesAndRestoresTheRenderStates) {
  StateRenderer renderer;
  // The global points at a local object, so it is set back to null at the end of the test, before
  // the renderer is destroyed and TearDown runs.
  render::gRenderer = &renderer;
  m.createScreens();
  ProbeScreen* s = probe(4);
  m.drawScreens();
  EXPECT_TRUE(renderer.calls.empty()) << "nothing open: nothing touched";

  m.pushScreen(4);
  struct Case {
    int32_t cull;
    bool wireframe, inScene;
    int32_t frameStatus;
    bool result, drawn;
    std::vector<std::string> calls;
  };
  // Depth is switched off and on again in every case; cull mode and wireframe are touched only
  // when they differ from what the interface needs. With cull 2 and no wireframe the calls are
  // depth 0, cull 0, depth 1, cull 2. The states are restored even when no frame could be begun.
  const Case cases[] = {
      {0, false, true, 0, true, true, {"depth 0", "depth 1"}},
      {1, true, true, 0, true, true, {"depth 0", "cull 0", "wireframe off", "depth 1", "cull 1", "wireframe on"}},
      {2, false, false, 0, true, true, {"depth 0", "cull 0", "depth 1", "cull 2"}},
      // No frame to draw into: a lost device skips the screens, an error fails.
      {0, false, false, 1, true, false, {"depth 0", "depth 1"}},
      {0, false, false, 2, false, false, {"depth 0", "depth 1"}},
  };
  for (const Case& c : cases) {
    // Labels a failure by cull mode and status: 200 is the cull 2 row, 2 the row with the frame
    // error.
    SCOPED_TRACE(c.cull * 100 + c.frameStatus);
    renderer.calls.clear();
    renderer.cullMode = c.cull;
    renderer.wireframe = c.wireframe;
    renderer.inScene = c.inScene;
    renderer.frameStatus = c.frameStatus;
    renderer.beginFrames = 0;
    s->draws = 0;
    EXPECT_EQ(m.drawScreens(), c.result);
    EXPECT_EQ(renderer.calls, c.calls);
    // A frame is begun only if none is open yet, and just once.
    EXPECT_EQ(renderer.beginFrames, c.inScene ? 0 : 1);
    EXPECT_EQ(s->draws, c.drawn ? 1 : 0);
    EXPECT_EQ(renderer.cullMode, c.cull);
  }

  // A screenshot without the interface draws no screen in that frame.
  renderer.inScene = true;
  renderer.screenshotRequested = 1;
  // The screens are left out only with both the request and this setting; with the setting back at
  // 0 they are drawn again.
  core::gConfig().setConfigInt(cfg::kNoscreenshotclutter, 1);
  s->draws = 0;
  EXPECT_TRUE(m.drawScreens());
  EXPECT_EQ(s->draws, 0);
  core::gConfig().setConfigInt(cfg::kNoscreenshotclutter, 0);
  EXPECT_TRUE(m.drawScreens());
  EXPECT_EQ(s->draws, 1);
  render::gRenderer = nullptr;
}

TEST_F(ScreenManagerTest, ScreensAreDrawnOldestFirst) {
  m.createScreens();
  std::vector<int32_t> order;
  // Appends its own id to a list shared by the three screens. The pointer has to be set before the
  // first draw, which dereferences it unchecked.
  struct OrderScreen : Screen {
    std::vector<int32_t>* order = nullptr;
    bool draw() override {
      order->push_back(id);
      return Screen::draw();
    }
  };
  for (int32_t id : {7, 3, 12}) {
    auto s = std::make_unique<OrderScreen>();
    s->order = &order;
    m.installScreen(id, std::move(s));
    m.pushScreen(id);
  }
  m.drawScreens();
  // The stack holds the newest first, here 12, 3, 7, so drawing walks it from the back and newer
  // screens paint over older ones.
  EXPECT_EQ(order, (std::vector<int32_t>{7, 3, 12}));
}

}  // namespace
