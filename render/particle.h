#pragma once
// What the particle draw reads of a particle.
#include <cstdint>

namespace render {

struct Particle {
  float position[3] = {};  // world space
  float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float halfSize = 0.0f;
  float corners[4][2] = {
      {0, 0}, {1, 0}, {0, 1}, {1, 1}};  // texture corners: top left, top right, bottom left, bottom right
};

}  // namespace render
