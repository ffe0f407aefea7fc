#pragma once
// The states a Direct3D 9 device starts with and returns to at reset, shared
// by both backings.
#include <array>
#include <cstdint>

#include "platform/d3d9/d3d9_types.h"

namespace platform::d3d9 {

using RenderStateArray = std::array<uint32_t, kRenderStateCount>;
using StageStateArray = std::array<std::array<uint32_t, kTextureStageStateCount>, kMaxTextureStages>;
using SamplerStateArray = std::array<std::array<uint32_t, kSamplerStateCount>, kMaxSamplers>;

void defaultRenderStates(RenderStateArray& states, bool autoDepth);
void defaultStageStates(StageStateArray& states);
void defaultSamplerStates(SamplerStateArray& states);

}  // namespace platform::d3d9
