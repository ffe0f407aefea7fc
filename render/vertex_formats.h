#pragma once
// The four vertex layouts the renderer draws and the declarations that
// describe them to the device. The records are written straight into locked
// vertex buffers, so their layouts are fixed: little-endian 32-bit fields,
// a colour as 0xAARRGGBB, stream 0 only.
#include <cstddef>
#include <cstdint>

#include "platform/d3d9/d3d9_types.h"

namespace render {

// The renderer's general vertex: lines, boxes, screen quads, glyphs, rooms.
struct LitVertex {
  float x, y, z;
  float nx, ny, nz;
  uint32_t colour;
  float u, v;
};

// Model meshes without vertex colour.
struct EntityVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};

// Billboards and particles.
struct ColorVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

// Quads whose corners the vertex program expands by the second coordinates.
struct DualUvVertex {
  float x, y, z;
  float nx, ny, nz;
  uint32_t colour;
  float u, v;
  float cornerU, cornerV;
};

static_assert(sizeof(LitVertex) == 36 && offsetof(LitVertex, colour) == 24 && offsetof(LitVertex, u) == 28);
static_assert(sizeof(EntityVertex) == 32 && offsetof(EntityVertex, u) == 24);
static_assert(sizeof(ColorVertex) == 24 && offsetof(ColorVertex, colour) == 12 && offsetof(ColorVertex, u) == 16);
static_assert(sizeof(DualUvVertex) == 44 && offsetof(DualUvVertex, colour) == 24 &&
              offsetof(DualUvVertex, cornerU) == 36);

namespace vertex_elements {
using platform::d3d9::VertexElement;
namespace d = platform::d3d9;

inline constexpr VertexElement kLit[] = {
    {0, 0, d::D3DDECLTYPE_FLOAT3, d::D3DDECLMETHOD_DEFAULT, d::D3DDECLUSAGE_POSITION, 0},
    {0, 12, d::D3DDECLTYPE_FLOAT3, d::D3DDECLMETHOD_DEFAULT, d::D3DDECLUSAGE_NORMAL, 0},
    {0, 24, d::D3DDECLTYPE_D3DCOLOR, d::D3DDECLMETHOD_DEFAULT, d::D3DDECLUSAGE_COLOR, 0},
    {0, 28, d::D3DDECLTYPE_FLOAT2, d::D3DDECLMETHOD_DEFAULT, d::D3DDECLUSAGE_TEXCOORD, 0},
    d::D3DDECL_END,
};
inline constexpr VertexElement kEntity[] = {
    {0, 0, d::D3DDECLTYPE_FLOAT3, d::D3DDECLMETHOD_DEFAULT, d::D3DDECLUSAGE_POSITION, 0},
    {0, 12, d::D3DDECLTYPE_FLOAT3, d::D3DDECLMETHOD_DEFAULT, d::D3DDECLUSAGE_NORMAL, 0},
    {0, 24, d::D3DDECLTYPE_FLOAT2, d::D3DDECLMETHOD_DEFAULT, d::D3DDECLUSAGE_TEXCOORD, 0},
    d::D3DDECL_END,
};
inline constexpr VertexElement kColor[] = {
    {0, 0, d::D3DDECLTYPE_FLOAT3, d::D3DDECLMETHOD_DEFAULT, d::D3DDECLUSAGE_POSITION, 0},
    {0, 12, d::D3DDECLTYPE_D3DCOLOR, d::D3DDECLMETHOD_DEFAULT, d::D3DDECLUSAGE_COLOR, 0},
    {0, 16, d::D3DDECLTYPE_FLOAT2, d::D3DDECLMETHOD_DEFAULT, d::D3DDECLUSAGE_TEXCOORD, 0},
    d::D3DDECL_END,
};
inline constexpr VertexElement kDualUv[] = {
    {0, 0, d::D3DDECLTYPE_FLOAT3, d::D3DDECLMETHOD_DEFAULT, d::D3DDECLUSAGE_POSITION, 0},
    {0, 12, d::D3DDECLTYPE_FLOAT3, d::D3DDECLMETHOD_DEFAULT, d::D3DDECLUSAGE_NORMAL, 0},
    {0, 24, d::D3DDECLTYPE_D3DCOLOR, d::D3DDECLMETHOD_DEFAULT, d::D3DDECLUSAGE_COLOR, 0},
    {0, 28, d::D3DDECLTYPE_FLOAT2, d::D3DDECLMETHOD_DEFAULT, d::D3DDECLUSAGE_TEXCOORD, 0},
    {0, 36, d::D3DDECLTYPE_FLOAT2, d::D3DDECLMETHOD_DEFAULT, d::D3DDECLUSAGE_TEXCOORD, 1},
    d::D3DDECL_END,
};
}  // namespace vertex_elements

// Strides of the layouts, as the buffers are created with them.
constexpr uint32_t kLitVertexStride = sizeof(LitVertex);
constexpr uint32_t kEntityVertexStride = sizeof(EntityVertex);
constexpr uint32_t kColorVertexStride = sizeof(ColorVertex);
constexpr uint32_t kDualUvVertexStride = sizeof(DualUvVertex);

}  // namespace render
