#pragma once
// The renderer over the Direct3D 9-shaped graphics layer. Construction
// touches no device; the Direct3D object and the device come with
// loadDirect3D and createDevice, or are handed in by the second constructor
// (a device made elsewhere, such as a recording one in tests).
#include <cstdint>
#include <vector>

#include "core/block_pool.h"
#include "core/ptr_array.h"
#include "platform/d3d9/d3d9_interfaces.h"
#include "render/dynamic_buffers.h"
#include "render/render_state_cache.h"
#include "render/renderer_base.h"
#include "render/room_geometry.h"
#include "render/shader_constant_set.h"
#include "render/vertex_batch_writer.h"

namespace render {

class D3D9Renderer : public RendererBase {
 public:
  D3D9Renderer();
  // Takes over one reference to each (either may be null) and reads the
  // device's presentation parameters, capabilities and back-buffer
  // description.
  D3D9Renderer(platform::d3d9::Direct3D9* direct3D, platform::d3d9::Device9* device);
  ~D3D9Renderer() override;

  void shutdownRenderer() override;
  bool drawBox(const float* minCorner, const float* maxCorner, const float* colour, const float* worldMatrix,
               float inflation) override;
  bool drawScreenRect(const float* rect, const float* colour) override;
  bool drawScreenLine(const float* from, const float* to, const float* colour, float scaleX, float scaleY) override;
  bool bindTexture(TextureRecord* texture) override;
  bool createDevice() override;
  void releaseDeviceObjects(bool keepDevice) override;
  void showCursor() override;
  void setCursorPosition(int32_t x, int32_t y) override;
  bool loadDirect3D() override;
  void beginFrame(int32_t* status) override;
  bool endFrame() override;
  bool drawScreenQuad(const int32_t* rect, int32_t alignment, const char16_t* text, TextureHandle texture, int32_t font,
                      const float* textColour, float u, float v, const float* quadColour, bool flip,
                      const float* worldMatrix, const float* projectionMatrix) override;
  void setDepthEnabled(uint32_t on) override;
  bool isDepthEnabled() override;
  void clearTextureTables() override;
  void drawDebugPointMarkers() override;
  void drawDebugSegments() override;
  int32_t backBufferWidth() override;
  int32_t backBufferHeight() override;
  bool listDisplayModes(DisplayModeList* list) override;
  bool recreateDevice(bool keepDevice) override;
  void applyGamma(uint32_t level) override;
  void restoreGamma() override;
  bool drawDebugLineStrip(const PointArray& points, const float* colour) override;
  bool drawDebugCrosses(const PointArray& points, const float* colour) override;
  bool drawLine(const float* from, const float* to, const float* colour) override;
  RoomGeometrySlot* acquireRoomGeometrySlot(int32_t* slot, uint32_t roomId) override;
  VertexBatchWriter* lockGeometryBatch(uint32_t surfaceKind, int32_t slot, uint32_t roomId) override;
  bool commitGeometryBatch(uint32_t surfaceKind, VertexBatchWriter* writer, uint32_t roomId) override;
  void releaseRoomGeometrySlot(uint32_t roomId, int32_t slot) override;
  bool drawGeometryBatch(uint32_t surfaceKind, int32_t slot, int32_t firstVertex, int32_t vertexCount,
                         int32_t firstIndex, int32_t triangleCount, TextureHandle texture, const float* worldMatrix,
                         const float* sceneColour, const float* unitColour) override;
  bool beginQuadBatch(int32_t slot, uint32_t roomId, uint32_t quadCount) override;
  bool appendQuad(int32_t slot, uint32_t roomId, float x, float y, float z, const float* normal, const float* uv0,
                  const float* uv1, const float* uv2, const float* uv3, float halfWidth, float height,
                  const float* colour) override;
  bool endQuadBatch(int32_t slot, uint32_t roomId, int32_t* firstVertex, int32_t* vertexCount, int32_t* firstIndex,
                    int32_t* triangleCount) override;
  bool submitRoomSurface(uint32_t roomId, uint32_t surfaceKind, int32_t slot, int32_t firstVertex, int32_t vertexCount,
                         int32_t firstIndex, int32_t triangleCount, TextureHandle texture,
                         const float* worldMatrix) override;
  int32_t getGeometrySlotStats(int32_t slot, int32_t* owner, uint32_t* counts) override;
  bool drawAimingMark() override;
  void setViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float minZ, float maxZ,
                   bool clear) override;
  Viewport* getViewport(Viewport* out) override;
  bool resetShaderBinding() override;
  bool restoreMainTarget() override;
  int32_t compileShaders() override;
  int32_t shaderMode() override;
  void beginDepthPrepass() override;
  void beginColorPass() override;
  void markFramePass(const char* name) override;
  DeviceTextureId loadDeviceTexture(core::DataFileRef** file, uint32_t mipLevels, uint32_t cellsAcross,
                                    uint32_t cellsDown, uint8_t* squareCells, float* averageColour,
                                    const char16_t* fallbackName, uint32_t environment, uint32_t* width,
                                    uint32_t* height, uint32_t memoryPool, uint32_t pixelFormatCode) override;
  DeviceTextureId loadDeviceTextureArgb(core::DataFileRef* file, const char16_t* fallbackName, float amplitude,
                                        uint32_t environment, uint32_t* width, uint32_t* height, uint32_t flagA,
                                        uint32_t flagB, uint32_t flagC) override;
  DeviceTextureId createRenderTargetTexture(DeviceTextureId* out, uint32_t width, uint32_t height) override;
  void setRenderTargetTexture(DeviceTextureId id) override;
  void restoreRenderTarget() override;
  int32_t createDepthSurface(int32_t* out, uint32_t width, uint32_t height) override;
  void setDepthSurface(platform::d3d9::Surface9* surface) override;
  void restoreDepthSurface() override;
  VertexBatchWriter* createDynamicMesh(uint32_t lockFlags, int32_t* id, uint32_t vertexCount, uint32_t indexCount,
                                       bool withIndices) override;
  int32_t createMesh(int32_t* id, uint32_t layout, uint32_t vertexCapacity, uint32_t indexCapacity,
                     bool dynamicVertices, bool dynamicIndices, uint32_t ignored) override;
  VertexBatchWriter* lockMesh(uint32_t lockFlags, int32_t id, uint32_t vertexCount, bool withIndices,
                              uint32_t ignored) override;
  void unlockMesh(VertexBatchWriter* writer) override;
  VertexBatchWriter* lockMeshIndices(int32_t id, uint32_t indexCount) override;
  void unlockMeshIndices(VertexBatchWriter* writer) override;
  void releaseMesh(int32_t* id) override;
  void meshCounts(int32_t id, uint32_t* vertexCount, uint32_t* indexCount) override;
  bool drawMesh(int32_t id, uint32_t vertexCount, uint32_t firstIndex, uint32_t triangleCount, TextureHandle texture,
                const float* worldMatrix, const float* sceneColour, const float* unitColour) override;
  void clearMeshes() override;
  DeviceTextureId createDeviceTexture(DeviceTextureId* out, uint32_t width, uint32_t height, uint32_t format) override;
  void* lockDeviceTexture(DeviceTextureId id, uint32_t width, uint32_t height) override;
  void unlockDeviceTexture(DeviceTextureId id) override;
  void deviceTextureSize(DeviceTextureId id, uint32_t* width, uint32_t* height) override;
  bool createFontTexture(DeviceTextureId* out) override;
  void* lockFontTexture(DeviceTextureId id, bool discard) override;
  void unlockFontTexture(DeviceTextureId id) override;
  void destroyDeviceTexture(DeviceTextureId id) override;
  void beginTextBatch(uint32_t glyphCount, const int32_t* rect, int32_t alignment, const float* colour, bool shadow,
                      const float* shadowColour, TextureHandle fontTexture, const int32_t* textRect,
                      const float* worldPosition, float glyphHeight, float glyphAdvance) override;
  void appendTextGlyphs(const GlyphRecord& glyph, uint32_t index) override;
  void drawTextBatch(uint32_t glyphsAppended) override;
  void resetTextBatch() override;
  void pushTextColor(float red, float green, float blue) override;
  void setTextColor(const float* colour) override;
  void popTextColor() override;
  void advanceTextBatch(int32_t dy) override;
  void drawShadowQuad(const float* worldMatrix, const float* centre, float halfX, float halfZ,
                      TextureHandle texture) override;
  void drawColourFaceQuadA(const float* worldMatrix, const float* minCorner, const float* maxCorner,
                           const float* colour) override;
  void drawColourFaceQuadB(const float* worldMatrix, const float* minCorner, const float* maxCorner,
                           const float* colour) override;
  void drawColourFaceQuadC(const float* worldMatrix, const float* minCorner, const float* maxCorner,
                           const float* colour) override;
  void drawTexturedQuad(const float* worldMatrix, TextureHandle texture, const float* minCorner, const float* maxCorner,
                        const float* colour, const float* normal, const float* inflate, float scale,
                        float top) override;
  void drawTexturedFaceQuadA(const float* worldMatrix, TextureHandle texture, const float* minCorner,
                             const float* maxCorner, const float* colour, const float* normal) override;
  void drawTexturedFaceQuadB(const float* worldMatrix, TextureHandle texture, const float* minCorner,
                             const float* maxCorner, const float* colour, const float* normal) override;
  void drawTexturedFaceQuadC(const float* worldMatrix, TextureHandle texture, const float* minCorner,
                             const float* maxCorner, const float* colour, const float* normal) override;
  bool drawDecalQuad(const float* worldMatrix, const float* corner0, const float* corner1, const float* corner2,
                     const float* corner3, const float* normal, TextureHandle texture) override;
  bool drawBillboard(TextureHandle texture, const float* position, float height, float halfWidth, float alpha,
                     uint32_t rgb) override;
  bool drawParticles(const float* systemMatrix, const float* worldMatrix, std::span<Particle* const> particles,
                     TextureHandle texture) override;
  void setColorWrite(bool on) override;
  DeviceTextureId createFogTextures(DeviceTextureId* out, const float* box, float fogHeight, float offset) override;
  void releaseDeviceTexture(DeviceTextureId* id) override;
  void setDepthFunction(int32_t function) override;
  int32_t depthFunction() override;
  int32_t applyDisplaySettings() override;
  bool supportsLightingModel(int32_t model) override;
  int32_t formatAdapterStats(const int32_t* rect, int32_t lineHeight) override;
  int32_t showLoadingScreen(bool show, const char16_t* textureName) override;
  int32_t offsetRectForScreenHeight(int32_t* rect) override;
  int32_t offsetPointForScreenHeight(int32_t* point) override;
  float depthBias() override;
  void setDepthBias(float bias) override;
  void setPlayerBodyTexture(int32_t part, const char16_t* textureName) override;
  void beginMinimapBlend() override;
  int32_t endMinimapBlend() override;
  bool supportsMultisample(uint32_t type) override;
  void beginShadowReceivers() override;
  void endShadowReceivers() override;
  void beginShadowDraw() override;
  void endShadowDraw() override;

  // Puts the nine display keys back to their defaults.
  void resetDisplayKeysToDefaults();

  // ---- state of the Direct3D renderer ----
  struct DeviceTextureRecord {
    char16_t* name = nullptr;  // owned, null for an unnamed texture
    platform::d3d9::Texture9* texture = nullptr;
    int32_t references = 0;
    int32_t id = -1;
  };
  // Stores a copy of the name and the texture in the entry.
  static void setDeviceTextureEntry(DeviceTextureRecord* entry, const char16_t* name,
                                    platform::d3d9::Texture9* texture);
  // The references left: one fewer, the entry freed at none (0 stays 0).
  static int32_t releaseDeviceTextureEntry(DeviceTextureRecord* entry);
  struct DepthSurfaceRecord {
    int32_t id = -1;
    platform::d3d9::Surface9* surface = nullptr;
  };

  platform::d3dx::Matrix savedViewMatrix;
  platform::d3dx::Matrix savedProjectionMatrix;  // the projection at construction until a pre-pass records one
  int32_t savedLightingModel = 0;                // the key LightingModel as the depth pre-pass found it
  uint32_t shaderModeSetting = 1;
  uint8_t inScene = 0;
  platform::d3d9::AdapterIdentifier adapterIdentifier{};
  int32_t nvInfo[6] = {-1, -1, -1, -1, -1, -1};
  platform::d3d9::PresentParameters md3dpp{};
  platform::d3d9::Direct3D9* direct3D = nullptr;
  platform::d3d9::Device9* device = nullptr;
  platform::d3d9::Caps deviceCaps{};
  platform::d3d9::SurfaceDesc backBufferDesc{};
  uint8_t hardwareCursor = 0;
  uint8_t clipCursor = 0;
  core::PtrArray<DeviceTextureRecord> deviceTextures{16};
  int32_t deviceTextureCounter = 0;  // the last id given out; ids are never reused
  core::PtrArray<DepthSurfaceRecord> depthSurfaces{16};
  platform::d3d9::GammaRamp gammaRamp{};
  platform::d3d9::GammaRamp savedGammaRamp{};
  TextureHandle drawTextures[2] = {-1, -1};
  platform::d3d9::Surface9* rememberedRenderTarget = nullptr;
  platform::d3d9::Surface9* rememberedDepthSurface = nullptr;
  int32_t dynamicMeshId = -1;
  Viewport currentViewport{};
  uint32_t compatFlags = 0;
  uint32_t behaviourFlags = 0;
  uint8_t softwareVertexProcessing = 0;
  int32_t playerBodyState = 0;
  platform::d3d9::Texture9* playerBodyTexture = nullptr;  // the system-memory work copy, owned
  platform::d3d9::Texture9* playerBaseTexture = nullptr;  // the model's texture, one reference held
  TextureHandle minimapBlendTexture = -1;

  // ==== render-state cache, vertex declarations and device resources,
  // dynamic buffers and the text batch, frame begin and end, debug shapes ====

  // Every state set goes through the cache, so a value equal to the cached
  // one is not sent again and a pinned render state keeps its value.
  bool setRenderState(uint32_t state, uint32_t value) { return stateCache.setRenderState(device, state, value); }
  void lockRenderState(uint32_t state, uint32_t value) { stateCache.lockRenderState(device, state, value); }
  void unlockRenderState(uint32_t state, uint32_t value) { stateCache.unlockRenderState(device, state, value); }
  bool setSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
    return stateCache.setSamplerState(device, sampler, type, value);
  }
  void setStageState(uint32_t stage, uint32_t type, uint32_t value) {
    stateCache.setStageState(device, stage, type, value);
  }
  // Device creation and reset: every cached value unknown, every pin off.
  void resetRenderStateCache() { stateCache.reset(); }
  // Stencil always passes with reference 0 and writes it where a draw passes.
  void setStencilDefaults();
  // The last states device creation and reset set: stage 0 texture times
  // diffuse, depth less-or-equal without bias, stencil on with its defaults.
  void applyDefaultDeviceStates();
  void setWireframe(bool on) override;
  void setCullMode(int32_t mode) override;
  bool isInScene() override;
  // Records the render target, depth surface, view and projection in force,
  // which restoreMainTarget sets back after the pre-pass.
  bool beginRoomPrepass() override;
  // A debug view of a render target: the device texture stretched over the
  // pixel rectangle, the label in a 128-pixel column left of it. Unused.
  bool drawDeviceTextureView(DeviceTextureId id, const int32_t* rect, const char16_t* label);
  // Empties both debug point lists and frees their storage. Unused.
  void clearDebugPointLists();

  // Made with the device, right after it: the four declarations, the two
  // dynamic vertex buffers, the back-buffer surface and the shaders; a
  // failing device result otherwise, E_FAIL without a device.
  int32_t createVertexDeclarations();
  // Resets the caches, acquires the fixed textures, sets the default sampler
  // and render states and creates the completion query; 0.
  int32_t createDeviceResources();
  // The texture format of render targets for the configured lighting model.
  uint32_t renderTargetFormat();

  // Binds the texture and the shader set of the current draw kind and hands
  // the set its matrices and colours; false when the draw cannot be bound.
  virtual bool bindDrawShader(TextureHandle texture, const float* worldMatrix, const float* viewMatrixIn,
                              const float* projectionMatrixIn, const float* sceneColourIn, const float* unitColourIn);

  RenderStateCache stateCache;
  platform::d3d9::VertexDeclaration9* litVertexDeclaration = nullptr;
  platform::d3d9::VertexDeclaration9* entityVertexDeclaration = nullptr;
  platform::d3d9::VertexDeclaration9* colorVertexDeclaration = nullptr;
  platform::d3d9::VertexDeclaration9* dualUvVertexDeclaration = nullptr;
  DynamicVertexBuffer mainVertexBuffer;    // 8192 lit vertices
  DynamicVertexBuffer colourVertexBuffer;  // 64535 colour vertices
  platform::d3d9::Surface9* backBufferSurface = nullptr;
  TextureHandle redTexture = -1;
  TextureHandle reticleTexture = -1;
  platform::d3d9::Query9* completionQuery = nullptr;  // null when the device has no event queries
  TextBatch textBatch;
  TextureHandle loadingTexture = -1;
  // The shader set applied last; null once the binding is forgotten.
  ShaderConstantSet* currentShaderSet = nullptr;
  // The eight shader sets, compiled by compileShaders.
  UnlitShaderConstants nolight, playernolight, entitynoligh;
  PixelLitShaderConstants diffuse, playerdiffuse, entitydiffuse;
  VertexLitShaderConstants particle;
  FogShaderConstants fogOnly;
  // Gives back every set's shaders and tables (device release).
  void releaseShaderSets();
  // The render target and depth surface the room pre-pass sets back.
  platform::d3d9::Surface9* mainTargetColour = nullptr;
  platform::d3d9::Surface9* mainTargetDepth = nullptr;

  // ==== meshes and the room-geometry cache ====
  core::PtrArray<GeometryBuffers> meshTable{16};  // by mesh id; null where no mesh is
  core::BlockPool<VertexBatchWriter> writerPool{500};
  RoomGeometrySlot geometrySlots[kGeometrySlotCount];
  int32_t lightPassSelector = 0;       // never changed
  platform::d3dx::Matrix pixelMatrix;  // handed to the pixel-lit sets; nothing writes it
  int32_t quadSlot = -1;               // the slot whose quad batch is open, -1 when closed
  DualUvVertex* quadVertexWrite = nullptr;
  uint16_t* quadIndexWrite = nullptr;
  uint32_t quadVertexCount = 0, quadIndexCount = 0, quadCount = 0, quadLimit = 0;

  // A writer from the pool with its counters zeroed; null when none can be made.
  VertexBatchWriter* takeWriter();
  void giveWriter(VertexBatchWriter* writer);
  GeometryBuffers* meshRecord(int32_t id) const;
  // Owner -1, lastUse 0, the twelve surface records' device buffers released.
  void resetGeometrySlot(RoomGeometrySlot& slot);
  // Every surface record asks its next lock to discard and starts at 0.
  static void rewindGeometrySlot(RoomGeometrySlot& slot);
  // Gives back every mesh and the buffers of every slot (destruction).
  void destroyMeshesAndSlots();

 protected:
  // Reads the device's capabilities and the back buffer's description.
  void readDeviceDescriptions();

 private:
  void readRuntimeKind();
  bool readCompatibilityFile();
  // Device creation or reset from the configuration, in its phases; false
  // when no device could be made.
  bool makeOrResetDevice();
  void fillPresentParameters(uint32_t adapter, uint32_t displayFormat);
  void chooseBackBufferSize();
  void chooseFormats(uint32_t adapter, uint32_t displayFormat);
  void chooseVertexProcessing(uint32_t adapter);
  bool createOrResetDevice(uint32_t adapter, platform::HResult* made, const char16_t** failureText);
  bool setUpNewDevice();
  void placeMainWindow();
  // Writes the back buffer to the next free "screenshot<n>.bmp" (or .jpg)
  // of the user folder; a failure is reported and the frame goes on.
  void takeScreenshot();
  // Writes the log line of an operation this renderer cannot perform yet,
  // once per operation.
  void notAvailable(const char16_t* operation);
  // A new entry for the texture under the next id; -1 (texture released) when it cannot be stored.
  DeviceTextureId addDeviceTexture(const char16_t* name, platform::d3d9::Texture9* texture);
  // The shared entry of a file name (any letter case), or null.
  DeviceTextureRecord* sharedDeviceTexture(const char16_t* name);
  std::vector<const char16_t*> reported_;
};

// Allocates and constructs the renderer; null when memory is exhausted.
RendererBase* createRenderer();

// The ids of depth surfaces, shared by every renderer: the first is 1.
extern int32_t gDepthSurfaceCounter;
// The last mesh id given out, shared by every renderer: the first is 1, none is reused.
extern uint32_t gMeshIdCounter;

// ---- conversions between pixels, clip space and formats

// Pixel to clip space with Direct3D's half-pixel offset, by the configured Width and Height.
float pixelToClipX(float x);
float pixelToClipY(float y);
// Bits a pixel of a format takes; 0 for formats outside the table.
uint32_t formatBitsPerPixel(uint32_t format);
// The format of a bit depth with that many alpha bits; a request the table
// does not hold shows its error box.
uint32_t formatForBits(uint32_t bits, uint32_t alphaBits);
// The 16-bit format that replaces a format when textures are forced to 16 bits; 0 lets the loader choose.
uint32_t sixteenBitFormat(uint32_t format);
uint32_t textureFormatForCode(uint32_t code);
// The texture quality code for an image of that format, as the loader asks
// it: 4, 10 or 8 with kForce16BitTextures set, 8 otherwise.
uint32_t textureQualityForImageFormat(uint32_t imageFormat);
bool isFloatTexture(platform::d3d9::Texture9* texture);
// The top-left texel of a surface as (red, green, blue) / 255 and alpha 1;
// (0, 0, 0, 1) when it cannot be read.
void surfaceColour(platform::d3d9::Surface9* surface, float* colour);
// The fog texture's alpha for an eye at eyeHeight looking a horizontal
// distance at a point of targetHeight, the fog reaching up to fogHeight.
uint8_t fogTexelAlpha(float fogHeight, float targetHeight, float eyeHeight, float distance);
// Every level of the source into the destination of the same size,
// levels and format; a level that does not match ends the copy.
void copyTextureLevels(platform::d3d9::Texture9* source, platform::d3d9::Texture9* destination);
// Nearest-texel scaled copy between surfaces of one format (whole 4 x 4
// blocks for block formats); rectangles (null: whole) are clipped to their surfaces.
void copySurfaceScaled(platform::d3d9::Surface9* source, const platform::d3d9::Rect* sourceRect,
                       platform::d3d9::Surface9* destination, const platform::d3d9::Rect* destinationRect);
// The texture the player's model is drawn with: false when there is no
// player unit. The unit layer installs it; without one there is no player.
using PlayerBodySource = bool (*)(TextureHandle* visualTexture);
void installPlayerBodySource(PlayerBodySource source);
// All ones (white) or all zeros; nothing for a null surface.
void fillSurface(platform::d3d9::Surface9* surface, bool white);
void addWeightedColour(float* colour, const float* other);
// Whether the list holds a mode of exactly that size and format.
bool findDisplayMode(const DisplayModeList& list, uint32_t width, uint32_t height, uint32_t format);

}  // namespace render
