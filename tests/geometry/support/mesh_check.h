#pragma once
// Checks over one draw range of a slot's surface kind, each answering the
// faults it finds (empty when the property holds), so a test prints them.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/geometry/support/geometry_world.h"
#include "world/plan/room_plan.h"

namespace geometry_testing {

struct Bounds {
  float min[3] = {0.0f, 0.0f, 0.0f};
  float max[3] = {0.0f, 0.0f, 0.0f};
  bool empty = true;
};

struct Ray {
  float origin[3];
  float direction[3];
};

class MeshCheck {
 public:
  // The range as the room draws it: indexed from its first index with its
  // first vertex as base, or, with a first index of -1, vertex count / 3
  // triangles from its first vertex.
  MeshCheck(const SurfaceData& data, const world::DrawRange& range);

  // The range lies inside what the kind holds.
  std::vector<std::string> rangeInBuffers() const;
  // Every position, normal and texture coordinate is a finite number.
  std::vector<std::string> finiteValues() const;
  // Every index addresses a vertex of the range.
  std::vector<std::string> indicesInBatch() const;
  // (b - a) x (c - a) of each triangle points along its vertices' mean
  // normal; triangles of no area are left out.
  std::vector<std::string> windingAgainstNormals() const;
  std::vector<std::string> unitNormals(float tolerance = 1e-4f) const;
  // Each ray meets the surface exactly once (hits at one point count once).
  std::vector<std::string> rayCoverage(const std::vector<Ray>& rays) const;
  // Every position within the box grown by margin.
  std::vector<std::string> withinBox(const float box[6], float margin) const;

  // Faults of all the checks that hold for every surface.
  std::vector<std::string> basicFaults() const;

  Bounds bounds() const;
  uint32_t triangleCount() const { return static_cast<uint32_t>(triangles_.size() / 3); }
  // The triangle's corners, and where they sit in the kind's vertices.
  const render::LitVertex& corner(uint32_t triangle, int k) const;
  uint32_t cornerIndex(uint32_t triangle, int k) const { return triangles_[3 * triangle + static_cast<uint32_t>(k)]; }

  // Vertical rays down through the centres of an nx x nz grid over the box.
  static std::vector<Ray> downwardGrid(const float box[6], int nx, int nz);

 private:
  const SurfaceData& data_;
  world::DrawRange range_;
  std::vector<uint32_t> triangles_;  // absolute vertex indices, three a triangle (only those in the buffers)
  std::vector<std::string> shape_;   // faults found while reading the triangles
};

// Whether the range's vertices and (batch-relative) indices are the same bytes.
bool sameRangeBytes(const SurfaceData& a, const world::DrawRange& ra, const SurfaceData& b, const world::DrawRange& rb);

// The Terrain state after n draws from state (a copy of the game's channels).
uint32_t terrainStateAfter(uint32_t state, uint32_t n);
// How many Terrain draws lead from one state to another; -1 beyond limit.
int64_t terrainDrawsBetween(uint32_t from, uint32_t to, uint32_t limit = 1000000);

}  // namespace geometry_testing
