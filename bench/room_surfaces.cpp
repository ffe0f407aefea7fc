// Room surface builds on a recording device: a 6 x 4 panel hall (tiled
// floor, flat ceiling, barrel-topped walls) built again and again from its
// saved Terrain state, and 16 rooms drawn in turn through the 15 geometry
// slots, so that every draw evicts the least recently used room and
// rebuilds. Builders not written yet build nothing; the numbers grow as
// they arrive. The aim for the hall is under 1.5 ms a build on one core.
// The floors alone: a 6 x 4 panel tiled floor of 6 x 6 cells a panel with
// noise, plain, of atlas cells, of Wang tiles, and with a channel; the aim
// is under 0.5 ms a build on one core. The walls alone (panels, caps,
// mouldings, masonry, back faces): under 0.8 ms.
// A flight of five steps between two portals (floor and vault) and a
// height-map floor of 36 x 24 cells from a 64 x 64 image: each under 0.5 ms
// a build on one core.
// Vaulted ceilings: a 14 x 4 m Barrel, a 6 x 4 panel MultiOgive and a
// 10 x 4 m CrossGable, each under 0.3 ms a build on one core.
// The walls as openings: the hall's 20 wall panels built as blind barrel,
// bevel, lintel, ogive or tunnel openings with all three trims (threshold,
// jambs, head mouldings), and the walls of a crenellated open-sky room;
// the aim is under 1 ms for a room's walls on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/random_channels.h"
#include "geometry/openings/opening_dispatch.h"
#include "geometry/openings/opening_frame.h"
#include "geometry/surfaces/heightmap_surfaces.h"
#include "geometry/surfaces/stairs_surfaces.h"
#include "geometry/surfaces/surface_batch.h"
#include "geometry/surfaces/tiled_floor.h"
#include "geometry/surfaces/vault_ceilings.h"
#include "geometry/walls/terrain_walls.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "tests/geometry/support/geometry_world.h"
#include "world/images/image_map.h"
#include "world/registry/wall_construction.h"
#include "world/rooms/room_surface_support.h"

namespace {

using geometry_testing::GeometryWorld;

const char* kHall =
    "box 0 0 0 12 4 8\nsegment 2 3 2 0.5\nterrain 20061\n"
    "floorstyle = tiled ;\nceilingstyle = flat ;\nwallstyle = barrel ;\nfloorCoarseness = 0.2 ;\n";

enum class FloorKind { kPlain, kAtlas, kWang };

// A texture made in memory, so that no file is read: 2 m repeats plain,
// 1 m cells for the atlases.
render::TextureHandle makeTexture(FloorKind kind) {
  static int32_t counter = 0;
  const render::TextureHandle handle = render::gTextureManager().registerGeneratedTexture(u"bench", ++counter, 1);
  render::TextureRecord* r = render::gTextureManager().textureAt(handle);
  r->metersU = r->metersV = kind == FloorKind::kPlain ? 2.0f : 1.0f;
  r->squareCells = 1;
  if (kind == FloorKind::kAtlas) r->cellsAcross = r->cellsDown = 2, r->doNotFlip = 0;
  if (kind == FloorKind::kWang) r->cellsAcross = 4, r->cellsDown = 3, r->wangTileAtlas = 1;
  return handle;
}

world::Room* makeRoom(GeometryWorld& w, const std::string& text, FloorKind floor = FloorKind::kPlain) {
  geometry_testing::RoomFixture fixture;
  std::string error;
  if (!geometry_testing::parseRoomFixture(text, fixture, error)) return nullptr;
  world::Room* room = w.addRoom(fixture, error);
  if (!room) return nullptr;
  room->plan.floorTexture = makeTexture(floor);
  room->plan.ceilingTexture = makeTexture(FloorKind::kPlain);
  room->plan.channelFloorTexture = makeTexture(FloorKind::kPlain);
  room->plan.wallTexture = makeTexture(FloorKind::kPlain);  // the channel's side walls are openings
  if (!w.finish(*room, false)) return nullptr;
  return room;
}

void hallBuild(benchmark::State& state) {
  GeometryWorld w;
  world::Room* room = makeRoom(w, kHall);
  if (!room) {
    state.SkipWithError("the hall fixture does not build");
    return;
  }
  for (auto _ : state) {
    // The slot goes back emptied and the room is drawn again.
    w.releaseSlot(*room);
    w.drawPending(*room);
    benchmark::ClobberMemory();
  }
  state.counters["builds/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(hallBuild)->Unit(benchmark::kMillisecond);

// The tiled floor alone, from the room's saved Terrain state each time.
void tiledFloorBuild(benchmark::State& state) {
  const FloorKind kind = static_cast<FloorKind>(state.range(0));
  const bool channel = state.range(1) != 0;
  GeometryWorld w;
  world::Room* room = makeRoom(w, kHall, kind);
  if (!room) {
    state.SkipWithError("the hall fixture does not build");
    return;
  }
  w.drawPending(*room);
  room->plan.floorTess = 6;
  if (channel) room->plan.channelDepth = 0.5f, room->plan.channelStyle = 2;
  int64_t vertices = 0;
  for (auto _ : state) {
    w.releaseSlot(*room);
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, room->plan.terrainState);
    if (!geometry::buildTiledFloor(*room, 0)) {
      state.SkipWithError("the floor does not build");
      return;
    }
    vertices = room->drawRanges[world::kFloorRange].vertexCount;
    benchmark::ClobberMemory();
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(tiledFloorBuild)
    ->ArgNames({"kind", "channel"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond);

const char* kStairs =
    "box 0 0 0 4 5 10\nsegment 2 3 2 0.5\nterrain 4601\nportal 1 0 0 2.2 1.2\nportal 3 1 1 3.2 1.2\n"
    "floorstyle = stairs ;\nceilingstyle = Stairs ;\nfloorCoarseness = 0.1 ;\nceilingCoarseness = 0.1 ;\n";

// One surface built again and again from the room's saved Terrain state.
void surfaceBuild(benchmark::State& state, const char* text, bool (*build)(world::Room&, uint32_t),
                  world::RoomRange range, void (*prepare)(world::Room&)) {
  GeometryWorld w;
  world::Room* room = makeRoom(w, text);
  if (!room) {
    state.SkipWithError("the fixture does not build");
    return;
  }
  if (prepare) prepare(*room);
  int64_t vertices = 0;
  for (auto _ : state) {
    w.releaseSlot(*room);
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, room->plan.terrainState);
    if (!build(*room, room->plan.ceilingStyle)) {
      state.SkipWithError("the surface does not build");
      return;
    }
    vertices = room->drawRanges[range].vertexCount;
    benchmark::ClobberMemory();
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}

void stairsFloorBuild(benchmark::State& state) {
  surfaceBuild(state, kStairs, &geometry::buildStairsFloor, world::kFloorRange, nullptr);
}
void stairsCeilingBuild(benchmark::State& state) {
  surfaceBuild(state, kStairs, &geometry::buildStairsCeiling, world::kCeilingRange, nullptr);
}
BENCHMARK(stairsFloorBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(stairsCeilingBuild)->Unit(benchmark::kMillisecond);

// A 64 x 64 image of a ramp with bumps, made in memory.
void heightImage(world::Room& room) {
  world::ImageMap& map = room.plan.floorHeightMap;
  map.width = map.height = 64;
  map.pixels = std::make_unique<uint32_t[]>(64 * 64);
  for (uint32_t y = 0; y < 64; ++y) {
    for (uint32_t x = 0; x < 64; ++x) {
      const uint32_t g = 96u + x + (((x / 8) + (y / 8)) % 2) * 16u;
      map.pixels[y * 64 + x] = 0xFF000000u | (g << 16) | (g << 8) | g;
    }
  }
  room.plan.floorCoarseness = 0.01f;
}
void heightmapFloorBuild(benchmark::State& state) {
  surfaceBuild(state, "box 0 0 0 12 4 8\nsegment 2 3 2 0.5\nfloorstyle = heightmap ;\n", &geometry::buildHeightmapFloor,
               world::kFloorRange, &heightImage);
}
BENCHMARK(heightmapFloorBuild)->Unit(benchmark::kMillisecond);

void barrelCeilingBuild(benchmark::State& state) {
  surfaceBuild(state,
               "box 0 0 0 14 5 4\nsegment 2 3 2 0.5\nceilingstyle = Barrel ;\nceilingSpanAngle = 3 ;\n"
               "ceilingCoarseness = 0.1 ;\n",
               &geometry::buildSingleVaultCeiling, world::kCeilingRange, nullptr);
}
void multiOgiveCeilingBuild(benchmark::State& state) {
  surfaceBuild(state, "box 0 0 0 12 5 8\nsegment 2 3 2 0.5\nceilingstyle = MultiOgive ;\nceilingSpanAngle = 3 ;\n",
               &geometry::buildMultiVaultCeiling, world::kCeilingRange, nullptr);
}
void crossGableCeilingBuild(benchmark::State& state) {
  surfaceBuild(state, "box 0 0 0 10 5 4\nsegment 2 3 2 0.5\nceilingstyle = CrossGable ;\nceilingSpanAngle = 3 ;\n",
               &geometry::buildCrossVaultCeiling, world::kCeilingRange, nullptr);
}
BENCHMARK(barrelCeilingBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(multiOgiveCeilingBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(crossGableCeilingBuild)->Unit(benchmark::kMillisecond);

void slotCycle(benchmark::State& state) {
  GeometryWorld w;
  std::vector<world::Room*> rooms;
  for (int k = 0; k < 16; ++k) {
    world::Room* room = makeRoom(w, std::string(kHall) + "terrain " + std::to_string(500 + k) + "\n");
    if (!room) {
      state.SkipWithError("a cycle fixture does not build");
      return;
    }
    rooms.push_back(room);
  }
  size_t next = 0;
  int64_t rebuilt = 0;
  for (auto _ : state) {
    w.tick();
    world::Room& room = *rooms[next];
    next = (next + 1) % rooms.size();
    rebuilt += room.plan.geometryPending;
    w.drawPending(room);  // pending since its slot was taken
    // Builders that write take a slot; until every surface has one, take it here.
    world::acquireRoomRenderCache(room);
    benchmark::ClobberMemory();
  }
  if (rebuilt != state.iterations()) state.SkipWithError("a drawn room still held its slot");
  state.counters["draws/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(slotCycle)->Unit(benchmark::kMillisecond);

// A stone box of the masonry, its box starting at the origin.
void addStone(float w, float h, float d) {
  auto* piece = new world::WallPiece;
  piece->prepared = 1;
  piece->vertexCount = 8;
  piece->indexCount = 36;
  piece->vertices = new render::EntityVertex[8];
  piece->indices = new uint16_t[36];
  for (int c = 0; c < 8; ++c) {
    const float x = c & 1 ? w : 0.0f, y = c & 2 ? h : 0.0f, z = c & 4 ? d : 0.0f;
    piece->vertices[c] = {x, y, z, 0.0f, 0.0f, -1.0f, x / w, y / h};
  }
  static constexpr uint16_t kFaces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 6, 5, 7, 0, 1, 4, 4, 1, 5,
                                          2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 5, 3, 7};
  for (int i = 0; i < 36; ++i) piece->indices[i] = kFaces[i];
  piece->boxMax[0] = w, piece->boxMax[1] = h, piece->boxMax[2] = d;
  core::appendToPtrArray(world::gWallConstructionTable().entries[0].standard, piece);
}

// The walls of a 6 x 4 panel room of two stories: panels (through whatever
// opening builder is in), caps, walltop and wallbase mouldings, masonry and
// back faces, from the room's saved Terrain state each time. The aim is
// under 0.8 ms a build on one core.
void wallsBuild(benchmark::State& state) {
  GeometryWorld w;
  world::clearWallConstructionTable();
  world::gWallConstructionTable().loaded = 1;
  addStone(0.6f, 0.3f, 0.3f);
  addStone(0.4f, 0.3f, 0.3f);
  addStone(0.5f, 0.25f, 0.3f);
  world::Room* room = makeRoom(w,
                               "box 0 0 0 12 6 8\nsegment 2 3 6 0.5\nterrain 909\nceilingstyle = none ;\n"
                               "crenellation = none ;\nstories = 2 ;\nwallstyle = barrel ;\n"
                               "trim walltop { width = 0.3 ; depth = 0.15 ; profile = round ; }\n"
                               "trim wallbase { width = 0.25 ; depth = 0.1 ; profile = diamond ; }\n");
  if (!room) {
    state.SkipWithError("the walls fixture does not build");
    return;
  }
  room->plan.openingStyle |= geometry::kWallMasonry;
  room->plan.wallTexture = room->plan.wallCapTexture = makeTexture(FloorKind::kPlain);
  for (world::RoomTrim& trim : room->plan.trims) trim.texture = makeTexture(FloorKind::kPlain);
  int64_t vertices = 0;
  for (auto _ : state) {
    w.releaseSlot(*room);
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, room->plan.terrainState);
    if (!geometry::buildTerrainWalls(*room, 0)) {
      state.SkipWithError("the walls do not build");
      return;
    }
    vertices = room->drawRanges[world::kWallCapRange].vertexCount + room->plan.trims[0].meshRange.vertexCount +
               room->plan.trims[1].meshRange.vertexCount;
    benchmark::ClobberMemory();
  }
  state.counters["vertices"] = static_cast<double>(vertices);
  world::clearWallConstructionTable();
}
BENCHMARK(wallsBuild)->Unit(benchmark::kMillisecond);
// The arch trims' square cross-section, as the room trims will give it.
bool squareProfile(const world::Room&, uint32_t placement, geometry::TrimProfile& out) {
  if (placement < world::kTrimArchVertical || placement > world::kTrimArchThreshold) return false;
  const float h = 0.1f, d = 0.05f, w = 0.1f, a = 0.05f;
  const core::Vector3 points[8] = {{-d, 0, 0},    {-d, a - w, 0},        {a - d, -w, 0},        {w - a, -w, 0},
                                   {w, a - w, 0}, {w + 0.01f, h - a, 0}, {w - a + 0.01f, h, 0}, {0, h, 0}};
  const core::Vector3 normals[8] = {{-1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, -1, 0},
                                    {1, 0, 0},  {1, 0, 0},  {0, 1, 0},  {0, 1, 0}};
  out.count = 8;
  for (int k = 0; k < 8; ++k) {
    out.points[k] = points[k];
    out.normals[k] = normals[k];
    out.lengths[k] = static_cast<float>(k) / 7.0f;
  }
  return true;
}

// Every wall panel of the hall as a blind opening of the kind, into the wall
// range and the three arch trims' ranges, from the saved Terrain state.
void openingWallsBuild(benchmark::State& state) {
  const int32_t kind = static_cast<int32_t>(state.range(0));
  GeometryWorld w;
  world::Room* room = makeRoom(w, kHall);
  if (!room) {
    state.SkipWithError("the hall fixture does not build");
    return;
  }
  w.drawPending(*room);
  for (uint32_t placement : {world::kTrimArchVertical, world::kTrimArchHorizontal, world::kTrimArchThreshold}) {
    world::RoomTrim& trim = room->plan.trims[placement - 1];
    trim.sizes[0] = 0.1f, trim.sizes[1] = 0.05f, trim.sizes[2] = 0.1f;
    trim.texture = makeTexture(FloorKind::kPlain);
  }
  geometry::setTrimProfileSource(&squareProfile);
  int64_t vertices = 0;
  for (auto _ : state) {
    // An emptied slot each time, as a rebuild finds it.
    state.PauseTiming();
    w.releaseSlot(*room);
    world::acquireRoomRenderCache(*room);
    state.ResumeTiming();
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, room->plan.terrainState);
    bool ok = true;
    {
      geometry::TrimBatches trims(*room);
      geometry::SurfaceBatch walls(*room, geometry::kSurfaceMain, room->drawRanges[world::kWallRange], true);
      ok = trims.allOpen() && walls.isOpen();
      for (uint32_t k = 0; ok && k < room->wallSegments.count; ++k) {
        const world::WallSegment& segment = room->wallSegments.items[k];
        const core::Vector3 x = segment.direction;
        for (int32_t slot = 0; ok && slot < segment.panelCount; ++slot) {
          const float along = static_cast<float>(slot) * segment.panelWidth;
          const core::Matrix placement{{{x.x, 0, x.z, 0},
                                        {0, 1, 0, 0},
                                        {-x.z, 0, x.x, 0},
                                        {segment.start.x + along * x.x, 0, segment.start.z + along * x.z, 1}}};
          world::WallOpening opening;
          opening.openingTopKind = kind;
          opening.openingStyle = 8;
          opening.archWidth = 1.0f, opening.archHeight = 1.9f, opening.archDepth = 0.25f;
          opening.faceRows = 6, opening.faceColumns = 4;
          opening.pieceLength = segment.panelWidth;
          opening.pieceHeight = segment.panelHeight;
          opening.openBack = 0;
          opening.closedEdges = 4 | 8;
          for (world::TrimDescription& trim : opening.trims) {
            trim.sizes[0] = 0.1f, trim.sizes[1] = 0.05f, trim.sizes[2] = 0.1f;
          }
          const core::Vector3 span{x.x * segment.panelWidth, 0, x.z * segment.panelWidth};
          ok = geometry::buildOpening(*room, opening, placement, span, along, walls.writer());
        }
      }
      ok = walls.commit() && ok;
    }
    if (!ok) {
      state.SkipWithError("a wall opening does not build");
      break;
    }
    vertices = room->drawRanges[world::kWallRange].vertexCount;
    benchmark::ClobberMemory();
  }
  geometry::setTrimProfileSource(nullptr);
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(openingWallsBuild)
    ->ArgNames({"kind"})
    ->Arg(16)
    ->Arg(8)
    ->Arg(4)
    ->Arg(32)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond);

// The walls of a 6 x 4 panel open-sky room with a crenel on every slot's
// top, from the room's saved Terrain state each time.
void crenelWallsBuild(benchmark::State& state) {
  GeometryWorld w;
  world::Room* room = makeRoom(w,
                               "box 0 0 0 12 4 8\nsegment 2 4 2 0.5\nterrain 911\nceilingstyle = none ;\n"
                               "archwidth = 1.0 ;\narchheight = 1.0 ;\n");
  if (!room) {
    state.SkipWithError("the court fixture does not build");
    return;
  }
  room->plan.wallTexture = room->plan.wallCapTexture = makeTexture(FloorKind::kPlain);
  int64_t vertices = 0;
  for (auto _ : state) {
    w.releaseSlot(*room);
    core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, room->plan.terrainState);
    if (!geometry::buildTerrainWalls(*room, 0)) {
      state.SkipWithError("the walls do not build");
      return;
    }
    vertices = room->drawRanges[world::kWallRange].vertexCount;
    benchmark::ClobberMemory();
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(crenelWallsBuild)->Unit(benchmark::kMillisecond);

}  // namespace
