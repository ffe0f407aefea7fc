/*
 * Returns true without reading its arguments; room, opening and writer stay unchanged.
 */
#include "geometry/walls/crenel_opening.h"

namespace geometry {

bool buildCrenelOpening(world::Room&, world::WallOpening&, const core::Matrix&, const core::Vector3&, float,
                        render::VertexBatchWriter&) {
  return true;
}

}  // namespace geometry
