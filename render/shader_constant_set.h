#pragma once
// A compiled vertex shader with its constant table and the handles of the
// constants the renderer sets before a draw. Each kind looks up its own
// names; a setter whose constant the shader lacks (a null handle) does
// nothing, and so does every setter of a set without shader.
#include <cstdint>

#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/d3dx/d3dx_shader.h"

namespace render {

class D3D9Renderer;

class ShaderConstantSet {
 public:
  ShaderConstantSet() = default;
  ShaderConstantSet(const ShaderConstantSet&) = delete;
  ShaderConstantSet& operator=(const ShaderConstantSet&) = delete;
  virtual ~ShaderConstantSet();

  virtual void lookUpShaderConstants() = 0;
  virtual void commitShaderConstants() {}
  virtual void setWorldViewMatrix(const platform::d3dx::Matrix&) {}
  virtual void setWorldMatrix(const platform::d3dx::Matrix&) {}
  virtual void setProjectionMatrix(const platform::d3dx::Matrix&) {}
  virtual void setSceneColor(const platform::d3dx::Vector4&) {}
  virtual void setUnitColor(const platform::d3dx::Vector4&) {}
  virtual void setEmissiveColor(const platform::d3dx::Vector4&) {}
  virtual void setPixelLightCount(int32_t) {}
  virtual void setPixelLightPositions(const platform::d3dx::Vector4*, uint32_t) {}
  virtual void setPixelLightColors(const platform::d3dx::Vector4*, uint32_t) {}
  virtual void setLightCount(int32_t) {}
  virtual void setLightPositions(const platform::d3dx::Vector4*, uint32_t) {}
  virtual void setLightColors(const platform::d3dx::Vector4*, uint32_t) {}
  virtual void setPhongExponent(float) {}
  virtual void setPhongCoefficient(float) {}
  virtual void setReflectivity(float) {}
  virtual void setPixelVector1(const platform::d3dx::Vector4&) {}
  virtual void setPixelVector2(const platform::d3dx::Vector4&) {}
  virtual void setPixelMatrix(const platform::d3dx::Matrix&) {}
  virtual void setPixelFloat(float) {}
  virtual void setFogColor(const platform::d3dx::Vector4&) {}
  virtual void setFogInvMultiplier(float) {}

  // The vertex shader, then the pixel shader (null: the fixed pixel stage);
  // a failure writes the renderer's error line and gives false.
  bool activateShaderSet();
  // Compiles the set's shaders; true when everything asked for was compiled.
  // A failure leaves the set without shader.
  bool compileShaderSet(D3D9Renderer* renderer, const char* name, platform::d3d9::Device9* device, uint32_t shaderMode,
                        const char16_t* vertexFile, const char* vertexEntry, const char16_t* pixelFile,
                        const char* pixelEntry);
  // Gives back the shaders and tables (device release and destruction).
  void releaseShaders();

  platform::d3d9::Device9* device = nullptr;
  platform::d3d9::VertexShader9* vertexShader = nullptr;
  platform::d3dx::ConstantTable* vertexConstants = nullptr;
  platform::d3d9::PixelShader9* pixelShader = nullptr;
  platform::d3dx::ConstantTable* pixelConstants = nullptr;
  // The length of the light arrays the vertex shader was compiled with
  // (LIGHT_COUNT, the shader files' 8 when not defined); no draw sends more.
  uint32_t compiledLightCount = 8;

 protected:
  // A handle of the vertex constant table, null without table or constant.
  platform::d3dx::ConstantHandle vertexConstant(const char* name) const;
  void setMatrix(platform::d3dx::ConstantHandle h, const platform::d3dx::Matrix& m);
  void setVector(platform::d3dx::ConstantHandle h, const platform::d3dx::Vector4& v);
  void setVectorArray(platform::d3dx::ConstantHandle h, const platform::d3dx::Vector4* v, uint32_t count);
  void setFloat(platform::d3dx::ConstantHandle h, float value);
  void setInt(platform::d3dx::ConstantHandle h, int32_t value);
};

class UnlitShaderConstants : public ShaderConstantSet {
 public:
  void lookUpShaderConstants() override;
  void setWorldViewMatrix(const platform::d3dx::Matrix& m) override { setMatrix(worldView, m); }
  void setProjectionMatrix(const platform::d3dx::Matrix& m) override { setMatrix(projection, m); }
  void setSceneColor(const platform::d3dx::Vector4& v) override { setVector(sceneColor, v); }
  void setUnitColor(const platform::d3dx::Vector4& v) override { setVector(unitColor, v); }

  platform::d3dx::ConstantHandle worldView = nullptr, projection = nullptr, sceneColor = nullptr, unitColor = nullptr;
};

class PixelLitShaderConstants : public ShaderConstantSet {
 public:
  void lookUpShaderConstants() override;
  void setWorldViewMatrix(const platform::d3dx::Matrix& m) override { setMatrix(worldView, m); }
  void setProjectionMatrix(const platform::d3dx::Matrix& m) override { setMatrix(projection, m); }
  void setSceneColor(const platform::d3dx::Vector4& v) override { setVector(sceneColor, v); }
  void setUnitColor(const platform::d3dx::Vector4& v) override { setVector(unitColor, v); }
  void setEmissiveColor(const platform::d3dx::Vector4& v) override { setVector(emissive, v); }
  void setLightCount(int32_t n) override { setInt(lightCount, n); }
  void setLightPositions(const platform::d3dx::Vector4* v, uint32_t n) override {
    setVectorArray(lightPositions, v, n);
  }
  void setLightColors(const platform::d3dx::Vector4* v, uint32_t n) override { setVectorArray(lightColors, v, n); }

  platform::d3dx::ConstantHandle worldView = nullptr, projection = nullptr, sceneColor = nullptr, unitColor = nullptr,
                                 emissive = nullptr, lightCount = nullptr, lightColors = nullptr,
                                 lightPositions = nullptr;
};

class VertexLitShaderConstants : public ShaderConstantSet {
 public:
  void lookUpShaderConstants() override;
  void setWorldViewMatrix(const platform::d3dx::Matrix& m) override { setMatrix(worldView, m); }
  void setProjectionMatrix(const platform::d3dx::Matrix& m) override { setMatrix(projection, m); }
  void setSceneColor(const platform::d3dx::Vector4& v) override { setVector(sceneColor, v); }
  void setUnitColor(const platform::d3dx::Vector4& v) override { setVector(unitColor, v); }
  void setEmissiveColor(const platform::d3dx::Vector4& v) override { setVector(emissive, v); }
  void setLightCount(int32_t n) override { setInt(lightCount, n); }
  void setLightPositions(const platform::d3dx::Vector4* v, uint32_t n) override {
    setVectorArray(lightPositions, v, n);
  }
  void setLightColors(const platform::d3dx::Vector4* v, uint32_t n) override { setVectorArray(lightColors, v, n); }
  void setFogColor(const platform::d3dx::Vector4& v) override { setVector(fogColor, v); }
  void setFogInvMultiplier(float f) override { setFloat(fogInvMultiplier, f); }
  // The pixel-table setters: their handles are never looked up (no kind
  // compiles a pixel shader), so they do nothing.
  void setPixelLightCount(int32_t n) override { setPixelInt(pixelLightCount, n); }
  void setPixelLightPositions(const platform::d3dx::Vector4* v, uint32_t n) override {
    setPixelVectorArray(pixelLightPositions, v, n);
  }
  void setPixelLightColors(const platform::d3dx::Vector4* v, uint32_t n) override {
    setPixelVectorArray(pixelLightColors, v, n);
  }
  void setPixelVector1(const platform::d3dx::Vector4& v) override { setPixelVectorArray(pixelVector1, &v, 1); }
  void setPixelVector2(const platform::d3dx::Vector4& v) override { setPixelVectorArray(pixelVector2, &v, 1); }
  void setPixelMatrix(const platform::d3dx::Matrix& m) override;
  void setPixelFloat(float f) override;

  platform::d3dx::ConstantHandle worldView = nullptr, projection = nullptr, emissive = nullptr, sceneColor = nullptr,
                                 unitColor = nullptr, lightCount = nullptr, lightPositions = nullptr,
                                 lightColors = nullptr, fogColor = nullptr, fogInvMultiplier = nullptr;
  platform::d3dx::ConstantHandle pixelLightCount = nullptr, pixelLightPositions = nullptr, pixelLightColors = nullptr,
                                 pixelVector1 = nullptr, pixelVector2 = nullptr, pixelMatrix = nullptr,
                                 pixelFloat = nullptr;

 private:
  void setPixelInt(platform::d3dx::ConstantHandle h, int32_t value);
  void setPixelVectorArray(platform::d3dx::ConstantHandle h, const platform::d3dx::Vector4* v, uint32_t count);
};

class FogShaderConstants : public ShaderConstantSet {
 public:
  void lookUpShaderConstants() override;
  void setWorldViewMatrix(const platform::d3dx::Matrix& m) override { setMatrix(worldView, m); }
  void setProjectionMatrix(const platform::d3dx::Matrix& m) override { setMatrix(projection, m); }
  void setFogInvMultiplier(float f) override { setFloat(fogInvMultiplier, f); }

  platform::d3dx::ConstantHandle worldView = nullptr, projection = nullptr, fogInvMultiplier = nullptr;
};

}  // namespace render
