// The generated levels held to their invariants through levelgen --check
// over a few seeds a generator, and the level catalogue regenerated row by
// row: the same seed and options give the same listing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tools/levelgen/level_catalogue.h"

namespace {

// Runs levelgen in a temporary folder made for each test. The folder takes the tool's standard
// output and the files a test asks for, and goes with them in TearDown.
class GeneratedLevelsTest : public testing::Test {
 protected:
  void SetUp() override { folder_ = testing_support::makeTempFolder("generated-levels"); }
  void TearDown() override { testing_support::removeFolder(folder_); }

  struct Run {
    int exitCode;
    std::string output, errorOutput;
  };
  Run run(const std::vector<std::string>& arguments) {
    // With exec the shell becomes the tool, so the exit code is the tool's own. The single quotes
    // keep spaces in paths and arguments together, so an argument must not hold a single quote
    // itself. VELMORROW_GAME_DIR must be set, because a null pointer cannot be joined to a string;
    // the test entry gives it a default.
    std::string command =
        std::string("exec '") + LEVELGEN_PROGRAM + "' --game '" + std::getenv("VELMORROW_GAME_DIR") + "'";
    for (const std::string& a : arguments) command += " '" + a + "'";
    // Each run overwrites out.txt, so Run carries the text itself and stays valid after later
    // runs. Error output is not redirected and comes back through runProgram.
    command += " > '" + folder_ + "/out.txt'";
    const auto result = testing_support::runProgram("/bin/sh", {"-c", command}, {"TMPDIR=" + folder_});
    return {result.exitCode, testing_support::readWholeFile(folder_ + "/out.txt"), result.errorOutput};
  }
  // The prefix must stand at the very start of a line. Callers end it with a space where a longer
  // word could follow: "level " takes "level 0 of 2" but neither "levels" nor "main path level 0".
  static std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }

  std::string folder_;
};

// Splits at any run of white space, so an option written in a case's string cannot hold a space;
// "--site 16" becomes two arguments.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST_F(GeneratedLevelsTest, EveryGeneratorKeepsItsInvariantsOverSeeds) {
  // printsOverlaps is held both ways: a case with true must print at least one overlap line, and a
  // case with false must print none.
  struct Case {
    std::string locale, options;
    std::vector<uint32_t> seeds;
    bool printsOverlaps;
  } cases[] = {
      {"raskoCrypt", "--levels --units", {3, 23}, false},
      {"raskoCrypt", "--levels --site 16", {31}, false},
      {"raskodungeon", "--levels --units", {4, 21}, false},
      {"raskodungeon", "--levels --site 11", {32}, false},
      {"raskoforest", "--units", {4, 30}, true},
      {"raskoforest", "--units --site 13", {33}, true},
      {"oldmine", "--units", {2, 22}, false},
      {"blackkeep", "--open main --rooms 25 --units", {5, 19}, true},
      {"blackkeep", "--open main --rooms 25 --size-class 16", {6}, true},
      // Doors as wide as the narrowest corridors' walls.
      {"blackkeep", "--open main --units --size-class 1", {1, 7}, true},
  };
  for (const Case& c : cases) {
    for (uint32_t seed : c.seeds) {
      SCOPED_TRACE(c.locale + " " + c.options + " seed " + std::to_string(seed));
      std::vector<std::string> args{"--locale", c.locale, "--seed", std::to_string(seed), "--check"};
      for (const std::string& w : words(c.options)) args.push_back(w);
      const Run r = run(args);
      EXPECT_EQ(r.errorOutput.find("error: "), std::string::npos) << r.errorOutput;
      // Without this, a run that listed nothing would also show no failed check and pass the next
      // line.
      ASSERT_FALSE(linesStarting(r.output, "room ").empty());
      // Comparing with an empty list, rather than asking empty(), makes a failure print the lines
      // of the checks that failed.
      EXPECT_EQ(linesStarting(r.output, "check failed: "), std::vector<std::string>{});
      // Three signs of the outcome must agree: the closing "check ok", the exit code and the
      // absence of "check failed: " lines. A run that exits with 0 but prints no "check ok" fails
      // here.
      const bool passed = !linesStarting(r.output, "check ok").empty();
      EXPECT_EQ(passed, r.exitCode == 0) << "check ok exactly when the exit code is 0";
      EXPECT_EQ(passed, linesStarting(r.output, "check failed: ").empty());
      EXPECT_EQ(!linesStarting(r.output, "overlaps ").empty(), c.printsOverlaps);
    }
  }
}

TEST_F(GeneratedLevelsTest, TheStrongholdMainPathRunsThroughEveryLevelOverSeeds) {
  for (uint32_t seed = 0; seed < 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Run r = run({"--locale", "blackkeep", "--seed", std::to_string(seed), "--open", "main", "--check"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(linesStarting(r.output, "check failed: "), std::vector<std::string>{});
    // Every level the generator drew is walked to its end and counted.
    const std::vector<std::string> level = linesStarting(r.output, "level ");
    // Without --levels one level is listed, and its line ends with how many were drawn. "level 0
    // of 5" splits into four words, so w[3] is 5 and five "main path level " lines must follow.
    // The size checks come first because they guard the indexing.
    ASSERT_EQ(level.size(), 1u);
    const std::vector<std::string> w = words(level[0]);
    ASSERT_EQ(w.size(), 4u);
    const size_t drawn = std::stoul(w[3]);
    EXPECT_GE(drawn, 3u);
    EXPECT_LE(drawn, 7u);
    EXPECT_EQ(linesStarting(r.output, "main path level ").size(), drawn);
  }
}

TEST_F(GeneratedLevelsTest, ASiteTheGeneratorDoesNotKnowGivesNoLevelNotACrash) {
  // The forest lays out nothing for a crypt's site kind; the crypt takes any.
  const Run forest = run({"--locale", "raskoforest", "--seed", "1", "--site", "2"});
  EXPECT_EQ(forest.exitCode, 1);
  EXPECT_NE(forest.errorOutput.find("error: locale raskoforest built no generated level"), std::string::npos)
      << forest.errorOutput;
  const Run crypt = run({"--locale", "raskoCrypt", "--seed", "1", "--site", "40"});
  EXPECT_EQ(crypt.exitCode, 0) << crypt.errorOutput;
  ASSERT_FALSE(crypt.output.empty());
  // at(0) throws when there is no locale line, which fails the test instead of reading past the
  // end of an empty list.
  EXPECT_EQ(linesStarting(crypt.output, "locale ").at(0), "locale raskoCrypt generator crypt name \"SITE 40\"");
  // Text that is no site number, a colon with one side empty and a negative number end with 2,
  // apart from the 1 of a well-formed site for which nothing was built.
  for (const char* bad : {"x", "3:", "-1", ":2"})
    EXPECT_EQ(run({"--locale", "raskoCrypt", "--seed", "1", "--site", bad}).exitCode, 2) << bad;
}

TEST_F(GeneratedLevelsTest, ThePictureIsTheSameForTheSameRun) {
  // Each call writes under its own name, so a comparison cannot read back the file of an earlier
  // run.
  auto picture = [&](uint32_t seed, const std::string& name) {
    const std::string path = folder_ + "/" + name;
    const Run r = run({"--locale", "raskoCrypt", "--seed", std::to_string(seed), "--levels", "--picture", path});
    EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
    return testing_support::readWholeFile(path);
  };
  const std::string a = picture(5, "a.png");
  // The header fields end at byte 24: 8 of signature, 4 of chunk length, 4 of chunk type, then 4
  // each for width and height. Both sides read 00 00 03 00, which is 3 * 256 = 768. The expected
  // strings give their length because a plain literal would end at its first zero byte.
  ASSERT_GT(a.size(), 24u);
  EXPECT_EQ(a.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // Width and height, big-endian, in the header chunk.
  EXPECT_EQ(a.substr(16, 8), std::string("\0\0\x03\0\0\0\x03\0", 8));
  EXPECT_EQ(picture(5, "b.png"), a);
  // Another seed must change the picture, or the equality above would also hold for a tool that
  // draws the same image every time.
  EXPECT_NE(picture(6, "c.png"), a);
  const Run unwritable = run({"--locale", "raskoCrypt", "--seed", "5", "--picture", folder_ + "/no/such/x.png"});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_NE(unwritable.errorOutput.find("error: cannot write"), std::string::npos) << unwritable.errorOutput;
}

TEST_F(GeneratedLevelsTest, MaterialsAreListedAsTheRoomsTookThem) {
  // The snowy site's textures, over whatever the culture gives.
  const Run snowy = run({"--locale", "raskoCrypt", "--seed", "1", "--site", "9", "--rooms", "2", "--materials"});
  ASSERT_EQ(snowy.exitCode, 0) << snowy.errorOutput;
  const std::vector<std::string> listed = linesStarting(snowy.output, "materials ");
  // One materials line a room, whatever number of rooms the run made.
  EXPECT_EQ(listed.size(), linesStarting(snowy.output, "room ").size());
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed[0], "materials R0 floor Cryptfloorsnow.tex wall Cryptwallsnow.tex");
  const Run forest = run({"--locale", "raskoforest", "--seed", "1", "--site", "3", "--rooms", "1", "--materials"});
  EXPECT_EQ(linesStarting(forest.output, "materials "),
            std::vector<std::string>{"materials R0 floor forestgrass.tex wall forestwall.tex"});
  // Not asked for, not listed: the catalogue's listings stay as they were.
  EXPECT_EQ(linesStarting(run({"--locale", "raskoCrypt", "--seed", "1", "--rooms", "2"}).output, "materials "),
            std::vector<std::string>{});
}

TEST_F(GeneratedLevelsTest, TheOutdoorChainIsCheckedWholeOnly) {
  // Stopped early, the chain's open portals and its length are no fault.
  const Run part = run({"--locale", "raskoforest", "--seed", "4", "--rooms", "1", "--check"});
  EXPECT_EQ(part.exitCode, 0) << part.output;
  EXPECT_EQ(linesStarting(part.output, "room ").size(), 1u);
  EXPECT_EQ(linesStarting(part.output, "check ok").size(), 1u);
}

// The path is fixed when the test is built, so the working directory does not matter. The tests
// only read this file; rewriting is tried on a copy in the temporary folder.
std::string catalogueFile() { return std::string(VELMORROW_SOURCE_DIR) + "/tests/world/level_catalogue.tsv"; }

// One test a generator's locale, so the rows run side by side.
class CatalogueRows : public GeneratedLevelsTest, public testing::WithParamInterface<const char*> {};

TEST_P(CatalogueRows, GiveTheSameListing) {
  std::vector<levelgen::CatalogueRow> rows;
  std::string error;
  ASSERT_TRUE(levelgen::readCatalogue(catalogueFile(), rows, error)) << error;
  size_t listed = 0;
  for (const levelgen::CatalogueRow& expected : rows) {
    // Every parameter reads the whole catalogue and keeps the rows of its own locale. The count at
    // the end stops a locale without rows from passing with nothing compared.
    if (expected.locale != GetParam()) continue;
    ++listed;
    SCOPED_TRACE(expected.locale + " seed " + std::to_string(expected.seed) + " " + expected.options);
    // Checked as well; the check's closing lines are no part of the listing.
    std::vector<std::string> arguments = levelgen::rowArguments(expected);
    arguments.push_back("--check");
    const Run r = run(arguments);
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput << r.output;
    EXPECT_EQ(linesStarting(r.output, "check ok").size(), 1u);
    std::string listing;
    std::istringstream in(r.output);
    // These lines must go before the summary, since the digest is taken from the listing's text.
    // getline drops the line end, so it is put back on each line kept.
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("overlaps ", 0) == 0 || line.rfind("main path level ", 0) == 0 || line.rfind("check ", 0) == 0)
        continue;
      listing += line + "\n";
    }
    // The copy brings locale, seed and options along; the counts and the digest are then taken
    // from the new listing. The digest also shows changes that leave the counts equal, such as a
    // room line with other contents.
    levelgen::CatalogueRow got = expected;
    levelgen::summarizeListing(listing, got);
    EXPECT_EQ(got.levels, expected.levels);
    EXPECT_EQ(got.rooms, expected.rooms);
    EXPECT_EQ(got.portals, expected.portals);
    EXPECT_EQ(got.requests, expected.requests);
    EXPECT_EQ(got.digest, expected.digest) << "the levels changed: rewrite with levelgen --catalogue";
  }
  EXPECT_GE(listed, 3u);
}

INSTANTIATE_TEST_SUITE_P(EveryGenerator, CatalogueRows,
                         testing::Values("raskoCrypt", "raskodungeon", "raskoforest", "oldmine", "blackkeep"));

TEST_F(GeneratedLevelsTest, TheCatalogueModeRewritesCountsAndDigests) {
  // Two rows of the real catalogue with their values spoiled come back whole.
  std::vector<levelgen::CatalogueRow> rows;
  std::string error;
  ASSERT_TRUE(levelgen::readCatalogue(catalogueFile(), rows, error)) << error;
  ASSERT_GE(rows.size(), 2u);
  rows.resize(2);
  // Taken before the values are spoiled, so it is the text the tool has to restore.
  const std::string wanted = levelgen::formatCatalogue(rows);
  std::vector<levelgen::CatalogueRow> spoiled = rows;
  // Zero counts and a digest of 1 make the file differ from the wanted text, so a run that left it
  // untouched would fail.
  for (auto& row : spoiled) row.levels = row.rooms = row.portals = row.requests = 0, row.digest = 1;
  const std::string path = folder_ + "/catalogue.tsv";
  // The unnamed stream closes at the end of the statement, so the file is complete before the tool
  // opens it.
  std::ofstream(path) << levelgen::formatCatalogue(spoiled);
  const Run r = run({"--catalogue", path});
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(testing_support::readWholeFile(path), wanted);
}

TEST_F(GeneratedLevelsTest, ABadCatalogueRowIsNamed) {
  const std::string path = folder_ + "/catalogue.tsv";
  levelgen::CatalogueRow row;
  row.locale = "nosuchlocale";
  row.seed = 3;
  row.options = "-";
  std::ofstream(path) << levelgen::formatCatalogue({row});
  const Run missing = run({"--catalogue", path});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.errorOutput.find("error: catalogue row nosuchlocale seed 3"), std::string::npos)
      << missing.errorOutput;
  // Opening the file again empties it, so the row with the unknown locale is gone and only the
  // header is at issue.
  std::ofstream(path) << "locale\tseed\n";
  const Run malformed = run({"--catalogue", path});
  EXPECT_EQ(malformed.exitCode, 1);
  EXPECT_NE(malformed.errorOutput.find("no header line"), std::string::npos) << malformed.errorOutput;
}

TEST(LevelCatalogue, DigestsAndCountsComeFromTheListing) {
  // The published FNV-1a 64 values.
  EXPECT_EQ(levelgen::fnv1a64(""), 0xcbf29ce484222325ull);
  // One byte is one round: the empty text's value XOR 0x61, times the prime 0x100000001b3, kept to
  // 64 bits.
  EXPECT_EQ(levelgen::fnv1a64("a"), 0xaf63dc4c8601ec8cull);
  levelgen::CatalogueRow row;
  // Two level lines, three room lines over both levels, one portal line, and the unit line as the
  // one request; the locale line adds to no count.
  levelgen::summarizeListing("locale x\nlevel 0 of 2\nroom R0\nroom R1\nportal P0\nunit R1\nlevel 1 of 2\nroom R2\n",
                             row);
  EXPECT_EQ(row.levels, 2);
  EXPECT_EQ(row.rooms, 3);
  EXPECT_EQ(row.portals, 1);
  EXPECT_EQ(row.requests, 1);
  // Rows survive a write and a read.
  row.locale = "oldmine";
  row.seed = 8;
  row.options = "--units";
  // This test has no fixture and so no folder of its own; it removes its file at the end.
  const std::string path = testing::TempDir() + "/level-catalogue-round-trip.tsv";
  std::ofstream(path) << levelgen::formatCatalogue({row});
  std::vector<levelgen::CatalogueRow> back;
  std::string error;
  ASSERT_TRUE(levelgen::readCatalogue(path, back, error)) << error;
  ASSERT_EQ(back.size(), 1u);
  // Comparing the formatted text covers each field the catalogue writes, the digest included.
  EXPECT_EQ(levelgen::formatCatalogue(back), levelgen::formatCatalogue({row}));
  std::filesystem::remove(path);
}

}  // namespace
