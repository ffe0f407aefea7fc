#pragma once
// A room to build single openings in: a geometry world with a wall texture
// made in memory, writers over plain arrays for the wall and for the three
// arch trims, and trim profiles the tests choose.
#include <cstdint>
#include <string>
#include <vector>

#include "core/math_types.h"
#include "geometry/openings/opening_frame.h"
#include "render/vertex_batch_writer.h"
#include "render/vertex_formats.h"
#include "tests/geometry/support/geometry_world.h"
#include "tests/geometry/support/mesh_check.h"
#include "world/rooms/room.h"

namespace geometry_testing {

// A writer over arrays of its own, as an open batch of a slot.
struct TestBatch {
  explicit TestBatch(uint32_t vertexCapacity = 60000, uint32_t indexCapacity = 64535);
  TestBatch(const TestBatch&) = delete;
  TestBatch& operator=(const TestBatch&) = delete;

  uint32_t vertexCount() const { return writer.pendingVertices; }
  uint32_t indexCount() const { return writer.pendingIndices; }
  // What was appended, and the range over all of it.
  SurfaceData data() const;
  world::DrawRange range() const;

  std::vector<render::LitVertex> vertices;
  std::vector<uint16_t> indices;
  render::VertexBatchWriter writer;
};

// The arch family's square cross-section of a trim of height h, depth d and
// width w: eight points with their normals and length parameters.
geometry::TrimProfile squareArchProfile(float h, float d, float w);

// Profiles the source hands out by placement (1 to 6); a count of 0 has none.
extern geometry::TrimProfile gTestProfiles[world::kTrimBatchSlots];
bool testProfileSource(const world::Room& room, uint32_t placement, geometry::TrimProfile& out);

// A room 6 wide, 4 high and 8 deep under a flat ceiling, its walls of 2 m
// panels, with a wall texture of 2 x 2 m, the strip colour white, and the
// trims archvertical, archhorizontal and archthreshold given a texture, a
// writer and the square profile.
struct OpeningWorld {
  OpeningWorld();
  ~OpeningWorld();

  // An opening in a 2 m slot of a 3 m panel: 1 wide, 1.9 high, 0.25 deep,
  // on the floor, six row and loft segments, through the wall, trims unset.
  static world::WallOpening doorway(int32_t topKind);
  // Sets all four sizes of the opening's trim.
  static void setTrim(world::WallOpening& opening, uint32_t which, float s0, float s1, float s2, float s3 = -1.0f);

  GeometryWorld w;
  world::Room& room;
  TestBatch wall;
  TestBatch trims[3];  // archvertical, archhorizontal, archthreshold
  // The local frame is room space: x along the wall, z away from the room.
  core::Matrix placement{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  core::Vector3 span{2.0f, 3.0f, 0.0f};
};

using OpeningBuilderCall = bool (*)(world::Room&, world::WallOpening&, const core::Matrix&, const core::Vector3&, float,
                                    render::VertexBatchWriter&);

// Builds the opening twice from the same Terrain state under a turned
// placement: the wall batch and the batches named in trimBatches (bits 1
// archvertical, 2 archhorizontal) are not empty and come out byte for byte
// the same.
void expectSameRebuilds(OpeningWorld& o, OpeningBuilderCall build, const world::WallOpening& opening,
                        uint32_t trimBatches);
// A writer of 100 vertices refuses the opening; without a wall texture it
// fails with no Terrain draw and nothing in the wall or arch trim batches.
void expectFailures(OpeningWorld& o, OpeningBuilderCall build, const world::WallOpening& opening);

// Distances along the ray to each triangle it meets, sorted, hits at one
// point counted once.
std::vector<double> rayHits(const MeshCheck& check, const Ray& ray);

// The vertices and indices of one loft between rows of last + 1 entries in
// the given number of steps.
inline uint32_t loftVertices(uint32_t last, uint32_t steps) { return (last + 1) * (steps + 1); }
inline uint32_t loftIndices(uint32_t last, uint32_t steps) { return 6 * last * steps; }

}  // namespace geometry_testing
