#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "render/d3d9_renderer.h"
#include "render/light_set.h"
#include "world/drawing/room_draw.h"
#include "world/drawing/room_view.h"
#include "world/instances/dungeon_instance.h"
#include "world/seams/world_seams.h"
#include "world/seams/world_units.h"

namespace {

using world::DungeonInstance;
using world::Portal;
using world::Room;
using Trace = std::vector<std::string>;

// Two decimals hide rounding noise, so trace lines can be compared as exact text.
std::string f2(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

// Every draw and pass change the room drawing asks of the renderer, in order.
struct TraceRenderer : render::D3D9Renderer {
  Trace* trace = nullptr;
  bool failing = false;
  bool drawGeometryBatch(uint32_t kind, int32_t slot, int32_t firstVertex, int32_t, int32_t, int32_t,
                         render::TextureHandle texture, const float* m, const float*, const float*) override {
    // m[12] is the matrix's x translation, which tells a far room's batch (10.00) from the
    // player's own (0.00). Tests that hand the drawing a null transform still expect at=0.00, so a
    // matrix arrives here in that case too.
    trace->push_back("batch kind=" + std::to_string(kind) + " slot=" + std::to_string(slot) +
                     " first=" + std::to_string(firstVertex) + " tex=" + std::to_string(texture) + " at=" + f2(m[12]));
    return !failing;
  }
  void drawTexturedQuad(const float*, render::TextureHandle texture, const float* lo, const float* hi, const float*,
                        const float* normal, const float*, float, float) override {
    trace->push_back("quad tex=" + std::to_string(texture) + " x=" + f2(lo[0]) + ".." + f2(hi[0]) +
                     " nz=" + f2(normal[2]));
  }
  bool beginRoomPrepass() override { return note("prepass"); }
  bool restoreMainTarget() override { return note("restoreMainTarget"); }
  bool beginRoomMainPass() override { return note("mainPass"); }
  void beginDepthPrepass() override { note("depthPrepass"); }
  void beginColorPass() override { note("colorPass"); }
  void setDepthFunction(int32_t f) override { note("depthFunction " + std::to_string(f)); }
  void beginShadowReceivers() override { note("receivers"); }
  void endShadowReceivers() override { note("/receivers"); }
  void beginMinimapBlend() override { note("inset"); }
  int32_t endMinimapBlend() override { return note("/inset"); }
  // Returns true even while failing is set, so pass changes succeed and only geometry batches are
  // refused.
  bool note(const std::string& s) {
    trace->push_back(s);
    return true;
  }
};

// The plain data behind a unit handle. Its defaults describe a visible unit that is in no room,
// casts no shadow, carries no light and is drawn unblended.
struct DrawUnit {
  core::Vector3 position{0.0f, 0.0f, 0.0f};
  int32_t room = -1;
  bool hostile = false;
  bool seen = false;
  bool visible = true;
  bool blended = false;
  bool shadow = false;
  bool light = false;
  core::Color4 lightColour{0.0f, 0.0f, 0.0f, 0.0f};
  core::BoundingBox box{};
  int32_t baseKind = -1;
  int32_t type = -1;
  float lightRadius = 0.0f;
};

// Units as the drawing sees them; draws go to the trace.
struct DrawUnits : world::WorldUnits {
  std::map<int32_t, DrawUnit> units;
  Trace* trace = nullptr;
  std::vector<int32_t> lightsAdded;  // units whose lights a room took
  // The object registers itself as the global unit service and clears it on destruction, so only
  // one may be alive at a time.
  DrawUnits() { world::setWorldUnits(this); }
  ~DrawUnits() override { world::setWorldUnits(nullptr); }

  // A unit handle here is really the address of a DrawUnit in the map, so the cast holds only for
  // handles that came from unitAt. The map keeps its elements in place when others are added, so a
  // handle stays good while tests add units.
  static DrawUnit& of(const units::Unit& u) { return *reinterpret_cast<DrawUnit*>(const_cast<units::Unit*>(&u)); }
  // Looks the handle up by address, since a DrawUnit does not know its own id; -1 means it is not
  // in the map.
  int32_t idOf(const units::Unit& u) const {
    for (const auto& [id, unit] : units)
      if (&unit == &of(u)) return id;
    return -1;
  }
  units::Unit* unitAt(int32_t id) const override {
    // An id without a unit gives null, which is how the stale id in a grid cell is met.
    auto it = units.find(id);
    return it == units.end() ? nullptr : reinterpret_cast<units::Unit*>(const_cast<DrawUnit*>(&it->second));
  }
  int32_t roomOf(const units::Unit& u) const override { return of(u).room; }
  core::Vector3 position(const units::Unit& u) const override { return of(u).position; }
  core::BoundingBox worldBox(const units::Unit& u) const override { return of(u).box; }
  bool isHostileTo(const units::Unit& u, const units::Unit&) const override { return of(u).hostile; }
  bool unitSeen(const units::Unit& u) const override { return of(u).seen; }
  void setUnitSeen(units::Unit& u, bool s) override { of(u).seen = s; }
  void setUnitVisible(units::Unit& u, bool v) override { of(u).visible = v; }
  bool isUnitBlended(const units::Unit& u) const override { return of(u).blended; }
  bool unitHasShadow(const units::Unit& u) const override { return of(u).shadow; }
  bool carriesLight(const units::Unit& u) const override { return of(u).light; }
  core::Color4 lightBlock(const units::Unit& u) const override { return of(u).lightColour; }
  float lightRadius(const units::Unit& u) const override { return of(u).lightRadius; }
  void drawUnitModelInRoom(units::Unit& u, render::LightSet&, bool, const core::Matrix&) override {
    // Goes to its own list and not to the trace, so lights taken while gathering do not mix with
    // the draw order.
    lightsAdded.push_back(idOf(u));
  }
  void drawUnitInRoom(units::Unit& u, const float*, int32_t) override {
    trace->push_back("unit " + std::to_string(idOf(u)));
  }
  void drawUnitShadowInRoom(units::Unit& u, const float*, int32_t) override {
    trace->push_back("shadow " + std::to_string(idOf(u)));
  }
  int32_t unitKind(const units::Unit& u) const override { return of(u).baseKind; }
  int32_t unitTypeId(const units::Unit& u) const override { return of(u).type; }
};

struct DrawSeams : world::WorldSeams {
  // -1 means there is no player.
  int32_t player = -1;
  float frame = 0.0f;
  std::vector<std::string> sounds;
  std::vector<bool> prepass;
  // A marker that is no room type used here: while it stands, the ambient colour has not been
  // asked for.
  int32_t ambientType = -99;
  int32_t playerUnitId() const override { return player; }
  float frameTime() const override { return frame; }
  void setRoomPrepass(bool on) override { prepass.push_back(on); }
  void outdoorAmbientColor(int32_t type, int32_t climate, float out[4]) override {
    ambientType = type;
    // The base class still supplies the colour; the override only notes which room type was asked
    // about.
    WorldSeams::outdoorAmbientColor(type, climate, out);
  }
  Trace* trace = nullptr;
  void drawRoomEffect(int32_t effect, const world::PortalView&, const float*) override {
    trace->push_back("effect " + std::to_string(effect));
  }
  void selectBackgroundSounds(int32_t a, float wa, int32_t b, float wb) override {
    sounds.push_back(std::to_string(a) + "@" + f2(wa) + " " + std::to_string(b) + "@" + f2(wb));
  }
};

constexpr core::Matrix kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// A current instance with the player's room A (10 x 10 m, a 10 x 10 grid)
// and the rooms joined to it by portals in its east wall at x = 10.
class RoomDrawing : public testing::Test {
 protected:
  RoomDrawing() {
    instance = new DungeonInstance;
    // The registry takes the instance and is cleared in the destructor, so the fixture does not
    // delete it itself.
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(instance);
    world::setWorldSeams(&seams);
    units.trace = &trace;
    renderer.trace = &trace;
    seams.trace = &trace;
    render::gRenderer = &renderer;
    a = makeRoom(10, 10);
    // Unit 1 is the player, at the centre of A. Tests move the player by changing that unit's
    // position.
    seams.player = 1;
    unit(1, a->id(), {5.0f, 0.0f, 5.0f});
  }
  ~RoomDrawing() override {
    world::clearDungeonRegistry();
    render::gRenderer = nullptr;
    world::setWorldSeams(nullptr);
    // The configuration is global, so a value set in one test would carry over into the next. A
    // test that sets another key must add it here.
    for (int32_t key :
         {cfg::k3rdPersonCamera, cfg::kLightingModel, cfg::kMaxShadowPasses, cfg::kZOnlyPass, cfg::kLightCount}) {
      core::gConfig().resetConfigToDefault(key);
    }
  }

  // Makes a room of one-metre cells with its corner at the origin of its own frame. The cache id
  // and wall texture are derived from the room id, so a trace line shows which room it came from:
  // room 1 would give slot 101 and texture 31.
  Room* makeRoom(int32_t cellsX, int32_t cellsZ) {
    Room* room = instance->createRoom();
    room->plan.box = {{0.0f, 0.0f, 0.0f}, {float(cellsX), 3.0f, float(cellsZ)}};
    room->voxelCounts[0] = cellsX;
    room->voxelCounts[1] = cellsZ;
    room->voxels.resize(size_t(cellsX) * size_t(cellsZ));
    room->renderCacheId = int32_t(room->id()) + 100;
    room->plan.wallTexture = 30 + room->id();
    return room;
  }
  DrawUnit& unit(int32_t id, int32_t roomId, core::Vector3 at) {
    // Creates the unit or finds the existing one. A second call with the same id moves it and
    // keeps flags such as blended.
    DrawUnit& u = units.units[id];
    u.room = roomId;
    u.position = at;
    // The box is half a metre wide and stands on the floor from 0 to 2 metres, whatever the height
    // of the position.
    u.box = {{at.x - 0.25f, 0.0f, at.z - 0.25f}, {at.x + 0.25f, 2.0f, at.z + 0.25f}};
    return u;
  }
  void standIn(Room& room, int32_t id, int32_t x, int32_t z) {
    // Cells are numbered row by row, z times the width plus x, so (6, 6) in a grid 10 wide is cell
    // 66. The unit's position is not touched: gathering finds units by cell, so a test has to set
    // both.
    room.voxels[size_t(z) * size_t(room.voxelCounts[0]) + size_t(x)].units.push_back(id);
  }
  // A portal in A's east wall (x = 10, z 4..6, y 0..2) to a room placed at
  // x = 10 beyond it.
  Portal& join(Room& far, bool sealed = false) {
    const int32_t id = instance->createPortal();
    Portal& p = *instance->portalAt(id);
    p.sides[0].roomId = a->id();
    p.sides[1].roomId = far.id();
    p.sides[0].innerFace = {{10.0f, 0.0f, 4.0f}, {10.0f, 2.0f, 6.0f}};
    p.sides[0].outerFace = {{10.5f, 0.0f, 4.0f}, {10.5f, 2.0f, 6.0f}};
    // Each side's normal points into its own room: -x for A, whose east wall this is, and +x for
    // the far room.
    p.sides[0].wallNormal = {-1.0f, 0.0f, 0.0f};
    p.sides[0].wallDirection = {0.0f, 0.0f, 1.0f};
    p.sides[0].toFarRoom.m[3][0] = -10.0f;  // A's points into the far room
    p.sides[1].innerFace = {{0.0f, 0.0f, 4.0f}, {0.0f, 2.0f, 6.0f}};
    p.sides[1].wallNormal = {1.0f, 0.0f, 0.0f};
    p.sides[1].toFarRoom.m[3][0] = 10.0f;  // the far room's points into A
    p.sealed = sealed ? 1 : 0;
    // Both rooms list the same portal, so the far room also has a way back to A.
    a->portalIds.push_back(id);
    far.portalIds.push_back(id);
    return p;
  }
  // Six vertices, no first index and two triangles: one unindexed quad.
  void setRange(Room& room, uint32_t index, int32_t first) { room.drawRanges[index] = {first, 6, -1, 2}; }
  void gather() { world::updateRoomVisibility(*instance, *a, instance->visibleRooms, instance->activeUnitIds); }
  // Matches by prefix, so "unit 2" would also count "unit 20"; ids and first vertices in a test
  // must not begin with one another.
  size_t count(const std::string& prefix) const {
    return size_t(
        std::count_if(trace.begin(), trace.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
  }

  Trace trace;
  DrawSeams seams;
  DrawUnits units;
  TraceRenderer renderer;
  DungeonInstance* instance = nullptr;
  // Owned by the instance, like the other rooms.
  Room* a = nullptr;
};

TEST_F(RoomDrawing, ANewRoomFadesInLinearlyOverSevenSecondsOfFrameTime) {
  seams.frame = 0.5f;
  // viewTime is the fade time left, so the level is 1 - left / 7. After the first frame 6.5 s are
  // left and the level is 1/14.
  a->viewTime = 7.0f;
  std::vector<float> levels;
  for (int k = 0; k < 16; ++k) {
    gather();
    levels.push_back(a->lights->intensity);
  }
  // 0.5 s a frame: 1/14 of the way each frame.
  for (int k = 0; k < 13; ++k) EXPECT_NEAR(levels[size_t(k)], (k + 1) / 14.0f, 1e-5f) << k;
  EXPECT_NEAR(levels[13], levels[12], 1e-6f) << "the frame that runs out keeps the last level";
  // This frame starts with no time left, so the room is at its full level.
  EXPECT_EQ(levels[14], 1.0f);
  EXPECT_EQ(a->viewTime, 0.0f);

  // Paused, the client's frame time is 0 and the fade stands still.
  Room* b = makeRoom(4, 4);
  b->viewTime = 3.5f;
  seams.frame = 0.0f;
  world::gatherRoomView(*instance, *b, -1, kIdentity, false, false);
  EXPECT_EQ(b->viewTime, 3.5f);
  // Half of the seven seconds is left, so the level is 1 - 3.5 / 7.
  EXPECT_NEAR(b->lights->intensity, 0.5f, 1e-6f);
}

TEST_F(RoomDrawing, UnitsNearThePlayerAreGatheredOnceAndStaleIdsSkipped) {
  unit(2, a->id(), {6.0f, 0.0f, 6.0f});
  unit(3, a->id(), {2.0f, 0.0f, 2.0f}).blended = true;
  unit(4, a->id(), {3.0f, 0.0f, 3.0f}).shadow = true;
  standIn(*a, 2, 6, 6);
  standIn(*a, 2, 7, 6);  // a large unit in two cells
  // Cell 66 is (6, 6), where unit 2 is already listed, so its id now turns up three times in the
  // grid.
  a->voxels[66].secondUnits.push_back(2);
  standIn(*a, 99, 1, 1);  // names no unit
  standIn(*a, 3, 2, 2);
  standIn(*a, 4, 3, 3);
  standIn(*a, 1, 5, 5);
  gather();
  std::vector<int32_t> plain = a->unitViewList;
  std::sort(plain.begin(), plain.end());
  // The blended unit 3 is missing here because it is drawn as a sorted view instead. Unit 4 stays
  // in the list, as its shadow is a view added beside the plain draw.
  EXPECT_EQ(plain, (std::vector<int32_t>{1, 2, 4}));
  ASSERT_EQ(a->portalViews.size(), 2u);
  std::map<int32_t, int32_t> kinds;
  for (const auto& v : a->portalViews) kinds[v.unitId] = world::viewKind(v);
  EXPECT_EQ(kinds, (std::map<int32_t, int32_t>{{3, world::kViewModel}, {4, world::kViewShadow}}));
  // The frame's units: plain ones and blended models, not shadows.
  std::vector<int32_t> drawn = instance->activeUnitIds;
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(instance->visibleRooms, std::vector<int32_t>{a->id()});
}

TEST_F(RoomDrawing, OnlyTheCellsWithinTwentyOfThePlayerAreVisited) {
  Room* big = makeRoom(50, 50);
  unit(1, big->id(), {10.2f, 0.0f, 10.2f});  // cell 10, 10: the window is 0..30
  unit(5, big->id(), {30.0f, 0.0f, 30.0f});
  unit(6, big->id(), {31.0f, 0.0f, 10.0f});
  standIn(*big, 5, 30, 30);
  standIn(*big, 6, 31, 10);
  world::gatherRoomView(*instance, *big, -1, kIdentity, false, false);
  // The window is a square of cells, not a circle. Unit 5 is about 28 metres off on the diagonal
  // and is taken; unit 6 is 20.8 metres off along x and is not. The player has no cell entry in
  // this room, so it is not listed.
  EXPECT_EQ(big->unitViewList, std::vector<int32_t>{5});
}

TEST_F(RoomDrawing, ARoomWithoutAGridOrAPlayerGathersNothingAndDrawsNothing) {
  Room* bare = instance->createRoom();
  // The room lists the unit itself, but units are gathered from grid cells and this room has none.
  bare->unitIds = {1};
  world::gatherRoomView(*instance, *bare, -1, kIdentity, false, true);
  EXPECT_TRUE(bare->unitViewList.empty());

  seams.player = -1;
  instance->updateVisibleRooms();
  EXPECT_TRUE(instance->visibleRooms.empty());
  int32_t status = -1;
  instance->renderFrame(&status, 0);
  // The frame still completes and overwrites the -1 when there is nothing to draw.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count("batch"), 0u);
}

TEST_F(RoomDrawing, TheRoomBeyondAnOpenPortalIsGatheredAndDrawnThroughIt) {
  Room* b = makeRoom(10, 10);
  join(*b);
  setRange(*a, world::kFloorRange, 1);
  setRange(*b, world::kFloorRange, 2);
  // Positions are in the frame of the unit's own room: x = 3 in B is x = 13 seen from A.
  unit(7, b->id(), {3.0f, 0.0f, 5.0f});
  standIn(*b, 7, 3, 5);
  gather();
  EXPECT_EQ(instance->visibleRooms, (std::vector<int32_t>{a->id(), b->id()}));
  EXPECT_EQ(b->unitViewList, std::vector<int32_t>{7});
  // B lists the portal back to A, but it is not followed from there, or the two rooms would lead
  // to each other without end.
  EXPECT_TRUE(b->joinedPortalIds.empty()) << "one portal deep";
  world::drawPlayerRoom(*instance, *a);
  EXPECT_EQ(count("batch kind=0 slot=" + std::to_string(a->renderCacheId) + " first=1"), 1u);
  // B's floor is carried 10 m east into A's frame.
  EXPECT_EQ(count("batch kind=0 slot=" + std::to_string(b->renderCacheId) + " first=2 tex=-1 at=10.00"), 1u);
  EXPECT_EQ(count("unit 7"), 1u);
}

TEST_F(RoomDrawing, AJoinedPortalWhoseFarRoomIsGoneIsSkipped) {
  Room* b = makeRoom(10, 10);
  join(*b);
  setRange(*a, world::kFloorRange, 1);
  // The id is read first, because b must not be used once its slot is reset. The portal goes on
  // naming that id.
  const int32_t gone = b->id();
  instance->rooms[size_t(gone)].reset();
  gather();
  EXPECT_EQ(instance->visibleRooms, std::vector<int32_t>{a->id()});
  world::drawPlayerRoom(*instance, *a);
  EXPECT_EQ(count("batch"), 1u) << "the player's floor only";
}

TEST_F(RoomDrawing, ASealedPortalIsDrawnClosedWithTheWallTextureAndNeverThrough) {
  Room* b = makeRoom(10, 10);
  join(*b, true);  // its far side still names B: only the seal stops the drawing
  setRange(*b, world::kFloorRange, 2);
  unit(7, b->id(), {3.0f, 0.0f, 5.0f});
  standIn(*b, 7, 3, 5);
  gather();
  EXPECT_TRUE(b->unitViewList.empty());
  world::drawPlayerRoom(*instance, *a);
  // The closing quad lies on the outer face at x = 10.5, half a metre behind the inner one. The
  // wall's normal runs along x, so its z part is 0.
  EXPECT_EQ(count("quad tex=" + std::to_string(a->plan.wallTexture) + " x=10.50..10.50 nz=0.00"), 1u);
  EXPECT_EQ(count("batch kind=0 slot=" + std::to_string(b->renderCacheId)), 0u);
  EXPECT_EQ(count("unit 7"), 0u);
}

TEST_F(RoomDrawing, AHostileUnitBeyondAPortalShowsOnlyWhenTheOpeningRevealsIt) {
  Room* b = makeRoom(10, 10);
  join(*b);
  // The player at (5, 1, 5) in A looks through the opening at x = 10, z 4..6.
  units.units[1].position = {5.0f, 1.0f, 5.0f};
  // The sight line is followed in A's frame. The first unit is at (13, 5), so the line crosses x =
  // 10 at z = 5, inside the opening's 4 to 6. The second is at (11, 9), and the line from (5, 5)
  // crosses x = 10 at about z = 8.3, behind the wall.
  struct Case {
    const char* name;
    core::Vector3 at;
    bool hostile;
    bool visible;
  } cases[] = {
      {"in line with the opening", {3.0f, 0.0f, 5.0f}, true, true},
      {"behind the wall beside it", {1.0f, 0.0f, 9.0f}, true, false},
      {"friendly behind the wall", {1.0f, 0.0f, 9.0f}, false, true},
  };
  int32_t id = 10;
  for (const Case& c : cases) {
    DrawUnit& u = unit(id, b->id(), c.at);
    u.hostile = c.hostile;
    standIn(*b, id, int32_t(c.at.x), int32_t(c.at.z));
    gather();
    EXPECT_EQ(u.visible, c.visible) << c.name;
    // Only a hostile unit that the opening reveals is marked as seen; a friendly one stays visible
    // without the mark.
    EXPECT_EQ(u.seen, c.hostile && c.visible) << c.name;
    // Emptying the grid keeps this case's unit out of the next gathering.
    b->voxels.assign(b->voxels.size(), world::Voxel{});
    ++id;
  }
}

TEST_F(RoomDrawing, SurfacesDrawInTheirOrderAndTheCeilingOnlyInFirstPerson) {
  const uint32_t order[] = {world::kWallCapRange, world::kWallRange,        world::kCeilingRange,
                            world::kFloorRange,   world::kChannelWallRange, world::kChannelFloorRange};
  // Each range starts at ten times its own index, so the first vertex in a trace line names the
  // surface: first=30 is range 3.
  for (uint32_t r : order) setRange(*a, r, int32_t(r) * 10);
  a->plan.ceilingTexture = 44;
  for (int camera : {0, 1}) {
    core::gConfig().setConfigInt(cfg::k3rdPersonCamera, camera);
    trace.clear();
    ASSERT_TRUE(world::drawRoomSurfaces(*instance, *a, nullptr));
    Trace batches;  // without the slot, which is the room's throughout
    for (const auto& t : trace) {
      if (t.rfind("batch", 0) == 0) batches.push_back(t.substr(0, t.find(" slot")) + t.substr(t.find(" first")));
      // Matches the start and the end marker alike, so the expected list shows that the floor
      // alone is drawn as a shadow receiver.
      if (t.find("receivers") != std::string::npos) batches.push_back(t);
    }
    Trace expected = {"batch kind=0 first=60 tex=-1 at=0.00",
                      "batch kind=0 first=30 tex=" + std::to_string(a->plan.wallTexture) + " at=0.00"};
    if (camera == 0) expected.push_back("batch kind=0 first=40 tex=44 at=0.00");
    for (const char* s : {"receivers", "batch kind=0 first=20 tex=-1 at=0.00", "/receivers",
                          "batch kind=1 first=0 tex=-1 at=0.00", "batch kind=3 first=10 tex=-1 at=0.00"}) {
      expected.push_back(s);
    }
    EXPECT_EQ(batches, expected) << "3rdPersonCamera " << camera;
  }
  // Vertices without triangles make no draw (the device refuses a call of
  // no primitives), and are no failure.
  a->drawRanges[world::kWallRange] = {30, 6, 12, 0};
  trace.clear();
  ASSERT_TRUE(world::drawRoomSurfaces(*instance, *a, nullptr));
  EXPECT_EQ(count("batch kind=0 slot=" + std::to_string(a->renderCacheId) + " first=30"), 0u);
  EXPECT_EQ(count("batch kind=0 slot=" + std::to_string(a->renderCacheId) + " first=60"), 1u);
  setRange(*a, world::kWallRange, 30);
  // A failed wall ends the surfaces there.
  renderer.failing = true;
  trace.clear();
  EXPECT_FALSE(world::drawRoomSurfaces(*instance, *a, nullptr));
  // Every batch is refused now. The wall cap's failure is passed over and the wall's, the second
  // batch, stops the rest.
  EXPECT_EQ(count("batch"), 2u);
}

TEST_F(RoomDrawing, PassesFollowTheLightingConfiguration) {
  setRange(*a, world::kFloorRange, 1);
  struct Case {
    int model, shadows, zOnly;
    // Lighting model 1 alone brings extra passes: models 0 and 3 draw straight through although
    // both switches are on.
    Trace passes;
  } cases[] = {
      {0, 1, 1, {}},
      {3, 1, 1, {}},
      {1, 1, 0, {"prepass", "restoreMainTarget", "depthFunction 3", "depthFunction 3"}},
      {1, 0, 1, {"mainPass", "depthPrepass", "colorPass", "depthFunction 3"}},
  };
  for (const Case& c : cases) {
    core::gConfig().setConfigInt(cfg::kLightingModel, c.model);
    core::gConfig().setConfigInt(cfg::kMaxShadowPasses, c.shadows);
    core::gConfig().setConfigInt(cfg::kZOnlyPass, c.zOnly);
    trace.clear();
    seams.prepass.clear();
    world::drawPlayerRoom(*instance, *a);
    Trace passes;
    // The search leaves off the first letter of "pass", because the names spell it both ways, as
    // in prepass and mainPass.
    for (const auto& s : trace)
      if (s.find("ass") != std::string::npos || s.find("Target") != std::string::npos || s.rfind("depth", 0) == 0)
        passes.push_back(s);
    EXPECT_EQ(passes, c.passes) << c.model << c.shadows << c.zOnly;
    // The floor once per pass: shadow, depth, main.
    const size_t floors = 1 + size_t(c.model == 1 && c.shadows) + size_t(c.model == 1 && c.zOnly);
    EXPECT_EQ(count("batch"), floors) << c.model << c.shadows << c.zOnly;
    // The seam is told when the shadow pass starts and when it ends, so the flag does not stay on
    // for the main pass.
    const std::vector<bool> prepass = c.model == 1 && c.shadows ? std::vector<bool>{true, false} : std::vector<bool>{};
    EXPECT_EQ(seams.prepass, prepass);
  }
}

TEST_F(RoomDrawing, PortalViewsAreDrawnFarthestFirst) {
  renderer.viewMatrix = {};
  // An identity view puts the eye at the origin, so a unit's distance follows from its position
  // alone.
  renderer.viewMatrix.m[0][0] = renderer.viewMatrix.m[1][1] = renderer.viewMatrix.m[2][2] = 1.0f;
  renderer.viewMatrix.m[3][3] = 1.0f;
  for (int32_t id : {20, 21, 22}) {
    unit(id, a->id(), {float(id - 18), 0.0f, 1.0f}).blended = true;
    standIn(*a, id, id - 18, 1);
  }
  // Moves unit 21 from x = 3 to x = 9 while its cell stays the same. The order of ids no longer
  // matches the order of distances, and sorting by cell would give the wrong result too.
  unit(21, a->id(), {9.0f, 0.0f, 1.0f}).blended = true;  // the farthest
  gather();
  world::drawPlayerRoom(*instance, *a);
  Trace drawn;
  for (const auto& s : trace)
    if (s.rfind("unit", 0) == 0) drawn.push_back(s);
  EXPECT_EQ(drawn, (Trace{"unit 21", "unit 22", "unit 20"}));
}

TEST_F(RoomDrawing, TheBackgroundCrossfadesWithTheDistanceFromTheWayIn) {
  a->plan.musicSet = 4;
  a->plan.portalCentre = {10.0f, 0.0f, 5.0f};
  // The current set's weight is the distance from the portal's centre divided by 5 and capped at
  // 1; the previous set gets the rest. At x = 8 that is 2/5 = 0.40 against 0.60, and at x = -9 the
  // 19 metres are capped to 1.
  struct Case {
    int32_t previous;
    float x;
    const char* sounds;
  } cases[] = {
      {-1, 5.0f, "4@1.00 -1@0.00"},
      {6, 8.0f, "4@0.40 6@0.60"},   // 2 m in of a 5 m reach
      {6, -9.0f, "4@1.00 6@0.00"},  // beyond the reach
  };
  for (const Case& c : cases) {
    a->plan.previousSoundSet = c.previous;
    units.units[1].position = {c.x, 0.0f, 5.0f};
    seams.sounds.clear();
    world::drawPlayerRoom(*instance, *a);
    EXPECT_EQ(seams.sounds, std::vector<std::string>{c.sounds}) << c.x;
  }
}

TEST_F(RoomDrawing, OpeningLightFallsOffWithDistanceAndFacing) {
  Room* b = makeRoom(10, 10);
  Portal& p = join(*b);
  // Opening light is worked out from the room's own unit list, so these lamps need no grid cells.
  a->unitIds = {30, 31};
  // 2 m in front of the opening's centre (10, 1, 5), inside the room.
  DrawUnit& lamp = unit(30, a->id(), {8.0f, 1.0f, 5.0f});
  lamp.light = true;
  lamp.lightColour = {1.0f, 0.5f, 0.0f, 2.0f};
  // Just as near as the other lamp, but seen from the opening it lies towards +x, against A's
  // inward normal of -x.
  DrawUnit& behind = unit(31, a->id(), {12.0f, 1.0f, 5.0f});  // faces away: no light
  behind.light = true;
  behind.lightColour = {9.0f, 9.0f, 9.0f, 1.0f};
  world::computeOpeningLight(*instance, *a);
  // k = 1, q = 4: the colour scaled by 1/4, then by its alpha 2 x 1/4.
  EXPECT_NEAR(p.sides[0].openingLight[0], 1.0f * 0.25f * 0.5f, 1e-6f);
  EXPECT_NEAR(p.sides[0].openingLight[1], 0.5f * 0.25f * 0.5f, 1e-6f);
  EXPECT_EQ(p.sides[0].openingLight[2], 0.0f);
  // The sum's alpha is 1 whatever the lamps' alphas are; those have already gone into the colour.
  EXPECT_EQ(p.sides[0].openingLight[3], 1.0f);
}

TEST_F(RoomDrawing, TheShadowPassDrawsOnlyTheUnitsWithinTwentyMetresOfThePlayer) {
  unit(2, a->id(), {24.5f, 0.0f, 5.0f});  // 19.5 m from the player at (5, 0, 5)
  unit(3, a->id(), {5.0f, 0.0f, 25.5f});  // 20.5 m
  core::gConfig().setConfigInt(cfg::kLightingModel, 1);
  core::gConfig().setConfigInt(cfg::kMaxShadowPasses, 1);
  // Filled by hand because both units stand outside A's 10 x 10 grid, where gathering by cells
  // would miss them.
  a->unitViewList = {2, 3};
  world::drawPlayerRoom(*instance, *a);
  EXPECT_EQ(count("unit 2"), 2u) << "in the shadow pass and the main pass";
  EXPECT_EQ(count("unit 3"), 1u) << "in the main pass only";
}

TEST_F(RoomDrawing, AUnitLightNearTheOpeningCountsAsIfItsRadiusAndAMetreAway) {
  Room* b = makeRoom(10, 10);
  Portal& p = join(*b);
  a->unitIds = {30};
  // 0.5 m in front of the opening's centre (10, 1, 5), a light of radius 1:
  // q = 0.25 is raised to (1 + 1)^2 = 4, so k = 0.5 / 2 and the colour and
  // its alpha are scaled by k / q = 1/16 (not by 4 each, as at q = 0.25).
  DrawUnit& lamp = unit(30, a->id(), {9.5f, 1.0f, 5.0f});
  lamp.light = true;
  lamp.lightRadius = 1.0f;
  lamp.lightColour = {1.0f, 0.0f, 0.0f, 1.0f};
  world::computeOpeningLight(*instance, *a);
  // Colour and alpha are each 1/16, and their product is 1/256.
  EXPECT_NEAR(p.sides[0].openingLight[0], 1.0f / 256.0f, 1e-7f);
}

TEST_F(RoomDrawing, EffectsAreDrawnAfterTheRoomButNotInTheShadowPass) {
  world::RoomEffect effect;
  effect.effect = 12;
  a->effects.push_back(effect);
  world::RoomEffect sound;
  sound.soundSet = 3;  // a sound set is not drawn
  a->effects.push_back(sound);
  core::gConfig().setConfigInt(cfg::kLightingModel, 1);
  core::gConfig().setConfigInt(cfg::kMaxShadowPasses, 1);
  gather();
  world::drawPlayerRoom(*instance, *a);
  EXPECT_EQ(count("effect"), 1u);
  EXPECT_EQ(count("effect 12"), 1u);
  // The effect comes after the main pass began, not between the pre-pass and its end.
  const auto restored = std::find(trace.begin(), trace.end(), "restoreMainTarget");
  // Without a shadow pass restored would be the end of the trace and this would fail, so it also
  // proves that the pass ran.
  EXPECT_GT(std::find(trace.begin(), trace.end(), "effect 12"), restored);
}

TEST_F(RoomDrawing, EffectViewsCarryTheirOwnTransformAndSortByIt) {
  renderer.viewMatrix = {};
  renderer.viewMatrix.m[0][0] = renderer.viewMatrix.m[1][1] = renderer.viewMatrix.m[2][2] = 1.0f;
  renderer.viewMatrix.m[3][3] = 1.0f;
  world::RoomEffect nearEffect;
  nearEffect.effect = 12;
  // Elements 12 and 14 are the x and z translation, so this effect lies at distance 5 by the 3-4-5
  // triangle and the other, at 6 and 8, at distance 10.
  nearEffect.transform[12] = 3.0f;
  nearEffect.transform[14] = 4.0f;
  world::RoomEffect farEffect;
  farEffect.effect = 13;
  farEffect.transform[12] = 6.0f;
  farEffect.transform[14] = 8.0f;
  // The nearer one is put in first, so the expected order can only come from sorting.
  a->effects = {nearEffect, farEffect};
  world::gatherRoomView(*instance, *a, -1, kIdentity, false, false);
  ASSERT_EQ(a->portalViews.size(), 2u);
  // The farther one first, each at its own place and depth.
  EXPECT_EQ(a->portalViews[0].words[0], 13);
  EXPECT_FLOAT_EQ(a->portalViews[0].distance, 10.0f);
  const world::PortalView& v = a->portalViews[1];
  EXPECT_EQ(v.words[0], 12);
  EXPECT_EQ(std::vector<float>(v.transform, v.transform + 16),
            std::vector<float>(nearEffect.transform, nearEffect.transform + 16));
  EXPECT_FLOAT_EQ(v.distance, 5.0f);
}

TEST_F(RoomDrawing, RoomLightsTakeTheWeatherAmbientOnlyWhenNotValid) {
  a->plan.roomType = 27;
  a->plan.climate = 2;
  // The first draw finds the lights not valid, asks for the ambient colour and marks them valid,
  // which the second draw depends on.
  world::drawRoomSurfaces(*instance, *a, nullptr);
  EXPECT_EQ(seams.ambientType, 27);
  EXPECT_EQ(a->lightsValid, 1);
  EXPECT_EQ(std::vector<float>(a->sceneColor, a->sceneColor + 4), (std::vector<float>{0.1f, 0.1f, 0.3f, 1.0f}));
  // With the marker put back, an unchanged value shows that the colour was not asked for again.
  seams.ambientType = -99;
  world::drawRoomSurfaces(*instance, *a, nullptr);
  EXPECT_EQ(seams.ambientType, -99) << "valid lights are kept";
}

TEST_F(RoomDrawing, LightCountOneKeepsUnitLightsOut) {
  unit(2, a->id(), {6.0f, 0.0f, 6.0f}).light = true;
  unit(3, a->id(), {7.0f, 0.0f, 6.0f});
  standIn(*a, 2, 6, 6);
  standIn(*a, 3, 7, 6);
  // The every flag widens the choice from units that carry a light to all gathered units. A light
  // count of 1 overrides it and takes none.
  struct Case {
    int lightCount;
    bool every;
    std::vector<int32_t> lit;
  } cases[] = {{16, false, {2}}, {16, true, {2, 3}}, {1, true, {}}};
  for (const Case& c : cases) {
    core::gConfig().setConfigInt(cfg::kLightCount, c.lightCount);
    units.lightsAdded.clear();
    world::gatherRoomView(*instance, *a, -1, kIdentity, c.every, false);
    std::sort(units.lightsAdded.begin(), units.lightsAdded.end());
    EXPECT_EQ(units.lightsAdded, c.lit) << c.lightCount << c.every;
  }
}

TEST_F(RoomDrawing, TheAreaAndRoomTypeSetTheAreaClassAndLightingFactor) {
  core::gConfig().setConfigInt(cfg::kLightingModel, 1);
  core::gConfig().setConfigInt(cfg::kMaxShadowPasses, 0);
  // The area class follows from the flags, the factor from flags, room type and terrain together:
  // type 1 gives 0.18 in a building but 0.24 in a field, and curved terrain raises it to 0.24
  // underground.
  struct Case {
    uint32_t flags;
    int32_t roomType;
    uint8_t curved;
    uint32_t areaClass;
    float factor;
  } cases[] = {
      {0x4, 1, 0, world::kAreaClassBuilding, 0.18f},   // a house
      {0x4, 22, 0, world::kAreaClassBuilding, 0.24f},  // an outdoor room type
      {0x2, 1, 0, world::kAreaClassOpenField, 0.24f},  // a field is outdoors
      {0x2000, 27, 0, world::kAreaClassUnderground, 0.24f}, {0x2000, 28, 0, world::kAreaClassUnderground, 0.18f},
      {0x2000, 1, 1, world::kAreaClassUnderground, 0.24f},  // curved terrain
  };
  for (const Case& c : cases) {
    a->plan.roomFlags = c.flags;
    a->plan.roomType = c.roomType;
    a->curvedTerrain = c.curved;
    world::drawPlayerRoom(*instance, *a);
    EXPECT_EQ(world::roomLightingState().areaClass, c.areaClass) << c.flags << " " << c.roomType;
    EXPECT_EQ(renderer.greyLevel, c.factor) << c.flags << " " << c.roomType << " " << int(c.curved);
  }
}

TEST_F(RoomDrawing, TheInsetViewDrawsTheSnowFloorAndMarkedUnitsOnly) {
  Room* b = makeRoom(10, 10);
  join(*b);
  a->plan.floorSnowTexture = 77;
  b->plan.floorSnowTexture = 78;
  for (Room* r : {a, b}) {
    setRange(*r, world::kWallRange, 3);
    setRange(*r, world::kFloorRange, 2);
  }
  // The type sets B apart from A: B's snow floor is drawn once in the inset, A's twice.
  b->plan.roomType = 27;
  // Unit 40 is marked by its base kind and is drawn twice, unit 41 by its type and is drawn once.
  // Unit 42 has neither mark and must not appear.
  unit(40, a->id(), {1, 0, 1}).baseKind = 41;
  unit(41, a->id(), {1, 0, 1}).type = 428;
  unit(42, a->id(), {1, 0, 1}).type = 100;
  a->unitIds = {40, 41, 42};
  world::drawRoomView(*instance, *a, nullptr, true);
  Trace drawn;
  for (const auto& t : trace)
    drawn.push_back(t.substr(0, t.find(" slot")) + (t[0] == 'b' ? t.substr(t.find(" tex")) : ""));
  // The wall ranges set above give no batch, and each room opens and closes an inset of its own.
  EXPECT_EQ(drawn, (Trace{"inset", "batch kind=0 tex=77 at=0.00", "batch kind=0 tex=77 at=0.00", "unit 40", "unit 40",
                          "unit 41", "/inset", "inset", "batch kind=0 tex=78 at=10.00", "/inset"}));
}

}  // namespace
