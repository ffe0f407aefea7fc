/*
 * Holds the device-independent half of the renderer: view and projection matrices, desktop
 * properties, glare mode, scene lighting and tints, and the pick ray computed from them. Setters
 * mostly store values for derived renderers to draw with, and several virtual bodies are plain
 * defaults. The glare library has to exist before a mode's definition can be copied from it, so
 * the constructor sets it up first and baseShutdown frees it.
 */
#include "render/renderer_base.h"

#include <algorithm>

#include "core/config_table.h"
#include "core/process_globals.h"
#include "render/window_queries.h"

namespace render {

namespace d3dx = platform::d3dx;

RendererBase* gRenderer = nullptr;

namespace {

// Indexed by glare mode, so the order matters: the initial mode 5 is "cross screen spectral". A
// missing name would leave a null pointer at the end of the table.
constexpr const char16_t* kGlareModeNames[kGlareModeCount] = {u"disabled",       u"camera",
                                                              u"natural",        u"cheaplens",
                                                              u"cross screen",   u"cross screen spectral",
                                                              u"snow cross",     u"snow cross spectral",
                                                              u"sunny cross",    u"sunny cross spectral",
                                                              u"vertical slits", u"horizontal slits"};

void copyColour(float* out, const float* in, int n) {
  if (in) std::copy(in, in + n, out);
}

}  // namespace

RendererBase::RendererBase() {
  // Identity matrices keep pickRayFromCursor usable before a camera has been set.
  d3dx::matrixIdentity(&viewMatrix);
  d3dx::matrixIdentity(&projectionMatrix);
  initGlareLibrary();
  readDesktopProperties();
  copyGlareDefinitionOfMode();
}

RendererBase::~RendererBase() = default;

void RendererBase::readDesktopProperties() {
  const DesktopProperties desktop = windowQueries().desktopProperties();
  desktopWidth = desktop.width;
  desktopHeight = desktop.height;
  desktopBitsPerPixel = desktop.bitsPerPixel;
  desktopRefresh = desktop.refresh;
}

void RendererBase::baseShutdown() { freeGlareLibrary(); }

void RendererBase::copyGlareDefinitionOfMode() {
  // After shutdown the library is gone and the copy stays as it was.
  if (const GlareDefinition* library = glareLibrary();
      library && glareMode >= 0 && glareMode < static_cast<int32_t>(kGlareModeCount)) {
    glareDefinition.copyFrom(library[glareMode]);
  }
}

// ---------------------------------------------------------------- base bodies

RendererBase* RendererBase::deleteRenderer(uint32_t flags) {
  // The address is taken before destruction; afterwards it may be compared or its storage
  // released, but the object must not be used.
  RendererBase* self = this;
  if (flags & 1) {
    delete this;
  } else {
    // The destructor is virtual, so the derived part is destroyed as well, while the storage stays
    // with the caller.
    this->~RendererBase();
  }
  return self;
}

bool RendererBase::loadDirect3D() { return true; }

void RendererBase::setCullMode(int32_t mode) { cullMode = mode; }

void RendererBase::setWireframe(bool on) { wireframe = on ? 1 : 0; }

void RendererBase::setViewMatrix(const float* matrix) {
  // The sixteen floats are copied, so the caller's array need not outlive the call.
  if (matrix) viewMatrix = *d3dx::asMatrix(matrix);
}

void RendererBase::applyViewport(const Viewport& viewport, bool clear) {
  setViewport(viewport.x, viewport.y, viewport.width, viewport.height, viewport.minZ, viewport.maxZ, clear);
}

// The room passes and the world draw are hooks this renderer does not need.
bool RendererBase::beginRoomPrepass() { return true; }
bool RendererBase::beginRoomMainPass() { return true; }
void RendererBase::beginWorldDraw() {}
void RendererBase::endWorldDraw() {}

bool RendererBase::isInScene() { return false; }

// ---------------------------------------------------------------- glare

void RendererBase::cycleGlareMode(int32_t direction) {
  const int32_t count = static_cast<int32_t>(kGlareModeCount);
  // A mode out of range (set from outside) steps from the nearest end.
  int32_t mode = std::clamp(glareMode, 0, count - 1);
  // Stepping back adds count - 1 instead of subtracting 1, because the remainder of a negative
  // number would be negative. With 12 modes, 0 goes back to (0 + 11) % 12 = 11, and 11 goes
  // forward to 12 % 12 = 0.
  mode = direction >= 1 ? (mode + 1) % count : (mode + count - 1) % count;
  glareMode = mode;
  copyGlareDefinitionOfMode();
}

const char16_t* RendererBase::glareModeNameOf(int32_t mode) {
  return mode >= 0 && mode < static_cast<int32_t>(kGlareModeCount) ? kGlareModeNames[mode] : u"Unknown";
}

// ---------------------------------------------------------------- lighting and tint

void RendererBase::setSceneLighting(LightSet* lights, const float* scene, const float* unit, const float* tintFloor,
                                    const float* tintCeiling) {
  // Only the pointer is kept, so the light set must stay alive for as long as it is drawn with.
  lightSet = lights;
  // The scene colour has to be stored before the tints, which multiply by it; when scene is null
  // they use the colour from an earlier call. A floor tint red of 0.5 under a scene red of 0.8
  // gives 0.4.
  copyColour(sceneColour, scene, 4);
  copyColour(unitColour, unit, 4);
  // Each tint is (red, green, blue, 1) times the scene colour.
  if (tintFloor) {
    for (int i = 0; i < 3; ++i) tintA[i] = tintFloor[i] * sceneColour[i];
    tintA[3] = sceneColour[3];
  }
  if (tintCeiling) {
    for (int i = 0; i < 3; ++i) tintB[i] = tintCeiling[i] * sceneColour[i];
    tintB[3] = sceneColour[3];
  }
  lightingSet = 1;
}

void RendererBase::setUnitTint(bool highlight, const float* colour) {
  unitHighlight = highlight ? 1 : 0;
  // A null colour changes only the highlight flag and keeps the previous tint.
  copyColour(unitTint, colour, 4);
}

// ---------------------------------------------------------------- picking

void RendererBase::pickRayFromCursor(float* direction, float* origin) {
  CursorPoint cursor;
  WindowQueries& window = windowQueries();
  window.getCursorPos(&cursor);
  // In a window the cursor must be measured from the client area's corner, since it is divided by
  // the back buffer size below.
  if (core::gConfig().getConfigInt(cfg::kWindow) != 0) window.screenToClient(core::gMainWindow, &cursor);

  // Without a back buffer or with a degenerate projection the cursor term
  // is left out, so the ray runs through the centre instead of being NaN.
  const int32_t width = backBufferWidth();
  const int32_t height = backBufferHeight();
  const float p11 = projectionMatrix.m[0][0];
  const float p22 = projectionMatrix.m[1][1];
  float x = 0.0f, y = 0.0f;
  // Maps the pixel to -1 to 1 and undoes the projection's scale. At width 800, cursor x 600 gives
  // 2 * 600 / 800 - 1 = 0.5, then divided by p11. The y term is negated because screen y grows
  // downwards.
  if (width > 0 && p11 != 0.0f) x = (2.0f * static_cast<float>(cursor.x) / static_cast<float>(width) - 1.0f) / p11;
  if (height > 0 && p22 != 0.0f) {
    y = -(2.0f * static_cast<float>(cursor.y) / static_cast<float>(height) - 1.0f) / p22;
  }

  // A view matrix without inverse leaves the ray in view space.
  d3dx::Matrix inverse;
  d3dx::matrixIdentity(&inverse);
  d3dx::matrixInverse(&inverse, nullptr, &viewMatrix);
  for (int i = 0; i < 3; ++i) {
    // This is the view-space vector (x, y, 1) turned into world space by the inverse's first three
    // rows. The fourth row is the camera position, which serves as the origin. Either output may
    // be null.
    if (direction) direction[i] = x * inverse.m[0][i] + y * inverse.m[1][i] + inverse.m[2][i];
    if (origin) origin[i] = inverse.m[3][i];
  }
}

}  // namespace render
