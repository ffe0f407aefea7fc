#pragma once
// Copying and merging an opening's trim descriptions.
#include "world/plan/room_plan.h"

namespace world {

// Every field, the texture handle among them (not a new reference).
void copyTrimSpec(TrimDescription& target, const TrimDescription& source);

// Copies onto the target only the source's set fields: each size that is
// not negative, the profile and the placement word when not 0. The texture
// is not merged.
void mergeTrimSpec(TrimDescription& target, const TrimDescription& source);

}  // namespace world
