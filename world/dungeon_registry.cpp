/*
 * Writes most instance operations to the call trace without acting on them, and keeps the parts
 * other code relies on: which instance is current, the unit id list and checked lookups by id.
 * enterLocaleByName finds or makes the instance and sets the registry's currentIndex.
 * roomAcrossPortal then resolves its room id in the current instance, so the portal handed to it
 * has to belong to that one.
 */
#include "world/dungeon_registry.h"

#include <algorithm>

#include "core/call_trace.h"
#include "platform/system/utf8.h"
#include "render/renderer_base.h"

namespace world {

DungeonInstance::~DungeonInstance() = default;

void DungeonInstance::goUpLevel() { core::recordCall("goUpLevel"); }
void DungeonInstance::goDownLevel() { core::recordCall("goDownLevel"); }
void DungeonInstance::useDungeonEntrance(int32_t argument) { core::recordCallf("useDungeonEntrance %d", argument); }
void DungeonInstance::useCryptEntrance(int32_t argument) { core::recordCallf("useCryptEntrance %d", argument); }
void DungeonInstance::updateVisibleRooms() { core::recordCall("updateVisibleRooms"); }

// Until rooms are drawn, a frame of the dungeon is the renderer's frame
// begun and cleared, so that the frame driver ends and presents it.
void DungeonInstance::renderFrame(int32_t* status, int32_t) {
  core::recordCall("renderFrame");
  // Neither 0 (drawn) nor 1 (reset needed), so a frame without a renderer reports failure.
  int32_t began = 2;
  if (render::gRenderer) render::gRenderer->beginFrame(&began);
  if (status) *status = began;
}

void DungeonInstance::forgetDungeonUnit(int32_t unitId) {
  core::recordCallf("forgetDungeonUnit %d", unitId);
  // Removes every copy of the id; activeUnitIds and the unit counters stay as they are.
  std::erase(unitIds, unitId);
}

// Until the dungeon world lands, entering a locale makes an empty instance of
// that name current, reusing one entered before.
void enterLocaleByName(const char16_t* name) {
  const std::u16string locale = name ? name : u"";
  core::recordCall("enterLocaleByName " + platform::utf16ToUtf8(locale));
  auto& registry = gDungeonRegistry();
  for (uint32_t i = 0; i < registry.instances.count; ++i) {
    // Slots can be null, so the pointer is tested before the name is read.
    if (registry.instances.items[i] && registry.instances.items[i]->localeName == locale) {
      registry.currentIndex = static_cast<int32_t>(i);
      return;
    }
  }
  auto* instance = new DungeonInstance;
  instance->localeName = locale;
  registry.currentIndex = storeDungeonInstance(instance);
}

Room* roomAt(DungeonInstance* instance, int32_t roomId) {
  // The negative test comes before indexing, so the -1 used for no room gives null.
  if (!instance || roomId < 0 || roomId >= static_cast<int32_t>(instance->rooms.size())) return nullptr;
  return instance->rooms[roomId].get();
}

Portal* portalAt(DungeonInstance* instance, int32_t portalId) {
  if (!instance || portalId < 0 || portalId >= static_cast<int32_t>(instance->portals.size())) return nullptr;
  return instance->portals[portalId].get();
}

Room* roomAcrossPortal(const Portal* portal, int32_t roomId) {
  const PortalSide* far = farPortalSide(portal, roomId);
  if (!far || far->roomId == -1) return nullptr;
  return roomAt(gDungeonRegistry().current(), far->roomId);
}

void invalidateRoomLights(DungeonInstance* instance) {
  core::recordCall("invalidateRoomLights");
  if (!instance) return;
  for (auto& room : instance->rooms) {
    // Only marks the room; its present lights stay in place until they are gathered again.
    if (room) room->lightsValid = false;
  }
}

void onGameStartLevelKinds() { core::recordCall("onGameStartLevelKinds"); }
void onGameResetLevelKinds() { core::recordCall("onGameResetLevelKinds"); }

}  // namespace world
