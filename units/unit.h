#pragma once
// The one object of every creature, item and fixture of the world. A unit is
// made only by the unit table's factory, lives in the table under its id and
// is named by that id everywhere else. Its kind's class overrides single
// operations of the 27 below.
#include <cstdint>
#include <string>
#include <vector>

#include "core/ptr_array.h"
#include "platform/d3dx/d3dx_math.h"
#include "units/unit_fields.h"
#include "units/unit_spawn_record.h"

namespace core {
class FileStream;
}
namespace render {
class LightSet;
class Visual;
}  // namespace render

namespace units {

inline constexpr int32_t kShelfKind = 48;      // base kind of shelves
inline constexpr int32_t kPlayerKind = 35;     // base kind of player characters
inline constexpr int32_t kAiEngage = 8;        // AI state: engaging its target
inline constexpr int32_t kAiStateHidden = 28;  // AI state forced for unit type 155
inline constexpr uint32_t kLifeUp = 0;
inline constexpr uint32_t kLifeKnockedOut = 1;
inline constexpr uint32_t kLifeDead = 2;
// Unit classes, from the database's kind traits: what the AI and the
// hostility rules treat a unit as.
inline constexpr uint32_t kClassNone = 0;
inline constexpr uint32_t kClassVermin = 1;
inline constexpr uint32_t kClassActor = 3;  // players, creatures, traps, projectiles, blasts

class Unit {
 public:
  // Every field at its construction value; the unit id, base kind and unit
  // type as the factory gives them. Nothing is loaded.
  Unit(int32_t unitId, int32_t baseKind, int32_t unitTypeId);
  Unit() : Unit(kNoUnit, -1, -1) {}
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;

  // Slot 0: releases what the unit holds, in a fixed order (see unit.cpp).
  virtual ~Unit();
  // Slot 1: the per-frame visual update and render submission. The mode is
  // -1 (at the world matrix), -2 (the world matrix under the caller's, the
  // room renderer's), a box index or a placement mode -199..-100 (an item at
  // its holder's bone, under the caller's matrix).
  virtual bool drawUnit(const float* matrix, int32_t mode);
  // Slot 2: the unit's visual into a screen rectangle {left, top, width,
  // height}, seen from k times its height.
  virtual bool drawUnitView(bool withAttachments, const int32_t rect[4], float k, bool clear, const float* model);
  // Slot 3: the ground shadow, then the visual's second pass.
  virtual void drawUnitShadow(const float* matrix, int32_t mode);
  // Slot 4: initialisation from the creation record.
  virtual bool initUnit(const CreationRecord& record);
  // Slots 5 and 6: the unit's file record.
  virtual bool writeUnitData(core::FileStream* stream);
  virtual bool readUnitData(core::FileStream* stream);
  // Slot 7: the per-tick simulation; false reports a failure.
  virtual bool updateUnit();
  // Slot 8: the light block of the current lighting model.
  virtual const core::Color4& unitLightBlock() const;
  // Slot 9: whether the room draws the unit again in its effect pass.
  virtual bool hasAttachedEffects() const;
  // Slots 10 and 11: sounds and visuals.
  // Unless keepSounds, the sound set goes too; carried and attached units follow.
  virtual void unloadUnitResources(bool keepSounds = false);
  virtual void loadUnitResources();
  // Slot 12: before deletion, hands still-sounding sounds and the death effect to the room.
  virtual void detachUnitFromRoom();
  // Slot 13: adds the unit's light to a light set: the offset under the
  // world matrix and the caller's, the colour times the intensity.
  virtual void addUnitLight(render::LightSet* lights, const float* matrix, const core::Vector3& offset,
                            float intensity);
  // Slot 14: the whole-model hook; 15 to 26: one hook per equipment container.
  virtual void refreshWholeModel();
  virtual void glovesChanged();        // container 8
  virtual void bootsChanged();         // 7
  virtual void weaponChanged();        // 6
  virtual void offHandChanged();       // 5
  virtual void spareOffHandChanged();  // 4
  virtual void spareWeaponChanged();   // 3
  virtual void bodyChanged();          // 2
  virtual void amuletChanged();        // 0
  virtual void helmChanged();          // 1
  virtual void firstRingChanged();     // 9
  virtual void secondRingChanged();    // 10
  virtual void legsChanged();          // 11

  // ---- initialisation (unit_init.cpp) ----
  // Character creation: the new type's attributes and pools, then full pools.
  void changeUnitType(int32_t unitTypeId);
  // A tumbling object thrown by its holder.
  void startThrownFlight();
  // A unit made by the spell its record names, by the spell's delivery.
  void setUpSpellUnit();

  // ---- bounds and placement (unit_bounds.cpp) ----
  // Boxes, corners, radius and height from the visual or the type's extents.
  void recomputeBounds();
  // True when placed; a dummy unit is never placed.
  bool placeUnit(const core::Vector3& position, bool settle, bool useRotation, const core::Vector3& rotation,
                 uint32_t mode);
  void applyTipOver();
  // The segment [t0, t1] of the ray meets one of the world boxes.
  bool rayHitsUnit(const core::Vector3& direction, const core::Vector3& origin, float t0, float t1) const;
  // The ray against the main box in the unit's own frame; the world hit point.
  bool pickUnitByRay(const core::Vector3& origin, const core::Vector3& direction, core::Vector3& hit) const;
  void stopAndAim();
  // Appends an oriented-box record the unit then owns.
  void appendOrientedBox(core::CornerBox* record);

  // ---- animation (unit_animation.cpp) ----
  // The model's animation slot of a logical action 1..9.
  int32_t stanceAnimation(int32_t action) const;
  void playUnitAnimation(int32_t action, bool randomStart);
  void setAnimationTime(float t, bool catchUp);
  void advanceAnimation(float step);
  void setAnimationRate(float rate) { animation.rate = rate; }
  void setAnimationOverride(bool on, int32_t animationSlot);
  // True when the unit has its visual, acquiring and loading it when missing.
  bool ensureUnitVisual();
  // False when the type has no visual of that variant.
  bool acquireUnitVisual(int32_t variant);
  void refreshUnitVisual(int32_t variant);
  render::Visual* unitVisual(bool load);
  render::TextureHandle unitVisualTexture();
  core::Color4 unitVisualColor();
  // The visual's bone by number of the bone table; -2 while not loaded.
  int32_t visualBoneIndex(int32_t number);
  // False for an empty event or without a current animation.
  bool animationEventTime(int32_t event, float& out);
  // The unit's sound of an animation event 0..10.
  void playAnimationEventSound(int32_t event);

  // ---- drawing (unit_drawing.cpp) ----
  // Advances and draws the visual under the matrix; false when not drawn.
  bool drawAnimatedVisual(const float* matrix, bool withAttachments);
  // The unit's light for the room, unless carried without alwayscastlight or force.
  void addUnitLightInRoom(render::LightSet* lights, const float* roomMatrix, bool force);
  bool isUnitBlended() const;
  bool unitHasShadow() const;
  void setUnitWear(uint32_t wearFlags);
  void drawUnitBounds();

  // The class's name as the factory table names it.
  virtual const char* className() const { return "Unit"; }

  // Accessors and small operations.
  core::Vector3& unitVelocity() { return spawn.velocity; }
  float unitYaw() const { return spawn.rotation.y; }
  void setUnitYaw(float yaw) { spawn.rotation.y = yaw; }
  void setUnitRotation(const core::Vector3& rotation);
  void setUnitPosition(const core::Vector3& position);
  void setGoalPoint(const core::Vector3& point, bool hold);
  void setLookPoint(const core::Vector3& point) { motion.lookPoint = point; }
  float alertnessLevel() const { return ai.alertnessLevel; }
  float behaviorTimer() const { return ai.behaviorTimer; }
  void addEngagedCount(int32_t n) { engagedCount += static_cast<uint32_t>(n); }
  void setEngagedCount(int32_t n) { engagedCount = static_cast<uint32_t>(n); }
  void startRobbing() { ai.robbing = 1; }
  void clearUnitLocation();
  // Both health values at the lowest float, so that the unit counts as destroyed.
  void dropHealthToMinimum();
  uint32_t skillLevel(int32_t spellId) const;
  uint32_t skillLevelAt(int32_t spellId) const { return skillLevel(spellId); }
  int32_t primaryAttackSkill() const { return skills.primaryAttack; }
  void setPrimaryAttackSkill(int32_t id) { skills.primaryAttack = id; }
  int32_t secondaryAttackSkill() const { return skills.secondaryAttack; }
  void setSecondaryAttackSkill(int32_t id) { skills.secondaryAttack = id; }
  void setAnimationStateFlag() { animation.flags[0] = 1; }
  // The third row of the rotation matrix, normalised.
  core::Vector3 unitFacingDirection() const;
  // The third row of the world matrix times the scale, normalised.
  void unitForwardVector(core::Vector3& out) const;
  bool isUnitSelectable() const;
  bool isSkeleton() const { return spawn.unitTypeId >= 171 && spawn.unitTypeId <= 188; }
  bool hasThrownAttack() const;
  bool isRunning() const;
  bool pickIdleVariation();
  bool isSelfPropelled() const;
  // A copy of the name; an empty or null name leaves none.
  void setUnitDisplayName(const char16_t* name);
  void runWorldScript();
  void runPlayerScript();
  void removeShrineBuff();
  void removeAttachment(int32_t unitId);
  void refreshEquipmentHook(uint32_t container);
  // Drops every reference to a deleted unit; a static unit keeps its own.
  void forgetUnit(int32_t id);
  // The same for every id the mask marks (indexed by id; ids beyond it are kept).
  void forgetUnits(const std::vector<uint8_t>& deleted);
  // The id of the unit whose inventory holds this one, -1 none.
  int32_t holder() const { return spawn.holderId; }
  bool isDead() const { return lifeState == kLifeDead; }

  // 1. Where the unit was last drawn at its holder's attach point.
  platform::d3dx::Matrix attachmentMatrix;
  // 2. The core record, copied whole by a reason-10 creation.
  platform::d3dx::Matrix worldMatrix;
  platform::d3dx::Matrix rotationMatrix;
  platform::d3dx::Matrix pivotMatrix;
  int32_t unitId = kNoUnit;
  int32_t baseKind = -1;
  UnitSpawnRecord spawn;  // the level is the base level
  int32_t audibleSetId = kNoHandle;
  UnitMotion motion;
  UnitAi ai;
  UnitFlags flags;
  UnitBaseStats stats;
  uint32_t gold = 0;
  core::IdArray containers[kContainerCount];
  UnitCombatRefs refs;
  UnitLighting lighting;
  uint32_t lifeState = kLifeUp;
  uint32_t unitClass = 0;
  uint8_t cursorTarget = 1;  // the cursor may pick the unit
  uint8_t selectedMark = 0;  // the selection box is drawn around it
  UnitSkills skills;
  UnitItemState item;
  EmbeddedSpellRecord spellRecords[2];
  // 3 and 4.
  UnitAnimationState animation;
  MoveIntent intent;
  // 5. Bounds.
  UnitBounds bounds;
  // 6. Names and tint.
  std::u16string typeName;
  std::u16string displayName;
  core::Color4 tint{1.0f, 1.0f, 1.0f, 1.0f};
  // 7. The units drawn at this unit's bones; the records are owned.
  core::PtrArray<AttachmentRecord> attachments{kListGrowStep};
  // 8. Stats after modifiers.
  UnitCurrentStats current;
  // 9. Further AI and combat words.
  UnitAiExtra aiExtra;
  // 10. Local corners, attach points, oriented boxes.
  UnitBoxFrame boxFrame;
  // 11. Scripts.
  UnitScripts scripts;
  // 12. Effects.
  UnitEffects effects;
  // 13. Shadow.
  UnitShadow shadow;
  // 14. How many units attack this one.
  uint32_t engagedCount = 0;
  // 15. Where the unit was before it moved between dungeons.
  UnitTravel travel;
  // 16. Quest-item particles, marker textures, the death effect.
  UnitMarkers markers;
  // 17. What the room keeps of the unit: a large unit stands in every grid
  // cell its world box covers; the cell it was last registered in (x,
  // layer, z); the portal a door stands in.
  uint8_t large = 0;
  UnitFlight flight;
  int32_t voxelCell[3] = {-1, -1, -1};
  int32_t doorPortalId = -1;
  // A large unit whose top others can stand on.
  uint8_t standOn = 0;
  // Range, lifetime and hit countdowns.
  UnitVitalTimers timers;
  UnitStrikeState strike;
};

// The eight corners of an oriented box from its minimum and maximum (x
// fastest, then y, then z) and its centre.
void setBoxCorners(core::CornerBox& record, const core::Vector3& min, const core::Vector3& max);

// The world matrix from angles, position and scale: scale, then the pivot
// moved to the origin, then the rotation, then the position.
void buildUnitWorldMatrix(Unit& unit, platform::d3dx::Matrix& out, const core::Vector3& angles,
                          const core::Vector3& position, const core::Vector3& scale);

}  // namespace units
