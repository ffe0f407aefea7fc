#pragma once
// Every value of a style block evaluated the ways the room builder asks.
#include "world/language/style_block.h"

namespace fuzz {

void evaluateStyleBlock(world::StyleBlock& block);

}  // namespace fuzz
