// The texture tools as the build runs them: ddsmake over descriptions, and
// texinfo over the build's game folder with its sample textures.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

// The program's standard output joined to what it writes to standard error.
testing_support::ChildResult runJoined(const std::string& program, const std::string& arguments) {
  return testing_support::runProgram("/bin/sh", {"-c", "\"" + program + "\" " + arguments + " 1>&2"}, {});
}

std::string gameFolder() { return std::getenv("VELMORROW_GAME_DIR"); }

// The image file a .tex file names in its texture= line.
std::string imageOf(const std::filesystem::path& tex) {
  std::ifstream in(tex);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("texture=", 0) == 0) return line.substr(8);
  }
  return "";
}

TEST(TexInfo, PrintsEverySampleTextureWithItsOwnImage) {
  const std::string game = gameFolder();
  for (const bool environment : {false, true}) {
    std::string names;
    std::vector<std::pair<std::string, std::string>> expected;
    for (const auto& entry : std::filesystem::directory_iterator(game + "/materials")) {
      const std::string image = imageOf(entry.path());
      ASSERT_FALSE(image.empty()) << entry.path();
      if (std::filesystem::exists(game + (environment ? "/texturesEnv/" : "/texturesEntity/") + image)) {
        names += " " + entry.path().filename().string();
        expected.emplace_back(entry.path().filename().string(), image);
      }
    }
    ASSERT_GE(expected.size(), environment ? 3u : 10u);
    const auto result = runJoined(TEXINFO_PROGRAM, std::string(environment ? "--env" : "") + names);
    EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
    EXPECT_EQ(result.errorOutput.find("box:"), std::string::npos) << result.errorOutput;
    for (const auto& [tex, image] : expected) {
      // The texture's block, and the image entry line that ends it.
      const std::string all = "\n" + result.errorOutput;
      const size_t block = all.find("\n" + tex + "\n");
      ASSERT_NE(block, std::string::npos) << tex;
      const size_t line = all.find("  image entry: ", block);
      ASSERT_NE(line, std::string::npos) << tex;
      const std::string entry = all.substr(line, all.find('\n', line) - line);
      EXPECT_NE(entry.find(", name " + image + ", format "), std::string::npos) << entry;
      EXPECT_NE(entry.find(" levels "), std::string::npos) << entry;
    }
  }
}

TEST(TexInfo, WritesTheTopLevelAsAPng) {
  const std::string folder = testing_support::makeTempFolder("texinfo");
  const auto result = runJoined(TEXINFO_PROGRAM, "--png " + folder + "/red.png red.tex");
  EXPECT_EQ(result.exitCode, 0) << result.errorOutput;
  const std::string png = testing_support::readWholeFile(folder + "/red.png");
  EXPECT_EQ(png.rfind("\x89PNG", 0), 0u);
  EXPECT_EQ(runJoined(TEXINFO_PROGRAM, "").exitCode, 2);
  testing_support::removeFolder(folder);
}

// The lines of the output that start (after blanks) with the prefix.
std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line.compare(first, prefix.size(), prefix) == 0)
      out.push_back(line.substr(first));
  }
  return out;
}

TEST(TexInfo, WangEdgesBecomeTheNearestTileOfTheTable) {
  struct Case {
    const char* edges;
    const char* line;
  };
  // From the twelve-tile table: an exact tile stands; else e0 and e3 are
  // kept with e1 first, then e2, then the first tile matching only them.
  const Case cases[] = {
      {"1,0,0,3",
       "wang 1,0,0,3 (0x01000003) -> 1,0,0,3 (0x01000003): corners (0.0000, 0.6667) (0.2500, 0.6667) "
       "(0.0000, 1.0000) (0.2500, 1.0000)"},
      {"0,3,0,2",
       "wang 0,3,0,2 (0x00030002) -> 0,3,1,2 (0x00030102): corners (0.0000, 0.0000) (0.2500, 0.0000) "
       "(0.0000, 0.3333) (0.2500, 0.3333)"},
      {"1,2,1,2",
       "wang 1,2,1,2 (0x01020102) -> 1,3,0,2 (0x01030002): corners (0.2500, 0.0000) (0.5000, 0.0000) "
       "(0.2500, 0.3333) (0.5000, 0.3333)"},
      {"1,1,1,1", "wang 1,1,1,1 (0x01010101) -> 1,1,1,1 (0x01010101): no tile has it, corners unchanged"},
  };
  for (const Case& c : cases) {
    const auto r = runJoined(TEXINFO_PROGRAM, std::string("--wang ") + c.edges);
    EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
    EXPECT_EQ(r.errorOutput, std::string(c.line) + "\n");
  }
}

TEST(TexInfo, AtlasDrawsFollowTheSeedAndTheTexturesCells) {
  // The sample Wang atlas: 4 x 3 cells that are not square, never mirrored.
  const std::string args = "--env --cells 6 --dirt 2 --tone 0 3 --uvmap 1 2.9 3 4 wang.tex";
  const auto first = runJoined(TEXINFO_PROGRAM, "--seed 7 " + args);
  ASSERT_EQ(first.exitCode, 0) << first.errorOutput;
  const std::vector<std::string> cells = linesStarting(first.errorOutput, "code ");
  ASSERT_EQ(cells.size(), 8u) << first.errorOutput;
  for (size_t i = 0; i < 6; ++i) {
    float c[8];
    unsigned code = 99;
    ASSERT_EQ(std::sscanf(cells[i].c_str(), "code %u corners (%f, %f) (%f, %f) (%f, %f) (%f, %f)", &code, &c[0], &c[1],
                          &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]),
              9)
        << cells[i];
    EXPECT_EQ(code, 0u) << cells[i];
    // A = (i/4, j/3), B one column on, C one row down, D both.
    const float column = std::round(c[0] * 4), row = std::round(c[1] * 3);
    EXPECT_NEAR(c[0], column / 4, 1e-4) << cells[i];
    EXPECT_NEAR(c[1], row / 3, 1e-4) << cells[i];
    EXPECT_NEAR(c[2], (column + 1) / 4, 1e-4) << cells[i];
    EXPECT_NEAR(c[5], (row + 1) / 3, 1e-4) << cells[i];
    EXPECT_NEAR(c[6], (column + 1) / 4, 1e-4) << cells[i];
    EXPECT_NEAR(c[7], (row + 1) / 3, 1e-4) << cells[i];
  }
  // The dirt atlas is one cell.
  EXPECT_EQ(cells[6], "code 0 corners (0.0000, 0.0000) (1.0000, 0.0000) (0.0000, 1.0000) (1.0000, 1.0000)");
  // Strength 0: white with alpha 0.
  const std::vector<std::string> tones = linesStarting(first.errorOutput, "1.0000 1.0000 1.0000 0.0000");
  EXPECT_EQ(tones.size(), 3u) << first.errorOutput;
  // 2 m a repeat both ways, no snap: u = (x + 1) / 2, v = -(y + 3) / 2.
  EXPECT_NE(first.errorOutput.find("uv mapping: u offset 0.500000, u scale 0.500000, v offset -1.500000, v scale "
                                   "-0.500000"),
            std::string::npos)
      << first.errorOutput;

  const auto again = runJoined(TEXINFO_PROGRAM, "--seed 7 " + args);
  EXPECT_EQ(linesStarting(again.errorOutput, "code "), cells) << "the same seed draws the same cells";
  const auto other = runJoined(TEXINFO_PROGRAM, "--seed 8 " + args);
  EXPECT_NE(linesStarting(other.errorOutput, "code "), cells) << "another seed draws others";
}

TEST(TexInfo, RefusesMalformedOptions) {
  for (const char* args : {"--tone 0.5", "--wang 1,2,3 red.tex", "--wang 1,2,3,4,5", "--cells x red.tex",
                           "--uvmap 1 2 3 red.tex", "--target red.tex", "--seed -1 red.tex"}) {
    EXPECT_EQ(runJoined(TEXINFO_PROGRAM, args).exitCode, 2) << args;
  }
}

// The sample Wang atlas shows each tile's edges in their colours: near the
// middle of edge e of tile k, the colour of the edge's number.
TEST(TexInfo, TheWangSampleShowsEachTilesEdgeColours) {
  // Edges e0 (top) to e3 (left) of the twelve tiles, and the four colours.
  const uint32_t table[12][4] = {{0, 3, 1, 2}, {1, 3, 0, 2}, {0, 2, 0, 3}, {1, 0, 1, 3}, {0, 3, 1, 0}, {1, 2, 0, 0},
                                 {0, 0, 1, 2}, {0, 0, 0, 2}, {1, 0, 0, 3}, {0, 2, 1, 3}, {1, 2, 1, 0}, {1, 3, 0, 0}};
  const uint32_t palette[4] = {0x3060C0, 0xE0A020, 0x40B040, 0xC04080};
  const std::string folder = testing_support::makeTempFolder("texinfo");
  const auto r = runJoined(TEXINFO_PROGRAM, "--env --png " + folder + "/wang.png wang.tex");
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_NE(r.errorOutput.find("wangTile 1"), std::string::npos) << r.errorOutput;
  int w = 0, h = 0, n = 0;
  unsigned char* image = stbi_load((folder + "/wang.png").c_str(), &w, &h, &n, 4);
  ASSERT_NE(image, nullptr);
  // Points a tenth of a cell in from each edge's middle, in cell units.
  const float inside[4][2] = {{0.5f, 0.1f}, {0.9f, 0.5f}, {0.5f, 0.9f}, {0.1f, 0.5f}};
  for (int k = 0; k < 12; ++k) {
    for (int e = 0; e < 4; ++e) {
      const int x = static_cast<int>((static_cast<float>(k % 4) + inside[e][0]) * static_cast<float>(w) / 4.0f);
      const int y = static_cast<int>((static_cast<float>(k / 4) + inside[e][1]) * static_cast<float>(h) / 3.0f);
      const unsigned char* p = image + (static_cast<size_t>(y) * w + x) * 4;
      const uint32_t rgb = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
      EXPECT_EQ(rgb, palette[table[k][e]]) << "tile " << k << " edge " << e;
    }
  }
  stbi_image_free(image);
  testing_support::removeFolder(folder);
}

// On Mesa: the picture drawn into a render-target texture and that texture
// onto the back buffer comes out as the picture itself, the right way up.
TEST(GlTexInfo, TheTargetPathKeepsThePictureTheRightWayUp) {
  const std::string folder = testing_support::makeTempFolder("texinfo");
  for (const bool target : {false, true}) {
    const std::string png = folder + (target ? "/target.png" : "/plain.png");
    const auto r =
        runJoined(TEXINFO_PROGRAM, std::string(target ? "--target " : "") + "--png " + png + " billboard.tex");
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    int w = 0, h = 0, n = 0;
    unsigned char* image = stbi_load(png.c_str(), &w, &h, &n, 4);
    ASSERT_NE(image, nullptr) << png;
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    // The sample billboard's quarters: red, green over blue, yellow.
    const uint32_t quarters[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    for (int q = 0; q < 4; ++q) {
      for (const int inset : {1, 16, 30}) {
        const int x = (q % 2) * 32 + (q % 2 ? 31 - inset : inset), y = (q / 2) * 32 + (q / 2 ? 31 - inset : inset);
        const unsigned char* p = image + (static_cast<size_t>(y) * w + x) * 4;
        const uint32_t rgb = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        EXPECT_EQ(rgb, quarters[q]) << (target ? "target" : "plain") << " quarter " << q << " at " << x << ", " << y;
      }
    }
    stbi_image_free(image);
  }
  testing_support::removeFolder(folder);
}

TEST(DdsMake, GivesTheSameFilesEveryTimeAndRefusesBadLines) {
  const std::string folder = testing_support::makeTempFolder("ddsmake");
  std::ofstream(folder + "/good.txt") << "# a comment\n\na.dds 8 8 DXT1 full checker 2 FF102030 FF405060\n"
                                         "sub/b.dds 4 2 R5G6B5 1 solid FFFFFFFF\n";
  ASSERT_EQ(runJoined(DDSMAKE_PROGRAM, folder + "/good.txt " + folder + "/one").exitCode, 0);
  ASSERT_EQ(runJoined(DDSMAKE_PROGRAM, folder + "/good.txt " + folder + "/two").exitCode, 0);
  for (const char* name : {"/a.dds", "/sub/b.dds"}) {
    const std::string one = testing_support::readWholeFile(folder + "/one" + name);
    EXPECT_FALSE(one.empty()) << name;
    EXPECT_EQ(one, testing_support::readWholeFile(folder + "/two" + name)) << name;
  }
  // 128 header bytes, then 4 x 2 texels of two bytes: one level.
  EXPECT_EQ(testing_support::readWholeFile(folder + "/one/sub/b.dds").size(), 128u + 16);

  // A spot is its second colour in the middle and its first at the edge.
  std::ofstream(folder + "/spot.txt") << "s.dds 8 8 A8R8G8B8 1 spot 00000000 FFFF8000\n";
  ASSERT_EQ(runJoined(DDSMAKE_PROGRAM, folder + "/spot.txt " + folder + "/four").exitCode, 0);
  const std::string spot = testing_support::readWholeFile(folder + "/four/s.dds");
  ASSERT_EQ(spot.size(), 128u + 8 * 8 * 4);
  auto texel = [&spot](int x, int y) {
    const size_t at = 128 + (static_cast<size_t>(y) * 8 + x) * 4;  // B, G, R, A
    return std::vector<int>{static_cast<unsigned char>(spot[at + 2]), static_cast<unsigned char>(spot[at + 1]),
                            static_cast<unsigned char>(spot[at]), static_cast<unsigned char>(spot[at + 3])};
  };
  EXPECT_EQ(texel(0, 0), (std::vector<int>{0, 0, 0, 0})) << "a corner lies outside the circle";
  const std::vector<int> middle = texel(3, 3), between = texel(3, 1);
  EXPECT_GT(middle[3], 200);
  EXPECT_GT(middle[3], between[3]);
  EXPECT_GT(between[3], 0);
  EXPECT_EQ(middle[2], 0) << "blue stays 0 all the way";

  // A frame one texel wide: the border in the first colour, the inside in the second.
  std::ofstream(folder + "/frame.txt") << "f.dds 4 3 A8R8G8B8 1 frame 1 FF0000FF 80FF0000\n";
  ASSERT_EQ(runJoined(DDSMAKE_PROGRAM, folder + "/frame.txt " + folder + "/framed").exitCode, 0);
  const std::string frame = testing_support::readWholeFile(folder + "/framed/f.dds");
  ASSERT_EQ(frame.size(), 128u + 4 * 3 * 4);
  auto frameTexel = [&](int x, int y) {
    const auto* p = reinterpret_cast<const unsigned char*>(frame.data() + 128 + (y * 4 + x) * 4);
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  };
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool inside = y == 1 && (x == 1 || x == 2);
      EXPECT_EQ(frameTexel(x, y), inside ? 0x80FF0000u : 0xFF0000FFu) << x << "," << y;
    }
  }

  struct Case {
    const char* line;
    const char* message;
  };
  const Case cases[] = {
      {"c.dds 8 8 DXT9 full solid FFFFFFFF", "unknown format DXT9"},
      {"c.dds 8 8 DXT1 full stripes FFFFFFFF", "unknown pattern stripes"},
      {"c.dds 8 8 DXT1 full solid FFFFFF", "bad colour FFFFFF"},
      {"c.dds 8 8 DXT1 full quadrants FFFFFFFF", "pattern quadrants takes 4 colours"},
      {"c.dds 8 8 DXT1 full frame FFFFFFFF FF000000", "frame needs a cell size"},
      {"../c.dds 8 8 DXT1 full solid FFFFFFFF", "the path must stay below the output folder"},
  };
  for (const Case& c : cases) {
    std::ofstream(folder + "/bad.txt") << c.line << "\n";
    const auto result = runJoined(DDSMAKE_PROGRAM, folder + "/bad.txt " + folder + "/three");
    EXPECT_EQ(result.exitCode, 1) << c.line;
    EXPECT_NE(result.errorOutput.find(std::string("bad.txt:1: ") + c.message), std::string::npos) << result.errorOutput;
  }
  testing_support::removeFolder(folder);
}

}  // namespace

TEST(DdsMake, MasonryAndGrainShowJointsAndManyShadesAndTgaFilesHoldTheTopLevel) {
  const std::string folder = testing_support::makeTempFolder("ddsmasonry");
  std::ofstream(folder + "/walls.txt") << "m.dds 32 16 A8R8G8B8 1 blocks 4 FF808080 FF606060\n"
                                          "g.dds 32 16 A8R8G8B8 1 grain 4 FF8E5C32 FF6A4222\n"
                                          "m.tga 32 16 A8R8G8B8 1 blocks 4 FF808080 FF606060\n";
  ASSERT_EQ(runJoined(DDSMAKE_PROGRAM, folder + "/walls.txt " + folder + "/out").exitCode, 0);
  const std::string blocks = testing_support::readWholeFile(folder + "/out/m.dds");
  const std::string grain = testing_support::readWholeFile(folder + "/out/g.dds");
  ASSERT_EQ(blocks.size(), 128u + 32 * 16 * 4);
  ASSERT_EQ(grain.size(), blocks.size());
  auto red = [](const std::string& image, int x, int y) {
    return static_cast<unsigned char>(image[128 + (static_cast<size_t>(y) * 32 + x) * 4 + 2]);
  };
  // Joints run along every fourth row and, shifted by a cell in every other
  // row, every eighth column; they are darker than the faces beside them.
  for (int x = 1; x < 32; x += 3) {
    if (x % 8 == 0 || (x + 4) % 8 == 0) continue;
    EXPECT_LT(red(blocks, x, 4), red(blocks, x, 5)) << x;
    EXPECT_LT(red(grain, x, 4), red(grain, x, 5)) << x;
  }
  EXPECT_LT(red(blocks, 8, 1), red(blocks, 7, 1)) << "a joint between blocks of the first row";
  EXPECT_LT(red(blocks, 4, 5), red(blocks, 5, 5)) << "the second row's joints lie a cell over";
  EXPECT_GT(red(blocks, 8, 5), red(blocks, 4, 5)) << "and not under the first row's";
  // No flat fill: many shades, all within the two colours' span and a bit.
  for (const std::string* image : {&blocks, &grain}) {
    std::set<int> shades;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 32; ++x) shades.insert(red(*image, x, y));
    }
    EXPECT_GE(shades.size(), 12u);
    EXPECT_GE(*shades.begin(), 0x30);
    EXPECT_LE(*shades.rbegin(), 0x9E);
  }
  // The TGA: an 18-byte header for 32-bit texels, top row first, then the
  // same texels as the DDS's top level.
  const std::string tga = testing_support::readWholeFile(folder + "/out/m.tga");
  ASSERT_EQ(tga.size(), 18u + 32 * 16 * 4);
  EXPECT_EQ(tga[2], 2);
  EXPECT_EQ(static_cast<unsigned char>(tga[12]) | static_cast<unsigned char>(tga[13]) << 8, 32);
  EXPECT_EQ(static_cast<unsigned char>(tga[14]) | static_cast<unsigned char>(tga[15]) << 8, 16);
  EXPECT_EQ(tga[16], 32);
  EXPECT_EQ(tga[17], 0x28);
  EXPECT_EQ(tga.substr(18), blocks.substr(128));
  testing_support::removeFolder(folder);
}
