/*
 * Rolls what a drop contains and asks for the items to be created. A drop draws its number of
 * items and gold piles; each item then gets a category, a level, a type and affixes, with chances
 * read from tables by level tier. The finished spec goes to the create hook, which by default
 * calls the unit table. Rolls that shape a spec use drawUniform and drawInt, so replacing those
 * hooks controls them, and changing the order of the draws changes the loot a given random
 * sequence yields. Merchant stock and items asked for by type share the same rolling code.
 */
#include "units/loot_generator.h"

#include <algorithm>
#include <numbers>

#include "core/log.h"
#include "core/random_channels.h"
#include "database/dbase.h"
#include "units/unit_table.h"

namespace units {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Filters out zero chances before the draw; otherwise a draw of exactly 0 would pass a "<=" test
// against a chance of 0.
bool accepted(float chance) { return chance >= kLootEpsilon; }

// For these kinds rollLoot adds the level spread and never subtracts it.
bool raisesOnly(uint32_t kind) { return kind == 7 || kind >= 11; }
bool prefersSecond(uint32_t kind) { return kind >= 8 && kind <= 13; }

// Normally the higher level counts. For kinds 8 to 13 a second level more than 2 below the first
// wins instead: 10 and 5 give 5, but 10 and 8 give 10.
uint32_t lootLevel(uint32_t a, uint32_t b, uint32_t kind) {
  if (prefersSecond(kind) && b + 2 < a) return b;
  return std::max(a, b);
}

// Only these kinds can come out unidentified.
bool identifiable(int32_t category) {
  return (category >= 0 && category <= 12) || (category >= 15 && category <= 20) || category == 25 || category == 26 ||
         category == 29;
}

int32_t defaultKind(int32_t unitTypeId) {
  database::UnitKind kind = database::UnitKind::kNone;
  database::gDatabase().unitKindById(kind, unitTypeId);
  return static_cast<int32_t>(kind);
}

// The sign is checked before the cast, since a negative id would turn into a huge unsigned one. An
// empty slot within the range counts as missing too.
bool hasTypeRecord(int32_t id) {
  const auto& types = database::gDatabase().unitTypes;
  return id >= 0 && static_cast<uint32_t>(id) < types.count && types.items[id];
}

void logNoType(int32_t unitTypeId);

int32_t defaultCreate(const LootCreation& c) {
  const LootSpec& s = c.spec;
  // Loot of a type the data lacks is skipped here, so a game with partial
  // data runs on without the factory's database error for each item.
  if (!hasTypeRecord(s.unitType)) {
    logNoType(s.unitType);
    return -1;
  }
  const core::Vector3 scale{1.0f, 1.0f, 1.0f};
  const core::Vector3 zero{};
  return gUnitTable().requestCreateUnit(
      0, c.unidentified, static_cast<int32_t>(s.level), s.unitType, c.dungeon, c.room, c.firstNoUpdate, &c.position, 0,
      &c.rotation, &scale, 0, c.reason, c.holderId, -1, &c.velocity, &zero, &zero, -1, 0.0f, 0.0f, 0.0f, -1, -1, -1,
      s.stackCount, s.affixes[0], s.affixes[1], s.affixes[2], s.affixes[3], s.affixes[4], s.affixes[5], s.affixes[6]);
}

void logNoType(int32_t unitTypeId) {
  // One flag per valid id, and a last one shared by all ids out of range, so of those only the
  // first is logged.
  static bool logged[database::kUnitTypeIdCount + 1] = {};
  const int32_t slot =
      unitTypeId >= 0 && unitTypeId < database::kUnitTypeIdCount ? unitTypeId : database::kUnitTypeIdCount;
  if (logged[slot]) return;
  logged[slot] = true;
  core::Log& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"Loot: unit type %ld has no record; no item is made", static_cast<long>(unitTypeId));
}

// The draws that index these lists have their upper bounds written out as 8, 6 and 4. Changing a
// list's length means changing those bounds as well.
constexpr int32_t kWeaponGroup[] = {0, 1, 7, 6, 8, 9, 10, 11, 12};
constexpr int32_t kStockWeaponGroup[] = {0, 7, 6, 8, 9, 11, 12};
constexpr int32_t kArmourGroup[] = {4, 15, 16, 18, 19};

}  // namespace

// Levels up to 5 give tier 0, 6 to 10 give 1, 56 to 60 give 11 and higher ones 12, so a chance row
// needs 13 entries. Testing for low levels first also keeps level 0 from wrapping in level - 1.
uint32_t lootTier(uint32_t level) {
  if (level < 6) return 0;
  if (level <= 60) return (level - 1) / 5;
  return 12;
}

LootGenerator::LootGenerator() { restoreDefaults(); }

// Empty draw hooks mean the shared item channel. The gold memory is cleared as well, so the next
// drop of each kind that can hold gold and gets that far has at least one pile.
void LootGenerator::restoreDefaults() {
  uniform = nullptr;
  randomInt = nullptr;
  create = defaultCreate;
  kindOfUnitType = defaultKind;
  std::fill(std::begin(hadGold_), std::end(hadGold_), uint8_t{0});
}

float LootGenerator::drawUniform() {
  return uniform ? uniform() : core::gRandomChannels().randomUniform(core::kRandomItems);
}

// Both bounds are inclusive, as the callers' count - 1 shows; a replacement hook must keep to
// that.
int32_t LootGenerator::drawInt(int32_t lo, int32_t hi) {
  return randomInt ? randomInt(lo, hi) : core::gRandomChannels().randomInt(core::kRandomItems, lo, hi);
}

// An optional affix is given up at once in 30 percent of cases. Otherwise up to five rows are
// drawn evenly and each is kept by its own chance: in a group of 8, a row with chance 0.4 wins a
// single try with probability 0.05.
int32_t LootGenerator::pickAffix(AffixGroupId id, bool mandatory, uint32_t tier) {
  const AffixGroup group = affixGroup(id);
  if (!mandatory && drawUniform() < 0.3f) return -1;
  for (int tries = 0; tries < 5; ++tries) {
    const AffixRow& row = group.rows[drawInt(0, static_cast<int32_t>(group.count) - 1)];
    const float c = row.chances[tier];
    if (!accepted(c)) continue;
    // A row with id -1 stands for no affix. It is a valid result for an optional slot, but for a
    // mandatory one it only uses up a try.
    if (drawUniform() < c && (row.affixId != -1 || !mandatory)) return row.affixId;
  }
  // The mandatory fallback ignores the tier's chances and needs a group of at least two rows.
  return mandatory ? group.rows[1].affixId : -1;
}

void LootGenerator::sizeAffix(AffixGroupId id, uint32_t level, LootSpec& spec) {
  const uint32_t tier = lootTier(level);
  const AffixGroup group = affixGroup(id);
  const float u = drawUniform();
  float sum = 0.0f;
  for (uint32_t i = 0; i < group.count; ++i) {
    sum += group.rows[i].chances[tier];
    if (u < sum) {
      spec.affixes[4] = group.rows[i].affixId;
      return;
    }
  }
  spec.affixes[4] = 238;
}

// Covers count consecutive ids from first. After ten misses it returns first, even where the tier
// gives that type no chance.
int32_t LootGenerator::chooseType(uint32_t tier, int32_t first, int32_t count) {
  for (int tries = 0; tries < 10; ++tries) {
    const int32_t type = first + drawInt(0, count - 1);
    const float c = lootItemTypeChances(static_cast<uint32_t>(type))[tier];
    if (accepted(c) && drawUniform() <= c) return type;
  }
  return first;
}

// Slots 0, 1 and 3 follow the mandatory flag, while 2, 4 and 5 stay optional. Slot 4 is drawn
// second, so sorting these lines by slot would change what a given random sequence yields.
void LootGenerator::weaponAffixes(uint32_t tier, LootSpec& spec, bool mandatory, AffixGroupId fourth) {
  int32_t* a = spec.affixes;
  a[0] = pickAffix(AffixGroupId::kG1, mandatory, tier);
  a[4] = pickAffix(AffixGroupId::kG4, false, tier);
  a[1] = pickAffix(AffixGroupId::kG2, mandatory, tier);
  a[2] = pickAffix(AffixGroupId::kG3, false, tier);
  a[3] = pickAffix(fourth, mandatory, tier);
  a[5] = pickAffix(AffixGroupId::kG5, false, tier);
  // A filled slot 5 makes slot 6 mandatory; with slot 5 empty, slot 6 may still be filled by
  // chance.
  a[6] = pickAffix(AffixGroupId::kG6, a[5] != -1, tier);
}

// Like weaponAffixes but without slot 4, which keeps the -1 rollLoot gave it.
void LootGenerator::jewelAffixes(uint32_t tier, LootSpec& spec, bool mandatory, AffixGroupId fourth) {
  int32_t* a = spec.affixes;
  a[0] = pickAffix(AffixGroupId::kG1, mandatory, tier);
  a[1] = pickAffix(AffixGroupId::kG2, mandatory, tier);
  a[2] = pickAffix(AffixGroupId::kG3, false, tier);
  a[3] = pickAffix(fourth, mandatory, tier);
  a[5] = pickAffix(AffixGroupId::kG5, false, tier);
  a[6] = pickAffix(AffixGroupId::kG6, a[5] != -1, tier);
}

// Both first and last are included: 99 to 107 makes nine types.
void LootGenerator::generateWeapon(uint32_t level, LootSpec& spec, bool mandatory, int32_t first, int32_t last) {
  const uint32_t tier = lootTier(level);
  spec.unitType = chooseType(tier, first, last - first + 1);
  weaponAffixes(tier, spec, mandatory, AffixGroupId::kMelee);
}

void LootGenerator::generateStaff(uint32_t level, LootSpec& spec, bool mandatory, int32_t first, int32_t last) {
  const uint32_t tier = lootTier(level);
  spec.unitType = chooseType(tier, first, last - first + 1);
  weaponAffixes(tier, spec, mandatory, AffixGroupId::kStaff);
}

void LootGenerator::generateArmour(uint32_t level, LootSpec& spec, bool mandatory, int32_t first, int32_t last) {
  const uint32_t tier = lootTier(level);
  spec.unitType = chooseType(tier, first, last - first + 1);
  weaponAffixes(tier, spec, mandatory, AffixGroupId::kArmour);
}

void LootGenerator::generateAmulet(uint32_t level, LootSpec& spec, bool mandatory) {
  const uint32_t tier = lootTier(level);
  spec.unitType = chooseType(tier, 0, 7);
  jewelAffixes(tier, spec, mandatory, AffixGroupId::kAmulet);
}

void LootGenerator::generateRing(uint32_t level, LootSpec& spec, bool mandatory) {
  const uint32_t tier = lootTier(level);
  spec.unitType = chooseType(tier, 77, 2);
  jewelAffixes(tier, spec, mandatory, AffixGroupId::kRing);
}

void LootGenerator::generateGem(uint32_t level, LootSpec& spec, bool mandatory) {
  const uint32_t tier = lootTier(level);
  spec.unitType = chooseType(tier, 44, 10);
  spec.affixes[4] = pickAffix(AffixGroupId::kG4, mandatory, tier);
  spec.affixes[1] = pickAffix(AffixGroupId::kGem, mandatory, tier);
}

// The mandatory argument is ignored: slots 0, 1 and 3 are always asked for as mandatory, and slot
// 4 is left alone.
void LootGenerator::generateTreasure(uint32_t level, LootSpec& spec, bool) {
  const uint32_t tier = lootTier(level);
  int32_t* a = spec.affixes;
  spec.unitType = chooseType(tier, 108, 10);
  a[0] = pickAffix(AffixGroupId::kT1, true, tier);
  a[1] = pickAffix(AffixGroupId::kG2, true, tier);
  a[2] = pickAffix(AffixGroupId::kG3, false, tier);
  a[3] = pickAffix(AffixGroupId::kT4, true, tier);
  a[5] = pickAffix(AffixGroupId::kG5, false, tier);
  a[6] = pickAffix(AffixGroupId::kT7, a[5] != -1, tier);
}

void LootGenerator::generateScroll(uint32_t level, LootSpec& spec, bool) {
  // A scroll asked for by type (mastery, character points) stays as it is.
  if (spec.unitType != -1) return;
  const uint32_t tier = lootTier(level);
  spec.unitType = chooseType(tier, 79, 6);
  spec.affixes[1] = pickAffix(AffixGroupId::kWriting, false, tier);
}

void LootGenerator::generateScrollBook(uint32_t level, LootSpec& spec, bool) {
  const uint32_t tier = lootTier(level);
  spec.unitType = chooseType(tier, 85, 3);
  spec.affixes[1] = pickAffix(AffixGroupId::kWriting, false, tier);
}

// A category of -1 asks for a random one; a preset category skips those draws. Affixes are cleared
// and the level is set here, so values the caller put there do not survive.
void LootGenerator::rollLoot(uint32_t levelA, uint32_t levelB, uint32_t kind, LootSpec& spec, bool mandatory) {
  const uint32_t l = lootLevel(levelA, levelB, kind);
  const uint32_t tier = lootTier(l);
  if (spec.category == -1) {
    for (int tries = 0; tries < 10 && spec.category == -1; ++tries) {
      // The cap keeps a draw at the very top of the range from reaching past the last row.
      const uint32_t row = std::min(static_cast<uint32_t>(30.0f * drawUniform()), kLootCategoryCount - 1);
      const float c = lootCategoryChances(row)[tier];
      if (accepted(c) && drawUniform() <= c) spec.category = static_cast<int32_t>(row);
    }
    if (spec.category == -1) {
      // After ten misses one of three potions is taken: half the time 21, 30 percent 23 and 20
      // percent 22.
      const float u = drawUniform();
      spec.category = u < 0.5f ? 21 : (u < 0.8f ? 23 : 22);
    }
  }
  spec.level = l;
  if (kind < kDropSourceKindCount) {
    const float spread = dropSourceRow(kind).levelSpread;
    // Capping at 0.5 makes every draw above it give the full half spread. With level 10 and spread
    // 4, a draw of 0.8 followed by 0.3 gives 10 - 2 = 8; for a kind that only raises it gives 12.
    const float r1 = std::min(drawUniform(), 0.5f);
    const float r2 = drawUniform();
    const float base = static_cast<float>(l);
    float level = raisesOnly(kind) || r2 > 0.5f ? base + r1 * spread : base - r1 * spread;
    // Must come before the cast, because converting a negative float to an unsigned integer is
    // undefined.
    if (level < 1.0f) level = 1.0f;
    spec.level = static_cast<uint32_t>(level);
  }
  std::fill(std::begin(spec.affixes), std::end(spec.affixes), -1);
  const uint32_t lv = spec.level;
  // Potions rolled here drop the level worked out above and are sized at level 1.
  auto potion = [&](int32_t type, bool rejuvenation) {
    spec.level = 1;
    spec.unitType = type;
    if (rejuvenation) rejuvenationSize(1, spec);
    else potionSize(1, spec);
  };
  switch (spec.category) {
    case 0: generateWeapon(lv, spec, mandatory, 99, 107); break;
    case 1: generateStaff(lv, spec, mandatory, 97, 98); break;
    case 2:
    case 3:
    case 21: potion(71, false); break;
    case 4: generateWeapon(lv, spec, mandatory, 88, 92); break;
    case 5:
    case 8: generateWeapon(lv, spec, mandatory, 59, 60); break;
    case 6: generateWeapon(lv, spec, mandatory, 29, 30); break;
    case 7: generateWeapon(lv, spec, mandatory, 66, 70); break;
    case 9: generateWeapon(lv, spec, mandatory, 93, 96); break;
    case 10: generateStaff(lv, spec, mandatory, 118, 118); break;
    case 11: generateWeapon(lv, spec, mandatory, 17, 22); break;
    case 12: generateWeapon(lv, spec, mandatory, 34, 39); break;
    case 13: spec.unitType = 75; break;
    case 14: spec.unitType = 76; break;
    case 15: generateArmour(lv, spec, mandatory, 61, 64); break;
    case 16: generateArmour(lv, spec, mandatory, 7, 16); break;
    case 17: generateAmulet(lv, spec, mandatory); break;
    case 18: generateArmour(lv, spec, mandatory, 40, 43); break;
    case 19: generateArmour(lv, spec, mandatory, 54, 58); break;
    case 20: generateRing(lv, spec, mandatory); break;
    case 22: potion(73, false); break;
    case 23: potion(72, false); break;
    case 24: potion(74, true); break;
    case 25:
      // Level 1 puts scrolls and scroll books in tier 0 however high the drop's level is.
      spec.level = 1;
      generateScroll(1, spec, mandatory);
      break;
    case 26:
      spec.level = 1;
      generateScrollBook(1, spec, mandatory);
      break;
    case 27: generateGem(lv, spec, mandatory); break;
    case 28: spec.unitType = 65; break;
    case 29: generateTreasure(lv, spec, true); break;
    default: break;
  }
}

// The amount lies between half and one and a half times level times factor, and about one in fifty
// is doubled. With a base of 30, draws of 0.4 and 0.2 give 30 - 6 = 24, while 0.7 and 0.9 give 30
// + 15 = 45.
uint32_t LootGenerator::goldAmount(uint32_t levelA, uint32_t levelB, uint32_t kind) {
  if (kind == 1 || kind == 6 || kind >= kDropSourceKindCount) return 0;
  const float base = static_cast<float>(lootLevel(levelA, levelB, kind)) * dropSourceRow(kind).goldFactor;
  const float r1 = drawUniform();
  const float r2 = std::min(drawUniform(), 0.5f);
  const auto amount = static_cast<uint32_t>(r1 <= 0.5f ? base - r2 * base : base + r2 * base);
  return drawUniform() <= 0.98f ? amount : 2 * amount;
}

int32_t LootGenerator::spawnLootItem(int32_t dungeon, int32_t room, const core::Vector3& position,
                                     const LootSpec& spec) {
  LootCreation c;
  c.spec = spec;
  const int32_t* a = spec.affixes;
  if (identifiable(spec.category)) {
    // An affix in slot 0, 2 or 6 always leaves the item unidentified; one in slot 1, 3 or 4 does
    // so in 70 percent of cases. Slot 5 is not looked at.
    if (a[0] != -1 || a[2] != -1 || a[6] != -1) c.unidentified = 1;
    else if (a[1] != -1 || a[3] != -1 || a[4] != -1) c.unidentified = drawUniform() < 0.7f ? 1 : 0;
  }
  // Yaw and toss come from the unit channel, not through the draw hooks, so they take nothing from
  // the item rolls.
  core::RandomChannels& rc = core::gRandomChannels();
  const float yaw = rc.randomFloat(core::kRandomUnit, -kPi, kPi);
  float toss[3];
  rc.randomDirectionXZ(toss, core::kRandomUnit);
  c.dungeon = dungeon;
  c.room = room;
  c.firstNoUpdate = 1;
  c.position = {position.x, position.y + 1.0f, position.z};
  c.rotation = {0.0f, yaw, 0.0f};
  // The fixed 2.5 throws the item upwards from 1 above the drop point; the random direction adds
  // only 0.3 of itself.
  c.velocity = {0.3f * toss[0], 2.5f + 0.3f * toss[1], 0.3f * toss[2]};
  return create(c);
}

void LootGenerator::dropLoot(int32_t dungeon, int32_t room, uint32_t levelA, uint32_t levelB,
                             const core::Vector3& position, uint32_t kind) {
  if (kind >= kDropSourceKindCount) return;
  // This early return leaves the gold memory as it was, so a pile owed to this kind is still owed
  // at its next drop.
  if ((kind == 3 || kind == 8 || kind == 9) && drawUniform() < 0.2f) return;
  const DropSourceRow& row = dropSourceRow(kind);
  int32_t items = 0;
  // Draws a count from 0 to 4 and keeps it by its weight; after 20 misses the drop has no items.
  for (int tries = 0; tries < 20; ++tries) {
    const int32_t i = drawInt(0, 4);
    if (drawUniform() < row.countWeights[i]) {
      items = i;
      break;
    }
  }
  int32_t piles = 0;
  if (kind != 1) {
    piles = drawInt(0, static_cast<int32_t>(row.mostPiles));
    // A drop without gold makes sure that the next one of the same kind to get here has a pile: a
    // draw of 0 is then raised to 1.
    if (piles == 0 && !hadGold_[kind]) piles = 1;
    hadGold_[kind] = piles > 0 ? 1 : 0;
  }
  bool health = false;
  bool stamina = false;
  bool mana = false;
  for (int32_t n = 0; n < items; ++n) {
    LootSpec spec;
    int32_t bonus = -1;
    // Each item tries only the first potion not yet given, in the order health, stamina, mana. A
    // drop therefore holds at most one bonus of each, and no stamina bonus before a health one.
    if (!health) {
      if (drawUniform() < 0.2f) health = true, bonus = 21;
    } else if (!stamina) {
      if (drawUniform() < 0.1f) stamina = true, bonus = 23;
    } else if (!mana) {
      if (drawUniform() < 0.1f) mana = true, bonus = 22;
    }
    if (bonus != -1) {
      spec.category = bonus;
      spec.unitType = bonus == 21 ? 71 : (bonus == 23 ? 72 : 73);
      // Unlike the potions of rollLoot, a bonus potion is sized by the drop's first level.
      spec.level = levelA;
      potionSize(levelA, spec);
    } else {
      rollLoot(levelA, levelB, kind, spec, false);
    }
    spawnLootItem(dungeon, room, position, spec);
  }
  for (int32_t n = 0; n < piles; ++n) {
    LootSpec spec;
    spec.category = kGoldCategory;
    spec.unitType = kGoldUnitType;
    spec.level = 1;
    // Each pile draws its own amount, carried as the stack count of a single gold item.
    spec.stackCount = goldAmount(levelA, levelB, kind);
    spawnLootItem(dungeon, room, position, spec);
  }
}

// Ids 431 to 440 name groups, from which a category is set or drawn; any other id is looked up as
// a unit type, whose kind number serves as the category.
int32_t LootGenerator::spawnItemOfType(int32_t dungeon, int32_t room, uint32_t level, uint32_t kind,
                                       const core::Vector3& position, int32_t unitTypeId) {
  LootSpec spec;
  switch (unitTypeId) {
    case 431: spec.category = 29; break;
    case 432: spec.category = 20; break;
    case 433: spec.category = kWeaponGroup[drawInt(0, 8)]; break;
    case 434: spec.category = 26; break;
    // The preset type makes generateScroll return early, so this scroll gets neither a drawn type
    // nor an affix.
    case 435: spec.category = 25, spec.unitType = 83; break;
    case 436: spec.category = 25, spec.unitType = 84; break;
    case 437: spec.category = kArmourGroup[drawInt(0, 4)]; break;
    case 438: spec.category = 25; break;
    case 439: spec.category = 1; break;
    case 440: spec.category = 10; break;
    default: {
      const int32_t unitKind = kindOfUnitType(unitTypeId);
      if (unitKind < 0) {
        logNoType(unitTypeId);
        return -1;
      }
      spec.category = unitKind;
      spec.unitType = unitTypeId;
    }
  }
  // Passing the same level twice makes lootLevel return it for any kind; the kind still decides
  // the spread.
  rollLoot(level, level, kind, spec, true);
  return spawnLootItem(dungeon, room, position, spec);
}

// Puts the item in a cabinet instead of the world, going straight to the create hook without the
// identification roll and toss of spawnLootItem. A group not listed returns -1 before anything is
// rolled.
int32_t LootGenerator::stockMerchantItem(int32_t cabinetId, uint32_t level, int32_t groupId) {
  LootSpec spec;
  switch (groupId) {
    case 432: spec.category = 20; break;
    case 433: spec.category = kStockWeaponGroup[drawInt(0, 6)]; break;
    case 434: spec.category = 26; break;
    case 437: spec.category = kArmourGroup[drawInt(0, 4)]; break;
    case 438: spec.category = 25; break;
    case 439: spec.category = 1; break;
    case 440: spec.category = 10; break;
    case 71: spec.category = 21; break;
    case 73: spec.category = 22; break;
    case 72: spec.category = 23; break;
    default: return -1;
  }
  rollLoot(level, level, 6, spec, false);
  LootCreation c;
  c.spec = spec;
  c.reason = kStockCreationReason;
  c.holderId = cabinetId;
  return create(c);
}

// Built on first use and shared by all callers, so replaced hooks and the gold memory affect each
// of them.
LootGenerator& gLootGenerator() {
  static LootGenerator generator;
  return generator;
}

// The had-gold flags live for the whole run of the program.
void startLootGenerator() {}
// Does nothing, so replaced hooks stay in place too; restoreDefaults is what puts them back.
void resetLootGenerator() {}

}  // namespace units
