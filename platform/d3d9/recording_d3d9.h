#pragma once
// The recording backing of the graphics layer: a Direct3D object and device
// without a graphics processor. The device keeps every state, binding and
// object the way Direct3D 9 would (pixels of textures, surfaces and buffers
// in memory, clears written into the target), counts every call, records
// state sets, clears and draws (with a copy of the vertices and indices each
// draw read), and lets a test script its answers: adapters, capabilities and
// modes, refused creations, device loss and reset failures, a query that
// completes on the Nth read, or any call's result.
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/d3d9/d3d9_interfaces.h"

namespace platform::d3d9 {

// Every call a device and the resources made on it answer.
enum class DeviceCall : uint32_t {
  TestCooperativeLevel,
  Reset,
  Present,
  GetDirect3D,
  GetDeviceCaps,
  GetDisplayMode,
  GetAvailableTextureMem,
  SetCursorPosition,
  ShowCursor,
  SetGammaRamp,
  GetGammaRamp,
  CreateTexture,
  CreateVertexBuffer,
  CreateIndexBuffer,
  CreateDepthStencilSurface,
  CreateOffscreenPlainSurface,
  CreateVertexDeclaration,
  CreateVertexShader,
  CreatePixelShader,
  CreateQuery,
  GetBackBuffer,
  GetRenderTarget,
  SetRenderTarget,
  GetDepthStencilSurface,
  SetDepthStencilSurface,
  StretchRect,
  ColorFill,
  GetRenderTargetData,
  BeginScene,
  EndScene,
  Clear,
  SetViewport,
  GetViewport,
  SetRenderState,
  GetRenderState,
  SetTextureStageState,
  GetTextureStageState,
  SetSamplerState,
  GetSamplerState,
  SetTexture,
  GetTexture,
  SetVertexDeclaration,
  GetVertexDeclaration,
  SetFVF,
  GetFVF,
  SetStreamSource,
  GetStreamSource,
  SetIndices,
  GetIndices,
  SetVertexShader,
  GetVertexShader,
  SetPixelShader,
  GetPixelShader,
  SetVertexShaderConstantF,
  SetVertexShaderConstantI,
  SetVertexShaderConstantB,
  SetPixelShaderConstantF,
  DrawPrimitive,
  DrawIndexedPrimitive,
  DrawPrimitiveUP,
  // Calls on the device's resources.
  TextureLockRect,
  TextureUnlockRect,
  TextureAddDirtyRect,
  TextureGetSurfaceLevel,
  SurfaceLockRect,
  SurfaceUnlockRect,
  VertexBufferLock,
  VertexBufferUnlock,
  IndexBufferLock,
  IndexBufferUnlock,
  QueryIssue,
  QueryGetData,
  Count
};
const char* deviceCallName(DeviceCall call);

enum class Direct3DCall : uint32_t {
  GetAdapterIdentifier,
  GetAdapterModeCount,
  EnumAdapterModes,
  GetAdapterDisplayMode,
  CheckDeviceFormat,
  CheckDeviceMultiSampleType,
  GetDeviceCaps,
  GetAdapterMonitor,
  CreateDevice,
  Count
};

// What testCooperativeLevel reports, and how present and reset behave.
enum class DeviceStatus { Operational, Lost, NotReset, DriverInternalError };

struct DeviceScript {
  // getData reports completion on this read after an issue (1: at once).
  uint32_t queryReadsToComplete = 1;
  std::set<uint32_t> queryTypes{D3DQUERYTYPE_EVENT, D3DQUERYTYPE_OCCLUSION};
  uint32_t availableTextureMemory = 256u << 20;
};

struct AdapterScript {
  AdapterIdentifier identifier;
  Caps caps;
  DisplayMode desktop;
  std::vector<DisplayMode> modes;       // every format's modes, in listing order
  std::set<uint32_t> multiSampleTypes;  // besides D3DMULTISAMPLE_NONE
  uint32_t multiSampleQualityLevels = 1;
  std::set<uint32_t> textureFormats;
  std::set<uint32_t> renderTargetFormats;
  std::set<uint32_t> depthStencilFormats;
  std::set<uint32_t> blendingFormats;  // post-pixel-shader blending
  Rect monitor;

  AdapterScript();  // a capable adapter with a 1280 x 1024 desktop
};

struct Direct3DScript {
  std::vector<AdapterScript> adapters = std::vector<AdapterScript>(1);
  // Results handed out, in order, by the next device creations (a failure creates nothing).
  std::deque<HResult> createDeviceResults;
  // The client area a windowed device with no back-buffer size takes.
  uint32_t windowClientWidth = 800;
  uint32_t windowClientHeight = 600;
  DeviceScript device;  // copied into each new device
};

struct StateCall {
  enum class Kind { Render, TextureStage, Sampler } kind;
  uint32_t unit;  // stage or sampler; 0 for render states
  uint32_t type;
  uint32_t value;
  friend bool operator==(const StateCall&, const StateCall&) = default;
};

struct ClearRecord {
  uint32_t rectCount;
  uint32_t flags;
  Color color;
  float z;
  uint32_t stencil;
};

// A draw as the device saw it. The pointers identify what was bound; they
// are not references and may dangle once the objects are released.
struct DrawRecord {
  DeviceCall call;
  uint32_t primitiveType;
  uint32_t primitiveCount;
  uint32_t startVertex;
  int32_t baseVertexIndex;
  uint32_t minVertexIndex;
  uint32_t numVertices;
  uint32_t startIndex;
  VertexDeclaration9* declaration;
  uint32_t fvf;
  VertexBuffer9* stream0;
  uint32_t stride;
  IndexBuffer9* indices;
  VertexShader9* vertexShader;
  PixelShader9* pixelShader;
  BaseTexture9* texture0;
  std::vector<uint8_t> vertexBytes;   // the vertices the draw read, from its first vertex
  std::vector<uint32_t> indexValues;  // the indices it read (indexed draws)
};

struct LockRecord {
  uint32_t offset;
  uint32_t size;
  uint32_t flags;
};

class RecordingDevice;

// What the device's pixel-holding objects keep.
struct PixelLevel {
  uint32_t width = 0, height = 0, format = D3DFMT_UNKNOWN;
  uint32_t pitch = 0, rows = 0;
  std::vector<uint8_t> bytes;
  bool locked = false;
  uint32_t lockCount = 0;
  uint32_t lastLockFlags = 0;
  void allocate(uint32_t w, uint32_t h, uint32_t f);
};

class RecordingDirect3D final : public Direct3D9 {
 public:
  explicit RecordingDirect3D(std::shared_ptr<Direct3DScript> script = std::make_shared<Direct3DScript>());

  uint32_t addRef() override;
  uint32_t release() override;

  uint32_t getAdapterCount() override;
  HResult getAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* out) override;
  uint32_t getAdapterModeCount(uint32_t adapter, uint32_t format) override;
  HResult enumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, DisplayMode* out) override;
  HResult getAdapterDisplayMode(uint32_t adapter, DisplayMode* out) override;
  HResult checkDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat, uint32_t usage,
                            uint32_t resourceType, uint32_t checkFormat) override;
  HResult checkDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType, uint32_t surfaceFormat, bool windowed,
                                     uint32_t multiSampleType, uint32_t* qualityLevels) override;
  HResult getDeviceCaps(uint32_t adapter, uint32_t deviceType, Caps* out) override;
  MonitorHandle getAdapterMonitor(uint32_t adapter) override;
  bool getMonitorRect(MonitorHandle monitor, Rect* out) override;
  HResult createDevice(uint32_t adapter, uint32_t deviceType, WindowHandle focusWindow, uint32_t behaviorFlags,
                       PresentParameters* parameters, Device9** out) override;

  Direct3DScript& script() { return *script_; }
  uint32_t calls(Direct3DCall call) const { return calls_[static_cast<size_t>(call)]; }
  // The next `times` calls of that kind return the result and do nothing else.
  void injectResult(Direct3DCall call, HResult result, uint32_t times = 1);
  uint32_t referenceCount() const { return refs_; }
  // The device made last (not a reference; null before the first).
  RecordingDevice* lastDevice() const { return lastDevice_; }

  // Completes present parameters the way device creation and reset do;
  // D3D_OK or the refusal.
  HResult completePresentParameters(uint32_t adapter, PresentParameters& parameters);

 private:
  ~RecordingDirect3D() override;
  std::optional<HResult> enter(Direct3DCall call);
  const AdapterScript* adapterScript(uint32_t adapter) const;

  std::shared_ptr<Direct3DScript> script_;
  uint32_t refs_ = 1;
  std::array<uint32_t, static_cast<size_t>(Direct3DCall::Count)> calls_{};
  std::array<std::deque<HResult>, static_cast<size_t>(Direct3DCall::Count)> injected_;
  RecordingDevice* lastDevice_ = nullptr;
};

class RecordingDevice final : public Device9 {
 public:
  struct Creation {
    uint32_t adapter = 0;
    uint32_t deviceType = 0;
    WindowHandle focusWindow = nullptr;
    uint32_t behaviorFlags = 0;
  };
  struct StreamBinding {
    VertexBuffer9* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t stride = 0;
  };

  RecordingDevice(RecordingDirect3D* direct3D, const Creation& creation, const PresentParameters& parameters,
                  const AdapterScript& adapter, const DeviceScript& script);

  uint32_t addRef() override;
  uint32_t release() override;

  HResult testCooperativeLevel() override;
  HResult reset(PresentParameters* parameters) override;
  HResult present(const Rect* source, const Rect* destination, WindowHandle window, const void* dirty) override;
  HResult getDirect3D(Direct3D9** out) override;
  HResult getDeviceCaps(Caps* out) override;
  HResult getPresentParameters(PresentParameters* out) override;
  HResult getDisplayMode(uint32_t swapChain, DisplayMode* out) override;
  uint32_t getAvailableTextureMem() override;
  void setCursorPosition(int32_t x, int32_t y, uint32_t flags) override;
  bool showCursor(bool show) override;
  void setGammaRamp(uint32_t swapChain, uint32_t flags, const GammaRamp* ramp) override;
  void getGammaRamp(uint32_t swapChain, GammaRamp* out) override;
  HResult createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                        uint32_t pool, Texture9** out, void* sharedHandle) override;
  HResult createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, uint32_t pool, VertexBuffer9** out,
                             void* sharedHandle) override;
  HResult createIndexBuffer(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool, IndexBuffer9** out,
                            void* sharedHandle) override;
  HResult createDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                    uint32_t multiSampleQuality, bool discard, Surface9** out,
                                    void* sharedHandle) override;
  HResult createOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool, Surface9** out,
                                      void* sharedHandle) override;
  HResult createVertexDeclaration(const VertexElement* elements, VertexDeclaration9** out) override;
  HResult createVertexShader(const void* code, uint32_t size, VertexShader9** out) override;
  HResult createPixelShader(const void* code, uint32_t size, PixelShader9** out) override;
  HResult createQuery(uint32_t type, Query9** out) override;
  HResult getBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, Surface9** out) override;
  HResult getRenderTarget(uint32_t index, Surface9** out) override;
  HResult setRenderTarget(uint32_t index, Surface9* surface) override;
  HResult getDepthStencilSurface(Surface9** out) override;
  HResult setDepthStencilSurface(Surface9* surface) override;
  HResult stretchRect(Surface9* source, const Rect* sourceRect, Surface9* destination, const Rect* destinationRect,
                      uint32_t filter) override;
  HResult colorFill(Surface9* surface, const Rect* rect, Color color) override;
  HResult getRenderTargetData(Surface9* renderTarget, Surface9* destination) override;
  HResult beginScene() override;
  HResult endScene() override;
  HResult clear(uint32_t count, const Rect* rects, uint32_t flags, Color color, float z, uint32_t stencil) override;
  HResult setViewport(const Viewport9* viewport) override;
  HResult getViewport(Viewport9* out) override;
  HResult setRenderState(uint32_t state, uint32_t value) override;
  HResult getRenderState(uint32_t state, uint32_t* value) override;
  HResult setTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override;
  HResult getTextureStageState(uint32_t stage, uint32_t type, uint32_t* value) override;
  HResult setSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override;
  HResult getSamplerState(uint32_t sampler, uint32_t type, uint32_t* value) override;
  HResult setTexture(uint32_t stage, BaseTexture9* texture) override;
  HResult getTexture(uint32_t stage, BaseTexture9** out) override;
  HResult setVertexDeclaration(VertexDeclaration9* declaration) override;
  HResult getVertexDeclaration(VertexDeclaration9** out) override;
  HResult setFVF(uint32_t fvf) override;
  HResult getFVF(uint32_t* out) override;
  HResult setStreamSource(uint32_t stream, VertexBuffer9* buffer, uint32_t offset, uint32_t stride) override;
  HResult getStreamSource(uint32_t stream, VertexBuffer9** out, uint32_t* offset, uint32_t* stride) override;
  HResult setIndices(IndexBuffer9* buffer) override;
  HResult getIndices(IndexBuffer9** out) override;
  HResult setVertexShader(VertexShader9* shader) override;
  HResult getVertexShader(VertexShader9** out) override;
  HResult setPixelShader(PixelShader9* shader) override;
  HResult getPixelShader(PixelShader9** out) override;
  HResult setVertexShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4fCount) override;
  HResult setVertexShaderConstantI(uint32_t startRegister, const int32_t* data, uint32_t vector4iCount) override;
  HResult setVertexShaderConstantB(uint32_t startRegister, const int32_t* data, uint32_t boolCount) override;
  HResult setPixelShaderConstantF(uint32_t startRegister, const float* data, uint32_t vector4fCount) override;
  HResult drawPrimitive(uint32_t primitiveType, uint32_t startVertex, uint32_t primitiveCount) override;
  HResult drawIndexedPrimitive(uint32_t primitiveType, int32_t baseVertexIndex, uint32_t minVertexIndex,
                               uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) override;
  HResult drawPrimitiveUP(uint32_t primitiveType, uint32_t primitiveCount, const void* vertexData,
                          uint32_t stride) override;

  // ---- script
  void setStatus(DeviceStatus status) {
    status_ = status;
    lostByReset_ = false;
  }
  DeviceStatus status() const { return status_; }
  DeviceScript& script() { return script_; }
  // The next `times` calls of that kind return the result and do nothing else.
  void injectResult(DeviceCall call, HResult result, uint32_t times = 1);
  // The next `skip` calls of that kind behave as usual, the one after returns the result.
  void injectResultAfter(DeviceCall call, uint32_t skip, HResult result);

  // ---- what the device saw
  uint32_t calls(DeviceCall call) const { return calls_[static_cast<size_t>(call)]; }
  uint32_t totalCalls() const;
  void clearRecords();  // call counts, state calls, clears, draws, presents
  const std::vector<StateCall>& stateCalls() const { return stateCalls_; }
  const std::vector<ClearRecord>& clears() const { return clears_; }
  const std::vector<DrawRecord>& draws() const { return draws_; }
  uint32_t presentCount() const { return presents_; }
  uint32_t resetCount() const { return resets_; }

  // ---- what the device holds
  const Creation& creation() const { return creation_; }
  const PresentParameters& presentParameters() const { return parameters_; }
  uint32_t renderState(uint32_t state) const { return state < kRenderStateCount ? renderStates_[state] : 0; }
  uint32_t textureStageState(uint32_t stage, uint32_t type) const;
  uint32_t samplerState(uint32_t sampler, uint32_t type) const;
  BaseTexture9* texture(uint32_t stage) const { return stage < kMaxSamplers ? textures_[stage] : nullptr; }
  const StreamBinding& streamSource(uint32_t stream) const { return streams_[stream % kStreams]; }
  IndexBuffer9* indices() const { return indices_; }
  VertexDeclaration9* vertexDeclaration() const { return declaration_; }
  uint32_t fvf() const { return fvf_; }
  VertexShader9* vertexShader() const { return vertexShader_; }
  PixelShader9* pixelShader() const { return pixelShader_; }
  const float* vertexShaderConstant(uint32_t reg) const { return vsConstantsF_[reg % kConstantRegisters].data(); }
  const float* pixelShaderConstant(uint32_t reg) const { return psConstantsF_[reg % kConstantRegisters].data(); }
  const Viewport9& viewport() const { return viewport_; }
  Surface9* renderTarget(uint32_t index) const { return index < 4 ? renderTargets_[index] : nullptr; }
  Surface9* depthStencilSurface() const { return depthStencil_; }
  Surface9* backBuffer() const;
  const GammaRamp& gammaRamp() const { return gamma_; }
  int32_t cursorX() const { return cursorX_; }
  int32_t cursorY() const { return cursorY_; }
  bool cursorShown() const { return cursorShown_; }
  bool inScene() const { return inScene_; }
  uint32_t referenceCount() const { return refs_; }
  // Objects made on the device (and still alive) that hold it.
  uint32_t liveChildren() const { return children_; }

  // ---- for the device's objects
  std::optional<HResult> enter(DeviceCall call);
  void addChild() { ++children_; }
  void removeChild();
  void defaultPoolCreated() { ++defaultPoolObjects_; }
  void defaultPoolDestroyed() { --defaultPoolObjects_; }
  const DeviceScript& deviceScript() const { return script_; }

 private:
  ~RecordingDevice() override;
  static constexpr uint32_t kStreams = 16;
  static constexpr uint32_t kConstantRegisters = 256;

  void setDefaultStates();
  void makeImplicitSurfaces();
  void destroyImplicitSurfaces();
  void unbindAll();
  template <class T>
  void bind(T*& slot, T* object);
  bool ownsObject(Unknown* object) const;
  bool supportsFormat(const std::set<uint32_t>& formats, uint32_t format) const;
  uint32_t qualityLevels(uint32_t multiSampleType) const;
  HResult failReset(HResult result);
  HResult recordDraw(DeviceCall call, uint32_t primitiveType, uint32_t primitiveCount, uint32_t startVertex,
                     int32_t baseVertexIndex, uint32_t minVertexIndex, uint32_t numVertices, uint32_t startIndex,
                     const void* upData, uint32_t upStride);

  RecordingDirect3D* direct3D_;
  Creation creation_;
  PresentParameters parameters_;
  AdapterScript adapter_;
  DeviceScript script_;
  Caps caps_;
  DeviceStatus status_ = DeviceStatus::Operational;
  bool lostByReset_ = false;  // a failed reset's loss, not reported yet

  uint32_t refs_ = 1;
  uint32_t children_ = 0;
  uint32_t defaultPoolObjects_ = 0;
  bool releasing_ = false;

  std::array<uint32_t, static_cast<size_t>(DeviceCall::Count)> calls_{};
  // An empty entry lets its call behave as usual.
  std::array<std::deque<std::optional<HResult>>, static_cast<size_t>(DeviceCall::Count)> injected_;
  std::vector<StateCall> stateCalls_;
  std::vector<ClearRecord> clears_;
  std::vector<DrawRecord> draws_;
  uint32_t presents_ = 0;
  uint32_t resets_ = 0;

  std::array<uint32_t, kRenderStateCount> renderStates_{};
  std::array<std::array<uint32_t, kTextureStageStateCount>, kMaxTextureStages> stageStates_{};
  std::array<std::array<uint32_t, kSamplerStateCount>, kMaxSamplers> samplerStates_{};
  std::array<BaseTexture9*, kMaxSamplers> textures_{};
  std::array<StreamBinding, kStreams> streams_{};
  IndexBuffer9* indices_ = nullptr;
  VertexDeclaration9* declaration_ = nullptr;
  uint32_t fvf_ = 0;
  VertexShader9* vertexShader_ = nullptr;
  PixelShader9* pixelShader_ = nullptr;
  std::array<std::array<float, 4>, kConstantRegisters> vsConstantsF_{};
  std::array<std::array<int32_t, 4>, 16> vsConstantsI_{};
  std::array<int32_t, 16> vsConstantsB_{};
  std::array<std::array<float, 4>, kConstantRegisters> psConstantsF_{};
  Viewport9 viewport_;
  std::array<Surface9*, 4> renderTargets_{};
  Surface9* depthStencil_ = nullptr;
  Surface9* implicitBackBuffer_ = nullptr;
  Surface9* implicitDepthStencil_ = nullptr;
  GammaRamp gamma_;
  int32_t cursorX_ = 0, cursorY_ = 0;
  bool cursorShown_ = false;
  bool inScene_ = false;
};

// Pixels and lock history of a recording texture, surface or buffer, for tests.
const PixelLevel* recordedLevel(Texture9* texture, uint32_t level);
const PixelLevel* recordedPixels(Surface9* surface);
const std::vector<uint8_t>* recordedBytes(VertexBuffer9* buffer);
const std::vector<uint8_t>* recordedBytes(IndexBuffer9* buffer);
const std::vector<LockRecord>* recordedLocks(VertexBuffer9* buffer);
const std::vector<LockRecord>* recordedLocks(IndexBuffer9* buffer);
const std::vector<uint8_t>* recordedCode(VertexShader9* shader);
uint32_t recordedDirtyRects(Texture9* texture);

// Installs a factory for Direct3DCreate9 that makes recording Direct3D
// objects over one shared script, for its lifetime.
class RecordingBacking {
 public:
  RecordingBacking();
  ~RecordingBacking();
  RecordingBacking(const RecordingBacking&) = delete;
  RecordingBacking& operator=(const RecordingBacking&) = delete;

  std::shared_ptr<Direct3DScript> script = std::make_shared<Direct3DScript>();
  uint32_t created = 0;
  // Direct3D objects made through Direct3DCreate9 (not references).
  RecordingDirect3D* last = nullptr;
  // When set, Direct3DCreate9 answers null.
  bool refuse = false;
};

}  // namespace platform::d3d9
