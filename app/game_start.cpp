// Starting and resetting a local game. Every game, the attract-mode game
// behind the main menu included, starts here; reset empties every global
// object of the previous game in a fixed order.
#include "app/frame_clock.h"
#include "app/game_client.h"
#include "app/object_lists.h"
#include "audio/sound_manager.h"
#include "core/config_table.h"
#include "core/console_deferred.h"
#include "core/error_report.h"
#include "core/log.h"
#include "core/random_channels.h"
#include "flow/local_client.h"
#include "flow/local_server.h"
#include "flow/quests.h"
#include "flow/scripts.h"
#include "flow/stories.h"
#include "flow/trigger_lists.h"
#include "flow/weather_clock.h"
#include "geometry/decor/decor_mesh_cache.h"
#include "platform/system/environment_hooks.h"
#include "platform/system/system_layer.h"
#include "render/lighting_model.h"
#include "render/model_system.h"
#include "render/renderer_base.h"
#include "ui/help_texts.h"
#include "ui/input_map.h"
#include "ui/message_list.h"
#include "ui/notice_list.h"
#include "ui/screen_manager.h"
#include "units/command_history.h"
#include "units/noise_list.h"
#include "units/unit_table.h"
#include "world/collision/room_heights.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/wall_construction.h"
#include "world/worldmap/world_map_data.h"

namespace app {

namespace {

constexpr int32_t kMainMenuScreen = 0;
constexpr int32_t kHudScreen = 3;
constexpr int32_t kWorldMapScreen = 7;

void logLine(const char16_t* text) {
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"%s", text);
}

// The player's unit type in the editor start, by the playerCharacter key.
int32_t editorPlayerType(int32_t character) {
  switch (character) {
    case 1: return 137;
    case 2: return 138;
    case 3: return 139;
    default: return kWarriorClass;
  }
}

}  // namespace

bool GameClient::startLocalGame() {
  auto& config = core::gConfig();
  logLine(u"Starting local game");
  render::RendererBase* renderer = render::gRenderer;
  if (active && renderer) renderer->showLoadingScreen(true, u"loadingDungeon.tex");
  setPaused(true);
  restartClock(gGameClock());
  restartClock(gRealTimeClock());
  gameTime = 0.0f;
  frameDelta = 0.0f;
  realDelta = 0.0f;
  step = 0.0f;
  resetGame();
  config.setConfigInt(cfg::kUserCamera, 1);
  ui::gScreenManager().createScreens();
  if (renderer) renderer->clearMeshes();

  // There is no network transport: a request to join a network game is noted
  // and the game starts on its own, rather than waiting for a join that can
  // never come.
  if (config.getConfigInt(cfg::kAutoJoinNetworkGame) != 0) {
    logLine(u"autoJoinNetworkGame ignored: no network transport");
  }
  flow::createLocalServer(config.getConfigInt(cfg::kAutoStartNetworkGame) != 0 ? 0 : 1);
  flow::createLocalClient(false);

  // Each channel takes the millisecond clock as it reads when its turn comes;
  // a test run may fix the seed so that two runs build the same rooms.
  auto& channels = core::gRandomChannels();
  uint32_t fixedSeed = 0;
  const bool seeded = platform::fixedRandomSeed(&fixedSeed);
  for (uint32_t channel = 0; channel < core::kRandomChannelCount; ++channel) {
    channels.initRandomChannel(channel, seeded ? fixedSeed : platform::sys().getTickCount(), 0, 0);
  }

  units::clearCommandHistory();
  world::onGameStartWallPieces();
  render::initPropModelRegistry();
  if (!audio::startAudio()) {
    core::showErrorBox(u"Initializing sound failed");
    return false;
  }
  render::startParticlePool();
  geometry::onDecorGameStart();
  audio::reopenSoundSetRegistry();
  audio::initUiSounds();
  units::startEffectPool();
  units::startUnitTable();
  world::startDungeonRegistry();
  world::onGameStartLevelKinds();
  render::startVisualSystem();
  world::onGameStartWallTable();
  flow::startScripts();
  flow::loadQuests();
  flow::loadStories();
  flow::resetStories();
  flow::startSession();
  units::startLootGenerator();
  units::startHeldItemRegistry();
  flow::startWeather();
  core::gDeferredConsoleActions().startDeferredConsoleActions();
  gObjectLists().createObjectLists();
  flow::startTriggerLists();
  ui::loadHelpFile();
  return completeLocalGameStart();
}

bool GameClient::completeLocalGameStart() {
  auto& config = core::gConfig();
  auto& screens = ui::gScreenManager();
  logLine(u"Completing local game start");
  config.setConfigInt(cfg::kNoAI, 0);
  const bool editorStart = config.getConfigInt(cfg::kEditorModeStart) != 0;
  if (editorStart) {
    ui::editorMode = true;
    const char16_t* locale = config.getConfigString(cfg::kLocaleStart);
    world::enterLocaleByName(locale ? locale : u"");
    screens.pushScreen(kHudScreen);
    config.setConfigInt(cfg::kNoAI, 1);
  } else if (config.getConfigInt(cfg::kAttractMode) != 0) {
    screens.closeAllScreens();
    config.setConfigInt(cfg::kUserCamera, 0);
    int32_t soundSet = audio::kNoSoundSet;
    audio::soundSetIdFromName(&soundSet, u"mainmenu");
    audio::selectBackgroundSounds(soundSet, 1.0f, audio::kNoSoundSet, 0);
    screens.pushScreen(restartToWorldMap ? kWorldMapScreen : kMainMenuScreen);
    world::enterLocaleByName(u"mainmenu");
    config.setConfigInt(cfg::kNoAI, 1);
  } else {
    // Without a chosen site there is no locale to enter: the player is then
    // requested without a room rather than from a site that does not exist.
    if (const world::WorldSite* site = world::gWorldMapData().chosen()) {
      auto& log = core::gLog();
      log.selectLog(0);
      log.logWrite(u"Entering %s for site %d: %s", site->zoneKind.c_str(), world::gWorldMapData().chosenSite,
                   site->placeName.c_str());
      world::enterLocaleByName(site->zoneKind.c_str());
    }
    screens.pushScreen(kHudScreen);
  }

  if (!render::setLightingModel(config.getConfigInt(cfg::kLightingModel))) render::setLightingModel(0);
  config.setConfigInt(cfg::kMaxShadowPasses, 1);
  playerControl = 1;

  // Without a current instance (entering the locale failed) the player is
  // asked for in no room, at the origin, facing +z.
  int32_t roomId = -1;
  float startPoint[3] = {0.0f, 0.0f, 0.0f};
  float startDirection[3] = {0.0f, 0.0f, 1.0f};
  if (world::DungeonInstance* instance = world::gDungeonRegistry().current()) {
    roomId = instance->entryRoomId;
    if (const world::Room* entry = world::roomAt(instance, roomId)) {
      world::roomStartPoint(entry, startPoint);
      world::roomStartDirection(entry, startDirection);
    }
  }
  const int32_t unitType = editorStart ? editorPlayerType(config.getConfigInt(cfg::kPlayerCharacter)) : playerClass;
  static constexpr float kUnitScale[3] = {1.0f, 1.0f, 1.0f};
  units::gUnitTable().requestPlaceUnit(1, 1, unitType, roomId, startPoint, 1, startDirection, kUnitScale, 0);

  auto& input = ui::gInputMap();
  if (config.getConfigInt(cfg::k3rdPersonCamera) != 0) {
    input.mouseLook = false;
  } else {
    input.mouseLook = true;
    input.centreCursor();
  }
  config.setConfigInt(cfg::kShowMinimap, 0);
  gameRunning = 1;
  setPaused(false);
  if (active && render::gRenderer) render::gRenderer->showLoadingScreen(false, nullptr);
  return true;
}

bool GameClient::resetGame() {
  if (flow::gLocalClient) flow::gLocalClient->shutdownClient();
  if (flow::gLocalServer) flow::destroyLocalServer();
  shuttingDown = 1;
  arrivalDelay = 0.0f;
  roomChangeRequested = 0;
  roomChangeFrom = -1;
  roomChangeTo = -1;
  roomChangePortal = -1;

  if (gameRunning) {
    gameRunning = 0;
    ui::gScreenManager().destroyScreens();

    // A player's unit outside every dungeon is nobody else's to release.
    auto& table = units::gUnitTable();
    if (const units::Unit* player = table.unitAt(playerUnits[0]); player && player->spawn.dungeonIndex == -1) {
      int32_t id = playerUnits[0];
      table.releaseUnit(id);
    }
    for (int32_t& slot : playerUnits) slot = -1;

    flow::releaseWeatherEffects();
    world::onGameResetLevelKinds();
    ui::gScreenManager().releaseScreenManagerSound();
    world::clearDungeonRegistry();
    units::clearUnitTable();
    units::clearMerchantRestockList();
    render::clearPropModelRegistry();
    gObjectLists().clearObjectLists();
    flow::resetTriggerLists();
    core::gDeferredConsoleActions().clearDeferredConsoleActions();
    ui::clearMessages();
    ui::clearNotices();
    core::gRandomChannels().clearRandomChannels();
    render::clearVisualManager();
    world::clearWallConstructionTable();
    flow::resetScripts();
    flow::clearStories();
    flow::clearQuests();
    units::clearNoiseList();
    units::resetLootGenerator();
    units::resetHeldItemRegistry();
    ui::clearHelpTexts();
    flow::resetTriggerLists();
    gObjectLists().freeObjectLists();
    units::resetEffectPool();

    selectedUnit = -1;
    // The selection's object goes with the units it pointed into.
    selectedUnitObject = nullptr;
    render::resetVisualSystem();
    pendingItem = -1;
    hoverUnit = -1;
    highlightUnit = -1;

    audio::selectBackgroundSounds(audio::kNoSoundSet, 1.0f, audio::kNoSoundSet, 0);
    audio::clearSoundSets();
    render::clearParticlePool();
    geometry::clearDecorMeshCache();
    audio::releaseUiSounds();
    audio::resetSoundManager(false);
    audio::shutdownSoundManager();
  }
  shuttingDown = 0;
  return true;
}

}  // namespace app
