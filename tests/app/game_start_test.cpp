// Game start in its variants (attract mode, the editor start, an adventure),
// its failures, and game reset emptying every global in its order, against
// the recording stand-ins of the subsystems.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/game_client.h"
#include "app/object_lists.h"
#include "audio/sound_set_registry.h"
#include "core/game_file_system.h"
#include "database/dbase.h"
#include "flow/weather_clock.h"
#include "tests/app/app_world.h"
#include "tests/support/child_process.h"
#include "units/unit_services.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/locale_description.h"
#include "world/registry/wall_construction.h"

using app::GameClient;
using app_test::AppWorld;
using app_test::RecordingRenderer;

namespace {

// A millisecond clock that moves on by `step` each time it is read.
struct TickingSystem : platform::HeadlessSystem {
  uint32_t step = 0;
  // Returns the time before moving on, so the first read gives the value a test has set. From 5000
  // with a step of 3 the reads are 5000, 5003, 5006; with the default step of 0 the clock stands
  // still.
  uint32_t getTickCount() override {
    const uint32_t now = tickCount;
    tickCount += step;
    return now;
  }
};

// The game is held by pointer because it has to be made late: a plain member would be constructed
// before the body below has installed the clock, the folders, the renderer and the database.
struct StartWorld : AppWorld {
  TickingSystem ticks;
  app_test::DeviceRecordingRenderer renderer;
  std::unique_ptr<GameClient> game;
  std::string documents = testing_support::makeTempFolder("startdocs");

  // The game starts from the built game folder, so it reads the sample data.
  StartWorld() {
    // The counter does not move by itself, so a clock restarted during the start has exactly this
    // 1000000 as its start count. It is separate from tickCount, which only the seeds depend on.
    ticks.frequency = 1000;
    ticks.counter = 1000000;
    // The environment variable VELMORROW_GAME_DIR must name the built game folder when these tests
    // run.
    ticks.moduleFileName = platform::utf8ToUtf16(std::string(std::getenv("VELMORROW_GAME_DIR")) + "/velmorrow");
    ticks.documentsFolder = platform::utf8ToUtf16(documents);
    ticks.install();
    EXPECT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
    render::gRenderer = &renderer;
    // As at program start, the database is there before a game starts: the
    // rooms place units by their names.
    EXPECT_TRUE(database::gDatabase().loadDatabase());
    // Log lines are later compared as a complete list, so whatever finding the folder and loading
    // the database wrote has to go first.
    ticks.debugOutput.clear();
    game = std::make_unique<GameClient>();
    game->setPlayerClassAndName(app::kWarriorClass, u"noplayer");
    trace.clear();
  }
  ~StartWorld() { testing_support::removeFolder(documents); }
  std::vector<std::string> logLines() const { return testing_support::debugLines(ticks); }
  // Matches a recorded call as a whole, arguments included: "pushScreen 3" does not match
  // "pushScreen 31".
  bool traced(const std::string& call) const { return std::find(trace.begin(), trace.end(), call) != trace.end(); }
  // The last player asked for.
  std::string placed() const {
    // The search runs from the end, so after several starts in one world the latest placement is
    // returned; without one the result is an empty string.
    for (auto t = trace.rbegin(); t != trace.rend(); ++t) {
      if (t->rfind("requestPlaceUnit", 0) == 0) return *t;
    }
    return "";
  }
};

// Gives the expected log line of each of the ten channels in channel order. With 5000 and 3 the
// Combat line has seed 5000, Unit 5003 and World, the tenth, 5027; a step of 0 gives all ten the
// same seed.
std::vector<std::string> seedLines(uint32_t first, uint32_t step) {
  const char* names[] = {"Combat",   "Unit",  "Terrain", "Script", "Items",
                         "Graphics", "Sound", "Weather", "Quests", "World"};
  std::vector<std::string> out;
  for (uint32_t i = 0; i < 10; ++i) {
    out.push_back(std::string("Random channel '") + names[i] + "' seed(" + std::to_string(first + i * step) +
                  ") initialized");
  }
  return out;
}

// An object of the global lists that says when it goes.
struct RecordedObject : app::ListedObject {
  const char* name;
  explicit RecordedObject(const char* n) : name(n) {}
  // The entry is written at the moment of deletion, so the trace shows both that a list owned the
  // object and when it let it go.
  ~RecordedObject() override { core::recordCallf("deleted %s", name); }
};

}  // namespace

TEST(GameStart, AttractModeStartRunsEveryStep) {
  StartWorld w;
  w.ticks.tickCount = 5000;
  w.ticks.step = 3;
  auto& config = core::gConfig();
  config.setConfigInt(cfg::kAttractMode, 1);
  config.setConfigInt(cfg::kUserCamera, 0);
  w.game->active = 1;
  // A game time left over from before, which the start has to set back to 0.
  w.game->gameTime = 12.0f;
  ASSERT_TRUE(w.game->startLocalGame());

  // Every subsystem starts once; of the order only what shows matters: the
  // loading screen covers the whole start, the screens exist before one is
  // pushed, and the player is asked for in the entered locale, with its
  // rooms' lights already invalidated.
  for (const char* call : {"createScreens",
                           "clearMeshes",
                           "createLocalServer 1",
                           "createLocalClient 0",
                           "clearCommandHistory",
                           "initPropModelRegistry",
                           "startAudio",
                           "startParticlePool",
                           "onDecorGameStart",
                           "reopenSoundSetRegistry",
                           "initUiSounds",
                           "startEffectPool",
                           "startUnitTable",
                           "onGameStartLevelKinds",
                           "startVisualSystem",
                           "startScripts",
                           "startSession",
                           "startWeather",
                           "startTriggerLists",
                           "loadHelpFile",
                           "closeAllScreens",
                           "pushScreen 0",
                           "supportsLightingModel 0",
                           "applyDisplaySettings"}) {
    // The count must be exactly one, so a subsystem that is started twice fails here just like one
    // that is left out.
    EXPECT_EQ(std::count(w.trace.begin(), w.trace.end(), call), 1) << call;
  }
  // The menu's music takes its id from the one registry that level
  // descriptions use, so a culture naming "mainmenu" shares it.
  const int32_t menuId = audio::soundSetIdFromName(u"MainMenu");
  // The name is looked up here with capitals, yet the id must be the one recorded for "mainmenu",
  // so both spellings share one entry.
  EXPECT_GT(menuId, 0);
  for (const std::string call : {"soundSetIdFromName mainmenu " + std::to_string(menuId),
                                 "selectBackgroundSounds " + std::to_string(menuId) + " 1 -1 0"}) {
    EXPECT_EQ(std::count(w.trace.begin(), w.trace.end(), call), 1) << call;
  }
  ASSERT_FALSE(w.trace.empty());
  // The first and the last recorded calls are the two sides of the loading screen, so any recorded
  // step outside it would fail here.
  EXPECT_EQ(w.trace.front(), "showLoadingScreen 1 loadingDungeon.tex");
  EXPECT_EQ(w.trace.back(), "showLoadingScreen 0 -");
  EXPECT_TRUE(w.inOrder({"createScreens", "pushScreen 0"}));
  // The menu hall is built as the zone's first room, and the player stands
  // at its start point.
  EXPECT_TRUE(w.inOrder({"enterLocaleByName mainmenu", "invalidateRoomLights",
                         "requestPlaceUnit 1 1 136 1 (6 0 4) 1 (0 0 0) (1 1 1) 0"}));

  // Each channel seeded with the clock as it read at its turn, and logged;
  // the sample dungeon.txt is read without a line of its own.
  std::vector<std::string> lines = {"Starting local game"};
  // The step of 3 also guards against extra reads: if something else read the clock between two
  // channels, the next seed would be 6 further on and the lines would not match.
  for (const auto& line : seedLines(5000, 3)) lines.push_back(line);
  lines.push_back("Completing local game start");
  EXPECT_EQ(w.logLines(), lines);
  for (uint32_t channel = 0; channel < 10; ++channel) {
    // The channels must hold the seeds that the log reports, from 5000 for channel 0 up to 5027
    // for channel 9.
    EXPECT_EQ(core::gRandomChannels().randomChannelSeed(channel), 5000 + 3 * channel);
  }

  const GameClient& g = *w.game;
  EXPECT_EQ(g.gameRunning, 1);
  EXPECT_EQ(g.paused, 0);
  EXPECT_EQ(g.playerControl, 1);
  EXPECT_FLOAT_EQ(g.gameTime, 0.0f);
  EXPECT_EQ(app::gGameClock().startCount, 1000000) << "restarted at the start";
  EXPECT_EQ(app::gRealTimeClock().startCount, 1000000);
  EXPECT_EQ(config.getConfigInt(cfg::kUserCamera), 0);
  // The attract mode starts with the AI off and without the minimap; an adventure, in the next
  // test, starts with this key at 0.
  EXPECT_EQ(config.getConfigInt(cfg::kNoAI), 1);
  EXPECT_EQ(config.getConfigInt(cfg::kMaxShadowPasses), 1);
  EXPECT_EQ(config.getConfigInt(cfg::kShowMinimap), 0);
  EXPECT_FALSE(ui::gInputMap().mouseLook) << "third-person camera by default";
  EXPECT_TRUE(ui::gScreenManager().interfaceExists());
  EXPECT_TRUE(ui::gScreenManager().isScreenOpen(0));
  ASSERT_NE(world::gDungeonRegistry().current(), nullptr);
  EXPECT_EQ(std::u16string(world::gDungeonRegistry().current()->name), u"menuhall") << "the locale's zone";
  // Its description and the zone's dungeon file were read, without a line (above).
  const auto* menu =
      world::findLocaleDescription(static_cast<uint32_t>(world::gDungeonRegistry().currentDescriptionId));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->loaded());
  // The zone is found by the name that the entered locale led to, and its loaded flag shows that
  // its dungeon file was really read.
  EXPECT_EQ(world::gDungeonRegistry().zones.items[world::findZoneIndex(u"menuhall")]->loaded, 1);
  EXPECT_GE(world::findLocaleIndex(u"mainmenu"), 0) << "dungeon.txt declares the attract-mode locale";
  EXPECT_NE(flow::gLocalClient, nullptr);
  EXPECT_NE(flow::gLocalServer, nullptr);
  EXPECT_NE(app::gObjectLists().firstList(), nullptr);
  EXPECT_EQ(app::gObjectLists().secondList()->growBy, 16u);
  EXPECT_EQ(flow::gWeatherClock().hour, 9);
  EXPECT_FALSE(ui::editorMode);
}

TEST(GameStart, TheStartVariantsChooseLocaleScreenAndPlayer) {
  // A call in present must match a trace entry in full, while one in absent is a prefix that no
  // entry may begin with. An empty placed means that the placement is not checked.
  struct Case {
    const char* name;
    std::function<void(StartWorld&)> setup;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    int32_t noAI;
    std::string placed;
  } cases[] = {
      {"editor start, character 2",
       [](StartWorld&) {
         // The editor start takes its locale from kLocaleStart and its player from
         // kPlayerCharacter: 1, 2 and 3 give the types 137, 138 and 139, and another number such
         // as 7 gives 136.
         core::gConfig().setConfigInt(cfg::kEditorModeStart, 1);
         core::gConfig().setConfigInt(cfg::kPlayerCharacter, 2);
         core::gConfig().setConfigString(cfg::kLocaleStart, u"crypt");
       },
       {"enterLocaleByName crypt", "pushScreen 3"},
       {"closeAllScreens", "enterLocaleByName mainmenu"},
       1,
       "requestPlaceUnit 1 1 138 -1 (0 0 0) 1 (0 0 1) (1 1 1) 0"},
      {"editor start, characters 1, 3 and others",
       [](StartWorld& w) {
         core::gConfig().setConfigInt(cfg::kEditorModeStart, 1);
         // Two starts run here and the loop below adds the third with character 7. The trace is
         // not cleared in between, so the placements of 1 and 3 are found by present and the last
         // one by placed.
         for (int32_t character : {1, 3}) {
           core::gConfig().setConfigInt(cfg::kPlayerCharacter, character);
           w.game->startLocalGame();
         }
         core::gConfig().setConfigInt(cfg::kPlayerCharacter, 7);
       },
       {"requestPlaceUnit 1 1 137 -1 (0 0 0) 1 (0 0 1) (1 1 1) 0",
        "requestPlaceUnit 1 1 139 -1 (0 0 0) 1 (0 0 1) (1 1 1) 0"},
       {},
       1,
       "requestPlaceUnit 1 1 136 -1 (0 0 0) 1 (0 0 1) (1 1 1) 0"},
      {"the editor start wins over attract mode",
       [](StartWorld&) {
         // With both keys set, the editor's screen 3 must open and the menu's screen 0 and its
         // locale must not.
         core::gConfig().setConfigInt(cfg::kEditorModeStart, 1);
         core::gConfig().setConfigInt(cfg::kAttractMode, 1);
       },
       {"enterLocaleByName ", "pushScreen 3"},
       {"pushScreen 0", "enterLocaleByName mainmenu"},
       1,
       "requestPlaceUnit 1 1 136 -1 (0 0 0) 1 (0 0 1) (1 1 1) 0"},
      {"attract mode behind the world map",
       [](StartWorld& w) {
         core::gConfig().setConfigInt(cfg::kAttractMode, 1);
         // With this flag the attract mode opens screen 7 in place of screen 0 but still enters
         // the menu's locale behind it.
         w.game->restartToWorldMap = 1;
       },
       {"pushScreen 7", "enterLocaleByName mainmenu"},
       {"pushScreen 0"},
       1,
       ""},
      {"the chosen adventure",
       [](StartWorld& w) {
         auto& map = world::gWorldMapData();
         // Two sites are listed and the second is chosen, so a start that simply took the first
         // zone would enter raskodungeon and fail.
         for (const char16_t* zone : {u"raskodungeon", u"raskoforest"}) {
           auto site = std::make_unique<world::WorldSite>();
           site->zoneKind = zone;
           map.sites.push_back(std::move(site));
         }
         map.chosenSite = 1;
         w.game->setPlayerClassAndName(app::kWizardClass, u"Ysolde");
       },
       {"enterLocaleByName raskoforest", "pushScreen 3"},
       {"closeAllScreens", "selectBackgroundSounds "},
       0,
       "requestPlaceUnit 1 1 137 -1 (0 0 0) 1 (0 0 1) (1 1 1) 0"},
      {"no adventure chosen: no locale to enter",
       [](StartWorld&) {},
       {"pushScreen 3"},
       {"enterLocaleByName"},
       0,
       "requestPlaceUnit 1 1 136 -1 (0 0 0) 1 (0 0 1) (1 1 1) 0"},
      {"first-person camera looks with the mouse",
       [](StartWorld&) { core::gConfig().setConfigInt(cfg::k3rdPersonCamera, 0); },
       {"centreCursor"},
       {},
       0,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartWorld w;
    // The set-up runs on a finished world, so what it writes overrides the warrior and the other
    // values given there.
    c.setup(w);
    ASSERT_TRUE(w.game->startLocalGame());
    for (const auto& call : c.present) EXPECT_TRUE(w.traced(call)) << call;
    for (const auto& call : c.absent) {
      EXPECT_FALSE(std::any_of(w.trace.begin(), w.trace.end(), [&](const std::string& t) {
        return t.rfind(call, 0) == 0;
      })) << call;
    }
    EXPECT_EQ(core::gConfig().getConfigInt(cfg::kNoAI), c.noAI);
    if (!c.placed.empty()) {
      EXPECT_EQ(w.placed(), c.placed);
    }
    // Both flags have to mirror their config keys in each variant, so the expected values are read
    // from the config and not from the case.
    EXPECT_EQ(ui::editorMode, core::gConfig().getConfigInt(cfg::kEditorModeStart) != 0);
    EXPECT_EQ(ui::gInputMap().mouseLook, core::gConfig().getConfigInt(cfg::k3rdPersonCamera) == 0);
    EXPECT_EQ(w.game->gameRunning, 1);
    EXPECT_EQ(w.game->paused, 0);
  }
}

TEST(GameStart, ThePlayerIsAskedForAtTheEntryRoomsStart) {
  struct Case {
    // The start point counts only if x and z are both at least 1. (2, 0.5, 3) gives x 2 and z 3;
    // with x at 0.5 the middle of a box reaching to 10 and 20 is taken, which is x 5 and z 10.
    float startPoint[3];
    std::string placed;
  } cases[] = {
      // both at least 1: that x and z, at the floor height there (the y is not used)
      {{2.0f, 0.5f, 3.0f}, "requestPlaceUnit 1 1 136 1 (2 0 3) 1 (1 0 0) (1 1 1) 0"},
      // x below 1: the middle of the room's box, on its floor
      {{0.5f, 0.5f, 3.0f}, "requestPlaceUnit 1 1 136 1 (5 0 10) 1 (1 0 0) (1 1 1) 0"},
  };
  for (const Case& c : cases) {
    StartWorld w;
    core::gConfig().setConfigInt(cfg::kAttractMode, 1);
    // The locale entered is the one already known by that name.
    auto instance = std::make_unique<world::DungeonInstance>();
    // Nine characters are copied: the eight letters and the terminating zero. The name has to
    // match the attract mode's locale, or the instance would not be recognised as that locale.
    std::copy_n(u"mainmenu", 9, instance->name);
    instance->entryRoomId = 1;
    instance->storeRoom(new world::Room(-1, 1));
    // The room belongs to the instance, and only the ownership of that instance is handed on
    // below, so this reference still holds after release().
    world::Room& entry = *instance->rooms[1];
    // The bottom of the box lies at -1 while the expected height is 0, so taking the height from
    // the box would show.
    entry.plan.box.min.y = -1.0f;
    entry.plan.box.max.x = 10.0f;
    entry.plan.box.max.z = 20.0f;
    std::copy(c.startPoint, c.startPoint + 3, entry.plan.playerStart);
    // The room's start angle is passed on with the placement: (1 0 0) appears in the expected
    // calls where the other starts have (0 0 1).
    entry.plan.playerStartAngle[0] = 1.0f;
    entry.plan.playerStartAngle[2] = 0.0f;
    // Set beforehand so that the check at the end sees a change from valid to invalid.
    entry.lightsValid = 1;
    // The start empties the instance table; the instance the locale's
    // entry made is then replaced by one with an entry room.
    ASSERT_TRUE(w.game->startLocalGame());
    auto& registry = world::gDungeonRegistry();
    ASSERT_NE(registry.current(), nullptr);
    delete registry.instances.items[registry.currentIndex];
    // The replacement goes into the same place in the table, which keeps currentIndex right. The
    // old instance is deleted first, as the table holds the only pointer to it.
    registry.instances.items[registry.currentIndex] = instance.release();
    w.trace.clear();
    // Only the second half of the start runs again. It enters the locale by name, finds the
    // instance put there above and asks for the player in its room 1.
    ASSERT_TRUE(w.game->completeLocalGameStart());
    EXPECT_EQ(w.placed(), c.placed);
    EXPECT_FALSE(entry.lightsValid) << "the lighting model's switch gathers the lights again";
  }
}

TEST(GameStart, ASoundFailureLeavesThePausedGameWithItsScreensAndNoLocale) {
  StartWorld w;
  core::gConfig().setConfigInt(cfg::kAttractMode, 1);
  // Makes the sound step report failure. The steps before it, such as creating the screens, have
  // run by then; those after it must not.
  audio::forceAudioStartFailure = true;
  EXPECT_FALSE(w.game->startLocalGame());
  EXPECT_TRUE(w.traced("startAudio"));
  EXPECT_FALSE(w.traced("startParticlePool")) << "the start stops at the failure";
  const auto lines = w.logLines();
  ASSERT_FALSE(lines.empty());
  // The failure is the last line in the log, so nothing was logged after it, and the line of the
  // second half of the start does not occur.
  EXPECT_EQ(lines.back(), "Initializing sound failed");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Completing local game start"), 0);
  EXPECT_TRUE(w.ticks.boxes.empty()) << "the interface exists: no system box";
  EXPECT_TRUE(ui::gScreenManager().isScreenOpen(ui::kDialogScreen)) << "the report waits in the dialog screen";
  // The client is constructed paused and a start that succeeds ends with it running; after a
  // failure it has to be left paused.
  EXPECT_EQ(w.game->paused, 1);
  EXPECT_EQ(w.game->gameRunning, 0);
  EXPECT_TRUE(ui::gScreenManager().interfaceExists());
  EXPECT_EQ(world::gDungeonRegistry().current(), nullptr);
  EXPECT_EQ(app::gObjectLists().firstList(), nullptr);
}

TEST(GameStart, ALightingModelTheRendererCannotRunIsReplacedByZero) {
  StartWorld w;
  core::gConfig().setConfigInt(cfg::kLightingModel, 2);
  // The bits stand for the models the renderer can run: 0b1001 has bits 0 and 3 set, so 0 and 3
  // are possible and 2 is not. The start asks for 2, is refused, asks for 0 and stores that in the
  // config.
  w.renderer.lightingModels = 0b1001;
  w.game->startLocalGame();
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kLightingModel), 0);
  EXPECT_TRUE(w.traced("supportsLightingModel 2"));
  EXPECT_TRUE(w.traced("supportsLightingModel 0"));
  EXPECT_EQ(std::count(w.trace.begin(), w.trace.end(), "applyDisplaySettings"), 1);

  // The second world installs its own clock and renderer over those of the first. Its renderer
  // accepts model 3, so the setting stays and model 0 is not asked about.
  StartWorld w2;
  core::gConfig().setConfigInt(cfg::kLightingModel, 3);
  w2.game->startLocalGame();
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kLightingModel), 3);
  EXPECT_FALSE(w2.traced("supportsLightingModel 0"));
}

TEST(GameStart, ANetworkJoinIsNotedAndTheGameStartsHere) {
  StartWorld w;
  // The join key leads to one log line and nothing more. The start key changes the argument of
  // createLocalServer from 1, as in the attract mode test, to 0; a local client is created in
  // either case.
  core::gConfig().setConfigInt(cfg::kAutoJoinNetworkGame, 1);
  core::gConfig().setConfigInt(cfg::kAutoStartNetworkGame, 1);
  ASSERT_TRUE(w.game->startLocalGame());
  const auto lines = w.logLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "autoJoinNetworkGame ignored: no network transport"), 1);
  EXPECT_TRUE(w.traced("createLocalServer 0")) << "a network server asked for by autoStartNetworkGame";
  EXPECT_TRUE(w.traced("createLocalClient 0"));
  EXPECT_FALSE(w.traced("pushScreen 11"));
  EXPECT_NE(flow::gLocalClient, nullptr);
  EXPECT_EQ(w.game->gameRunning, 1);
}

TEST(GameStart, ASecondStartEmptiesTheFirstGameAndSeedsEveryChannelAgain) {
  StartWorld w;
  core::gConfig().setConfigInt(cfg::kAttractMode, 1);
  // The step is 0 here, so each channel of the first start gets the seed 100 and each of the
  // second 900. The differing seeds tell the two sets of lines in the log apart.
  w.ticks.tickCount = 100;
  ASSERT_TRUE(w.game->startLocalGame());
  units::Unit& wolf = app_test::TableUnits::make(0);
  // Being in a dungeon decides how the reset treats the player's unit: this one is not let go on
  // its own but disappears when the table is emptied.
  wolf.spawn.dungeonIndex = 0;
  w.game->playerUnits[0] = 0;
  // One number is drawn from Combat so that its count is above 0. The 0 checked after the second
  // start then shows that seeding also resets the count.
  core::gRandomChannels().randomUniform(core::kRandomCombat);

  w.ticks.tickCount = 900;
  w.trace.clear();
  ASSERT_TRUE(w.game->startLocalGame());
  for (const char* call : {"shutdownClient", "destroyLocalServer", "destroyScreens", "clearUnitTable", "clearMessages",
                           "clearNotices", "clearHelpTexts", "createScreens", "enterLocaleByName mainmenu"}) {
    EXPECT_TRUE(w.traced(call)) << call;
  }
  EXPECT_FALSE(w.traced("releaseUnit 0")) << "the player's unit belonged to a dungeon";
  EXPECT_EQ(units::gUnitTable().count(), 0u);
  EXPECT_EQ(w.game->playerUnits[0], -1);
  const auto& instances = world::gDungeonRegistry().instances;
  // Emptied places in the table may remain as null, so only instances that exist are counted. A
  // second one would mean that the first game's locale had survived.
  EXPECT_EQ(std::count_if(instances.items, instances.items + instances.count, [](auto* i) { return i != nullptr; }), 1);
  EXPECT_NE(world::gDungeonRegistry().current(), nullptr) << "a fresh instance of the locale";
  const auto& locales = world::gDungeonRegistry().locales;
  EXPECT_EQ(std::count_if(locales.items, locales.items + locales.count,
                          [](const world::LocaleRecord* l) { return l->name == u"mainmenu"; }),
            1)
      << "the reset emptied the declarations before dungeon.txt was read again";
  const auto lines = w.logLines();
  // The log holds the lines of both starts, but those of the first carry 100, so each line with
  // 900 must occur once.
  for (const auto& line : seedLines(900, 0)) EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
  for (uint32_t channel = 0; channel < 10; ++channel) {
    const core::RandomChannel* c = core::gRandomChannels().channelRecord(channel);
    EXPECT_EQ(c->seed, 900u);
    // Since the seeding only the menu hall was built: its doorway's chance
    // and its floor's tones draw on Terrain, nothing on the other channels.
    if (channel == core::kRandomTerrain) {
      EXPECT_GT(c->drawCount, 1u);
    } else {
      EXPECT_EQ(c->drawCount, 0u) << channel;
    }
  }
}

TEST(GameReset, EmptiesEveryGlobal) {
  StartWorld w;
  GameClient& g = *w.game;
  units::Unit& player = app_test::TableUnits::make(0);
  // Set by hand in place of a real start, because the reset empties the game's globals only while
  // a game is running.
  g.gameRunning = 1;
  g.playerUnits[0] = 0;
  // Slot 3 names a unit that is not in the table. It must be set to -1 like the slot with the real
  // unit.
  g.playerUnits[3] = 9;
  g.selectedUnit = g.pendingItem = g.hoverUnit = g.highlightUnit = 0;
  // The table deletes its units during the reset, so this pointer has to become null or it would
  // point to a unit that is gone.
  g.selectedUnitObject = &player;
  g.arrivalDelay = 3.0f;
  g.requestRoomChange(1, 2, 3);
  // Both are made by the create functions, so the reset is the one to destroy them.
  flow::createLocalServer(1);
  flow::createLocalClient(false);
  ui::gScreenManager().createScreens();
  ui::gScreenManager().pushScreen(3);
  world::startDungeonRegistry();
  // Makes sure that the declarations were read; without any, the zero counts checked at the end
  // would prove nothing.
  ASSERT_GT(world::gDungeonRegistry().locales.count, 0u);
  world::enterLocaleByName(u"town");
  // Asking for a wall construction loads the table, so that its loaded flag has something to fall
  // back from.
  world::getWallConstruction(0);
  auto& lists = app::gObjectLists();
  lists.createObjectLists();
  // The list takes over both objects; the test does not delete them and learns of their end from
  // the trace.
  lists.appendObject(new RecordedObject("first"));
  lists.appendObject(new RecordedObject("second"));
  // One action waits in the immediate queue and one group in the deferred one, as the reset has to
  // empty each of the two.
  core::gDeferredConsoleActions().queueImmediateAction(core::kDeferredScreenshot);
  core::gDeferredConsoleActions().queueDeferredGroup(std::make_unique<core::DeferredActionGroup>());
  core::gRandomChannels().initRandomChannel(core::kRandomItems, 77, 0, 0);
  units::gNoiseList().count = 4;
  w.trace.clear();

  EXPECT_TRUE(g.resetGame());
  // Every global is emptied once; the orders that matter: the screens go
  // before the unit table they point into, the player's unit is let go
  // before the table is emptied, the client before the server, and the
  // listed objects in their list's order.
  for (const char* call : {"shutdownClient",
                           "destroyLocalServer",
                           "destroyScreens",
                           "releaseUnit 0",
                           "releaseWeatherEffects",
                           "onGameResetLevelKinds",
                           "releaseScreenManagerSound",
                           "clearUnitTable",
                           "clearPropModelRegistry",
                           "deleted first",
                           "deleted second",
                           "clearMessages",
                           "clearNotices",
                           "clearVisualManager",
                           "resetScripts",
                           "clearNoiseList",
                           "clearHelpTexts",
                           "resetEffectPool",
                           "resetVisualSystem",
                           "selectBackgroundSounds -1 1 -1 0",
                           "clearSoundSets",
                           "clearParticlePool",
                           "clearDecorMeshCache",
                           "releaseUiSounds",
                           "resetSoundManager 0",
                           "shutdownSoundManager"}) {
    // Exactly one of each: a second call would mean that a subsystem was emptied twice in one
    // reset.
    EXPECT_EQ(std::count(w.trace.begin(), w.trace.end(), call), 1) << call;
  }
  EXPECT_TRUE(w.inOrder({"destroyScreens", "clearUnitTable"}));
  EXPECT_TRUE(w.inOrder({"releaseUnit 0", "clearUnitTable"}));
  EXPECT_TRUE(w.inOrder({"shutdownClient", "destroyLocalServer"}));
  EXPECT_TRUE(w.inOrder({"deleted first", "deleted second"}));

  EXPECT_EQ(g.gameRunning, 0);
  // The flag must not stay raised, since the same client goes on to start the next game.
  EXPECT_EQ(g.shuttingDown, 0);
  EXPECT_FLOAT_EQ(g.arrivalDelay, 0.0f);
  EXPECT_EQ(g.roomChangeRequested, 0);
  for (int32_t id : {g.roomChangeFrom, g.roomChangeTo, g.roomChangePortal}) EXPECT_EQ(id, -1);
  for (int32_t id : g.playerUnits) EXPECT_EQ(id, -1);
  for (int32_t id : {g.selectedUnit, g.pendingItem, g.hoverUnit, g.highlightUnit}) EXPECT_EQ(id, -1);
  EXPECT_EQ(g.selectedUnitObject, nullptr);
  EXPECT_EQ(flow::gLocalClient, nullptr);
  EXPECT_EQ(flow::gLocalServer, nullptr);
  EXPECT_FALSE(ui::gScreenManager().interfaceExists());
  EXPECT_FALSE(ui::gScreenManager().isScreenOpen(3));
  const auto& registry = world::gDungeonRegistry();
  EXPECT_EQ(registry.instances.count, 0u);
  EXPECT_EQ(registry.currentIndex, -1);
  // The counts are unsigned and cannot cancel each other out, so a sum of 0 means that each of the
  // four tables is empty.
  EXPECT_EQ(registry.locales.count + registry.zones.count + registry.areas.count + registry.cultures.count, 0u);
  EXPECT_EQ(world::gWallConstructionTable().loaded, 0) << "walls.txt is read again in the next game";
  EXPECT_EQ(units::gUnitTable().count(), 0u);
  EXPECT_EQ(lists.firstList(), nullptr);
  EXPECT_EQ(lists.secondList(), nullptr);
  EXPECT_EQ(core::gDeferredConsoleActions().immediateCount(), 0u);
  EXPECT_EQ(core::gDeferredConsoleActions().groupCount(), 0u);
  EXPECT_EQ(core::gRandomChannels().channelRecord(core::kRandomItems)->seeded, 0);
  EXPECT_EQ(units::gNoiseList().count, 0u);
}

TEST(GameReset, WithoutARunningGameOnlyTheClientServerAndRoomChangeGo) {
  StartWorld w;
  GameClient& g = *w.game;
  flow::LocalClient client;
  flow::LocalServer server;
  flow::gLocalClient = &client;  // objects the reset did not create are let go, not deleted
  flow::gLocalServer = &server;
  // Unlike in the test above, gameRunning is still 0 here, so these ids must outlast the reset,
  // while the room change and the arrival delay are cleared regardless.
  g.playerUnits[0] = 4;
  g.hoverUnit = 2;
  g.arrivalDelay = 1.0f;
  g.requestRoomChange(1, 2, 3);
  ui::gScreenManager().createScreens();
  w.trace.clear();
  EXPECT_TRUE(g.resetGame());
  // The whole trace is compared: two calls and no others, so neither the screens nor the unit
  // table nor the sound were touched.
  EXPECT_EQ(w.trace, (std::vector<std::string>{"shutdownClient", "destroyLocalServer"}));
  EXPECT_EQ(flow::gLocalClient, nullptr);
  EXPECT_EQ(flow::gLocalServer, nullptr);
  EXPECT_EQ(g.roomChangeRequested, 0);
  EXPECT_EQ(g.roomChangeTo, -1);
  EXPECT_FLOAT_EQ(g.arrivalDelay, 0.0f);
  EXPECT_EQ(g.playerUnits[0], 4);
  EXPECT_EQ(g.hoverUnit, 2);
  EXPECT_TRUE(ui::gScreenManager().interfaceExists());
  EXPECT_EQ(g.shuttingDown, 0);
}

TEST(ObjectLists, CreatedByStartOwningTheirObjectsEmptiedAndFreedByReset) {
  AppWorld w;
  app::ObjectListPair lists;
  // This object lives on the stack. A list that took it would later delete it, so it also shows
  // that an append before the lists exist leaves ownership with the caller.
  RecordedObject outside("outside");
  lists.appendObject(&outside);  // no lists yet: not taken
  lists.clearObjectLists();
  EXPECT_EQ(lists.firstList(), nullptr);
  // Updating without lists counts as success, so the caller need not know whether a game has
  // created them.
  EXPECT_TRUE(lists.updateObjectLists(0.5f));

  lists.createObjectLists();
  ASSERT_NE(lists.firstList(), nullptr);
  EXPECT_EQ(lists.firstList()->growBy, 16u);
  EXPECT_EQ(lists.secondList()->count, 0u);
  for (const char* name : {"a", "b", "c"}) lists.appendObject(new RecordedObject(name));
  EXPECT_EQ(lists.firstList()->count, 3u);
  EXPECT_EQ(lists.secondList()->count, 0u) << "appends go to the first list";
  w.trace.clear();
  // Clearing deletes the objects from front to back but keeps both lists, so appending goes on
  // working; freeing, further down, deletes the objects and the lists and leaves null pointers.
  lists.clearObjectLists();
  EXPECT_EQ(w.trace, (std::vector<std::string>{"deleted a", "deleted b", "deleted c"}));
  ASSERT_NE(lists.firstList(), nullptr) << "cleared, not freed";
  EXPECT_EQ(lists.firstList()->count, 0u);

  lists.appendObject(new RecordedObject("d"));
  w.trace.clear();
  lists.freeObjectLists();
  EXPECT_EQ(w.trace, std::vector<std::string>{"deleted d"});
  EXPECT_EQ(lists.firstList(), nullptr);
  EXPECT_EQ(lists.secondList(), nullptr);
  w.trace.clear();
}

namespace {

// The player asked for at the start arrives at the next pump, takes player
// slot 0 and is set up; a reset then takes it away with the table.
TEST(GameStart, ThePlayersUnitArrivesAtTheNextPumpAndIsSetUp) {
  StartWorld w;
  // The sample database's warrior, a player kind.
  const database::UnitTypeRecord* warrior = database::gDatabase().unitTypeById(app::kWarriorClass);
  ASSERT_NE(warrior, nullptr);
  ASSERT_EQ(warrior->baseunittype, database::UnitKind::kPlayer);
  // The start only sends the request for the player. The unit is created when the messages are
  // pumped, so code that runs between the two must cope with slot 0 holding -1.
  ASSERT_TRUE(w.game->startLocalGame());
  EXPECT_EQ(w.game->playerUnits[0], -1) << "asked for, not yet there";

  w.trace.clear();
  // The pump carries the request to the server and its answer back to the client. Creating the
  // unit fills slot 0, and the set-up gives it the chosen name and the starting items in the same
  // call.
  w.game->pumpSessionMessages();
  const units::Unit* player = w.game->localPlayerUnit();
  ASSERT_NE(player, nullptr);
  EXPECT_STREQ(player->className(), "PlayerUnit");
  EXPECT_EQ(player->spawn.unitTypeId, app::kWarriorClass);
  EXPECT_EQ(player->displayName, u"noplayer") << "set up with the chosen name";
  EXPECT_TRUE(std::any_of(w.trace.begin(), w.trace.end(), [](const std::string& t) {
    return t.rfind("requestItemForUnit", 0) == 0;
  })) << "and the starting items";

  // The id is kept because the reset sets the slot to -1, and the table is then asked for the unit
  // by this id.
  const int32_t id = w.game->playerUnits[0];
  ASSERT_TRUE(w.game->resetGame());
  EXPECT_EQ(units::gUnitTable().unitAt(id), nullptr);
  database::gDatabase().freeDatabase();
}

TEST(GameClient, ADeletedUnitLeavesEveryReferenceOfTheClient) {
  StartWorld w;
  GameClient& g = *w.game;
  app_test::TableUnits::make(4);
  g.playerUnits[2] = 4;
  // Selecting sets the pointer as well as the id, so the deletion has to clear both; the other
  // references are plain ids and are written directly.
  g.selectUnit(4);
  g.pendingItem = g.hoverUnit = g.highlightUnit = g.petUnit = 4;
  // The argument is a unit id, not a slot number: unit 4 sits in slot 2, and the answer is yes
  // because some slot holds its id.
  EXPECT_TRUE(units::unitServices().isPlayerSlot(4));
  // The references are cleared within this call, without a pump in between, so there is no moment
  // afterwards in which the client still names the deleted unit.
  EXPECT_TRUE(units::gUnitTable().deleteUnitNow(4, false));
  for (int32_t id : {g.playerUnits[2], g.selectedUnit, g.pendingItem, g.hoverUnit, g.highlightUnit, g.petUnit}) {
    EXPECT_EQ(id, -1);
  }
  EXPECT_EQ(g.selectedUnitObject, nullptr);
  EXPECT_FALSE(units::unitServices().isPlayerSlot(4));
  // The units read the client's flag through their services. It is set back to 0 so that the world
  // is taken down as after the other tests.
  g.shuttingDown = 1;
  EXPECT_TRUE(units::unitServices().shuttingDown());
  g.shuttingDown = 0;
}

}  // namespace
