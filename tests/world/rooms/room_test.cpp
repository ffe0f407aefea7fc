/*
 * Finishes, rebuilds and destroys rooms in a faked world and checks what each step leaves behind.
 * The fixture supplies a room, two walls and its portals; finishRoom reads them, and the tests
 * then look at the room's plan, its voxel grid and the recorded calls. The seams record texture
 * and effect traffic, the builders record surface builds with the random state each one starts
 * from. Plan values must be set before the finish that reads them. The later tests cover list
 * helpers, plain reads and the area type table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/support/room_world.h"
#include "tests/world/support/terrain_channel.h"
#include "world/levels/level_generator.h"
#include "world/registry/area_types.h"
#include "world/rooms/room.h"

namespace {

using world::DungeonInstance;
using world::Portal;
using world::Room;
using world_testing::RoomWorld;

using Ids = std::vector<int32_t>;

world::WallSegment wall(float panelWidth, float thickness = 0.5f, float panelHeight = 3.0f) {
  world::WallSegment w;
  w.panelWidth = panelWidth;
  w.thickness = thickness;
  w.panelHeight = panelHeight;
  return w;
}

// A room 10 x 4 x 6 in the current instance, walls of 2 m and 2.5 m panels.
struct RoomFixture : RoomWorld {
  DungeonInstance& instance = addInstance();
  Room* room = instance.createRoom();
  world::WallSegmentList walls{16};
  world::WallOpeningList openings{16};

  // The outer box reaches 0.5 m past the inner one in x and z but not in y. The order of the walls
  // matters: the first sets the z tiles, the grid margin and the layer height, the second sets the
  // x tiles.
  RoomFixture() {
    room->plan.box = {{0.0f, 0.0f, 0.0f}, {10.0f, 4.0f, 6.0f}};
    room->plan.outerBox = {{-0.5f, 0.0f, -0.5f}, {10.5f, 4.0f, 6.5f}};
    world::appendWallSegment(walls, wall(2.0f, 0.5f, 2.0f));
    world::appendWallSegment(walls, wall(2.5f));
  }
  // A portal from this room to the given room (-1 none), its floor at that height.
  int32_t addPortal(int32_t farRoom, float floorHeight = 0.0f) {
    // The instance stores this pointer under the id, so portalAt later changes the same portal.
    // Side 0 is this room's side; its inner face spans x 4 to 6 and y 0 to 3, which puts the
    // centre at 5, 1.5.
    auto* portal = new Portal;
    portal->sides[0].roomId = room->id();
    portal->sides[0].ownBox.box.min.y = floorHeight;
    portal->sides[0].innerFace = {{4.0f, 0.0f, 0.0f}, {6.0f, 3.0f, 0.0f}};
    portal->sides[1].roomId = farRoom;
    const int32_t id = nextPortal++;
    instance.storePortal(id, portal);
    return id;
  }
  bool finish(const Ids& portals, bool buildNow = true) {
    return world::finishRoom(*room, portals, openings, walls, buildNow);
  }
  int32_t nextPortal = 1;
};

TEST(RoomFinish, APortalFloorAtTheBoxBottomPassesAndOneBelowFails) {
  struct Case {
    float floor;
    // The floor is compared with the room's own box bottom, here 1.0: equal passes and 0.999
    // fails, so not even a millimetre is tolerated.
    bool finished;
  } cases[] = {{1.0f, true}, {1.5f, true}, {0.999f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.floor);
    RoomFixture f;
    f.room->plan.box.min.y = 1.0f;
    const int32_t portal = f.addPortal(-1, c.floor);
    EXPECT_EQ(f.finish({portal}), c.finished);
    // The id list is taken over before the portals are judged, so a failed finish still leaves the
    // portal ids in the room.
    EXPECT_EQ(f.room->portalIds, Ids{portal});
    EXPECT_EQ(f.room->wallSegments.count, c.finished ? 2u : 0u) << "a failed finish copies no walls";
    EXPECT_EQ(f.room->voxels.empty(), !c.finished);
  }
}

TEST(RoomFinish, TakesItsTexturesAndSkipsAPortalIdThatNamesNoPortal) {
  RoomFixture f;
  world::WallOpening exit;
  exit.wallIndex = 1;
  world::appendWallOpening(f.openings, exit);
  // Handle 7 stands for a texture the room already holds. It must be released once before the new
  // handle overwrites it, or its reference is lost.
  f.room->plan.blackTexture = 7;
  // An id without a portal is logged and passed over; unlike a portal that lies too low, it does
  // not fail the finish.
  ASSERT_TRUE(f.finish({42}));
  EXPECT_NE(f.logText().find("room " + std::to_string(f.room->id()) + ": portal 42 does not exist"), std::string::npos)
      << f.logText();
  EXPECT_EQ(f.seams.releases[7], 1) << "the old reference goes first";
  ASSERT_EQ(f.seams.acquired.size(), 2u);
  EXPECT_EQ(f.seams.acquired[0].first, u"black.tex");
  EXPECT_EQ(f.seams.acquired[0].second, std::make_pair(0, 0));
  EXPECT_EQ(f.seams.acquired[1].first, u"dungeonfloorsnow.tex");
  EXPECT_EQ(f.seams.acquired[1].second, std::make_pair(1, 0));
  EXPECT_NE(f.room->plan.blackTexture, 7);
  ASSERT_EQ(f.room->exitOpenings.count, 1u);
  EXPECT_EQ(f.room->exitOpenings.items[0].wallIndex, 1);
}

TEST(RoomFinish, TheFirstOpenPortalToABuiltRoomGivesTheNeighboursFog) {
  for (uint32_t flags : {1u, world::kRoomNoGeometry}) {
    SCOPED_TRACE(flags);
    RoomFixture f;
    f.room->plan.roomFlags = flags;
    Room* near = f.instance.createRoom();
    near->plan.fogColor[0] = 0.25f;
    near->plan.fogMultiplier = 0.5f;
    Room* far = f.instance.createRoom();
    far->plan.fogColor[1] = 0.75f;
    far->plan.fogMultiplier = 2.0f;
    // The list is walked in order: the sealed and companion portals are skipped although they lead
    // to near, the unbuilt one names no room, and open ends the search. Near's fog differs from
    // far's, so taking a wrong portal, the later one included, would show.
    const int32_t sealed = f.addPortal(near->id());
    f.instance.portalAt(sealed)->sealed = true;
    const int32_t companion = f.addPortal(near->id());
    f.instance.portalAt(companion)->companion = true;
    const int32_t unbuilt = f.addPortal(far->id() + 10);
    const int32_t open = f.addPortal(far->id());
    const int32_t later = f.addPortal(near->id());
    ASSERT_TRUE(f.finish({sealed, companion, unbuilt, open, later}));
    EXPECT_EQ(f.room->plan.neighbourFogSet, 1);
    // Far set just the second component, so the others are the default 1.0; near would have given
    // 0.25 in the first.
    EXPECT_EQ(std::vector<float>(f.room->plan.neighbourFogColor, f.room->plan.neighbourFogColor + 4),
              (std::vector<float>{1.0f, 0.75f, 1.0f, 1.0f}));
    EXPECT_EQ(f.room->plan.neighbourFogMultiplier, 2.0f);
    EXPECT_EQ(f.room->plan.portalCentre.x, 5.0f);
    EXPECT_EQ(f.room->plan.portalCentre.y, 1.5f);
    const bool geometry = flags != world::kRoomNoGeometry;
    EXPECT_EQ(f.room->voxels.empty(), !geometry);
    EXPECT_EQ(f.builders.builds.size(), geometry ? 3u : 0u);
  }

  // Only closed ways out: the neighbour's fog stays as it was.
  RoomFixture f;
  Room* near = f.instance.createRoom();
  const int32_t sealed = f.addPortal(near->id());
  f.instance.portalAt(sealed)->sealed = true;
  const int32_t nowhere = f.addPortal(-1);
  f.room->plan.neighbourFogMultiplier = 0.3f;
  ASSERT_TRUE(f.finish({sealed, nowhere}));
  EXPECT_EQ(f.room->plan.neighbourFogSet, 0);
  EXPECT_EQ(f.room->plan.neighbourFogMultiplier, 0.3f);
}

TEST(RoomGeometry, TilesGridAndColours) {
  RoomFixture f;
  f.room->plan.storeys = 2;
  f.room->plan.floorTexture = 11;
  f.room->plan.ceilingTexture = 12;
  f.seams.averages[11] = {0.1f, 0.2f, 0.3f, 1.0f};
  f.seams.averages[12] = {0.4f, 0.5f, 0.6f, 1.0f};
  ASSERT_TRUE(f.finish({}));
  EXPECT_EQ(f.room->plan.floorTilesX, 4) << "10 m over the second wall's 2.5 m panels";
  EXPECT_EQ(f.room->plan.floorTilesZ, 3) << "6 m over the first wall's 2 m panels";
  EXPECT_EQ(std::vector<float>(f.room->plan.stripColor, f.room->plan.stripColor + 4), std::vector<float>(4, 1.0f));
  // The outer box is 11 x 7, grown by twice the first wall's thickness, plus one.
  EXPECT_EQ(f.room->voxelMargin, 0.5f);
  EXPECT_EQ(f.room->voxelCounts[0], 13);
  EXPECT_EQ(f.room->voxelCounts[1], 9);
  ASSERT_EQ(f.room->voxels.size(), 13u * 9u * 2u);
  // Cells are stored by layer, then z, then x: 1 * 117 + 2 * 13 + 3 = 146. One-metre cells count
  // from the outer box's minimum of -0.5, so x 3 starts at 2.5 and z 2 at 1.5.
  const world::Voxel& cell = f.room->voxels[13 * 9 + 13 * 2 + 3];  // x 3, z 2, layer 1
  EXPECT_EQ(cell.box.min.x, 2.5f);
  EXPECT_EQ(cell.box.min.z, 1.5f);
  EXPECT_EQ(cell.box.min.y, 2.0f) << "one layer is the first wall's panel height";
  EXPECT_EQ(cell.box.max.y, 4.0f);
  EXPECT_EQ(cell.box.max.x, 3.5f);
  EXPECT_EQ(std::vector<float>(f.room->floorColor, f.room->floorColor + 4),
            (std::vector<float>{0.1f, 0.2f, 0.3f, 1.0f}));
  EXPECT_EQ(std::vector<float>(f.room->ceilingColor, f.room->ceilingColor + 4),
            (std::vector<float>{0.4f, 0.5f, 0.6f, 1.0f}));
  EXPECT_EQ(f.builders.ceilingStyles, std::vector<uint32_t>{0x100000u});
}

// Walls the steps read but the outline lacks count as default walls
// (2 m panels, 0.5 m thick) rather than reads past the list.
TEST(RoomGeometry, AnOutlineWithTooFewWallsUsesDefaultWalls) {
  // Without walls both directions use 2 m: 10 / 2 = 5 and 6 / 2 = 3. With one 2.5 m wall, z uses
  // it and 6 / 2.5 = 2.4 gives 2, while x looks for the second wall and still gets the default.
  struct Case {
    uint32_t walls;
    int32_t tilesX;
    int32_t tilesZ;
  } cases[] = {{0, 5, 3}, {1, 5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.walls);
    RoomFixture f;
    f.walls.count = 0;
    if (c.walls) world::appendWallSegment(f.walls, wall(2.5f, 0.25f));
    ASSERT_TRUE(f.finish({}));
    EXPECT_EQ(f.room->plan.floorTilesX, c.tilesX);
    EXPECT_EQ(f.room->plan.floorTilesZ, c.tilesZ);
    EXPECT_EQ(f.room->voxelMargin, c.walls ? 0.25f : 0.5f);
  }
}

TEST(RoomGeometry, ARoomWithoutCeilingKeepsTheCeilingColour) {
  RoomFixture f;
  // The style must count as having no ceiling with another bit set beside it. The texture and its
  // average must then go unused.
  f.room->plan.ceilingStyle = world::kCeilingNone | 0x100000;
  f.room->plan.ceilingTexture = 12;
  f.seams.averages[12] = {0.4f, 0.5f, 0.6f, 1.0f};
  ASSERT_TRUE(f.finish({}));
  EXPECT_EQ(std::vector<float>(f.room->ceilingColor, f.room->ceilingColor + 4),
            (std::vector<float>{0.5f, 0.5f, 0.5f, 1.0f}));
  EXPECT_EQ(std::vector<float>(f.room->floorColor, f.room->floorColor + 4), std::vector<float>(4, 1.0f))
      << "no floor texture, no floor colour";
}

// Surfaces are built in the order floor, ceiling, walls, and the first failure ends the run. The
// failing build is recorded too, so it is the last entry of each expected list.
TEST(RoomGeometry, TheFirstFailingSurfaceFailsTheFinishAndLeavesTheGrid) {
  struct Case {
    const char* failing;
    std::vector<std::string> built;
  } cases[] = {
      {"floor", {"floor"}},
      {"ceiling", {"floor", "ceiling"}},
      {"walls", {"floor", "ceiling", "walls"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    RoomFixture f;
    f.builders.failing = c.failing;
    EXPECT_FALSE(f.finish({}));
    std::vector<std::string> built;
    for (const auto& b : f.builders.builds) built.push_back(b.surface);
    EXPECT_EQ(built, c.built);
    // Grid and walls are made before the surfaces and a failed build does not undo them, whereas a
    // portal that is too low leaves neither.
    EXPECT_FALSE(f.room->voxels.empty());
    EXPECT_EQ(f.room->wallSegments.count, 2u);
  }
}

TEST(RoomSurfaces, EveryBuildOfARoomStartsFromOneTerrainState) {
  for (bool buildNow : {true, false}) {
    SCOPED_TRACE(buildNow);
    RoomFixture f;
    // Two different numbers tell the sources apart: a finish that builds at once starts from the
    // channel's 12345, a deferred room from the 777 already kept in its plan.
    f.room->plan.terrainState = 777;
    world_testing::setTerrainState(12345);
    ASSERT_TRUE(f.finish({}, buildNow));
    EXPECT_EQ(f.room->plan.geometryPending, buildNow ? 0 : 1);
    EXPECT_EQ(f.builders.builds.size(), buildNow ? 3u : 0u) << "a deferred room builds at its first draw";
    world::rebuildRoomSurfaces(*f.room, false);  // the first draw of a deferred room
    world::rebuildRoomSurfaces(*f.room, false);  // nothing pending: nothing built
    ASSERT_EQ(f.builders.builds.size(), 3u);
    const uint32_t first = f.builders.builds[0].stateAtStart;
    EXPECT_EQ(first, buildNow ? 12345u : 777u);
    const std::vector<float> firstDraws = f.builders.builds[0].draws;

    // Another room and the channel itself draw in between; the slot is taken.
    Room* other = f.instance.createRoom();
    world::finishRoom(*other, {}, f.openings, f.walls, true);
    // The extra draws move the shared channel on, so a rebuild that started from it, not from the
    // room's kept state, would draw other numbers.
    core::gRandomChannels().randomUniform(core::kRandomTerrain);
    f.room->plan.geometryPending = 1;
    world::rebuildRoomSurfaces(*f.room, false);
    core::gRandomChannels().randomUniform(core::kRandomTerrain);
    world::rebuildRoomSurfaces(*f.room, true);

    std::vector<uint32_t> starts;
    std::vector<std::vector<float>> draws;
    for (const auto& b : f.builders.builds) {
      // The floor is the first surface built, so its starting state is that of the whole build.
      // The room id filters out the other room, leaving three builds: the first, the pending one
      // and the forced one.
      if (b.roomId == f.room->id() && b.surface == "floor") {
        starts.push_back(b.stateAtStart);
        draws.push_back(b.draws);
      }
    }
    EXPECT_EQ(starts, std::vector<uint32_t>(3, first));
    EXPECT_EQ(draws, std::vector<std::vector<float>>(3, firstDraws));
  }
}

TEST(RoomSurfaces, AFailedDeferredBuildLogsTheRoomAndSurface) {
  for (const char* surface : {"floor", "ceiling", "walls"}) {
    SCOPED_TRACE(surface);
    RoomFixture f;
    ASSERT_TRUE(f.finish({}, false));
    // The failure is switched on after the finish, which deferred the work and so succeeded. The
    // failing rebuild still clears the pending flag, so later unforced calls do not try again.
    f.builders.failing = surface;
    world::rebuildRoomSurfaces(*f.room, false);
    const std::string line = "room " + std::to_string(f.room->id()) + ": " + surface + " build failed";
    EXPECT_NE(f.logText().find(line), std::string::npos) << f.logText();
    EXPECT_EQ(f.room->plan.geometryPending, 0);
  }
}

TEST(RoomLifecycle, TheDestructorDetachesUnitsAndReleasesEachTextureOnce) {
  RoomWorld w;
  DungeonInstance& a = w.addInstance();
  Room* room = a.createRoom();
  world::RoomPlan& p = room->plan;
  // Each handle gets its own number from 100 up, so a double release shows as a count of 2 and a
  // handle not set here shows as one below 100.
  render::TextureHandle next = 100;
  for (render::TextureHandle* h :
       {&p.floorSnowTexture, &p.floorTexture, &p.grassTexture, &p.wallTexture, &p.blackTexture, &p.wallTopTexture,
        &p.wallCapTexture, &p.ceilingTexture, &p.ornamentTexture, &p.channelSideWallTexture, &p.channelEndCapTexture,
        &p.channelFloorTexture}) {
    *h = next++;
  }
  // The twelve named textures take 100 to 111 and the trims follow; the 20 releases expected below
  // leave eight for the trims.
  for (world::RoomTrim& trim : p.trims) trim.texture = next++;
  for (int32_t id : {1, 2, 3, 4, 5}) w.addUnit(id).spawn.roomIndex = room->id();
  room->unitIds = {1};
  room->arrivals.push_back({2, 0, 0});
  room->extraUnits = {3};
  room->thirdUnits = {4, 77};
  room->effects.push_back({});
  const int32_t roomId = room->id();
  // Resetting the owning slot runs the room's destructor. The room pointer is dead from here on,
  // so the id was saved first.
  a.rooms[static_cast<size_t>(roomId)].reset();

  ASSERT_EQ(w.seams.releases.size(), 20u);
  for (const auto& [handle, count] : w.seams.releases) {
    EXPECT_GE(handle, 100);
    EXPECT_EQ(count, 1) << handle;
  }
  for (int32_t id : {1, 2, 3, 4}) EXPECT_EQ(units::gUnitTable().unitAt(id)->spawn.roomIndex, -1) << id;
  EXPECT_EQ(units::gUnitTable().unitAt(5)->spawn.roomIndex, roomId) << "a unit the room does not list keeps its room";
  EXPECT_EQ(w.seams.effectReleaseInstance.size(), 1u);
}

TEST(RoomRecords, ListOperations) {
  // A push copies the transform, the two bytes and the four words after them only.
  std::vector<world::PortalView> views;
  world::PortalView view;
  view.transform[12] = 3.0f;
  view.blend = 0;
  view.kind = 5;
  view.unitId = 9;
  view.words[2] = 4;
  view.distance = 8.0f;
  view.drawOrder = 6;
  world::pushPortalView(views, view);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].transform[12], 3.0f);
  EXPECT_EQ(views[0].blend, 0);
  EXPECT_EQ(views[0].kind, 5);
  EXPECT_EQ(views[0].unitId, 9);
  EXPECT_EQ(views[0].words[2], 4);
  EXPECT_EQ(views[0].distance, 0.0f);
  EXPECT_EQ(views[0].drawOrder, 0);

  std::vector<world::RoomArrival> arrivals = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
  // Removal keeps the order: {1, 2, 3} becomes {2, 3}, and the index past the end then leaves {2}.
  // Moving the last entry into the gap would leave 3.
  world::removeArrival(arrivals, 0);
  world::removeArrival(arrivals, 9);  // past the end: the last goes
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals[0].unitId, 2u);
  world::removeArrival(arrivals, 0);
  world::removeArrival(arrivals, 0);  // empty: nothing happens
  EXPECT_TRUE(arrivals.empty());

  std::vector<world::RoomEffect> effects;
  world::RoomEffect e;
  for (int32_t s : {1, 2, 3}) {
    e.soundSet = s;
    world::pushRoomEffect(effects, e);
  }
  world::removeRoomEffect(effects, 1);
  world::removeRoomEffect(effects, 5);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].soundSet, 1);

  Ids ids = {4, 5};
  world::assignIdArray(ids, ids);
  EXPECT_EQ(ids, (Ids{4, 5})) << "a copy onto itself keeps the list";
  world::assignIdArray(ids, Ids{7});
  EXPECT_EQ(ids, Ids{7});

  RoomWorld w;
  Room* room = w.addInstance().createRoom();
  world::setRoomControls(*room, {{1, 2, 3}, {4, 5, 6}});
  world::setRoomControls(*room, {{7, 8, 9}});
  EXPECT_EQ(room->controls, (std::vector<world::RoomControl>{{7, 8, 9}}));
  EXPECT_EQ(world::roomDefinitionName(*room), u"AREA");
}

TEST(RoomFrameReads, OriginAndStartDirection) {
  RoomWorld w;
  Room* room = w.addInstance().createRoom();
  room->plan.box.min = {1.0f, -2.0f, 3.0f};
  room->plan.playerStartAngle[0] = 0.1f;
  room->plan.playerStartAngle[1] = 1.5f;
  room->plan.playerStartAngle[2] = 0.2f;
  float origin[3], direction[3];
  world::roomOrigin(room, origin);
  world::roomStartDirection(room, direction);
  EXPECT_EQ(std::vector<float>(origin, origin + 3), (std::vector<float>{1.0f, -2.0f, 3.0f}));
  EXPECT_EQ(std::vector<float>(direction, direction + 3), (std::vector<float>{0.1f, 1.5f, 0.2f}));
}

TEST(AreaTypes, TheLowestAreaBitChoosesTheRecord) {
  struct Case {
    // With several type bits set the lowest wins: 0x4000 | 0x2000 gives the record of 0x2000. Bit
    // 0x1 has no record, so flags of 0 and 1 both fall back to the dungeon stronghold.
    uint32_t flags;
    const char16_t* name;
    uint32_t areaClass;
    uint32_t reverb;
    uint32_t outdoor;
  } cases[] = {
      {0, u"DUNGEONSTRONGHOLD", 3, 3, 0},
      {1, u"DUNGEONSTRONGHOLD", 3, 3, 0},
      {0x2000000, u"DUNGEONSTRONGHOLD", 3, 3, 0},  // a generator kind is no area type
      {0x10 | 0x2000, u"INN", 2, 6, 0},
      {0x4000 | 0x2000, u"CELLAR", 3, 2, 0},
      {0x2 | 0x1000000, u"FIELD", 1, 5, 1},
      {0x40, u"BARN", 2, 1, 0},
      {0x1000, u"SEWER", 2, 9, 0},
      {0x40000, u"DUNGEON PRISON", 3, 3, 0},
      {0x1000000 | 0x20000000, u"DUNGEONMAUSOLEUM", 3, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const world::AreaType* type = world::areaTypeOfFlags(c.flags);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(std::u16string(type->name), c.name);
    EXPECT_EQ(type->areaClass, c.areaClass);
    EXPECT_EQ(type->reverbKind, c.reverb);
    EXPECT_EQ(type->outdoor, c.outdoor);
  }
  // One record a bit, from 0x2 upwards.
  for (uint32_t k = 0; k < world::kAreaTypeCount; ++k) EXPECT_EQ(world::kAreaTypes[k].flag, 2u << k) << k;
}

}  // namespace
