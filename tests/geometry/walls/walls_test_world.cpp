/*
 * Runs the terrain wall builder on fixture rooms and records the panels it hands to the opening
 * builder. The constructor registers a recording callback, which reaches the live world through a
 * file-level pointer because its signature has no room for a context. A test takes a room from
 * room() and passes it to buildWalls(), which empties the records and lets the build refill them.
 * Each panel gets a front or back flag at the same index, and the two filtered getters rely on
 * that pairing. Wall pieces live in a global construction table instead, so they are cleared
 * separately.
 */
#include "tests/geometry/walls/walls_test_world.h"

#include <gtest/gtest.h>

#include "geometry/openings/opening_dispatch.h"
#include "geometry/walls/terrain_walls.h"
#include "tests/geometry/surfaces/tiled_test_world.h"
#include "world/registry/wall_construction.h"

namespace geometry_testing {

namespace {

// One world may be live at a time: constructing another redirects the recording, and destroying
// either one ends it.
WallsWorld* gCurrent = nullptr;

bool recordPanel(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                 const core::Vector3& span, float wallU, render::VertexBatchWriter& writer) {
  if (!gCurrent) return true;
  gCurrent->panels.push_back({opening, placement, span, wallU});
  // Back faces look out of the room: their outward axis points at the box's middle.
  const world::BoundingBox& box = room.plan.box;
  // The sign of a dot product in the xz plane decides the side. In a box 12 wide in x, a panel at
  // x = 0 with third row (1, 0, 0) gives 6, a back face; (-1, 0, 0) gives -6, an inner one.
  const float cx = (box.min.x + box.max.x) / 2 - placement.m[3][0];
  const float cz = (box.min.z + box.max.z) / 2 - placement.m[3][2];
  gCurrent->panelIsBack.push_back(placement.m[2][0] * cx + placement.m[2][2] * cz > 0.0f);
  if (gCurrent->layQuads) {
    // Read before appending, so the indices start at this quad's own first vertex. All four
    // corners share one point, so the quad has counts but no area.
    const uint32_t base = writer.pendingVertexCount();
    for (int i = 0; i < 4; ++i)
      writer.appendVertex(placement.m[3][0], placement.m[3][1], placement.m[3][2], 0, 0, -1, 0xFFFFFFFFu, 0, 0);
    for (uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u}) writer.appendIndex(static_cast<uint16_t>(base + i));
  }
  return true;
}

}  // namespace

WallsWorld::WallsWorld() {
  gCurrent = this;
  geometry::setOpeningBuilder(&recordPanel);
  wallTexture = makeTexture({});
  capTexture = makeTexture({1.0f, 0.5f});
  trimTexture = makeTexture({1.5f, 1.0f});
}

WallsWorld::~WallsWorld() {
  geometry::setOpeningBuilder(nullptr);
  gCurrent = nullptr;
  // The table outlives this object, so pieces left in it would reach the next test.
  world::clearWallConstructionTable();
}

world::Room* WallsWorld::room(const std::string& text) {
  RoomFixture fixture;
  std::string error;
  world::Room* r = parseRoomFixture(text, fixture, error) ? world.addRoom(fixture, error) : nullptr;
  if (!r) {
    ADD_FAILURE() << error;
    return nullptr;
  }
  r->plan.wallTexture = wallTexture;
  r->plan.wallCapTexture = capTexture;
  // Set on every slot, whether or not the text declares a trim there.
  for (uint32_t i = 0; i < world::kTrimBatchSlots; ++i) r->plan.trims[i].texture = trimTexture;
  if (!world.finish(*r, false)) return nullptr;
  return r;
}

bool WallsWorld::buildWalls(world::Room& room) {
  panels.clear();
  panelIsBack.clear();
  return geometry::buildTerrainWalls(room, 0);
}

std::vector<RecordedPanel> WallsWorld::innerPanels() const {
  std::vector<RecordedPanel> out;
  for (size_t i = 0; i < panels.size(); ++i) {
    if (!panelIsBack[i]) out.push_back(panels[i]);
  }
  return out;
}

std::vector<RecordedPanel> WallsWorld::backPanels() const {
  std::vector<RecordedPanel> out;
  for (size_t i = 0; i < panels.size(); ++i) {
    if (panelIsBack[i]) out.push_back(panels[i]);
  }
  return out;
}

void clearWallPieces() {
  world::clearWallConstructionTable();
  world::gWallConstructionTable().loaded = 1;  // walls.txt is not read
}

void addWallPiece(float w, float h, float d) {
  world::WallConstructionTable& table = world::gWallConstructionTable();
  table.loaded = 1;
  auto* piece = new world::WallPiece;
  piece->prepared = 1;
  // Six faces of four corners and two triangles; corners are not shared, since each face has its
  // own normal and u, v.
  piece->vertexCount = 24;
  piece->indexCount = 36;
  piece->vertices = new render::EntityVertex[24];
  piece->indices = new uint16_t[36];
  piece->boxMax[0] = w, piece->boxMax[1] = h, piece->boxMax[2] = d;
  // Faces by axis and side: four corners each, counter-clockwise seen from outside.
  const float size[3] = {w, h, d};
  uint32_t v = 0, k = 0;
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 2; ++side) {
      // Cyclic order makes a cross b point along +axis: for axis 1, a is z and b is x, giving +y.
      const int a = (axis + 1) % 3, b = (axis + 2) % 3;
      const float n = side ? 1.0f : -1.0f;
      for (int c = 0; c < 4; ++c) {
        float p[3];
        p[axis] = side ? size[axis] : 0.0f;
        const int ua = c & 1, ub = (c >> 1) & 1;
        p[a] = ua ? size[a] : 0.0f;
        p[b] = ub ? size[b] : 0.0f;
        float nn[3] = {0, 0, 0};
        nn[axis] = n;
        piece->vertices[v + c] = {
            p[0], p[1], p[2], nn[0], nn[1], nn[2], static_cast<float>(ua), static_cast<float>(ub)};
      }
      // (a, b, axis) is right-handed in index order; flip for the lower side.
      const uint16_t q[6] = {0, 1, 2, 2, 1, 3};
      const uint16_t r[6] = {0, 2, 1, 1, 2, 3};
      for (int i = 0; i < 6; ++i) piece->indices[k++] = static_cast<uint16_t>(v + (side ? q[i] : r[i]));
      v += 4;
    }
  }
  core::appendToPtrArray(table.entries[0].standard, piece);
}

}  // namespace geometry_testing
