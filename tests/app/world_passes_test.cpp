// The per-frame world passes over a small world of rooms, a portal and units:
// who thinks and who is counted as attacking, which pairs collide, when the
// ambient sounds are checked, what the cursor picks (through the portal too),
// the aiming mark's state, the cursor icons, and dropping the held item.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/game_client.h"
#include "core/format_string.h"
#include "tests/app/app_world.h"
#include "world/rooms/room.h"

using app::GameClient;
using app_test::AppWorld;
using app_test::RecordingRenderer;

namespace {

namespace d3dx = platform::d3dx;

struct FailingUnit : units::Unit {
  bool updateUnit() override {
    units::Unit::updateUnit();
    return false;
  }
};

// Room 0 (the player's) and room 1 beyond it, both 20 x 5 x 20 in their own
// coordinates; portal 0 joins room 0's far wall (z = 20) to room 1's near
// wall (z = 0). Units 0..9 exist, unit 0 is the player at (5, 0, 2).
struct PassWorld : AppWorld {
  RecordingRenderer renderer;
  world::DungeonInstance* instance = nullptr;
  app_test::TableUnits units;
  flow::LocalClient client;
  flow::LocalServer server;
  GameClient game;

  PassWorld() {
    flow::gLocalServer = &server;
    render::gRenderer = &renderer;
    auto owned = std::make_unique<world::DungeonInstance>();
    instance = owned.get();
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(owned.release());
    for (int id = 0; id < 2; ++id) {
      auto* room = new world::Room(-1, id);
      room->plan.box.max = {20.0f, 5.0f, 20.0f};
      instance->storeRoom(room);
    }
    auto portal = std::make_unique<world::Portal>();
    portal->sides[0].roomId = 0;
    d3dx::matrixTranslation(d3dx::asMatrix(&portal->sides[0].toFarRoom.m[0][0]), 0.0f, 0.0f, -20.0f);
    portal->sides[1].roomId = 1;
    d3dx::matrixTranslation(d3dx::asMatrix(&portal->sides[1].toFarRoom.m[0][0]), 0.0f, 0.0f, 20.0f);
    instance->portals.push_back(std::move(portal));
    room(0).portalIds = {0};
    for (int i = 0; i < 10; ++i) {
      app_test::TableUnits::make(i).spawn.position.x = 5.0f;
    }
    units[0].spawn.position.z = 2.0f;
    units[0].spawn.roomIndex = 0;
    units[0].motion.height = 1.7f;
    units[0].motion.halfHeight = 0.2f;
    game.playerUnits[0] = 0;
    flow::gLocalClient = &client;
    // The pick ray runs from (5, 1, 0) along +z.
    d3dx::matrixTranslation(&renderer.viewMatrix, -5.0f, -1.0f, 0.0f);
    trace.clear();
  }
  world::Room& room(int id) { return *instance->rooms[id]; }
  // Puts a unit into a room at z on the ray's line.
  void place(int id, int roomId, float z) {
    units[id].spawn.roomIndex = roomId;
    units[id].spawn.position.z = z;
    room(roomId).unitIds.push_back(id);
  }
};

std::vector<std::string> withPrefix(const std::vector<std::string>& trace, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& t : trace) {
    if (t.rfind(prefix, 0) == 0) out.push_back(t);
  }
  return out;
}

}  // namespace

TEST(WorldPasses, ThinkCountsThePlayersAttackersAndRunsAiForNonPlayerUnits) {
  PassWorld w;
  auto& u = w.units;
  u[0].engagedCount = 7;  // last frame's count goes
  for (int id : {1, 2, 6}) u[id].ai.aiState = units::kAiEngage;
  u[1].spawn.targetUnitId = 0;
  u[2].spawn.targetUnitId = 0;
  u[6].spawn.targetUnitId = 99;  // names no unit
  u[3].ai.aiState = units::kAiEngage;
  u[3].spawn.targetUnitId = 4;
  u[4].ai.aiState = units::kAiEngage;  // no target
  u[5].ai.aiState = 3;                 // not engaging
  u[5].spawn.targetUnitId = 0;
  w.game.playerUnits[1] = 6;  // a player-side unit thinks for itself
  w.instance->activeUnitIds = {0, 1, 2, 3, 4, 5, 6, 50};
  w.game.thinkUnits();
  EXPECT_EQ(u[0].engagedCount, 2u);
  EXPECT_EQ(u[4].engagedCount, 1u) << "other targets are counted too";
  const std::vector<std::string> expected = {"loadUnitResources 0", "loadUnitResources 1", "updateUnitAi 1",
                                             "loadUnitResources 2", "updateUnitAi 2",      "loadUnitResources 3",
                                             "updateUnitAi 3",      "loadUnitResources 4", "updateUnitAi 4",
                                             "loadUnitResources 5", "updateUnitAi 5",      "loadUnitResources 6"};
  EXPECT_EQ(w.trace, expected);
  // The player's count of attackers goes to the server as message 104.
  ASSERT_EQ(w.server.queue().count, 1u);
  const flow::GameMessage sent(w.server.queue().items[0]);
  EXPECT_EQ(sent.type(), 104);
  EXPECT_EQ(sent.word(16), 0u);
  EXPECT_EQ(sent.word(20), 2u);

  // Without the player nothing is reported and every active unit thinks.
  w.trace.clear();
  w.game.playerUnits[0] = -1;
  w.instance->activeUnitIds = {0, 1};
  w.game.thinkUnits();
  EXPECT_EQ(w.trace, (std::vector<std::string>{"loadUnitResources 0", "updateUnitAi 0", "loadUnitResources 1",
                                               "updateUnitAi 1"}));
  EXPECT_EQ(w.server.queue().count, 1u) << "no second report";
}

TEST(WorldPasses, UpdateStopsAtTheFirstFailure) {
  PassWorld w;
  app_test::TableUnits::make(10, new FailingUnit());
  w.instance->activeUnitIds = {0, 10, 1};
  w.game.updateUnits();
  // Unit 1 is never updated: its vitals are not ticked.
  EXPECT_TRUE(std::find(w.trace.begin(), w.trace.end(), "tickVitalsAndEffects 10") != w.trace.end());
  EXPECT_TRUE(std::find(w.trace.begin(), w.trace.end(), "tickVitalsAndEffects 1") == w.trace.end());
  EXPECT_EQ(w.boxTexts(), std::vector<std::string>{"Update unit failed"});
}

TEST(WorldPasses, EveryPairOfDifferentActiveUnitsCollidesOnceAndFixedObjectsKeepStill) {
  PassWorld w;
  // Units 0..3 in room 0, apart now but all from one point a tick ago and
  // each at its own speed: every pair that is tested touches, and tells
  // both units of the impact, first unit first.
  w.game.step = 0.05f;
  for (int id = 0; id < 4; ++id) {
    units::Unit& u = w.units[id];
    u.spawn.roomIndex = 0;
    u.spawn.position = {2.0f + 4.0f * static_cast<float>(id), 1.0f, 10.0f};
    u.aiExtra.previousPosition = {5.0f, 1.0f, 10.0f};
    u.spawn.velocity = {100.0f * static_cast<float>(id + 1), 0.0f, 0.0f};
    u.motion.mass = 1.0f;
    u.motion.radius = 0.5f;
    u.motion.height = 2.0f;
  }
  // Unit 1 is listed twice: its pair with itself is left out; 99 names no unit.
  w.instance->activeUnitIds = {0, 1, 2, 1, 99, 3};
  w.game.collideAllUnitPairs();
  std::vector<std::string> pairs;
  for (const std::string& t : withPrefix(w.trace, "onImpact ")) {
    int a = -1, b = -1;
    if (std::sscanf(t.c_str(), "onImpact %d %d", &a, &b) == 2 && a < b)
      pairs.push_back(std::to_string(a) + " " + std::to_string(b));
  }
  const std::vector<std::string> expected = {"0 1", "0 2", "0 1", "0 3", "1 2", "1 3", "1 2", "2 3", "1 3"};
  EXPECT_EQ(pairs, expected);

  // Everyone starts below the floor: the environment lifts all but the fixed one.
  w.units[2].flags.isStatic = 1;
  w.instance->activeUnitIds = {0, 1, 2, 3};
  for (int id = 0; id < 4; ++id) {
    w.units[id].spawn.roomIndex = 0;
    w.units[id].spawn.position.y = -1.0f;
  }
  w.game.collideAllWithEnvironment();
  // The box bounces a point past its floor back in by a fifth of the overshoot.
  EXPECT_FLOAT_EQ(w.units[0].spawn.position.y, 1.2f * 0.2f + 0.2f) << "the player's half height is its margin";
  EXPECT_FLOAT_EQ(w.units[1].spawn.position.y, 0.2f);
  EXPECT_FLOAT_EQ(w.units[2].spawn.position.y, -1.0f);
  EXPECT_FLOAT_EQ(w.units[3].spawn.position.y, 0.2f);

  // No current instance: no pass does anything.
  w.trace.clear();
  world::gDungeonRegistry().currentIndex = -1;
  w.game.thinkUnits();
  w.game.updateUnits();
  w.game.collideAllUnitPairs();
  w.game.collideAllWithEnvironment();
  w.game.stopFarUnitAudibles();
  EXPECT_TRUE(w.trace.empty());
}

TEST(WorldPasses, AmbientSoundsAreCheckedEveryQuarterSecondInThePlayersRoomAndBeyondItsPortals) {
  PassWorld w;
  auto& u = w.units;
  auto fixedWithSound = [&](int id, int roomId) {
    u[id].flags.isStatic = 1;
    u[id].flags.worldSoundCheck = 1;
    w.place(id, roomId, 10.0f);
  };
  fixedWithSound(1, 0);
  u[2].flags.isStatic = 1;  // no sound
  w.place(2, 0, 10.0f);
  u[3].flags.worldSoundCheck = 1;  // not a fixed object
  w.place(3, 0, 10.0f);
  fixedWithSound(4, 1);
  // Room 2 behind an internal portal, room 3 behind a sealed one.
  for (int id : {2, 3}) {
    w.instance->storeRoom(new world::Room(-1, id));
    auto portal = std::make_unique<world::Portal>();
    portal->sides[0].roomId = 0;
    portal->sides[1].roomId = id;
    portal->internal = id == 2;
    portal->sealed = id == 3;
    w.instance->portals.push_back(std::move(portal));
    w.room(0).portalIds.push_back(id - 1);
  }
  fixedWithSound(5, 2);
  fixedWithSound(6, 3);
  const std::vector<std::string> checked = {"updateUnitAmbientAudible 1 0", "updateUnitAmbientAudible 4 0",
                                            "updateUnitAmbientAudible 6 0"};

  // Frames of 0.1 s: the countdown runs out on the first and the fourth.
  w.game.frameDelta = 0.1f;
  std::vector<int> frames;
  for (int frame = 1; frame <= 7; ++frame) {
    w.trace.clear();
    w.game.stopFarUnitAudibles();
    if (!w.trace.empty()) {
      EXPECT_EQ(w.trace, checked) << frame;
      frames.push_back(frame);
    }
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 4, 7}));
  EXPECT_NEAR(w.game.audibleCheckCountdown, 0.25f, 1e-6);

  // While paused the frame time is 0: the check never comes round.
  w.game.frameDelta = 0.0f;
  w.trace.clear();
  for (int frame = 0; frame < 20; ++frame) w.game.stopFarUnitAudibles();
  EXPECT_TRUE(w.trace.empty());
}

TEST(WorldPasses, AimingMarkSwitchesDepthCullingAndWireframeOffAndBack) {
  struct Case {
    int32_t cull;
    bool wireframe;
    std::vector<std::string> expected;
  } cases[] = {
      {0, false, {"setDepthEnabled 0", "drawAimingMark", "setDepthEnabled 1"}},
      {1,
       true,
       {"setDepthEnabled 0", "setCullMode 0", "setWireframe 0", "drawAimingMark", "setDepthEnabled 1", "setCullMode 1",
        "setWireframe 1"}},
      {2, false, {"setDepthEnabled 0", "setCullMode 0", "drawAimingMark", "setDepthEnabled 1", "setCullMode 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cull);
    PassWorld w;
    w.renderer.cullMode = c.cull;
    w.renderer.wireframe = c.wireframe ? 1 : 0;
    w.game.drawAimingMarkPass();
    EXPECT_EQ(w.trace, c.expected);
    EXPECT_EQ(w.renderer.cullMode, c.cull);
    EXPECT_EQ(w.renderer.wireframe, c.wireframe ? 1 : 0);
  }
  PassWorld w;
  w.game.preenMode = 1;
  w.game.drawAimingMarkPass();
  EXPECT_TRUE(w.trace.empty()) << "not in the preen view";
  ui::gScreenManager().createScreens();
  ui::gScreenManager().pushScreen(0);
  w.trace.clear();
  w.game.preenMode = 0;
  w.game.drawAimingMarkPass();
  EXPECT_TRUE(w.trace.empty()) << "not behind a front-end screen";
}

TEST(WorldPasses, HoverPickTakesTheNearestCandidateOfThePlayersRoom) {
  struct Case {
    const char* name;
    std::function<void(PassWorld&)> setup;
    int32_t hover;
    float hitZ = 0.0f;
  } cases[] = {
      {"the nearer of two",
       [](PassWorld& w) {
         w.place(1, 0, 8.0f);
         w.place(2, 0, 4.0f);
       },
       2, 3.5f},
      {"a tie keeps the earlier",
       [](PassWorld& w) {
         w.place(1, 0, 6.0f);
         w.place(2, 0, 6.0f);
       },
       1, 5.5f},
      {"distance 0 is never picked",
       [](PassWorld& w) {
         w.place(1, 0, 0.0f);
         w.units[1].spawn.position.y = 1.0f;  // exactly at the ray's origin
         w.place(2, 0, 9.0f);
       },
       2, 8.5f},
      {"shelves, hidden, unpickable and dead units are passed over",
       [](PassWorld& w) {
         for (int id = 1; id <= 5; ++id) w.place(id, 0, 3.0f + id);
         w.units[1].baseKind = units::kShelfKind;
         w.units[2].ai.aiState = units::kAiStateHidden;
         w.units[3].cursorTarget = 0;
         w.units[4].lifeState = units::kLifeDead;
       },
       5, 7.5f},
      {"shelves are picked in the editor start",
       [](PassWorld& w) {
         w.place(1, 0, 4.0f);
         w.units[1].baseKind = units::kShelfKind;
         core::gConfig().setConfigInt(cfg::kEditorModeStart, 1);
       },
       1, 3.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassWorld w;
    w.room(0).unitIds.push_back(0);  // the player is hit first and never counts
    c.setup(w);
    w.game.pickHoverTarget();
    EXPECT_EQ(w.game.hoverUnit, c.hover);
    EXPECT_EQ(w.game.highlightUnit, c.hover);
    EXPECT_EQ(w.game.cursorRoom, 0);
    EXPECT_FLOAT_EQ(w.game.cursorPoint[0], 5.0f);
    EXPECT_FLOAT_EQ(w.game.cursorPoint[1], 1.0f);
    EXPECT_FLOAT_EQ(w.game.cursorPoint[2], c.hitZ);
  }
}

TEST(WorldPasses, HoverPickLooksThroughOpenPortalsAndOtherwiseHitsTheRoom) {
  {
    SCOPED_TRACE("a unit beyond the portal");
    PassWorld w;
    w.place(5, 1, 6.0f);  // z 26 seen from the player's room
    w.place(6, 1, 12.0f);
    w.game.pickHoverTarget();
    EXPECT_EQ(w.game.hoverUnit, 5);
    EXPECT_EQ(w.game.highlightUnit, 5);
    EXPECT_EQ(w.game.cursorRoom, 1);
    EXPECT_FLOAT_EQ(w.game.cursorPoint[2], 5.5f) << "the hit point in the far room's own coordinates";
  }
  {
    SCOPED_TRACE("an empty far room takes the cursor point");
    PassWorld w;
    w.game.pickHoverTarget();
    EXPECT_EQ(w.game.hoverUnit, -1);
    EXPECT_EQ(w.game.cursorRoom, 1);
    EXPECT_FLOAT_EQ(w.game.cursorPoint[2], 20.0f) << "where the ray leaves room 1, at its far wall";
    EXPECT_EQ(ui::gHudScreen().hoverName, u"");
  }
  {
    SCOPED_TRACE("a sealed portal hides the far room");
    PassWorld w;
    w.place(5, 1, 6.0f);
    w.instance->portals[0]->sealed = true;
    w.game.hoverUnit = 3;
    w.game.pickHoverTarget();
    EXPECT_EQ(w.game.hoverUnit, -1);
    EXPECT_EQ(w.game.highlightUnit, -1);
    EXPECT_EQ(w.game.cursorRoom, 0);
    EXPECT_FLOAT_EQ(w.game.cursorPoint[2], 20.0f) << "where the ray leaves the player's room";
    EXPECT_EQ(w.trace, (std::vector<std::string>{"showHoverTargetName ", "showHoverTargetHealth 0"}));
  }
  {
    SCOPED_TRACE("without a current instance nothing changes");
    PassWorld w;
    world::gDungeonRegistry().currentIndex = -1;
    w.game.hoverUnit = 3;
    w.game.pickHoverTarget();
    EXPECT_EQ(w.game.hoverUnit, 3);
    EXPECT_TRUE(w.trace.empty());
  }
}

TEST(WorldPasses, HoverPickShowsTheNameWhenSelectableAndTheHealthOfLivingKinds) {
  struct Case {
    bool selectable;
    bool editor;
    int32_t lifeKind;
    float life, maxLife;
    std::u16string name;
    float health;
  } cases[] = {
      {true, false, 2, 30.0f, 60.0f, u"Grey Wolf", 0.5f},
      {true, false, 3, 10.0f, 40.0f, u"Grey Wolf", 0.25f},
      {false, false, 2, 30.0f, 60.0f, u"", 0.5f},
      {false, true, 1, 30.0f, 60.0f, u"Grey Wolf (Editor Only) ()", 0.0f},
      {true, false, 2, 30.0f, 0.0f, u"Grey Wolf", 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lifeKind);
    PassWorld w;
    w.place(1, 0, 5.0f);
    auto& wolf = w.units[1];
    wolf.displayName = u"Grey Wolf";
    wolf.flags.selectable = c.selectable;
    ui::editorMode = c.editor;
    wolf.unitClass = c.lifeKind;
    wolf.current.health = c.life;
    wolf.current.healthMax = c.maxLife;
    w.game.pickHoverTarget();
    EXPECT_EQ(w.game.hoverUnit, 1);
    EXPECT_EQ(ui::gHudScreen().hoverName, c.name);
    EXPECT_FLOAT_EQ(ui::gHudScreen().hoverHealth, c.health);
  }
}

namespace {

// A window whose client area starts at (10, 20) on the screen.
struct OffsetWindow : render::WindowQueries {
  bool getCursorPos(render::CursorPoint* p) override {
    *p = cursor;
    return true;
  }
  bool screenToClient(void*, render::CursorPoint* p) override {
    p->x -= 10;
    p->y -= 20;
    return true;
  }
};

}  // namespace

TEST(WorldPasses, CursorIconsSitBesideThePointerAndStayOnScreen) {
  PassWorld w;
  OffsetWindow window;
  window.cursor = {100, 200};
  render::installWindowQueries(&window);
  w.game.noDropCursor = 1;
  w.game.identifyCursor = 1;
  w.game.pendingItem = 7;
  w.game.drawCursor();
  ASSERT_EQ(withPrefix(w.trace, "acquireTexture").size(), 3u);
  const auto noDrop = w.game.noDropCursorTexture, identify = w.game.identifyCursorTexture;
  const auto icon = w.units[7].item.iconTexture;
  EXPECT_EQ(w.trace[0], "acquireTexture ui-nodrop.tex " + std::to_string(noDrop));
  const std::vector<std::string> quads = {"drawScreenQuad (92 224 116 256) " + std::to_string(noDrop),
                                          "drawScreenQuad (120 184 144 216) " + std::to_string(identify),
                                          "drawScreenQuad (116 216 164 264) " + std::to_string(icon)};
  EXPECT_EQ(withPrefix(w.trace, "drawScreenQuad"), quads);

  // Acquired once; the window's client area and the screen height move the pointer.
  w.trace.clear();
  core::gConfig().setConfigInt(cfg::kWindow, 1);
  w.renderer.screenHeightOffset = 5;
  w.game.drawCursor();
  EXPECT_TRUE(withPrefix(w.trace, "acquireTexture").empty());
  EXPECT_EQ(withPrefix(w.trace, "drawScreenQuad")[0], "drawScreenQuad (82 199 106 231) " + std::to_string(noDrop));

  // Near the bottom right corner the item's icon moves in to 2 pixels inside.
  w.trace.clear();
  core::gConfig().setConfigInt(cfg::kWindow, 0);
  w.renderer.screenHeightOffset = 0;
  w.game.noDropCursor = 0;
  w.game.identifyCursor = 0;
  window.cursor = {1250, 940};
  w.game.drawCursor();
  EXPECT_EQ(w.trace, std::vector<std::string>{"drawScreenQuad (1230 910 1278 958) " + std::to_string(icon)});

  // An item id that names no unit shows nothing.
  w.trace.clear();
  w.game.pendingItem = 77;
  w.game.drawCursor();
  EXPECT_TRUE(w.trace.empty());
  render::installWindowQueries(nullptr);
}

TEST(WorldPasses, DroppingTheHeldItemPutsItInFrontOfThePlayerInsideTheRoom) {
  struct Case {
    const char* name;
    core::Vector3 position;
    core::Vector3 rotation;  // facing +z, -x and up
    float drop[3];
  } cases[] = {
      {"in front", {5.0f, 1.0f, 2.0f}, {0.0f, 0.0f, 0.0f}, {5.0f, 1.0f, 3.5f}},
      {"past the far wall", {5.0f, 0.0f, 19.0f}, {0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 19.95f}},
      {"past the near wall", {1.0f, 0.0f, 5.0f}, {0.0f, -1.5707964f, 0.0f}, {0.05f, 0.0f, 5.0f}},
      {"up is not limited", {5.0f, 4.5f, 5.0f}, {1.5707964f, 0.0f, 0.0f}, {5.0f, 6.0f, 5.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassWorld w;
    auto& player = w.units[0];
    player.spawn.position = c.position;
    player.setUnitRotation(c.rotation);
    w.game.pendingItem = 7;
    core::gRandomChannels().initRandomChannel(core::kRandomUnit, 4242, 0, 0);
    core::RandomChannels expected;
    expected.initRandomChannel(core::kRandomUnit, 4242, 0, 0);
    float d[3];
    expected.randomDirectionXZ(d, core::kRandomUnit);
    const float rotation = expected.randomFloat(core::kRandomUnit, -3.14159265f, 3.14159265f);
    w.trace.clear();
    w.game.dropPendingItem();

    EXPECT_EQ(w.trace, (std::vector<std::string>{"playUnitAudible 7 3 1"}));
    // The drop asks the server to move the item into the player's room.
    ASSERT_EQ(w.server.queue().count, 1u);
    const flow::GameMessage sent(w.server.queue().items[0]);
    EXPECT_EQ(sent.type(), 80);
    EXPECT_EQ(sent.word(16), 7u);
    EXPECT_EQ(sent.word(20), 0u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(sent.f32(28 + 4 * i), c.drop[i]) << i;
    EXPECT_EQ(sent.f32(40), 0.0f);
    EXPECT_FLOAT_EQ(sent.f32(44), rotation);
    EXPECT_EQ(sent.f32(48), 0.0f);
    EXPECT_FLOAT_EQ(w.units[7].spawn.velocity.x, 0.3f * d[0]);
    EXPECT_FLOAT_EQ(w.units[7].spawn.velocity.y, 2.5f);
    EXPECT_FLOAT_EQ(w.units[7].spawn.velocity.z, 0.3f * d[2]);
    EXPECT_EQ(w.game.pendingItem, -1);
  }

  // The attract game, an empty cursor and a player without a room drop nothing.
  PassWorld w;
  w.game.pendingItem = 7;
  core::gConfig().setConfigInt(cfg::kAttractMode, 1);
  w.game.dropPendingItem();
  core::gConfig().setConfigInt(cfg::kAttractMode, 0);
  w.units[0].spawn.roomIndex = 9;
  w.game.dropPendingItem();
  EXPECT_EQ(w.game.pendingItem, 7) << "still on the cursor";
  w.units[0].spawn.roomIndex = 0;
  w.game.pendingItem = -1;
  w.game.dropPendingItem();
  EXPECT_TRUE(w.trace.empty());
}

TEST(WorldPasses, RayPickOfAKindAndThePreenCamera) {
  PassWorld w;
  w.instance->unitIds = {0, 1, 2, 3, 4};
  for (int id = 1; id <= 4; ++id) w.units[id].spawn.position.z = 12.0f - id;
  w.units[1].baseKind = 5;
  w.units[2].baseKind = 6;
  w.units[3].baseKind = 5;
  w.units[4].baseKind = 5;
  w.units[4].spawn.position.x = 50.0f;  // off the ray
  for (int id = 1; id <= 4; ++id) {     // at the ray's height, with their world boxes
    core::Vector3 at = w.units[id].spawn.position;
    at.y = 1.0f;
    w.units[id].setUnitPosition(at);
  }
  const float origin[3] = {5.0f, 1.0f, 0.0f}, direction[3] = {0.0f, 0.0f, 1.0f};
  int32_t id = 0;
  w.game.pickUnitAlongRay(&id, origin, direction, 5);
  EXPECT_EQ(id, 3);
  w.game.pickUnitAlongRay(&id, origin, direction, -1);
  EXPECT_EQ(id, 3) << "the player, nearer still, is never the result";
  w.game.pickUnitAlongRay(&id, origin, direction, 7);
  EXPECT_EQ(id, -1);

  // The preen camera turns by pi/8 a second and wraps past a full turn.
  w.game.preenAngle = 6.2f;
  w.game.step = 1.0f;
  w.game.updatePreenCamera();
  EXPECT_NEAR(w.game.preenAngle, 6.2f + 0.3926991f - 2.0f * 3.14159265f, 1e-5);
  d3dx::Matrix turn;
  d3dx::matrixRotationY(&turn, w.game.preenAngle);
  const d3dx::Vector3 offset{1.9f, 1.5f, 1.9f};
  d3dx::Vector3 eye;
  d3dx::vec3TransformCoord(&eye, &offset, &turn);
  eye.x += 5.0f;
  eye.z += 2.0f;
  d3dx::Vector3 inView, at{5.0f, 0.0f, 2.0f};
  d3dx::vec3TransformCoord(&inView, &eye, &w.renderer.viewMatrix);
  EXPECT_NEAR(d3dx::vec3Length(&inView), 0.0f, 1e-5) << "the eye is the view's origin";
  d3dx::vec3TransformCoord(&inView, &at, &w.renderer.viewMatrix);
  EXPECT_NEAR(inView.x, 0.0f, 1e-5);
  EXPECT_NEAR(inView.y, 0.0f, 1e-5);
  EXPECT_GT(inView.z, 0.0f) << "looking at the player";
}
