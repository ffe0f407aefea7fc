#pragma once
// The gable and ogive vault surfaces: a vault of constant cross-section
// along one axis of the piece, as two strips from the springing lines up to
// the top. The gable's profile is two straight slopes meeting in a ridge at
// the room's ceiling height, the ogive's two 60-degree arcs whose radius is
// the span, meeting in a point 0.8660254 x span above the springing.
#include "geometry/surfaces/vault_span.h"
#include "world/rooms/room.h"

namespace geometry {

// Steps along the vault: panelWidthTess per panel. One dirt cell on the
// Terrain channel. False, with nothing emitted and nothing drawn, without a
// ceiling texture or a writer; false when the first strip fails, else the
// second strip's result.
bool buildGableVault(world::Room& room, const VaultSpan& span);
bool buildOgiveVault(world::Room& room, const VaultSpan& span);

}  // namespace geometry
