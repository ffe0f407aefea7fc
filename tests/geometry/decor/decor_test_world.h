#pragma once
// A geometry world for the decorations: one room of the current instance
// whose column records the pillar visuals read, textures made in memory, and
// the contents of a renderer mesh read back.
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/decor/pillar_visual.h"
#include "tests/geometry/support/geometry_world.h"
#include "world/plan/room_plan.h"
#include "world/rooms/room.h"

namespace geometry_testing {

struct VisualDeleter {
  void operator()(geometry::PillarVisual* v) const { v->deleteVisual(1); }
};
using PillarPtr = std::unique_ptr<geometry::PillarVisual, VisualDeleter>;

// Draws bind no shader (there are no shader files here) but note the draw
// mode they were made in; boxes are recorded, not drawn.
struct DecorRenderer : render::D3D9Renderer {
  using D3D9Renderer::D3D9Renderer;
  bool bindDrawShader(render::TextureHandle texture, const float*, const float*, const float*, const float*,
                      const float*) override {
    boundKinds.push_back(drawKind);
    boundTextures.push_back(texture);
    return device != nullptr;
  }
  bool drawBox(const float* lo, const float* hi, const float* colour, const float*, float) override {
    boxes.push_back({lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], colour[0], colour[1], colour[2], colour[3]});
    return true;
  }
  std::vector<int32_t> boundKinds;
  std::vector<render::TextureHandle> boundTextures;
  std::vector<std::vector<float>> boxes;  // min, max, colour
};

class DecorWorld {
 public:
  DecorWorld();
  ~DecorWorld();

  // A texture of that repeat size, dirt atlas of dirtAcross x 1 cells.
  render::TextureHandle texture(float uMeters, float vMeters, int32_t dirtAcross = 1);
  int32_t column(float width, float length, float depth, int32_t style, render::TextureHandle texture);
  // Null when initialisation refused the name or the record.
  PillarPtr visual(const char16_t* name, int32_t columnIndex);
  // The mesh's committed vertices and indices.
  SurfaceData meshData(int32_t meshId) const;
  // The visual's mesh as it draws.
  static world::DrawRange rangeOf(const geometry::PillarVisual& v) {
    return world::DrawRange{0, v.vertexCount, v.firstIndex, v.triangleCount};
  }
  uint32_t renderMeshes() const;

  DecorRenderer& renderer() { return static_cast<DecorRenderer&>(*w.renderer); }

  GeometryWorld w;
  world::Room* room = nullptr;

 private:
  platform::d3d9::VertexShader9* program_ = nullptr;
};

// Draws the Terrain channel has made so far.
uint32_t terrainDrawCount();

}  // namespace geometry_testing
