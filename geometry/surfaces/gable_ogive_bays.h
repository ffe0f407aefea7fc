#pragma once
// The gable and ogive groin-vault bays. The ogive bay stands a pointed
// arch on every side whose crown reaches the top of the semicircular
// diagonal ribs; the gable bay has straight gables and straight ribs that
// all reach the room's ceiling height. A cleared bayQuarters byte builds
// nothing on that side.
#include "geometry/surfaces/vault_span.h"
#include "world/rooms/room.h"

namespace geometry {

// No random draw. False, with nothing emitted, without a ceiling texture or
// a writer; false at once when a patch fails (those before it stay); true
// otherwise, with nothing emitted for a bay of no extent.
bool buildGableVaultBay(world::Room& room, const VaultSpan& span);
bool buildOgiveVaultBay(world::Room& room, const VaultSpan& span);

// The ogive arch of half span h in a bay of half diagonal d: the radius
// and the angle it turns through from the springing to the crown.
struct OgiveArch {
  float radius, angle;
};
OgiveArch ogiveArch(float h, float d);

}  // namespace geometry
