/*
 * Tiles the top of the box with separate square cells, each written directly as two triangles with
 * six vertices and no lofting. Each cell takes its own random tone, multiplied by the room's strip
 * colour. Cells are visited along x within rows along z, and that order decides which random draw
 * lands on which cell.
 */
#include "geometry/surfaces/fractional_ceiling.h"

#include <cmath>

#include "core/colour.h"
#include "core/random_channels.h"
#include "geometry/surfaces/surface_batch.h"
#include "geometry/surfaces/surface_rows.h"
#include "render/texture_record.h"

namespace geometry {

namespace {

constexpr float kCell = 0.5f;
constexpr float kToneStrength = 0.05f;

}  // namespace

bool buildFractionalCeiling(world::Room& room, uint32_t) {
  world::RoomPlan& plan = room.plan;
  render::TextureRecord* texture = surfaceTexture(plan.ceilingTexture);
  if (!texture) return false;
  const world::BoundingBox& box = plan.box;
  // Two cells a metre, so the factor must stay in step with kCell. A side of 5.3 m gives
  // floor(10.6) = 10 cells and leaves 0.3 m open.
  const int64_t rows = static_cast<int64_t>(std::floor(2.0f * (box.max.z - box.min.z)));
  const int64_t columns = static_cast<int64_t>(std::floor(2.0f * (box.max.x - box.min.x)));

  SurfaceBatch batch(room, kSurfaceMain, room.drawRanges[world::kCeilingRange], false);
  if (!batch.isOpen()) return false;
  plan.ceilingNormal = core::Vector3{0.0f, -1.0f, 0.0f};
  const float normal[3] = {0.0f, -1.0f, 0.0f};
  // The box's top: a room whose floor is not at 0 keeps its ceiling there too.
  const float y = box.max.y;
  render::VertexBatchWriter& writer = batch.writer();
  for (int64_t j = 0; j < rows; ++j) {
    for (int64_t i = 0; i < columns; ++i) {
      // Placed from the cell's index and not by a running sum, so rounding errors don't build up
      // across a long room.
      const float x0 = box.min.x + kCell * static_cast<float>(i), x1 = x0 + kCell;
      const float z0 = box.min.z + kCell * static_cast<float>(j), z1 = z0 + kCell;
      core::Color4 tone;
      render::randomToneColor(texture, core::kRandomTerrain, kToneStrength, tone);
      const uint32_t colour =
          core::packColour(tone.r * plan.stripColor[0], tone.g * plan.stripColor[1], tone.b * plan.stripColor[2], 1.0f);
      // Both triangles wind to face down; a refused vertex drops the rest quietly.
      writer.appendVertex(x0, y, z1, normal, colour, 0.0f, 1.0f);
      writer.appendVertex(x0, y, z0, normal, colour, 0.0f, 0.0f);
      writer.appendVertex(x1, y, z1, normal, colour, 1.0f, 1.0f);
      writer.appendVertex(x0, y, z0, normal, colour, 0.0f, 0.0f);
      writer.appendVertex(x1, y, z0, normal, colour, 1.0f, 0.0f);
      writer.appendVertex(x1, y, z1, normal, colour, 1.0f, 1.0f);
    }
  }
  // The result is dropped on purpose of the contract: once the batch is open, the ceiling counts
  // as built.
  batch.commit();
  return true;
}

}  // namespace geometry
