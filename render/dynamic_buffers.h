#pragma once
// Device vertex and index buffers handed out as rings. Each keeps a cursor,
// the first element not yet handed out: a lock appends behind it with a
// no-overwrite lock, so the graphics processor can go on reading what was
// handed out before, and starts again at the front with a discard when the
// request no longer fits. A buffer created without dynamic usage (a static
// buffer) locks at its cursor with no such flags.
//
// Also the state of the renderer's text batch, which builds the quads of a
// text's glyphs in the main vertex buffer and draws them with one call.
#include <cstdint>

#include "platform/d3d9/d3d9_interfaces.h"
#include "render/renderer_types.h"

namespace render {

class D3D9Renderer;

struct DynamicVertexBuffer {
  uint8_t dynamic = 0;      // created with dynamic usage: no-overwrite and discard locks are used
  uint8_t discardNext = 1;  // the next lock discards and starts at 0
  uint8_t locked = 0;
  uint8_t stride = 0;     // bytes a vertex
  uint32_t capacity = 0;  // vertices
  uint32_t cursor = 0;
  platform::d3d9::VertexBuffer9* buffer = nullptr;
  platform::d3d9::VertexDeclaration9* declaration = nullptr;  // not held: the renderer owns it

  DynamicVertexBuffer() = default;
  DynamicVertexBuffer(const DynamicVertexBuffer&) = delete;
  DynamicVertexBuffer& operator=(const DynamicVertexBuffer&) = delete;
  ~DynamicVertexBuffer() { release(); }

  // Stores the arguments and creates a device buffer of stride x capacity
  // bytes; on failure the error line and a box, false.
  bool createVertexBuffer(const D3D9Renderer& renderer, uint32_t capacity, uint32_t stride,
                          platform::d3d9::VertexDeclaration9* declaration, platform::d3d9::Device9* device,
                          bool dynamic);
  // Hands out count vertices from *start on; null when the lock fails or the
  // request is larger than the whole buffer.
  void* lockVertices(uint32_t count, uint32_t* start, bool forceDiscard);
  // Advances the cursor by the vertices written; below 0 means capacity.
  bool unlockVertices(int32_t count);
  // Gives the device buffer back: every field as constructed.
  void release();
};

struct DynamicIndexBuffer {
  uint8_t dynamic = 0;
  uint8_t discardNext = 1;
  uint8_t locked = 0;
  uint8_t inUse = 0;      // set for the index buffer of a mesh from its creation
  uint32_t capacity = 0;  // 16-bit indices
  uint32_t cursor = 0;
  platform::d3d9::IndexBuffer9* buffer = nullptr;

  DynamicIndexBuffer() = default;
  DynamicIndexBuffer(const DynamicIndexBuffer&) = delete;
  DynamicIndexBuffer& operator=(const DynamicIndexBuffer&) = delete;
  ~DynamicIndexBuffer() { release(); }

  // A capacity above 65535 creates nothing: the error line and false.
  bool createIndexBuffer(const D3D9Renderer& renderer, uint32_t capacity, platform::d3d9::Device9* device,
                         bool dynamic);
  // A count below 1 hands out the rest of the buffer (capacity - cursor).
  void* lockIndices(int32_t count, uint32_t* start, bool forceDiscard);
  // Sets the cursor to the end position (first index handed out + indices
  // written); below 0 means capacity.
  bool unlockIndices(int32_t end);
  void release();
};

struct TextBatch {
  uint8_t open = 0;
  uint16_t glyphCount = 0;
  uint16_t vertexCount = 0;  // 6 a glyph, twice that with shadow
  int32_t penRect[4] = {};   // where the next glyph goes: its left and top
  int32_t startRect[4] = {};
  int32_t textExtent[4] = {};
  int32_t alignment = 1;
  float textColour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  uint8_t shadow = 0;
  float shadowColour[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  TextureHandle fontTexture = -1;
  uint32_t startVertex = 0xFFFFFFFFu;
  void* vertexWrite = nullptr;  // null when the lock failed
  float baseColour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  uint8_t worldMode = 0;
  float worldPosition[3] = {};
  float glyphHeight = 0.0f;
  float glyphAdvance = 0.0f;
  float worldPen = 0.0f;
};

// Where the player's unit stands, for text in the world that turns toward
// it; false when there is no such unit. The unit table answers once it
// exists; until then there is no unit unless a source is installed.
using PlayerPositionSource = bool (*)(float* position);
void installPlayerPositionSource(PlayerPositionSource source);
bool playerUnitPosition(float* position);

}  // namespace render
