// The message loop and the frame driver.
#include <algorithm>

#include "app/console_script.h"
#include "app/entry.h"
#include "app/frame_clock.h"
#include "app/game_client.h"
#include "app/object_lists.h"
#include "app/spawn_script.h"
#include "audio/sound_manager.h"
#include "core/config_table.h"
#include "core/console.h"
#include "core/console_deferred.h"
#include "core/debug_stats.h"
#include "core/error_report.h"
#include "core/process_globals.h"
#include "flow/script_manager.h"
#include "flow/trigger_lists.h"
#include "flow/weather_clock.h"
#include "platform/system/environment_hooks.h"
#include "platform/window/window_layer.h"
#include "render/font_cache.h"
#include "render/renderer_base.h"
#include "render/texture_manager.h"
#include "ui/input_map.h"
#include "ui/interface_clock.h"
#include "ui/message_list.h"
#include "ui/notice_list.h"
#include "ui/screen_manager.h"
#include "units/noise_list.h"
#include "units/player_camera.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"

namespace app {

namespace {

// The player's unit: slot 0, only while a dungeon instance is current.
units::Unit* playerUnitIn(const world::DungeonInstance* instance, int32_t id) {
  return instance ? units::gUnitTable().unitAt(id) : nullptr;
}

}  // namespace

int GameClient::runMessageLoop() {
  auto& w = platform::win();
  setPaused(false);
  platform::Msg msg;
  msg.message = 0;
  w.peekMessage(&msg, nullptr, 0, 0, platform::PM_NOREMOVE);
  inStartup = 0;
  accelerators = w.loadAccelerators(gProgramInstance, platform::kAcceleratorTableId);
  active = 1;
  while (msg.message != platform::WM_QUIT) {
    if (w.peekMessage(&msg, nullptr, 0, 0, platform::PM_REMOVE)) {
      if (!w.translateAccelerator(core::gMainWindow, accelerators, &msg)) {
        w.translateMessage(&msg);
        w.dispatchMessage(&msg);
      }
    } else if (runFrame() < 0) {
      core::showErrorBox(u"An unrecoverable error occurred.  The program will now exit");
      // The program ends here, as the end-program message ends it but with a
      // failure code: closing the window during play would open the exit
      // screen and run the failing frame again and again.
      w.destroyWindow(core::gMainWindow);
      w.postQuitMessage(-1);
    }
  }
  shuttingDown = 1;
  return static_cast<int>(static_cast<intptr_t>(msg.wParam));
}

platform::HResult GameClient::runFrame() {
  // Restart at the very beginning, before any timing is taken.
  if (restartRequested) {
    restartRequested = 0;
    startLocalGame();
    restartToWorldMap = 0;
  }
  ++frameCount;
  if (render::gRenderer) render::gRenderer->clientFrameNumber = frameCount;
  // Screenshots asked for by the run's environment, until the input map's key does it.
  if (bool jpeg = false; render::gRenderer && platform::screenshotRequestedAt(frameCount, &jpeg)) {
    render::gRenderer->screenshotRequested = 1;
    render::gRenderer->screenshotAsJpeg = jpeg ? 1 : 0;
  }
  // Screens the run's environment opens, among them screens nothing in the game opens yet.
  for (const platform::OpenScreenRequest& open : platform::openScreenRequests())
    if (open.frame == frameCount) ui::gScreenManager().pushScreen(open.screen);

  // Both frequencies are read on the first frame and then every ten seconds
  // of frame time.
  frequencyCountdown -= frameDelta;
  if (frequencyCountdown <= 0.0f) {
    frequencyCountdown = kFrequencyInterval;
    queryTimerFrequency(gGameClock());
    queryTimerFrequency(gRealTimeClock());
  }

  float time = readClockTime(gGameClock());
  float delta = readClockDelta(gGameClock());
  float real = readClockDelta(gRealTimeClock());
  // A run with a fixed step is the same every time: both clocks advance by
  // the step each frame, the game clock only while it runs.
  if (const float fixedStep = platform::frameStepSeconds(); fixedStep > 0.0f) {
    delta = paused ? 0.0f : fixedStep;
    time = gameTime + delta;
    real = fixedStep;
  }
  if (time > gameTime) gameTime = time;  // game time never runs backwards
  frameDelta = delta < 0.0f ? 0.0f : delta;
  realDelta = real < 0.0f ? 0.0f : real;
  // Fades, hover times and the click guard run on real time, paused or not.
  ui::advanceInterfaceClock(realDelta);
  step = paused ? 0.0f : std::min(frameDelta, kMaxStep);
  arrivalDelay -= frameDelta;
  if (arrivalDelay < 1.1920929e-7f) arrivalDelay = 0.0f;

  // A locale switch cancels a level move requested with it.
  if (!paused && localeSwitchRequested) {
    localeSwitchRequested = 0;
    world::enterLocaleByName(localeSwitchName);
    localeSwitchName[0] = 0;
    levelMoveRequested = 0;
    levelMoveKind = 0;
    levelMoveArgument = -1;
  }
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  if (!paused && levelMoveRequested) {
    if (instance) {
      switch (levelMoveKind) {
        case 1: instance->goUpLevel(levelMoveArgument); break;
        case 2: instance->goDownLevel(levelMoveArgument); break;
        case 3: instance->useDungeonEntrance(levelMoveArgument); break;
        case 4: instance->useCryptEntrance(levelMoveArgument); break;
        default: break;
      }
    }
    levelMoveRequested = 0;
    levelMoveKind = 0;
    levelMoveArgument = -1;
  }
  units::Unit* player = playerUnitIn(instance, playerUnits[0]);
  if (roomChangeRequested) {
    roomChangeRequested = 0;
    static constexpr float kZero[3] = {0.0f, 0.0f, 0.0f};
    if (player) units::enterRoom(player, roomChangeFrom, roomChangeTo, roomChangePortal, kZero);
  }

  ui::gInputMap().pollHeldKeys();
  ui::gScreenManager().refreshCursorMode(-1);
  pumpSessionMessages();
  audio::updateSoundManager(realDelta, paused != 0);
  if (!paused) {
    ui::tickMessages();
    ui::trimNotices();
  }
  if (!paused) {
    core::gDeferredConsoleActions().runDeferredActions();
    units::gUnitTable().flushUnitDeletions(0);
  }
  gConsoleScript().runFrame(frameCount);
  runSpawnRequests(frameCount);
  if (!paused) {
    gObjectLists().updateObjectLists(frameDelta);
    render::updateAnimatedTextures(frameDelta);
  }
  if (!paused) flow::updateTriggerLists();
  // Scripts waiting on a sound run on in game time.
  if (!paused) flow::gScriptManager().advance(frameDelta);
  flow::updateWeatherClock();

  // Looked up again: the deletions above may have taken the unit away.
  player = playerUnitIn(instance, playerUnits[0]);
  if (player) units::updatePlayerCamera(player);
  if (instance) instance->updateVisibleRooms();
  if (paused) {
    if (player) player->updateUnit();
  } else {
    thinkUnits();
    units::gNoiseList().count = 0;
    updateUnits();
    collideAllUnitPairs();
    collideAllWithEnvironment();
    stopFarUnitAudibles();
    units::updateMerchantRestock();
  }

  if (instance) {
    int32_t status = 0;
    instance->renderFrame(&status, 1);
    if (status == 1) return platform::S_OK;  // the device is being reset: no interface, no present
    if (status != 0) {
      core::showErrorBox(u"Draw dungeon failed");
      return platform::E_FAIL;
    }
  } else if (render::gRenderer) {
    // No locale was entered: no world to draw, but the interface draws in a
    // frame all the same.
    int32_t began = 0;
    render::gRenderer->beginFrame(&began);
    if (began == 1) return platform::S_OK;
    if (began != 0) {
      core::showErrorBox(u"Begin renderering failed");
      return platform::E_FAIL;
    }
  }

  render::RendererBase* renderer = render::gRenderer;
  if (renderer) renderer->resetShaderBinding();
  drawingInterface = 1;
  if (renderer) renderer->interfaceDrawing = 1;
  auto& config = core::gConfig();
  if (config.getConfigInt(cfg::k3rdPersonCamera) == 0) drawAimingMarkPass();
  ui::updateMessages();
  ui::drawNotices();
  pickHoverTarget();
  if (!ui::gScreenManager().drawScreens()) {
    core::showErrorBox(u"Draw UI failed");
    return platform::E_FAIL;
  }
  drawCursor();
  if (paused && !isFrontEndScreenOpen() && !(renderer && renderer->screenshotRequested)) {
    static constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const render::TextRect banner{0, 0, config.getConfigInt(cfg::kWidth), 100};
    render::gFontCache().drawText(banner, 3, 2, u"PAUSED", kRed, true, kBlue);
  }
  core::drawDebugScreen();
  if (renderer) {
    renderer->interfaceDrawing = 0;
    renderer->drawStatsCategory = -1;
  }
  drawingInterface = 0;
  if (renderer && renderer->isInScene() && !renderer->endFrame()) {
    core::showErrorBox(u"End frame failed");
    return platform::E_FAIL;
  }
  return platform::S_OK;
}

}  // namespace app
