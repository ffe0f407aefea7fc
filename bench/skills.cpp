// Skills under load: a kLocal spell striking its arc over 500 units of one
// instance (budget 0.1 ms), and the tooltip text of a six-definition spell
// with one nested cast, which tooltips redraw every frame (budget 10 us,
// written into a caller's buffer without allocating).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "core/random_channels.h"
#include "database/dbase.h"
#include "database/spell_record.h"
#include "units/effect_kinds.h"
#include "units/effect_pool.h"
#include "units/effect_texts.h"
#include "units/skill_deliveries.h"
#include "units/skill_effects.h"
#include "units/skill_use_record.h"
#include "units/unit.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"

namespace {

// Measures two skill paths: applying a spell across a crowd and writing a spell's description.
// SkillWorld sets up the global database, random channels and a current dungeon instance, then
// clears them in its destructor. The benchmarks add spells through addSpell and definition, and
// the crowd benchmark also places units with add. Spells and units refer to each other by id, so
// an id used in a record must match one already stored.
constexpr int32_t kMonsterKind = 39;
constexpr int32_t kMonsterType = 153;

// The record is stored first and filled in by the caller through the reference. It is allocated by
// itself, so adding another spell does not move it; the reference holds until freeDatabase.
database::SpellRecord& addSpell(int32_t id) {
  auto* spell = new database::SpellRecord;
  spell->id = id;
  core::setPtrArrayAt(database::gDatabase().spells, static_cast<uint32_t>(id), spell);
  return *spell;
}

// Only the first element of each pair is set; the second keeps the record's default.
database::EffectDefinition definition(int32_t kind, float value, float duration = 0.0f) {
  database::EffectDefinition d;
  d.effectType = kind;
  d.valueAndRate[0] = value;
  d.durationAndRate[0] = duration;
  return d;
}

struct SkillWorld {
  world::DungeonInstance* instance = nullptr;
  SkillWorld() {
    auto* type = new database::UnitTypeRecord;
    type->id = kMonsterType;
    type->baseunittype = database::UnitKind::kMonster;
    core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(kMonsterType), type);
    core::gRandomChannels().initRandomChannel(core::kRandomCombat, 5, 0, 0);
    core::gRandomChannels().initRandomChannel(core::kRandomUnit, 6, 0, 0);
    auto owned = std::make_unique<world::DungeonInstance>();
    instance = owned.get();
    // The registry takes over the instance here, and the plain pointer kept in the fixture only
    // borrows it until clearDungeonRegistry.
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(owned.release());
  }
  ~SkillWorld() {
    units::gUnitTable().clearUnitTable();
    world::clearDungeonRegistry();
    units::resetEffectPool();
    database::gDatabase().freeDatabase();
  }
  units::Unit& add(int32_t id, const core::Vector3& at, uint32_t faction) {
    auto* unit = new units::Unit(id, kMonsterKind, kMonsterType);
    unit->spawn.unitTypeId = kMonsterType;
    unit->spawn.roomIndex = 0;
    unit->spawn.position = at;
    unit->item.faction = faction;
    unit->current.health = unit->stats.health = unit->current.healthMax = 100.0f;
    units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
    // A unit has to be in both the global table and the instance's own list. Nothing here rejects
    // a repeated id, which would be listed twice; the callers use 0 to 500 once each.
    instance->unitIds.push_back(id);
    return *unit;
  }
};

void BM_LocalSpellOverFiveHundredUnits(benchmark::State& state) {
  SkillWorld w;
  w.add(0, {0.0f, 0.0f, 0.0f}, 0);
  // A ring of 500 monsters, a fifth of them inside the reach.
  for (int32_t i = 1; i <= 500; ++i) {
    const float a = static_cast<float>(i) * 0.7f;
    // Every fifth monster stands at 3, within the range of 5 set below, and the others at 12: 100
    // near and 400 far. Monster 5, at 3.5 radians, lands near x -1.05, z -2.81.
    const float r = i % 5 == 0 ? 3.0f : 12.0f;
    w.add(i, {r * std::sin(a), 0.0f, r * std::cos(a)}, 2);
  }
  database::SpellRecord& nova = addSpell(41);
  nova.spellProp = units::kDeliverLocal;
  nova.rangeAndRate[0] = 5.0f;
  nova.angleAndRate[0] = 1.0f;
  // A carried effect without a duration is applied and freed at once, so
  // every round starts from the same pool.
  nova.effects.push_back(definition(units::kStatStrength, 0.0f));
  units::SkillUseRecord use;
  // Unit 0 is the one placed at the centre of the ring, with a faction different from the
  // monsters'.
  use.caster = use.source = use.user = 0;
  use.skillId = 41;
  use.skillLevel = 1;
  use.direction = {0.0f, 0.0f, 1.0f};
  for (auto _ : state) units::applySkillInArc(use, nova, 1);
}
BENCHMARK(BM_LocalSpellOverFiveHundredUnits);

void BM_TooltipOfASixDefinitionSpell(benchmark::State& state) {
  SkillWorld w;
  database::SpellRecord& bolt = addSpell(50);
  bolt.name.assign(u"Firebolt");
  bolt.spellProp = units::kDeliverBolt;
  database::EffectDefinition fire = definition(units::kStatLife, -5.0f);
  fire.damageType = units::kDamageFire;
  bolt.effects.push_back(fire);
  database::SpellRecord& spell = addSpell(51);
  spell.effects.push_back(definition(units::kStatStrength, 3.0f, 10.0f));
  spell.effects.push_back(definition(units::kStatLifeRegen, 2.0f, 10.0f));
  spell.effects.push_back(definition(units::kStatDefensePct, 15.0f));
  spell.effects.push_back(definition(units::kStatLife, 20.0f));
  spell.effects.push_back(definition(units::kStatDamage, 4.0f));
  database::EffectDefinition cast = definition(units::kStatCast, 0.0f);
  // Names the bolt stored above, so describing spell 51 also has a second spell to look up.
  cast.spell = 50;
  cast.chance = 0.25f;
  spell.effects.push_back(cast);
  char16_t buffer[1024];
  for (auto _ : state) {
    // The last argument counts char16_t elements, not bytes, and must match the buffer's length.
    // The clobber after it makes the compiler treat the written text as used.
    benchmark::DoNotOptimize(units::describeSkillEffects(51, 3, buffer, 1024));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TooltipOfASixDefinitionSpell);

}  // namespace
