/*
 * Maps the shader versions in a device's capabilities to profile names, giving null for a null
 * device, a failed query or a version below 1.1.
 */
#include "platform/d3dx/d3dx_shader_profile.h"

namespace platform::d3dx {

using namespace d3d9;

const char* getVertexShaderProfile(Device9* device) {
  Caps caps;
  if (!device || FAILED(device->getDeviceCaps(&caps))) return nullptr;
  const uint32_t v = caps.vertexShaderVersion;
  // Highest first, since a 3.0 device passes the lower tests too; the first match wins.
  if (v >= D3DVS_VERSION(3, 0)) return "vs_3_0";
  if (v >= D3DVS_VERSION(2, 0)) return "vs_2_0";
  if (v >= D3DVS_VERSION(1, 1)) return "vs_1_1";
  return nullptr;
}

const char* getPixelShaderProfile(Device9* device) {
  Caps caps;
  if (!device || FAILED(device->getDeviceCaps(&caps))) return nullptr;
  const uint32_t v = caps.pixelShaderVersion;
  if (v >= D3DPS_VERSION(3, 0)) return "ps_3_0";
  if (v >= D3DPS_VERSION(2, 0)) return "ps_2_0";
  if (v >= D3DPS_VERSION(1, 4)) return "ps_1_4";
  if (v >= D3DPS_VERSION(1, 1)) return "ps_1_1";
  return nullptr;
}

}  // namespace platform::d3dx
