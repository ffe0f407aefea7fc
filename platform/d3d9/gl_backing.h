#pragma once
// The objects of the OpenGL backing. Internal to the graphics layer.
//
// Orientation: every target, the back buffer included, holds Direct3D's
// rows (row 0 at the top): the clip control's upper-left origin puts clip
// y = +1 at row 0. Direct3D's rectangles (viewport, scissor, clear
// rectangles, copies) and pixels read back need no turning over, and a
// texture drawn into samples with v = 0 at the top row drawn, as uploaded
// textures do (their rows go up as they come). Only present turns the
// picture over onto the window, whose rows run bottom first.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>

#include <array>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/d3d9/device_defaults.h"
#include "platform/d3d9/gl_d3d9.h"
#include "platform/d3d9/gl_frame_stats.h"
#include "platform/system/environment_hooks.h"

namespace platform::d3d9::gl {

// How a Direct3D format is held in OpenGL; null for a format this backing
// does not hold.
struct GlFormat {
  GLenum internalFormat;
  GLenum format;  // of pixel transfers, matching Direct3D's memory layout
  GLenum type;
  bool compressed;
  bool renderable;  // as a colour target
  bool depth;
  bool stencil;
};
const GlFormat* glFormatOf(uint32_t format);

// What the OpenGL implementation offers, read once from a context of its own.
struct Probe {
  bool ok = false;
  std::string vendor, renderer, version;
  std::vector<int> sampleCounts;  // multisample counts above 1 a colour target can have
  int maxTextureSize = 0;
  int maxAnisotropy = 1;
  bool s3tc = false;
};
const Probe& probe();

// The context every device asks for: OpenGL 4.5, compatibility profile.
void setContextAttributes();
bool offscreenDriver();
// The SDL window of a device window handle, through the installed resolver.
SDL_Window* resolveWindow(WindowHandle window);
DisplayMode desktopMode(uint32_t adapter);
// Every mode of a display format the adapter offers, in listing order.
std::vector<DisplayMode> adapterModes(uint32_t adapter, uint32_t format);
Caps adapterCaps(uint32_t adapter);
bool textureFormatSupported(uint32_t format);
bool renderTargetFormatSupported(uint32_t format);
bool depthFormatSupported(uint32_t format);
// Samples of a multisample type and quality; 0 when not offered.
int samplesFor(uint32_t multiSampleType, uint32_t quality);
uint32_t qualityLevels(uint32_t multiSampleType);

// Pixels kept in memory: a lockable level's copy, or a system-memory surface.
struct CpuLevel {
  uint32_t width = 0, height = 0, format = D3DFMT_UNKNOWN;
  uint32_t pitch = 0, rows = 0;
  std::vector<uint8_t> bytes;
  bool locked = false;
  uint32_t lockFlags = 0;
  void allocate(uint32_t w, uint32_t h, uint32_t f);
  HResult lock(LockedRect* out, const Rect* rect, uint32_t flags);
};

class GlDevice;
class GlDirect3D;

// What VELMORROW_CAPTURE and VELMORROW_DEVICE_LOSS ask for; 0 is no frame.
struct FrameHooks {
  std::vector<CaptureRequest> captures;
  uint32_t lossFrame = 0;
};
FrameHooks readFrameHooks();
// Presents of the run so far, over every device.
uint32_t presentCount();

// Shared reference counting: every object made on a device holds it alive
// until destroyed. The device's own surfaces (back buffer, automatic depth
// surface) are not counted; they hold the device only while held.
template <class Interface>
class Child : public Interface {
 public:
  explicit Child(GlDevice* device, bool counted = true);
  uint32_t addRef() override { return ++refs_; }
  uint32_t release() override {
    if (refs_ == 0) return 0;
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  GlDevice* owner() const { return device_; }

 protected:
  ~Child() override;
  GlDevice* device_;
  bool counted_;
  uint32_t refs_ = 1;
};

template <class Interface>
class Resource : public Child<Interface> {
 public:
  Resource(GlDevice* device, uint32_t pool, bool counted = true);
  HResult getDevice(Device9** out) override;
  uint32_t pool() const { return pool_; }

 protected:
  ~Resource() override;
  uint32_t pool_;
};

class GlTexture;

class GlSurface final : public Resource<Surface9> {
 public:
  enum class Storage { Renderbuffer, TextureLevel, Memory };
  // A surface with storage of its own: a renderbuffer (targets, depth
  // surfaces) or memory (system-memory and scratch surfaces).
  GlSurface(GlDevice* device, const SurfaceDesc& desc, bool implicit);
  // A level of a texture, which it holds alive.
  GlSurface(GlTexture* texture, uint32_t level);

  uint32_t addRef() override;
  uint32_t release() override;
  uint32_t getType() override { return D3DRTYPE_SURFACE; }
  HResult getDesc(SurfaceDesc* out) override;
  HResult lockRect(LockedRect* out, const Rect* rect, uint32_t flags) override;
  HResult unlockRect() override;

  // Makes the storage (a renderbuffer needs a current context); false when
  // OpenGL refused it.
  bool createStorage();
  const SurfaceDesc& desc() const { return desc_; }
  Storage storage() const { return storage_; }
  bool onGpu() const { return storage_ != Storage::Memory; }
  // Attaches the surface to the framebuffer bound to target.
  void attach(GLenum target, GLenum attachment) const;
  CpuLevel* memory();  // null for storage on the graphics processor only
  GlTexture* texture() const { return texture_; }
  uint32_t level() const { return level_; }
  bool implicit() const { return implicit_; }
  bool externallyHeld() const { return implicit_ && refs_ > 0; }
  void destroyImplicit() { delete this; }

 private:
  ~GlSurface() override;
  Storage storage_;
  SurfaceDesc desc_;
  GLuint renderbuffer_ = 0;
  CpuLevel memory_;
  GlTexture* texture_ = nullptr;
  uint32_t level_ = 0;
  bool implicit_ = false;
};

class GlTexture final : public Resource<Texture9> {
 public:
  GlTexture(GlDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
            uint32_t pool);
  bool createStorage();
  uint32_t getType() override { return D3DRTYPE_TEXTURE; }
  uint32_t getLevelCount() override { return static_cast<uint32_t>(levels_.size()); }
  HResult getLevelDesc(uint32_t level, SurfaceDesc* out) override;
  HResult getSurfaceLevel(uint32_t level, Surface9** out) override;
  HResult lockRect(uint32_t level, LockedRect* out, const Rect* rect, uint32_t flags) override;
  HResult unlockRect(uint32_t level) override;
  HResult addDirtyRect(const Rect* rect) override;

  GLuint name() const { return name_; }
  bool onGpu() const { return pool_ == D3DPOOL_DEFAULT || pool_ == D3DPOOL_MANAGED; }
  bool lockable() const;
  uint32_t usage() const { return usage_; }
  uint32_t format() const { return format_; }
  CpuLevel* level(uint32_t i);  // null for a target's levels, which live only on the graphics processor
  uint32_t levelWidth(uint32_t i) const;
  uint32_t levelHeight(uint32_t i) const;

 private:
  ~GlTexture() override;
  void upload(uint32_t level);
  uint32_t width_, height_, usage_, format_;
  std::vector<CpuLevel> levels_;
  uint32_t levelCount_;
  GLuint name_ = 0;
};

// Leaves new elements uninitialised: a buffer's system-memory copy is
// megabytes of which a draw reads only what was written.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using BufferBytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

template <class Interface, class Desc>
class GlBuffer final : public Resource<Interface> {
 public:
  GlBuffer(GlDevice* device, uint32_t length, uint32_t usage, uint32_t format, uint32_t pool);
  bool createStorage();
  uint32_t getType() override;
  HResult lock(uint32_t offset, uint32_t size, void** data, uint32_t flags) override;
  HResult unlock() override;
  HResult getDesc(Desc* out) override;
  GLuint name() const { return name_; }  // 0 for a buffer kept in system memory
  const BufferBytes& bytes() const { return bytes_; }
  uint32_t format() const { return format_; }
  // A draw read the storage: a discard must orphan it, as the draw may still
  // be queued. Until one does, a discard writes in place.
  void markDrawn() { drawn_ = true; }
  // The storage holds at least the first `end` bytes (a draw reads no further).
  void ensureStorage(uint64_t end) {
    if (end > storageBytes_) growStorage(end);
  }
  // Index buffers: whether every index written so far lies in [first, end);
  // kept at unlock, so a draw need not read its indices. False may also mean
  // "not known": the draw then reads the indices it uses.
  bool indicesWithin(uint64_t first, uint64_t end) const {
    return indexMin_ > indexMax_ || (indexMin_ >= first && indexMax_ < end);
  }

 private:
  ~GlBuffer() override;
  void noteIndices();
  uint32_t indexMin_ = UINT32_MAX, indexMax_ = 0;
  // What was written since the first lock goes to the graphics processor,
  // as the lock flags allow: a discard orphans the storage (draws still
  // queued keep the old one), a no-overwrite lock writes without waiting.
  void upload();
  // The storage grows to what was written or drawn, from the system-memory
  // copy: a software rasteriser zero-fills all it allocates, and a room
  // geometry buffer of megabytes is mostly never written.
  void growStorage(uint64_t end);
  uint64_t storageBytes_ = 0;
  BufferBytes bytes_;
  uint32_t usage_, format_;
  GLuint name_ = 0;
  bool drawn_ = false;
  uint32_t lockCount_ = 0;
  uint32_t lockFlags_ = 0;  // of the locks since the last upload
  uint32_t dirtyBegin_ = 0, dirtyEnd_ = 0;
};
using GlVertexBuffer = GlBuffer<VertexBuffer9, VertexBufferDesc>;
using GlIndexBuffer = GlBuffer<IndexBuffer9, IndexBufferDesc>;

// One element of a declaration as a vertex attribute of the draw path.
struct GlAttribute {
  GLuint location;
  GLint size;  // components, or GL_BGRA for a packed colour
  GLenum type;
  GLboolean normalised;
  uint32_t offset;
  uint32_t stream;
};

class GlDeclaration final : public Child<VertexDeclaration9> {
 public:
  GlDeclaration(GlDevice* device, std::vector<VertexElement> elements);
  HResult getDeclaration(VertexElement* out, uint32_t* count) override;
  // The elements the draw path feeds; elements without an attribute are left out.
  const std::vector<GlAttribute>& attributes() const { return attributes_; }

 private:
  std::vector<VertexElement> elements_;
  std::vector<GlAttribute> attributes_;
};

// The program text the utility layer's compiler produced; it is compiled
// and linked by the draw path.
template <class Interface>
class GlShader final : public Child<Interface> {
 public:
  GlShader(GlDevice* device, const void* code, uint32_t size)
      : Child<Interface>(device), code_(static_cast<const uint8_t*>(code), static_cast<const uint8_t*>(code) + size) {}
  const std::vector<uint8_t>& code() const { return code_; }
  // The compiled vertex program (GLSL); 0 until compiled or when it does not compile.
  GLuint object = 0;
  // The registers its uniforms read, from the table in its text.
  std::vector<GlslUniform> constants;

 private:
  ~GlShader() override;
  std::vector<uint8_t> code_;
};

// Event queries on fences, occlusion queries on sample counts.
class GlQuery final : public Child<Query9> {
 public:
  GlQuery(GlDevice* device, uint32_t type) : Child(device), type_(type) {}
  uint32_t getType() override { return type_; }
  uint32_t getDataSize() override { return 4; }
  HResult issue(uint32_t flags) override;
  HResult getData(void* data, uint32_t size, uint32_t flags) override;

 private:
  ~GlQuery() override;
  uint32_t type_;
  GLsync fence_ = nullptr;
  GLuint query_ = 0;
  bool begun_ = false;
  bool issued_ = false;
};

class GlDirect3D final : public Direct3D9 {
 public:
  GlDirect3D();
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

  // Completes present parameters the way creation and reset do for a
  // device on that window; D3D_OK or the refusal.
  HResult completePresentParameters(uint32_t adapter, SDL_Window* window, PresentParameters& parameters);

 private:
  ~GlDirect3D() override;
  bool validAdapter(uint32_t adapter) const;
  uint32_t refs_ = 1;
  bool videoStarted_ = false;
};

class GlDevice final : public Device9 {
 public:
  GlDevice(GlDirect3D* direct3D, uint32_t adapter, SDL_Window* window, uint32_t behaviorFlags,
           const PresentParameters& parameters);
  // Makes the context and the back buffer; on failure the device is to be released.
  HResult initialise();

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

  // ---- for the backing
  void makeCurrent();
  void addChild() { ++children_; }
  void removeChild();
  void defaultPoolCreated() { ++defaultPoolObjects_; }
  void defaultPoolDestroyed() { --defaultPoolObjects_; }
  void lose() { lossPending_ = true; }
  const PresentParameters& presentParameters() const { return parameters_; }
  uint32_t maxTextureSize() const { return caps_.maxTextureWidth; }
  // Compiles a vertex program's text; false when it does not compile.
  bool compileVertexProgram(GlShader<VertexShader9>* shader);
  // The programs linked from a vertex program go with it.
  void forgetVertexProgram(GLuint object);
  // OpenGL bindings changed behind the draw path (texture uploads, objects
  // going away, our own operations): the next draw binds everything again.
  void forgetDrawBindings() {
    drawBindingsKnown_ = false;
    attributeCacheValid_ = false;
  }

 private:
  ~GlDevice() override;
  enum class Status { Operational, Lost, NotReset };
  static constexpr uint32_t kStreams = 16;
  static constexpr uint32_t kConstantRegisters = 256;
  struct StreamBinding {
    VertexBuffer9* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t stride = 0;
  };

  HResult makeBackBuffer();
  void destroyBackBuffer();
  void applyWindowMode();
  void setDefaultStates();
  HResult failReset(HResult result);
  void unbindAll();
  template <class T>
  void bind(T*& slot, T* object);
  bool ownsObject(Unknown* object) const;
  GlSurface* ourSurface(Surface9* surface) const;
  // Binds the framebuffer of the current targets for drawing; false when
  // OpenGL cannot draw into that combination.
  bool bindTargets();
  // Binds a framebuffer holding only that surface to target.
  bool bindSurface(GLenum target, GlSurface* surface, GLuint fbo);
  // Reads a target's pixels top row first, in its format's memory layout.
  bool readPixels(GlSurface* surface, std::vector<uint8_t>& out, uint32_t pitch);
  void capture(const char* path);
  void restoreFixedState();

  // ---- the draw path (gl_draw.cpp)
  // The fixed pixel stage of the states in force: stages 0 and 1 and the alpha test.
  struct PixelStage {
    std::array<std::array<uint32_t, 9>, 2> stages{};  // ops, arguments, coordinate set, texture bound, sRGB reads
    uint32_t alphaFunction = D3DCMP_ALWAYS;           // D3DCMP_ALWAYS when the test is off
    friend bool operator<(const PixelStage& a, const PixelStage& b) {
      return std::tie(a.stages, a.alphaFunction) < std::tie(b.stages, b.alphaFunction);
    }
  };
  // A uniform of a linked program and the registers it reads.
  struct UniformBinding {
    GLint location;
    GlslUniform constant;
  };
  struct Program {
    GLuint name = 0;
    GLint textureFactor = -1, alphaReference = -1;
    GLint pixelOffset = -1, screen = -1, depthRange = -1;  // the viewport as our programs read it
    std::vector<UniformBinding> uniforms;
    uint64_t constantsUploaded = 0;  // the register version last handed to it
    uint32_t textureFactorSet = 0, alphaReferenceSet = 0;
    bool fixedUniformsSet = false;
    std::array<float, 6> viewport{};  // last viewport values handed to it
  };
  // Everything a draw needs but its vertices; D3D_OK or the refusal.
  HResult prepareDraw();
  Program* programFor(GLuint vertexObject, const std::vector<GlslUniform>& constants, const PixelStage& stage);
  // The registers a program reads and the viewport, where changed since it last drew.
  void uploadConstants(Program& program);
  // The vertex program of pre-transformed vertices drawn without a shader.
  GLuint pretransformedProgram();
  // The attribute layout of the vertex format in force (declaration or FVF).
  const std::vector<GlAttribute>* vertexLayout();
  void constantsWritten(uint32_t startRegister, uint32_t count);
  PixelStage pixelStage() const;
  void applyRenderStates();
  void countDraw(uint32_t primitiveType, uint32_t primitiveCount);
  void applySampler(uint32_t stage);
  // Points the attributes at stream 0, or at an uploaded copy of vertices in
  // memory; false when the vertices the draw reads lie outside the buffer.
  bool bindVertices(uint64_t vertexEnd, const void* memory, uint32_t memoryStride);
  void uploadTo(GLuint& name, GLenum target, const void* data, size_t size);
  void destroyDrawPath();
  // Present's bound on the queue: the previous frame's fence, then this one's.
  void waitForPreviousFrame();
  GLsync frameFence_ = nullptr;

  std::map<std::pair<GLuint, PixelStage>, Program> programs_;
  std::map<PixelStage, GLuint> pixelPrograms_;
  Program* currentProgram_ = nullptr;
  std::map<uint32_t, std::vector<GlAttribute>> fvfLayouts_;
  GLuint pretransformedObject_ = 0;
  uint64_t constantsVersion_ = 1;
  std::array<uint64_t, kConstantRegisters> registerVersions_{};
  bool programDirty_ = true;       // stage states, textures or the vertex program changed
  bool renderStatesDirty_ = true;  // render states changed, or our own operations touched the masks
  std::array<bool, 2> samplerDirty_{true, true};
  // What OpenGL holds of the render states and samplers, so that only
  // changes are sent; known false sends everything.
  struct GlStateShadow {
    bool known = false;
    bool depthTest = false, depthMask = false, cull = false, cullFaceSet = false, blend = false, stencil = false;
    bool offset = false;
    GLenum depthFunc = 0, frontFace = 0, polygonMode = 0, blendSource = 0, blendDestination = 0, blendEquation = 0;
    GLenum stencilFunc = 0, stencilFail = 0, stencilDepthFail = 0, stencilPass = 0;
    GLint stencilRef = 0;
    GLuint stencilReadMask = 0, stencilWriteMask = 0;
    uint32_t colorMask = 0;
    float offsetSlope = 0.0f, offsetUnits = 0.0f;
  };
  struct SamplerShadow {
    bool known = false;
    GLint wrapS = 0, wrapT = 0, minFilter = 0, magFilter = 0;
    float anisotropy = 0.0f, lodBias = 0.0f;
    Color border = 0;
  };
  GlStateShadow appliedStates_;
  std::array<SamplerShadow, 2> appliedSamplers_{};
  GlFrameStats stats_;
  std::array<GLuint, 2> samplers_{};
  GLuint vertexUpload_ = 0, indexUpload_ = 0;
  uint32_t enabledAttributes_ = 0;
  // The attribute pointers last given to OpenGL, so a draw with the same
  // layout and sources gives none; any object going away forgets them.
  struct AttributeSource {
    GLuint buffer;
    uint64_t offset;
    uint32_t stride;
    friend bool operator==(const AttributeSource&, const AttributeSource&) = default;
  };
  static constexpr uint32_t kMaxAttributes = 16;
  bool attributeCacheValid_ = false;
  // Framebuffer, program and stage textures as the last draw left them.
  bool drawBindingsKnown_ = false;
  GLuint usedProgram_ = 0;
  std::array<GLuint, 2> boundTextures_{};
  const std::vector<GlAttribute>* cachedLayout_ = nullptr;
  uint32_t cachedAttributeCount_ = 0;
  std::array<AttributeSource, kMaxAttributes> cachedSources_{};
  bool targetsDirty_ = true;

  GlDirect3D* direct3D_;
  uint32_t adapter_;
  SDL_Window* window_;
  uint32_t behaviorFlags_;
  PresentParameters parameters_;
  Caps caps_;
  SDL_GLContext context_ = nullptr;
  FrameHooks hooks_;
  Status status_ = Status::Operational;
  bool lossPending_ = false;

  uint32_t refs_ = 1;
  uint32_t children_ = 0;
  uint32_t defaultPoolObjects_ = 0;
  bool releasing_ = false;

  // The back buffer: the surfaces the device made for itself, and the
  // single-sample copy a multisampled back buffer is resolved into.
  GlSurface* backBuffer_ = nullptr;
  GlSurface* autoDepth_ = nullptr;
  GLuint resolveBuffer_ = 0;
  GLuint targetFbo_ = 0, readFbo_ = 0, resolveFbo_ = 0, copyFbo_ = 0;

  RenderStateArray renderStates_{};
  StageStateArray stageStates_{};
  SamplerStateArray samplerStates_{};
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
  Surface9* renderTarget_ = nullptr;
  Surface9* depthStencil_ = nullptr;
  GammaRamp gamma_;
  int32_t cursorX_ = 0, cursorY_ = 0;
  bool cursorShown_ = false;
  bool inScene_ = false;
};

}  // namespace platform::d3d9::gl
