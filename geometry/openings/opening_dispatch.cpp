/*
 * Chooses the builder that shapes a wall opening. buildOpening calls whatever function
 * gOpeningBuilder holds, by default dispatchOpening, which tests for a crenel, then for a prop
 * model, then the top kind's bits in a fixed order, so a kind with several bits goes to the first
 * match. The chosen builder's result is returned as it is.
 */
#include "geometry/openings/opening_dispatch.h"

#include "geometry/openings/barrel_opening.h"
#include "geometry/openings/bevel_opening.h"
#include "geometry/openings/crenel_opening.h"
#include "geometry/openings/flat_opening.h"
#include "geometry/openings/lintel_opening.h"
#include "geometry/openings/ogive_opening.h"
#include "geometry/openings/opening_frame.h"
#include "geometry/openings/opening_mouldings.h"
#include "geometry/openings/tunnel_opening.h"

namespace geometry {

namespace {

// Style bits that keep a flat top flat.
constexpr uint32_t kKeepsFlat = 0x1 | 0x2 | 0x10000000;

// Constant-initialised: usable before main.
OpeningBuilder gOpeningBuilder = &dispatchOpening;

}  // namespace

bool dispatchOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                     const core::Vector3& span, float wallU, render::VertexBatchWriter& writer) {
  if (opening.openingTopKind & kOpeningCrenel) {
    return buildCrenelOpening(room, opening, placement, span, wallU, writer);
  }
  if (opening.panelModel != -1) return buildPropOpening(room, opening, placement, span, wallU, writer);
  if ((opening.openingTopKind & kOpeningFlat) && !(static_cast<uint32_t>(opening.openingStyle) & kKeepsFlat)) {
    // The change is written to the opening itself, so it outlasts this call, and kind below
    // already reads as barrel.
    opening.openingTopKind = kOpeningBarrel;
  }
  const int32_t kind = opening.openingTopKind;
  // Tunnels skip this preparation; for the other kinds reaching this line a refusal ends the
  // build.
  if (!(kind & kOpeningTunnel) && !prepareOpening(room, opening, placement)) return false;
  if (kind & kOpeningFlat) {
    // Success with nothing appended: masonry rooms get no flat panel.
    if (room.plan.openingStyle & kWallsOfMasonry) return true;
    return buildFlatOpening(room, opening, placement, span, wallU, writer);
  }
  if (kind & kOpeningLintel) return buildLintelOpening(room, opening, placement, span, wallU, writer);
  if (kind & kOpeningBevel) return buildBevelOpening(room, opening, placement, span, wallU, writer);
  if (kind & kOpeningBarrel) return buildBarrelOpening(room, opening, placement, span, wallU, writer);
  if (kind & kOpeningOgive) return buildOgiveOpening(room, opening, placement, span, wallU, writer);
  if (kind & kOpeningTunnel) return buildTunnelOpening(room, opening, placement, span, wallU, writer);
  // A kind with none of the tested bits is built as a bevel.
  return buildBevelOpening(room, opening, placement, span, wallU, writer);
}

bool buildOpening(world::Room& room, world::WallOpening& opening, const core::Matrix& placement,
                  const core::Vector3& span, float wallU, render::VertexBatchWriter& writer) {
  return gOpeningBuilder(room, opening, placement, span, wallU, writer);
}

// Null restores the default, so buildOpening can call the pointer without a check.
void setOpeningBuilder(OpeningBuilder builder) { gOpeningBuilder = builder ? builder : &dispatchOpening; }

}  // namespace geometry
