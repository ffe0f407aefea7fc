// The star and glare libraries: the preset rows, the line angles and the
// copies that own their lines.
#include "render/glare_definitions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/utf8.h"

using namespace render;

namespace {

std::string text(const char16_t* s) { return platform::utf16ToUtf8(s); }

constexpr float kPi = 3.14159265f;
// Turns degrees into radians, the unit the libraries keep their angles in: degrees(90) is about
// 1.5708.
float degrees(float d) { return d * kPi / 180.0f; }

// Builds both libraries before each test and frees them after it. Building leaves a live library
// as it is, so it is the free that keeps a record changed by one test from reaching the next.
struct Libraries : ::testing::Test {
  void SetUp() override { initGlareLibrary(); }
  void TearDown() override { freeGlareLibrary(); }
};

}  // namespace

TEST_F(Libraries, GlareRowsHoldTheirValuesAndStar) {
  struct Row {
    const char* name;
    float values[10];  // A to E, then F to J
    const char* star;
  };
  // Rows stand in library order, because one index picks both the row and the record. An extra row
  // would not compile, and a missing one would leave a null name.
  const Row rows[kGlareModeCount] = {
      {"Disable", {0, 0, 0, 0.01f, 0, 0, 0.5f, 0, 0, 0}, "Disable"},
      {"Camera", {1.5f, 1.2f, 1.0f, 0, 1.0f, 0, 0.5f, 0.25f, 0.9f, 1.0f}, "Cross"},
      {"Natural Bloom", {1.5f, 1.2f, 0, 0, 0, 0, 0, 0.4f, 0.85f, 0.5f}, "Disable"},
      {"Cheap Lens Camera", {1.25f, 2.0f, 1.5f, 0.05f, 2.0f, 0, 0.5f, 0.18f, 0.95f, 1.0f}, "Cross"},
      {"Cross Screen Filter", {1.0f, 2.0f, 1.7f, 0, 1.5f, degrees(25), 0.5f, 0.2f, 0.93f, 1.0f}, "CrossFilter"},
      {"Spectral Cross Filter", {1.0f, 2.0f, 1.7f, 0, 1.8f, degrees(70), 1.5f, 0.2f, 0.93f, 1.0f}, "CrossFilter"},
      {"Snow Cross Filter", {1.0f, 2.0f, 1.7f, 0, 1.5f, degrees(10), 0.5f, 0.2f, 0.93f, 1.0f}, "snowCross"},
      {"Spectral Snow Cross", {1.0f, 2.0f, 1.7f, 0, 1.8f, degrees(40), 1.5f, 0.2f, 0.93f, 1.0f}, "snowCross"},
      {"Sunny Cross Filter", {1.0f, 2.0f, 1.7f, 0, 1.5f, 0, 0.5f, 0.2f, 0.93f, 1.0f}, "SunnyCross"},
      {"Spectral Sunny Cross", {1.0f, 2.0f, 1.7f, 0, 1.8f, degrees(45), 1.5f, 0.2f, 0.93f, 1.0f}, "SunnyCross"},
      {"Cine Camera Vertical Slits", {1.0f, 2.0f, 1.5f, 0, 1.0f, degrees(90), 0.5f, 0.2f, 0.93f, 1.0f}, "Vertical"},
      {"Cine Camera Horizontal Slits", {1.0f, 2.0f, 1.5f, 0, 1.0f, 0, 0.5f, 0.2f, 0.93f, 1.0f}, "Vertical"},
  };
  const GlareDefinition* library = glareLibrary();
  // Stops the test here, since the loop would read through a null pointer.
  ASSERT_NE(library, nullptr);
  for (uint32_t m = 0; m < kGlareModeCount; ++m) {
    SCOPED_TRACE(rows[m].name);
    const GlareDefinition& g = library[m];
    EXPECT_EQ(text(g.name), rows[m].name);
    // The fields must be listed in the same order as the row's values, as they are compared by
    // position.
    const float got[10] = {g.a, g.b, g.c, g.d, g.e, g.f, g.g, g.h, g.i, g.j};
    // The tolerance allows for rounding in the angles, which are computed here from degrees.
    for (int v = 0; v < 10; ++v) EXPECT_NEAR(got[v], rows[m].values[v], 1e-6f) << "value " << v;
    EXPECT_EQ(text(g.star.name), rows[m].star);
  }
  // The star held by a glare record is its own copy.
  EXPECT_NE(library[6].star.lines.get(), starLibrary()[3].lines.get());
}

TEST_F(Libraries, StarLinesRadiateAtEvenAngles) {
  struct Star {
    uint32_t index;
    const char* name;
    // Line n is expected at n * 360 / lineCount, so six lines step by 60. The inclination is not
    // part of these angles: snowCross is inclined by 20 degrees, yet its first line is at 0.
    std::vector<float> angles;  // degrees
    float attenuation;
    float inclination;
    bool rotates;
  };
  const Star stars[] = {
      {1, "Cross", {0, 90, 180, 270}, 0.85f, 0, true},
      {2, "CrossFilter", {0, 90, 180, 270}, 0.95f, 0, true},
      {3, "snowCross", {0, 60, 120, 180, 240, 300}, 0.96f, degrees(20), true},
      {4, "Vertical", {0, 180}, 0.96f, 0, false},
  };
  for (const Star& s : stars) {
    SCOPED_TRACE(s.name);
    const StarDefinition& star = starLibrary()[s.index];
    EXPECT_EQ(text(star.name), s.name);
    // Must hold before the loop, which uses lineCount to index the expected angles and would
    // otherwise run past their end.
    ASSERT_EQ(star.lineCount, s.angles.size());
    EXPECT_NEAR(star.inclination, s.inclination, 1e-6f);
    EXPECT_EQ(star.rotates, s.rotates);
    for (uint32_t n = 0; n < star.lineCount; ++n) {
      EXPECT_NEAR(star.lines[n].angle, degrees(s.angles[n]), 1e-5f) << "line " << n;
      EXPECT_EQ(star.lines[n].passes, 3u);
      EXPECT_FLOAT_EQ(star.lines[n].sampleLength, 1.0f);
      EXPECT_FLOAT_EQ(star.lines[n].attenuation, s.attenuation);
    }
  }
}

TEST_F(Libraries, SunnyCrossAlternatesItsAttenuation) {
  const StarDefinition& star = starLibrary()[5];
  EXPECT_EQ(text(star.name), "SunnyCross");
  ASSERT_EQ(star.lineCount, 8u);
  EXPECT_FALSE(star.rotates);
  for (uint32_t n = 0; n < 8; ++n) {
    EXPECT_FLOAT_EQ(star.lines[n].attenuation, n % 2 == 0 ? 0.95f : 0.88f) << "line " << n;
    EXPECT_NEAR(star.lines[n].angle, degrees(45.0f * static_cast<float>(n)), 1e-5f);
  }
}

TEST_F(Libraries, DisabledStarOwnsNoLinesAndCopiesNone) {
  const StarDefinition& disable = starLibrary()[0];
  EXPECT_EQ(text(disable.name), "Disable");
  EXPECT_EQ(disable.lineCount, 0u);
  EXPECT_EQ(disable.lines, nullptr);
  // Starts from the six lines of snowCross, so that assigning the empty star has something to
  // replace.
  StarDefinition copy = starLibrary()[3];
  ASSERT_EQ(copy.lineCount, 6u);
  copy = disable;  // the old lines go
  EXPECT_EQ(copy.lineCount, 0u);
  EXPECT_EQ(copy.lines, nullptr);
}

TEST_F(Libraries, BuildingAgainstALiveLibraryKeepsIt) {
  GlareDefinition* before = glareLibrary();
  // A value the table does not hold for this record, so a rebuild at the same address would show
  // as well.
  before[4].a = 42.0f;
  initGlareLibrary();
  EXPECT_EQ(glareLibrary(), before);
  EXPECT_EQ(glareLibrary()[4].a, 42.0f);
  // One free empties both libraries although init has run twice: the calls are not counted.
  freeGlareLibrary();
  EXPECT_EQ(glareLibrary(), nullptr);
  EXPECT_EQ(starLibrary(), nullptr);
  initGlareLibrary();  // built afresh after a free
  // Back at the table's value, so the 42 did not outlive the free.
  EXPECT_EQ(glareLibrary()[4].a, 1.0f);
}

// Works on a local star and needs no library, hence no fixture.
TEST(StarConstruction, LongNamesAreCutAndRebuildingReplacesTheLines) {
  StarDefinition star;
  const std::u16string longName(300, u'x');
  constructStarDefinition(star, longName.c_str(), 3, 2, 0.5f, 0.7f, 0.1f, true);
  // Of 300 characters 255 remain. The length is found by the terminator, so the cut name must
  // still end in one.
  EXPECT_EQ(std::u16string(star.name).size(), 255u);
  ASSERT_EQ(star.lineCount, 3u);
  // The third of three lines is at 2 * 360 / 3 = 240 degrees; the inclination of 0.1 passed above
  // is not added.
  EXPECT_NEAR(star.lines[2].angle, degrees(240), 1e-5f);
  EXPECT_EQ(star.lines[1].passes, 2u);
  // Rebuilds the same object with no lines, which must drop the three it held and leave a null
  // pointer, not an empty array.
  constructStarDefinition(star, u"none", 0, 0, 0, 0, 0, false);
  EXPECT_EQ(star.lineCount, 0u);
  EXPECT_EQ(star.lines, nullptr);
  EXPECT_EQ(text(star.name), "none");
}
