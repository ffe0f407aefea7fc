/*
 * Checks the arguments of Direct3D 9 calls against the API's rules and the limits the caller
 * passes in, without touching a device. Most checks answer D3D_OK or D3DERR_INVALIDCALL, or a
 * plain bool. Some also fill in what the caller needs next, such as defaulted present parameters,
 * resolved rectangles, a byte offset or a lock size, and these outputs may be written even when
 * the answer is a refusal.
 */
#include "platform/d3d9/call_rules.h"

#include <algorithm>

namespace platform::d3d9 {

namespace {

constexpr uint32_t kMaxBackBuffers = 3;

// Default and immediate pass for windows and full screen alike, before the adapter's offer is
// looked at.
bool intervalAllowed(const PresentParameters& p, uint32_t offered) {
  const uint32_t i = p.presentationInterval;
  if (i == D3DPRESENT_INTERVAL_DEFAULT || i == D3DPRESENT_INTERVAL_IMMEDIATE) return true;
  // A window presents at once or on the next refresh; full screen on any
  // interval the adapter offers.
  if (p.windowed) return i == D3DPRESENT_INTERVAL_ONE;
  // The first test lets a single bit through: 4 & 3 is 0 and passes, 3 & 2 is 2 and fails. The
  // second asks whether the adapter offers that bit.
  return (i & (i - 1)) == 0 && (offered & i) != 0;
}

}  // namespace

// ---------------------------------------------------------------- present parameters

bool isDisplayFormat(uint32_t format) { return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5; }

HResult checkBehaviorFlags(uint32_t flags) {
  const uint32_t processing = flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                       D3DCREATE_MIXED_VERTEXPROCESSING);
  // Comparing the masked bits with each flag in turn refuses both no mode and a mix of modes.
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_MIXED_VERTEXPROCESSING) {
    return D3DERR_INVALIDCALL;
  }
  if ((flags & D3DCREATE_PUREDEVICE) && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// Returns the first match, or null. A requested refresh rate of 0 accepts any rate. The pointer
// leads into the caller's list, so it lasts no longer than that list does.
const DisplayMode* fullScreenMode(const PresentParameters& p, const std::vector<DisplayMode>& modes) {
  for (const DisplayMode& m : modes) {
    if (m.width == p.backBufferWidth && m.height == p.backBufferHeight && m.format == p.backBufferFormat &&
        (p.fullScreenRefreshRateInHz == 0 || m.refreshRate == p.fullScreenRefreshRateInHz)) {
      return &m;
    }
  }
  return nullptr;
}

// Fills zero fields in place first and checks the result afterwards. A refused call can therefore
// leave p partly completed.
HResult completePresentParameters(PresentParameters& p, const PresentationLimits& limits) {
  if (p.swapEffect < D3DSWAPEFFECT_DISCARD || p.swapEffect > D3DSWAPEFFECT_COPY) return D3DERR_INVALIDCALL;
  if (p.backBufferCount == 0) p.backBufferCount = 1;
  if (p.backBufferCount > kMaxBackBuffers) return D3DERR_INVALIDCALL;
  // Copying presents only a single back buffer.
  if (p.swapEffect == D3DSWAPEFFECT_COPY && p.backBufferCount != 1) return D3DERR_INVALIDCALL;
  // A window may leave size and format open and gets the client area and desktop format. Its
  // refresh rate must be 0.
  if (p.windowed) {
    if (p.backBufferWidth == 0) p.backBufferWidth = limits.clientWidth;
    if (p.backBufferHeight == 0) p.backBufferHeight = limits.clientHeight;
    if (p.backBufferFormat == D3DFMT_UNKNOWN) p.backBufferFormat = limits.desktopFormat;
    if (p.fullScreenRefreshRateInHz != 0) return D3DERR_INVALIDCALL;
  } else if (!fullScreenMode(p, limits.modes)) {
    return D3DERR_INVALIDCALL;  // full screen takes one of the adapter's modes
  }
  // Comes after the defaults because those can fail too: a client area of zero height or a desktop
  // format outside the two display formats is refused here.
  if (!isDisplayFormat(p.backBufferFormat) || p.backBufferWidth == 0 || p.backBufferHeight == 0) {
    return D3DERR_INVALIDCALL;
  }
  // A limit of 0 means that no size limit applies.
  if (limits.maxBackBufferSize != 0 &&
      (p.backBufferWidth > limits.maxBackBufferSize || p.backBufferHeight > limits.maxBackBufferSize)) {
    return D3DERR_INVALIDCALL;
  }
  if (!intervalAllowed(p, limits.presentationIntervals)) return D3DERR_INVALIDCALL;
  if (p.multiSampleType > D3DMULTISAMPLE_16_SAMPLES) return D3DERR_INVALIDCALL;
  if (p.multiSampleType == D3DMULTISAMPLE_NONE) {
    if (p.multiSampleQuality != 0) return D3DERR_INVALIDCALL;
  } else {
    // Only a discarding swap chain multisamples.
    const uint32_t levels = limits.multiSampleQualityLevels ? limits.multiSampleQualityLevels(p.multiSampleType) : 0;
    // Quality counts from 0, so 4 levels allow 0 to 3. Without a callback levels is 0 and
    // multisampling is refused.
    if (p.swapEffect != D3DSWAPEFFECT_DISCARD || p.multiSampleQuality >= levels) return D3DERR_INVALIDCALL;
  }
  // The order of the tests matters: the callback is called only after it is known to be set.
  // Without one, an automatic depth buffer is refused.
  if (p.enableAutoDepthStencil && (!isDepthFormat(p.autoDepthStencilFormat) || !limits.depthStencilFormat ||
                                   !limits.depthStencilFormat(p.autoDepthStencilFormat))) {
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

// ---------------------------------------------------------------- states

bool validRenderState(uint32_t state) { return state < kRenderStateCount; }

bool validTextureStageState(uint32_t stage, uint32_t type) {
  return stage < kMaxTextureStages && type < kTextureStageStateCount;
}

bool validSamplerState(uint32_t sampler, uint32_t type) { return sampler < kMaxSamplers && type < kSamplerStateCount; }

// The maximum keeps target 0 valid even when the caps report no simultaneous targets.
bool validRenderTargetIndex(uint32_t index, const Caps& caps) { return index < std::max(1u, caps.numSimultaneousRTs); }

bool validStreamSource(uint32_t stream, uint32_t stride, const Caps& caps) {
  return stream < kMaxStreams && stride <= caps.maxStreamStride;
}

// ---------------------------------------------------------------- rectangles

bool rectInside(const Rect& r, uint32_t width, uint32_t height) {
  // Right and bottom are exclusive, so 0, 0, 64, 64 fits a 64 by 64 surface, while a rectangle
  // with left equal to right is empty and refused. The signed tests come first, so the casts see
  // positive numbers.
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && static_cast<uint32_t>(r.right) <= width &&
         static_cast<uint32_t>(r.bottom) <= height;
}

Rect wholeSurface(uint32_t width, uint32_t height) {
  return {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
}

// A null rectangle stands for the whole surface. out is written before the test, so it is
// meaningful only when the result is true.
bool rectOrWhole(const Rect* rect, uint32_t width, uint32_t height, Rect& out) {
  out = rect ? *rect : wholeSurface(width, height);
  return rectInside(out, width, height);
}

bool lockedOffset(const Rect* rect, uint32_t format, uint32_t width, uint32_t height, uint32_t pitch, size_t& offset) {
  offset = 0;
  if (!rect) return true;
  if (!rectInside(*rect, width, height)) return false;
  const auto left = static_cast<uint32_t>(rect->left), top = static_cast<uint32_t>(rect->top);
  // Compressed formats store blocks of 4 by 4 texels and pitch spans a row of blocks. Left 10 and
  // top 9 give block row 2 and texel 8, the corner of the block that holds the point.
  offset = isBlockCompressed(format) ? static_cast<size_t>(top / 4) * pitch + formatPitch(format, left / 4 * 4)
                                     : static_cast<size_t>(top) * pitch + formatPitch(format, left);
  return true;
}

// ---------------------------------------------------------------- viewport and clears

Viewport9 fullViewport(uint32_t width, uint32_t height) { return {0, 0, width, height, 0.0f, 1.0f}; }

HResult checkViewport(const Viewport9* v, uint32_t targetWidth, uint32_t targetHeight) {
  // The depth tests are written as negations so that NaN, which fails every comparison, is
  // refused. Equal minZ and maxZ pass.
  if (!v || v->width == 0 || v->height == 0 || !(v->minZ >= 0.0f) || !(v->maxZ <= 1.0f) || v->minZ > v->maxZ) {
    return D3DERR_INVALIDCALL;
  }
  // The sums are 64-bit because a large x plus the width could wrap in 32 bits and seem to fit. A
  // target width of 0 skips the bounds test.
  if (targetWidth != 0 && (static_cast<uint64_t>(v->x) + v->width > targetWidth ||
                           static_cast<uint64_t>(v->y) + v->height > targetHeight)) {
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

bool hasStencil(uint32_t depthFormat) { return depthFormat == D3DFMT_D24S8 || depthFormat == D3DFMT_D15S1; }

HResult checkClear(uint32_t count, const Rect* rects, uint32_t flags, float z, uint32_t depthFormat) {
  // Count and rectangles must be given together or not at all, and at least one known clear flag
  // is needed.
  if ((count != 0 && !rects) || (count == 0 && rects) || flags == 0 ||
      (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) {
    return D3DERR_INVALIDCALL;
  }
  // D3DFMT_UNKNOWN stands for no depth buffer here, so just the colour target can be cleared then.
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && depthFormat == D3DFMT_UNKNOWN) return D3DERR_INVALIDCALL;
  if ((flags & D3DCLEAR_STENCIL) && !hasStencil(depthFormat)) return D3DERR_INVALIDCALL;
  // Checked even when depth is not being cleared; the negated form refuses NaN as well.
  if (!(z >= 0.0f && z <= 1.0f)) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// Returns one area per rectangle, cut to the viewport, or the whole viewport for a count of 0. An
// area can come out inverted: a rectangle from 150 to 200 in a viewport ending at 100 gives left
// 150 and right 100, so callers must expect that.
std::vector<Rect> clearAreas(const Viewport9& vp, uint32_t count, const Rect* rects) {
  const Rect whole{static_cast<int32_t>(vp.x), static_cast<int32_t>(vp.y), static_cast<int32_t>(vp.x + vp.width),
                   static_cast<int32_t>(vp.y + vp.height)};
  std::vector<Rect> areas;
  if (count == 0) {
    areas.push_back(whole);
    return areas;
  }
  for (uint32_t i = 0; i < count; ++i) {
    areas.push_back({std::max(whole.left, rects[i].left), std::max(whole.top, rects[i].top),
                     std::min(whole.right, rects[i].right), std::min(whole.bottom, rects[i].bottom)});
  }
  return areas;
}

// ---------------------------------------------------------------- resources

HResult checkTextureArguments(uint32_t width, uint32_t height, uint32_t usage, uint32_t pool, const Caps& caps) {
  if (width == 0 || height == 0 || pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  // Render targets and depth surfaces live in the default pool alone.
  if ((usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  // Scratch resources are not bound by the device's size limits.
  if (pool != D3DPOOL_SCRATCH && (width > caps.maxTextureWidth || height > caps.maxTextureHeight)) {
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

// Index buffers go through these same checks once their format has passed.
HResult checkVertexBufferArguments(uint32_t length, uint32_t usage, uint32_t pool) {
  if (length == 0 || pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_DYNAMIC) && pool == D3DPOOL_MANAGED) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HResult checkIndexBufferArguments(uint32_t length, uint32_t usage, uint32_t format, uint32_t pool) {
  if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  return checkVertexBufferArguments(length, usage, pool);
}

HResult checkDepthStencilArguments(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSampleType,
                                   uint32_t multiSampleQuality, uint32_t qualityLevels, const Caps& caps) {
  if (width == 0 || height == 0 || width > caps.maxTextureWidth || height > caps.maxTextureHeight) {
    return D3DERR_INVALIDCALL;
  }
  // Quality must lie below qualityLevels, so a count of 0 refuses the surface even without
  // multisampling.
  if (!isDepthFormat(format) || multiSampleType > D3DMULTISAMPLE_16_SAMPLES || multiSampleQuality >= qualityLevels) {
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

HResult checkOffscreenPlainArguments(uint32_t width, uint32_t height, uint32_t format, uint32_t pool) {
  if (width == 0 || height == 0 || pool == D3DPOOL_MANAGED || pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  if (formatBits(format) == 0 || isDepthFormat(format)) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// Counts the halvings down to 1 by 1, holding the shorter side at 1: 256 by 64 gives 9 levels. A
// request of 0 means the full chain, and a longer request is cut to it.
uint32_t textureLevelCount(uint32_t width, uint32_t height, uint32_t levels) {
  uint32_t full = 1;
  for (uint32_t w = width, h = height; w > 1 || h > 1; w = std::max(1u, w / 2), h = std::max(1u, h / 2)) ++full;
  return levels == 0 ? full : std::min(levels, full);
}

// A size of 0 means up to the end and is replaced by the real size: length 100 and offset 40 give
// 60. Testing the offset first keeps the subtraction from wrapping, and comparing with the
// remainder avoids an overflowing sum.
bool bufferLockRange(uint32_t length, uint32_t offset, uint32_t& size) {
  if (offset > length) return false;
  if (size == 0) size = length - offset;
  return size <= length - offset;
}

HResult checkQueryIssue(uint32_t type, uint32_t flags) {
  if (flags & ~(D3DISSUE_BEGIN | D3DISSUE_END)) return D3DERR_INVALIDCALL;
  // An event query has no beginning, so it takes the end flag and nothing else.
  if (type == D3DQUERYTYPE_EVENT && flags != D3DISSUE_END) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

// Copies the elements including the end marker, which must come within the first
// kMaxVertexElements. After a refusal out may hold the part read so far.
HResult readDeclaration(const VertexElement* elements, std::vector<VertexElement>& out) {
  out.clear();
  if (!elements) return D3DERR_INVALIDCALL;
  for (uint32_t i = 0; i < kMaxVertexElements; ++i) {
    out.push_back(elements[i]);
    // The marker has to be recognised before the range checks, because its own type and stream
    // would fail them.
    if (elements[i] == D3DDECL_END) return D3D_OK;
    if (elements[i].type >= D3DDECLTYPE_UNUSED || elements[i].stream >= kMaxStreams) return D3DERR_INVALIDCALL;
  }
  return D3DERR_INVALIDCALL;  // no end marker where one must be
}

// ---------------------------------------------------------------- copies and fills

HResult checkStretchRect(const SurfaceDesc& src, const Rect* sourceRect, const SurfaceDesc& dst,
                         const Rect* destinationRect, bool sameSurface, uint32_t filter, Rect& sr, Rect& dr) {
  if (sameSurface || src.pool != D3DPOOL_DEFAULT || dst.pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  if (filter != D3DTEXF_NONE && filter != D3DTEXF_POINT && filter != D3DTEXF_LINEAR) return D3DERR_INVALIDCALL;
  const bool depth = isDepthFormat(src.format);
  // Depth copies to depth and colour to colour, with no crossing between them.
  if (depth != isDepthFormat(dst.format)) return D3DERR_INVALIDCALL;
  if (!rectOrWhole(sourceRect, src.width, src.height, sr) || !rectOrWhole(destinationRect, dst.width, dst.height, dr)) {
    return D3DERR_INVALIDCALL;
  }
  // Depth goes over whole, in one format and size, without stretching.
  if (depth && (src.format != dst.format || src.width != dst.width || src.height != dst.height || sourceRect ||
                destinationRect)) {
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

// On success area holds the rectangle to fill, the whole surface when rect is null.
HResult checkColorFill(const SurfaceDesc& s, const Rect* rect, Rect& area) {
  if (s.pool != D3DPOOL_DEFAULT || isDepthFormat(s.format)) return D3DERR_INVALIDCALL;
  return rectOrWhole(rect, s.width, s.height, area) ? D3D_OK : D3DERR_INVALIDCALL;
}

// Depth is tested first, so the present flag has no say over a depth surface. A back buffer needs
// the lockable flag, and other surfaces pass.
bool surfaceLockable(const SurfaceDesc& s, bool backBuffer, uint32_t presentFlags) {
  if (isDepthFormat(s.format)) return s.format == D3DFMT_D16_LOCKABLE;
  if (backBuffer) return (presentFlags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
  return true;
}

// Reading back neither stretches nor converts, so format and size must match exactly and the
// destination must be in system memory.
HResult checkRenderTargetData(const SurfaceDesc& rt, const SurfaceDesc& dst) {
  if (!(rt.usage & D3DUSAGE_RENDERTARGET) || dst.pool != D3DPOOL_SYSTEMMEM || rt.format != dst.format ||
      rt.width != dst.width || rt.height != dst.height) {
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

}  // namespace platform::d3d9
