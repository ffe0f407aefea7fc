/*
 * Holds the star and glare tables and builds two heap-allocated libraries from them. The stars
 * have to come first, because building a glare copies its star out of the finished star library by
 * number. After that a glare owns its star lines, so a later change to a library star does not
 * reach it. Freeing drops both libraries, and they can then be built again from the same tables.
 */
#include "render/glare_definitions.h"

#include <algorithm>

namespace render {

namespace {
std::unique_ptr<StarDefinition[]> gStarLibrary;
std::unique_ptr<GlareDefinition[]> gGlareLibrary;

constexpr float kDegreesToRadians = 0.017453292f;

// Cuts a name to 255 characters and zeroes the rest of the array, so the result is terminated
// whatever its length: a 300-character name fills indices 0 to 254 and index 255 stays zero. A
// null name gives an array of zeros.
void copyName(char16_t (&to)[kDefinitionNameSize], const char16_t* from) {
  uint32_t n = 0;
  if (from) {
    for (; n + 1 < kDefinitionNameSize && from[n] != 0; ++n) to[n] = from[n];
  }
  std::fill(to + n, to + kDefinitionNameSize, char16_t{0});
}

// Arguments for constructStarDefinition. A row's position is the star number the glare rows refer
// to, so inserting a row renumbers those after it.
struct StarRow {
  const char16_t* name;
  uint32_t lines;
  uint32_t passes;
  float sampleLength;
  float attenuation;
  // In radians; snowCross's 0.34906587 is 20 degrees.
  float inclination;
  bool rotates;
};

// Star 5, the sunny cross, alternates its attenuation and is built apart.
constexpr StarRow kStars[kStarCount - 1] = {
    {u"Disable", 0, 0, 0.0f, 0.0f, 0.0f, false},     {u"Cross", 4, 3, 1.0f, 0.85f, 0.0f, true},
    {u"CrossFilter", 4, 3, 1.0f, 0.95f, 0.0f, true}, {u"snowCross", 6, 3, 1.0f, 0.96f, 0.34906587f, true},
    {u"Vertical", 2, 3, 1.0f, 0.96f, 0.0f, false},
};

struct GlareRow {
  const char16_t* name;
  float aToE[5];
  // Index into gStarLibrary, not into kStars: 5 is the sunny cross, which has no row there.
  uint32_t star;
  float fToJ[5];
};

// A row's position is its index in the array glareLibrary() returns.
constexpr GlareRow kGlares[kGlareModeCount] = {
    {u"Disable", {0.0f, 0.0f, 0.0f, 0.01f, 0.0f}, 0, {0.0f, 0.5f, 0.0f, 0.0f, 0.0f}},
    {u"Camera", {1.5f, 1.2f, 1.0f, 0.0f, 1.0f}, 1, {0.0f, 0.5f, 0.25f, 0.9f, 1.0f}},
    {u"Natural Bloom", {1.5f, 1.2f, 0.0f, 0.0f, 0.0f}, 0, {0.0f, 0.0f, 0.4f, 0.85f, 0.5f}},
    {u"Cheap Lens Camera", {1.25f, 2.0f, 1.5f, 0.05f, 2.0f}, 1, {0.0f, 0.5f, 0.18f, 0.95f, 1.0f}},
    {u"Cross Screen Filter", {1.0f, 2.0f, 1.7f, 0.0f, 1.5f}, 2, {0.43633232f, 0.5f, 0.2f, 0.93f, 1.0f}},
    {u"Spectral Cross Filter", {1.0f, 2.0f, 1.7f, 0.0f, 1.8f}, 2, {1.2217305f, 1.5f, 0.2f, 0.93f, 1.0f}},
    {u"Snow Cross Filter", {1.0f, 2.0f, 1.7f, 0.0f, 1.5f}, 3, {0.17453294f, 0.5f, 0.2f, 0.93f, 1.0f}},
    {u"Spectral Snow Cross", {1.0f, 2.0f, 1.7f, 0.0f, 1.8f}, 3, {0.69813174f, 1.5f, 0.2f, 0.93f, 1.0f}},
    {u"Sunny Cross Filter", {1.0f, 2.0f, 1.7f, 0.0f, 1.5f}, 5, {0.0f, 0.5f, 0.2f, 0.93f, 1.0f}},
    {u"Spectral Sunny Cross", {1.0f, 2.0f, 1.7f, 0.0f, 1.8f}, 5, {0.7853982f, 1.5f, 0.2f, 0.93f, 1.0f}},
    {u"Cine Camera Vertical Slits", {1.0f, 2.0f, 1.5f, 0.0f, 1.0f}, 4, {1.5707964f, 0.5f, 0.2f, 0.93f, 1.0f}},
    {u"Cine Camera Horizontal Slits", {1.0f, 2.0f, 1.5f, 0.0f, 1.0f}, 4, {0.0f, 0.5f, 0.2f, 0.93f, 1.0f}},
};
}  // namespace

void StarDefinition::copyFrom(const StarDefinition& other) {
  // Without this test a self-copy would free its own lines before reading them.
  if (&other == this) return;
  releaseLines();
  std::copy(std::begin(other.name), std::end(other.name), name);
  lineCount = other.lineCount;
  inclination = other.inclination;
  rotates = other.rotates;
  if (lineCount != 0 && other.lines) {
    lines.reset(new StarLine[lineCount]);
    std::copy(other.lines.get(), other.lines.get() + lineCount, lines.get());
  } else {
    // A count without storage is not carried over, so in a copy a nonzero lineCount means that
    // lines exists.
    lineCount = 0;
  }
}

void StarDefinition::releaseLines() {
  lines.reset();
  lineCount = 0;
}

void GlareDefinition::copyFrom(const GlareDefinition& other) {
  if (&other == this) return;
  std::copy(std::begin(other.name), std::end(other.name), name);
  a = other.a;
  b = other.b;
  c = other.c;
  d = other.d;
  e = other.e;
  f = other.f;
  g = other.g;
  h = other.h;
  i = other.i;
  j = other.j;
  // Allocates fresh lines, so the two glares can be changed or freed independently.
  star.copyFrom(other.star);
}

void constructStarDefinition(StarDefinition& star, const char16_t* name, uint32_t lineCount, uint32_t passes,
                             float sampleLength, float attenuation, float inclination, bool rotates) {
  // Drops the lines of an earlier build, so a definition can be rebuilt in place, even with a
  // count of 0.
  star.releaseLines();
  copyName(star.name, name);
  star.lineCount = lineCount;
  star.inclination = inclination;
  star.rotates = rotates;
  if (lineCount == 0) return;
  const float step = (360.0f / static_cast<float>(lineCount)) * kDegreesToRadians;
  star.lines.reset(new StarLine[lineCount]);
  for (uint32_t n = 0; n < lineCount; ++n) {
    star.lines[n] = {passes, sampleLength, attenuation, static_cast<float>(n) * step};
  }
}

void constructSunnyCrossStar(StarDefinition& star, const char16_t* name, float sampleLength, float oddAttenuation,
                             float evenAttenuation, float inclination) {
  constexpr uint32_t kLines = 8;
  star.releaseLines();
  copyName(star.name, name);
  star.lineCount = kLines;
  star.inclination = inclination;
  star.rotates = false;
  star.lines.reset(new StarLine[kLines]);
  const float step = 45.0f * kDegreesToRadians;
  for (uint32_t n = 0; n < kLines; ++n) {
    star.lines[n] = {3, sampleLength, (n % 2) != 0 ? oddAttenuation : evenAttenuation, static_cast<float>(n) * step};
  }
}

void constructGlareDefinition(GlareDefinition& glare, const char16_t* name, const float (&aToE)[5], uint32_t starIndex,
                              const float (&fToJ)[5]) {
  copyName(glare.name, name);
  glare.a = aToE[0];
  glare.b = aToE[1];
  glare.c = aToE[2];
  glare.d = aToE[3];
  glare.e = aToE[4];
  glare.f = fToJ[0];
  glare.g = fToJ[1];
  glare.h = fToJ[2];
  glare.i = fToJ[3];
  glare.j = fToJ[4];
  if (gStarLibrary && starIndex < kStarCount) {
    glare.star.copyFrom(gStarLibrary[starIndex]);
  } else {
    // Clears the star of an earlier build instead of leaving it beside the new values.
    glare.star = StarDefinition{};
  }
}

void initGlareLibrary() {
  // Each library is tested separately, so a repeated call rebuilds nothing and keeps pointers
  // already handed out valid.
  if (!gStarLibrary) {
    gStarLibrary.reset(new StarDefinition[kStarCount]);
    for (uint32_t n = 0; n < kStarCount - 1; ++n) {
      const StarRow& row = kStars[n];
      constructStarDefinition(gStarLibrary[n], row.name, row.lines, row.passes, row.sampleLength, row.attenuation,
                              row.inclination, row.rotates);
    }
    // Takes the last slot, index 5, which the loop over kStars leaves free.
    constructSunnyCrossStar(gStarLibrary[kStarCount - 1], u"SunnyCross", 1.0f, 0.88f, 0.95f, 0.0f);
  }
  if (!gGlareLibrary) {
    gGlareLibrary.reset(new GlareDefinition[kGlareModeCount]);
    for (uint32_t n = 0; n < kGlareModeCount; ++n) {
      const GlareRow& row = kGlares[n];
      constructGlareDefinition(gGlareLibrary[n], row.name, row.aToE, row.star, row.fToJ);
    }
  }
}

void freeGlareLibrary() {
  if (gGlareLibrary) {
    // Each record's star lines, last record first.
    for (uint32_t n = kGlareModeCount; n-- > 0;) gGlareLibrary[n].star.releaseLines();
  }
  // Pointers obtained earlier from glareLibrary() or starLibrary() dangle from here on.
  gGlareLibrary.reset();
  gStarLibrary.reset();
}

GlareDefinition* glareLibrary() { return gGlareLibrary.get(); }
StarDefinition* starLibrary() { return gStarLibrary.get(); }

}  // namespace render
