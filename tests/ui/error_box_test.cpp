// The interface's reporter: a box while there is no interface, the dialog
// screen's turn once there is.
#include "ui/error_box.h"

#include <gtest/gtest.h>

#include "platform/system/headless_system.h"
#include "ui/screen_manager.h"

TEST(ErrorBoxReporter, ShowsABoxOnlyUntilTheInterfaceExists) {
  platform::HeadlessSystem system;
  system.install();
  ui::gScreenManager() = ui::ScreenManager();
  core::setErrorReporter(&ui::errorBoxReporter());

  core::showErrorBox(u"before %s", u"screens");
  ui::gScreenManager().createScreens();
  core::showErrorBox(u"after");
  ui::gScreenManager() = ui::ScreenManager();
  core::setErrorReporter(nullptr);

  ASSERT_EQ(system.boxes.size(), 1u);
  EXPECT_EQ(system.boxes[0].text, u"before screens");
  EXPECT_EQ(system.boxes[0].caption, u"Velmorrow");
}
