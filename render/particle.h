#pragma once
// One particle of a particle system, as emitted, moved and drawn.
#include <cstdint>

namespace render {

class ParticleSystem;

struct Particle {
  float previousPosition[3] = {};
  float position[3] = {};  // world space
  float velocity[3] = {};  // metres per second
  float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float colourRate[3] = {};  // per second
  float age = 0.0f;          // seconds; -1 once dead
  float lifetime = 0.0f;
  float halfSize = 0.0f;  // half the side of the drawn square
  float sizeRate = 0.0f;
  float alpha = 0.0f, alphaRate = 0.0f;
  float gravity = 0.0f, gravityRate = 0.0f;
  float corners[4][2] = {
      {0, 0}, {1, 0}, {0, 1}, {1, 1}};  // texture corners: top left, top right, bottom left, bottom right
  ParticleSystem* owner = nullptr;
};

}  // namespace render
