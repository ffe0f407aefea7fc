#pragma once
// The field groups of a unit, in the order the unit declares them. Each
// group starts at the values a freshly built unit has; the behaviour that
// fills them lands with the simulation, the AI, the stats, the effects and
// the drawing.
#include <cstdint>
#include <string>
#include <vector>

#include "core/bounding_box.h"
#include "core/id_array.h"
#include "core/math_types.h"
#include "core/ptr_array.h"
#include "render/texture_manager.h"

namespace render {
class Visual;
struct VisualRef;
}  // namespace render

namespace units {

inline constexpr int32_t kNoHandle = -1;
inline constexpr uint32_t kContainerCount = 28;
inline constexpr uint32_t kSkillCount = 89;  // spell ids 0..88
inline constexpr int32_t kMeleeAttackSkill = 311;
inline constexpr int32_t kRangedAttackSkill = 312;
inline constexpr uint32_t kListGrowStep = 16;

// A unit's handle on one of the visual manager's effect instances (a
// particle system of a ".prt" file): its intensity, its emission and its
// draw with a matrix. The instance goes back to the manager with the handle.
struct EffectInstance {
  EffectInstance() = default;
  explicit EffectInstance(render::Visual* instance) : visual(instance) {}
  EffectInstance(const EffectInstance&) = delete;
  EffectInstance& operator=(const EffectInstance&) = delete;
  virtual ~EffectInstance();
  // The emission rate now; 0 while it is off.
  float intensity() const;
  // Off fades the system out; on restores its full intensity.
  void setEmission(bool on);
  // Moves the emitter to the matrix's translation, steps and draws it.
  void draw(const float* worldMatrix);

  render::Visual* visual = nullptr;  // the manager's record owns it
};
// An effect instance of the kind from the file at the position; null when
// the manager makes none.
EffectInstance* createEffectInstance(int32_t kind, const char16_t* fileName, const core::Vector3& position);
// Destroys the instance the holder points at and clears the holder.
void releaseEffectInstance(EffectInstance*& holder);

// {base, per level, a third value}: reach and arc, attack triples.
struct LevelTriple {
  float base = 0.0f;
  float perLevel = 0.0f;
  float third = 0.0f;
};
struct LevelPair {
  float base = 0.0f;
  float perLevel = 0.0f;
};

struct UnitMotion {
  core::Vector3 boxCentre{};
  float cameraDistance = 0.0f;
  float cameraYaw = 0.0f;
  float speed = 0.0f;
  float tumbleRotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // quaternion x, y, z, w
  core::Vector3 angularVelocity{};
  core::Vector3 targetHeading{};
  core::Vector3 headHeading{};  // pitch, yaw, roll of the head
  core::Vector3 command{};
  core::Vector3 thrust{};
  core::Vector3 force{};
  core::Vector3 impulse{};
  core::Vector3 lookPoint{};
  int32_t contactType = 0;  // 0 foot, 1 skate, 2 slide, 3 fly, 4 float
  core::Vector3 contactNormal{0.0f, 1.0f, 0.0f};
  float floorHeight = 0.0f;
  float speedDamping = 0.0f;
  float driveForces[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  float mass = 0.0f;
  float airDrag = 0.0f;
  float waterDrag = 0.0f;
  float radius = 0.0f;
  float height = 0.0f;
  float halfHeight = 0.0f;
  float quarterHeight = 0.0f;
  float bounce = 0.0f;
  // A force other code adds to; the next tick folds it in once.
  core::Vector3 externalForce{};
  float swoopFactor = 0.0f;
  // The open portal whose opening holds the unit this step, and the one it
  // was last found in; -1 none.
  int32_t portalCrossed = -1;
  int32_t portalStandingIn = -1;
  // Rooms entered while they were not yet visited.
  uint32_t discoveredRooms = 0;
  // The damage taken since the previous tick.
  float recentDamage = 0.0f;
};

struct UnitAi {
  int32_t aiState = 0;
  float idleAnimTimer = 0.0f;
  uint8_t targetAcquired = 0;
  uint8_t targetSeen = 0;
  uint8_t robbing = 0;
  uint8_t hasFled = 0;
  float alertnessLevel = 0.0f;
  float arousalLevel = 0.0f;  // the start value of the alertness
  float noiseSensitivity = 0.0f;
  float behaviorTimer = 0.0f;
  float dodgedelay = 0.0f;
  float idledelay = 0.0f;
  float taskdelay = 0.0f;
  float visualPerceptionRadius = 0.0f;
  float auralPerceptionRadius = 0.0f;
  float aggroRadius = 0.0f;
  LevelTriple attackReach;
  LevelTriple attackArc;
  float attackTimer = 0.0f;
  float recastTimer = 0.0f;
  float itemUseTime = 0.0f;
};

struct UnitFlags {
  uint8_t visible = 1;
  uint8_t selfPropelled = 0;
  uint8_t hover = 0;
  uint8_t sharedVisual = 1;
  uint8_t isStatic = 0;
  uint8_t worldSoundCheck = 0;
  uint8_t rigidBody = 1;
  uint8_t cylindrical = 0;
  uint8_t hearsNoises = 1;
  uint8_t takesHitEffects = 1;
  uint8_t hasInventory = 0;
  uint8_t perceives = 1;
  uint8_t attackInPlace = 0;
  uint8_t collides = 1;
  uint8_t touching = 0;
  uint8_t hasStack = 0;
  uint8_t steering = 0;
  uint8_t selectable = 0;
  uint8_t pickupable = 0;
  uint8_t tumbling = 0;
  uint8_t dummy = 0;
  uint8_t holdAtGoal = 1;
  uint8_t actionPending = 0;
};

// The base block of the stats: what the unit type gives, before modifiers.
struct UnitBaseStats {
  float health = 0.0f;
  float healthMax = 0.0f;
  LevelTriple attack;
  LevelTriple thrownAttack;
  LevelPair ramDamage;
  LevelPair staminaCost;
  LevelPair manaCost;
  float attackSpeedDelay = 0.0f;
  int32_t defaultDamageType = 0;
  uint32_t experience = 0;
  float stamina = 0.0f;
  float staminaMax = 0.0f;
  float staminaRegen = 0.0f;
  float mana = 0.0f;
  float manaMax = 0.0f;
  float manaRegen = 0.0f;
  uint8_t attributePoints = 0;
  float attributes[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};  // strength .. wisdom
  // Rebuilt by each recomputation before the modifiers are added.
  float attackRating = 0.0f;
  float armour = 0.0f;
  float recastDelay = 0.0f;
  float itemUseDelay = 0.0f;
};

struct UnitCombatRefs {
  int32_t defendedUnitId = -1;
  int32_t lastBumped = -1;
  int32_t lastAttacker = -1;
  float heardLoudness = 0.0f;
  core::Vector3 heardPosition{};
  int32_t patrolIndex = -1;
  std::vector<core::Vector3> patrolPoints;  // filled by the room builder
  core::Vector3 taskPoint{};
  core::Vector3 taskLookPoint{};
  int32_t entryPortal = -1;
};

struct UnitLighting {
  uint8_t lightcaster = 0;
  uint8_t diffuse = 0;
  uint8_t ambient = 0;
  uint8_t alwayscastlight = 0;
  uint8_t emissiveonly = 0;
  uint8_t shadowcaster = 0;
  uint8_t hasashadow = 1;
  uint8_t alphablendbutcastsshadow = 0;
  uint8_t drawwithoutculling = 0;
  core::Color4 lightBlocks[2] = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};  // one per lighting model
  int32_t lightPosition = 0;                                                           // 0..3
  float emissiveRadius = 0.0f;
  float flickerPhase = 0.0f;
};

struct UnitSkills {
  int32_t primaryAttack = kMeleeAttackSkill;
  int32_t secondaryAttack = kRangedAttackSkill;
  int32_t selectedSkill = -1;
  uint32_t talentPoints = 0;
  uint32_t masteryPoints = 0;
  uint32_t levels[kSkillCount] = {};
};

// Faction, posture, wear and the item words at the end of the core record.
struct UnitItemState {
  uint32_t faction = 0;  // 0 players, 1 characters, 2 monsters, 3 traps, 4 non-combatants
  float tipAngle = 0.0f;
  uint8_t fallenOver = 0;
  uint8_t placeFlat = 0;
  uint8_t tumbleFlag = 0;
  uint8_t overlappingObstruction = 0;
  float overlap = 0.0f;  // 0 to 1
  uint32_t wearFlags = 0;
  render::TextureHandle wearTexture = render::kNoTexture;
  uint8_t obb = 0;
  uint8_t animatedOBB = 0;
  uint8_t killExperienceAwarded = 0;
  uint8_t socketCount = 0;
  int32_t sockets[3] = {-1, -1, -1};  // the gems set into the item
  render::TextureHandle iconTexture = render::kNoTexture;
  uint8_t magical = 0;
  uint8_t explodeOnOpen = 0;
  int32_t spawnedUnitType = -1;
};

// A spell record of the database's layout; the unit keeps two, empty.
struct EmbeddedSpellRecord {
  std::u16string name;
  core::IdArray effects{kListGrowStep};
};

// The animation a unit plays on its visual. Times are -1 until a first
// animation starts.
struct UnitAnimationState {
  uint8_t flags[4] = {1, 0, 0, 0};  // [0]: the draw flag, cleared by each draw
  int32_t action = 0;               // the logical action last asked for
  int32_t animation = -1;
  int32_t previousAnimation = -1;
  float time = -1.0f;  // elapsed in the current animation
  float speed = -1.0f;
  float duration = -1.0f;
  float rate = 0.0f;                    // speed / duration
  float loopTime = 0.0f;                // inside the current loop
  float blendTime = -1.0f;              // the previous animation's clock while it fades out
  render::VisualRef* visual = nullptr;  // a reference of the visual manager's
  render::TextureHandle texture = render::kNoTexture;
  uint8_t visualLoaded = 0;
  uint8_t overrideOn = 0;
  int32_t overrideVariant = 0;  // 1..9 once the override plays
  int32_t overrideAnimation = -1;
  // The room column a prop stands at.
  float columnSizes[3] = {0.0f, 0.0f, 0.0f};
  int32_t columnTexture = -1;
  int32_t columnStyle = -1;
};

// What keys, console commands and the mouse ask of a unit this tick.
struct MoveIntent {
  uint16_t flags = 0;  // 1 forward, 2 back, 4 and 8 turn left and right, 16 and 32 look, 64 to 512 the pans
  uint16_t previousFlags = 0;
  int32_t mouseX = 0;
  int32_t mouseY = 0;
  int32_t wheel = 0;
  int32_t previousMouseX = 0;
  int32_t previousMouseY = 0;

  void intendForward() { flags |= 1; }
  void intendBack() { flags |= 2; }
  void intendTurnLeft() { flags |= 4; }
  void intendTurnRight() { flags |= 8; }
  void intendLookUp() { flags |= 16; }
  void intendLookDown() { flags |= 32; }
  void intendPanUp() { flags |= 64; }
  void intendPanDown() { flags |= 128; }
  void intendPanLeft() { flags |= 256; }
  void intendPanRight() { flags |= 512; }
  void recordMouseMove(int32_t x, int32_t y);
  void addMouseWheel(int32_t delta) { wheel += delta; }
  void endIntentFrame();
  void resetMoveIntent();
  // Blends the two latest samples while MouseSmoothing is set.
  float smoothedMouseX() const;
  float smoothedMouseY() const;
};

struct UnitBounds {
  core::PtrArray<core::BoundingBox> localBoxes{kListGrowStep};
  core::PtrArray<core::BoundingBox> worldBoxes{kListGrowStep};
  float worldCorners[8][4] = {};
  // The main local box; the ray tests use it until the bounds code builds
  // the box lists from the visual.
  core::BoundingBox mainLocalBox{{-0.5f, 0.0f, -0.5f}, {0.5f, 2.0f, 0.5f}};
};

// An item hung on a bone of its carrier.
struct AttachmentRecord {
  core::Matrix transform{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  uint8_t visible = 1;
  int32_t unitId = -1;
  int32_t holderAttachPoint = -1;
  int32_t holderBone = -1;
  int32_t attachedPoint = -1;
  int32_t controlId = -1;
};

// The stats after modifiers, and the modifier sums that produced them.
struct UnitCurrentStats {
  // One sum per stat kind; kLevel's is levelSum. Damage and damage
  // percentages keep one per damage sum slot, resistances one per resisted
  // kind (units/effect_kinds.h).
  float modifierSums[89] = {};
  int32_t levelSum = 0;
  float damageSums[7] = {};
  float damagePctSums[7] = {};
  float resistanceSums[5] = {};

  int32_t level = 1;
  float attributes[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  float health = 0.0f;
  float healthMax = 0.0f;
  float healthRegen = 0.0f;
  float stamina = 0.0f;
  float staminaMax = 0.0f;
  float staminaRegen = 0.0f;
  float mana = 0.0f;
  float manaMax = 0.0f;
  float manaRegen = 0.0f;
  float attackRating = 0.0f;
  float armour = 0.0f;
  float resistances[5] = {};  // percent: fire, cold, lightning, poison, magic
  float attackDelay = 0.0f;
  float recastDelay = 0.0f;
  float itemUseDelay = 0.0f;
  float criticalHitChance = 0.0f;
  float primaryMin = 0.0f;
  float primaryMax = 0.0f;
  float secondaryMin = 0.0f;
  float secondaryMax = 0.0f;
  float staminaCost = 0.0f;
  float manaCost = 0.0f;
  float damageAdd = 0.0f;
  float damagePct = 0.0f;
  float elementalAdds[4] = {};  // fire, cold, poison, lightning
  float elementalPcts[4] = {};
  float attackReach = 0.0f;
  float attackArc = 0.0f;
  int32_t damageType = -1;
  float primaryDps = 0.0f;
  float secondaryDps = 0.0f;
  int32_t preferredAttack = 1;
  uint32_t faction = 0;
  uint8_t statusFlags[17] = {};  // Poisoned .. Held (units/effect_kinds.h)
  uint8_t dirty = 1;
  uint8_t soundsLoaded = 0;
};

// Countdowns the per-tick vitals lower.
struct UnitVitalTimers {
  // Launched units end at their range: the limit flag, the time left, and
  // whether the end delivers a strike.
  uint8_t rangeLimit = 0;
  uint8_t strikesAtRangeEnd = 0;
  float rangeTimer = 0.0f;
  float lifetimeTimer = 0.0f;  // of a single-use unit
  float hitTimer = 0.0f;
};

struct UnitAiExtra {
  core::Vector3 previousPosition{};
  // Where the target is, in the frame of the unit's own room.
  core::Vector3 lastTargetPosition{};
  float targetDistance = 0.0f;
  // The unit's level was matched to its target's at first sight.
  uint8_t levelMatched = 0;
  uint8_t stanceHeld = 1;  // set and cleared by the death, lurk and defend handlers
  uint8_t mayRetreat = 1;  // tested before the health tests of fleeing and retreating
  int32_t robStep = 0;
  // A sinking corpse passes through the floor.
  uint8_t ignoresGround = 0;
  // How a fallen body tilts to the ground under it (radians).
  float pitchLean = 0.0f;
  float rollLean = 0.0f;
  float combatTimer = 0.0f;
  int32_t combatStyle = 1;
};

struct UnitBoxFrame {
  float localCorners[8][4] = {};
  int32_t attachPoints[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  uint8_t attachPointsReady = 0;
  core::PtrArray<core::CornerBox> orientedBoxes{kListGrowStep};  // one per box of the visual
};

struct UnitScripts {
  int32_t worldScript = kNoHandle;
  int32_t playerScript = kNoHandle;
  core::Vector3 lightWorldPosition{};
  uint8_t notifyState = 0;  // set by the scripts' setNotifyState
};

struct UnitEffects {
  core::IdArray lists[3] = {core::IdArray{kListGrowStep}, core::IdArray{kListGrowStep}, core::IdArray{kListGrowStep}};
  int32_t special[5] = {-1, -1, -1, -1, -1};  // the fifth is the shrine buff
};

struct UnitShadow {
  uint8_t customShadow = 0;
  render::TextureHandle texture = render::kNoTexture;
};

struct UnitTravel {
  int32_t previousDungeon = -1;
  int32_t previousRoom = -1;
  core::Vector3 previousPosition{};
};

// What thrown objects, projectiles, clouds and bombs keep of their flight;
// the kinds' own updates read it.
struct UnitFlight {
  int32_t projectileCounter = 0;
  uint8_t flying = 0;
  uint8_t spinning = 0;
  uint8_t stationaryCloud = 0;
  uint8_t flash = 0;  // a flashing bolt: a flag in place of the counter
  float flightTime = 0.0f;
  float lifeTime = 0.0f;
  float leanFactor = 1.0f;
  float effectDuration = 0.0f;  // the unit type's duration
  LevelPair duration;           // of a spell unit, by level
};

struct UnitMarkers {
  EffectInstance* questParticles = nullptr;
  render::TextureHandle textures[2] = {render::kNoTexture, render::kNoTexture};
  EffectInstance* deathEffect = nullptr;
};

// What a unit's strikes and hits keep between frames.
struct UnitStrikeState {
  int32_t attackStyle = 15;  // 15 direct, 16 best in the arc, 17 own target only
  uint8_t directStrike[3] = {0, 0, 0};
  uint8_t swing = 0;  // a player's swing started and not yet performed
  uint8_t pending = 0;
  uint8_t landed = 0;
  uint8_t skillStrike = 0;
  uint8_t skill27Strike = 0;
  // Launched and thrown objects strike by contact.
  uint8_t contactArmed = 0;
  uint8_t strikesOnAnyContact = 0;
  uint8_t strikesOnActiveContact = 0;
  uint8_t strikesOnHeadOn = 0;
  uint8_t singleUse = 0;
  uint32_t killCount = 0;
  uint32_t hitsTaken = 0;
  float accumulatedHurt = 0.0f;
  core::Vector3 angularImpulse{};
};

}  // namespace units
