#include "units/unit.h"

#include "core/call_trace.h"
#include "core/text_helpers.h"
#include "platform/system/utf8.h"

namespace units {

Unit::~Unit() = default;

bool Unit::updateUnit() {
  core::recordCallf("updateUnit %d", id);
  return true;
}

void enterRoom(Unit* unit, int32_t fromRoom, int32_t toRoom, int32_t portal, const float*) {
  core::recordCallf("enterRoom %d %d %d %d", unit ? unit->id : -1, fromRoom, toRoom, portal);
  if (unit) unit->roomId = toRoom;
}

void updatePlayerCamera(Unit* player) { core::recordCallf("updatePlayerCamera %d", player ? player->id : -1); }
void updateMerchantRestock() { core::recordCall("updateMerchantRestock"); }

void clearInventory(Unit* unit) {
  core::recordCallf("clearInventory %d", unit ? unit->id : -1);
  if (unit) unit->gold = 0;
}

void requestItemForUnit(Unit* carrier, int32_t unitType, const int32_t v[8]) {
  core::recordCallf("requestItemForUnit %d %d (%d %d %d %d %d %d %d %d)", carrier ? carrier->id : -1, unitType, v[0],
                    v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

void itemName(const Unit* unit, char16_t* out, size_t capacity) {
  core::copyText(out, capacity, unit ? unit->displayName.c_str() : u"");
}

void setUnitDisplayName(Unit* unit, const char16_t* name) {
  core::recordCall("setUnitDisplayName " + platform::utf16ToUtf8(name ? name : u""));
  if (unit) unit->displayName = name ? name : u"";
}

void placeUnit(Unit* unit, const float position[3], int32_t, int32_t, const float orientation[3], int32_t) {
  core::recordCallf("placeUnit %d %g %g %g", unit ? unit->id : -1, position[0], position[1], position[2]);
  if (!unit) return;
  for (int i = 0; i < 3; ++i) {
    unit->position[i] = position[i];
    unit->orientation[i] = orientation[i];
  }
}

void addGold(Unit* unit, int32_t amount) {
  core::recordCallf("addGold %d %d", unit ? unit->id : -1, amount);
  if (unit) unit->gold += static_cast<uint32_t>(amount);
}

void requestCreateUnit(int32_t unitType, int32_t dungeonIndex, int32_t roomId, bool inRoom, const float p[3],
                       const float o[3], float scale, int32_t reason, int32_t unitId) {
  core::recordCallf("requestCreateUnit %d %d %d %d (%g %g %g) (%g %g %g) %g %d %d", unitType, dungeonIndex, roomId,
                    inRoom ? 1 : 0, p[0], p[1], p[2], o[0], o[1], o[2], scale, reason, unitId);
}

}  // namespace units
