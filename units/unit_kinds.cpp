#include "units/unit_kinds.h"

#include "platform/d3dx/d3dx_math.h"
#include "units/merchant_cabinet.h"
#include "units/merchant_restock.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace units {

// The visual refresh lands with the drawing code.
void WeaponUnit::refreshWholeModel() {}

bool QuiverUnit::initUnit(const CreationRecord& record) {
  Unit::initUnit(record);
  return true;
}

bool CreatureUnit::initUnit(const CreationRecord& record) { return Unit::initUnit(record); }

bool VerminUnit::initUnit(const CreationRecord& record) {
  Unit::initUnit(record);
  return true;
}

DragonUnit::~DragonUnit() { releaseEffectInstance(attachedEffect); }

// In the effect pass only the attached effect draws, turned with the dragon.
bool DragonUnit::drawUnit(const float* matrix, int32_t mode) {
  if (!unitServices().effectPass()) return Unit::drawUnit(matrix, mode);
  if (!attachedEffect) return true;
  namespace d3dx = platform::d3dx;
  d3dx::Matrix m;
  d3dx::matrixRotationY(&m, spawn.rotation.y);
  m.m[3][0] = spawn.position.x;
  m.m[3][1] = spawn.position.y;
  m.m[3][2] = spawn.position.z;
  attachedEffect->draw(&m.m[0][0]);
  return true;
}

bool DragonUnit::initUnit(const CreationRecord& record) {
  Unit::initUnit(record);
  return true;
}

TrapUnit::~TrapUnit() { releaseEffectInstance(particles); }
ProjectileUnit::~ProjectileUnit() { render::releaseTexture(&halo); }
BlastUnit::~BlastUnit() { render::releaseTexture(&flare); }

// The stock items are units of their own: they go with the cabinet.
TradeCabinetUnit::TradeCabinetUnit(int32_t unitId, int32_t baseKind, int32_t unitTypeId)
    : PropUnit(unitId, baseKind, unitTypeId) {
  addMerchant(unitId);
}

TradeCabinetUnit::~TradeCabinetUnit() {
  removeMerchant(unitId);
  releaseStock(*this);
  core::freeArrayStorage(stock);
}

}  // namespace units
