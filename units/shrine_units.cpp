/*
 * Gives each shrine, pool and forge a particle effect, and turns an activation into spells or
 * identification for the unit named by spawn.targetUnitId. initUnit creates the effect, drawUnit
 * shows it in the effect pass and the destructor releases it. Shrines and pools count down a
 * recharge in updateUnit, which also switches the emission to show whether they are ready. The use
 * functions spend that readiness; the target must be set before they run, and without a valid
 * target or a charge they return silently.
 */
#include "units/shrine_units.h"

#include "database/dbase.h"
#include "units/inventory_use.h"
#include "units/skill_casting.h"
#include "units/unit_operations.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace units {
namespace {

constexpr int32_t kParticleKind = 3;
constexpr int32_t kUseSound = 1;
constexpr float kRechargeTime = 300.0f;
constexpr int32_t kMostCharges = 3;
constexpr float kFull = 0.99f;
constexpr float kShrineLift = 2.5f;
constexpr float kIdentifyShrineLift = -0.3f;
// Indexed by the number of charges left, so it needs one entry more than kMostCharges: 2 charges
// put the particles 1.5 above the pool.
constexpr float kPoolLifts[kMostCharges + 1] = {0.0f, 0.5f, 1.5f, 2.5f};
constexpr core::Vector3 kForgeOffset{-0.3f, -1.1f, -0.3f};

void setEmission(EffectInstance* effect, bool on) {
  // An intensity above zero counts as emitting. setEmission is called only on a change, so
  // updateUnit can ask for the same state every frame.
  if (effect && (effect->intensity() > 0.0f) != on) effect->setEmission(on);
}

// In the effect pass the particles draw at the world matrix moved by the
// offset; outside it the unit draws as any other.
bool drawParticles(Unit& unit, EffectInstance* particles, const core::Vector3& offset, const float* matrix,
                   int32_t mode) {
  // The qualified call runs the base version; a plain drawUnit would come back through the
  // override into this function without end.
  if (!unitServices().effectPass()) return unit.Unit::drawUnit(matrix, mode);
  if (!particles) return true;
  // The matrix is a copy, so the unit's own world matrix stays put. Row 3 holds the translation,
  // so the offset is along the world axes and does not turn with the unit.
  platform::d3dx::Matrix m = unit.worldMatrix;
  m.m[3][0] += offset.x;
  m.m[3][1] += offset.y;
  m.m[3][2] += offset.z;
  particles->draw(&m.m[0][0]);
  return true;
}

EffectInstance* makeParticles(EffectInstance*& holder, const char16_t* file, const Unit& unit) {
  // Releasing first keeps a second initUnit from leaking the earlier effect. The holder owns the
  // new one until the destructor.
  releaseEffectInstance(holder);
  holder = createEffectInstance(kParticleKind, file, unit.spawn.position);
  return holder;
}

Unit* targetOf(const Unit& unit) { return gUnitTable().unitAt(unit.spawn.targetUnitId); }

// Within one percent of the maximum counts as full: of 100, 99.5 is full and 98 is not. A maximum
// of zero is never full at a value of zero, as the comparison is strict.
bool full(float value, float most) { return value > kFull * most; }

struct PoolTexts {
  const char16_t* refused;
  const char16_t* done;
};

// Null when the pool's type refuses nothing.
const PoolTexts* poolTexts(int32_t unitTypeId) {
  static constexpr PoolTexts kTexts[] = {
      {u"Your health is already full", u"You are fully healed!"},
      {u"Your mana is already full", u"You are filled with magical power!"},
      {u"Your stamina is already full", u"You are invigorated!"},
      {u"Your health and stamina are already full", u"You are rejuvenated!"},
  };
  // The table follows the type ids in order from 215, so 217 takes entry 2, the stamina texts. A
  // new type needs its entry here and its case in poolRefuses.
  return unitTypeId >= 215 && unitTypeId <= 218 ? &kTexts[unitTypeId - 215] : nullptr;
}

bool poolRefuses(int32_t unitTypeId, const UnitCurrentStats& s) {
  const bool health = full(s.health, s.healthMax);
  const bool stamina = full(s.stamina, s.staminaMax);
  switch (unitTypeId) {
    case 215: return health;
    case 216: return full(s.mana, s.manaMax);
    case 217: return stamina;
    // Both must be full: with full health and half stamina the pool still serves.
    case 218: return health && stamina;
    default: return false;
  }
}

}  // namespace

ShrineUnit::~ShrineUnit() { releaseEffectInstance(particles); }
SingleShotShrineUnit::~SingleShotShrineUnit() { releaseEffectInstance(particles); }
PoolUnit::~PoolUnit() { releaseEffectInstance(particles); }
ForgeUnit::~ForgeUnit() { releaseEffectInstance(particles); }

bool ShrineUnit::initUnit(const CreationRecord& record) {
  const bool ok = Unit::initUnit(record);
  makeParticles(particles, u"shrine.prt", *this);
  return ok;
}
bool SingleShotShrineUnit::initUnit(const CreationRecord& record) {
  const bool ok = Unit::initUnit(record);
  makeParticles(particles, u"identifyshrine.prt", *this);
  return ok;
}
bool PoolUnit::initUnit(const CreationRecord& record) {
  const bool ok = Unit::initUnit(record);
  makeParticles(particles, u"shrine.prt", *this);
  return ok;
}
bool ForgeUnit::initUnit(const CreationRecord& record) {
  const bool ok = Unit::initUnit(record);
  makeParticles(particles, u"forge.prt", *this);
  return ok;
}

bool ShrineUnit::drawUnit(const float* matrix, int32_t mode) {
  return drawParticles(*this, particles, {0.0f, kShrineLift, 0.0f}, matrix, mode);
}
bool SingleShotShrineUnit::drawUnit(const float* matrix, int32_t mode) {
  return drawParticles(*this, particles, {0.0f, kIdentifyShrineLift, 0.0f}, matrix, mode);
}
bool PoolUnit::drawUnit(const float* matrix, int32_t mode) {
  return drawParticles(*this, particles, {0.0f, particleLift, 0.0f}, matrix, mode);
}
bool ForgeUnit::drawUnit(const float* matrix, int32_t mode) {
  return drawParticles(*this, particles, kForgeOffset, matrix, mode);
}

bool ShrineUnit::updateUnit() {
  const bool ok = Unit::updateUnit();
  // The timer keeps falling below zero while the shrine waits. Ready means strictly negative, so a
  // new shrine at 0 becomes ready with its first update of positive length.
  rechargeTimer -= unitServices().frameDelta();
  setEmission(particles, rechargeTimer < 0.0f);
  return ok;
}

bool PoolUnit::updateUnit() {
  const bool ok = Unit::updateUnit();
  rechargeTimer -= unitServices().frameDelta();
  // The timer also runs while the pool is full, so the first charge after a use can return in less
  // than kRechargeTime. Counting comes before the emission and the lift so that both show the new
  // charge in the same frame.
  if (rechargeTimer < 0.0f) {
    if (charges < kMostCharges) ++charges;
    rechargeTimer = kRechargeTime;
  }
  setEmission(particles, charges >= 1);
  particleLift = kPoolLifts[charges < 0 ? 0 : charges > kMostCharges ? kMostCharges : charges];
  return ok;
}

void useShrine(ShrineUnit& shrine) {
  if (!(shrine.rechargeTimer < 0.0f) || !targetOf(shrine)) return;
  playUnitAudible(&shrine, kUseSound, 0);
  // The shrine is both user and item: the spells start at its position and go to its own target,
  // the activating unit.
  useItemSpells(shrine, shrine);
  shrine.rechargeTimer = kRechargeTime;
}

void useIdentifyShrine(SingleShotShrineUnit& shrine) {
  Unit* user = targetOf(shrine);
  if (!shrine.charged || !user) return;
  shrine.charged = 0;
  playUnitAudible(&shrine, kUseSound, 0);
  // This class has no updateUnit to follow the charge, so the emission must be switched off here.
  setEmission(shrine.particles, false);
  identifyAllItems(*user);
  unitServices().addMessage(u"Your items have been identified");
}

void usePool(PoolUnit& pool) {
  Unit* user = targetOf(pool);
  if (pool.charges <= 0 || !user) return;
  const PoolTexts* texts = poolTexts(pool.spawn.unitTypeId);
  // A refusal returns before the sound, the spells and the charge. Types outside 215 to 218 have
  // no texts, are never refused and still spend a charge.
  if (texts && poolRefuses(pool.spawn.unitTypeId, user->current)) {
    unitServices().addMessage(texts->refused);
    return;
  }
  playUnitAudible(&pool, kUseSound, 0);
  useItemSpells(pool, pool);
  if (texts) unitServices().addMessage(texts->done);
  --pool.charges;
}

}  // namespace units
