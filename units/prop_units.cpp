/*
 * Gives props their mass and runs the torches, whose state goes from burning through going out to
 * out. extinguishTorch starts a five-second fade, updateUnit counts it down, and the lighting and
 * drawing methods read the state and timer it leaves. The fade advances only while the unit is
 * being updated.
 */
#include "units/prop_units.h"

#include "core/call_trace.h"
#include "render/extent_box.h"
#include "render/visual.h"
#include "units/tagged_box.h"
#include "units/unit_operations.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace units {
namespace {

constexpr int32_t kTorchType = 242;
constexpr int32_t kStandingTorchType = 243;
constexpr int32_t kParticleKind = 3;
constexpr int32_t kFlameBoxTag = 24;
constexpr int32_t kUseSound = 1;
constexpr float kBurnOutTime = 5.0f;
constexpr float kFadePerSecond = 0.2f;
constexpr float kDensity = 2600.0f;
constexpr float kFlatMass = 20800.0f;
constexpr float kDummyMass = 1e6f;
constexpr int32_t kBurning = 0;
constexpr int32_t kGoingOut = 1;
constexpr int32_t kOut = 2;
// Where a dying torch's light sits, above its foot.
constexpr core::Vector3 kFadingLightOffset{0.0f, 1.0f, 0.0f};

const core::Color4 kNoLight{0.0f, 0.0f, 0.0f, 0.0f};

void markRoomLightingStale(const Unit& unit) {
  if (world::Room* room = world::roomAt(world::gDungeonRegistry().current(), unit.spawn.roomIndex))
    room->lightsValid = 0;
}

}  // namespace

// A box 1 by 2 by 0.5 has volume 1 and weighs 2600. The dummy flag counts only for a box without
// height, which has no volume to weigh.
float propMass(const core::BoundingBox& box, bool dummy) {
  const float width = box.max.x - box.min.x;
  const float height = box.max.y - box.min.y;
  const float depth = box.max.z - box.min.z;
  if (height > 0.0f) return width * depth * height * kDensity;
  return dummy ? kDummyMass : kFlatMass;
}

PropUnit::~PropUnit() { releaseEffectInstance(fire); }

bool PropUnit::isTorch() const { return spawn.unitTypeId == kTorchType || spawn.unitTypeId == kStandingTorchType; }

bool PropUnit::initUnit(const CreationRecord& record) {
  const bool ok = Unit::initUnit(record);
  if (isTorch()) {
    // Releasing first keeps a repeated init from losing the old flame.
    releaseEffectInstance(fire);
    fire = createEffectInstance(kParticleKind, u"fire.prt", spawn.position);
  }
  motion.mass = propMass(bounds.mainLocalBox, flags.dummy != 0);
  return ok;
}

bool PropUnit::updateUnit() {
  if (torchState != kGoingOut) return true;
  burnOutTimer -= unitServices().frameDelta();
  if (burnOutTimer < 0.0f) {
    // Set to zero, not left slightly negative, so the last light computed below is black.
    burnOutTimer = 0.0f;
    torchState = kOut;
    if (fire) fire->setEmission(false);
  }
  // The base version is called by name because the override returns lightColour while fading, and
  // each frame would then darken an already darkened colour. At 2.5 seconds left k is 0.5.
  const core::Color4& normal = Unit::unitLightBlock();
  const float k = burnOutTimer * kFadePerSecond;
  lightColour = {normal.r * k, normal.g * k, normal.b * k, normal.a * k};
  markRoomLightingStale(*this);
  return true;
}

const core::Color4& PropUnit::unitLightBlock() const {
  if (torchState == kGoingOut) return lightColour;
  if (torchState == kOut) return kNoLight;
  return Unit::unitLightBlock();
}

void PropUnit::addUnitLight(render::LightSet* lights, const float* matrix, const core::Vector3& offset,
                            float intensity) {
  if (!isTorch()) return Unit::addUnitLight(lights, matrix, offset, intensity);
  if (torchState == kOut) return;
  if (torchState == kGoingOut)
    return Unit::addUnitLight(lights, matrix, kFadingLightOffset, burnOutTimer * kFadePerSecond);
  Unit::addUnitLight(lights, matrix, offset, intensity);
}

bool PropUnit::drawUnit(const float* matrix, int32_t mode) {
  if (!isTorch() || !unitServices().effectPass()) return Unit::drawUnit(matrix, mode);
  if (torchState == kOut || !fire) return true;
  const render::ExtentBox* flame = taggedExtentBox(*this, kFlameBoxTag, flameBox);
  if (!flame) return true;
  platform::d3dx::Matrix m = worldMatrix;
  // Lifts the flame to the middle of its box, less half the height: a box from 1.0 to 1.4 with
  // halfHeight 0.6 raises it 0.6.
  m.m[3][1] += (flame->min[1] + flame->max[1]) * 0.5f - motion.halfHeight;
  fire->draw(&m.m[0][0]);
  return true;
}

void extinguishTorch(Unit& unit) {
  core::recordCallf("extinguishTorch unit=%d", unit.unitId);
  auto* torch = dynamic_cast<PropUnit*>(&unit);
  // A torch already going out or out is left alone, so a second call does not restart the timer.
  if (!torch || !torch->isTorch() || torch->torchState != kBurning) return;
  torch->torchState = kGoingOut;
  torch->burnOutTimer = kBurnOutTime;
  playUnitAudible(torch, kUseSound, 0);
}

}  // namespace units
