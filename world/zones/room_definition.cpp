/*
 * Releases the portal and panel blocks a room owns, and looks up a portal by door id with a scan
 * in list order.
 */
#include "world/zones/room_definition.h"

namespace world {

namespace {
void deleteBlocks(core::PtrArray<StyleBlock>& blocks) {
  for (uint32_t k = 0; k < blocks.count; ++k) delete blocks.items[k];
  // The pointers dangle after the loop, so the count drops to zero before the storage goes.
  blocks.count = 0;
  core::freeArrayStorage(blocks);
}
}  // namespace

RoomDefinition::~RoomDefinition() {
  deleteBlocks(portalDefinitions);
  deleteBlocks(panelDefinitions);
  name.clear();
}

void RoomDefinition::setName(const char16_t* text) {
  if (text && *text) {
    name = text;
  } else {
    name.clear();
  }
}

StyleBlock* RoomDefinition::findPortalDefinition(int32_t doorId) const {
  for (uint32_t k = 0; k < portalDefinitions.count; ++k) {
    if (portalDefinitions.items[k]->tag == doorId) return portalDefinitions.items[k];
  }
  return nullptr;
}

}  // namespace world
