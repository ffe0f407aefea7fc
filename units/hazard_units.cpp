// Traps, projectiles, blasts and exploding units: their effects, halos and
// flares, and the burst that releases a monster.
#include <cmath>

#include "render/extent_box.h"
#include "render/renderer_base.h"
#include "render/texture_manager.h"
#include "render/visual.h"
#include "units/tagged_box.h"
#include "units/unit_kinds.h"
#include "units/unit_operations.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace units {
namespace {

constexpr int32_t kFlameBoxTag = 24;
constexpr int32_t kParticleKind = 3;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kFireballType = 128;
constexpr int32_t kLightningTrapType = 203;
constexpr int32_t kEttinType = 206;
constexpr int32_t kReasonBurst = 8;
constexpr float kTriggerDistanceSquared = 16.0f;
constexpr float kBurstSpeed = 4.0f;
constexpr int32_t kAnimBurst = 1;
constexpr int32_t kWarningSound = 2;

// Types other than 202 and 203 get the fire particles.
const char16_t* trapParticles(int32_t unitTypeId) {
  switch (unitTypeId) {
    case 202: return u"coldTrap.prt";
    case 203: return u"lightningTrap.prt";
    default: return u"fireTrap.prt";
  }
}

// The world-space centre of the unit's boxes, or of its main box at its
// position before its bounds are built.
core::Vector3 boxCentre(const Unit& unit) {
  const core::PtrArray<core::BoundingBox>& list = unit.bounds.worldBoxes;
  if (list.count == 0) {
    const core::BoundingBox& b = unit.bounds.mainLocalBox;
    const core::Vector3& p = unit.spawn.position;
    return {p.x + (b.min.x + b.max.x) * 0.5f, p.y + (b.min.y + b.max.y) * 0.5f, p.z + (b.min.z + b.max.z) * 0.5f};
  }
  // Seeds the union with the first box. The centre is that of the enclosing box, not the mean of
  // the centres: spans 0 to 1 and 1 to 5 give 2.5, not 1.75.
  core::BoundingBox all = *list.items[0];
  for (uint32_t i = 1; i < list.count; ++i) {
    const core::BoundingBox& b = *list.items[i];
    all.min = {std::fmin(all.min.x, b.min.x), std::fmin(all.min.y, b.min.y), std::fmin(all.min.z, b.min.z)};
    all.max = {std::fmax(all.max.x, b.max.x), std::fmax(all.max.y, b.max.y), std::fmax(all.max.z, b.max.z)};
  }
  return {(all.min.x + all.max.x) * 0.5f, (all.min.y + all.max.y) * 0.5f, (all.min.z + all.max.z) * 0.5f};
}

void drawBillboardAt(render::TextureHandle texture, const core::Vector3& at, float height, float halfWidth) {
  // Without a renderer or a texture nothing is drawn, so callers need not test for either.
  if (!render::gRenderer || texture == render::kNoTexture) return;
  const float position[3] = {at.x, at.y, at.z};
  render::gRenderer->drawBillboard(texture, position, height, halfWidth, 1.0f, kWhite);
}

}  // namespace

bool TrapUnit::initUnit(const CreationRecord& record) {
  const bool ok = Unit::initUnit(record);
  // Lets go of an earlier instance first, so a second initialisation does not leave two behind.
  releaseEffectInstance(particles);
  particles = createEffectInstance(kParticleKind, trapParticles(spawn.unitTypeId), spawn.position);
  return ok;
}

bool TrapUnit::drawUnit(const float* matrix, int32_t mode) {
  if (isDead() && particles) {
    // Emission is stopped while the instance is still held, before it is given back.
    particles->setEmission(false);
    releaseEffectInstance(particles);
  }
  // The model belongs to the ordinary pass and the particles to the effect pass, so a single call
  // draws one or the other.
  if (!unitServices().effectPass()) return Unit::drawUnit(matrix, mode);
  if (!particles) return true;
  const render::ExtentBox* flame = taggedExtentBox(*this, kFlameBoxTag, flameBox);
  if (!flame) return true;
  // A copy, so raising the flame does not move the unit itself.
  platform::d3dx::Matrix m = worldMatrix;
  // The flame stands on the unit's position, not on its model's feet.
  const float height = spawn.position.y;
  // The middle of the flame box, measured from the unit's position. A box from 0.4 to 0.8, a half
  // height of 0.5 and a position at 2 give 2.13.
  m.m[3][1] = (flame->min[1] + flame->max[1]) * 0.5f + 0.03f - motion.halfHeight + height;
  particles->draw(&m.m[0][0]);
  // The same particles are drawn a second time at a fixed height above the position, a unit higher
  // for the lightning trap.
  m.m[3][1] = height + (spawn.unitTypeId == kLightningTrapType ? 1.65f : 0.65f);
  particles->draw(&m.m[0][0]);
  return true;
}

bool ProjectileUnit::initUnit(const CreationRecord& record) {
  const bool ok = Unit::initUnit(record);
  // Only fireballs need the halo, and one already acquired is kept.
  if (spawn.unitTypeId == kFireballType && halo == render::kNoTexture)
    halo = render::acquireTexture(u"fireballhalo.tex");
  return ok;
}

bool ProjectileUnit::drawUnit(const float* matrix, int32_t mode) {
  if (isDead()) return true;
  const bool drawn = Unit::drawUnit(matrix, mode);
  if (unitServices().effectPass() && spawn.unitTypeId == kFireballType) {
    core::Vector3 at = boxCentre(*this);
    // Lowers the halo by 0.3, half of the height it is drawn with.
    at.y -= 0.3f;
    drawBillboardAt(halo, at, 0.6f, 0.3f);
  }
  return drawn;
}

bool BlastUnit::initUnit(const CreationRecord& record) {
  const bool ok = Unit::initUnit(record);
  if (flare == render::kNoTexture) flare = render::acquireTexture(u"flare.tex");
  return ok;
}

// Does not call the base drawing, so a blast shows nothing but its flare.
bool BlastUnit::drawUnit(const float*, int32_t) {
  if (unitServices().effectPass()) drawBillboardAt(flare, boxCentre(*this), 1.5f, 0.75f);
  return true;
}

// Runs through waiting, bursting and released. The triggered and started flags are not cleared
// here, so a player who walks away does not stop the burst, and the monster is requested once.
bool ExplodeUnit::updateUnit() {
  UnitTable& table = gUnitTable();
  // A missing or negative duration counts as zero, in which case the unit bursts and is released
  // within the same call.
  const float length = animation.duration > 0.0f ? animation.duration : 0.0f;
  // Burst and released: the table takes it away with the next messages.
  if (started && animationTime >= length) return true;
  if (!triggered) {
    const Unit* player = table.unitAt(unitServices().localPlayerId());
    if (player && player->spawn.roomIndex == spawn.roomIndex) {
      const float dx = player->spawn.position.x - spawn.position.x;
      const float dz = player->spawn.position.z - spawn.position.z;
      // Distance on the ground plane, compared squared to spare the root: offsets of 3 and 2 give
      // 13 and trigger, 3 and 3 give 18 and do not.
      if (dx * dx + dz * dz < kTriggerDistanceSquared) triggered = 1;
    }
    if (!triggered) return true;
  }
  if (!started) {
    // Stops colliding before the monster is requested at this same position.
    flags.collides = 0;
    playUnitAnimation(kAnimBurst, false);
    started = 1;
    playUnitAudible(this, kWarningSound, 0);
    UnitSpawnRecord ettin;
    ettin.unitTypeId = kEttinType;
    ettin.level = current.level;
    ettin.dungeonIndex = spawn.dungeonIndex;
    ettin.roomIndex = spawn.roomIndex;
    ettin.position = spawn.position;
    table.requestCreateUnit(ettin, kReasonBurst);
  }
  // Plays at four times the frame time, so a duration of 2 is over after 0.5.
  animationTime += kBurstSpeed * unitServices().frameDelta();
  if (animationTime >= length) {
    // Holds the time at the end so the last pose is exact and the test at the top recognises a
    // finished burst.
    animationTime = length;
    setAnimationTime(animationTime, false);
    int32_t id = unitId;
    table.releaseUnit(id);
    return true;
  }
  setAnimationTime(animationTime, false);
  return true;
}

}  // namespace units
