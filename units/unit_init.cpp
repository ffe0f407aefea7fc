// Initialisation of a unit from its creation record and its unit type, the
// type change of character creation, resources and the unit file record.
#include <algorithm>
#include <bit>
#include <cmath>

#include "core/call_trace.h"
#include "core/config_table.h"
#include "core/file_stream.h"
#include "core/random_channels.h"
#include "core/vector_math.h"
#include "database/dbase.h"
#include "database/display_names.h"
#include "render/texture_manager.h"
#include "render/visual_manager.h"
#include "units/effect_pool.h"
#include "units/unit.h"
#include "units/unit_operations.h"
#include "units/unit_seams.h"
#include "units/unit_stats.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"

namespace units {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kDegreesToRadians = 0.017453292f;
// 'U' is the low byte and 'N' the high one, so the id is 0x4E55.
constexpr uint16_t kUnitChunkId = static_cast<uint16_t>('U' | ('N' << 8));
constexpr uint32_t kRandomUnit = 1;

enum Kind : int32_t {
  kSword = 0,
  kStaff = 1,
  kCrossbow = 2,
  kBow = 3,
  kShield = 4,
  kPoleArm = 5,
  kMace = 7,
  kHammer = 8,
  kScepter = 9,
  kWand = 10,
  kAxe = 11,
  kDagger = 12,
  kVermin = 37,
  kAnkleBiter = 38,
  kMonster = 39,
  kContainer = 47,
  kFlora = 56,
};

// How a spell's unit is delivered.
enum SpellProp : int32_t {
  kCloud = 4,
  kBolt = 5,
  kBoltFlash = 6,
  kBoltCloud = 7,
  kBomb = 10,
  kMine = 13,
  kSummon = 18,
};

constexpr uint32_t kFactionMonsters = 2;

// Level 1 gives the base alone: base 10 with 2 per level is 14 at level 3. Nothing is clamped, so
// level 0 falls one step below the base.
float atLevel(float base, float perLevel, int32_t level) { return base + static_cast<float>(level - 1) * perLevel; }

LevelTriple triple(const float values[3]) { return {values[0], values[1], values[2]}; }

bool isVisualFirstType(int32_t type) { return type == 239 || type == 241 || (type >= 380 && type <= 383); }

// The faction of the creator, else of the holder; unchanged without either.
void takeMakersFaction(Unit& unit) {
  const Unit* maker = gUnitTable().unitAt(unit.spawn.creatorId);
  if (!maker) maker = gUnitTable().unitAt(unit.spawn.holderId);
  if (maker) unit.item.faction = maker->item.faction;
}

// Adds a permanent cast effect to list 0. initUnit calls this before raising spawn.level to the
// type's level, so the effect keeps the level the creation record gave.
void grantSpellEffect(Unit& unit, int32_t spellId) {
  int32_t handle = -1;
  EffectRecord* record = newEffect(&handle);
  if (!record) return;
  record->kind = kEffectCast;
  record->spellId = spellId;
  record->level = unit.spawn.level;
  record->sourceUnit = unit.unitId;
  record->permanent = 1;
  core::appendToIdArray(unit.effects.lists[0], handle);
}

// The kind's flags come first and the type's settings go on top. A type can switch pickupable and
// hasInventory on but not off; a kind without traits leaves the flags as they were.
void copyTraits(Unit& unit, const database::UnitTypeRecord& type) {
  if (const database::UnitKindTraits* traits = database::unitKindTraits(unit.baseKind)) {
    unit.flags.pickupable = traits->flags[0];
    unit.flags.selectable = traits->flags[1];
    unit.flags.selfPropelled = traits->flags[2];
    unit.flags.hearsNoises = traits->flags[3];
    unit.flags.takesHitEffects = traits->flags[4];
    unit.flags.hasInventory = traits->flags[5];
    unit.flags.perceives = traits->flags[6];
    unit.flags.isStatic = traits->flags[7];
    unit.flags.rigidBody = traits->flags[8];
    unit.unitClass = static_cast<uint32_t>(traits->value);
  }
  if (type.displayName) unit.flags.selectable = 1;
  // Must follow the display name test, so that type 120 stays unselectable even with a name.
  if (type.id == 120) unit.flags.selectable = 0;
  if (type.pickupable) unit.flags.pickupable = 1;
  if (type.hasInventory) unit.flags.hasInventory = 1;
  if (!unit.flags.isStatic) unit.flags.worldSoundCheck = type.worldSoundCheck ? 1 : 0;
}

// Leaves health to the callers: initUnit scales it by level for kinds other than the player, while
// changeUnitType takes the type's flat value.
void copyPools(Unit& unit, const database::UnitTypeRecord& type) {
  const uint8_t attributes[6] = {type.statStrength, type.statDexterity,    type.statVitality,
                                 type.statPower,    type.statIntelligence, type.statWisdom};
  for (int i = 0; i < 6; ++i) unit.stats.attributes[i] = static_cast<float>(attributes[i]);
  unit.stats.stamina = unit.stats.staminaMax = type.stamina;
  unit.stats.staminaRegen = type.staminaRegen;
  unit.stats.mana = unit.stats.manaMax = type.mana;
  unit.stats.manaRegen = type.manaRegen;
}

void copyAttack(Unit& unit, const database::UnitTypeRecord& type) {
  unit.stats.attack = triple(type.attack);
  unit.stats.thrownAttack = triple(type.attackthrown);
  const LevelTriple& thrown = unit.stats.thrownAttack;
  // A dagger whose thrown attack comes to nothing at its level gets 1 plus 1 per further level
  // instead, which makes 3 at level 3.
  if (unit.baseKind == kDagger && atLevel(thrown.base, thrown.perLevel, unit.spawn.level) <= kEpsilon) {
    unit.stats.thrownAttack = {1.0f, 1.0f, 0.0f};
  }
  switch (unit.baseKind) {
    // These kinds reach 1.5 at any level, whatever attackrange holds; hammers, scepters and
    // daggers are among those using the type's values.
    case kSword:
    case kStaff:
    case kPoleArm:
    case kMace:
    case kWand:
    case kAxe: unit.ai.attackReach = {1.5f, 0.0f, 0.0f}; break;
    default: unit.ai.attackReach = triple(type.attackrange); break;
  }
  // The type stores degrees: 90 becomes about 1.5708. The per-level part is converted as well.
  unit.ai.attackArc = {type.attackangle[0] * kDegreesToRadians, type.attackangle[1] * kDegreesToRadians,
                       type.attackangle[2] * kDegreesToRadians};
  unit.ai.aggroRadius = type.aggroradius;
  unit.ai.visualPerceptionRadius = type.visualperceptionRadius;
  unit.ai.auralPerceptionRadius = type.auralperceptionRadius;
  unit.stats.staminaCost = {type.staminaprice[0], type.staminaprice[1]};
  unit.stats.manaCost = {type.manaprice[0], type.manaprice[1]};
}

// Runs after copyTraits because the box rule at the end reads isStatic. A thrown or spell-made
// unit later swaps this faction for its maker's.
void copyKeywords(Unit& unit, const database::UnitTypeRecord& type) {
  unit.flags.cylindrical = type.cylindrical ? 1 : 0;
  unit.flags.dummy = type.dummy ? 1 : 0;
  unit.item.faction = static_cast<uint32_t>(type.faction);
  unit.item.tipAngle = type.tipangle;
  unit.motion.swoopFactor = type.swoopfactor;
  unit.item.placeFlat = type.placeflat ? 1 : 0;
  unit.item.tumbleFlag = type.tumble ? 1 : 0;
  unit.flags.collides = type.collides ? 1 : 0;
  unit.item.overlappingObstruction = type.overlappingobstruction ? 1 : 0;
  unit.item.overlap = type.overlap;
  unit.motion.contactType = type.contactType;
  unit.motion.bounce = type.bounce;
  unit.ai.arousalLevel = unit.ai.alertnessLevel = type.arousalLevel;
  unit.ai.noiseSensitivity = type.noiseSensitivity;
  unit.ai.dodgedelay = type.dodgedelay;
  unit.ai.idledelay = type.idledelay;
  unit.ai.taskdelay = type.taskdelay;
  unit.item.animatedOBB = type.animatedOBB ? 1 : 0;
  unit.item.obb = type.obb && !type.animatedOBB ? 1 : 0;
  unit.item.socketCount = type.sockets;
  unit.item.magical = type.magical ? 1 : 0;
  unit.item.explodeOnOpen = type.explodeOnOpen ? 1 : 0;
  unit.flags.sharedVisual = type.sharedvisual ? 1 : 0;
  // In effect this catches a static unit with an animated box, which ends with neither flag. With
  // a plain box alone, item.obb already matches the type and stays 1.
  if (unit.flags.isStatic && !(unit.item.animatedOBB == 0 && unit.item.obb == (type.obb ? 1 : 0))) {
    unit.item.obb = 0;
    unit.item.animatedOBB = 0;
  }
}

void copyLight(Unit& unit, const database::UnitTypeRecord& type) {
  UnitLighting& light = unit.lighting;
  light.lightcaster = type.lightcaster ? 1 : 0;
  light.diffuse = type.diffuselightcaster || type.alwayscastlight ? 1 : 0;
  light.ambient = type.ambientLightcaster ? 1 : 0;
  light.alwayscastlight = type.alwayscastlight ? 1 : 0;
  light.emissiveonly = type.emissiveonly ? 1 : 0;
  light.shadowcaster = type.shadowcaster ? 1 : 0;
  light.hasashadow = type.hasashadow ? 1 : 0;
  light.alphablendbutcastsshadow = type.alphablendbutcastsshadow ? 1 : 0;
  light.drawwithoutculling = type.drawwithoutculling ? 1 : 0;
  light.emissiveRadius = type.emissiveSourceRadius;
  // The area below grows with the radius squared, so a zero radius would give zero intensity.
  if (light.emissiveonly && light.emissiveRadius <= kEpsilon) light.emissiveRadius = 0.1524f;
  for (core::Color4& block : light.lightBlocks)
    block = {type.light[0], type.light[1], type.light[2], type.hdrIntensity};
  if (light.emissiveonly) {
    // The surface of a sphere, 4 pi r squared. The fallback radius 0.1524 gives about 0.292, and
    // block 0 then gets about 11.61.
    const float area = light.emissiveRadius * light.emissiveRadius * 12.566371f;
    light.lightBlocks[0].a = 39.78f * area;
    light.lightBlocks[1].a = area * type.hdrIntensity * 39.78f;
  }
  light.lightPosition = type.lightPosition;
}

// Reads radius and height, so it must follow recomputeBounds. It must also follow copyKeywords,
// which would otherwise set collides again.
void computePhysics(Unit& unit, const database::UnitTypeRecord& type) {
  UnitMotion& m = unit.motion;
  const float r2 = m.radius * m.radius;
  // 2.09439 is two thirds of pi, so the volume is two thirds of a cylinder's. Height 2, radius
  // 0.5, density 1000 and fill 1 give about 1047.
  m.mass = m.height * type.density * r2 * 2.09439f * type.fillvolume;
  m.airDrag = r2 * type.cdair;
  m.waterDrag = r2 * type.cdwater;
  // Force grows with the square of the top speed: mass 70, speed 5 and distance 2 give 0.2 * 70 *
  // 25 / 2 = 175.
  auto drive = [&](float topSpeed, float accelDist) { return 0.2f * m.mass * topSpeed * topSpeed / accelDist; };
  // By movement mode: foot, skate, slide, fly, float.
  m.driveForces[0] = drive(type.legtopspeed, type.legacceldist);
  m.driveForces[1] = drive(type.skatetopspeed, type.skateacceldist);
  m.driveForces[2] = drive(type.slidetopspeed, type.slideacceldist);
  m.driveForces[3] = drive(type.flytopspeed, type.flyacceldist);
  m.driveForces[4] = drive(type.swimtopspeed, type.swimacceldist);
  m.speedDamping = 0.2f * m.mass / type.legacceldist;
  if (unit.baseKind == kPlayerKind && core::gConfig().getConfigInt(cfg::kAttractMode) != 0) {
    m.driveForces[0] = m.mass * 3.2666667f;
    unit.flags.collides = 0;
  }
  if (unit.baseKind == kFlora) unit.flags.collides = 0;
}

void setAffixes(Unit& unit) {
  int32_t* affixes = unit.spawn.affixIds;
  auto byDraw = [](int32_t first) {
    const float r = core::gRandomChannels().randomUniform(kRandomUnit);
    // Splits the draw into near-equal thirds: with first 303, a draw of 0.5 gives 304 and 0.9
    // gives 305.
    return r < 0.33333f ? first : r < 0.66666f ? first + 1 : first + 2;
  };
  // An item restored from a save or copied already holds the spell it was
  // made with: drawing again would change it on every load.
  auto madeWith = [](int32_t affix, int32_t first) { return affix >= first && affix <= first + 2; };
  // A staff keeps its spell in slot 0 and a wand in slot 6. The random channel advances only when
  // that slot holds none of the three.
  if (unit.baseKind == kStaff && !madeWith(affixes[0], 303)) affixes[0] = byDraw(303);
  if (unit.baseKind == kWand && !madeWith(affixes[6], 306)) affixes[6] = byDraw(306);
  const int32_t type = unit.spawn.unitTypeId;
  if (type >= 201 && type <= 203) affixes[0] = 117 + (type - 201);
  for (int32_t affix : unit.spawn.affixIds) {
    if (affix >= 0) applySpellEffectsToUnit(unit, affix, unit.spawn.level);
  }
}

// Recomputes before reading the maxima, then starts the pools full. The base maxima in stats are
// not written here, so later recomputations still start from them.
void fillPools(Unit& unit) {
  recomputeStats(unit);
  unit.stats.health = unit.current.health = unit.current.healthMax;
  unit.stats.mana = unit.current.mana = unit.current.manaMax;
  unit.stats.stamina = unit.current.stamina = unit.current.staminaMax;
}

world::Room* roomOf(const Unit& unit) {
  if (unit.spawn.roomIndex < 0) return nullptr;
  return world::roomAt(world::dungeonAt(unit.spawn.dungeonIndex), unit.spawn.roomIndex);
}

// Call it once faction and affixes are settled, since the boss test reads both. Releasing first
// lets it run again on a unit that already holds a texture.
void acquireShadow(Unit& unit, const database::UnitTypeRecord& type) {
  render::releaseTexture(&unit.shadow.texture);
  unit.shadow.customShadow = 0;
  // A monster with a first affix is a boss.
  const bool boss = unit.item.faction == kFactionMonsters && unit.spawn.affixIds[0] >= 0;
  if (boss) {
    unit.shadow.texture = render::acquireTexture(u"bossIndicator.tex");
  } else if (type.customshadow.get() && *type.customshadow.get()) {
    unit.shadow.texture = render::acquireTexture(type.customshadow.get());
    unit.shadow.customShadow = 1;
  } else {
    unit.shadow.texture = render::acquireTexture(u"entityShadow.tex");
  }
}

}  // namespace

// Works in dependent stages: type data, world matrix, bounds, physics, stats and affixes, flight
// or spell setup, then placement, shadow and sound. Later stages read fields left by earlier ones,
// so the order matters. Returns false for an unknown type or when a visual needed before the
// bounds can't be acquired.
bool Unit::initUnit(const CreationRecord& record) {
  // Without its type the unit stays as constructed: nothing may use it half-built.
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(record.spawn.unitTypeId);
  if (!type) return false;

  spawn = record.spawn;
  baseKind = static_cast<int32_t>(type->baseunittype);
  stats.defaultDamageType = defaultDamageKind(baseKind);
  for (int32_t spell : type->spell) {
    if (spell >= 0) grantSpellEffect(*this, spell);
  }
  typeName = type->engineName.get() ? type->engineName.get() : u"";
  if (type->friendlyName.get() && *type->friendlyName.get()) displayName = type->friendlyName.get();
  copyTraits(*this, *type);

  copyPools(*this, *type);
  item.spawnedUnitType = type->spawnedUnit;
  flight.effectDuration = type->duration;
  stats.ramDamage = {type->ramdamage, 0.0f};
  stats.attackSpeedDelay = database::speedDelay(type->attackspeed);

  // The type's level is a minimum: 5 lifts a record's 3 to 5, while 8 stays 8. Hit points and the
  // dagger test below use the result.
  if (type->level > spawn.level) spawn.level = type->level;
  const float health =
      baseKind == kPlayerKind ? type->health : atLevel(type->hitpoints[0], type->hitpoints[1], spawn.level);
  // Anything under 1 becomes 10, so no unit starts with zero health here.
  stats.healthMax = health < 1.0f ? 10.0f : health;
  stats.health = stats.healthMax;

  copyAttack(*this, *type);
  copyKeywords(*this, *type);

  platform::d3dx::matrixIdentity(&pivotMatrix);
  // Exactly 1 on the three axes counts as no scale given, so a caller can't force 1 on a type that
  // has another scale.
  if (spawn.scale.x == 1.0f && spawn.scale.y == 1.0f && spawn.scale.z == 1.0f) {
    spawn.scale = {type->scale[0], type->scale[1], type->scale[2]};
  }
  // Zero asks for the type's count; if that is zero too, hasStack is not set here.
  if (spawn.stackCount == 0) spawn.stackCount = type->count;
  if (spawn.stackCount > 0) flags.hasStack = 1;
  buildUnitWorldMatrix(*this, worldMatrix, spawn.rotation, spawn.position, spawn.scale);

  if (isVisualFirstType(spawn.unitTypeId) && !acquireUnitVisual(0)) return false;
  // The heights below and computePhysics read motion.height and motion.radius, so the bounds come
  // first.
  recomputeBounds();
  motion.halfHeight = 0.5f * motion.height;
  motion.quarterHeight = 0.5f * motion.halfHeight;

  // Column data is taken only for a placed unit in a room, of kind 30 or above but not a
  // container.
  if (spawn.placementId >= 0 && baseKind >= 30 && baseKind != kContainer && roomOf(*this)) {
    const ColumnValues& column = spawn.column;
    // The words carry the bits of the record's floats.
    for (int i = 0; i < 3; ++i) animation.columnSizes[i] = std::bit_cast<float>(column.sizes[i]);
    animation.columnTexture = static_cast<int32_t>(column.texture);
    animation.columnStyle = static_cast<int32_t>(column.style);
  }

  copyLight(*this, *type);
  computePhysics(*this, *type);
  startDefaultBehavior(*this, spawn.unitTypeId);
  scripts.worldScript = compileUnitScript(type->worldscript.get(), unitId, false);
  scripts.playerScript = compileUnitScript(type->playerscript.get(), unitId, true);
  recomputeStats(*this);
  setAffixes(*this);
  // Recomputes after the affixes are applied, so the unit starts full at its final maxima.
  fillPools(*this);

  if (spawn.unitTypeId >= 120 && spawn.unitTypeId <= 125) {
    flight.projectileCounter = 15;
    flight.flying = 1;
    flight.spinning = 1;
  }
  if (item.tumbleFlag && spawn.holderId != kNoUnit) startThrownFlight();
  // Comes before placeUnit because it can change collision, scale and holder. A summon loses its
  // holder here, so the test further down plays audible 3 for it.
  if (spawn.spellId >= 0) setUpSpellUnit();

  placeUnit(spawn.position, spawn.settle != 0, true, spawn.rotation, spawn.placementMode);
  if (type->questParticles) attachQuestParticles(*this);
  acquireShadow(*this, *type);
  // A set loaded earlier is kept, so initialising again doesn't load a second one.
  if (audibleSetId == kNoHandle) audibleSetId = loadAudibleSet(spawn.unitTypeId);
  if (spawn.holderId == kNoUnit) playUnitAudible(this, 3, 0);
  if (baseKind == kPlayerKind) {
    render::releaseTexture(&markers.textures[1]);
    markers.textures[1] = render::acquireTexture(u"ui-deathind.mat");
  }
  return true;
}

void Unit::startThrownFlight() {
  motion.speed = core::vectorLength(spawn.velocity);
  flags.tumbling = 1;
  const float yaw = spawn.facing.y;
  // The tumble axis is x turned by the yaw: yaw 0 gives (1, 0, 0) and a quarter turn gives (0, 0,
  // -1).
  motion.tumbleRotation[0] = std::cos(yaw);
  motion.tumbleRotation[1] = 0.0f;
  motion.tumbleRotation[2] = -std::sin(yaw);
  motion.tumbleRotation[3] = 0.0f;
  enterIdleState(*this);
  spawn.targetUnitId = kNoUnit;
  takeMakersFaction(*this);
  motion.bounce = 0.3f;
  motion.angularVelocity = {18.0f * std::cos(yaw), 0.0f, -18.0f * std::sin(yaw)};
  playUnitAudible(this, 45, 0);
}

// The spell's prop picks the motion, then reach, timing and effects are worked out at the spell
// level. An unknown spell leaves the unit as its type made it.
void Unit::setUpSpellUnit() {
  const database::SpellRecord* spell = database::gDatabase().spellById(spawn.spellId);
  if (!spell) return;
  const int32_t prop = spell->spellProp;
  const bool bolt = prop == kBolt || prop == kBoltFlash || prop == kBoltCloud;
  if (prop == kCloud) {
    enterIdleState(*this);
    flags.collides = 0;
    flags.rigidBody = 1;
    motion.bounce = 0.0f;
    flight.stationaryCloud = 1;
    flight.flightTime = 0.001f;
  } else if (bolt) {
    motion.lookPoint = refs.taskPoint = spawn.goalPoint;
    enterIdleState(*this);
    flags.selfPropelled = 0;
    flags.hover = 1;
    motion.bounce = 0.0f;
    ai.aggroRadius = 1.0f;
    motion.speed = core::vectorLength(spawn.velocity);
    if (prop == kBolt) {
      flight.projectileCounter = 15;
    } else {
      flight.flash = 1;
    }
  } else if (prop == kBomb) {
    motion.bounce = 0.6f;
    flight.leanFactor = 0.0f;
    flags.selfPropelled = 0;
    ai.aggroRadius = 0.75f;
    motion.speed = core::vectorLength(spawn.velocity);
    flight.projectileCounter = 15;
  }
  // Must run before a summon's ids are cleared, as it finds the maker through them, and before the
  // effect loop, which copies the faction into the records.
  takeMakersFaction(*this);
  if (prop == kSummon) {
    spawn.holderId = kNoUnit;
    spawn.creatorId = kNoUnit;
  }

  const int32_t level = spawn.spellLevel;
  // The spell's level replaces the earlier one, even when the type's minimum is higher.
  spawn.level = level;
  if (prop != kSummon) {
    const float* range = spell->rangeAndRate;
    const float* angle = spell->angleAndRate;
    // The third value is the reach at this level: range 10 with rate 2 gives 16 at level 4.
    ai.attackReach = {range[0], range[1], atLevel(range[0], range[1], level)};
    ai.attackArc = {angle[0], angle[1], atLevel(angle[0], angle[1], level)};
    flight.duration = {spell->durationAndRate[0], spell->durationAndRate[1]};
  }
  const float reach = ai.attackReach.third;
  const bool timedFlight = bolt || prop == kBomb || prop == kMine;
  if (prop == kCloud && motion.radius > kEpsilon) {
    // Radius 0.5 and reach 4 give a factor of 8 sideways and 0.2 / 0.5 = 0.4 in height. The matrix
    // is rebuilt because the earlier one used the old scale.
    spawn.scale = {reach / motion.radius, 0.2f / motion.radius, reach / motion.radius};
    buildUnitWorldMatrix(*this, worldMatrix, spawn.rotation, spawn.position, spawn.scale);
  }
  // Distance over speed: reach 30 at speed 15 takes 2. A bolt at rest gets 0 instead of a division
  // by zero.
  if (bolt) flight.flightTime = motion.speed > kEpsilon ? reach / motion.speed : 0.0f;
  if (prop == kBomb || prop == kMine)
    flight.flightTime = atLevel(flight.duration.base, flight.duration.perLevel, level);
  // Emptying the duration makes the sum below 0, so lifeTime is left alone. Bombs and mines must
  // have read their flight time from it first.
  if (timedFlight) {
    flight.flying = 1;
    flight.duration = {};
  }
  const float duration = atLevel(flight.duration.base, flight.duration.perLevel, level);
  if (duration > 0.0f) flight.lifeTime = duration;

  // What the unit carries to what it hits, or casts itself for a bolt that leaves a cloud.
  for (const database::EffectDefinition& definition : spell->effects) {
    if (definition.price) continue;
    int32_t handle = -1;
    EffectRecord* record = newEffect(&handle);
    // Effects already added stay on the unit.
    if (!record) break;
    // A bolt cloud gets cast records naming its own spell, in list 0. Other props keep the
    // definition's kind and spell, in list 1.
    record->kind = prop == kBoltCloud ? kEffectCast : definition.effectType;
    record->usage = definition.effectUsage;
    record->damageKind = definition.damageType;
    record->spellId = prop == kBoltCloud ? spawn.spellId : definition.spell;
    record->level = level;
    record->magnitude = atLevel(definition.valueAndRate[0], definition.valueAndRate[1], level);
    record->duration = atLevel(definition.durationAndRate[0], definition.durationAndRate[1], level);
    record->chance = definition.chance;
    record->sourceUnit = unitId;
    record->sourceFaction = static_cast<int32_t>(item.faction);
    core::appendToIdArray(effects.lists[prop == kBoltCloud ? 0 : 1], handle);
  }
  if (prop == kBoltCloud) ai.attackReach = {};
}

// Changes the type id, attributes and pools, then refills them. Kind, flags, visual and level stay
// as they were, and an unknown type changes nothing.
void Unit::changeUnitType(int32_t unitTypeId) {
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(unitTypeId);
  if (!type) return;
  spawn.unitTypeId = unitTypeId;
  copyPools(*this, *type);
  // Flat health, without initUnit's level formula or its fallback to 10.
  stats.health = stats.healthMax = type->health;
  fillPools(*this);
}

// Recurses through containers and attachments, so one call on a holder loads what it carries.
// Carried units must not form a loop, or the recursion would not end.
void Unit::loadUnitResources() {
  core::recordCallf("loadUnitResources %d", unitId);  // a step of the frame's order
  if (!animation.visual || !animation.visualLoaded) ensureUnitVisual();
  for (core::IdArray& container : containers) {
    for (uint32_t i = 0; i < container.count; ++i) {
      if (Unit* carried = gUnitTable().unitAt(container.items[i])) carried->loadUnitResources();
    }
  }
  for (uint32_t i = 0; i < attachments.count; ++i) {
    const AttachmentRecord* record = attachments.items[i];
    if (record->controlId >= 0) continue;  // equipment: loaded as a carried item
    if (Unit* attached = gUnitTable().unitAt(record->unitId)) attached->loadUnitResources();
  }
}

// Walks the same tree as loadUnitResources; keepSounds is passed down, so carried units follow the
// holder's choice.
void Unit::unloadUnitResources(bool keepSounds) {
  if (!keepSounds) releaseAudibleSet(audibleSetId);
  releaseVisual(animation.visual);
  animation.visualLoaded = 0;
  for (core::IdArray& container : containers) {
    for (uint32_t i = 0; i < container.count; ++i) {
      if (Unit* carried = gUnitTable().unitAt(container.items[i])) carried->unloadUnitResources(keepSounds);
    }
  }
  for (uint32_t i = 0; i < attachments.count; ++i) {
    const AttachmentRecord* record = attachments.items[i];
    // Equipment is reached through the containers above, so taking it here would unload it twice.
    if (record->controlId >= 0) continue;
    if (Unit* attached = gUnitTable().unitAt(record->unitId)) attached->unloadUnitResources(keepSounds);
  }
}

// Writes id, kind and type as three words, then a chunk with no body. The first failure stops the
// rest.
bool Unit::writeUnitData(core::FileStream* stream) {
  if (!stream) return false;
  return stream->writeFileStreamU32(static_cast<uint32_t>(unitId)) &&
         stream->writeFileStreamU32(static_cast<uint32_t>(baseKind)) &&
         stream->writeFileStreamU32(static_cast<uint32_t>(spawn.unitTypeId)) &&
         stream->beginFileChunk(kUnitChunkId, 1) && stream->endFileChunk(kUnitChunkId);
}

// Starts at the chunk header, so the caller must already have read the three words written before
// it. Versions 0 and 1 pass.
bool Unit::readUnitData(core::FileStream* stream) {
  uint16_t id = 0, version = 0;
  uint32_t position = 0;
  if (!stream || !stream->readFileChunkHeader(&id, &version, &position)) return false;
  return id == kUnitChunkId && version < 2;
}

}  // namespace units
