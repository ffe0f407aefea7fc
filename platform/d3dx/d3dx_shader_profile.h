#pragma once
// The highest shader profiles a device runs (D3DXGetVertexShaderProfile and
// D3DXGetPixelShaderProfile), by its capabilities; null when it runs none.
#include "platform/d3d9/d3d9_interfaces.h"

namespace platform::d3dx {

const char* getVertexShaderProfile(d3d9::Device9* device);
const char* getPixelShaderProfile(d3d9::Device9* device);

}  // namespace platform::d3dx
