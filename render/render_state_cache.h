#pragma once
// The renderer's copy of the render, texture-stage and sampler states it set
// last. A set equal to the copy never reaches the device; a render state can
// be pinned so that a pass holds it against the drawing code run inside it.
// The value kUnknownState means "not known yet": the next set always goes
// through, whatever its value.
#include <cstdint>

#include "platform/d3d9/d3d9_interfaces.h"

namespace render {

constexpr uint32_t kCachedRenderStates = 212;
constexpr uint32_t kCachedTextureStages = 8;
constexpr uint32_t kStageStatesPerStage = 36;
constexpr uint32_t kCachedSamplers = 8;
constexpr uint32_t kSamplerStatesPerSampler = 16;
constexpr uint32_t kUnknownState = 0xFFFFFFFFu;

class RenderStateCache {
 public:
  struct Entry {
    uint32_t value = kUnknownState;
    uint32_t pinned = 0;
  };

  RenderStateCache() { reset(); }

  // Every value back to "not known", every pin off.
  void reset();

  // A null device is left alone and nothing is stored. States outside the
  // cache's bounds go to the device uncached.
  bool setRenderState(platform::d3d9::Device9* device, uint32_t state, uint32_t value) {
    if (state >= kCachedRenderStates) return sendRenderState(device, state, value);
    Entry& e = renderStates[state];
    if (e.pinned || (e.value == value && value != kUnknownState) || !device) return true;
    e.value = value;
    device->setRenderState(state, value);
    return true;
  }
  void lockRenderState(platform::d3d9::Device9* device, uint32_t state, uint32_t value);
  void unlockRenderState(platform::d3d9::Device9* device, uint32_t state, uint32_t value);
  bool setSamplerState(platform::d3d9::Device9* device, uint32_t sampler, uint32_t type, uint32_t value) {
    if (sampler >= kCachedSamplers || type >= kSamplerStatesPerSampler) {
      if (device) device->setSamplerState(sampler, type, value);
      return true;
    }
    uint32_t& v = samplerStates[sampler * kSamplerStatesPerSampler + type];
    if ((v == value && value != kUnknownState) || !device) return true;
    v = value;
    device->setSamplerState(sampler, type, value);
    return true;
  }
  void setStageState(platform::d3d9::Device9* device, uint32_t stage, uint32_t type, uint32_t value) {
    if (stage >= kCachedTextureStages || type >= kStageStatesPerStage) {
      if (device) device->setTextureStageState(stage, type, value);
      return;
    }
    uint32_t& v = stageStates[stage * kStageStatesPerStage + type];
    if ((v == value && value != kUnknownState) || !device) return;
    v = value;
    device->setTextureStageState(stage, type, value);
  }

  uint32_t renderState(uint32_t state) const {
    return state < kCachedRenderStates ? renderStates[state].value : kUnknownState;
  }
  bool pinned(uint32_t state) const { return state < kCachedRenderStates && renderStates[state].pinned != 0; }

  Entry renderStates[kCachedRenderStates];
  uint32_t stageStates[kCachedTextureStages * kStageStatesPerStage];
  uint32_t samplerStates[kCachedSamplers * kSamplerStatesPerSampler];

 private:
  static bool sendRenderState(platform::d3d9::Device9* device, uint32_t state, uint32_t value) {
    if (device) device->setRenderState(state, value);
    return true;
  }
};

// Binds a shader set's programs: the vertex shader, then the pixel shader.
// A failure logs the renderer's error line and gives false; a failed vertex
// shader skips the pixel shader.
bool activateShaderSet(platform::d3d9::Device9* device, platform::d3d9::VertexShader9* vertexShader,
                       platform::d3d9::PixelShader9* pixelShader);

}  // namespace render
