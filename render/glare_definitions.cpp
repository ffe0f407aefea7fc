#include "render/glare_definitions.h"

#include <algorithm>

namespace render {

namespace {
std::unique_ptr<StarDefinition[]> gStarLibrary;
std::unique_ptr<GlareDefinition[]> gGlareLibrary;
}  // namespace

void StarDefinition::copyFrom(const StarDefinition& other) {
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
  star.copyFrom(other.star);
}

void initGlareLibrary() {
  if (!gStarLibrary) gStarLibrary.reset(new StarDefinition[kStarCount]);
  if (!gGlareLibrary) gGlareLibrary.reset(new GlareDefinition[kGlareModeCount]);
}

void freeGlareLibrary() {
  gGlareLibrary.reset();
  gStarLibrary.reset();
}

GlareDefinition* glareLibrary() { return gGlareLibrary.get(); }
StarDefinition* starLibrary() { return gStarLibrary.get(); }

}  // namespace render
