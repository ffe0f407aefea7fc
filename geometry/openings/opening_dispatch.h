#pragma once
// The call that builds one wall opening into the open batch, by the kind of
// its top. The floors and walls hand it their panels; tests may put a
// builder of their own in its place.
#include "core/math_types.h"
#include "render/vertex_batch_writer.h"
#include "world/rooms/room.h"

namespace geometry {

// placement: rows 1 to 3 the local x, y and z axes in room space, row 4 the
// slot's base point (row vectors). span: the slot's extent; only its
// horizontal length is the slot width. wallU: where the wall's texture u
// starts at the slot.
using OpeningBuilder = bool (*)(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                                const core::Vector3& span, float wallU, render::VertexBatchWriter& writer);

// In this order: a crenel top goes to the crenel builder and a prop model to
// the prop builder (neither with the threshold); a flat top whose style asks
// for none of 0x1, 0x2 and 0x10000000 becomes a barrel, stored in the
// opening; then, unless the top is a tunnel, the threshold is laid (false
// stops here); a flat top builds nothing in a room of masonry walls, else
// the flat panel; the other kinds go by their first bit among lintel,
// bevel, barrel, ogive and tunnel, and a top of none of them is a bevel.
bool buildOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                  const core::Vector3& span, float wallU, render::VertexBatchWriter& writer);

// The dispatch itself, whatever builder is in place.
bool dispatchOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                     const core::Vector3& span, float wallU, render::VertexBatchWriter& writer);

// Null puts the dispatch back.
void setOpeningBuilder(OpeningBuilder builder);

}  // namespace geometry
