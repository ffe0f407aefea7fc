#pragma once
// Glare and star definitions: the twelve glare modes the renderer can be
// switched between, each naming a star shape. The libraries are built when
// the renderer is constructed and freed when it shuts down; no drawing pass
// reads them.
#include <cstdint>
#include <memory>

namespace render {

constexpr uint32_t kGlareModeCount = 12;
constexpr uint32_t kStarCount = 6;
constexpr uint32_t kDefinitionNameSize = 256;  // 255 characters and the terminator

struct StarLine {
  uint32_t passes = 0;
  float sampleLength = 0.0f;
  float attenuation = 0.0f;
  float angle = 0.0f;  // radians
};

struct StarDefinition {
  char16_t name[kDefinitionNameSize] = {};
  uint32_t lineCount = 0;
  std::unique_ptr<StarLine[]> lines;  // absent when lineCount is 0
  float inclination = 0.0f;           // radians
  bool rotates = false;

  StarDefinition() = default;
  StarDefinition(const StarDefinition& other) { copyFrom(other); }
  StarDefinition& operator=(const StarDefinition& other) {
    copyFrom(other);
    return *this;
  }
  // copyStarDefinition: a fresh copy of the lines; copying onto itself does nothing.
  void copyFrom(const StarDefinition& other);
  // releaseStarLines: frees the lines, count 0.
  void releaseLines();
};

struct GlareDefinition {
  char16_t name[kDefinitionNameSize] = {};
  float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f, e = 0.0f;
  float f = 0.0f, g = 0.0f, h = 0.0f, i = 0.0f, j = 0.0f;
  StarDefinition star;

  GlareDefinition() = default;
  GlareDefinition(const GlareDefinition& other) { copyFrom(other); }
  GlareDefinition& operator=(const GlareDefinition& other) {
    copyFrom(other);
    return *this;
  }
  // copyGlareDefinition: name, every value and the star; onto itself does nothing.
  void copyFrom(const GlareDefinition& other);
};

// Rebuilds a star of lineCount lines at even angles (i x 360 / lineCount
// degrees), all alike; a count of 0 leaves no line storage.
void constructStarDefinition(StarDefinition& star, const char16_t* name, uint32_t lineCount, uint32_t passes,
                             float sampleLength, float attenuation, float inclination, bool rotates);
// Eight lines of three passes at 45 degree steps, attenuated by the parity of
// the line number; never rotates.
void constructSunnyCrossStar(StarDefinition& star, const char16_t* name, float sampleLength, float oddAttenuation,
                             float evenAttenuation, float inclination);
// Name, the ten values and a copy of star number starIndex of the star
// library (no star when the library or the index is missing).
void constructGlareDefinition(GlareDefinition& glare, const char16_t* name, const float (&aToE)[5], uint32_t starIndex,
                              const float (&fToJ)[5]);

// Builds each library unless it exists.
void initGlareLibrary();
// Destroys the glare library, then the star library.
void freeGlareLibrary();
// The libraries, null while they do not exist.
GlareDefinition* glareLibrary();
StarDefinition* starLibrary();

}  // namespace render
