/*
 * Picks a generator for an area from its flags, through a table of maker functions indexed by
 * kind. Makers have to be registered before createLevelGenerator runs, or it returns null for
 * their kind.
 */
#include "world/levels/level_generator_factory.h"

#include "world/levels/level_description.h"
#include "world/levels/level_generator.h"
#include "world/registry/dungeon_registry.h"

namespace world {

namespace {

// Must match the enumerators of LevelGeneratorKind, kNone included, since the kind's value is the
// index.
constexpr int kKindCount = 6;

LevelGeneratorMaker& makerOf(LevelGeneratorKind kind) {
  // Being local, the table exists from the first call on, so makers can also be registered during
  // static initialisation.
  static LevelGeneratorMaker makers[kKindCount] = {};
  return makers[static_cast<int>(kind)];
}

}  // namespace

LevelGeneratorKind levelGeneratorKindOfFlags(uint32_t flags) {
  if (flags & kAreaDungeonFlag) return LevelGeneratorKind::kDungeon;
  if (flags & kAreaMineFlag) return LevelGeneratorKind::kMine;
  if (flags & kAreaCryptFlag) return LevelGeneratorKind::kCrypt;
  if (flags & kAreaForestFlag) return LevelGeneratorKind::kOutdoor;
  // The area types from 0x2 up to the hive's 0x200000.
  if (flags & 0x3ffffeu) return LevelGeneratorKind::kNone;
  if (flags & kAreaStrongholdFlag) return LevelGeneratorKind::kStronghold;
  return LevelGeneratorKind::kNone;
}

const char* levelGeneratorKindName(LevelGeneratorKind kind) {
  switch (kind) {
    case LevelGeneratorKind::kDungeon: return "dungeon";
    case LevelGeneratorKind::kMine: return "mine";
    case LevelGeneratorKind::kCrypt: return "crypt";
    case LevelGeneratorKind::kOutdoor: return "outdoor";
    case LevelGeneratorKind::kStronghold: return "stronghold";
    case LevelGeneratorKind::kNone: break;
  }
  return "none";
}

void registerLevelGeneratorMaker(LevelGeneratorKind kind, LevelGeneratorMaker maker) {
  if (kind != LevelGeneratorKind::kNone) makerOf(kind) = maker;
}

// No pointer to the new generator is kept here; the caller has the only one.
LevelGenerator* createLevelGenerator(const AreaRecord& area) {
  const LevelGeneratorKind kind = levelGeneratorKindOfFlags(area.kindFlags);
  if (kind == LevelGeneratorKind::kNone) return nullptr;
  const LevelGeneratorMaker maker = makerOf(kind);
  LevelGenerator* generator = maker ? maker() : nullptr;
  if (generator) loadLevelDescription(*generator, area.levelFile.c_str());
  return generator;
}

}  // namespace world
