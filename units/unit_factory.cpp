/*
 * Maps a base kind number to a concrete unit class in one switch and builds the object through a
 * shared template. Several kinds can share a class, and only kind 37 also consults the type to
 * choose. The new object is handed straight to the caller, and no copy of the pointer is kept
 * here.
 */
#include "units/unit_factory.h"

#include <new>

#include "units/unit_kinds.h"

namespace units {

namespace {

template <class T>
Unit* make(int32_t kind, int32_t type, int32_t id) {
  // The arguments change order here: the constructors take the id first. With nothrow, a failed
  // allocation yields null and skips the constructor, so callers must test for null even when the
  // kind has a class.
  return new (std::nothrow) T(id, kind, type);
}

}  // namespace

Unit* createUnitObject(int32_t kind, int32_t type, int32_t id) {
  switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12: return make<WeaponUnit>(kind, type, id);
    case 13:
    case 14: return make<QuiverUnit>(kind, type, id);
    case 15:
    case 16:
    case 17:
    case 18:
    case 19: return make<WearableUnit>(kind, type, id);
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 32: return make<ItemUnit>(kind, type, id);
    case 29: return make<TreasureUnit>(kind, type, id);
    case 31: return make<GoldUnit>(kind, type, id);
    case 35: return make<PlayerUnit>(kind, type, id);
    case 36:
    case 39: return make<CreatureUnit>(kind, type, id);
    case 37:
      // Types 441 to 443 give a DragonUnit; type 440, like every other type of kind 37, falls
      // through to VerminUnit.
      if (type == 441 || type == 442 || type == 443) return make<DragonUnit>(kind, type, id);
      return make<VerminUnit>(kind, type, id);
    case 38: return make<AnkleBiterUnit>(kind, type, id);
    case 40: return make<CharacterUnit>(kind, type, id);
    case 41: return make<ShrineUnit>(kind, type, id);
    case 42: return make<SingleShotShrineUnit>(kind, type, id);
    case 43: return make<PoolUnit>(kind, type, id);
    case 44: return make<ForgeUnit>(kind, type, id);
    case 45: return make<TrapUnit>(kind, type, id);
    case 46: return make<ProjectileUnit>(kind, type, id);
    case 47: return make<ContainerUnit>(kind, type, id);
    case 48:
    case 49:
    case 56:
    case 57: return make<PropUnit>(kind, type, id);
    case 50: return make<TradeCabinetUnit>(kind, type, id);
    case 51: return make<BlastUnit>(kind, type, id);
    case 52: return make<DoorUnit>(kind, type, id);
    case 53: return make<VerticalDoorUnit>(kind, type, id);
    case 54: return make<ExplodeUnit>(kind, type, id);
    case 55: return make<LeverUnit>(kind, type, id);
    default: return nullptr;  // 6, 30, 33, 34 and anything outside 0..57
  }
}

}  // namespace units
