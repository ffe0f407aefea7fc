/*
 * Copies an opening's trim description whole, or lays a partly filled one over another so that
 * unset fields keep the target's values.
 */
#include "world/levels/trim_spec.h"

#include "core/math_types.h"

namespace world {

void copyTrimSpec(TrimDescription& target, const TrimDescription& source) {
  for (int i = 0; i < 4; ++i) target.sizes[i] = source.sizes[i];
  target.profile = source.profile;
  target.placement = source.placement;
  target.texture = source.texture;
}

void mergeTrimSpec(TrimDescription& target, const TrimDescription& source) {
  for (int i = 0; i < 4; ++i) {
    // A size of 0 counts as set; the unset mark -1 does not.
    if (source.sizes[i] > -core::kFloatTolerance) target.sizes[i] = source.sizes[i];
  }
  if (source.profile != 0) target.profile = source.profile;
  if (source.placement != 0) target.placement = source.placement;
}

}  // namespace world
