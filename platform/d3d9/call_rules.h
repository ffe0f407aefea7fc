#pragma once
// What Direct3D 9 accepts of a call's arguments, and what it makes of them,
// written once for every backing: present-parameter completion, viewports,
// state numbers, rectangles, clears, copies and the arguments of resource
// creation. A backing checks these first, then what only it knows (the
// formats it holds, the sizes its implementation allows).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/d3d9/d3d9_types.h"

namespace platform::d3d9 {

constexpr uint32_t kMaxStreams = 16;

// ---------------------------------------------------------------- present parameters

// What completion needs to know of the adapter and the device window.
struct PresentationLimits {
  // The client area a windowed device with no back-buffer size takes.
  uint32_t clientWidth = 0, clientHeight = 0;
  uint32_t desktopFormat = D3DFMT_UNKNOWN;  // taken by a windowed D3DFMT_UNKNOWN
  std::vector<DisplayMode> modes;           // the adapter's modes, every format
  uint32_t presentationIntervals = 0;       // Caps::presentationIntervals
  uint32_t maxBackBufferSize = 0;           // 0: no limit of the backing's own
  // Quality levels of a multisample type for the back buffer; 0 when not offered.
  std::function<uint32_t(uint32_t multiSampleType)> multiSampleQualityLevels;
  // Whether the backing makes automatic depth surfaces of that format.
  std::function<bool(uint32_t format)> depthStencilFormat;
};

// Completes the parameters as device creation and reset do (a zero
// back-buffer count is one; a windowed device without a size or format takes
// its window's client area and the desktop's format) and checks them; D3D_OK
// or D3DERR_INVALIDCALL. The device window is left as given.
HResult completePresentParameters(PresentParameters& parameters, const PresentationLimits& limits);

// The listed mode a full-screen device with these parameters runs in; null
// when none matches.
const DisplayMode* fullScreenMode(const PresentParameters& parameters, const std::vector<DisplayMode>& modes);
const DisplayMode* fullScreenMode(const PresentParameters&, std::vector<DisplayMode>&&) = delete;  // would dangle

// The display formats: the only back-buffer and adapter formats offered.
bool isDisplayFormat(uint32_t format);

// One way of vertex processing, and a pure device only with hardware processing.
HResult checkBehaviorFlags(uint32_t behaviorFlags);

// ---------------------------------------------------------------- states

bool validRenderState(uint32_t state);
bool validTextureStageState(uint32_t stage, uint32_t type);
bool validSamplerState(uint32_t sampler, uint32_t type);
bool validRenderTargetIndex(uint32_t index, const Caps& caps);
bool validStreamSource(uint32_t stream, uint32_t stride, const Caps& caps);

// ---------------------------------------------------------------- rectangles

// Not empty and inside a surface of that size.
bool rectInside(const Rect& rect, uint32_t width, uint32_t height);
Rect wholeSurface(uint32_t width, uint32_t height);
// The rectangle a call names, or the whole surface for none; false when it
// does not lie inside.
bool rectOrWhole(const Rect* rect, uint32_t width, uint32_t height, Rect& out);
// Byte offset of the first texel of a locked rectangle (null: the whole level)
// in a level of that size, format and pitch; false when the rectangle does not
// lie inside. Block-compressed levels lock whole blocks.
bool lockedOffset(const Rect* rect, uint32_t format, uint32_t width, uint32_t height, uint32_t pitch, size_t& offset);

// ---------------------------------------------------------------- viewport and clears

// The viewport a render target of that size gets when it is set.
Viewport9 fullViewport(uint32_t width, uint32_t height);
// A viewport must not be empty, keep its depth range inside 0 to 1, and lie
// inside the render target (targetWidth 0: no target to check against).
HResult checkViewport(const Viewport9* viewport, uint32_t targetWidth, uint32_t targetHeight);

bool hasStencil(uint32_t depthFormat);
// depthFormat: of the depth surface in use, D3DFMT_UNKNOWN for none.
HResult checkClear(uint32_t count, const Rect* rects, uint32_t flags, float z, uint32_t depthFormat);
// Where a clear writes: the viewport, cut by each rectangle given (some may
// come out empty).
std::vector<Rect> clearAreas(const Viewport9& viewport, uint32_t count, const Rect* rects);

// ---------------------------------------------------------------- resources

HResult checkTextureArguments(uint32_t width, uint32_t height, uint32_t usage, uint32_t pool, const Caps& caps);
HResult checkVertexBufferArguments(uint32_t length, uint32_t usage, uint32_t pool);
HResult checkIndexBufferArguments(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool);
// qualityLevels: what the backing offers for that multisample type (0: none).
HResult checkDepthStencilArguments(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSampleType,
                                   uint32_t multiSampleQuality, uint32_t qualityLevels, const Caps& caps);
HResult checkOffscreenPlainArguments(uint32_t width, uint32_t height, uint32_t format, uint32_t pool);
// Levels a texture of that size has: all of them down to 1 x 1 for 0, at
// most that many otherwise.
uint32_t textureLevelCount(uint32_t width, uint32_t height, uint32_t levels);
// The bytes a buffer lock covers: a size of 0 is the rest of the buffer.
bool bufferLockRange(uint32_t length, uint32_t offset, uint32_t& size);
// An event query only ends; others begin and end.
HResult checkQueryIssue(uint32_t queryType, uint32_t flags);
// Copies the elements up to and including the end marker.
HResult readDeclaration(const VertexElement* elements, std::vector<VertexElement>& out);

// ---------------------------------------------------------------- copies and fills

// Both surfaces in the default pool, not the same one, colour to colour or
// depth to depth of one format and size (whole surfaces), rectangles inside;
// the rectangles to copy come back.
HResult checkStretchRect(const SurfaceDesc& source, const Rect* sourceRect, const SurfaceDesc& destination,
                         const Rect* destinationRect, bool sameSurface, uint32_t filter, Rect& sourceArea,
                         Rect& destinationArea);
HResult checkColorFill(const SurfaceDesc& surface, const Rect* rect, Rect& area);
// Whether a surface with storage of its own (not a texture level) may be
// locked: depth only in a lockable depth format, a device's back buffer only
// when its present parameters asked for that.
bool surfaceLockable(const SurfaceDesc& surface, bool backBuffer, uint32_t presentFlags);
HResult checkRenderTargetData(const SurfaceDesc& renderTarget, const SurfaceDesc& destination);

}  // namespace platform::d3d9
