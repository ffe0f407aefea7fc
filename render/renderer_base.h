#pragma once
// The renderer interface every subsystem draws through, and the state that
// is not tied to a graphics device. Exactly one renderer exists (gRenderer).
//
// Conventions of the arguments: a matrix is sixteen floats, row by row, for
// row vectors (Direct3D's layout); a point or vector is three floats; a
// colour is four floats (red, green, blue, alpha, 0 to 1); a pixel rectangle
// is four 32-bit integers {left, top, right, bottom}.
#include <cstdint>
#include <span>

#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/debug_draw.h"
#include "render/glare_definitions.h"
#include "render/renderer_types.h"

namespace render {

constexpr uint32_t kRendererTextSize = 64;  // shader-mode and runtime texts, terminator included

class RendererBase {
 public:
  RendererBase();
  virtual ~RendererBase();
  RendererBase(const RendererBase&) = delete;
  RendererBase& operator=(const RendererBase&) = delete;

  // ---- operations, in the order of the dispatch table ----

  // Destroys the renderer; with bit 0 of flags its memory is freed too
  // (otherwise the caller owns the storage). Returns the object's address.
  virtual RendererBase* deleteRenderer(uint32_t flags);
  virtual void shutdownRenderer() = 0;
  virtual bool drawBox(const float* minCorner, const float* maxCorner, const float* colour, const float* worldMatrix,
                       float inflation) = 0;
  virtual bool drawScreenRect(const float* rect, const float* colour) = 0;  // float {left, top, right, bottom}
  virtual bool drawScreenLine(const float* from, const float* to, const float* colour, float scaleX, float scaleY) = 0;
  virtual bool bindTexture(TextureRecord* texture) = 0;
  virtual bool createDevice() = 0;
  virtual void releaseDeviceObjects(bool keepDevice) = 0;
  virtual void showCursor() = 0;
  virtual void setCursorPosition(int32_t x, int32_t y) = 0;
  virtual bool loadDirect3D();
  // Status 0 ready, 1 device unavailable (skip the frame), 2 error.
  virtual void beginFrame(int32_t* status) = 0;
  virtual bool endFrame() = 0;
  virtual bool drawScreenQuad(const int32_t* rect, int32_t alignment, const char16_t* text, TextureHandle texture,
                              int32_t font, const float* textColour, float u, float v, const float* quadColour,
                              bool flip, const float* worldMatrix, const float* projectionMatrix) = 0;
  // Depth writes take the value, depth testing whether it is not 0.
  virtual void setDepthEnabled(uint32_t on) = 0;
  virtual bool isDepthEnabled() = 0;
  // 0 culls counter-clockwise faces, 1 clockwise faces, 2 none.
  virtual void setCullMode(int32_t mode);
  virtual void setWireframe(bool on);
  virtual void clearTextureTables() = 0;
  virtual void drawDebugPointMarkers() = 0;
  virtual void drawDebugSegments() = 0;
  virtual int32_t backBufferWidth() = 0;
  virtual int32_t backBufferHeight() = 0;
  virtual void setViewMatrix(const float* matrix);
  virtual bool listDisplayModes(DisplayModeList* list) = 0;
  virtual bool recreateDevice(bool keepDevice) = 0;
  virtual void applyGamma(uint32_t level) = 0;
  virtual void restoreGamma() = 0;
  virtual bool drawDebugLineStrip(const PointArray& points, const float* colour) = 0;
  virtual bool drawDebugCrosses(const PointArray& points, const float* colour) = 0;
  virtual bool drawLine(const float* from, const float* to, const float* colour) = 0;
  virtual RoomGeometrySlot* acquireRoomGeometrySlot(int32_t* slot, uint32_t roomId) = 0;
  virtual VertexBatchWriter* lockGeometryBatch(uint32_t surfaceKind, int32_t slot, uint32_t roomId) = 0;
  virtual bool commitGeometryBatch(uint32_t surfaceKind, VertexBatchWriter* writer, uint32_t roomId) = 0;
  virtual void releaseRoomGeometrySlot(uint32_t roomId, int32_t slot) = 0;
  // A first index below 0 draws without indices.
  virtual bool drawGeometryBatch(uint32_t surfaceKind, int32_t slot, int32_t firstVertex, int32_t vertexCount,
                                 int32_t firstIndex, int32_t triangleCount, TextureHandle texture,
                                 const float* worldMatrix, const float* sceneColour, const float* unitColour) = 0;
  virtual bool beginQuadBatch(int32_t slot, uint32_t roomId, uint32_t quadCount) = 0;
  virtual bool appendQuad(int32_t slot, uint32_t roomId, float x, float y, float z, const float* normal,
                          const float* uv0, const float* uv1, const float* uv2, const float* uv3, float halfWidth,
                          float height, const float* colour) = 0;
  virtual bool endQuadBatch(int32_t slot, uint32_t roomId, int32_t* firstVertex, int32_t* vertexCount,
                            int32_t* firstIndex, int32_t* triangleCount) = 0;
  // Accepts a room surface (nine values) and ignores it.
  virtual bool submitRoomSurface(uint32_t roomId, uint32_t surfaceKind, int32_t slot, int32_t firstVertex,
                                 int32_t vertexCount, int32_t firstIndex, int32_t triangleCount, TextureHandle texture,
                                 const float* worldMatrix) = 0;
  // The slot's owner and the vertex counts of its twelve surface kinds.
  virtual int32_t getGeometrySlotStats(int32_t slot, int32_t* owner, uint32_t* counts) = 0;
  virtual bool drawAimingMark() = 0;
  virtual void applyViewport(const Viewport& viewport, bool clear);
  virtual void setViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height, float minZ, float maxZ,
                           bool clear) = 0;
  virtual Viewport* getViewport(Viewport* out) = 0;
  virtual bool resetShaderBinding() = 0;
  virtual bool beginRoomPrepass();
  virtual bool restoreMainTarget() = 0;
  virtual bool beginRoomMainPass();
  virtual int32_t compileShaders() = 0;
  virtual int32_t shaderMode() = 0;
  virtual void beginDepthPrepass() = 0;
  virtual void beginColorPass() = 0;
  // Names the draws from here on in the device's frame counts, where it keeps them.
  virtual void markFramePass(const char* /*name*/) {}
  virtual DeviceTextureId loadDeviceTexture(core::DataFileRef** file, uint32_t mipLevels, uint32_t cellsAcross,
                                            uint32_t cellsDown, uint8_t* squareCells, float* averageColour,
                                            const char16_t* fallbackName, uint32_t environment, uint32_t* width,
                                            uint32_t* height, uint32_t memoryPool, uint32_t pixelFormatCode) = 0;
  virtual DeviceTextureId loadDeviceTextureArgb(core::DataFileRef* file, const char16_t* fallbackName, float amplitude,
                                                uint32_t environment, uint32_t* width, uint32_t* height, uint32_t flagA,
                                                uint32_t flagB, uint32_t flagC) = 0;
  virtual DeviceTextureId createRenderTargetTexture(DeviceTextureId* out, uint32_t width, uint32_t height) = 0;
  virtual void setRenderTargetTexture(DeviceTextureId id) = 0;
  virtual void restoreRenderTarget() = 0;
  virtual int32_t createDepthSurface(int32_t* out, uint32_t width, uint32_t height) = 0;
  virtual void setDepthSurface(platform::d3d9::Surface9* surface) = 0;
  virtual void restoreDepthSurface() = 0;
  virtual VertexBatchWriter* createDynamicMesh(uint32_t lockFlags, int32_t* id, uint32_t vertexCount,
                                               uint32_t indexCount, bool withIndices) = 0;
  // Layout 0: 32-byte entity vertices; 1: 36-byte lit vertices.
  virtual int32_t createMesh(int32_t* id, uint32_t layout, uint32_t vertexCapacity, uint32_t indexCapacity,
                             bool dynamicVertices, bool dynamicIndices, uint32_t ignored) = 0;
  virtual VertexBatchWriter* lockMesh(uint32_t lockFlags, int32_t id, uint32_t vertexCount, bool withIndices,
                                      uint32_t ignored) = 0;
  virtual void unlockMesh(VertexBatchWriter* writer) = 0;
  virtual VertexBatchWriter* lockMeshIndices(int32_t id, uint32_t indexCount) = 0;
  virtual void unlockMeshIndices(VertexBatchWriter* writer) = 0;
  virtual void releaseMesh(int32_t* id) = 0;
  virtual void meshCounts(int32_t id, uint32_t* vertexCount, uint32_t* indexCount) = 0;
  virtual bool drawMesh(int32_t id, uint32_t vertexCount, uint32_t firstIndex, uint32_t triangleCount,
                        TextureHandle texture, const float* worldMatrix, const float* sceneColour,
                        const float* unitColour) = 0;
  virtual void clearMeshes() = 0;
  virtual DeviceTextureId createDeviceTexture(DeviceTextureId* out, uint32_t width, uint32_t height,
                                              uint32_t format) = 0;
  virtual void* lockDeviceTexture(DeviceTextureId id, uint32_t width, uint32_t height) = 0;
  virtual void unlockDeviceTexture(DeviceTextureId id) = 0;
  virtual void deviceTextureSize(DeviceTextureId id, uint32_t* width, uint32_t* height) = 0;
  virtual bool createFontTexture(DeviceTextureId* out) = 0;
  virtual void* lockFontTexture(DeviceTextureId id, bool discard) = 0;
  virtual void unlockFontTexture(DeviceTextureId id) = 0;
  virtual void destroyDeviceTexture(DeviceTextureId id) = 0;
  virtual void beginTextBatch(uint32_t glyphCount, const int32_t* rect, int32_t alignment, const float* colour,
                              bool shadow, const float* shadowColour, TextureHandle fontTexture,
                              const int32_t* textRect, const float* worldPosition, float glyphHeight,
                              float glyphAdvance) = 0;
  virtual void appendTextGlyphs(const GlyphRecord& glyph, uint32_t index) = 0;
  virtual void drawTextBatch(uint32_t glyphsAppended) = 0;
  virtual void resetTextBatch() = 0;
  virtual void pushTextColor(float red, float green, float blue) = 0;
  virtual void setTextColor(const float* colour) = 0;
  virtual void popTextColor() = 0;
  virtual void advanceTextBatch(int32_t dy) = 0;
  virtual void drawShadowQuad(const float* worldMatrix, const float* centre, float halfX, float halfZ,
                              TextureHandle texture) = 0;
  virtual void drawColourFaceQuadA(const float* worldMatrix, const float* minCorner, const float* maxCorner,
                                   const float* colour) = 0;
  virtual void drawColourFaceQuadB(const float* worldMatrix, const float* minCorner, const float* maxCorner,
                                   const float* colour) = 0;
  virtual void drawColourFaceQuadC(const float* worldMatrix, const float* minCorner, const float* maxCorner,
                                   const float* colour) = 0;
  virtual void drawTexturedQuad(const float* worldMatrix, TextureHandle texture, const float* minCorner,
                                const float* maxCorner, const float* colour, const float* normal, const float* inflate,
                                float scale, float top) = 0;
  virtual void drawTexturedFaceQuadA(const float* worldMatrix, TextureHandle texture, const float* minCorner,
                                     const float* maxCorner, const float* colour, const float* normal) = 0;
  virtual void drawTexturedFaceQuadB(const float* worldMatrix, TextureHandle texture, const float* minCorner,
                                     const float* maxCorner, const float* colour, const float* normal) = 0;
  virtual void drawTexturedFaceQuadC(const float* worldMatrix, TextureHandle texture, const float* minCorner,
                                     const float* maxCorner, const float* colour, const float* normal) = 0;
  virtual bool drawDecalQuad(const float* worldMatrix, const float* corner0, const float* corner1, const float* corner2,
                             const float* corner3, const float* normal, TextureHandle texture) = 0;
  // rgb is a packed 0x00RRGGBB colour; alpha 0 to 1.
  virtual bool drawBillboard(TextureHandle texture, const float* position, float height, float halfWidth, float alpha,
                             uint32_t rgb) = 0;
  virtual bool drawParticles(const float* systemMatrix, const float* worldMatrix, std::span<Particle* const> particles,
                             TextureHandle texture) = 0;
  virtual void setColorWrite(bool on) = 0;
  // box: six floats {min x, y, z, max x, y, z}.
  virtual DeviceTextureId createFogTextures(DeviceTextureId* out, const float* box, float fogHeight, float offset) = 0;
  virtual void releaseDeviceTexture(DeviceTextureId* id) = 0;
  // 0 to 7: never, less, equal, less-or-equal, greater, not-equal, greater-or-equal, always.
  virtual void setDepthFunction(int32_t function) = 0;
  virtual int32_t depthFunction() = 0;
  virtual int32_t applyDisplaySettings() = 0;
  virtual bool supportsLightingModel(int32_t model) = 0;
  virtual int32_t formatAdapterStats(const int32_t* rect, int32_t lineHeight) = 0;
  virtual int32_t showLoadingScreen(bool show, const char16_t* textureName) = 0;
  virtual int32_t offsetRectForScreenHeight(int32_t* rect) = 0;
  virtual int32_t offsetPointForScreenHeight(int32_t* point) = 0;
  virtual bool isInScene();
  virtual float depthBias() = 0;
  virtual void setDepthBias(float bias) = 0;
  // Parts: 1 head, 2 chest, 7 feet, 8 hands, 11 legs.
  virtual void setPlayerBodyTexture(int32_t part, const char16_t* textureName) = 0;
  virtual void beginMinimapBlend() = 0;
  virtual int32_t endMinimapBlend() = 0;
  virtual bool supportsMultisample(uint32_t type) = 0;
  virtual void beginWorldDraw();
  virtual void endWorldDraw();
  virtual void beginShadowReceivers() = 0;
  virtual void endShadowReceivers() = 0;
  virtual void beginShadowDraw() = 0;
  virtual void endShadowDraw() = 0;

  // ---- operations of the base ----

  // A direction of 1 or more steps the glare mode forward (11 wraps to 0),
  // 0 or less back (0 wraps to 11); the mode's definition is then copied.
  void cycleGlareMode(int32_t direction);
  const char16_t* glareModeName() const { return glareModeNameOf(glareMode); }
  static const char16_t* glareModeNameOf(int32_t mode);
  // Colours may be null, which leaves that colour as it is.
  void setSceneLighting(LightSet* lights, const float* scene, const float* unit, const float* tintFloor,
                        const float* tintCeiling);
  // The ray under the cursor: direction (not normalised) and origin, in world space.
  void pickRayFromCursor(float* direction, float* origin);
  void setUnitTint(bool highlight, const float* colour);
  // Reads the desktop's resolution, bits per pixel and refresh into the desktop fields.
  void readDesktopProperties();

  // ---- state ----
  platform::d3dx::Matrix viewMatrix;
  platform::d3dx::Matrix projectionMatrix;
  int32_t drawKind = -1;
  uint8_t lightingSet = 1;
  uint8_t wireframe = 0;
  uint8_t screenshotRequested = 0;
  uint8_t screenshotAsJpeg = 0;
  uint8_t forceUnlit = 0;
  uint8_t bumpMapping = 0;
  uint8_t floatBlendSupported = 0;
  uint8_t drawingInterface = 0;
  uint8_t interfaceDrawing = 0;    // set by the frame driver while the interface is drawn
  int32_t drawStatsCategory = -1;  // the draw-statistics category, -1 none
  int32_t cullMode = 0;
  float drawColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // Set by the room drawing for each room it draws; reset after the world.
  float currentRoomColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float currentRoomValue = 0.0f;
  float greyLevel = 0.18f;
  float fogColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // set by the room drawing before it draws
  float fogInverseMultiplier = 0.0f;
  uint8_t emissiveOverride = 0;
  float overrideEmissiveColour[4] = {100.0f, 100.0f, 100.0f, 1.0f};
  PointArray debugPoints{16};
  SegmentArray debugPointsAlt{16};
  LightSet* lightSet = nullptr;
  float sceneColour[4] = {};
  float unitColour[4] = {};
  float tintA[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float tintB[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t unitHighlight = 0;
  float unitTint[4] = {};
  GlareDefinition glareDefinition;
  int32_t glareMode = 5;
  uint32_t clearColour = 0;
  // The game client's frame number, set by the frame driver at the start of
  // each frame; the shared dynamic mesh is stamped with it.
  uint32_t clientFrameNumber = 0;
  int32_t desktopWidth = -1;
  int32_t desktopHeight = -1;
  int32_t desktopBitsPerPixel = -1;
  int32_t desktopRefresh = -1;
  float fieldOfView = 0.8f;
  float aspectRatio = 1.3333f;
  char16_t vertexShaderMode[kRendererTextSize] = {};
  char16_t pixelShaderMode[kRendererTextSize] = {};
  char16_t runtimeKind[kRendererTextSize] = {};
  uint32_t localVideoMemory = 0;
  uint8_t markupColourActive = 0;

 protected:
  // Run first by shutdownRenderer: frees the glare and star libraries.
  void baseShutdown();
  void copyGlareDefinitionOfMode();
};

// The one renderer, from start-up step 19 to shutdown.
extern RendererBase* gRenderer;

}  // namespace render
