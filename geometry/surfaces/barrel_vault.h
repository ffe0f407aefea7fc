#pragma once
// The barrel family of vaults: a barrel over a rectangle, running along x
// or z, and the groin-vault bay where barrels meet.
#include "geometry/surfaces/vault_span.h"
#include "world/rooms/room.h"

namespace geometry {

// Two strips, one from each springing line to the crown, of a circular arc
// of radius (span / 2) / sin(springAngle) whose centre lies cos(springAngle)
// x radius below the springing; the springing entries are shaded when the
// arc is flatter than 0.35 pi. Steps along the vault: panelWidthTess per
// panel. One dirt cell on the Terrain channel. False, with nothing emitted,
// without a ceiling texture or a writer; true with nothing emitted for a
// spring angle at or below 1.1920929e-7.
bool buildBarrelVault(world::Room& room, const VaultSpan& span);

// Four diagonal groins under one crown, every arc at the height of the arc
// on the smaller half extent. A cleared side byte closes that side with a
// web from its centre arc; a set one lets the barrel go on through an arch
// 0.8 x the vault trim inside the side. No random draw. False, with nothing
// emitted, without a ceiling texture or a writer, false at once when a
// patch fails; true with nothing emitted for a spring angle at or below
// 1.1920929e-7 or a bay of no extent.
bool buildBarrelVaultBay(world::Room& room, const VaultSpan& span);

}  // namespace geometry
