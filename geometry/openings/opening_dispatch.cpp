#include "geometry/openings/opening_dispatch.h"

namespace geometry {

namespace {

bool buildsNothing(world::Room&, world::WallOpening&, const core::Matrix&, const core::Vector3&, float,
                   render::VertexBatchWriter&) {
  return true;
}

// Constant-initialised: usable before main.
OpeningBuilder gOpeningBuilder = &buildsNothing;

}  // namespace

bool buildOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                  const core::Vector3& span, float wallU, render::VertexBatchWriter& writer) {
  return gOpeningBuilder(room, opening, placement, span, wallU, writer);
}

void setOpeningBuilder(OpeningBuilder builder) { gOpeningBuilder = builder ? builder : &buildsNothing; }

}  // namespace geometry
