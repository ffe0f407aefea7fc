// The geometry viewer as the build runs it: a sample fixture room gives a
// summary, one mesh per range and the pictures; a bad fixture line is named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/child_process.h"

namespace {

using testing_support::readWholeFile;

std::string sample(const std::string& name) {
  return std::string(VELMORROW_SOURCE_DIR) + "/tools/geomview/fixtures/" + name;
}

// The summary of a sample room built and rebuilt in a folder of its own;
// the run itself must succeed.
std::string rebuiltSummary(const std::string& room) {
  const std::string out = testing_support::makeTempFolder("geomview");
  const auto result = testing_support::runProgram(
      GEOMVIEW_PROGRAM,
      {"--game", testing_support::builtGameFolder(), "--room", sample(room), "--out", out, "--rebuild"}, {});
  EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
  std::string summary = readWholeFile(out + "/summary.json");
  testing_support::removeFolder(out);
  return summary;
}

TEST(Geomview, WritesSummaryMeshesAndPicturesOfASampleRoom) {
  const std::string out = testing_support::makeTempFolder("geomview");
  const auto result = testing_support::runProgram(GEOMVIEW_PROGRAM,
                                                  {"--game", testing_support::builtGameFolder(), "--room",
                                                   sample("hall.room"), "--out", out, "--views", "--rebuild"},
                                                  {});
  EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
  const std::string summary = readWholeFile(out + "/summary.json");
  for (const char* part : {"\"results\": {\"floor\": true, \"ceiling\": true, \"walls\": true}", "\"floor\": [",
                           "\"walltop\": [", "\"vault\": [", "\"terrainDraws\": {", "\"springAngle\": 1.57079637",
                           "\"messages\": []", "\"rebuildIdentical\": true"}) {
    EXPECT_NE(summary.find(part), std::string::npos) << part << "\n" << summary;
  }
  for (const char* range : {"floor", "ceiling", "channelFloor", "channelWall", "wall", "wallCap", "thirdWall",
                            "walltop", "wallbase", "archvertical", "archhorizontal", "archthreshold", "vault"}) {
    const std::string obj = readWholeFile(out + "/" + range + ".obj");
    EXPECT_NE(obj.find(std::string("mtllib ") + range + ".mtl"), std::string::npos) << range;
    EXPECT_TRUE(std::filesystem::exists(out + "/" + range + ".mtl")) << range;
  }
  EXPECT_NE(readWholeFile(out + "/floor.mtl").find("map_Kd floor.tex"), std::string::npos);
  EXPECT_EQ(readWholeFile(out + "/room.ply").rfind("ply\nformat binary_little_endian 1.0\n", 0), 0u);
  for (const char* view : {"top", "bottom", "inside", "outside"}) {
    for (const char* mode : {"lit", "normals", "wireframe", "uv"}) {
      const std::string png = readWholeFile(out + "/" + view + "_" + mode + ".png");
      EXPECT_EQ(png.substr(0, 4), "\x89PNG") << view << " " << mode;
    }
  }
  testing_support::removeFolder(out);
}

// Each sample floor room lays its floor (and its channel's floor where it
// has a channel) and its flat ceiling, and rebuilds byte for byte.
TEST(Geomview, TheSampleFloorRoomsBuildTheirFloorsAndChannels) {
  const struct {
    const char* room;
    bool channel;
  } rooms[] = {{"floor_plain.room", false},
               {"floor_atlas.room", false},
               {"floor_atlas_upright.room", false},
               {"floor_atlas_untoned.room", false},
               {"floor_wang.room", false},
               {"floor_dirt.room", false},
               {"channel_x.room", true},
               {"channel_x_endtoend.room", true},
               {"channel_z.room", true},
               {"channel_z_endtoend.room", true}};
  for (const auto& r : rooms) {
    SCOPED_TRACE(r.room);
    const std::string summary = rebuiltSummary(r.room);
    EXPECT_NE(summary.find("\"results\": {\"floor\": true, \"ceiling\": true"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("\"floor\": [-1"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("\"ceiling\": [-1"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("\"channelFloor\": [-1") == std::string::npos, r.channel) << summary;
    EXPECT_NE(summary.find("\"rebuildIdentical\": true"), std::string::npos) << summary;
  }
}

TEST(Geomview, TheSampleStairsHeightMapBevelAndFractionalRoomsBuild) {
  const struct {
    const char* room;
    bool ceiling;  // drawn; the wear rooms have none
  } rooms[] = {{"stairs.room", true},
               {"stairs_ancient.room", false},
               {"stairs_dank.room", false},
               {"stairs_old.room", false},
               {"stairs_worn.room", false},
               {"stairs_everyday.room", false},
               {"stairs_new.room", false},
               {"stairs_treasure.room", false},
               {"heightmap_floor.room", false},
               {"heightmap_ceiling.room", true},
               {"heightmap_ceiling_flat.room", true},
               {"bevel_ceiling.room", true},
               {"ogive_bevel_ceiling.room", true},
               {"fractional_ceiling.room", true}};
  for (const auto& r : rooms) {
    SCOPED_TRACE(r.room);
    const std::string summary = rebuiltSummary(r.room);
    EXPECT_NE(summary.find("\"results\": {\"floor\": true, \"ceiling\": true"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("\"floor\": [-1"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("\"ceiling\": [-1") == std::string::npos, r.ceiling) << summary;
    EXPECT_NE(summary.find("\"messages\": []"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"rebuildIdentical\": true"), std::string::npos) << summary;
  }
}

TEST(Geomview, NamesABadFixtureLineAndEndsWithOne) {
  const std::string out = testing_support::makeTempFolder("geomview-bad");
  testing_support::writeWholeFile(out + "/bad.room", "box 0 0 0 4 3 4\nsegment 2 three 2 0.5\n");
  const auto result =
      testing_support::runProgram(GEOMVIEW_PROGRAM, {"--room", out + "/bad.room", "--out", out + "/o"}, {});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.errorOutput.find("bad.room: line 2: segment 2 three 2 0.5"), std::string::npos)
      << result.errorOutput;
  EXPECT_FALSE(std::filesystem::exists(out + "/o/summary.json"));

  testing_support::writeWholeFile(out + "/style.room", "box 0 0 0 4 3 4\nceilingstyle flat ;\n");
  const auto style =
      testing_support::runProgram(GEOMVIEW_PROGRAM, {"--room", out + "/style.room", "--out", out + "/o"}, {});
  EXPECT_EQ(style.exitCode, 1);
  EXPECT_NE(style.errorOutput.find("(2)"), std::string::npos) << style.errorOutput;
  EXPECT_EQ(testing_support::runProgram(GEOMVIEW_PROGRAM, {"--room"}, {}).exitCode, 2);
  testing_support::removeFolder(out);
}

}  // namespace

// The sample wall rooms: caps on every wall, the mouldings their fixtures
// name, the masonry room's stones from the sample walls.txt and its meshes,
// and a rebuild byte for byte.
TEST(Geomview, TheSampleWallRoomsLayCapsMouldingsAndStones) {
  const struct {
    const char* room;
    bool walltop, wallbase, stones;
  } rooms[] = {{"walls_trims_square.room", true, true, false},
               {"walls_trims_round.room", true, true, false},
               {"walls_trims_diamond.room", true, true, false},
               {"walls_one_story.room", true, false, false},
               {"walls_masonry.room", false, false, true}};
  // The vertex count of a range in the summary.
  auto count = [](const std::string& summary, const std::string& range) {
    const size_t at = summary.find("\"" + range + "\": [");
    if (at == std::string::npos) return -2L;
    const size_t comma = summary.find(',', at);
    return std::stol(summary.substr(comma + 1));
  };
  for (const auto& r : rooms) {
    SCOPED_TRACE(r.room);
    const std::string summary = rebuiltSummary(r.room);
    EXPECT_NE(summary.find("\"rebuildIdentical\": true"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"messages\": []"), std::string::npos) << summary;
    EXPECT_GT(count(summary, "wallCap"), 0) << summary;
    EXPECT_EQ(count(summary, "walltop") > 0, r.walltop) << summary;
    EXPECT_EQ(count(summary, "wallbase") > 0, r.wallbase) << summary;
    if (r.stones) {
      EXPECT_GT(count(summary, "wall"), 0) << summary;
    }
  }
}

// The opening rooms build their listed openings into the wall range and
// their mouldings into the arch trims, and rebuild byte for byte; the
// doorframe panel is the model stretched to the room's 4 m, the tunnel's
// panels set its spring angle.
TEST(Geomview, TheSampleOpeningRoomsBuildTheirOpeningsAndMouldings) {
  const struct {
    const char* room;
    const char* expected;
  } rooms[] = {{"openings_barrel.room", "\"archhorizontal\": {\"min\": [0.4, 1.4,"},
               {"openings_bevel.room", "\"archvertical\": {\"min\": [0.4, 0,"},
               {"openings_flat.room", "\"wall\": {\"min\": [0, 0, 8], \"max\": [12, 4,"},
               {"openings_tunnel.room", "\"springAngle\": 0.982793748"},
               // Crenels 1.5 m deep stand out of the 4 m walls up to the gap's top, 1 + 1 above.
               {"crenels.room", "\"wall\": {\"min\": [-1.5, 0, -1.5], \"max\": [11.5, 6, 9.5]}"},
               {"crenels_none.room", "\"wall\": {\"min\": [0, 0, 0], \"max\": [10, 4, 8]}"},
               // Merlons 2 m high on the far wall's top, each 3 % of its width over its slot, 0.5 deep.
               {"crenels_prop.room", "\"wall\": {\"min\": [0, 4, 8], \"max\": [12.03, 6, 8.5]}"}};
  for (const auto& r : rooms) {
    SCOPED_TRACE(r.room);
    const std::string out = testing_support::makeTempFolder("geomview");
    const auto result = testing_support::runProgram(
        GEOMVIEW_PROGRAM,
        {"--game", testing_support::builtGameFolder(), "--room", sample(r.room), "--out", out, "--views", "--rebuild"},
        {});
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    const std::string summary = readWholeFile(out + "/summary.json");
    for (const char* part : {"\"results\": {\"floor\": true, \"ceiling\": true, \"walls\": true}",
                             "\"rebuildIdentical\": true", r.expected}) {
      EXPECT_NE(summary.find(part), std::string::npos) << part << "\n" << summary;
    }
    EXPECT_EQ(summary.find("\"wall\": [-1"), std::string::npos) << summary;
    EXPECT_EQ(readWholeFile(out + "/inside_lit.png").substr(0, 4), "\x89PNG");
    testing_support::removeFolder(out);
  }
}

// The lintel, ogive and round rooms report each of their six openings as
// built, with the mouldings of the trimmed ones in their own writers and
// none in the untrimmed ones.
TEST(Geomview, TheSampleOpeningRoomsReportEachOpening) {
  const struct {
    const char* room;
    const char* kind;
    int untrimmed;
  } rooms[] = {
      {"openings_lintel.room", "lintel", 2}, {"openings_ogive.room", "ogive", 3}, {"openings_round.room", "tunnel", 2}};
  auto count = [](const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  for (const auto& r : rooms) {
    SCOPED_TRACE(r.room);
    const std::string summary = rebuiltSummary(r.room);
    EXPECT_EQ(count(summary, std::string("\"kind\": \"") + r.kind + "\", \"result\": true"), 6) << summary;
    EXPECT_EQ(count(summary, "\"archvertical\": [0, 0], \"archhorizontal\": [0, 0]"), r.untrimmed) << summary;
    EXPECT_NE(summary.find("\"rebuildIdentical\": true"), std::string::npos);
  }
}

// The decoration sample: four column styles, a beam and a rug, each made as
// a kind-2 visual, drawn, written and shown.
TEST(Geomview, TheDecorationSampleDrawsEveryColumnStyleABeamAndARug) {
  const std::string out = testing_support::makeTempFolder("geomview");
  const auto result = testing_support::runProgram(
      GEOMVIEW_PROGRAM,
      {"--game", testing_support::builtGameFolder(), "--room", sample("decor.room"), "--out", out, "--views"}, {});
  EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
  const std::string summary = readWholeFile(out + "/summary.json");
  for (const char* part : {"\"shape\": \"pillar\", \"style\": 0, \"vertices\": 54, \"triangles\": 80",
                           "\"shape\": \"pillar\", \"style\": 1, \"vertices\": 68, \"triangles\": 96",
                           "\"shape\": \"pillar\", \"style\": 2, \"vertices\": 144, \"triangles\": 230",
                           "\"shape\": \"pillar\", \"style\": 3, \"vertices\": 102, \"triangles\": 160",
                           "\"shape\": \"crossbeam\", \"style\": 0, \"vertices\": 54",
                           "\"shape\": \"rug\", \"style\": 4, \"vertices\": 4, \"triangles\": 2, "
                           "\"box\": {\"min\": [-1, -0.125, -2], \"max\": [1, 0.125, 2]}",
                           "\"worldBox\": {\"min\": [2.7, 0, 5.7], \"max\": [3.3, 4, 6.3]}",
                           "\"decorMeshes\": {\"records\": 6, \"capacity\": 16, \"references\": 6}"}) {
    EXPECT_NE(summary.find(part), std::string::npos) << part << "\n" << summary;
  }
  EXPECT_EQ(summary.find("\"result\": false"), std::string::npos) << summary;
  for (int i = 0; i < 6; ++i) {
    const std::string obj = readWholeFile(out + "/decor" + std::to_string(i) + ".obj");
    EXPECT_NE(obj.find("\nf "), std::string::npos) << i;
  }
  EXPECT_NE(readWholeFile(out + "/decor5.mtl").find("map_Kd rug_a.tex"), std::string::npos);
  for (const char* mode : {"lit", "uv"}) {
    EXPECT_EQ(readWholeFile(out + "/inside_" + std::string(mode) + ".png").substr(0, 4), "\x89PNG");
  }
  testing_support::removeFolder(out);
}
