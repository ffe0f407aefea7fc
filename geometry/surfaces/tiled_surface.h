#pragma once
// One horizontal panel of a room laid as n x n cells of two triangles, six
// vertices a cell and no indices: the tile layer of the flat ceiling, the
// tiled floor and the channel floor. Texture coordinates come from the
// cell's Wang code, a random atlas cell or the world position; atlas cells
// get a random tone and a tilted normal unless the texture forbids tones.
#include <cstdint>

#include "core/math_types.h"
#include "render/vertex_batch_writer.h"
#include "world/rooms/room.h"

namespace render {
struct TextureRecord;
}

namespace geometry {

// Which surface a panel belongs to: its texture, facing and coarseness.
inline constexpr int32_t kTiledCeiling = 1;
inline constexpr int32_t kTiledFloor = 2;
inline constexpr int32_t kTiledChannelFloor = 3;

// Edges of a panel whose corners are darkened (x 0.3 per flag).
inline constexpr uint32_t kShadeX0 = 1;
inline constexpr uint32_t kShadeX1 = 2;
inline constexpr uint32_t kShadeZ0 = 4;
inline constexpr uint32_t kShadeZ1 = 8;

// The texture the surface code draws with; null when the room names none.
render::TextureRecord* tiledSurfaceTexture(const world::Room& room, int32_t surfaceCode);

// The panel spans corner0.x .. corner2.x and corner0.z .. corner1.z at
// corner0's height (the fourth corner is not read). wangCodes, when given,
// holds one code per cell of the whole surface: cell (a, b) of panel (i, j)
// at (n j + b) stride + n i + a. Draws one dirt cell first, then per cell
// what its texture needs from the Terrain channel. False only when the
// writer refused all six vertices of a cell; a room without the surface's
// texture lays nothing and answers true.
bool buildTiledSurface(world::Room& room, const core::Vector3& corner0, const core::Vector3& corner1,
                       const core::Vector3& corner2, const core::Vector3& corner3, const uint32_t* wangCodes, int32_t n,
                       int32_t i, int32_t j, int32_t stride, uint32_t shadeFlags, render::VertexBatchWriter& writer,
                       int32_t surfaceCode);

// The ceiling style "flat": the box's top laid panel by panel, floortilesperpanel
// cells a side, facing down. Without a ceiling texture it builds nothing and
// succeeds; false only when the room gets no geometry batch.
bool buildFlatCeiling(world::Room& room, uint32_t ceilingStyle);

}  // namespace geometry
