#include "units/unit_kinds.h"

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

// Nothing attaches an effect to a dragon, so the effect pass has nothing to draw.
bool DragonUnit::drawUnit(const float* matrix, int32_t mode) { return Unit::drawUnit(matrix, mode); }

bool DragonUnit::initUnit(const CreationRecord& record) {
  Unit::initUnit(record);
  return true;
}

ShrineUnit::~ShrineUnit() { releaseEffectInstance(particles); }
SingleShotShrineUnit::~SingleShotShrineUnit() { releaseEffectInstance(particles); }
PoolUnit::~PoolUnit() { releaseEffectInstance(particles); }
ForgeUnit::~ForgeUnit() { releaseEffectInstance(particles); }
TrapUnit::~TrapUnit() { releaseEffectInstance(particles); }
ProjectileUnit::~ProjectileUnit() { render::releaseTexture(&halo); }
BlastUnit::~BlastUnit() { render::releaseTexture(&flare); }
ContainerUnit::~ContainerUnit() { releaseEffectInstance(particles); }

// The stock items are units of their own: they go with the cabinet.
TradeCabinetUnit::~TradeCabinetUnit() {
  for (uint32_t i = 0; i < stock.count; ++i) {
    int32_t id = stock.items[i].itemId;
    gUnitTable().releaseUnit(id);
  }
  core::freeArrayStorage(stock);
}

}  // namespace units
