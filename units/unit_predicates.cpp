/*
 * Answers small questions about units from their stored state: life, faction, reach, damage rates
 * and experience limits. Most functions read fields and return at once; attackReach also looks up
 * the wielded item in the unit table, and hearNoise scans the shared noise list. Three functions
 * write to the unit: addRecentDamage, consumeOneFromStack and hearNoise.
 */
#include "units/unit_predicates.h"

#include <cmath>

#include "database/unit_vocabulary.h"
#include "units/effect_kinds.h"
#include "units/noise_list.h"
#include "units/unit.h"
#include "units/unit_table.h"

namespace units {

namespace {

using database::UnitKind;

constexpr uint32_t kFactionPlayers = 0;
constexpr uint32_t kFactionCharacters = 1;
constexpr uint32_t kFactionMonsters = 2;
constexpr uint32_t kFactionTraps = 3;
constexpr uint32_t kWeaponContainer = 6;

bool isKind(const Unit& unit, UnitKind kind) { return unit.baseKind == static_cast<int32_t>(kind); }

float reachAtLevel(const LevelTriple& reach, int32_t level) {
  // Level 1 gives the base alone. Base 2 with 0.5 per level gives 4 at level 5.
  return reach.base + static_cast<float>(level - 1) * reach.perLevel;
}

// The experience totals at which levels 1..98 end.
constexpr uint32_t kLevelEnds[98] = {
    500u,        1500u,       3750u,       7875u,       14175u,      22680u,      32886u,      44396u,      57715u,
    72144u,      90180u,      112725u,     140906u,     176132u,     220165u,     275207u,     344008u,     430010u,
    537513u,     671891u,     839864u,     1049830u,    1312287u,    1640359u,    2050449u,    2563061u,    3203826u,
    3902260u,    4663553u,    5493363u,    6397855u,    7383752u,    8458379u,    9629723u,    10906488u,   12298162u,
    13815086u,   15468534u,   17270791u,   19235252u,   21376515u,   23710491u,   26254525u,   29027522u,   32050088u,
    35344686u,   38935798u,   42850109u,   47116709u,   51767302u,   56836449u,   62361819u,   68384473u,   74949165u,
    82104680u,   89904191u,   98405658u,   107672256u,  117772849u,  128782495u,  140783010u,  153863570u,  168121381u,
    183662396u,  200602101u,  219066380u,  239192444u,  261129853u,  285041630u,  311105466u,  339515048u,  370481492u,
    404234916u,  441026148u,  481128591u,  524840254u,  572485967u,  624419793u,  681027665u,  742730244u,  809986056u,
    883294891u,  963201521u,  1050299747u, 1145236814u, 1248718217u, 1361512946u, 1484459201u, 1618470619u, 1764543065u,
    1923762030u, 2097310703u, 2286478756u, 2492671933u, 2717422497u, 2962400612u, 3229426756u, 3520485254u,
};

}  // namespace

bool isConscious(const Unit& unit) { return unit.lifeState == kLifeUp; }
bool isKnockedOutOrDead(const Unit& unit) { return unit.lifeState == kLifeKnockedOut || unit.lifeState == kLifeDead; }
// Defined by exclusion, so a life state outside the three named ones counts as dead here, though
// isKnockedOutOrDead answers false for it.
bool isUnitDead(const Unit& unit) { return unit.lifeState != kLifeUp && unit.lifeState != kLifeKnockedOut; }
bool isAlive(const Unit& unit) { return unit.lifeState == kLifeUp || unit.lifeState == kLifeKnockedOut; }
bool isPlayerUnit(const Unit& unit) { return unit.baseKind == kPlayerKind; }

bool isLightCaster(const Unit& unit) {
  const UnitLighting& l = unit.lighting;
  return l.lightcaster || l.diffuse || l.ambient || l.alwayscastlight;
}

// Hostility is not symmetric: characters are hostile to monsters, but monsters are hostile to
// players alone. Swapping the arguments can change the answer.
bool isHostileTo(const Unit& unit, const Unit& other) {
  const uint32_t mine = unit.item.faction;
  // Tested before the switch so that it also covers factions the switch does not list.
  if (other.item.faction == kFactionTraps && mine != kFactionTraps) return true;
  switch (mine) {
    case kFactionPlayers:
    case kFactionCharacters: return other.item.faction == kFactionMonsters;
    case kFactionMonsters: return other.item.faction == kFactionPlayers;
    case kFactionTraps: return other.item.faction != kFactionTraps;
    default: return false;
  }
}

bool canAttack(const Unit& unit, const Unit& other) {
  if (unit.item.faction == kFactionPlayers && isKind(other, UnitKind::kContainer) && other.item.explodeOnOpen) {
    return true;
  }
  return isHostileTo(unit, other);
}

float addRecentDamage(Unit& unit, float amount) {
  unit.motion.recentDamage += amount;
  return unit.motion.recentDamage;
}

void consumeOneFromStack(Unit& unit) {
  // The count stops at zero, and an emptied stack is not removed here.
  if (unit.spawn.stackCount > 0) --unit.spawn.stackCount;
}

float primaryDamagePerSecond(const Unit& unit) { return unit.current.primaryDps; }
float secondaryDamagePerSecond(const Unit& unit) { return unit.current.secondaryDps; }

float attackReach(const Unit& unit) {
  float reach = reachAtLevel(unit.ai.attackReach, unit.spawn.level);
  const core::IdArray& weapon = unit.containers[kWeaponContainer];
  // The first item in the container is the one that counts. An empty container or an id the table
  // cannot resolve leaves the unit's own reach.
  if (weapon.count > 0) {
    if (const Unit* item = gUnitTable().unitAt(weapon.items[0])) {
      reach += reachAtLevel(item->ai.attackReach, item->spawn.level);
    }
  }
  return reach;
}

// Picks the loudest noise after inverse-square falloff and turns it into alertness. Deafened units
// and those without the hearing flag ignore everything, and a unit does not hear itself.
void hearNoise(Unit& unit) {
  if (!unit.flags.hearsNoises || unit.current.statusFlags[kDeafened]) return;
  const NoiseList& list = gNoiseList();
  const core::Vector3& p = unit.spawn.position;
  const float radius = unit.ai.auralPerceptionRadius;
  const NoiseEvent* loudest = nullptr;
  float best = 0.0f;
  for (uint32_t i = 0; i < list.count; ++i) {
    const NoiseEvent* e = list.items[i];
    if (!e || static_cast<int32_t>(e->sourceUnit) == unit.unitId) continue;
    if (static_cast<int32_t>(e->roomIndex) != unit.spawn.roomIndex) continue;
    const float dx = e->x - p.x, dy = e->y - p.y, dz = e->z - p.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    // Comparing squares avoids a square root per noise.
    if (d2 > radius * radius) continue;
    const float loudness = e->strength / d2;
    // The first candidate is taken whatever its loudness, and on a tie the earlier one stays.
    if (!loudest || loudness > best) {
      loudest = e;
      best = loudness;
    }
  }
  if (!loudest) return;
  // At 0.01 the logarithm reaches zero, so the cutoff keeps faint noises from lowering alertness.
  // Strength 4 at distance 2 has loudness 1 and gives log(100), about 4.6, times the sensitivity.
  const float heard = best <= 0.01f ? 0.0f : std::log(100.0f * best) * unit.ai.noiseSensitivity;
  unit.refs.heardLoudness = heard;
  unit.refs.heardPosition = {loudest->x, loudest->y, loudest->z};
  // Alertness accumulates over calls, while the heard position and loudness are replaced, even
  // when the result is 0.
  unit.ai.alertnessLevel += heard;
}

uint32_t xpForLevel(int32_t level) {
  // The table starts at level 1, hence the offset: level 1 gives 500. The last entries exceed the
  // signed 32-bit range, so totals must be compared as unsigned. The out-of-range value lies above
  // the whole table.
  if (level < 1 || level > 98) return 0xFFFFFFFFu;
  return kLevelEnds[level - 1];
}
uint32_t levelXpThreshold(int32_t level) { return xpForLevel(level); }

}  // namespace units
