// Unit visual extents: the ".inf" box beside a mesh, kept while it is newer
// than the mesh and rewritten (then read back) otherwise, the box of other
// visual kinds, and every failing path giving back what it took.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "database/dbase.h"
#include "database/visual_extents.h"
#include "render/visual_extents.h"
#include "render/visual_manager.h"
#include "tests/support/child_process.h"
#include "tests/support/headless_world.h"
#include "tests/support/output_checks.h"

namespace {

namespace fs = std::filesystem;

// Builds the bytes an extent file should hold: six floats in order, four bytes each, low byte
// first. 1.0f has the bits 0x3F800000 and becomes 00 00 80 3F. Shifting the bits out makes the
// result independent of the byte order of the machine running the test.
std::string recordBytes(const std::vector<float>& box) {
  std::string bytes;
  for (float f : box) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>(bits >> (8 * b)));
  }
  return bytes;
}

// The box a legged creature reports: its model needs no mesh contents.
const std::vector<float> kSpiderBox = {-1, 0, -1, 1, 0.5f, 1};

// Sets up four units whose visuals cover the branches: a mesh that exists, a particle effect, a
// mesh file that is missing, and an engine visual. Tests ask the database for an extent and
// compare the box, the ".inf" file and the log.
class VisualExtents : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(core::kProductName));
    // Connects the database's extent requests to the render code. The connection outlives the
    // fixture's own database, so TearDown removes it again.
    render::installVisualExtents();
    writeGameFile("visuals/spider.vis", "model\n{\n  visual mesh \"spider_IK.ase\"\n}\n");
    writeGameFile("visuals/sparks.vis", "model\n{\n  visual particle \"sparks.prt\"\n}\n");
    // The mesh "ghost_IK.ase" is deliberately not written anywhere.
    writeGameFile("visuals/ghost.vis", "model\n{\n  visual mesh \"ghost_IK.ase\"\n}\n");
    writeGameFile("visuals/pillar.vis", "model\n{\n  visual engine pillar\n}\n");
    writeGameFile("mesh/spider_IK.ase", "*3DSMAX_ASCIIEXPORT 200\n");
    // The tests look units up by engineName ("Spider", "Sparks", "Ghost", "Pillar"), not by the
    // word after "unit".
    writeGameFile("database/units.txt",
                  "unit kSpiderIK\n{\n    engineName = \"Spider\";\n    visual = \"spider.vis\";\n}\n"
                  "unit kChest\n{\n    engineName = \"Sparks\";\n    visual = \"sparks.vis\";\n}\n"
                  "unit kBeetleDungeon\n{\n    engineName = \"Ghost\";\n    visual = \"ghost.vis\";\n}\n"
                  "unit kPillar\n{\n    engineName = \"Pillar\";\n    visual = \"pillar.vis\";\n}\n");
    ASSERT_TRUE(db.loadUnitFile(u"units.txt"));
    // Drops what loading wrote, so log() holds just the lines of the test itself.
    system.debugOutput.clear();
  }
  void TearDown() override {
    database::installVisualExtents(nullptr, nullptr);
    db.freeDatabase();
    core::gGameFileSystem().closeArchives();
  }
  // Follows the result unchecked, so the name must be one of the four set up above.
  int32_t idOf(const char16_t* name) const { return db.unitTypeByName(name)->id; }
  // Gives the path of any file in the mesh folder, the mesh itself included.
  std::string inf(const std::string& name) const { return gameFolder + "/mesh/" + name; }
  // Sets a file's time against the spider mesh's.
  void stampRelative(const std::string& path, int seconds) const {
    // Counts from the time of the mesh and not from the clock, so the outcome does not depend on
    // how fast the test runs. Both files must exist, and a later write to the path would undo the
    // stamp.
    fs::last_write_time(path, fs::last_write_time(inf("spider_IK.ase")) + std::chrono::seconds(seconds));
  }
  // Nothing held once a call returns.
  void expectAllGivenBack() const {
    EXPECT_EQ(core::gGameFileSystem().openStreamCount(), 0u);
    // The extent code works through the global manager, so any visual it took to measure must be
    // gone from there.
    EXPECT_EQ(render::gVisualManager().visualModels.count, 0u);
    EXPECT_EQ(render::gVisualManager().effectInstances.count, 0u);
  }
  // The box starts as sevens, which no expected result contains. This shows that the call wrote
  // all six values, also when it fails and has to leave zeros.
  std::vector<float> extent(int32_t id, bool expected) {
    float box[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(db.unitTypeExtent(id, box), expected);
    expectAllGivenBack();
    return {box, box + 6};
  }
  std::string log() const { return testing_support::debugText(system); }

  database::Dbase db;
};

TEST_F(VisualExtents, MissingOrStaleFileIsWrittenAsExactly24BytesAndReadBack) {
  // The first round leaves a correct file behind; the second overwrites it with a wrong box and
  // makes it old.
  for (int age : {0, -3600}) {  // missing, then an hour older than the mesh
    if (age != 0) {
      testing_support::writeWholeFile(inf("spider_IK.inf"), recordBytes({5, 5, 5, 6, 6, 6}));
      stampRelative(inf("spider_IK.inf"), age);
    }
    // The stale box was {5, 5, 5, 6, 6, 6}, so getting the spider's box proves that the mesh was
    // measured again.
    EXPECT_EQ(extent(idOf(u"Spider"), true), kSpiderBox) << age;
    EXPECT_EQ(testing_support::readWholeFile(inf("spider_IK.inf")), recordBytes(kSpiderBox)) << age;
    EXPECT_EQ(fs::file_size(inf("spider_IK.inf")), 24u);
  }
}

TEST_F(VisualExtents, ACurrentFileIsTrustedAndAnEqualStampIsNot) {
  // These numbers are not the real box of the spider. Getting them back shows that the file was
  // read and the mesh left alone.
  testing_support::writeWholeFile(inf("spider_IK.inf"), recordBytes({1, 2, 3, 4, 5, 6}));
  stampRelative(inf("spider_IK.inf"), 60);
  EXPECT_EQ(extent(idOf(u"Spider"), true), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(testing_support::readWholeFile(inf("spider_IK.inf")), recordBytes({1, 2, 3, 4, 5, 6}));

  // The file is the same as before except for its time, so the changed answer comes from the stamp
  // alone.
  stampRelative(inf("spider_IK.inf"), 0);
  EXPECT_EQ(extent(idOf(u"Spider"), true), kSpiderBox) << "the same stamp is not newer";
}

TEST_F(VisualExtents, AShortCurrentFileFailsTheReadWithTheBoxAtZeros) {
  // Two floats make 8 bytes, cut here to 7. The first value is complete in the file, yet the
  // result must be zeros throughout and not a box that is filled in part.
  testing_support::writeWholeFile(inf("spider_IK.inf"), recordBytes({1, 2}).substr(0, 7));
  // A newer file is not rewritten, which is why its bad length reaches the final read at all.
  stampRelative(inf("spider_IK.inf"), 60);
  EXPECT_EQ(extent(idOf(u"Spider"), false), std::vector<float>(6, 0.0f));
  EXPECT_EQ(log().find("error"), std::string::npos) << "a failed final read writes no line";
}

TEST_F(VisualExtents, OtherVisualKindsAndFailuresGiveTheirBoxesAndLines) {
  // A particle effect has no mesh to measure and gets a fixed box reaching 0.1 from the origin
  // each way, without a file.
  EXPECT_EQ(extent(idOf(u"Sparks"), true), (std::vector<float>{-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f}));
  EXPECT_FALSE(fs::exists(inf("sparks.inf")));
  // A column the architecture code builds: the same small box, no error.
  EXPECT_EQ(extent(idOf(u"Pillar"), true), (std::vector<float>{-0.1f, -0.1f, -0.1f, 0.1f, 0.1f, 0.1f}));
  // Has to come before the failing requests below, because their error lines stay in the log for
  // the rest of the test.
  EXPECT_EQ(log().find("error"), std::string::npos) << log();

  EXPECT_EQ(extent(idOf(u"Ghost"), false), std::vector<float>(6, 0.0f));
  EXPECT_NE(log().find("Dbase(2304): error - mesh doesn't exist 'ghost_IK.ase'"), std::string::npos) << log();

  // No unit has this id, so the lookup fails before there is a visual to ask about.
  EXPECT_EQ(extent(4000, false), std::vector<float>(6, 0.0f));
  EXPECT_NE(log().find("Dbase(2301): error - missing base unit entry"), std::string::npos) << log();

  // A folder in the file's place cannot be written: the line, and nothing held.
  fs::create_directories(inf("spider_IK.inf"));
  EXPECT_EQ(extent(idOf(u"Spider"), false), std::vector<float>(6, 0.0f));
  EXPECT_NE(log().find("Dbase(2306): error - missing mesh file 'spider_IK.inf'"), std::string::npos) << log();
}

// Here the visual is named directly, without a unit. A visual that is not a mesh counts as a
// success with nothing written, so a pass over mixed files does not stop at it.
TEST_F(VisualExtents, ToolPassWritesMeshVisualsOnly) {
  EXPECT_TRUE(database::writeVisualExtentFile(u"spider.vis"));
  EXPECT_EQ(testing_support::readWholeFile(inf("spider_IK.inf")), recordBytes(kSpiderBox));
  EXPECT_TRUE(database::writeVisualExtentFile(u"sparks.vis"));
  EXPECT_FALSE(fs::exists(inf("sparks.inf")));
  EXPECT_TRUE(database::writeVisualExtentFile(u"pillar.vis"));
  EXPECT_EQ(log().find("error"), std::string::npos) << "an engine visual has nothing to write: " << log();
  expectAllGivenBack();
}

TEST(ExtentFileNames, LastDotIsReplacedAndStampsCompareFromTheYearDown) {
  struct Case {
    const char16_t* visual;
    const char16_t* inf;
  };
  // Just the part after the last dot changes ("a.b.gr2" keeps its "a.b"). A name without a dot
  // gets the ending added, and a name that is all ending still works.
  for (const Case& c : {Case{u"spider_IK.ase", u"spider_IK.inf"}, Case{u"a.b.gr2", u"a.b.inf"},
                        Case{u"noextension", u"noextension.inf"}, Case{u".ase", u".inf"}}) {
    char16_t out[260];
    ASSERT_TRUE(database::extentFileName(out, 260, c.visual));
    EXPECT_EQ(std::u16string(out), c.inf);
  }
  // "longname.inf" needs 13 units with its terminator. When it does not fit, the call fails and
  // leaves an empty string, not a shortened name.
  char16_t small[8];
  EXPECT_FALSE(database::extentFileName(small, 8, u"longname.ase"));
  EXPECT_EQ(small[0], 0);

  // {hour, minute, second, month, day, year - 1900}
  const uint8_t base[6] = {10, 30, 30, 6, 15, 104};
  struct Stamp {
    uint8_t s[6];
    bool newer;
  };
  // Several rows would come out wrong if compared in stored order: 09:59:59 on the 16th is newer
  // despite its earlier hour, and 23:00 on 30 May is older despite its later hour and day. Equal
  // stamps are not newer.
  for (const Stamp& t : {Stamp{{10, 30, 31, 6, 15, 104}, true}, Stamp{{10, 30, 30, 6, 15, 104}, false},
                         Stamp{{0, 0, 0, 1, 1, 105}, true}, Stamp{{23, 59, 59, 12, 31, 103}, false},
                         Stamp{{9, 59, 59, 6, 16, 104}, true}, Stamp{{23, 0, 0, 5, 30, 104}, false},
                         Stamp{{10, 31, 0, 6, 15, 104}, true}}) {
    EXPECT_EQ(database::isStampNewer(t.s, base), t.newer)
        << int(t.s[0]) << ":" << int(t.s[1]) << ":" << int(t.s[2]) << " " << int(t.s[3]) << "/" << int(t.s[4]);
  }
}

}  // namespace
