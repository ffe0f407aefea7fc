// The texture tools as the build runs them: ddsmake over descriptions, and
// texinfo over the build's game folder with its sample textures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
