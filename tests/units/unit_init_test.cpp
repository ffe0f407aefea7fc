// A unit made from its type: the values it takes, the units made by spells
// and throws, the type change of character creation and the unit file record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/config_table.h"
#include "core/file_stream.h"
#include "core/random_channels.h"
#include "database/dbase.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "tests/units/unit_world.h"
#include "units/effect_pool.h"
#include "units/unit.h"
#include "units/unit_kinds.h"
#include "units/unit_operations.h"
#include "units/unit_type_extents.h"
#include "world/instances/dungeon_instance.h"
#include "world/population/columns.h"
#include "world/rooms/room.h"

namespace {

using units_testing::typeOfKind;

// Creates units from database type records and checks the values they end up with, along with the
// unit's file record. A test changes a type or spell record first, then requests a unit and pumps
// the messages; the type must still exist when the request arrives. Creation also recomputes the
// stats, so some checks see the recomputed value. Where a random choice matters, the state of
// channel 1 is set beforehand. The type ids here are picked by base kind, the argument of
// typeOfKind.
const int32_t kMonster = typeOfKind(39);
const int32_t kPlayer = typeOfKind(35);
const int32_t kSword = typeOfKind(0);
const int32_t kStaff = typeOfKind(1);
const int32_t kDagger = typeOfKind(12);
const int32_t kProjectile = typeOfKind(46);

std::string textureName(render::TextureHandle handle) {
  const render::TextureRecord* record = render::textureAt(handle);
  return record && record->name ? platform::utf16ToUtf8(record->name) : std::string("none");
}

class UnitInit : public units_testing::UnitWorld {
 protected:
  // The extents set by tests are kept outside the fixture and would otherwise give the next test's
  // units a body.
  void TearDown() override {
    units_testing::UnitWorld::TearDown();
    units::clearUnitTypeExtents();
  }
  database::UnitTypeRecord& type(int32_t id) { return *database::gDatabase().unitTypeById(id); }
  // The request waits until pump delivers it; only then does lastUnitId name the new unit. The id
  // alone does not prove that a unit was built, so tests that expect a failure look it up in the
  // table.
  int32_t makeFrom(const units::UnitSpawnRecord& values) {
    table().requestCreateUnit(values, 0, 1);
    pump();
    return units::lastUnitId();
  }
  units::Unit& made(int32_t typeId, int32_t level = 1) {
    units::UnitSpawnRecord v;
    v.unitTypeId = typeId;
    v.level = level;
    return unit(makeFrom(v));
  }
  // Stores the record at the index equal to its id and returns it, so that the test can fill in
  // ranges and effects before a unit uses the spell.
  database::SpellRecord& addSpell(int32_t id, int32_t prop) {
    auto* spell = new database::SpellRecord;
    spell->id = id;
    spell->spellProp = prop;
    core::setPtrArrayAt(database::gDatabase().spells, static_cast<uint32_t>(id), spell);
    return *spell;
  }
  // A channel-1 state whose next draw satisfies the test.
  static uint32_t unitChannelStateWhere(const std::function<bool(float)>& wanted) {
    core::RandomChannels& random = core::gRandomChannels();
    for (uint32_t state = 1; state < 100000; ++state) {
      // The trial draw moves the channel on, so the caller has to set the returned state again;
      // the next draw then repeats the accepted number.
      random.setRandomChannelState(1, state);
      if (wanted(random.randomUniform(1))) return state;
    }
    ADD_FAILURE() << "no such state";
    return 1;
  }
};

struct InitCase {
  const char* name;
  int32_t type;
  int32_t level;
  std::function<void(database::UnitTypeRecord&)> setUp;
  std::function<void(const units::Unit&)> check;
};

TEST_F(UnitInit, TheUnitTakesItsTypesValues) {
  // Levels count from 1, so a per-level amount is added level - 1 times. The monster at level 3
  // has 20 + 2 x 5 = 30; the player at level 4 has 75 + 3 x 1.0 = 78, and its hitpoints[0] of 500
  // does not enter into it.
  const std::vector<InitCase> cases = {
      {"hit points by level", kMonster, 3, [](auto& t) { t.hitpoints[0] = 20, t.hitpoints[1] = 5; },
       [](const units::Unit& u) {
         EXPECT_FLOAT_EQ(u.stats.healthMax, 30.0f);
         EXPECT_FLOAT_EQ(u.stats.health, 30.0f);
         EXPECT_FLOAT_EQ(u.current.health, 30.0f);
       }},
      // Initialisation raises it to 10; its recomputation rebuilds it from the type.
      {"health below 1 is the type's after recomputation", kMonster, 1, [](auto& t) { t.hitpoints[0] = 0.5f; },
       [](const units::Unit& u) { EXPECT_FLOAT_EQ(u.stats.healthMax, 0.5f); }},
      {"the type's level is a floor", kMonster, 2,
       [](auto& t) { t.level = 5, t.hitpoints[0] = 10, t.hitpoints[1] = 1; },
       [](const units::Unit& u) {
         // The requested level 2 is raised to the type's 5 before the health is worked out: 10 + 4
         // x 1 = 14.
         EXPECT_EQ(u.spawn.level, 5);
         EXPECT_FLOAT_EQ(u.stats.healthMax, 14.0f);
       }},
      {"a player's health is the type's, 1.0 more a level", kPlayer, 4,
       [](auto& t) { t.health = 75, t.hitpoints[0] = 500; },
       [](const units::Unit& u) { EXPECT_FLOAT_EQ(u.stats.healthMax, 78.0f); }},
      {"scale (1, 1, 1) takes the type's", kMonster, 1, [](auto& t) { t.scale[1] = 0.8f; },
       [](const units::Unit& u) { EXPECT_FLOAT_EQ(u.spawn.scale.y, 0.8f); }},
      {"a sword reaches 1.5 whatever its range", kSword, 1, [](auto& t) { t.attackrange[0] = 4.0f; },
       [](const units::Unit& u) {
         EXPECT_FLOAT_EQ(u.ai.attackReach.base, 1.5f);
         EXPECT_FLOAT_EQ(u.ai.attackReach.perLevel, 0.0f);
       }},
      {"a monster reaches its range; the arc in radians", kMonster, 1,
       [](auto& t) { t.attackrange[0] = 2.5f, t.attackrange[1] = 0.1f, t.attackangle[0] = 90.0f; },
       [](const units::Unit& u) {
         EXPECT_FLOAT_EQ(u.ai.attackReach.base, 2.5f);
         EXPECT_FLOAT_EQ(u.ai.attackReach.perLevel, 0.1f);
         EXPECT_NEAR(u.ai.attackArc.base, 1.5707963f, 1e-6f);
       }},
      {"a dagger that cannot be thrown gets a thrown attack", kDagger, 1, [](auto&) {},
       [](const units::Unit& u) {
         // The type has no thrown attack of its own, so 1.0 and another 1.0 per level are put in.
         // A value of its own, as in the next row, stops that and leaves the per-level part at 0.
         EXPECT_FLOAT_EQ(u.stats.thrownAttack.base, 1.0f);
         EXPECT_FLOAT_EQ(u.stats.thrownAttack.perLevel, 1.0f);
         EXPECT_TRUE(u.hasThrownAttack());
       }},
      {"a dagger's own thrown attack stays", kDagger, 1, [](auto& t) { t.attackthrown[0] = 3.0f; },
       [](const units::Unit& u) {
         EXPECT_FLOAT_EQ(u.stats.thrownAttack.base, 3.0f);
         EXPECT_FLOAT_EQ(u.stats.thrownAttack.perLevel, 0.0f);
       }},
      {"the stack count from the type", typeOfKind(31), 1, [](auto& t) { t.count = 12; },
       [](const units::Unit& u) {
         EXPECT_EQ(u.spawn.stackCount, 12u);
         EXPECT_EQ(u.flags.hasStack, 1);
       }},
      {"an emissive-only unit's light blocks", typeOfKind(49), 1,
       [](auto& t) {
         t.emissiveonly = true;
         t.hdrIntensity = 2.0f;
         t.light[0] = 1.0f, t.light[1] = 0.5f, t.light[2] = 0.25f;
       },
       [](const units::Unit& u) {
         // radius 0.1524: area 0.2918641, times 39.78, and again times the intensity
         EXPECT_FLOAT_EQ(u.lighting.emissiveRadius, 0.1524f);
         // The area is that of a sphere, 4 pi r squared. The first block gets 0.2918641 x 39.78 =
         // 11.6103, and hdrIntensity 2 doubles this to 23.2206 in the second.
         EXPECT_NEAR(u.lighting.lightBlocks[0].a, 11.6103f, 1e-3f);
         EXPECT_NEAR(u.lighting.lightBlocks[1].a, 23.2206f, 1e-3f);
         EXPECT_FLOAT_EQ(u.lighting.lightBlocks[1].g, 0.5f);
       }},
      {"always-cast light makes a diffuse caster", typeOfKind(49), 1, [](auto& t) { t.alwayscastlight = true; },
       [](const units::Unit& u) { EXPECT_EQ(u.lighting.diffuse, 1); }},
      {"flora never collides", typeOfKind(56), 1, [](auto& t) { t.collides = true; },
       [](const units::Unit& u) { EXPECT_EQ(u.flags.collides, 0); }},
      {"unit type 120 is never selectable", 120, 1, [](auto& t) { t.displayName = true; },
       [](const units::Unit& u) { EXPECT_EQ(u.flags.selectable, 0); }},
      {"the thrown daggers fly", 121, 1, [](auto&) {},
       [](const units::Unit& u) {
         EXPECT_EQ(u.flight.projectileCounter, 15);
         EXPECT_EQ(u.flight.flying, 1);
       }},
  };
  // Both types must be in the database before their rows run, as type() dereferences the lookup.
  addType(120, 12);
  addType(121, 12);
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole record is saved and put back, because rows share types and a change such as new
    // hitpoints would leak into the next one.
    database::UnitTypeRecord saved = type(c.type);
    c.setUp(type(c.type));
    c.check(made(c.type, c.level));
    type(c.type) = saved;
  }
}

TEST_F(UnitInit, AnOwnScaleStays) {
  type(kMonster).scale[0] = 0.5f;
  units::UnitSpawnRecord v;
  v.unitTypeId = kMonster;
  v.scale = {2.0f, 2.0f, 2.0f};
  EXPECT_FLOAT_EQ(unit(makeFrom(v)).spawn.scale.x, 2.0f);
}

// Mass, drag and drives from a body of 1 x 2 x 0.5.
TEST_F(UnitInit, PhysicsFromTheBody) {
  units::setUnitTypeExtent(kMonster, {{-0.5f, 0.0f, -0.25f}, {0.5f, 2.0f, 0.25f}});
  database::UnitTypeRecord& t = type(kMonster);
  t.cdair = 2.0f;
  t.legtopspeed = 4.0f;
  t.legacceldist = 2.0f;
  const units::Unit& u = made(kMonster);
  EXPECT_FLOAT_EQ(u.motion.radius, 0.5f);
  EXPECT_FLOAT_EQ(u.motion.height, 2.0f);
  EXPECT_FLOAT_EQ(u.motion.halfHeight, 1.0f);
  EXPECT_FLOAT_EQ(u.motion.quarterHeight, 0.5f);
  // 2 x 1000 x 0.25 x 2.09439 x 0.1
  EXPECT_NEAR(u.motion.mass, 104.7195f, 1e-3f);
  EXPECT_NEAR(u.motion.airDrag, 0.5f, 1e-6f);
  // 0.2 x 104.7195 x 16 / 2, where 16 is the top speed 4 squared and 2 is legacceldist. The force
  // grows with the mass, so a change to the mass formula moves this value too.
  EXPECT_NEAR(u.motion.driveForces[0], 167.5512f, 1e-3f);  // 0.2 m 16 / 2
  EXPECT_NEAR(u.motion.driveForces[3], 1.675512f, 1e-5f);  // fly: 0.2 m 4 / 50
  EXPECT_NEAR(u.motion.speedDamping, 10.47195f, 1e-4f);
}

TEST_F(UnitInit, AttractModeDrivesThePlayerWithoutCollisions) {
  units::setUnitTypeExtent(kPlayer, {{-0.5f, 0.0f, -0.5f}, {0.5f, 1.0f, 0.5f}});
  core::gConfig().setConfigInt(cfg::kAttractMode, 1);
  const units::Unit& u = made(kPlayer);
  // The mode matters while the unit is made; it is put back at once so that nothing made later
  // sees it.
  core::gConfig().setConfigInt(cfg::kAttractMode, 0);
  EXPECT_NEAR(u.motion.driveForces[0], u.motion.mass * 3.2666667f, 1e-3f);
  // With a mass of 0 the drive force check above would compare 0 with 0 and pass for any factor.
  EXPECT_GT(u.motion.mass, 0.0f);
  EXPECT_EQ(u.flags.collides, 0);
}

TEST_F(UnitInit, StavesWandsAndEmittersTakeTheirAffixes) {
  addType(202, 45);
  addType(203, 10);  // a wand, to draw for
  // The draw from 0 to 1 is cut in thirds, each standing for one of three spells: 303 to 305 for
  // the staff, in slot 0, and 306 to 308 for the wand, in slot 6. The conditions keep away from
  // the cuts near 1/3 and 2/3, so rounding there does not matter.
  struct Case {
    int32_t type;
    std::function<bool(float)> draw;
    int32_t slot;
    int32_t affix;
  } cases[] = {
      {kStaff, [](float r) { return r < 0.3f; }, 0, 303},
      {kStaff, [](float r) { return r > 0.7f; }, 0, 305},
      {203, [](float r) { return r > 0.4f && r < 0.6f; }, 6, 307},
  };
  for (const Case& c : cases) {
    core::gRandomChannels().setRandomChannelState(1, unitChannelStateWhere(c.draw));
    EXPECT_EQ(made(c.type).spawn.affixIds[c.slot], c.affix) << c.type;
  }
  EXPECT_EQ(made(202).spawn.affixIds[0], 118) << "the cold emitter";
}

TEST_F(UnitInit, AStaffOrWandRestoredKeepsTheSpellItWasMadeWith) {
  addType(203, 10);  // a wand
  struct Case {
    int32_t type;
    int32_t slot;
    int32_t held;
  } cases[] = {{kStaff, 0, 304}, {kStaff, 0, 303}, {203, 6, 308}};
  for (const Case& c : cases) {
    // Every draw would pick another spell than the one held.
    core::gRandomChannels().setRandomChannelState(1, unitChannelStateWhere([&](float r) {
                                                    // The staff's ids start at 303 and the wand's at
                                                    // 306, both divisible by 3, so held % 3 is the third
                                                    // that would pick the held id. For 304 that is 1,
                                                    // and a draw of 0.5 is turned down because it would
                                                    // pick 304 anyway and prove nothing.
                                                    return (r < 0.33333f ? 0 : r < 0.66666f ? 1 : 2) != c.held % 3;
                                                  }));
    units::UnitSpawnRecord v;
    v.unitTypeId = c.type;
    v.affixIds[c.slot] = c.held;
    EXPECT_EQ(unit(makeFrom(v)).spawn.affixIds[c.slot], c.held) << c.type;
  }
  // Another affix in the slot, a prefix of the loot, still gives way to the draw.
  core::gRandomChannels().setRandomChannelState(1, unitChannelStateWhere([](float r) { return r < 0.3f; }));
  units::UnitSpawnRecord looted;
  looted.unitTypeId = kStaff;
  // 7 is not one of the staff's spells, so it does not count as a spell to keep, and the low draw
  // puts 303 in its place.
  looted.affixIds[0] = 7;
  EXPECT_EQ(unit(makeFrom(looted)).spawn.affixIds[0], 303);
}

TEST_F(UnitInit, AnAffixGivesItsEffectsAtTheItemsLevel) {
  database::SpellRecord& affix = addSpell(40, 3);
  database::EffectDefinition effect;
  effect.effectType = 37;
  effect.valueAndRate[0] = 2.0f;
  effect.valueAndRate[1] = 1.5f;
  effect.permanent = true;  // as item properties are: recomputation keeps it listed
  affix.effects.push_back(effect);
  units::UnitSpawnRecord v;
  v.unitTypeId = kSword;
  v.level = 3;
  v.affixIds[1] = 40;
  const units::Unit& u = unit(makeFrom(v));
  ASSERT_EQ(u.effects.lists[0].count, 1u);
  const units::EffectRecord* record = units::effectAt(u.effects.lists[0].items[0]);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, 37);
  // Level 3 adds the rate twice: 2.0 + 2 x 1.5 = 5.0.
  EXPECT_FLOAT_EQ(record->magnitude, 5.0f);
  EXPECT_EQ(record->sourceUnit, u.unitId);
}

TEST_F(UnitInit, ShadowsOfBossesCustomAndDefault) {
  type(kMonster).faction = 2;
  units::UnitSpawnRecord boss;
  boss.unitTypeId = kMonster;
  boss.affixIds[0] = 7;  // any first affix
  // Faction 2 and a first affix together give the boss picture; the next unit has the faction but
  // no affix and gets the default one.
  const units::Unit& b = unit(makeFrom(boss));
  EXPECT_EQ(textureName(b.shadow.texture), "bossIndicator.tex");
  EXPECT_EQ(b.shadow.customShadow, 0);

  EXPECT_EQ(textureName(made(kMonster).shadow.texture), "entityShadow.tex") << "a monster without the affix";

  type(kMonster).customshadow.assign(u"wideshadow.tex");
  const units::Unit& custom = made(kMonster);
  EXPECT_EQ(textureName(custom.shadow.texture), "wideshadow.tex");
  EXPECT_EQ(custom.shadow.customShadow, 1);

  const units::Unit& player = made(kPlayer);
  EXPECT_EQ(textureName(player.markers.textures[1]), "ui-deathind.tex") << "asked for as ui-deathind.mat";
}

TEST_F(UnitInit, TheIconIsTheTypesOrTheMissingPicture) {
  type(kSword).icon.assign(u"swordicon.tex");
  units::Unit& sword = made(kSword);
  units::Unit& monster = made(kMonster);
  render::TextureHandle icon = render::kNoTexture;
  units::unitIconTexture(&sword, &icon);
  EXPECT_EQ(textureName(icon), "swordicon.tex");
  EXPECT_EQ(sword.current.soundsLoaded, 1);
  units::unitIconTexture(&monster, &icon);
  EXPECT_EQ(textureName(icon).rfind("icon-missing", 0), 0u) << textureName(icon);
  render::TextureHandle again = render::kNoTexture;
  units::unitIconTexture(&monster, &again);
  EXPECT_EQ(again, icon) << "kept";
}

// Visual-first types fail without their visual and are never placed.
TEST_F(UnitInit, AVisualFirstTypeWithoutVisualStaysUnplaced) {
  addInstance();
  addType(239, 49);
  units::UnitSpawnRecord v;
  v.unitTypeId = 239;
  // A room and a dungeon are given, so that the lack of a placement can be put down to the missing
  // visual.
  v.roomIndex = 0;
  v.dungeonIndex = world::gDungeonRegistry().currentIndex;
  v.position = {3.0f, 7.0f, 4.0f};
  const int32_t id = makeFrom(v);
  ASSERT_NE(table().unitAt(id), nullptr) << "it stays in the table";
  const units::Unit& u = unit(id);
  EXPECT_EQ(u.bounds.worldBoxes.count, 0u);
  EXPECT_FLOAT_EQ(u.spawn.goalPoint.x, 0.0f) << "placement would aim it at its position";
  EXPECT_EQ(u.shadow.texture, render::kNoTexture);

  units::CreationRecord record;
  record.spawn = v;
  // Built outside the table, because the request path does not hand back what initUnit returned.
  units::PropUnit direct(99, 49, 239);
  EXPECT_FALSE(direct.initUnit(record));
}

TEST_F(UnitInit, AMissingTypeMakesNoUnit) {
  units::CreationRecord record;
  record.spawn.unitTypeId = 299;  // no such type
  record.spawn.level = 4;
  units::CreatureUnit direct(98, 39, 299);
  EXPECT_FALSE(direct.initUnit(record));
  EXPECT_EQ(direct.spawn.level, 1) << "nothing taken from the record";

  // Gone between the request and its arrival.
  units::UnitSpawnRecord v;
  v.unitTypeId = kMonster;
  // The request is queued while the type still exists, and the entry is nulled before pump
  // delivers it. The pointer is kept and put back afterwards, or the record would be lost to the
  // database.
  table().requestCreateUnit(v, 0, 1);
  database::UnitTypeRecord* gone = database::gDatabase().unitTypes.items[kMonster];
  database::gDatabase().unitTypes.items[kMonster] = nullptr;
  pump();
  database::gDatabase().unitTypes.items[kMonster] = gone;
  EXPECT_EQ(table().unitAt(units::lastUnitId()), nullptr);
}

TEST_F(UnitInit, SpellUnitsTakeTheirSpellsReachAndFlight) {
  units::setUnitTypeExtent(kProjectile, {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}});
  database::SpellRecord& cloud = addSpell(50, 4);
  cloud.rangeAndRate[0] = 2.0f;
  cloud.rangeAndRate[1] = 0.5f;
  cloud.durationAndRate[0] = 4.0f;
  database::SpellRecord& bolt = addSpell(51, 5);
  bolt.rangeAndRate[0] = 10.0f;
  database::EffectDefinition burn;
  burn.effectType = 37;
  burn.valueAndRate[0] = 6.0f;
  bolt.effects.push_back(burn);
  database::SpellRecord& bomb = addSpell(52, 10);
  bomb.durationAndRate[0] = 1.5f;
  bomb.durationAndRate[1] = 0.5f;

  const int32_t caster = make(kMonster);
  unit(caster).item.faction = 2;
  units::UnitSpawnRecord v;
  v.unitTypeId = kProjectile;
  v.creatorId = caster;
  v.spellLevel = 3;
  v.spellId = 50;
  const units::Unit& c = unit(makeFrom(v));
  EXPECT_EQ(c.spawn.level, 3);
  // At spell level 3 the reach is 2.0 + 2 x 0.5 = 3.0. Divided by the radius 0.5 this gives the
  // scale 6 across, and 0.2 / 0.5 gives 0.4 upwards, so the flat cloud covers its reach whatever
  // the size of its body.
  EXPECT_FLOAT_EQ(c.ai.attackReach.third, 3.0f);
  // reach / radius, 0.2 / radius, reach / radius
  EXPECT_FLOAT_EQ(c.spawn.scale.x, 6.0f);
  EXPECT_FLOAT_EQ(c.spawn.scale.y, 0.4f);
  EXPECT_FLOAT_EQ(c.flight.flightTime, 0.001f);
  EXPECT_FLOAT_EQ(c.flight.lifeTime, 4.0f);
  EXPECT_EQ(c.flags.collides, 0);
  EXPECT_EQ(c.item.faction, 2u) << "its caster's";

  v.spellId = 51;
  v.velocity = {0.0f, 0.0f, 5.0f};
  const units::Unit& b = unit(makeFrom(v));
  EXPECT_FLOAT_EQ(b.flight.flightTime, 2.0f) << "10 at speed 5";
  EXPECT_EQ(b.flight.projectileCounter, 15);
  EXPECT_EQ(b.flags.hover, 1);
  // List 1 holds what is passed on at a hit, apart from list 0, where an item's own affix effects
  // go.
  ASSERT_EQ(b.effects.lists[1].count, 1u) << "what it carries to what it hits";
  EXPECT_FLOAT_EQ(units::effectAt(b.effects.lists[1].items[0])->magnitude, 6.0f);

  v.spellId = 52;
  v.spellLevel = 2;
  const units::Unit& m = unit(makeFrom(v));
  // At level 2 the duration is 1.5 + 1 x 0.5 = 2.0. v still has the bolt's speed of 5, but the
  // bomb's flight is timed by its duration, not by range over speed.
  EXPECT_FLOAT_EQ(m.flight.flightTime, 2.0f);
  EXPECT_FLOAT_EQ(m.motion.bounce, 0.6f);
  EXPECT_FLOAT_EQ(m.flight.lifeTime, 0.0f) << "its duration went into the flight";
}

TEST_F(UnitInit, AThrownTumblerSpinsAndTakesItsThrowersSide) {
  type(kDagger).tumble = true;
  const int32_t thrower = make(kMonster);
  unit(thrower).item.faction = 2;
  units::UnitSpawnRecord v;
  v.unitTypeId = kDagger;
  v.holderId = thrower;
  v.velocity = {3.0f, 0.0f, 4.0f};
  v.facing = {0.0f, 0.0f, 0.0f};
  v.targetUnitId = 5;
  const units::Unit& d = unit(makeFrom(v));
  EXPECT_EQ(d.flags.tumbling, 1);
  EXPECT_FLOAT_EQ(d.motion.speed, 5.0f);
  EXPECT_FLOAT_EQ(d.motion.bounce, 0.3f);
  EXPECT_FLOAT_EQ(d.motion.angularVelocity.x, 18.0f);
  EXPECT_EQ(d.spawn.targetUnitId, -1);
  EXPECT_EQ(d.item.faction, 2u);
}

TEST_F(UnitInit, ChangingTheTypeRefillsThePools) {
  // Of the player's base kind too, as the class of an existing object cannot change along with its
  // type.
  addType(298, 35);
  database::UnitTypeRecord& next = type(298);
  next.health = 80.0f;
  next.stamina = 30.0f;
  next.mana = 20.0f;
  next.statStrength = 9;
  units::Unit& u = made(kPlayer);
  u.changeUnitType(298);
  EXPECT_EQ(u.spawn.unitTypeId, 298);
  EXPECT_FLOAT_EQ(u.stats.healthMax, 80.0f);
  EXPECT_FLOAT_EQ(u.current.health, 80.0f);
  EXPECT_FLOAT_EQ(u.current.stamina, 30.0f);
  EXPECT_FLOAT_EQ(u.stats.mana, 20.0f);
  EXPECT_FLOAT_EQ(u.stats.attributes[0], 9.0f);
}

// Goes through a real file in the test directory, so that the bytes written can be compared one by
// one and made-up bytes can be fed to readUnitData.
class UnitFileRecord : public UnitInit {
 protected:
  std::string path() const { return testing::TempDir() + "unit_record.bin"; }
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out;
    if (std::FILE* f = std::fopen(path().c_str(), "rb")) {
      for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<uint8_t>(c));
      std::fclose(f);
    }
    return out;
  }
  bool read(const std::vector<uint8_t>& content, units::Unit& u) {
    std::FILE* f = std::fopen(path().c_str(), "w+b");
    std::fwrite(content.data(), 1, content.size(), f);
    // Needed between writing and reading on one stream; it also puts the reading at the first
    // byte.
    std::rewind(f);
    core::FileStream stream;
    stream.initLooseFileStream(f);
    return u.readUnitData(&stream);
  }
};

TEST_F(UnitFileRecord, TheRecordAndItsChunk) {
  // Ids made of two different bytes show the byte order: 0x0102 must come out as 02 01.
  units::PropUnit u(0x0102, 49, 0x0203);
  std::FILE* f = std::fopen(path().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  {
    core::FileStream stream;
    stream.initLooseFileStream(f);
    EXPECT_TRUE(u.writeUnitData(&stream));
  }
  // Little-endian: unit id, base kind and type in four bytes each, then the tag UN, the version 1
  // in two bytes and a four-byte length. The length 20 is that of the whole record, 12 bytes in
  // front and 8 of chunk.
  const std::vector<uint8_t> expected = {0x02, 0x01, 0, 0, 49, 0, 0, 0, 0x03, 0x02, 0, 0, 'U', 'N', 1, 0, 20, 0, 0, 0};
  EXPECT_EQ(bytes(), expected);

  // Reading starts at the chunk, without the twelve bytes in front. Versions 0 and 1 are accepted;
  // version 2, another tag or an early end makes it fail.
  EXPECT_TRUE(read({'U', 'N', 1, 0, 8, 0, 0, 0}, u));
  EXPECT_TRUE(read({'U', 'N', 0, 0, 8, 0, 0, 0}, u));
  EXPECT_FALSE(read({'U', 'N', 2, 0, 8, 0, 0, 0}, u)) << "too new";
  EXPECT_FALSE(read({'N', 'U', 1, 0, 8, 0, 0, 0}, u)) << "another chunk";
  EXPECT_FALSE(read({'U', 'N', 1}, u)) << "cut short";
}

}  // namespace

namespace {

// A pillar's sizes travel from its room's record through the creation
// messages as the bits of their floats, and come out as the same floats.
TEST_F(UnitInit, APropOnARoomColumnTakesTheRecordsSizes) {
  world::DungeonInstance& instance = addInstance();
  world::Room& room = *instance.rooms[1];
  world::appendColumnRecord(room, 0.4f, 2.75f, 0.0f, 3, -1);
  units::UnitSpawnRecord v;
  v.unitTypeId = typeOfKind(39);
  v.roomIndex = 1;
  v.dungeonIndex = world::gDungeonRegistry().currentIndex;
  v.placementId = 0;
  const units::Unit& u = unit(makeFrom(v));
  // Carried as whole numbers, 0.4 and 2.75 would arrive as 0 and 2.
  EXPECT_FLOAT_EQ(u.animation.columnSizes[0], 0.4f);
  EXPECT_FLOAT_EQ(u.animation.columnSizes[1], 2.75f);
  EXPECT_FLOAT_EQ(u.animation.columnSizes[2], 0.0f);
  EXPECT_EQ(u.animation.columnStyle, 3);
  EXPECT_EQ(u.animation.columnTexture, -1);
}

}  // namespace
