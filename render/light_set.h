#pragma once
// A set of lights as the draws read them: the lights as added, and the
// first 24 of each list carried into view space for the shaders.
#include <cstdint>

#include "platform/d3dx/d3dx_math.h"
#include "render/renderer_types.h"

namespace render {

constexpr uint32_t kViewLightCapacity = 24;

struct LightRecord {
  float position[3] = {};  // world space
  float colour[4] = {};    // rgb already scaled by the set's intensity
};

struct ViewLights {
  uint32_t count = 0;
  platform::d3dx::Vector4 positions[kViewLightCapacity];
  platform::d3dx::Vector4 colours[kViewLightCapacity];
};

class LightSet {
 public:
  float intensity = 1.0f;  // scales the rgb of lights added from now on
  GrowableArray<LightRecord> pixelLights{16};
  GrowableArray<LightRecord> vertexLights{16};
  ViewLights viewPixelLights;
  ViewLights viewVertexLights;
};

}  // namespace render
