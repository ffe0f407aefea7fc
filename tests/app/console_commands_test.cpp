// The program's console command table as start-up fills it, and the
// commands' effects on the client, the configuration and the messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/console_command_table.h"
#include "app/game_client.h"
#include "app/player_console_commands.h"
#include "audio/sound_manager.h"
#include "audio/volume_console_commands.h"
#include "core/config_console_commands.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/console_commands.h"
#include "core/console_deferred.h"
#include "core/debug_stats.h"
#include "flow/game_message.h"
#include "flow/local_client.h"
#include "flow/local_server.h"
#include "flow/message_clock.h"
#include "flow/message_console_commands.h"
#include "flow/weather_clock.h"
#include "flow/weather_console_commands.h"
#include "platform/system/utf8.h"
#include "render/renderer_console_commands.h"
#include "tests/app/app_world.h"
#include "ui/screen_console_commands.h"
#include "ui/screen_manager.h"
#include "units/command_history.h"
#include "units/unit.h"
#include "units/unit_client_slots.h"
#include "units/unit_table.h"
#include "world/console/room_console_commands.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace {

using app::GameClient;
using core::gConfig;

constexpr uint32_t N = 0, I = 1, F = 2, S = 3;

// Names are kept narrow here, while the program's table holds UTF-16 names that are converted to
// UTF-8 before the comparison. The position in kTable is part of what is checked, so a new command
// needs its row at the matching place.
struct Row {
  const char* name;
  std::vector<uint32_t> params;
};

// The table in its fixed order with each command's parameter codes.
const std::vector<Row> kTable = {
    {"doConsole", {N}},
    {"doForward", {N}},
    {"doBack", {N}},
    {"doTurnLeft", {N}},
    {"doTurnRight", {N}},
    {"doPanUp", {N}},
    {"doPanDown", {N}},
    {"doPanLeft", {N}},
    {"doPanRight", {N}},
    {"bind", {S, S, S, I}},
    {"doDisplayCharacter", {N}},
    {"doDisplayJournal", {N}},
    {"doDisplayQuests", {N}},
    {"doDisplayInventory", {N}},
    {"doDisplayTalents", {N}},
    {"doDisplayMastery", {N}},
    {"doDisplayMap", {N}},
    {"doDisplayOptions", {N}},
    {"doDisplayStats", {I}},
    {"doDisplayDebugPlacement", {N}},
    {"doDisplayDebugUnitEditor", {N}},
    {"doDisplayHUD", {N}},
    {"setIntConfig", {S, I}},
    {"flipIntConfig", {S}},
    {"god", {I}},
    {"pause", {N}},
    {"clip", {I}},
    {"cull", {N}},
    {"setUIMode", {S}},
    {"wireframe", {N}},
    {"allowMouseLook", {I}},
    {"reloadMaterials", {N}},
    {"cameraLimit", {I}},
    {"deleteSelectedUnit", {N}},
    {"doSelectUnit", {N}},
    {"doMoveTo", {N}},
    {"showBoundingBox", {N}},
    {"debugPoint", {F, F, F}},
    {"clearDebugPoints", {N}},
    {"changeLighting", {N}},
    {"portaldebug", {N}},
    {"changeGlare", {I}},
    {"changeGray", {I}},
    {"cycleAnimation", {N}},
    {"toggleBump", {N}},
    {"reloadShaders", {N}},
    {"changeLightPass", {I}},
    {"changeShadowPass", {I}},
    {"doThrow", {N}},
    {"doSwapHandsBack", {N}},
    {"dumpMemory", {N}},
    {"setRes", {I, I}},
    {"setFogColor", {F, F, F}},
    {"setFogMultiplier", {F}},
    {"setRoomColor", {F, F, F}},
    {"giveGold", {I}},
    {"selectInventoryItem", {I}},
    {"doPreenMode", {N}},
    {"doScrollInventory", {N}},
    {"dump", {N}},
    {"reloadParticles", {N}},
    {"killaiunits", {N}},
    {"destroyAllUnits", {N}},
    {"runPerf", {I}},
    {"setGamma", {I}},
    {"setSound", {I}},
    {"setMusic", {I}},
    {"doChangePostProcess", {I}},
    {"restore3rdCamera", {N}},
    {"restore1stCamera", {N}},
    {"playerAct", {I, I}},
    {"doNorth", {N}},
    {"doSouth", {N}},
    {"doEast", {N}},
    {"doWest", {N}},
    {"doIngameOptions", {N}},
    {"saveGame", {S}},
    {"loadGame", {S}},
    {"crash", {N}},
    {"map", {N}},
    {"date", {N}},
    {"weather", {N}},
    {"maptest", {I}},
    {"timeMultiplier", {F}},
    {"giveXP", {I}},
    {"stackDump", {N}},
    {"consumeHealth", {N}},
    {"consumeMana", {N}},
    {"cameraRotate", {I}},
    {"zoomCamera", {I}},
    {"displayChat", {N}},
    {"doRunWalk", {N}},
};

// Walks both tables in step, so a command in the wrong place fails just as a missing one does. The
// ASSERT checks leave this helper only; the calling test carries on after them.
void expectTheTable() {
  const auto table = core::programConsoleCommands();
  ASSERT_EQ(table.size(), kTable.size());
  for (size_t i = 0; i < kTable.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(platform::utf16ToUtf8(table[i].name), kTable[i].name);
    const uint32_t count = core::countDeclaredParams(table[i].paramTypes);
    // A row of just N has a list of length 1 although it declares no parameter, so its first code
    // is compared with 0 and the length comparison is kept for rows with real parameters, such as
    // bind with its four codes S, S, S, I.
    if (kTable[i].params == std::vector<uint32_t>{N}) {
      EXPECT_EQ(table[i].paramTypes[0], 0u);
    } else {
      // This has to stop on a mismatch, because the loop after it indexes both lists up to count.
      ASSERT_EQ(count, kTable[i].params.size());
      for (uint32_t p = 0; p < count; ++p) EXPECT_EQ(table[i].paramTypes[p], kTable[i].params[p]);
    }
    EXPECT_NE(table[i].handler, nullptr);
  }
}

// The table must come out the same however the eight owners are ordered, so a registration has to
// place its commands by a fixed position and not append them.
TEST(ConsoleCommandTable, HoldsTheNinetyTwoCommandsInOrderWhateverOrderTheOwnersStartIn) {
  app_test::AppWorld w;
  // Nothing has been registered by the test yet: this checks the table that linkSubsystems filled
  // when AppWorld was constructed.
  expectTheTable();
  void (*owners[])() = {ui::registerScreenConsoleCommands,    render::registerRendererConsoleCommands,
                        world::registerRoomConsoleCommands,   flow::registerMessageConsoleCommands,
                        flow::registerWeatherConsoleCommands, audio::registerVolumeConsoleCommands,
                        core::registerConfigConsoleCommands,  app::registerPlayerConsoleCommands};
  // A fixed seed makes a failing order come up again on the next run with the same standard
  // library.
  std::mt19937 shuffle(7);
  for (int round = 0; round < 3; ++round) {
    // Without emptying the table first, the entries left from start-up or the previous round would
    // satisfy the check even if an owner registered nothing.
    core::clearConsoleCommands();
    std::shuffle(std::begin(owners), std::end(owners), shuffle);
    for (auto owner : owners) owner();
    for (auto owner : owners) owner();  // a second start adds nothing
    expectTheTable();
  }
}

// A client, its message pair and a player unit, with the table installed.
struct ConsoleWorld : app_test::AppWorld {
  // Gives units by id from the global unit table; the object itself holds no units.
  app_test::TableUnits units;
  GameClient client;
  flow::LocalServer server;
  flow::LocalClient localClient;
  // The message clock is given the addresses of these three values, so they must stay alive until
  // the destructor takes the clock away again.
  int32_t sender = 0;
  float time = 0.0f;
  uint32_t frame = 0;

  // AppWorld's constructor has already linked the subsystems and started the trace. This one
  // points the global client, server and slots at the members, stores unit 2 and makes it the
  // first player unit. The trace is cleared last, so that calls recorded during set-up don't show
  // up in tests that compare the whole trace.
  ConsoleWorld() {
    app::gGameClient = &client;
    flow::gLocalServer = &server;
    flow::gLocalClient = &localClient;
    units::setUnitClientSlots(&localClient);
    flow::setMessageClock({&sender, &time, &frame});
    app_test::TableUnits::make(2);
    client.playerUnits[0] = 2;
    client.paused = 0;
    trace.clear();
  }
  // The body runs before the members are destroyed and before AppWorld unlinks the subsystems, so
  // the globals let go of client, server and clock values while these still exist. The registry is
  // cleared too, since some tests start by expecting that there is no instance.
  ~ConsoleWorld() override {
    flow::setMessageClock({});
    units::setUnitClientSlots(nullptr);
    flow::gLocalClient = nullptr;
    flow::gLocalServer = nullptr;
    app::gGameClient = nullptr;
    world::clearDungeonRegistry();
  }

  // A line that fails to execute is reported as a non-fatal failure with the console's own error
  // text. Callers can therefore ignore the result, and a bare run() still checks that the line is
  // accepted.
  bool run(const char16_t* line) {
    char16_t error[256];
    const bool ok = core::executeConsoleLine(line, error, 256);
    if (!ok) ADD_FAILURE() << platform::utf16ToUtf8(error);
    return ok;
  }
  // Reads the server's queue without emptying it, so the result holds the messages since the start
  // of the test and counts grow from one call to the next.
  std::vector<flow::GameMessage> sent() const {
    std::vector<flow::GameMessage> out;
    for (uint32_t i = 0; i < server.queue().count; ++i) out.emplace_back(server.queue().items[i]);
    return out;
  }
  // Fixed to unit 2, the one the constructor stores; it does not follow client.playerUnits, which
  // a test may set to -1.
  units::Unit& player() { return units[2]; }
  int config(uint32_t id) const { return gConfig().getConfigInt(id); }
};

// The commands treat values beyond their range differently: some wrap round, some stop at the
// limit. The groups below use separate settings, but within a group each line starts from the
// value the previous one left.
TEST(ConsoleCommands, StepsWrapAtTheirBounds) {
  ConsoleWorld w;
  core::gDebugStats().page = 0;
  // There are twelve pages, 0 to 11: one step back from 0 gives 11, and one step on from 11 gives
  // 0 again.
  w.run(u"doDisplayStats(-1)");
  EXPECT_EQ(core::gDebugStats().page, 11);
  w.run(u"doDisplayStats(1)");
  EXPECT_EQ(core::gDebugStats().page, 0);

  // The argument is a step and not the new value: 1 + 1 = 2 is past the top and becomes 0, then 0
  // + 1 = 1 is kept.
  gConfig().setConfigInt(cfg::kMaxLightPasses, 1);
  w.run(u"changeLightPass(1)");
  EXPECT_EQ(w.config(cfg::kMaxLightPasses), 0);
  w.run(u"changeLightPass(1)");
  EXPECT_EQ(w.config(cfg::kMaxLightPasses), 1);
  // No start value is needed here: from 0 the step gives -2 and from 1 it gives -1, and both are
  // below 0.
  w.run(u"changeShadowPass(-2)");
  EXPECT_EQ(w.config(cfg::kMaxShadowPasses), 1) << "below 0 becomes 1";
  w.run(u"doChangePostProcess(5)");
  EXPECT_EQ(w.config(cfg::kPostprocess), 0);

  // Read as unsigned, -1 is 4294967295, which the limit brings down to 16.
  w.run(u"setGamma(-1)");
  EXPECT_EQ(w.config(cfg::kGammaLevel), 16) << "taken as unsigned, at most 16";
  w.run(u"setGamma(3)");
  EXPECT_EQ(w.config(cfg::kGammaLevel), 3);

  // A level from 0 to 9 becomes level / 9, so 3 gives a third of full volume; 10 and -1 both end
  // at full volume. Both volumes are checked after each line to show that one command leaves the
  // other's volume alone. The order of the rows matters: setSound(-1) leaves the sound at 1, which
  // the setMusic rows then expect.
  struct VolumeCase {
    const char16_t* line;
    float sound, music;
  } volumes[] = {{u"setSound(3)", 3.0f / 9, 1.0f}, {u"setSound(10)", 1.0f, 1.0f},    {u"setSound(0)", 0.0f, 1.0f},
                 {u"setSound(-1)", 1.0f, 1.0f},    {u"setMusic(2)", 1.0f, 2.0f / 9}, {u"setMusic(9)", 1.0f, 1.0f}};
  for (const VolumeCase& v : volumes) {
    w.run(v.line);
    EXPECT_FLOAT_EQ(audio::gSoundManager().getSoundMasterVolume(), v.sound) << platform::utf16ToUtf8(v.line);
    EXPECT_FLOAT_EQ(audio::gSoundManager().getMusicMasterVolume(), v.music) << platform::utf16ToUtf8(v.line);
  }

  // A multiplier as close to 0 as 0.001 leaves time at its normal speed of 1, while 2.5 is taken
  // as it is.
  w.run(u"timeMultiplier(0.001)");
  EXPECT_FLOAT_EQ(flow::gWeatherClock().timeScale, 1.0f);
  w.run(u"timeMultiplier(2.5)");
  EXPECT_FLOAT_EQ(flow::gWeatherClock().timeScale, 2.5f);

  // Only the sign of the argument counts and the distance moves by one: -3 takes 10 to 9, and 0
  // counts as a step outwards, taking 9 back to 10.
  gConfig().setConfigInt(cfg::kDebugCameraDistance, 10);
  w.run(u"zoomCamera(-3)");
  EXPECT_EQ(w.config(cfg::kDebugCameraDistance), 9);
  w.run(u"zoomCamera(0)");
  EXPECT_EQ(w.config(cfg::kDebugCameraDistance), 10);
  w.run(u"restore1stCamera");
  EXPECT_EQ(w.config(cfg::kDebugCameraDistance), 0);
}

TEST(ConsoleCommands, ConfigurationKeysAndResolutions) {
  ConsoleWorld w;
  gConfig().setConfigInt(cfg::kWindow, 0);
  w.run(u"flipIntConfig(\"WINDOW\")");
  EXPECT_EQ(w.config(cfg::kWindow), 1) << "found in any letter case";
  w.run(u"flipIntConfig(\"Window\")");
  EXPECT_EQ(w.config(cfg::kWindow), 0);
  // The text is copied before the command runs, because the returned pointer may refer to storage
  // that a change would overwrite. A null result is treated as empty text here and in the
  // comparison below.
  const std::u16string before =
      gConfig().getConfigString(cfg::kServerIPAddress) ? gConfig().getConfigString(cfg::kServerIPAddress) : u"";
  w.run(u"flipIntConfig(\"ServerIPAddress\")");
  const char16_t* after = gConfig().getConfigString(cfg::kServerIPAddress);
  EXPECT_EQ(after ? std::u16string(after) : u"", before) << "a key that is not an integer is left alone";
  // An unknown key is no console error: run() would report a failure if the line were refused.
  w.run(u"flipIntConfig(\"noSuchKey\")");
  w.run(u"setIntConfig(\"cameralimit\", 7)");
  EXPECT_EQ(w.config(cfg::kCameraLimit), 7);
  // The argument is a switch, so 5 is stored as 1.
  w.run(u"clip(5)");
  EXPECT_EQ(w.config(cfg::kNoClipping), 1);
  w.run(u"clip(0)");
  EXPECT_EQ(w.config(cfg::kNoClipping), 0);

  gConfig().setConfigInt(cfg::kWidth, 1280);
  gConfig().setConfigInt(cfg::kHeight, 960);
  w.run(u"setRes(1280, 960)");
  EXPECT_EQ(w.boxTexts(), std::vector<std::string>{"Invalid resolution through console: 1280 x 960"});
  EXPECT_EQ(w.config(cfg::kWidth), 1280);
  // A space separates arguments as well as a comma does. The number of boxes staying at 1 shows
  // that this size was accepted without a message.
  w.run(u"setRes(800 600)");
  EXPECT_EQ(w.config(cfg::kWidth), 800);
  EXPECT_EQ(w.config(cfg::kHeight), 600);
  EXPECT_EQ(w.boxTexts().size(), 1u);
}

TEST(ConsoleCommands, TheCameraDistanceAndRotation) {
  ConsoleWorld w;
  w.client.cameraDistance = 60.0f;
  // The preen view goes with a distance below 0, and the distance stays between -600 and 60. The
  // nudge then adds 30, giving -570 with the view still on, and the step of 1000 would reach 430,
  // so it stops at 60 and switches the view off.
  w.run(u"doPreenMode");
  EXPECT_FLOAT_EQ(w.client.cameraDistance, -600.0f);
  EXPECT_EQ(w.client.preenMode, 1);
  app::nudgeCameraCloser();
  EXPECT_FLOAT_EQ(w.client.cameraDistance, -570.0f);
  EXPECT_EQ(w.client.preenMode, 1);
  app::stepCameraDistance(w.client, 1000.0f);
  EXPECT_FLOAT_EQ(w.client.cameraDistance, 60.0f);
  EXPECT_EQ(w.client.preenMode, 0);

  // In third person the command sets the two rotate settings, and in first person it sets pan
  // flags on the player's unit. Both places are reset at the start of each pass, so that the first
  // pass can't satisfy the checks of the second.
  for (int view : {1, 0}) {
    SCOPED_TRACE(view);
    gConfig().setConfigInt(cfg::k3rdPersonCamera, view);
    gConfig().setConfigInt(cfg::kCameraRotateLeft, 0);
    gConfig().setConfigInt(cfg::kCameraRotateRight, 0);
    w.player().intent.flags = 0;
    w.run(u"cameraRotate(0)");
    EXPECT_EQ(w.config(cfg::kCameraRotateLeft) + w.config(cfg::kCameraRotateRight), 0);
    EXPECT_EQ(w.player().intent.flags, 0);
    // One negative and one positive turn follow each other without a reset, so finding both marks
    // set shows that the second turn does not cancel the first. The sizes 2 and 4 make no
    // difference.
    w.run(u"cameraRotate(-2)");
    w.run(u"cameraRotate(4)");
    if (view) {
      EXPECT_EQ(w.config(cfg::kCameraRotateLeft), 1);
      EXPECT_EQ(w.config(cfg::kCameraRotateRight), 1);
      EXPECT_EQ(w.player().intent.flags, 0);
    } else {
      EXPECT_EQ(w.config(cfg::kCameraRotateLeft) + w.config(cfg::kCameraRotateRight), 0);
      EXPECT_EQ(w.player().intent.flags, 256 | 512) << "the first-person view pans";
    }
  }
}

// The parts show the order inside a movement command: player control is checked first, then the
// command is recorded, and only then are the instance and the unit needed.
TEST(ConsoleCommands, MovementNeedsPlayerControlAndMovesAndTurnsAnInstance) {
  ConsoleWorld w;
  // The history is global, and the check for exactly 4 entries needs it to start empty.
  units::clearCommandHistory();
  w.run(u"doForward");
  w.run(u"doTurnRight");
  w.run(u"doPanUp");
  w.run(u"doPanRight");
  EXPECT_EQ(w.player().intent.flags, 64 | 512) << "no instance: only the pans";
  EXPECT_EQ(units::gCommandHistory().next, 4u) << "every command is recorded";

  auto& registry = world::gDungeonRegistry();
  core::appendToPtrArray(registry.instances, new world::DungeonInstance());
  registry.currentIndex = 0;
  w.player().intent.flags = 0;
  // The flags are not reset between the lines, so each command has to add its own bit and keep
  // those already set; together they make 975.
  for (const char16_t* line : {u"doForward", u"doBack", u"doTurnLeft", u"doTurnRight", u"doPanUp", u"doPanDown",
                               u"doPanLeft", u"doPanRight"}) {
    w.run(line);
  }
  EXPECT_EQ(w.player().intent.flags, 1 | 2 | 4 | 8 | 64 | 128 | 256 | 512);

  w.player().intent.flags = 0;
  w.client.playerControl = 0;
  // The count is remembered so that the next two checks can measure against it: no entry is added
  // without control, and exactly one is added with control but no unit.
  const uint32_t recorded = units::gCommandHistory().next;
  w.run(u"doForward");
  w.run(u"doPanLeft");
  EXPECT_EQ(w.player().intent.flags, 0);
  EXPECT_EQ(units::gCommandHistory().next, recorded) << "nothing recorded without control";

  w.client.playerControl = 1;
  w.client.playerUnits[0] = -1;
  w.run(u"doForward");
  EXPECT_EQ(units::gCommandHistory().next, recorded + 1) << "recorded, with no unit to move";
}

TEST(ConsoleCommands, MessageCommandsSendTheirRecords) {
  ConsoleWorld w;
  auto& registry = world::gDungeonRegistry();
  core::appendToPtrArray(registry.instances, new world::DungeonInstance());
  core::appendToPtrArray(registry.instances, new world::DungeonInstance());
  registry.currentIndex = 1;
  // The message carries the state being asked for, the opposite of the present one: 1 while the
  // game runs and 0 while it is paused. The test changes client.paused itself between the two
  // lines.
  w.client.paused = 0;
  w.run(u"pause");
  w.client.paused = 1;
  w.run(u"pause");
  for (const char16_t* line : {u"doThrow", u"doSwapHandsBack", u"destroyAllUnits", u"consumeHealth", u"consumeMana"}) {
    w.run(line);
  }
  flow::castSelectedSkillCommand();
  // A payload sits at offset 16 and is read either as one byte or as an id, which the byte member
  // selects. Records without a payload are 16 bytes long and end where it would begin.
  struct Expected {
    uint8_t type, size;
    int32_t payload;  // -1: none
    bool byte;
  };
  // The rows follow the sending order: the two pauses, doThrow, doSwapHandsBack, destroyAllUnits,
  // consumeHealth, consumeMana and last the cast, which is called directly and not through a
  // console line.
  const Expected expected[] = {{37, 28, 1, true},   {37, 28, 0, true},  {50, 16, -1, false}, {51, 16, -1, false},
                               {119, 28, 1, false}, {84, 28, 1, false}, {85, 28, 1, false},  {52, 16, -1, false}};
  const auto sent = w.sent();
  ASSERT_EQ(sent.size(), std::size(expected));
  for (size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sent[i].type(), expected[i].type);
    EXPECT_EQ(sent[i].size(), expected[i].size);
    if (expected[i].payload < 0) continue;
    if (expected[i].byte) {
      EXPECT_EQ(sent[i].byte(16), expected[i].payload);
    } else {
      EXPECT_EQ(sent[i].id(16), expected[i].payload);
    }
  }

  // The server and its queue are still in place, so the unchanged count shows that the commands
  // give up because the local client is absent.
  flow::gLocalClient = nullptr;
  w.run(u"doThrow");
  w.run(u"pause");
  EXPECT_EQ(w.sent().size(), std::size(expected)) << "nothing without the local client";
}

// The first argument chooses what to use and the second asks for attacking in place. A held item
// comes before both, and nothing happens while the client is inactive.
TEST(ConsoleCommands, PlayerActDropsTheCursorItemOrUsesTheChosenSkill) {
  ConsoleWorld w;
  w.client.active = 1;
  // Any attack is set aside while an item is pending: the second argument below is 1, yet
  // attackInPlace stays 0 and one message of type 62 is sent. Setting the item to -1 later means
  // that none is held.
  w.client.pendingItem = 9;
  w.run(u"playerAct(0, 1)");
  ASSERT_EQ(w.sent().size(), 1u);
  EXPECT_EQ(w.sent()[0].type(), 62);
  EXPECT_EQ(w.player().flags.attackInPlace, 0) << "the drop replaces the attack";

  w.client.pendingItem = -1;
  w.trace.clear();
  w.run(u"playerAct(2, 1)");
  EXPECT_EQ(w.player().flags.attackInPlace, 1);
  // The whole trace is compared, so the order counts too: range and arc are looked up, the skill
  // is set as pending, its use is requested, and the sound follows when that fails. The pending
  // action must not stay behind afterwards.
  EXPECT_EQ(w.trace, (std::vector<std::string>{"findSkillRangeAndArc 313", "setUnitPendingSkill 313",
                                               "requestSkillUse 313", "playUiSound 3"}))
      << "no quick item is chosen: the invalid-attack sound";
  EXPECT_EQ(w.player().flags.actionPending, 0);

  // With a primary skill of 41, choice 0 requests that skill. The second argument of 0 also clears
  // the attackInPlace flag left by the line before.
  w.player().setPrimaryAttackSkill(41);
  w.trace.clear();
  w.run(u"playerAct(0, 0)");
  EXPECT_EQ(w.player().flags.attackInPlace, 0);
  EXPECT_EQ(w.trace.back(), "requestSkillUse 41");
  ASSERT_EQ(w.sent().size(), 2u);
  EXPECT_EQ(w.sent()[1].type(), 52) << "a spell is cast as the selected skill";

  // One check covers two refusals, as the trace is not cleared between choice 3 and the inactive
  // client.
  w.trace.clear();
  w.run(u"playerAct(3, 0)");
  w.client.active = 0;
  w.run(u"playerAct(0, 0)");
  EXPECT_TRUE(w.trace.empty()) << "another choice, or an inactive client, does nothing";
  EXPECT_EQ(w.sent().size(), 2u);
}

TEST(ConsoleCommands, ExperienceGoldAndAnimations) {
  ConsoleWorld w;
  // Zero and negative amounts must not reach the experience code at all, which the empty trace
  // shows.
  w.run(u"giveXP(0)");
  w.run(u"giveXP(-5)");
  EXPECT_TRUE(w.trace.empty());
  w.run(u"giveXP(25)");
  EXPECT_EQ(w.trace, std::vector<std::string>{"addExperience unit=2 points=25"});
  w.player().flags.hasInventory = 1;  // gold is kept only by units with an inventory
  w.run(u"giveGold(30)");
  EXPECT_EQ(w.player().gold, 30u);

  auto& a = w.player().animation;
  // The first call switches the override on at variant 1, eight more reach variant 9, and the
  // tenth switches it off instead of going on to 10.
  w.run(u"cycleAnimation");
  EXPECT_EQ(a.overrideOn, 1);
  EXPECT_EQ(a.overrideVariant, 1);
  for (int i = 0; i < 8; ++i) w.run(u"cycleAnimation");
  EXPECT_EQ(a.overrideVariant, 9);
  w.run(u"cycleAnimation");
  EXPECT_EQ(a.overrideOn, 0);
}

TEST(ConsoleCommands, MaptestShootsAfterItsFrames) {
  ConsoleWorld w;
  auto& deferred = core::gDeferredConsoleActions();
  // The queue is global, so groups left by an earlier test would upset the counts below.
  deferred.clearDeferredConsoleActions();
  w.run(u"maptest(0)");
  w.run(u"maptest(3)");
  ASSERT_EQ(deferred.groupCount(), 2u);
  // Each maptest line queues its own group; the first holds three actions whose kinds are 0, 1 and
  // 2 in that order.
  ASSERT_EQ(deferred.group(0)->actions.size(), 3u);
  for (uint8_t k = 0; k < 3; ++k) EXPECT_EQ(deferred.group(0)->actions[k].kind, k);
  std::vector<size_t> refreshedAt;
  for (size_t frame = 1; frame <= 4; ++frame) {
    // Clearing the trace for each frame ties a refresh to the run that caused it. The two
    // refreshes come in runs 1 and 3, and both groups are gone by the end of the fourth.
    w.trace.clear();
    deferred.runDeferredActions();
    for (const std::string& t : w.trace) {
      if (t == "refreshWorldMapTexture") refreshedAt.push_back(frame);
    }
  }
  EXPECT_EQ(refreshedAt, (std::vector<size_t>{1, 3}));
  EXPECT_EQ(deferred.groupCount(), 0u);
}

}  // namespace

namespace {

TEST(ConsoleCommands, DumpAndTheRoomColoursActOnThePlayersRoom) {
  ConsoleWorld w;
  // Without a current instance both commands must return quietly, so this has to come before the
  // instance is stored.
  w.run(u"dump");
  w.run(u"setFogMultiplier(2)");  // no instance: nothing to act on
  EXPECT_TRUE(w.system.debugOutput.empty());

  auto instance = std::make_unique<world::DungeonInstance>();
  instance->storeRoom(new world::Room(-1, 5));
  // The instance owns the room through a smart pointer, so this plain pointer stays good after the
  // instance itself is handed to the registry.
  world::Room* room = instance->rooms[5].get();
  room->unitIds = {2, 3};
  world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(instance.release());
  // The player has to be placed in room 5, the one built above, for the commands to find it. The
  // room's list names units 2 and 3, so unit 3 must also be in the table before the dump runs.
  w.player().spawn.roomIndex = 5;
  w.player().typeName = u"Hero";
  units::Unit& goblin = app_test::TableUnits::make(3);
  goblin.typeName = u"Goblin";
  goblin.spawn.unitTypeId = 77;
  goblin.spawn.position = {1.5f, 2.0f, -3.25f};
  goblin.spawn.rotation = {0.0f, 1.0f, 0.0f};

  w.run(u"dump");
  // The two units are searched for separately, so their order in the output is left open. The
  // numbers are expected with six decimals, and 77 comes from the goblin's unitTypeId.
  const std::string out = platform::utf16ToUtf8(w.system.debugOutput);
  EXPECT_NE(out.find("place(\"Goblin\", floor, 1, vector(1.500000,2.000000,-3.250000,0), "
                     "vector(0.000000,1.000000,0.000000,0)); // dbid: 77, dbg unit id:3"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("place(\"Hero\""), std::string::npos) << out;

  w.run(u"setFogColor(0.5, 0.25, 1)");
  w.run(u"setFogMultiplier(2)");
  // The colour is given with spaces between its parts, unlike the fog colour two lines up.
  w.run(u"setRoomColor(1 0 0.5)");
  EXPECT_FLOAT_EQ(room->fogColor[0], 0.5f);
  EXPECT_FLOAT_EQ(room->fogColor[1], 0.25f);
  EXPECT_FLOAT_EQ(room->fogColor[2], 1.0f);
  EXPECT_FLOAT_EQ(room->fogMultiplier, 2.0f);
  EXPECT_FLOAT_EQ(room->roomColor[2], 0.5f);
}

}  // namespace

namespace {

TEST(ConsoleCommands, FixedReportsAndTheStackDump) {
  ConsoleWorld w;
  w.run(u"doDisplayOptions");
  w.run(u"dumpMemory");
  EXPECT_EQ(w.boxTexts(),
            (std::vector<std::string>{"Options go here!", "Only available when memory system is enabled"}));
  // These lines still pass through the parser, and run() reports any it refuses. Their lack of
  // effect shows in the unchanged box count, the empty message queue and the trace check further
  // down.
  for (const char16_t* empty : {u"deleteSelectedUnit", u"killaiunits", u"runPerf(3)", u"doNorth", u"doSouth", u"doEast",
                                u"doWest", u"displayChat"}) {
    w.run(empty);
  }
  EXPECT_EQ(w.boxTexts().size(), 2u) << "the empty commands parse and do nothing";
  EXPECT_TRUE(w.sent().empty());

  gConfig().setConfigInt(cfg::kPlayerRun, 0);
  w.run(u"doRunWalk");
  EXPECT_EQ(w.config(cfg::kPlayerRun), 1);
  // The full trace holds this single entry, so none of the ten commands run before doRunWalk
  // recorded a call.
  EXPECT_EQ(w.trace, std::vector<std::string>{"refreshRunWalkButton"});
  w.run(u"doRunWalk");
  EXPECT_EQ(w.config(cfg::kPlayerRun), 0);

  // Emptied first so that only the stack dump's own text is measured. The text depends on the
  // running program, so the test asks only that there is some and that it is at most 4095
  // characters long.
  w.system.debugOutput.clear();
  w.run(u"stackDump");
  EXPECT_FALSE(w.system.debugOutput.empty());
  EXPECT_LE(w.system.debugOutput.size(), 4095u);
}

}  // namespace
