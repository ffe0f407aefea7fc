/*
 * Collects lights into a pixel-lit and a vertex-lit list and converts them to view space for
 * drawing. Adding a light does not touch the view arrays, so transformLightsToView must run after
 * the lights or the camera change. A separate shared set holds the single light for interface
 * pictures.
 */
#include "render/light_set.h"

#include "core/config_table.h"
#include "render/renderer_base.h"

namespace render {

namespace d3dx = platform::d3dx;

void appendLight(GrowableArray<LightRecord>& list, const LightRecord& record) { list.append(record); }

void LightSet::addLight(bool vertexLight, const float* position, const float* colour, bool forcePixel) {
  LightRecord record;
  for (int i = 0; i < 3; ++i) record.position[i] = position[i];
  for (int i = 0; i < 3; ++i) record.colour[i] = colour[i] * intensity;
  // The fourth component is stored unscaled; intensity applies to the first three only.
  record.colour[3] = colour[3];
  const int32_t model = core::gConfig().getConfigInt(cfg::kLightingModel);
  const bool pixel = forcePixel || (!vertexLight && model != 0 && model != 3);
  appendLight(pixel ? pixelLights : vertexLights, record);
}

void LightSet::clearLights() {
  pixelLights.count = 0;
  vertexLights.count = 0;
  viewPixelLights.count = 0;
  viewVertexLights.count = 0;
}

namespace {
void transformList(const GrowableArray<LightRecord>& lights, ViewLights& out, const d3dx::Matrix& view) {
  out.count = 0;
  // Lights past the capacity are dropped in the order they were added, not by distance or
  // brightness.
  for (uint32_t i = 0; i < lights.count && out.count < kViewLightCapacity; ++i) {
    const LightRecord& light = lights[i];
    const d3dx::Vector3 p{light.position[0], light.position[1], light.position[2]};
    d3dx::vec3Transform(&out.positions[out.count], &p, &view);
    out.colours[out.count] = d3dx::Vector4{light.colour[0], light.colour[1], light.colour[2], light.colour[3]};
    ++out.count;
  }
}
}  // namespace

void LightSet::transformLightsToView() {
  d3dx::Matrix view;
  if (gRenderer) {
    view = gRenderer->viewMatrix;
  } else {
    d3dx::matrixIdentity(&view);
  }
  transformList(pixelLights, viewPixelLights, view);
  transformList(vertexLights, viewVertexLights, view);
}

void LightSet::freeLightLists() {
  pixelLights.release();
  vertexLights.release();
}

namespace {
bool gInterfaceLightAdded = false;
}

LightSet& interfaceLightSet() {
  static LightSet set;
  return set;
}

void addInterfaceLight() {
  if (gInterfaceLightAdded) return;
  // The flag, not the list, decides whether the light is present, so the set should be emptied
  // through releaseInterfaceLight, which resets both.
  gInterfaceLightAdded = true;
  const float position[3] = {1.0f, 1.0f, -1.0f};
  const float colour[4] = {1.0f, 1.0f, 1.0f, 400.0f};
  interfaceLightSet().addLight(false, position, colour, true);
}

void releaseInterfaceLight() {
  interfaceLightSet().clearLights();
  interfaceLightSet().freeLightLists();
  gInterfaceLightAdded = false;
}

}  // namespace render
