#pragma once
// One flat sheet over the room box at a height, facing up or down: the
// default floor and the bevel ceiling. Its edges run along z at the box's
// two x sides and it is lofted across x, its texture stretched to whole
// repeats both ways, shaded at every edge, with one dirt-cell draw on
// Terrain.
#include <cstdint>

#include "core/math_types.h"
#include "render/texture_manager.h"
#include "world/rooms/room.h"

namespace geometry {

struct FlatSheet {
  render::TextureHandle texture;
  int32_t drawRange;  // of room.drawRanges
  float y;
  int64_t tess;  // per floor tile, both ways
  bool facesDown;
  float coarseness;
};

// False without the texture (nothing opened), without a batch, or when the
// writer refuses the sheet. Once the batch is open, normal is set to the
// sheet's.
bool buildFlatSheet(world::Room& room, const FlatSheet& sheet, core::Vector3& normal);

}  // namespace geometry
