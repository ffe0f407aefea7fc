// The clocks on a fake counter, the frame's steps in their order (paused and
// running), the requests carried out at their points of the next frame, and
// the message loop with its exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/frame_clock.h"
#include "app/game_client.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/system/utf8.h"
#include "tests/app/app_world.h"
#include "ui/interface_clock.h"
#include "ui/private_messages.h"
#include "ui/screen.h"
#include "world/rooms/voxel_grid.h"

using namespace platform;
using app::GameClient;
using app_test::AppWorld;
using app_test::RecordingRenderer;
using app_test::ScriptedInstance;

TEST(FrameClock, TimeAndDeltaFromTheCounterStandStillWhileStopped) {
  HeadlessSystem s;
  s.frequency = 1000;
  s.counter = 5000;
  s.install();
  app::FrameClock c;
  app::queryTimerFrequency(c);
  EXPECT_EQ(c.frequency, 1000);
  app::restartClock(c);
  EXPECT_EQ(c.startCount, 5000);
  EXPECT_EQ(c.lastCount, 5000);
  s.counter += 500;
  EXPECT_FLOAT_EQ(app::readClockTime(c), 0.5f);
  EXPECT_FLOAT_EQ(app::readClockDelta(c), 0.5f);
  EXPECT_FLOAT_EQ(app::readClockDelta(c), 0.0f);
  EXPECT_EQ(c.nowCount, 5500);

  app::stopClock(c);
  s.counter += 2000;
  app::stopClock(c);  // a second stop keeps the first stop's count
  EXPECT_EQ(c.stopCount, 5500);
  EXPECT_FLOAT_EQ(app::readClockTime(c), 0.5f);
  EXPECT_FLOAT_EQ(app::readClockDelta(c), 0.0f);
  s.counter += 1000;
  app::resumeClock(c);  // at 8500: the 3000 stopped counts are not time
  EXPECT_EQ(c.startCount, 8000);
  EXPECT_EQ(c.stopCount, 0);
  EXPECT_EQ(c.stopped, 0);
  s.counter += 250;
  EXPECT_FLOAT_EQ(app::readClockTime(c), 0.75f);
  EXPECT_FLOAT_EQ(app::readClockDelta(c), 0.25f);
  app::resumeClock(c);  // resuming a running clock moves nothing but the delta base
  EXPECT_EQ(c.startCount, 8000);

  s.frequencyFails = true;
  s.frequency = 7;
  app::queryTimerFrequency(c);
  EXPECT_EQ(c.frequency, 1000) << "a failing query leaves the frequency";
  app::FrameClock never;
  EXPECT_FLOAT_EQ(app::readClockTime(never), 0.0f) << "a clock without a frequency stands still";
}

namespace {

// The recording renderer, with a beginFrame that can be told to fail.
struct FrameRenderer : RecordingRenderer {
  int32_t beginStatus = -1;  // -1: as the recording renderer begins
  void beginFrame(int32_t* status) override {
    if (beginStatus < 0) {
      RecordingRenderer::beginFrame(status);
    } else {
      *status = beginStatus;
    }
  }
};

// A player unit in a room with a lamp (a fixed object with an ambient
// sound), a current instance, a renderer in a scene, a client and a server:
// everything a frame can call.
struct FrameWorld : AppWorld {
  FrameRenderer renderer;
  ScriptedInstance* instance = nullptr;
  units::Unit& player = app_test::TableUnits::make(0);
  units::Unit& lamp = app_test::TableUnits::make(1);
  flow::LocalClient client;
  flow::LocalServer server;

  explicit FrameWorld(bool withInstance = true) {
    app::queryTimerFrequency(app::gGameClock());
    app::queryTimerFrequency(app::gRealTimeClock());
    app::restartClock(app::gGameClock());
    app::restartClock(app::gRealTimeClock());
    render::gRenderer = &renderer;
    render::gFontCache().createFonts();
    player.spawn.roomIndex = 0;
    lamp.spawn.roomIndex = 0;
    lamp.flags.isStatic = 1;
    lamp.flags.worldSoundCheck = 1;
    if (withInstance) {
      auto owned = std::make_unique<ScriptedInstance>();
      instance = owned.get();
      auto* room = new world::Room(-1, 0);
      room->unitIds = {0, 1};
      // One cell holding both, so that the room's view gathers them.
      room->voxelCounts[0] = room->voxelCounts[1] = 1;
      room->voxels.resize(1);
      room->voxels[0].units = {0, 1};
      owned->storeRoom(room);
      owned->activeUnitIds = {0, 1};  // the unit passes reach both
      world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(owned.release());
    }
    flow::gLocalClient = &client;
    flow::gLocalServer = &server;
    app::gGameClient = new GameClient();  // paused
    app::gGameClient->playerUnits[0] = 0;
  }
  // The fonts' atlases go back while their renderer is still alive.
  ~FrameWorld() { render::gFontCache().releaseFonts(); }
  GameClient& game() { return *app::gGameClient; }
  // Advances the counter by the given seconds and runs one frame.
  HResult frame(double seconds) {
    system.counter += static_cast<int64_t>(seconds * system.frequency);
    trace.clear();
    return game().runFrame();
  }
};

bool contains(const std::vector<std::string>& trace, const std::string& call) {
  return std::find(trace.begin(), trace.end(), call) != trace.end();
}

bool calledBefore(const std::vector<std::string>& trace, const std::string& first, const std::string& second) {
  const auto a = std::find(trace.begin(), trace.end(), first);
  return a != trace.end() && std::find(a, trace.end(), second) != trace.end();
}

}  // namespace

TEST(FrameDriver, RunningFrameRunsEveryStepInOrder) {
  FrameWorld w;
  w.game().setPaused(false);
  w.renderer.drawStatsCategory = 3;
  w.game().noDropCursorTexture = 7;
  w.game().noDropCursor = 1;
  units::gNoiseList().count = 5;
  ASSERT_EQ(w.frame(0.5), S_OK);
  // The world passes show by what they do: thinking (the attacker count,
  // resources, AI for the lamp only), the update, the pair and environment
  // collisions (the lamp never moves), the lamp's sound, the aiming mark, the
  // pick finding nothing, the cursor.
  // The player's camera hands the third-person view to the renderer before
  // the unit's first tick has set its distance: the eye 0.95 to the side.
  const std::vector<std::string> expected = {"pollHeldKeys",
                                             "refreshCursorMode -1",
                                             "updateSoundManager",
                                             "tickMessages",
                                             "trimNotices",
                                             "runDeferredActions",
                                             "flushUnitDeletions 0",
                                             "updateAnimatedTextures 0.5",
                                             "updateTriggerLists",
                                             "updateWeatherClock",
                                             "updatePlayerCamera 0",
                                             "setViewMatrix eye-row (-0 -0 0.95)",
                                             "updateVisibleRooms",
                                             "loadUnitResources 0",
                                             "loadUnitResources 1",
                                             "updateUnitAi 1",
                                             "tickVitalsAndEffects 0",
                                             "updateLifeState 0",
                                             "tickVitalsAndEffects 1",
                                             "updateLifeState 1",
                                             "updateUnitAmbientAudible 1 0",
                                             "renderFrame 1",
                                             "resetShaderBinding interface=0",
                                             "updateMessages",
                                             "drawNotices",
                                             "showHoverTargetName ",
                                             "showHoverTargetHealth 0",
                                             "drawScreens",
                                             "drawScreenQuad (-8 24 16 56) 7",
                                             "drawDebugScreen",
                                             "setCullMode 0",
                                             "setCullMode 0",
                                             "isInScene interface=0",
                                             "endFrame"};
  EXPECT_EQ(w.trace, expected);
  // The think pass's report waits in the server's queue for the next frame.
  ASSERT_EQ(w.server.queue().count, 1u);
  EXPECT_EQ(flow::GameMessage(w.server.queue().items[0]).type(), 104);
  EXPECT_EQ(units::gNoiseList().count, 0u);
  EXPECT_EQ(w.game().drawingInterface, 0);
  EXPECT_EQ(w.renderer.interfaceDrawing, 0);
  EXPECT_EQ(w.renderer.drawStatsCategory, -1);
  EXPECT_EQ(w.game().frameCount, 1u);
}

TEST(FrameDriver, PausedFrameSkipsTheSimulationButDrawsAndSaysPaused) {
  FrameWorld w;
  units::gNoiseList().count = 5;
  ASSERT_EQ(w.frame(0.5), S_OK);
  const std::vector<std::string> expected = {"pollHeldKeys",
                                             "refreshCursorMode -1",
                                             "updateSoundManager",
                                             "updateWeatherClock",
                                             "updatePlayerCamera 0",
                                             "setViewMatrix eye-row (-0 -0 0.95)",
                                             "updateVisibleRooms",
                                             "tickVitalsAndEffects 0",
                                             "updateLifeState 0",
                                             "renderFrame 1",
                                             "resetShaderBinding interface=0",
                                             "updateMessages",
                                             "drawNotices",
                                             "showHoverTargetName ",
                                             "showHoverTargetHealth 0",
                                             "drawScreens",
                                             "drawTextBatch PAUSED (0 0 1280 100) 3 (1 0 0 1) 1 (0 0 1 1)",
                                             "drawDebugScreen",
                                             "setCullMode 0",
                                             "setCullMode 0",
                                             "isInScene interface=0",
                                             "endFrame"};
  EXPECT_EQ(w.trace, expected);
  EXPECT_EQ(units::gNoiseList().count, 5u);
  EXPECT_FLOAT_EQ(w.game().gameTime, 0.0f);
  EXPECT_FLOAT_EQ(w.game().frameDelta, 0.0f);
  EXPECT_FLOAT_EQ(w.game().step, 0.0f);
  EXPECT_FLOAT_EQ(w.game().realDelta, 0.5f);
  EXPECT_FLOAT_EQ(ui::gInterfaceClock().realDelta, 0.5f) << "the interface's time runs on while paused";
  EXPECT_FLOAT_EQ(ui::gInterfaceClock().now, 0.5f);
}

TEST(FrameDriver, WhatTheFrameLeavesOutAndHowItEnds) {
  struct Case {
    const char* name;
    std::function<void(FrameWorld&)> setup;
    HResult result;
    std::vector<std::string> absent;   // calls the frame must not make
    std::vector<std::string> present;  // calls it must make
    std::string box = "";              // the failure reported, if any
    std::string last = "";             // the last call, if checked
  } cases[] = {
      {"front-end screen open",
       [](FrameWorld&) {
         // The world map's mask as if read already: the test folder has none.
         auto& mask = world::gWorldMapData().pickMask;
         mask.width = mask.height = 1;
         mask.pixels = std::make_unique<uint32_t[]>(1);
         ui::gScreenManager().createScreens();
         ui::gScreenManager().pushScreen(7);
       },
       S_OK,
       {"drawTextBatch PAUSED", "drawAimingMark"},
       {"drawScreens", "drawDebugScreen"}},
      {"screenshot pending",
       [](FrameWorld& w) { w.renderer.screenshotRequested = 1; },
       S_OK,
       {"drawTextBatch PAUSED"},
       {}},
      {"third-person camera",
       [](FrameWorld&) {},
       S_OK,
       {"drawAimingMark", "setDepthEnabled"},
       {"drawTextBatch PAUSED"}},
      {"no scene",
       [](FrameWorld& w) { w.renderer.inScene = false; },
       S_OK,
       {"endFrame"},
       {},
       "",
       "isInScene interface=0"},
      {"device being reset",
       [](FrameWorld& w) { w.instance->renderStatus = 1; },
       S_OK,
       {"resetShaderBinding"},
       {},
       "",
       "renderFrame 1"},
      {"drawing the dungeon fails",
       [](FrameWorld& w) { w.instance->renderStatus = 2; },
       E_FAIL,
       {"resetShaderBinding"},
       {},
       "Draw dungeon failed",
       "renderFrame 1"},
      {"drawing the interface fails",
       [](FrameWorld& w) {
         // Outside a frame the screens begin one, and the device refuses it.
         w.renderer.inScene = false;
         w.renderer.beginStatus = 2;
         ui::gScreenManager().createScreens();
         ui::gScreenManager().pushScreen(4);
         w.game().noDropCursor = 1;
       },
       E_FAIL,
       {"drawScreenQuad", "drawDebugScreen"},
       {},
       "Draw UI failed"},
      {"ending the frame fails",
       [](FrameWorld& w) { w.renderer.endFrameResult = false; },
       E_FAIL,
       {},
       {},
       "End frame failed",
       "endFrame"},
      {"player slot beyond the table",
       [](FrameWorld& w) { w.game().playerUnits[0] = 5; },
       S_OK,
       {"updatePlayerCamera", "tickVitalsAndEffects"},
       {"updateVisibleRooms"}},
      {"a step pauses the game",
       [](FrameWorld& w) {
         w.game().setPaused(false);
         struct PausingClient : flow::LocalClient {
           void processClientMessages() override { app::gGameClient->setPaused(true); }
         };
         static PausingClient pausing;
         flow::gLocalClient = &pausing;
       },
       S_OK,
       {"tickMessages", "runDeferredActions", "updateTriggerLists", "loadUnitResources", "tickVitalsAndEffects 1"},
       {"updateWeatherClock", "tickVitalsAndEffects 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameWorld w;
    c.setup(w);
    EXPECT_EQ(w.frame(0.1), c.result);
    for (const auto& call : c.absent) {
      EXPECT_FALSE(std::any_of(w.trace.begin(), w.trace.end(), [&](const std::string& t) {
        return t.rfind(call, 0) == 0;
      })) << call;
    }
    for (const auto& call : c.present) {
      EXPECT_TRUE(std::any_of(w.trace.begin(), w.trace.end(), [&](const std::string& t) {
        return t.rfind(call, 0) == 0;
      })) << call;
    }
    if (!c.last.empty()) {
      ASSERT_FALSE(w.trace.empty());
      EXPECT_EQ(w.trace.back(), c.last);
    }
    // With the interface built a report opens the dialog screen instead of a box.
    std::vector<std::string> reports = w.boxTexts();
    if (auto& screens = ui::gScreenManager(); screens.isScreenOpen(ui::kDialogScreen)) {
      reports.push_back(platform::utf16ToUtf8(screens.screenById(ui::kDialogScreen)->controls.front()->text.c_str()));
    }
    EXPECT_EQ(reports, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
  }

  // Without a dungeon instance nothing of the world runs and no player is found.
  FrameWorld empty(false);
  empty.game().setPaused(false);
  ASSERT_EQ(empty.frame(0.1), S_OK);
  for (const char* call : {"updatePlayerCamera 0", "updateVisibleRooms", "renderFrame 1"}) {
    EXPECT_FALSE(contains(empty.trace, call)) << call;
  }
  EXPECT_TRUE(contains(empty.trace, "drawScreens"));
  EXPECT_TRUE(calledBefore(empty.trace, "beginFrame", "drawScreens")) << "the interface draws in a begun frame";
}

TEST(FrameDriver, TimingPausedRunningCappedAndNeverBackwards) {
  FrameWorld w;
  ASSERT_EQ(w.frame(0.5), S_OK);  // paused
  EXPECT_FLOAT_EQ(w.game().gameTime, 0.0f);
  EXPECT_FLOAT_EQ(w.game().frameDelta, 0.0f);
  EXPECT_FLOAT_EQ(w.game().step, 0.0f);
  EXPECT_FLOAT_EQ(w.game().realDelta, 0.5f);

  w.game().setPaused(false);  // the paused half second is not game time
  w.frame(0.5);
  EXPECT_FLOAT_EQ(w.game().gameTime, 0.5f);
  EXPECT_FLOAT_EQ(w.game().frameDelta, 0.5f);
  EXPECT_FLOAT_EQ(w.game().step, 0.07f) << "the step is capped, the delta is not";
  w.frame(0.03);
  EXPECT_FLOAT_EQ(w.game().step, 0.03f);
  EXPECT_FLOAT_EQ(w.game().gameTime, 0.53f);

  // Pausing twice and resuming once leaves the whole paused span out.
  w.game().setPaused(true);
  w.frame(1.0);
  w.game().setPaused(true);
  w.frame(1.0);
  w.game().setPaused(false);
  w.frame(0.25);
  EXPECT_FLOAT_EQ(w.game().gameTime, 0.78f);
  EXPECT_FLOAT_EQ(w.game().realDelta, 0.25f);

  // A counter that goes back gives no negative delta and no earlier time.
  w.system.counter -= 1000;
  w.trace.clear();
  w.game().runFrame();
  EXPECT_FLOAT_EQ(w.game().frameDelta, 0.0f);
  EXPECT_FLOAT_EQ(w.game().realDelta, 0.0f);
  EXPECT_FLOAT_EQ(w.game().gameTime, 0.78f);
}

// VELMORROW_FRAME_STEP replaces what the counter says: each frame is the
// step, for game and real time, and the game clock still stands while paused.
TEST(FrameDriver, AFixedFrameStepAdvancesBothClocksByItWhateverTheCounterSays) {
  struct StepVariable {
    explicit StepVariable(const char* value) { setenv("VELMORROW_FRAME_STEP", value, 1); }
    ~StepVariable() { unsetenv("VELMORROW_FRAME_STEP"); }
  };
  struct Step {
    const char* value;
    float frameSeconds;                            // what a frame of 0.5 s on the counter counts as
  } steps[] = {{"0.125", 0.125f}, {"abc", 0.5f}};  // a value that is no step leaves the counter's time
  for (const Step& c : steps) {
    SCOPED_TRACE(c.value);
    StepVariable set(c.value);
    FrameWorld w;
    w.frame(0.5);  // paused
    EXPECT_FLOAT_EQ(w.game().gameTime, 0.0f);
    EXPECT_FLOAT_EQ(w.game().frameDelta, 0.0f);
    EXPECT_FLOAT_EQ(w.game().realDelta, c.frameSeconds);
    w.game().setPaused(false);
    for (int i = 0; i < 64; ++i) w.frame(0.5);
    EXPECT_FLOAT_EQ(w.game().gameTime, 64 * c.frameSeconds);
    EXPECT_FLOAT_EQ(w.game().frameDelta, c.frameSeconds);
    EXPECT_FLOAT_EQ(w.game().realDelta, c.frameSeconds);
    EXPECT_FLOAT_EQ(w.game().step, std::min(c.frameSeconds, 0.07f));
  }
  // The step holds however long the frames really take.
  StepVariable set("0.0625");
  FrameWorld w;
  w.game().setPaused(false);
  const double real[] = {0.0, 0.3, 2.0, 0.001};
  for (double seconds : real) w.frame(seconds);
  EXPECT_FLOAT_EQ(w.game().gameTime, 0.25f);
  EXPECT_FLOAT_EQ(w.game().realDelta, 0.0625f);
}

// The renderer stamps the shared dynamic mesh with the frame it is used in.
TEST(FrameDriver, EachFrameHandsItsNumberToTheRenderer) {
  FrameWorld w;
  w.renderer.clientFrameNumber = 77;
  for (uint32_t n = 1; n <= 3; ++n) {
    w.frame(0.1);
    EXPECT_EQ(w.game().frameCount, n);
    EXPECT_EQ(w.renderer.clientFrameNumber, n);
  }
}

TEST(FrameDriver, FrequenciesAreReadOnTheFirstFrameAndAfterTenSeconds) {
  FrameWorld w;
  w.game().setPaused(false);
  w.system.frequency = 2000;
  w.system.counter += 1000;
  w.game().runFrame();
  EXPECT_EQ(app::gGameClock().frequency, 2000) << "read on the first frame";
  EXPECT_EQ(app::gRealTimeClock().frequency, 2000);
  EXPECT_FLOAT_EQ(w.game().frameDelta, 0.5f) << "read before the timing";
  w.system.frequency = 4000;
  float frameTime = 0.0f;
  while (frameTime < 10.0f) {
    w.system.counter += 2000;  // one second at 2000 counts a second
    w.game().runFrame();
    EXPECT_EQ(app::gGameClock().frequency, 2000) << frameTime;
    frameTime += w.game().frameDelta;
  }
  // The frame time since the first reading reached ten seconds: read again
  // before this frame's timing.
  w.system.counter += 2000;
  w.game().runFrame();
  EXPECT_EQ(app::gGameClock().frequency, 4000);
  EXPECT_EQ(app::gRealTimeClock().frequency, 4000);
  EXPECT_FLOAT_EQ(w.game().frameDelta, 0.5f);
}

TEST(FrameDriver, ArrivalDelayCountsDownToZero) {
  FrameWorld w;
  w.game().setPaused(false);
  w.game().arrivalDelay = 0.3f;
  w.frame(0.2);
  EXPECT_NEAR(w.game().arrivalDelay, 0.1f, 1e-6);
  w.frame(0.2);
  EXPECT_EQ(w.game().arrivalDelay, 0.0f);
}

TEST(FrameDriver, RequestsAreCarriedOutAtTheirPointOfTheNextFrame) {
  {
    SCOPED_TRACE("a restart starts a game first of all");
    FrameWorld w;
    core::gConfig().setConfigInt(cfg::kAttractMode, 1);
    w.game().restartRequested = 1;
    w.game().restartToWorldMap = 1;
    w.frame(0.1);
    ASSERT_FALSE(w.trace.empty());
    // The game start drops the old client first and is complete before the
    // frame's own steps; its clocks start afresh, so the frame's timing,
    // taken after it, counts nothing of the tenth of a second before.
    EXPECT_EQ(w.trace.front(), "shutdownClient");
    const auto at = [&](const std::string& call) { return std::find(w.trace.begin(), w.trace.end(), call); };
    EXPECT_LT(at("pushScreen 7"), at("pollHeldKeys")) << "the world map, as the restart asked";
    EXPECT_LT(at("enterLocaleByName mainmenu"), at("pollHeldKeys"));
    EXPECT_NE(at("pollHeldKeys"), w.trace.end());
    EXPECT_FLOAT_EQ(w.game().frameDelta, 0.0f);
    EXPECT_FLOAT_EQ(w.game().realDelta, 0.0f);
    EXPECT_EQ(w.game().gameRunning, 1);
    EXPECT_EQ(w.game().paused, 0);
    EXPECT_NE(platform::utf16ToUtf8(w.system.debugOutput).find("Starting local game"), std::string::npos);
    EXPECT_EQ(w.game().restartRequested, 0);
    EXPECT_EQ(w.game().restartToWorldMap, 0);
    w.frame(0.1);
    EXPECT_FALSE(contains(w.trace, "shutdownClient")) << "one request, one start";
    EXPECT_FLOAT_EQ(w.game().frameDelta, 0.1f);
  }
  {
    SCOPED_TRACE("a locale switch drops a level move of the same frame");
    FrameWorld w;
    w.game().setPaused(false);
    w.game().requestLocaleSwitch(u"town");
    w.game().requestLevelMove(2, 9);
    w.frame(0.1);
    EXPECT_EQ(w.trace.front(), "enterLocaleByName town") << "before the input and everything after it";
    EXPECT_FALSE(contains(w.trace, "goDownLevel"));
    EXPECT_EQ(w.game().localeSwitchRequested, 0);
    EXPECT_EQ(w.game().localeSwitchName[0], 0);
    EXPECT_EQ(w.game().levelMoveRequested, 0);
    EXPECT_EQ(w.game().levelMoveKind, 0);
    EXPECT_EQ(w.game().levelMoveArgument, -1);
    EXPECT_EQ(world::gDungeonRegistry().current(), w.instance) << "no locale of that name: the player stays";
  }
  {
    SCOPED_TRACE("requests wait while paused");
    FrameWorld w;
    w.game().requestLevelMove(1, -1);
    w.game().requestLocaleSwitch(u"crypt");
    w.frame(0.1);
    EXPECT_FALSE(contains(w.trace, "goUpLevel"));
    EXPECT_FALSE(contains(w.trace, "enterLocaleByName crypt"));
    EXPECT_EQ(w.game().levelMoveRequested, 1);
    EXPECT_EQ(w.game().localeSwitchRequested, 1);
    w.game().setPaused(false);
    w.frame(0.1);
    EXPECT_TRUE(contains(w.trace, "enterLocaleByName crypt"));
    EXPECT_FALSE(contains(w.trace, "goUpLevel")) << "dropped by the switch";
  }
  struct Move {
    int32_t kind;
    const char* call;  // null: nothing
  } moves[] = {{1, "goUpLevel"},          {2, "goDownLevel"}, {3, "useDungeonEntrance 7"},
               {4, "useCryptEntrance 7"}, {5, nullptr},       {0, nullptr}};
  for (const Move& m : moves) {
    SCOPED_TRACE(m.kind);
    FrameWorld w;
    w.game().setPaused(false);
    w.game().requestLevelMove(m.kind, 7);
    w.frame(0.1);
    for (const char* call : {"goUpLevel", "goDownLevel", "useDungeonEntrance 7", "useCryptEntrance 7"}) {
      EXPECT_EQ(contains(w.trace, call), m.call && std::string(call) == m.call) << call;
    }
    if (m.call) {
      EXPECT_EQ(w.trace.front(), m.call) << "before the input and everything after it";
    }
    EXPECT_EQ(w.game().levelMoveRequested, 0);
    EXPECT_EQ(w.game().levelMoveKind, 0);
    EXPECT_EQ(w.game().levelMoveArgument, -1);
  }
  {
    SCOPED_TRACE("a room change moves the player, paused or not");
    FrameWorld w;
    w.instance->storeRoom(new world::Room(-1, 4));
    w.game().requestRoomChange(0, 4, 5);
    w.frame(0.1);
    EXPECT_EQ(w.game().roomChangeRequested, 0);
    EXPECT_EQ(w.player.spawn.roomIndex, 4);
    EXPECT_EQ(w.instance->roomAt(4)->unitIds, std::vector<int32_t>{0});
    EXPECT_EQ(w.instance->roomAt(0)->unitIds, std::vector<int32_t>{1});
  }
  {
    SCOPED_TRACE("without a player the room change is dropped");
    FrameWorld w(false);
    w.game().requestRoomChange(3, 4, 5);
    w.game().requestLevelMove(1, -1);
    w.game().setPaused(false);
    w.frame(0.1);
    EXPECT_FALSE(contains(w.trace, "enterRoom 0 3 4 5"));
    EXPECT_FALSE(contains(w.trace, "goUpLevel"));
    EXPECT_EQ(w.game().roomChangeRequested, 0);
    EXPECT_EQ(w.game().levelMoveRequested, 0);
  }
}

namespace {

// A loop over the real main window with a script.
struct LoopWorld : FrameWorld {
  explicit LoopWorld(const char* script) : FrameWorld(true) {
    delete app::gGameClient;
    app::gGameClient = nullptr;
    EXPECT_TRUE(app::createMainWindow());
    app::gGameClient = new GameClient();
    app::gGameClient->playerUnits[0] = 0;
    windows.showWindow(core::gMainWindow, SW_SHOWNORMAL);
    windows.setEventScript(script);
    trace.clear();
  }
};

}  // namespace

TEST(MessageLoop, RunsFramesUntilTheScriptedCloseEndsItWithZero) {
  LoopWorld w("3 close\n3 key Escape down\n");
  EXPECT_EQ(w.game().runMessageLoop(), 0);
  EXPECT_EQ(w.game().frameCount, 2u) << "frames 1 and 2; the close came before frame 3";
  EXPECT_EQ(w.game().active, 1);
  EXPECT_EQ(w.game().inStartup, 0);
  EXPECT_EQ(w.game().shuttingDown, 1);
  EXPECT_EQ(w.game().paused, 0);
  EXPECT_EQ(w.game().accelerators, w.windows.loadAccelerators(nullptr, kAcceleratorTableId));
  EXPECT_TRUE(contains(w.trace, "pushScreen 31")) << "the close went through the exit screen";
  EXPECT_FALSE(w.windows.isWindow(core::gMainWindow));
  EXPECT_EQ(core::ExitAction, 2);
  EXPECT_TRUE(w.system.boxes.empty());
}

TEST(MessageLoop, AcceleratorsAndCharactersGoThroughTheQueue) {
  LoopWorld w(
      "1 key alt down\n1 key return down\n1 key return up\n1 key alt up\n"
      "2 key escape down\n2 key escape up\n3 close\n3 key Escape down\n");
  const int windowKey = core::gConfig().getConfigInt(cfg::kWindow);
  EXPECT_EQ(w.game().runMessageLoop(), 0);
  EXPECT_TRUE(contains(w.trace, "recreateDevice 0"));
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kWindow), 1 - windowKey);
  EXPECT_FALSE(contains(w.trace, "handleInputMessage 0x104 13")) << "the accelerator took Alt+Enter";
  EXPECT_TRUE(contains(w.trace, "handleInputMessage 0x104 18")) << "Alt itself reached the input map";
  EXPECT_TRUE(contains(w.trace, "handleInputMessage 0x102 27")) << "Escape made its character";
  // Alt pressed with another key opens no window menu.
  EXPECT_EQ(std::count(w.windows.defaultHandled.begin(), w.windows.defaultHandled.end(), WM_SYSCOMMAND), 0);
}

TEST(MessageLoop, AQuitBeforeTheLoopEndsItAtOnce) {
  LoopWorld w("");
  w.windows.postQuitMessage(3);
  EXPECT_EQ(w.game().runMessageLoop(), 3);
  EXPECT_EQ(w.game().frameCount, 0u);
  EXPECT_EQ(w.game().shuttingDown, 1);
}

TEST(MessageLoop, AFailedFrameEndsTheProgramWithMinusOne) {
  LoopWorld w("");
  w.instance->renderStatus = 2;
  EXPECT_EQ(w.game().runMessageLoop(), -1);
  EXPECT_EQ(w.game().frameCount, 1u) << "the failing frame does not run again";
  EXPECT_EQ(w.boxTexts(), (std::vector<std::string>{"Draw dungeon failed",
                                                    "An unrecoverable error occurred.  The program will now exit"}));
  EXPECT_FALSE(contains(w.trace, "pushScreen 31")) << "no exit screen";
  EXPECT_FALSE(w.windows.isWindow(core::gMainWindow));
}

namespace {

namespace d3dx = platform::d3dx;

// Room 0 of the frame world and a room 1 beyond a door in its far wall,
// both 10 x 4 x 10.
world::Portal& joinTwoRooms(FrameWorld& w) {
  auto box = [](world::Room& room) {
    room.plan.box = {{0.0f, 0.0f, 0.0f}, {10.0f, 4.0f, 10.0f}};
    room.plan.outerBox = {{-0.2f, 0.0f, -0.2f}, {10.2f, 4.0f, 10.2f}};
  };
  world::Room& a = *w.instance->roomAt(0);
  auto* b = new world::Room(-1, 1);
  w.instance->storeRoom(b);
  box(a);
  box(*b);
  // The frame's unit list is what the room view gathers from the cells.
  world::buildVoxelGrid(a);
  world::buildVoxelGrid(*b);
  auto* door = new world::Portal(0);
  door->sides[0].roomId = 0;
  door->sides[0].openingBox.box = {{4.0f, 0.0f, 9.5f}, {6.0f, 3.0f, 10.5f}};
  d3dx::matrixTranslation(d3dx::asMatrix(&door->sides[0].toFarRoom.m[0][0]), 0.0f, 0.0f, -10.0f);
  door->sides[1].roomId = 1;
  door->sides[1].openingBox.box = {{4.0f, 0.0f, -0.5f}, {6.0f, 3.0f, 0.5f}};
  d3dx::matrixTranslation(d3dx::asMatrix(&door->sides[1].toFarRoom.m[0][0]), 0.0f, 0.0f, 10.0f);
  a.portalIds = {0};
  b->portalIds = {0};
  w.instance->storePortal(0, door);
  return *door;
}

}  // namespace

// Whole frames: the item falls and comes to rest, the monster stands; then
// the monster passes the
// door within its frame, the player only at the start of the next one.
TEST(FrameDriver, WholeFramesMoveUnitsThroughTheirRooms) {
  FrameWorld w;
  world::Portal& door = joinTwoRooms(w);
  w.game().setPaused(false);
  w.frame(0.1);  // the first frame after the pause

  units::Unit& item = app_test::TableUnits::make(2);
  item.motion = {};
  item.motion.mass = 2.0f;
  item.motion.radius = 0.25f;
  item.motion.height = 0.5f;
  item.motion.halfHeight = 0.25f;
  item.motion.quarterHeight = 0.125f;
  item.motion.contactType = 3;
  item.spawn.position = {2.0f, 3.0f, 2.0f};
  units::Unit& monster = app_test::TableUnits::make(3);
  monster.flags.selfPropelled = 1;
  monster.flags.rigidBody = 0;
  monster.motion.mass = 100.0f;
  monster.motion.radius = 0.4f;
  monster.motion.height = 1.8f;
  monster.motion.halfHeight = 0.9f;
  monster.motion.quarterHeight = 0.45f;
  monster.motion.driveForces[0] = 320.0f;
  monster.motion.speedDamping = 20.0f;
  monster.spawn.position = {2.0f, 0.9f, 5.0f};
  w.player.baseKind = units::kPlayerKind;
  w.player.spawn.position = {5.0f, 0.0f, 5.0f};
  for (units::Unit* u : {&item, &monster}) {
    u->spawn.roomIndex = 0;
    u->current.dirty = 0;
    w.instance->roomAt(0)->unitIds.push_back(u->unitId);
    world::updateUnitVoxels(*w.instance->roomAt(0), u->unitId, u->spawn.position);
  }
  world::updateUnitVoxels(*w.instance->roomAt(0), w.player.unitId, w.player.spawn.position);

  for (int i = 0; i < 40; ++i) w.frame(0.1);
  // Landed within 0.03 of its resting height, where sliding holds it; its
  // matrix stands it on the floor.
  EXPECT_NEAR(item.spawn.position.y, 0.25f, 0.03f);
  EXPECT_EQ(item.motion.contactType, 2);
  EXPECT_FLOAT_EQ(item.worldMatrix.m[3][1], 0.0f - item.bounds.mainLocalBox.min.y);
  EXPECT_NEAR(item.spawn.velocity.y, 0.0f, 1e-3f);
  EXPECT_NEAR(monster.spawn.position.y, 0.9f, 1e-3f) << "standing";
  EXPECT_EQ(monster.motion.contactType, 0);

  monster.spawn.position = {5.0f, 0.9f, 10.15f};
  monster.spawn.velocity = {0.0f, 0.0f, 2.0f};
  w.player.spawn.position = {5.0f, 0.0f, 10.15f};
  w.player.spawn.velocity = {0.0f, 0.0f, 2.0f};
  w.frame(0.1);
  EXPECT_EQ(monster.spawn.roomIndex, 1) << "in the same pass";
  EXPECT_LT(monster.spawn.position.z, 1.0f);
  EXPECT_EQ(w.player.spawn.roomIndex, 0) << "the player waits for the next frame";
  EXPECT_EQ(w.game().roomChangeRequested, 1);

  w.system.debugOutput.clear();
  w.frame(0.1);
  EXPECT_EQ(w.player.spawn.roomIndex, 1);
  EXPECT_EQ(door.playerPassageCount, 1);
  EXPECT_NE(platform::utf16ToUtf8(w.system.debugOutput).find("Entering AREA"), std::string::npos);
}
