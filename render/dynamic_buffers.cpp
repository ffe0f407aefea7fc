/*
 * Hands out stretches of one vertex or index buffer as a ring, and batches text into the main
 * vertex ring. A lock gives memory at the cursor, the unlock moves the cursor past what was used,
 * and a request that no longer fits starts again at the front. A text batch runs in a fixed order:
 * beginTextBatch reserves vertices for the expected glyphs, appendTextGlyphs fills them, and
 * drawTextBatch returns the unused ones and draws. The renderer's textBatch carries the pen,
 * colours and lock between these calls, so only one batch can be open at a time.
 */
#include "render/dynamic_buffers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/colour.h"
#include "core/error_report.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/d3d9_renderer.h"
#include "render/d3d_error_log.h"
#include "render/glyph_record.h"
#include "render/vertex_formats.h"

namespace render {

using namespace platform::d3d9;
namespace d3dx = platform::d3dx;

namespace {

constexpr uint32_t kMaxIndexCapacity = 65535;

// Direct3D 9 allows the discard and no-overwrite locks only on buffers created as dynamic.
// Write-only means that locked memory must not be read back.
uint32_t creationUsage(const D3D9Renderer& renderer, bool dynamic) {
  return D3DUSAGE_WRITEONLY | (dynamic ? D3DUSAGE_DYNAMIC : 0u) |
         (renderer.softwareVertexProcessing ? D3DUSAGE_SOFTWAREPROCESSING : 0u);
}

// Software vertex processing reads the vertices on the CPU, so they stay in system memory. Default
// pool buffers must be released before a device reset.
uint32_t creationPool(const D3D9Renderer& renderer) {
  return renderer.softwareVertexProcessing ? D3DPOOL_SYSTEMMEM : D3DPOOL_DEFAULT;
}

// The lock flags of a ring lock, and where it starts: behind the cursor with
// no-overwrite, or at the front with a discard when the request does not fit
// or the buffer asks for one. Static buffers never take either flag.
template <class Buffer>
uint32_t ringLockFlags(Buffer& b, uint32_t count, bool forceDiscard) {
  uint32_t flags = D3DLOCK_NOSYSLOCK;
  bool discard = false;
  // The sum is made in 64 bits so that it cannot wrap. With a capacity of 1000 and the cursor at
  // 900, 100 more still fit, while 200 start over at 0. This test comes first, so a full static
  // buffer also rewinds, only without the discard flag.
  if (static_cast<uint64_t>(b.cursor) + count > b.capacity) {
    discard = true;
  } else if (!b.dynamic) {
  } else if (forceDiscard || b.discardNext) {
    discard = true;
  } else {
    flags |= D3DLOCK_NOOVERWRITE;
  }
  // The request for a discard holds for one lock, whichever branch was taken.
  b.discardNext = 0;
  if (discard) {
    b.cursor = 0;
    if (b.dynamic) flags |= D3DLOCK_DISCARD;
  }
  return flags;
}

// Stays null until installPlayerPositionSource is called, and playerUnitPosition answers false
// till then.
PlayerPositionSource gPlayerPositionSource = nullptr;

}  // namespace

// ---------------------------------------------------------------- vertex buffer

bool DynamicVertexBuffer::createVertexBuffer(const D3D9Renderer& renderer, uint32_t vertexCapacity,
                                             uint32_t vertexStride, VertexDeclaration9* vertexDeclaration,
                                             Device9* device, bool dynamicUsage) {
  // Drops any earlier buffer and clears the fields, so the same object can be created again.
  release();
  // The stride is stored in a byte, which limits it to 255.
  if (!device || vertexStride == 0 || vertexStride > 0xFF) {
    logD3dFailure(D3dCallSite::BufferWithoutDevice);
    return false;
  }
  capacity = vertexCapacity;
  stride = static_cast<uint8_t>(vertexStride);
  // The declaration is only borrowed: release() forgets the pointer without releasing it.
  declaration = vertexDeclaration;
  dynamic = dynamicUsage ? 1 : 0;
  // Multiplied in 64 bits so that an oversized request is caught, not wrapped: 20,000,000 vertices
  // of 255 bytes are about 5.1 billion, beyond 32 bits, and fail without asking the device.
  const uint64_t bytes = static_cast<uint64_t>(vertexStride) * vertexCapacity;
  const HResult r = bytes > 0xFFFFFFFFu ? D3DERR_INVALIDCALL
                                        : device->createVertexBuffer(static_cast<uint32_t>(bytes),
                                                                     creationUsage(renderer, dynamicUsage), 0,
                                                                     creationPool(renderer), &buffer, nullptr);
  if (FAILED(r)) {
    buffer = nullptr;
    logD3dError(D3dCallSite::CreateVertexBuffer, r);
    core::showDxErrorBox(r, u"Error - CreateVB failed");
    return false;
  }
  return true;
}

// Reserves count vertices and returns memory to write them to. The start is a vertex number, not a
// byte offset, ready to be used as a draw's first vertex. A successful lock must be followed by
// unlockVertices.
void* DynamicVertexBuffer::lockVertices(uint32_t count, uint32_t* start, bool forceDiscard) {
  if (!buffer) {
    logD3dFailure(D3dCallSite::BufferWithoutDevice);
    return nullptr;
  }
  // More than the whole ring is never handed out.
  if (count > capacity) {
    logD3dFailure(D3dCallSite::LockLargerThanVertexBuffer);
    return nullptr;
  }
  const uint32_t flags = ringLockFlags(*this, count, forceDiscard);
  // Read only after ringLockFlags, which may have moved the cursor back to 0.
  if (start) *start = cursor;
  void* data = nullptr;
  if (const HResult r = buffer->lock(cursor * stride, count * stride, &data, flags); FAILED(r)) {
    logD3dError(D3dCallSite::LockVertices, r);
    return nullptr;
  }
  locked = 1;
  return data;
}

// Takes the number of vertices really written, which may be fewer than were locked: a lock of 60
// at 100, unlocked with 24, puts the cursor at 124. A negative count marks the ring as full, so
// the next lock of any vertices starts at the front.
bool DynamicVertexBuffer::unlockVertices(int32_t count) {
  if (!locked || !buffer) return false;
  cursor += count < 0 ? capacity : static_cast<uint32_t>(count);
  locked = 0;
  if (const HResult r = buffer->unlock(); FAILED(r)) {
    logD3dError(D3dCallSite::UnlockVertices, r);
    return false;
  }
  return true;
}

void DynamicVertexBuffer::release() {
  if (buffer) buffer->release();
  buffer = nullptr;
  declaration = nullptr;
  dynamic = locked = stride = 0;
  // The first lock of a new dynamic buffer is to discard.
  discardNext = 1;
  capacity = cursor = 0;
}

// ---------------------------------------------------------------- index buffer

bool DynamicIndexBuffer::createIndexBuffer(const D3D9Renderer& renderer, uint32_t indexCapacity, Device9* device,
                                           bool dynamicUsage) {
  // A buffer made before goes first; whether a mesh uses it stays.
  if (buffer) buffer->release();
  buffer = nullptr;
  dynamic = locked = 0;
  discardNext = 1;
  capacity = cursor = 0;
  // Sixteen-bit indices: a larger buffer is refused, not silently left out.
  if (indexCapacity > kMaxIndexCapacity) {
    logD3dFailure(D3dCallSite::IndexCapacityTooLarge);
    return false;
  }
  if (!device) {
    logD3dFailure(D3dCallSite::BufferWithoutDevice);
    return false;
  }
  // Capacity is set only after the checks, so a refused buffer keeps 0.
  capacity = indexCapacity;
  dynamic = dynamicUsage ? 1 : 0;
  // Each index takes two bytes, so the largest buffer is 65535 * 2 = 131070 bytes.
  const HResult r = device->createIndexBuffer(indexCapacity * 2, creationUsage(renderer, dynamicUsage), D3DFMT_INDEX16,
                                              creationPool(renderer), &buffer, nullptr);
  if (FAILED(r)) {
    buffer = nullptr;
    logD3dError(D3dCallSite::CreateIndexBuffer, r);
    core::showDxErrorBox(r, u"Error - CreateIB failed");
    return false;
  }
  return true;
}

// Unlike lockVertices, this refuses a second lock while one is held.
void* DynamicIndexBuffer::lockIndices(int32_t count, uint32_t* start, bool forceDiscard) {
  if (!buffer || locked) return nullptr;
  // A count below 1 asks for all that is left: with a capacity of 1000 and the cursor at 400 that
  // is 600.
  const uint32_t wanted = count < 1 ? (cursor < capacity ? capacity - cursor : 0) : static_cast<uint32_t>(count);
  if (wanted > capacity) {
    logD3dFailure(D3dCallSite::LockLargerThanIndexBuffer);
    return nullptr;
  }
  const uint32_t flags = ringLockFlags(*this, wanted, forceDiscard);
  if (start) *start = cursor;
  void* data = nullptr;
  if (const HResult r = buffer->lock(cursor * 2, wanted * 2, &data, flags); FAILED(r)) {
    logD3dError(D3dCallSite::LockIndices, r);
    return nullptr;
  }
  locked = 1;
  return data;
}

// Takes the end position in the buffer, not a number of indices as unlockVertices does. After 36
// indices written at 100 the caller passes 136. A negative end marks the buffer as full.
bool DynamicIndexBuffer::unlockIndices(int32_t end) {
  if (!locked || !buffer) return false;
  cursor = end < 0 ? capacity : static_cast<uint32_t>(end);
  locked = 0;
  if (const HResult r = buffer->unlock(); FAILED(r)) {
    logD3dError(D3dCallSite::UnlockIndices, r);
    return false;
  }
  return true;
}

// Also clears inUse, which createIndexBuffer leaves alone.
void DynamicIndexBuffer::release() {
  if (buffer) buffer->release();
  buffer = nullptr;
  dynamic = locked = inUse = 0;
  discardNext = 1;
  capacity = cursor = 0;
}

// ---------------------------------------------------------------- player position

void installPlayerPositionSource(PlayerPositionSource source) { gPlayerPositionSource = source; }

// False means there is no source or that the source had no position; position is then not to be
// used.
bool playerUnitPosition(float* position) { return gPlayerPositionSource && gPlayerPositionSource(position); }

// ---------------------------------------------------------------- text batch

namespace {

constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Glyph quads go to clip space by the configured size, not the back buffer's.
float clipX(float x) { return pixelToClipX(x); }
float clipY(float y) { return pixelToClipY(y); }

uint32_t packed(const float* c) { return core::packColour(c[0], c[1], c[2], c[3]); }

// Two triangles of a triangle list over the quad (x0, y0) - (x1, y1).
void writeGlyphQuad(LitVertex* v, float x0, float y0, float x1, float y1, uint32_t colour, const GlyphRecord& g) {
  // The corners (x1, y0) and (x0, y1) appear in both triangles because the list is drawn without
  // indices.
  const float corners[6][4] = {{x0, y0, g.uLeft, g.vTop},    {x1, y0, g.uRight, g.vTop}, {x0, y1, g.uLeft, g.vBottom},
                               {x0, y1, g.uLeft, g.vBottom}, {x1, y0, g.uRight, g.vTop}, {x1, y1, g.uRight, g.vBottom}};
  for (const auto& c : corners) *v++ = LitVertex{c[0], c[1], 0.0f, 0.0f, 0.0f, 0.0f, colour, c[2], c[3]};
}

// A shadowed glyph takes two quads. Reserving, writing and trimming must agree on this number.
uint32_t verticesPerGlyph(const TextBatch& b) { return b.shadow ? 12u : 6u; }

// Steps 5 to 7 of drawing a batch: the reserved vertices beyond those
// written go back, then one draw unless drawing was refused.
void finishTextBatch(D3D9Renderer& r, bool draw) {
  TextBatch& b = r.textBatch;
  if (!b.vertexWrite) return;  // the lock failed: nothing to give back or draw
  // Cleared first, so a second call for the same batch finds nothing to do.
  b.vertexWrite = nullptr;
  // The unlock stands first in the condition so that it happens even when nothing will be drawn;
  // the buffer must not stay locked, nor be locked during a draw.
  if (!r.mainVertexBuffer.unlockVertices(b.vertexCount) || !draw || b.vertexCount == 0 || !r.device) return;
  if (const HResult e = r.device->setVertexDeclaration(r.mainVertexBuffer.declaration); FAILED(e)) {
    logD3dError(D3dCallSite::TextBatchDeclaration, e);
    return;
  }
  if (const HResult e = r.device->setStreamSource(0, r.mainVertexBuffer.buffer, 0, r.mainVertexBuffer.stride);
      FAILED(e)) {
    logD3dError(D3dCallSite::TextBatchStream, e);
    return;
  }
  // Text is always drawn filled.
  const bool wireframe = r.wireframe != 0;
  if (wireframe) r.setWireframe(false);
  // The start vertex is the one the lock returned. One shadowed glyph has 12 vertices and makes 4
  // triangles.
  if (const HResult e = r.device->drawPrimitive(D3DPT_TRIANGLELIST, b.startVertex, b.vertexCount / 3u); FAILED(e)) {
    logD3dError(D3dCallSite::TextBatchDraw, e);
  }
  if (wireframe) r.setWireframe(true);
}

// World-mode text turns about the vertical axis toward the player's unit.
void drawWorldTextBatch(D3D9Renderer& r) {
  TextBatch& b = r.textBatch;
  float unit[3] = {};
  if (!playerUnitPosition(unit)) {
    logD3dFailure(D3dCallSite::TextBatchNoPlayerUnit);
    finishTextBatch(r, false);  // the lock is given back all the same
    return;
  }
  const float dx = b.worldPosition[0] - unit[0];
  const float dz = b.worldPosition[2] - unit[2];
  // Text right at the unit has no direction: it keeps the unturned one.
  const float a = dx == 0.0f && dz == 0.0f ? 0.0f : std::atan(dz / dx);
  const float halfPi = std::numbers::pi_v<float> / 2.0f;
  // The arctangent covers only half a turn, so the sign of dx picks the half. A dx and dz of 1
  // give pi/2 - pi/4 = pi/4; a dx of -1 with a dz of 1 gives pi/4 - pi/2 = -pi/4.
  const float angle = dx > 0.0f ? halfPi - a : -a - halfPi;
  d3dx::Matrix rotation, translation, world;
  d3dx::matrixRotationY(&rotation, angle);
  d3dx::matrixTranslation(&translation, b.worldPosition[0], b.worldPosition[1], b.worldPosition[2]);
  // Rotation comes before translation, so the text turns about its own origin and is then moved
  // into place.
  d3dx::matrixMultiply(&world, &rotation, &translation);
  // Must be set before bindDrawShader, which selects the text binding by it.
  r.drawKind = 6;
  const bool bound = r.bindDrawShader(b.fontTexture, &world.m[0][0], &r.viewMatrix.m[0][0], &r.projectionMatrix.m[0][0],
                                      kWhite, kWhite);
  // Called whether or not the binding worked, because the vertex lock has to be returned either
  // way.
  finishTextBatch(r, bound);
  r.drawKind = -1;
}

}  // namespace

// Works out where the pen starts, records the colours and reserves the vertices. Null pointers
// stand for zeros. The lock stays held until drawTextBatch, so nothing else can use the main
// vertex buffer in between.
void D3D9Renderer::beginTextBatch(uint32_t glyphCount, const int32_t* rect, int32_t alignment, const float* colour,
                                  bool shadow, const float* shadowColour, TextureHandle fontTexture,
                                  const int32_t* textRect, const float* worldPosition, float glyphHeight,
                                  float glyphAdvance) {
  TextBatch& b = textBatch;
  // A begin inside an open batch is ignored, and the first batch goes on unchanged.
  if (b.open) return;
  static constexpr int32_t kNoRect[4] = {};
  static constexpr float kNoColour[4] = {};
  static constexpr float kNoPosition[3] = {};
  if (!rect) rect = kNoRect;
  if (!textRect) textRect = kNoRect;
  if (!colour) colour = kNoColour;
  if (!shadowColour) shadowColour = kNoColour;
  if (!worldPosition) worldPosition = kNoPosition;

  // Halvings round toward minus infinity.
  const int32_t textWidth = textRect[2] - textRect[0];
  // Alignment 3 centres the text both ways. A text of 51 by 20 in a rectangle of 200 by 100 at the
  // origin has half sizes 25 and 10, so the pen runs from (75, 40) to (125, 60).
  if (alignment == 3) {
    const int32_t cx = rect[0] + ((rect[2] - rect[0]) >> 1);
    const int32_t cy = rect[1] + ((rect[3] - rect[1]) >> 1);
    const int32_t hw = textWidth >> 1;
    const int32_t hh = (textRect[3] - textRect[1]) >> 1;
    b.penRect[0] = cx - hw;
    b.penRect[1] = cy - hh;
    b.penRect[2] = cx + hw;
    b.penRect[3] = cy + hh;
  } else {
    std::copy(rect, rect + 4, b.penRect);
    // Alignment 2 ends the text at the right edge: a right edge of 200 and a width of 50 start the
    // pen at 150. Other values start at the left edge.
    if (alignment == 2) b.penRect[0] = rect[2] - textWidth;
  }
  // Kept so that resetTextBatch and advanceTextBatch can return to the start of a line.
  std::copy(b.penRect, b.penRect + 4, b.startRect);

  const uint64_t vertices = static_cast<uint64_t>(glyphCount) * (shadow ? 12u : 6u);
  b.glyphCount = static_cast<uint16_t>(std::min<uint32_t>(glyphCount, 0xFFFFu));
  b.open = 1;
  b.vertexCount = static_cast<uint16_t>(std::min<uint64_t>(vertices, 0xFFFFu));
  std::copy(textRect, textRect + 4, b.textExtent);
  b.alignment = alignment;

  // A colour set by markup outlives the batch and stays until popTextColor, which falls back to
  // the base colour stored next.
  if (!markupColourActive) std::copy(colour, colour + 4, b.textColour);
  std::copy(colour, colour + 4, b.baseColour);
  b.shadow = shadow ? 1 : 0;
  std::copy(shadowColour, shadowColour + 4, b.shadowColour);
  b.fontTexture = fontTexture;

  // A glyph height above this tiny threshold selects world mode, where glyph sizes are in world
  // units; zero or less means screen pixels.
  if (glyphHeight >= 1.1920929e-7f) {
    b.worldMode = 1;
    std::copy(worldPosition, worldPosition + 3, b.worldPosition);
    b.glyphHeight = glyphHeight;
    b.glyphAdvance = glyphAdvance;
    b.worldPen = 0.0f;
  } else {
    b.worldMode = 0;
  }
  // A text whose vertices the 16-bit count cannot name is larger than any
  // ring: it is refused like any lock larger than the buffer.
  if (vertices > 0xFFFFu) {
    logD3dFailure(D3dCallSite::LockLargerThanVertexBuffer);
    b.vertexWrite = nullptr;
    return;
  }
  b.vertexWrite = mainVertexBuffer.lockVertices(b.vertexCount, &b.startVertex, false);
}

// The index selects the vertices, while the pen moves with each accepted call, so glyphs must be
// appended in reading order, counting up from 0. A refused glyph does not move the pen.
void D3D9Renderer::appendTextGlyphs(const GlyphRecord& glyph, uint32_t index) {
  TextBatch& b = textBatch;
  // An index beyond the glyphs reserved would write past the lock.
  if (!b.open || !b.vertexWrite || (static_cast<uint64_t>(index) + 1) * verticesPerGlyph(b) > b.vertexCount) return;
  // With shadows, glyph 2 starts at vertex 24; without them, at vertex 12.
  LitVertex* v = static_cast<LitVertex*>(b.vertexWrite) + static_cast<size_t>(index) * verticesPerGlyph(b);
  const float left = static_cast<float>(b.penRect[0]);
  const float top = static_cast<float>(b.penRect[1]);
  const float width = static_cast<float>(glyph.width);
  const float height = static_cast<float>(glyph.height);
  // The shadow takes the first six vertices, so it is drawn before its glyph and lies beneath it,
  // one pixel to the right and down.
  if (b.shadow) {
    // The shadow is placed in pixels in both modes.
    writeGlyphQuad(v, clipX(left + 1.0f), clipY(top + 1.0f), clipX(left + 1.0f + width), clipY(top + 1.0f + height),
                   packed(b.shadowColour), glyph);
    v += 6;
  }
  if (b.worldMode) {
    // In world mode each glyph has the same width, glyphAdvance, and stands on height 0 with its
    // top at glyphHeight.
    writeGlyphQuad(v, b.worldPen, b.glyphHeight, b.worldPen + b.glyphAdvance, 0.0f, packed(b.textColour), glyph);
    b.worldPen += b.glyphAdvance;
  } else {
    writeGlyphQuad(v, clipX(left), clipY(top), clipX(left + width), clipY(top + height), packed(b.textColour), glyph);
  }
  // One pixel is left between glyphs. Both sides move, so the pen rectangle keeps its width. The
  // shadow needs this pen in world mode too.
  b.penRect[0] += glyph.width + 1;
  b.penRect[2] += glyph.width + 1;
}

// Closes the batch and draws it. The argument is the number of glyphs appended, which may be
// smaller than the number reserved.
void D3D9Renderer::drawTextBatch(uint32_t glyphsAppended) {
  TextBatch& b = textBatch;
  if (!b.open) return;
  // Closed before anything can fail, so the next beginTextBatch is accepted in any case.
  b.open = 0;
  // With 10 plain glyphs reserved and 7 appended, the count falls from 60 to 42 vertices, and the
  // other 18 return to the ring at the unlock. A larger number leaves the reservation as it is.
  if (glyphsAppended < b.glyphCount) {
    b.glyphCount = static_cast<uint16_t>(glyphsAppended);
    b.vertexCount = static_cast<uint16_t>(glyphsAppended * verticesPerGlyph(b));
  }
  if (b.worldMode) {
    drawWorldTextBatch(*this);
    return;
  }
  // Screen glyphs were already converted to clip space when appended, so all three matrices are
  // the identity.
  d3dx::Matrix identity;
  d3dx::matrixIdentity(&identity);
  drawKind = 6;
  const bool bound =
      bindDrawShader(b.fontTexture, &identity.m[0][0], &identity.m[0][0], &identity.m[0][0], kWhite, kWhite);
  finishTextBatch(*this, bound);
  // Put back to -1 so that the text kind does not carry over to the next draw.
  drawKind = -1;
}

// Moves only the pen; glyphs already written stay in the batch.
void D3D9Renderer::resetTextBatch() { std::copy(textBatch.startRect, textBatch.startRect + 4, textBatch.penRect); }

// Starts a new line dy pixels lower, back at the first line's left edge. startRect is not changed,
// so resetTextBatch still returns to the first line.
void D3D9Renderer::advanceTextBatch(int32_t dy) {
  TextBatch& b = textBatch;
  b.penRect[1] += dy;
  b.penRect[3] += dy;
  b.penRect[0] = b.startRect[0];
  b.penRect[2] = b.startRect[2];
}

// Changes red, green and blue but keeps the alpha. There is no stack: a second push replaces the
// first, and popTextColor returns to the batch's base colour.
void D3D9Renderer::pushTextColor(float red, float green, float blue) {
  textBatch.textColour[0] = red;
  textBatch.textColour[1] = green;
  textBatch.textColour[2] = blue;
  markupColourActive = 1;
}

// Null keeps the current colour but still marks it as set by markup, so the next beginTextBatch
// will not replace it.
void D3D9Renderer::setTextColor(const float* colour) {
  if (colour) std::copy(colour, colour + 4, textBatch.textColour);
  markupColourActive = 1;
}

void D3D9Renderer::popTextColor() {
  markupColourActive = 0;
  std::copy(textBatch.baseColour, textBatch.baseColour + 4, textBatch.textColour);
}

}  // namespace render
