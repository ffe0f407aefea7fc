#pragma once
// The call that builds one wall opening into the open batch. The opening
// builders are not in yet: until they are, the call goes to a replaceable
// builder that lays nothing and succeeds, so that the floors and walls that
// hand it their panels can be built and tested against the same call.
#include "core/math_types.h"
#include "render/vertex_batch_writer.h"
#include "world/room.h"

namespace geometry {

// placement: rows 1 to 3 the local x, y and z axes in room space, row 4 the
// slot's base point (row vectors). span: the slot's extent; only its
// horizontal length is the slot width. wallU: where the wall's texture u
// starts at the slot.
using OpeningBuilder = bool (*)(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                                const core::Vector3& span, float wallU, render::VertexBatchWriter& writer);

bool buildOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                  const core::Vector3& span, float wallU, render::VertexBatchWriter& writer);

// Null puts the stand-in back. Tests put their own in.
void setOpeningBuilder(OpeningBuilder builder);

}  // namespace geometry
