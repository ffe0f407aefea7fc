// geomview --game <folder> --room <fixture> --out <folder> [--views] [--rebuild]
// Builds a fixture room's surfaces as the game's first draw of a room does,
// through the renderer's room geometry on a device that never draws, and
// writes what they are: summary.json (the operations' results, every draw
// range with its bounds, each fixture opening's result, counts, Terrain
// draws and bounds, the Terrain draws of each operation, the spring angle,
// the error boxes, each decoration and the shared decoration meshes), one
// OBJ and MTL per range and decoration and room.ply; with
// --views PNG pictures from above, from below, from inside and from outside
// in four shadings; with --rebuild the room gives its slot back and builds
// again from its saved Terrain state, and the summary says whether every
// range came out byte for byte the same. A bad fixture line is named and
// the program ends with 1.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "core/random_channels.h"
#include "geometry/surfaces/surface_dispatch.h"
#include "platform/system/utf8.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "tests/geometry/support/geometry_world.h"
#include "tests/geometry/support/mesh_check.h"
#include "tools/geomview/fixture_decor.h"
#include "tools/geomview/fixture_openings.h"
#include "tools/geomview/room_dump.h"
#include "tools/geomview/soft_raster.h"

#ifndef VELMORROW_GAME_DIR
#define VELMORROW_GAME_DIR "game"
#endif

namespace {

using geometry_testing::GeometryWorld;
using geomview::RangeView;

// The game folder has a default, but room and out start empty: main takes an empty one as not
// given and ends with the usage text.
struct Options {
  std::string game = VELMORROW_GAME_DIR;
  std::string room;
  std::string out;
  bool views = false;
  bool rebuild = false;
};

// Returns the exit code 2 so that callers can write "return usage()", which keeps a bad command
// line apart from the 1 that a bad fixture, a failed build or a failed write gives.
int usage() {
  std::fprintf(stderr, "usage: geomview --game <folder> --room <fixture> --out <folder> [--views] [--rebuild]\n");
  return 2;
}

// Gives an empty string for no texture, for a handle without a record and for a record without a
// name. The handle is tested before it is looked up, and writeObj leaves out the map_Kd line when
// the name is empty.
std::string textureName(render::TextureHandle handle) {
  const render::TextureRecord* record = handle == render::kNoTexture ? nullptr : render::textureAt(handle);
  return record && record->name ? platform::utf16ToUtf8(record->name) : std::string();
}

// The room's ranges: the eight surfaces it draws (the grass layer is the
// room's own), then the trims by placement word.
std::vector<RangeView> rangesOf(GeometryWorld& w, world::Room& room) {
  // The kind number in each entry is also the index into kinds below. Several entries share kind
  // 0, so floor, ceiling, walls and cap are different ranges of the same surface data, and only
  // the range tells them apart.
  const world::RoomPlan& p = room.plan;
  struct Entry {
    const char* name;
    uint32_t kind;
    const world::DrawRange* range;
    render::TextureHandle texture;
  } entries[] = {
      {"floor", 0, &room.drawRanges[world::kFloorRange], p.floorTexture},
      {"ceiling", 0, &room.drawRanges[world::kCeilingRange], p.ceilingTexture},
      {"channelFloor", 3, &room.drawRanges[world::kChannelFloorRange], p.channelFloorTexture},
      {"channelWall", 1, &room.drawRanges[world::kChannelWallRange], p.channelSideWallTexture},
      {"wall", 0, &room.drawRanges[world::kWallRange], p.wallTexture},
      {"wallCap", 0, &room.drawRanges[world::kWallCapRange], p.wallCapTexture},
      {"thirdWall", 0, &room.drawRanges[world::kThirdWallRange], p.wallTexture},
      {"walltop", 4, &p.trims[0].meshRange, p.trims[0].texture},
      {"wallbase", 5, &p.trims[1].meshRange, p.trims[1].texture},
      {"archvertical", 6, &p.trims[2].meshRange, p.trims[2].texture},
      {"archhorizontal", 7, &p.trims[3].meshRange, p.trims[3].texture},
      {"archthreshold", 8, &p.trims[4].meshRange, p.trims[4].texture},
      {"vault", 9, &p.trims[5].meshRange, p.trims[5].texture},
  };
  std::vector<geometry_testing::SurfaceData> kinds;
  // Each kind's data is fetched once, by index from 0. The loop has to run past the largest kind
  // in the table, which is 9, or kinds[e.kind] would read beyond the end.
  for (uint32_t k = 0; k < 12; ++k) kinds.push_back(w.surfaceData(room, k));
  std::vector<RangeView> out;
  // The range is copied out of the room, so the views taken before a rebuild still hold the old
  // numbers when main compares them with the new ones. Entries keep the table's order, which lets
  // that comparison pair them by index.
  for (const Entry& e : entries) out.push_back({e.name, e.kind, *e.range, textureName(e.texture), kinds[e.kind]});
  return out;
}

// Writes null for a range without bounds, so an empty range can't be mistaken for one that lies at
// the origin.
std::string boundsJson(const geometry_testing::Bounds& b) {
  if (b.empty) return "null";
  char text[256];
  std::snprintf(text, sizeof text, "{\"min\": [%.6g, %.6g, %.6g], \"max\": [%.6g, %.6g, %.6g]}", b.min[0], b.min[1],
                b.min[2], b.max[0], b.max[1], b.max[2]);
  return text;
}

// Three outcomes: null for an operation that was not run, otherwise true or false. The empty case
// is tested first because reading an empty optional is undefined.
std::string resultJson(const std::optional<bool>& r) { return !r ? "null" : (*r ? "true" : "false"); }

// What buildPending found out. An operation that was not reached keeps an empty result and 0
// draws, so a wall entry of null with 0 draws means that the floor or the ceiling failed first.
struct BuildRun {
  std::optional<bool> results[3];  // floor, ceiling, walls; none when not run
  int64_t draws[3] = {0, 0, 0};
};

// The Terrain channel's present state. It serves as a bookmark: two of them give the number of
// draws made in between, and setting one again repeats the same random sequence.
uint32_t terrain() { return core::gRandomChannels().randomChannelState(core::kRandomTerrain); }

// The first draw of a room with pending surfaces, one operation at a time.
BuildRun buildPending(world::Room& room) {
  BuildRun run;
  // The pending flags are cleared here because the three builds are called directly below.
  room.plan.geometryPending = 0;
  std::fill(room.plan.stripColor, room.plan.stripColor + 4, 1.0f);
  // The builds start from the state saved in the room, not from whatever the channel held before.
  // This must come before the first build, or the same fixture could give different surfaces.
  core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, room.surfaceState);
  for (int step = 0; step < 3; ++step) {
    // Taken anew for each step, so the draws are counted for each operation and not added up from
    // the floor onwards.
    const uint32_t before = terrain();
    // Floor, ceiling, walls is a fixed order, since all three draw from the one Terrain channel:
    // swapping two of them would hand each a different part of the sequence.
    const bool ok = step == 0   ? geometry::buildFloor(room)
                    : step == 1 ? geometry::buildCeiling(room, room.plan.ceilingStyle)
                                : geometry::buildTerrainWalls(room);
    run.results[step] = ok;
    run.draws[step] = geometry_testing::terrainDrawsBetween(before, terrain());
    // The failed step has its result and draws recorded before the loop ends. If the ceiling
    // fails, the results read true, false, null.
    if (!ok) break;
  }
  return run;
}

// Flattens the views into one list of loose triangles in which each corner has its own position,
// normal, colour and texture coordinates. Which range a triangle came from is lost here, so the
// pictures draw all ranges alike.
std::vector<geomview::RasterTriangle> trianglesOf(const std::vector<RangeView>& views) {
  std::vector<geomview::RasterTriangle> out;
  for (const RangeView& v : views) {
    const geometry_testing::MeshCheck check(v.data, v.range);
    for (uint32_t t = 0; t < check.triangleCount(); ++t) {
      geomview::RasterTriangle tri;
      for (int k = 0; k < 3; ++k) {
        const render::LitVertex& x = check.corner(t, k);
        tri.corners[k] = {{x.x, x.y, x.z}, {x.nx, x.ny, x.nz}, x.colour, {x.u, x.v}};
      }
      out.push_back(tri);
    }
  }
  return out;
}

// Draws every camera in four modes, each into a fresh 480 by 360 image, which makes 16 pictures,
// or 28 with the three wall views. The cameras are placed from the room's box alone, so geometry
// that reaches outside it may be cut off.
bool writeViews(const std::string& folder, const world::BoundingBox& box,
                const std::vector<geomview::RasterTriangle>& triangles, bool openings) {
  const float c[3] = {0.5f * (box.min.x + box.max.x), 0.5f * (box.min.y + box.max.y), 0.5f * (box.min.z + box.max.z)};
  const float size[3] = {box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z};
  const float span = std::max({size[0], size[1], size[2]});
  // Half the height of the two orthographic views, from the larger horizontal side with a tenth to
  // spare. A room 10 by 8 gives 0.5 * 10 * 1.1 = 5.5, so the picture covers 11 units upwards and,
  // being wider than high, more across.
  const float half = 0.5f * std::max(size[0], size[2]) * 1.1f;
  struct View {
    const char* name;
    geomview::Camera camera;
  } views[] = {
      {"top", {{c[0], box.max.y + span, c[2]}, {c[0], box.min.y, c[2]}, {0, 0, 1}, true, half, 1.0f}},
      // From just above the floor, which the near plane cuts away, so the ceiling shows.
      {"bottom", {{c[0], box.min.y + 0.1f, c[2]}, {c[0], box.max.y, c[2]}, {0, 0, 1}, true, half, 1.0f}},
      {"inside",
       {{c[0], box.min.y + 1.6f, box.min.z + 0.1f * size[2]},
        {c[0], box.min.y + 1.6f, box.max.z},
        {0, 1, 0},
        false,
        1.0f,
        1.6f}},
      {"outside",
       {{box.min.x - 0.8f * span, box.max.y + 0.7f * span, box.min.z - 0.8f * span},
        {c[0], c[1], c[2]},
        {0, 1, 0},
        false,
        1.0f,
        0.9f}},
  };
  // With the fixture's own openings, two close views of the far wall (wall 1)
  // and one along it, where the reveals and mouldings show.
  const float far = box.max.z;
  // The offsets are fixed distances from the box's sides and not shares of its size: the first two
  // look straight at the far wall from 3.5 units away, the third looks at it sideways.
  const View wallViews[] = {
      {"wall_left",
       {{box.min.x + 3, box.min.y + 1.4f, far - 3.5f},
        {box.min.x + 3, box.min.y + 1.3f, far},
        {0, 1, 0},
        false,
        1.0f,
        1.0f}},
      {"wall_right",
       {{box.max.x - 3, box.min.y + 1.4f, far - 3.5f},
        {box.max.x - 3, box.min.y + 1.3f, far},
        {0, 1, 0},
        false,
        1.0f,
        1.0f}},
      {"wall_along",
       {{box.min.x + 0.6f, box.min.y + 1.5f, far - 2.5f},
        {box.min.x + 4, box.min.y + 1.2f, far},
        {0, 1, 0},
        false,
        1.0f,
        1.0f}},
  };
  std::vector<View> all(std::begin(views), std::end(views));
  if (openings) all.insert(all.end(), std::begin(wallViews), std::end(wallViews));
  const uint8_t background[3] = {40, 44, 52};
  const uint8_t boxColour[3] = {110, 110, 110};
  const uint8_t edgeColour[3] = {0, 0, 0};
  // The index of a corner is made of bits: 1 for the x maximum, 2 for the y maximum and 4 for the
  // z maximum. Corner 5 is thus maximum x, minimum y, maximum z.
  const float corners[8][3] = {{box.min.x, box.min.y, box.min.z}, {box.max.x, box.min.y, box.min.z},
                               {box.min.x, box.max.y, box.min.z}, {box.max.x, box.max.y, box.min.z},
                               {box.min.x, box.min.y, box.max.z}, {box.max.x, box.min.y, box.max.z},
                               {box.min.x, box.max.y, box.max.z}, {box.max.x, box.max.y, box.max.z}};
  // Each edge joins two corners whose indices differ in a single bit: the first four run along x,
  // the next four along y and the last four along z.
  const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                            {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  bool ok = true;
  for (const View& v : all) {
    struct Mode {
      const char* name;
      geomview::Shading shading;
      bool edges;
    } modes[] = {{"lit", geomview::Shading::kLit, false},
                 {"normals", geomview::Shading::kNormals, false},
                 {"wireframe", geomview::Shading::kLit, true},
                 {"uv", geomview::Shading::kUvChecker, false}};
    for (const Mode& m : modes) {
      geomview::Image image(480, 360);
      geomview::clearImage(image, background);
      // The box goes in before the triangles. Lines leave the depth buffer alone, so any triangle
      // pixel covers them, and the box shows only where no surface is drawn.
      for (const auto& e : edges) geomview::drawLine(image, v.camera, corners[e[0]], corners[e[1]], boxColour);
      geomview::drawTriangles(image, v.camera, triangles, m.shading);
      // Edges come after the filled triangles and are not tested against depth, so those of hidden
      // triangles show through as well.
      if (m.edges) geomview::drawTriangleEdges(image, v.camera, triangles, edgeColour);
      // The write stands before "&& ok" so that it runs even after an earlier picture failed; the
      // other way round, the first failure would skip all later files.
      ok = geomview::writePng(folder + "/" + v.name + "_" + m.name + ".png", image) && ok;
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that needs a value matches only when another argument follows. A trailing "--room"
    // therefore falls through to the last branch and ends in the usage text, as an unknown option
    // does.
    if (a == "--game" && i + 1 < argc) {
      o.game = argv[++i];
    } else if (a == "--room" && i + 1 < argc) {
      o.room = argv[++i];
    } else if (a == "--out" && i + 1 < argc) {
      o.out = argv[++i];
    } else if (a == "--views") {
      o.views = true;
    } else if (a == "--rebuild") {
      o.rebuild = true;
    } else {
      return usage();
    }
  }
  if (o.room.empty() || o.out.empty()) return usage();

  geometry_testing::RoomFixture fixture;
  std::string error;
  if (!geometry_testing::readRoomFixtureFile(o.room, fixture, error)) {
    std::fprintf(stderr, "geomview: %s\n", error.c_str());
    return 1;
  }
  std::error_code made;
  std::filesystem::create_directories(o.out, made);
  // The error code of the call above is not looked at. What counts is whether the folder is there
  // now, which also covers one that existed before.
  if (!std::filesystem::is_directory(o.out)) {
    std::fprintf(stderr, "geomview: cannot make %s\n", o.out.c_str());
    return 1;
  }

  // The user folder is a temporary one: nothing of the user's is read or written.
  const std::filesystem::path user = std::filesystem::temp_directory_path() / ("geomview-" + std::to_string(getpid()));
  std::filesystem::create_directories(user);
  int status = 0;
  {
    GeometryWorld w(&geomview::makeViewerRenderer);
    // Without a game folder the run goes on: the fixture is still built and written, with only a
    // notice on stderr and no change of the exit status.
    if (std::filesystem::is_directory(o.game)) {
      w.system.moduleFileName = platform::utf8ToUtf16(std::filesystem::absolute(o.game).string() + "/velmorrow");
      // Set before findUserFolder, so that the documents folder already points at the temporary
      // one when the user folder is looked for.
      w.system.documentsFolder = platform::utf8ToUtf16(user.string());
      auto& files = core::gGameFileSystem();
      files.findUserFolder(core::kProductName);
      files.openArchives();
      core::gConfig().loadConfig("", u"game.cfg");
    } else {
      std::fprintf(stderr, "geomview: no game folder %s; textures stay unnamed\n", o.game.c_str());
    }

    world::Room* room = w.addRoom(fixture, error);
    if (!room) {
      std::fprintf(stderr, "geomview: %s: %s\n", o.room.c_str(), error.c_str());
      status = 1;
    } else {
      w.finish(*room, false);
      const BuildRun run = buildPending(*room);
      // The fixture's own openings, from a state of their own so a rebuild can repeat them.
      const uint32_t openingState = terrain();
      std::vector<geomview::OpeningReport> openingReports;
      const bool openingsBuilt = geomview::buildFixtureOpenings(*room, fixture.openings, &openingReports);
      // A failed opening or decoration sets the exit status but does not end the run, so whatever
      // was built is still written and can be looked at.
      if (!openingsBuilt) status = 1;
      // Taken after the openings, so the wall and trim ranges are those the openings left, and
      // before the rebuild, which replaces them.
      const std::vector<RangeView> views = rangesOf(w, *room);
      // The decorations after the room, from the Terrain state the openings left.
      std::vector<geomview::DecorReport> decorReports;
      geomview::DecorMeshSummary decorMeshes;
      if (!geomview::buildFixtureDecor(w, *room, fixture.columns, fixture.decors, decorReports, decorMeshes))
        status = 1;

      std::optional<bool> identical;
      // This comes after the decorations, which take the Terrain state the openings left; a
      // rebuild placed earlier would stand between the two.
      if (o.rebuild) {
        w.releaseSlot(*room);
        w.drawPending(*room);
        // The openings must start from the same state as the first time. The decorations may have
        // drawn since, so the state is set again and not taken as it stands.
        core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, openingState);
        geomview::buildFixtureOpenings(*room, fixture.openings);
        const std::vector<RangeView> again = rangesOf(w, *room);
        bool same = true;
        for (size_t i = 0; i < views.size(); ++i) {
          // Once one range differs, same stays false and the rest are not compared. The outcome
          // goes into the summary only; a difference doesn't change the exit status.
          same = same && geometry_testing::sameRangeBytes(views[i].data, views[i].range, again[i].data, again[i].range);
        }
        identical = same;
      }

      bool written = true;
      // As with the pictures, the call comes first so that one file that can't be written doesn't
      // keep the others from being tried.
      for (const RangeView& v : views) written = geomview::writeObj(o.out, v) && written;
      std::vector<RangeView> shown = views;
      for (const auto& d : decorReports) {
        // A decoration whose view has no name gets no OBJ and no place in the PLY or the pictures,
        // but its report still goes into the summary.
        if (d.view.name.empty()) continue;
        written = geomview::writeObj(o.out, d.view) && written;
        shown.push_back(d.view);
      }
      // The decorations follow the room's ranges in shown, so the room's ranges keep the same
      // numbers in the PLY whether or not there are decorations.
      written = geomview::writePly(o.out + "/room.ply", shown) && written;
      if (o.views)
        written = writeViews(o.out, room->plan.box, trianglesOf(shown), !fixture.openings.empty()) && written;

      // The whole summary is put together in memory and written in one go at the end.
      std::ostringstream json;
      json << "{\n  \"fixture\": " << geomview::jsonString(o.room) << ",\n";
      json << "  \"results\": {\"floor\": " << resultJson(run.results[0])
           << ", \"ceiling\": " << resultJson(run.results[1]) << ", \"walls\": " << resultJson(run.results[2])
           << "},\n";
      json << "  \"ranges\": {";
      for (size_t i = 0; i < views.size(); ++i) {
        const world::DrawRange& r = views[i].range;
        // The four numbers are first vertex, vertex count, first index and triangle count, in that
        // order; the third counts indices while the fourth counts triangles.
        json << (i ? ",\n" : "\n") << "    " << geomview::jsonString(views[i].name) << ": [" << r.firstVertex << ", "
             << r.vertexCount << ", " << r.firstIndex << ", " << r.triangleCount << "]";
      }
      json << "\n  },\n  \"bounds\": {";
      for (size_t i = 0; i < views.size(); ++i) {
        const geometry_testing::MeshCheck check(views[i].data, views[i].range);
        json << (i ? ",\n" : "\n") << "    " << geomview::jsonString(views[i].name) << ": "
             << boundsJson(check.bounds());
      }
      json << "\n  },\n";
      json << "  \"openings\": [" << geomview::openingReportsJson(openingReports)
           << (openingReports.empty() ? "" : "\n  ") << "],\n";
      json << "  \"terrainDraws\": {\"floor\": " << run.draws[0] << ", \"ceiling\": " << run.draws[1]
           << ", \"walls\": " << run.draws[2] << "},\n";
      char angle[64];
      // Nine significant digits are enough to get the same float back when the text is read.
      std::snprintf(angle, sizeof angle, "%.9g", room->plan.springAngle);
      json << "  \"springAngle\": " << angle << ",\n";
      json << "  \"decor\": [" << geomview::decorReportsJson(decorReports) << "],\n";
      json << "  \"decorMeshes\": " << geomview::decorMeshesJson(decorMeshes) << ",\n";
      json << "  \"messages\": [";
      const std::vector<std::string> boxes = w.boxes();
      for (size_t i = 0; i < boxes.size(); ++i) json << (i ? ", " : "") << geomview::jsonString(boxes[i]);
      json << "],\n";
      // This is null without --rebuild, so "not checked" and "differs" stay apart.
      json << "  \"rebuildIdentical\": " << resultJson(identical) << "\n}\n";
      std::ofstream summary(o.out + "/summary.json");
      summary << json.str();
      if (!summary || !written) {
        std::fprintf(stderr, "geomview: cannot write into %s\n", o.out.c_str());
        status = 1;
      }
      std::fputs(w.logText().c_str(), stderr);
    }
  }
  std::filesystem::remove_all(user);
  return status;
}
