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
  LightSet() = default;
  LightSet(const LightSet&) = delete;
  LightSet& operator=(const LightSet&) = delete;

  // Into pixelLights when forced, or when the light is not a vertex light
  // and the lighting model (key LightingModel) is neither 0 nor 3; into
  // vertexLights otherwise. Red, green and blue are scaled by intensity now.
  void addLight(bool vertexLight, const float* position, const float* colour, bool forcePixel);
  // Both lists and both view arrays emptied; the storage is kept.
  void clearLights();
  // The first 24 lights of each list into view space by the renderer's
  // current view matrix (identity without a renderer).
  void transformLightsToView();
  // Frees both lists' storage.
  void freeLightLists();
  // Called before a room rebuilds its lights; nothing to do here.
  void prepareLightSet() {}

  float intensity = 1.0f;  // scales the rgb of lights added from now on
  GrowableArray<LightRecord> pixelLights{16};
  GrowableArray<LightRecord> vertexLights{16};
  ViewLights viewPixelLights;
  ViewLights viewVertexLights;
};

// Appends a record to a list, growing its storage by the grow step when full.
void appendLight(GrowableArray<LightRecord>& list, const LightRecord& record);

// The one set that lights the models shown inside interface pictures.
LightSet& interfaceLightSet();
// Puts the interface set's one light in, the first time only: position
// (1, 1, -1), colour (1, 1, 1, 400), always pixel-lit.
void addInterfaceLight();
// Empties the interface set and frees its storage, so that the next picture adds its light again.
void releaseInterfaceLight();

}  // namespace render
