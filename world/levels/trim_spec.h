#pragma once
// Merging an opening's trim description onto another.
#include "world/plan/room_plan.h"

namespace world {

// Copies onto the target only the source's set fields: each size that is
// not negative, the profile and the placement word when not 0. The texture
// is not merged.
void mergeTrimSpec(TrimDescription& target, const TrimDescription& source);

}  // namespace world
