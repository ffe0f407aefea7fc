// The extent tool over a copy of the built game folder: it replaces only
// the ".inf" files of mesh/, writes one per mesh visual, dates them after
// their meshes, prints one unit type's box; and the build ships them loose
// and packed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/archive.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;

// Unpacks an extent file into six floats, the minimum corner's x, y, z and then the maximum
// corner's. Input that is not exactly 24 bytes gives six zeros, so a cut-off or empty file shows
// up as a failed comparison and memcpy never reads past the end.
std::vector<float> record(const std::string& bytes) {
  std::vector<float> box(6);
  if (bytes.size() == 24) std::memcpy(box.data(), bytes.data(), 24);
  return box;
}

class VisualextentsTool : public testing::Test {
 protected:
  // Each test gets its own copy of these five subfolders because the tool deletes and writes files
  // in mesh/. Run on the build's folder itself, it would change what the other tests read.
  void SetUp() override {
    folder_ = testing_support::makeTempFolder("visualextents");
    game_ = folder_ + "/game";
    fs::create_directories(game_);
    for (const char* sub : {"mesh", "visuals", "database", "materials", "texturesEntity"}) {
      fs::copy(testing_support::builtGameFolder() + "/" + sub, game_ + "/" + sub, fs::copy_options::recursive);
    }
  }
  void TearDown() override { testing_support::removeFolder(folder_); }
  // Puts the game folder first, before the caller's arguments, and points TMPDIR at the fixture's
  // folder, which TearDown removes.
  testing_support::ChildResult run(const std::vector<std::string>& args) {
    std::vector<std::string> all = {game_};
    all.insert(all.end(), args.begin(), args.end());
    return testing_support::runProgram(VISUALEXTENTS_PROGRAM, all, {"TMPDIR=" + folder_});
  }
  std::string mesh(const std::string& name) const { return game_ + "/mesh/" + name; }

  std::string folder_, game_;
};

TEST_F(VisualextentsTool, ReplacesOnlyExtentFilesAndWritesOnePerMeshVisual) {
  testing_support::writeWholeFile(mesh("stray.inf"), "old");
  // This stale file already has the right size, so only the comparison of its floats below can
  // tell that it was rewritten.
  testing_support::writeWholeFile(mesh("spider_IK.inf"), std::string(24, '\x7f'));
  testing_support::writeWholeFile(mesh("notes.inf.txt"), "kept");
  // A directory whose name ends in the extension: a deletion that matched by name alone would take
  // it too.
  fs::create_directories(mesh("folder.inf"));
  const auto r = run({});
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_FALSE(fs::exists(mesh("stray.inf")));
  EXPECT_TRUE(fs::exists(mesh("notes.inf.txt")));
  EXPECT_TRUE(fs::is_directory(mesh("folder.inf"))) << "only regular files are deleted";
  EXPECT_TRUE(fs::exists(mesh("chest.ase")));
  // The legged creature's box is fixed by its model: (-1, 0, -1) to (1, 0.5, 1).
  EXPECT_EQ(record(testing_support::readWholeFile(mesh("spider_IK.inf"))), (std::vector<float>{-1, 0, -1, 1, 0.5f, 1}));
  for (const char* name : {"warrior", "wizard", "chest", "debugsphere", "spider_IK"}) {
    const std::string inf = mesh(std::string(name) + ".inf");
    ASSERT_TRUE(fs::exists(inf)) << name;
    EXPECT_EQ(fs::file_size(inf), 24u) << name;
    // A mesh may exist under either extension, and each one present is checked. Times are floored
    // first, so 10.9 s against 10.1 s counts as equal and fails.
    for (const char* extension : {".gr2", ".ase"}) {
      const std::string source = mesh(std::string(name) + extension);
      if (!fs::exists(source)) continue;
      // The game compares whole seconds: the extent file must be in a later one.
      EXPECT_GT(std::chrono::floor<std::chrono::seconds>(fs::last_write_time(inf)),
                std::chrono::floor<std::chrono::seconds>(fs::last_write_time(source)))
          << name;
    }
  }
}

TEST_F(VisualextentsTool, PrintsAUnitTypesBox) {
  // The shell is there to send standard output to a file the test can read. With exec the tool
  // takes the shell's place, so the exit code is the tool's own.
  const auto printed =
      testing_support::runProgram("/bin/sh",
                                  {"-c", std::string("exec '") + VISUALEXTENTS_PROGRAM + "' '" + game_ +
                                             "' --unit kPlayerWarrior > '" + folder_ + "/out.txt'"},
                                  {"TMPDIR=" + folder_});
  ASSERT_EQ(printed.exitCode, 0) << printed.errorOutput;
  const std::string out = testing_support::readWholeFile(folder_ + "/out.txt");
  // The expected line is built from the floats in warrior.inf, so a changed model needs no new
  // numbers here, but the tool must print with the same %g format.
  const std::vector<float> inf = record(testing_support::readWholeFile(mesh("warrior.inf")));
  char expected[160];
  std::snprintf(expected, sizeof expected, "kPlayerWarrior ok min %g %g %g max %g %g %g\n", inf[0], inf[1], inf[2],
                inf[3], inf[4], inf[5]);
  EXPECT_EQ(out, expected);
  // Index 4 is the maximum y. This also rules out the all-zero box that record returns for a file
  // of the wrong size.
  EXPECT_GT(inf[4], 1.0f) << "a standing character is taller than a unit";

  const auto unknown = run({"--unit", "kNoSuchType"});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.errorOutput.find("missing base unit entry"), std::string::npos) << unknown.errorOutput;
  // A missing value after --unit is a usage error with code 2, while an unknown type or a missing
  // game folder gives 1.
  EXPECT_EQ(run({"--unit"}).exitCode, 2);
  EXPECT_EQ(testing_support::runProgram(VISUALEXTENTS_PROGRAM, {folder_ + "/nothing"}, {}).exitCode, 1);
}

TEST(VisualextentsBuild, ExtentFilesShipInMeshTmbNewerThanTheirMeshes) {
  const std::string game = testing_support::builtGameFolder();
  core::Archive a;
  const std::u16string wide = platform::utf8ToUtf16(game + "/");
  ASSERT_TRUE(a.openArchive(wide.c_str(), u"mesh.tmb"));
  for (const char16_t* pair : {u"warrior", u"spider_IK", u"chest"}) {
    const std::u16string base(pair);
    uint8_t meshStamp[6], infStamp[6];
    ASSERT_TRUE(a.findArchiveEntry((base + u".inf").c_str(), nullptr, nullptr, nullptr, infStamp))
        << platform::utf16ToUtf8(base);
    // The second lookup runs only when there is no .gr2 entry, so meshStamp holds the time of
    // whichever mesh was found.
    const bool found = a.findArchiveEntry((base + u".gr2").c_str(), nullptr, nullptr, nullptr, meshStamp) ||
                       a.findArchiveEntry((base + u".ase").c_str(), nullptr, nullptr, nullptr, meshStamp);
    ASSERT_TRUE(found);
    // Same day: the minute field moved on (archives are stamped at a fixed second).
    const int meshSeconds = meshStamp[0] * 3600 + meshStamp[1] * 60 + meshStamp[2];
    // Bytes 0 to 2 are hour, minute and second. For example 12:00:00 is 43200 and 12:01:00 is
    // 43260, the difference of 60 wanted here.
    const int infSeconds = infStamp[0] * 3600 + infStamp[1] * 60 + infStamp[2];
    EXPECT_EQ(infSeconds - meshSeconds, 60) << platform::utf16ToUtf8(base);
  }
}

}  // namespace
