#include "units/unit.h"

#include <algorithm>
#include <cmath>

#include "core/call_trace.h"
#include "core/text_helpers.h"
#include "platform/system/utf8.h"
#include "ui/screen_manager.h"

namespace units {

namespace {

// The parameter range [enter, leave] in which the ray is inside the unit's
// box (its local box at its position); false when it never is.
bool rayThroughUnitBox(const Unit* unit, const float origin[3], const float direction[3], float* enter,
                       float* leave) {
  float lo = -INFINITY, hi = INFINITY;
  for (int axis = 0; axis < 3; ++axis) {
    const float boxMin = unit->position[axis] + unit->localBoxMin[axis];
    const float boxMax = unit->position[axis] + unit->localBoxMax[axis];
    const float o = origin[axis];
    const float d = direction[axis];
    if (d == 0.0f) {
      if (o < boxMin || o > boxMax) return false;
      continue;
    }
    float t0 = (boxMin - o) / d;
    float t1 = (boxMax - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
  }
  if (lo > hi) return false;
  *enter = lo;
  *leave = hi;
  return true;
}

}  // namespace

Unit::~Unit() = default;

bool Unit::updateUnit() {
  core::recordCallf("updateUnit %d", id);
  return true;
}

void Unit::loadUnitResources() { core::recordCallf("loadUnitResources %d", id); }

// AI, collision and sound land with the units; until then each is recorded.
void updateUnitAi(Unit* unit) { core::recordCallf("updateUnitAi %d", unit ? unit->id : -1); }

void collideUnits(Unit* unit, Unit* other) {
  core::recordCallf("collideUnits %d %d", unit ? unit->id : -1, other ? other->id : -1);
}

void collideUnitWithEnvironment(Unit* unit) {
  core::recordCallf("collideUnitWithEnvironment %d", unit ? unit->id : -1);
}

void updateUnitAmbientAudible(Unit* unit, Unit* listener) {
  core::recordCallf("updateUnitAmbientAudible %d %d", unit ? unit->id : -1, listener ? listener->id : -1);
}

bool pickUnitByRay(const Unit* unit, const float origin[3], const float direction[3], float outPoint[3]) {
  float enter = 0.0f, leave = 0.0f;
  if (!unit || !rayThroughUnitBox(unit, origin, direction, &enter, &leave) || leave < 0.0f) return false;
  const float t = enter >= 0.0f ? enter : 0.0f;
  for (int i = 0; i < 3; ++i) outPoint[i] = origin[i] + t * direction[i];
  return true;
}

bool rayHitsUnit(const Unit* unit, const float direction[3], const float origin[3], float from, float to) {
  float enter = 0.0f, leave = 0.0f;
  if (!unit || !rayThroughUnitBox(unit, origin, direction, &enter, &leave)) return false;
  return leave >= from && enter <= to;
}

bool isUnitDead(const Unit* unit) { return unit && unit->dead; }

bool isUnitSelectable(const Unit* unit) { return unit && (unit->typeSelectable || ui::editorMode); }

void unitFacingDirection(const Unit* unit, float out[3]) {
  const float* f = unit->facing;
  const float length = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  for (int i = 0; i < 3; ++i) out[i] = length > 0.0f ? f[i] / length : (i == 2 ? 1.0f : 0.0f);
}

// Until unit types carry icons, every unit shows the missing-icon picture.
void unitIconTexture(Unit* unit, render::TextureHandle* out) {
  if (unit->iconTexture == render::kNoTexture) unit->iconTexture = render::acquireTexture(u"icon-missing");
  *out = unit->iconTexture;
}

void playUnitAudible(Unit* unit, int32_t slot, int32_t flag) {
  core::recordCallf("playUnitAudible %d %d %d", unit ? unit->id : -1, slot, flag);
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
