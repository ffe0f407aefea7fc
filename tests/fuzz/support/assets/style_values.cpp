/*
 * Reads the values in a style block's three parameter lists through every typed reader, whatever
 * type each holds, then looks up parameters by code. Results are dropped; only the reading
 * matters.
 */
#include "tests/fuzz/support/assets/style_values.h"

#include <cstdint>

#include "world/language/param_value.h"

namespace fuzz {

namespace {

void evaluate(core::PtrArray<world::ParamValue>& values) {
  for (uint32_t i = 0; i < values.count; ++i) {
    world::ParamValue* v = values.items[i];
    if (!v) continue;
    float out[4];
    int32_t name = 0;
    v->paramInt();
    v->paramFloat();
    v->paramVector(out);
    v->paramString();
    v->paramName(&name);
    v->drawWeightedChoice();
  }
}

}  // namespace

void evaluateStyleBlock(world::StyleBlock& block) {
  evaluate(block.params);
  evaluate(block.listedParams46);
  evaluate(block.listedParams47);
  // Codes 0 to 199 are tried whether or not the block has them.
  for (uint32_t code = 0; code < 200; ++code) block.findStyleParam(code);
}

}  // namespace fuzz
