// Dialogs of the window layer: the built-in template, WM_INITDIALOG with its
// parameter, unhandled messages reaching the default procedure, item texts,
// and the event script waiting while only a dialog exists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/headless_system.h"
#include "platform/window/headless_window_layer.h"

using namespace platform;

namespace {

// Holds each message with its lParam; the handle and wParam are dropped. It is a global because
// the dialog procedure is a plain function with no context of its own.
std::vector<std::pair<uint32_t, intptr_t>> gDialogSaw;
// The answer to everything but WM_INITDIALOG: 0 passes the message on to the default procedure, 1
// ends its handling in dialogProc.
intptr_t gAnswer = 0;

intptr_t dialogProc(WindowHandle, uint32_t message, uintptr_t, intptr_t lParam) {
  gDialogSaw.push_back({message, lParam});
  return message == WM_INITDIALOG ? 1 : gAnswer;
}

int gMainCloses = 0;
// Counts the close and still hands it on, since the default procedure is what destroys the window.
intptr_t mainProc(WindowHandle w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == WM_CLOSE) ++gMainCloses;
  return win().defWindowProc(w, message, wParam, lParam);
}

struct Dialogs : testing::Test {
  HeadlessSystem system;
  HeadlessWindowLayer layer;
  void SetUp() override {
    system.install();
    layer.install();
    // These globals outlive the fixture, and the first test leaves gAnswer at 1, which would carry
    // over into a later dialog.
    gDialogSaw.clear();
    gAnswer = 0;
    gMainCloses = 0;
  }
};

TEST_F(Dialogs, WorkingDialogFromItsTemplate) {
  EXPECT_EQ(layer.createDialogParam(nullptr, 999, nullptr, &dialogProc, 0), nullptr) << "no such template";
  const WindowHandle d =
      layer.createDialogParam(nullptr, kWorkingDialogId, WindowLayer::getDesktopWindow(), &dialogProc, 77);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(layer.windowTitle(d), u"Velmorrow");
  EXPECT_EQ(layer.getParent(d), WindowLayer::getDesktopWindow());
  EXPECT_FALSE(layer.isWindowVisible(d)) << "shown by its owner";
  // 186 x 95 dialog units at 6 x 13 pixels per 4 x 8 units, inside a caption frame.
  Rect client{};
  layer.getClientRect(d, &client);
  // 186 * 6 / 4 is exactly 279, and 95 * 13 / 8 is 154.375, which comes out as 154.
  EXPECT_EQ(client.right, 279);
  EXPECT_EQ(client.bottom, 154);
  ASSERT_FALSE(gDialogSaw.empty());
  bool init = false;
  // Searches the whole record, so other messages may come before or after WM_INITDIALOG.
  for (const auto& [m, l] : gDialogSaw) init = init || (m == WM_INITDIALOG && l == 77);
  EXPECT_TRUE(init);

  EXPECT_TRUE(layer.setDlgItemText(d, kWorkingDialogTextId, u"Working"));
  EXPECT_EQ(layer.getDlgItemText(d, kWorkingDialogTextId), u"Working");
  EXPECT_FALSE(layer.setDlgItemText(d, 5, u"x")) << "no such control";
  // The last recorded call is still the successful one, so the refused item 5 left no entry.
  EXPECT_EQ(layer.calls.back(), "text 1027 Working");

  // Unhandled messages reach the default procedure: WM_CLOSE destroys the dialog.
  layer.defaultHandled.clear();
  layer.sendMessage(d, WM_CLOSE, 0, 0);
  EXPECT_FALSE(layer.isWindow(d));
  gAnswer = 1;  // a handled message stops there
  const WindowHandle e = layer.createDialogParam(nullptr, kWorkingDialogId, nullptr, &dialogProc, 0);
  layer.sendMessage(e, WM_CLOSE, 0, 0);
  EXPECT_TRUE(layer.isWindow(e));
  layer.destroyWindow(e);
}

TEST_F(Dialogs, ScriptWaitsForTheGamesWindow) {
  // Asks for a close at frame 1, a frame reached while the dialog is the only window.
  layer.setEventScript("1 close\n");
  const WindowHandle d = layer.createDialogParam(nullptr, kWorkingDialogId, nullptr, &dialogProc, 0);
  layer.showWindow(d, SW_SHOWNORMAL);
  layer.setFocus(d);
  Msg m{};
  for (int i = 0; i < 5; ++i) {
    while (layer.peekMessage(&m, nullptr, 0, 0, PM_REMOVE)) layer.dispatchMessage(&m);
  }
  EXPECT_TRUE(layer.isWindow(d)) << "the script's close is not the dialog's";
  // Five rounds of emptying the queue have not moved the frame number past 1.
  EXPECT_EQ(layer.frameNumber(), 1u);
  layer.destroyWindow(d);

  WindowClass c;
  c.className = u"Main";
  c.proc = &mainProc;
  ASSERT_NE(layer.registerClass(c), 0);
  // The first window that is not a dialog: the waiting close goes to it while the queue is next
  // emptied.
  const WindowHandle main =
      layer.createWindowEx(0, u"Main", u"Main", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  while (layer.peekMessage(&m, nullptr, 0, 0, PM_REMOVE)) layer.dispatchMessage(&m);
  EXPECT_EQ(gMainCloses, 1);
  EXPECT_FALSE(layer.isWindow(main));
}

}  // namespace
