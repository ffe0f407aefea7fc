#pragma once
// The objects of the graphics layer: the Direct3D object, its device and the
// resources made on it, as abstract interfaces shaped like Direct3D 9. Each
// backing (the recording one for tests, the OpenGL one for the game)
// implements them. Objects are reference counted: whoever gets one from a
// create or get call owns one reference and gives it back with release().
#include <cstdint>
#include <functional>

#include "platform/d3d9/d3d9_types.h"

namespace platform::d3d9 {

class Unknown {
 public:
  // Both return the count after the change.
  virtual uint32_t addRef() = 0;
  virtual uint32_t release() = 0;

 protected:
  virtual ~Unknown() = default;
};

class Device9;

class Resource9 : public Unknown {
 public:
  virtual HResult getDevice(Device9** out) = 0;
  virtual uint32_t getType() = 0;  // D3DRTYPE_*
};

class Surface9 : public Resource9 {
 public:
  virtual HResult getDesc(SurfaceDesc* out) = 0;
  // A null rect locks the whole surface.
  virtual HResult lockRect(LockedRect* out, const Rect* rect, uint32_t flags) = 0;
  virtual HResult unlockRect() = 0;
};

class BaseTexture9 : public Resource9 {
 public:
  virtual uint32_t getLevelCount() = 0;
};

class Texture9 : public BaseTexture9 {
 public:
  virtual HResult getLevelDesc(uint32_t level, SurfaceDesc* out) = 0;
  virtual HResult getSurfaceLevel(uint32_t level, Surface9** out) = 0;
  virtual HResult lockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) = 0;
  virtual HResult unlockRect(uint32_t level) = 0;
  // A null rect marks the whole texture.
  virtual HResult addDirtyRect(const Rect* rect) = 0;
};

class VertexBuffer9 : public Resource9 {
 public:
  // A size of 0 locks from offset to the end.
  virtual HResult lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
  virtual HResult unlock() = 0;
  virtual HResult getDesc(VertexBufferDesc* out) = 0;
};

class IndexBuffer9 : public Resource9 {
 public:
  virtual HResult lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) = 0;
  virtual HResult unlock() = 0;
  virtual HResult getDesc(IndexBufferDesc* out) = 0;
};

class VertexDeclaration9 : public Unknown {
 public:
  // Copies the elements, end marker included, when out is given; count
  // receives their number.
  virtual HResult getDeclaration(VertexElement* out, uint32_t* count) = 0;
};

class VertexShader9 : public Unknown {};
class PixelShader9 : public Unknown {};

class Query9 : public Unknown {
 public:
  virtual uint32_t getType() = 0;
  virtual uint32_t getDataSize() = 0;
  virtual HResult issue(uint32_t flags) = 0;
  // S_OK when the result is there, S_FALSE while it is not.
  virtual HResult getData(void* data, uint32_t size, uint32_t flags) = 0;
};

class Direct3D9;

class Device9 : public Unknown {
 public:
  // Lifetime.
  virtual HResult testCooperativeLevel() = 0;
  virtual HResult reset(PresentParameters* parameters) = 0;
  virtual HResult present(const Rect* source, const Rect* destination, WindowHandle window, const void* dirty) = 0;
  virtual HResult getDirect3D(Direct3D9** out) = 0;
  virtual HResult getDeviceCaps(Caps* out) = 0;
  // The parameters of the last successful creation or reset, as the device
  // completed them.
  virtual HResult getPresentParameters(PresentParameters* out) = 0;
  virtual HResult getDisplayMode(uint32_t swapChain, DisplayMode* out) = 0;
  virtual uint32_t getAvailableTextureMem() = 0;

  // Cursor and gamma.
  virtual void setCursorPosition(int32_t x, int32_t y, uint32_t flags) = 0;
  virtual bool showCursor(bool show) = 0;  // returns the previous state
  virtual void setGammaRamp(uint32_t swapChain, uint32_t flags, const GammaRamp* ramp) = 0;
  virtual void getGammaRamp(uint32_t swapChain, GammaRamp* out) = 0;

  // Resources.
  virtual HResult createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                                uint32_t pool, Texture9** out, void* sharedHandle) = 0;
  virtual HResult createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool, VertexBuffer9** out,
                                     void* sharedHandle) = 0;
  virtual HResult createIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool, IndexBuffer9** out,
                                    void* sharedHandle) = 0;
  virtual HResult createDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                            uint32_t multiSampleQuality, bool discard, Surface9** out,
                                            void* sharedHandle) = 0;
  virtual HResult createOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                              Surface9** out, void* sharedHandle) = 0;
  virtual HResult createVertexDeclaration(const VertexElement* elements, VertexDeclaration9** out) = 0;
  // Code is what the shader compiler of the utility layer produced for this backing.
  virtual HResult createVertexShader(const void* code, uint32_t size, VertexShader9** out) = 0;
  virtual HResult createPixelShader(const void* code, uint32_t size, PixelShader9** out) = 0;
  // A null out asks only whether the query type is supported.
  virtual HResult createQuery(uint32_t type, Query9** out) = 0;

  // Surfaces and targets.
  virtual HResult getBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, Surface9** out) = 0;
  virtual HResult getRenderTarget(uint32_t index, Surface9** out) = 0;
  virtual HResult setRenderTarget(uint32_t index, Surface9* surface) = 0;
  virtual HResult getDepthStencilSurface(Surface9** out) = 0;
  virtual HResult setDepthStencilSurface(Surface9* surface) = 0;
  virtual HResult stretchRect(Surface9* source, const Rect* sourceRect, Surface9* destination,
                              const Rect* destinationRect, uint32_t filter) = 0;
  virtual HResult colorFill(Surface9* surface, const Rect* rect, Color color) = 0;
  virtual HResult getRenderTargetData(Surface9* renderTarget, Surface9* destination) = 0;

  // Frame.
  virtual HResult beginScene() = 0;
  virtual HResult endScene() = 0;
  virtual HResult clear(uint32_t count, const Rect* rects, uint32_t flags, Color color, float z, uint32_t stencil) = 0;
  virtual HResult setViewport(const Viewport9* viewport) = 0;
  virtual HResult getViewport(Viewport9* out) = 0;

  // States.
  virtual HResult setRenderState(uint32_t state, uint32_t value) = 0;
  virtual HResult getRenderState(uint32_t state, uint32_t* value) = 0;
  virtual HResult setTextureStageState(uint32_t stage, uint32_t type, uint32_t value) = 0;
  virtual HResult getTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) = 0;
  virtual HResult setSamplerState(uint32_t sampler, uint32_t type, uint32_t value) = 0;
  virtual HResult getSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) = 0;
  virtual HResult setTexture(uint32_t stage, BaseTexture9* texture) = 0;
  virtual HResult getTexture(uint32_t stage, BaseTexture9** out) = 0;

  // Geometry and shaders.
  virtual HResult setVertexDeclaration(VertexDeclaration9* declaration) = 0;
  virtual HResult getVertexDeclaration(VertexDeclaration9** out) = 0;
  virtual HResult setFVF(uint32_t fvf) = 0;
  virtual HResult getFVF(uint32_t* out) = 0;
  virtual HResult setStreamSource(uint32_t stream, VertexBuffer9* buffer, uint32_t offset, uint32_t stride) = 0;
  virtual HResult getStreamSource(uint32_t stream, VertexBuffer9** out, uint32_t* offset, uint32_t* stride) = 0;
  virtual HResult setIndices(IndexBuffer9* buffer) = 0;
  virtual HResult getIndices(IndexBuffer9** out) = 0;
  virtual HResult setVertexShader(VertexShader9* shader) = 0;
  virtual HResult getVertexShader(VertexShader9** out) = 0;
  virtual HResult setPixelShader(PixelShader9* shader) = 0;
  virtual HResult getPixelShader(PixelShader9** out) = 0;
  virtual HResult setVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4fCount) = 0;
  virtual HResult setVertexShaderConstantI(uint32_t startRegister, const int32_t* data, uint32_t vector4iCount) = 0;
  virtual HResult setVertexShaderConstantB(uint32_t startRegister, const int32_t* data, uint32_t boolCount) = 0;
  virtual HResult setPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4fCount) = 0;

  // Draws.
  virtual HResult drawPrimitive(uint32_t primitiveType, uint32_t startVertex, uint32_t primitiveCount) = 0;
  virtual HResult drawIndexedPrimitive(uint32_t primitiveType, int32_t baseVertexIndex, uint32_t minVertexIndex,
                                       uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) = 0;
  virtual HResult drawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertexData,
                                  uint32_t stride) = 0;
};

class Direct3D9 : public Unknown {
 public:
  virtual uint32_t getAdapterCount() = 0;
  virtual HResult getAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* out) = 0;
  virtual uint32_t getAdapterModeCount(uint32_t adapter, uint32_t format) = 0;
  virtual HResult enumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, DisplayMode* out) = 0;
  virtual HResult getAdapterDisplayMode(uint32_t adapter, DisplayMode* out) = 0;
  virtual HResult checkDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat, uint32_t usage,
                                    uint32_t resourceType, uint32_t checkFormat) = 0;
  virtual HResult checkDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType, uint32_t surfaceFormat,
                                             bool windowed, uint32_t multiSampleType, uint32_t* qualityLevels) = 0;
  virtual HResult getDeviceCaps(uint32_t adapter, uint32_t deviceType, Caps* out) = 0;
  virtual MonitorHandle getAdapterMonitor(uint32_t adapter) = 0;
  // The screen rectangle of a monitor handle from getAdapterMonitor (GetMonitorInfo).
  virtual bool getMonitorRect(MonitorHandle monitor, Rect* out) = 0;
  virtual HResult createDevice(uint32_t adapter, uint32_t deviceType, WindowHandle focusWindow, uint32_t behaviorFlags,
                               PresentParameters* parameters, Device9** out) = 0;
};

// Direct3DCreate9: the Direct3D object of the backing in use (the OpenGL one
// unless another is installed), null when the SDK version is not 32. This
// is what d3d9.dll exports to the renderer's loader.
Direct3D9* Direct3DCreate9(uint32_t sdkVersion);
using Direct3DCreate9Fn = Direct3D9* (*)(uint32_t sdkVersion);

// Installs the backing whose objects Direct3DCreate9 hands out; an empty
// function puts the OpenGL backing back.
using Direct3DFactory = std::function<Direct3D9*()>;
void installDirect3DFactory(Direct3DFactory factory);

}  // namespace platform::d3d9
