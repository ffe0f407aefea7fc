// The console camera's distance steps and the preen view they switch.
#include "app/camera_distance.h"

#include <gtest/gtest.h>

#include "app/game_client.h"
#include "tests/app/app_world.h"

namespace {

using app_test::AppWorld;

TEST(CameraDistance, StepsStayWithinRangeAndSwitchThePreenView) {
  struct Case {
    float start, step;
    float after;
    bool preen;
  };
  const Case cases[] = {
      {60, 30, 60, false},                          // the nudge at the nearest distance
      {-900, 30, -600, true},                       // kept within the range after the step
      {0, -900, -600, true},                        // the preen view's step
      {-600, 30, -570, true}, {-30, 30, 0, false},  // back to 0: the view is off
      {-10, 30, 20, false},
  };
  for (const Case& c : cases) {
    AppWorld world;
    app::GameClient client;
    client.cameraDistance = c.start;
    app::stepCameraDistance(client, c.step);
    EXPECT_FLOAT_EQ(client.cameraDistance, c.after) << c.start << " + " << c.step;
    EXPECT_EQ(client.preenMode != 0, c.preen) << c.start << " + " << c.step;
  }
}

TEST(CameraDistance, NudgeStepsTheRunningGamesClientAndIsSafeWithout) {
  AppWorld world;
  app::nudgeCameraCloser();  // no client: nothing
  app::GameClient client;
  app::gGameClient = &client;
  client.cameraDistance = -600;
  client.setPreenMode(true);
  client.preenAngle = 2.0f;
  app::nudgeCameraCloser();
  EXPECT_FLOAT_EQ(client.cameraDistance, -570);
  EXPECT_EQ(client.preenAngle, 2.0f) << "already on: the orbit goes on";
  app::gGameClient = nullptr;
}

}  // namespace
