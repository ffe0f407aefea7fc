#pragma once
// The vaulted ceilings of a room. A form cuts the room's rectangle into
// vault surfaces (a vault along one axis) and bays (a groin vault over a
// rectangle) and hands each piece, with the style flags, to the family
// dispatchers, which pick the barrel, ogive or gable builder. Every piece of
// one ceiling goes into one batch of surface kind 0, whose range is the
// room's ceiling range. A form builds nothing and answers false when the
// room gets no geometry slot or writer; a piece that fails does not stop
// the pieces after it.
#include <cstdint>
#include <vector>

#include "geometry/surfaces/vault_span.h"
#include "world/rooms/room.h"

namespace geometry {

// Barrel and PartBarrel, else Ogive, else Gable (the single-form words
// only); false when none of them is set.
bool buildVaultSurface(world::Room& room, uint32_t styleFlags, const VaultSpan& span);
// Any barrel word, else any ogive word, else any gable word; false when
// none is set.
bool buildVaultBays(world::Room& room, uint32_t styleFlags, const VaultSpan& span);

// One piece of a form, its writer not yet set.
struct VaultPiece {
  bool bay = false;  // else a vault surface
  VaultSpan span;
};
// The pieces of each form in build order, as the forms below emit them;
// vMeters is the ceiling texture's v repeat size.
std::vector<VaultPiece> singleVaultPieces(const world::Room& room);
std::vector<VaultPiece> crossVaultPieces(const world::Room& room, float vMeters);
std::vector<VaultPiece> multiVaultPieces(const world::Room& room);

// A square bay as wide as the room's shorter side in its middle, and a
// vault on each side of it running to the end walls; 7 segments, margin 0.
// True.
bool buildSingleVaultCeiling(world::Room& room, uint32_t styleFlags);
// floor(long side / short side + 0.5) bays along the longer side, inset by
// the column radius, with 6 to 8 segments by the texture's v repeat. False
// without a ceiling texture (nothing acquired), else true.
bool buildCrossVaultCeiling(world::Room& room, uint32_t styleFlags);
// One bay per floor panel, rows along x inside columns along z, inset by
// the column radius, 6 segments; no bay for a panel count of 0 or less.
// False without a ceiling texture (nothing acquired), else true.
bool buildMultiVaultCeiling(world::Room& room, uint32_t styleFlags);
// Sets the spring angle to atan(shorter side / room height), then builds
// the single form of Barrel. The flags are not read.
bool buildTunnelCeiling(world::Room& room, uint32_t styleFlags);

}  // namespace geometry
