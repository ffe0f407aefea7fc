/*
 * Keeps a block's parsed values in three lists chosen by code and frees them again; values that
 * the parsers append straight to a list are owned in the same way.
 */
#include "world/language/style_block.h"

#include "world/language/room_hook_runner.h"

namespace world {

namespace {
void freeValues(core::PtrArray<ParamValue>& values) {
  for (uint32_t k = 0; k < values.count; ++k) delete values.items[k];  // frees each through freeParamValue
  // The pointers are stale now, so the count drops to 0 before the list can be walked again.
  values.count = 0;
}
}  // namespace

StyleBlock::~StyleBlock() { clearStyleBlock(); }

void StyleBlock::clearStyleBlock() {
  freeValues(params);
  freeValues(listedParams46);
  freeValues(listedParams47);
  for (uint32_t k = 0; k < placements.count; ++k) {
    core::freeArrayStorage(placements.items[k]->list);
    delete placements.items[k];
  }
  placements.count = 0;
  core::freeArrayStorage(controls);
  core::freeArrayStorage(placements);
  core::freeArrayStorage(listedParams47);
  core::freeArrayStorage(listedParams46);
  core::freeArrayStorage(params);
}

// The block takes ownership of the value; its code must be set first, because it picks the list.
void StyleBlock::addStyleParam(ParamValue* value) {
  if (!value) return;
  if (value->code == kRoomHookCode) {
    core::appendToPtrArray(listedParams46, value);
  } else if (value->code == kHelpEntryCode) {
    core::appendToPtrArray(listedParams47, value);
  } else {
    core::appendToPtrArray(params, value);
  }
}

ParamValue* StyleBlock::findStyleParam(uint32_t code) const {
  for (uint32_t k = 0; k < params.count; ++k) {
    // With two statements of one code, the earlier wins.
    if (params.items[k]->code == code) return params.items[k];
  }
  return nullptr;
}

void StyleBlock::runListedHooks() {
  for (uint32_t k = 0; k < listedParams46.count; ++k) runRoomHook(listedParams46.items[k]->paramInt());
}

}  // namespace world
