#include "world/builder/opening_params.h"

#include "core/call_trace.h"
#include "world/language/style_block.h"

namespace world {

// The room builder writes the values into the opening; until it lands the
// call is only recorded, with the number of values it would apply.
void applyOpeningParams(const StyleBlock& block, WallOpening&) {
  core::recordCallf("applyOpeningParams %u", block.params.count);
}

}  // namespace world
