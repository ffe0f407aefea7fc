// The unit object: its construction values, the small operations that
// change its own state, and a reason-10 copy that shares nothing it owns.
#include "units/unit.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

#include "core/config_table.h"
#include "render/visual_manager.h"
#include "tests/units/unit_world.h"
#include "units/unit_factory.h"
#include "units/unit_kinds.h"
#include "units/unit_table.h"
#include "world/seams/world_units.h"

using units_testing::CountedEffect;
using units_testing::typeOfKind;

namespace {

// The tests below either build units directly, on the stack or through the factory, or make them
// through the fixture's request and pump path when the unit table has to take part, as the copy
// test does.
class UnitObject : public units_testing::UnitWorld {};

TEST_F(UnitObject, AFreshUnitStartsAtItsConstructionValues) {
  // The factory takes base kind, type and id in that order, while the constructor used in the
  // later tests takes the id first. All three are plain integers, so a swapped pair would compile
  // and only show in the id and kind checks below.
  std::unique_ptr<units::Unit> owned(units::createUnitObject(39, typeOfKind(39), 7));
  const units::Unit& u = *owned;
  EXPECT_EQ(u.unitId, 7);
  EXPECT_EQ(u.baseKind, 39);
  EXPECT_EQ(u.primaryAttackSkill(), 311);
  EXPECT_EQ(u.secondaryAttackSkill(), 312);
  EXPECT_EQ(u.skills.selectedSkill, -1);
  EXPECT_EQ(u.current.dirty, 1);
  EXPECT_EQ(u.spawn.level, 1);
  for (float s : {u.spawn.scale.x, u.spawn.scale.y, u.spawn.scale.z}) EXPECT_EQ(s, 1.0f);
  // Every id and index here uses -1 for none, because 0 can be a real one: the copy test, for
  // example, places an item in room 0.
  const int32_t ids[] = {u.spawn.holderId,      u.spawn.creatorId,      u.spawn.targetUnitId,     u.spawn.dungeonIndex,
                         u.spawn.roomIndex,     u.spawn.placementId,    u.spawn.spellId,          u.refs.defendedUnitId,
                         u.refs.lastBumped,     u.refs.lastAttacker,    u.refs.entryPortal,       u.audibleSetId,
                         u.scripts.worldScript, u.scripts.playerScript, u.travel.previousDungeon, u.travel.previousRoom,
                         u.item.iconTexture,    u.shadow.texture};
  for (int32_t id : ids) EXPECT_EQ(id, -1);
  EXPECT_EQ(u.animation.visual, nullptr);
  for (int32_t id : u.item.sockets) EXPECT_EQ(id, -1);
  for (int32_t id : u.spawn.affixIds) EXPECT_EQ(id, -1);
  for (int32_t id : u.effects.special) EXPECT_EQ(id, -1);
  for (int32_t id : u.boxFrame.attachPoints) EXPECT_EQ(id, -1);
  // Flag bytes: only these start set.
  const struct {
    const char* name;
    // The values are copied into the table when it is built. The name is streamed with each check,
    // since a bare 0 or 1 would not say which flag failed.
    uint8_t value, expected;
  } flags[] = {{"visible", u.flags.visible, 1},
               {"shared visual", u.flags.sharedVisual, 1},
               {"rigid body", u.flags.rigidBody, 1},
               {"hears", u.flags.hearsNoises, 1},
               {"takes hits", u.flags.takesHitEffects, 1},
               {"perceives", u.flags.perceives, 1},
               {"collides", u.flags.collides, 1},
               {"hold at goal", u.flags.holdAtGoal, 1},
               {"has a shadow", u.lighting.hasashadow, 1},
               {"self-propelled", u.flags.selfPropelled, 0},
               {"static", u.flags.isStatic, 0},
               {"selectable", u.flags.selectable, 0},
               {"inventory", u.flags.hasInventory, 0},
               {"dummy", u.flags.dummy, 0},
               {"action pending", u.flags.actionPending, 0},
               {"lightcaster", u.lighting.lightcaster, 0}};
  for (const auto& f : flags) EXPECT_EQ(f.value, f.expected) << f.name;
  // An empty container already carries its growth step of 16, so the first append has a size to
  // grow by.
  for (const core::IdArray& c : u.containers) {
    EXPECT_EQ(c.count, 0u);
    EXPECT_EQ(c.growBy, 16u);
  }
  EXPECT_EQ(u.gold, 0u);
  EXPECT_EQ(u.lifeState, units::kLifeUp);
  EXPECT_FALSE(u.hasAttachedEffects());
  EXPECT_TRUE(platform::d3dx::matrixIsIdentity(&u.worldMatrix));
  EXPECT_TRUE(platform::d3dx::matrixIsIdentity(&u.attachmentMatrix));
}

TEST_F(UnitObject, SmallOperationsChangeTheirOwnFields) {
  units::Unit u(1, 39, typeOfKind(39));
  // The floor is the lowest finite float, -FLT_MAX, and not FLT_MIN, which is a tiny positive
  // number. Both the base and the current health must drop together.
  u.dropHealthToMinimum();
  EXPECT_EQ(u.stats.health, -FLT_MAX);
  EXPECT_EQ(u.current.health, -FLT_MAX);
  EXPECT_EQ(-FLT_MAX, std::numeric_limits<float>::lowest());

  u.spawn.dungeonIndex = 2;
  u.spawn.roomIndex = 5;
  u.clearUnitLocation();
  EXPECT_EQ(u.spawn.dungeonIndex, -1);
  EXPECT_EQ(u.spawn.roomIndex, -1);

  // Adding accumulates, 2 + 3 = 5, while setting replaces whatever was counted before.
  u.addEngagedCount(2);
  u.addEngagedCount(3);
  EXPECT_EQ(u.engagedCount, 5u);
  u.setEngagedCount(1);
  EXPECT_EQ(u.engagedCount, 1u);

  // Ids on either side of the valid range, -1 and 89, must read as level 0 instead of indexing
  // outside the array.
  u.skills.levels[88] = 4;
  EXPECT_EQ(u.skillLevel(88), 4u);
  EXPECT_EQ(u.skillLevelAt(88), 4u);
  EXPECT_EQ(u.skillLevel(89), 0u) << "beyond the spell ids";
  EXPECT_EQ(u.skillLevel(-1), 0u);

  u.setUnitDisplayName(u"Bo");
  EXPECT_EQ(u.displayName, u"Bo");
  // A null name clears the earlier one; it neither keeps "Bo" nor fails.
  u.setUnitDisplayName(nullptr);
  EXPECT_TRUE(u.displayName.empty());

  // Both ends of the range count: 171 and 188 are skeletons, 170 and 189 are not. The base kind
  // stays 39 throughout, so the answer follows the type id alone.
  for (int32_t type : {170, 171, 188, 189}) {
    u.spawn.unitTypeId = type;
    EXPECT_EQ(u.isSkeleton(), type >= 171 && type <= 188) << type;
  }
}

TEST_F(UnitObject, RotationAndPositionRebuildTheWorldMatrix) {
  units::Unit u(1, 39, typeOfKind(39));
  // A box symmetric about the origin puts the pivot at the model's origin, so the matrix's
  // translation row can be compared directly with the position. The unit is in no room either, so
  // no floor height replaces its y.
  u.bounds.mainLocalBox = {{-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}};  // centred on the unit
  u.setUnitPosition({4.0f, 1.0f, -2.0f});
  // The rotation is set after the position, so this rebuild has to keep the translation already
  // given.
  u.setUnitRotation({0.0f, 1.5707964f, 0.0f});  // a quarter turn: forward becomes +x
  const core::Vector3 f = u.unitFacingDirection();
  EXPECT_NEAR(f.x, 1.0f, 1e-6f);
  EXPECT_NEAR(f.z, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(u.worldMatrix.m[3][0], 4.0f);
  EXPECT_FLOAT_EQ(u.worldMatrix.m[3][1], 1.0f);
  EXPECT_FLOAT_EQ(u.worldMatrix.m[3][2], -2.0f);
  // Model point (0, 0, 1), in front of the unit, lands one unit along +x.
  platform::d3dx::Vector3 ahead{0.0f, 0.0f, 1.0f}, out;
  // The point is a row vector with w = 1: the turn takes (0, 0, 1) to (1, 0, 0), and adding the
  // translation (4, 1, -2) gives (5, 1, -2).
  platform::d3dx::vec3TransformCoord(&out, &ahead, &u.worldMatrix);
  EXPECT_NEAR(out.x, 5.0f, 1e-5f);
  EXPECT_NEAR(out.z, -2.0f, 1e-5f);

  // Writing the scale field cannot rebuild the matrix by itself, so a rotation call follows. An
  // axis taken straight from a matrix scaled by 2 would have length 2, yet the forward vector must
  // come back with length 1.
  u.spawn.scale = {2.0f, 2.0f, 2.0f};
  u.setUnitRotation({0.0f, 0.0f, 0.0f});
  core::Vector3 forward;
  u.unitForwardVector(forward);
  EXPECT_NEAR(forward.z, 1.0f, 1e-6f) << "normalised whatever the scale";
}

TEST_F(UnitObject, RunningNeedsAConsciousPlayerWithStaminaAndAMove) {
  units::Unit u(1, units::kPlayerKind, 136);
  u.current.stamina = 5.0f;
  // The command is judged by its squared length: 0.5 gives 0.25 and counts as movement, 0.3 gives
  // 0.09 and does not. Each check below spoils one condition and restores it before the next, so a
  // false result has a single cause.
  u.motion.command = {0.5f, 0.0f, 0.0f};
  core::gConfig().setConfigInt(cfg::kPlayerRun, 1);
  EXPECT_TRUE(u.isRunning());
  u.motion.command = {0.3f, 0.0f, 0.0f};
  EXPECT_FALSE(u.isRunning()) << "0.09 is no movement";
  u.motion.command = {0.5f, 0.0f, 0.0f};
  u.lifeState = units::kLifeKnockedOut;
  EXPECT_FALSE(u.isRunning());
  u.lifeState = units::kLifeUp;
  u.current.stamina = 0.0f;
  EXPECT_FALSE(u.isRunning());
  u.current.stamina = 5.0f;
  core::gConfig().setConfigInt(cfg::kPlayerRun, 0);
  EXPECT_FALSE(u.isRunning());
  // The configuration is global and outlives the fixture, so the default is put back for later
  // tests. The checks above do not end the test when they fail, so this line is still reached.
  core::gConfig().resetConfigToDefault(cfg::kPlayerRun);
}

TEST_F(UnitObject, WithoutAiOnlyThePlayerSlotsPropelThemselves) {
  units::Unit monster(4, 39, typeOfKind(39));
  units::Unit player(5, units::kPlayerKind, 136);
  // A fresh unit starts with this flag clear, so both need it set; otherwise the false answer
  // below would prove nothing about the AI setting.
  monster.flags.selfPropelled = player.flags.selfPropelled = 1;
  // The recording services compare ids with this slot, which makes unit 5 the player's and leaves
  // unit 4 an ordinary monster.
  services_.playerSlot = 5;
  EXPECT_TRUE(monster.isSelfPropelled());
  core::gConfig().setConfigInt(cfg::kNoAI, 1);
  EXPECT_FALSE(monster.isSelfPropelled());
  EXPECT_TRUE(player.isSelfPropelled());
  core::gConfig().resetConfigToDefault(cfg::kNoAI);
}

TEST_F(UnitObject, EquipmentHooksFollowTheirContainers) {
  // Each override appends its own letter, so a letter's place in the string is the container that
  // triggered it: place 3 is W, the spare weapon, and place 6 is w, the weapon. A missing,
  // repeated or swapped hook changes the string.
  struct Hooks : units::Unit {
    using Unit::Unit;
    std::string order;
    void amuletChanged() override { order += "a"; }
    void helmChanged() override { order += "h"; }
    void bodyChanged() override { order += "b"; }
    void spareWeaponChanged() override { order += "W"; }
    void spareOffHandChanged() override { order += "O"; }
    void offHandChanged() override { order += "o"; }
    void weaponChanged() override { order += "w"; }
    void bootsChanged() override { order += "f"; }
    void glovesChanged() override { order += "g"; }
    void firstRingChanged() override { order += "1"; }
    void secondRingChanged() override { order += "2"; }
    void legsChanged() override { order += "l"; }
  } u(1, 35, 136);
  for (uint32_t c = 0; c < 28; ++c) u.refreshEquipmentHook(c);
  EXPECT_EQ(u.order, "ahbWOowfg12l") << "containers 0..11, none for the pack";
}

TEST_F(UnitObject, AttachmentsAreFreedByIdOrWithTheUnit) {
  units::Unit u(1, 35, 136);
  for (int32_t id : {11, 12, 13}) {
    auto* record = new units::AttachmentRecord;
    record->unitId = id;
    // The array takes over the record made with new; removing it by id or destroying the unit
    // frees it.
    core::appendToPtrArray(u.attachments, record);
  }
  u.removeAttachment(12);
  // Removal closes the gap and keeps the order, so 11 and 13 end up side by side. The assertion
  // stops the test before items[1] is read from a shorter array.
  ASSERT_EQ(u.attachments.count, 2u);
  EXPECT_EQ(u.attachments.items[0]->unitId, 11);
  EXPECT_EQ(u.attachments.items[1]->unitId, 13);
  u.removeAttachment(99);
  EXPECT_EQ(u.attachments.count, 2u);
}  // the other two are freed here; the sanitizer build sees a leak otherwise

// A copy takes the source's state but holds nothing the source owns.
TEST_F(UnitObject, ACopyHasItsOwnResourcesAndStorage) {
  const int32_t source = make(typeOfKind(39));
  units::Unit& s = unit(source);
  s.setUnitPosition({1.0f, 2.0f, 3.0f});
  s.spawn.rotation = {0.0f, 0.5f, 0.0f};
  s.ai.aiState = 8;
  s.stats.healthMax = 40.0f;
  s.gold = 25;
  s.audibleSetId = 3;
  // It is static so that it outlives the unit even when the assertion below ends the test early,
  // since the fixture clears the unit table only after the test's locals are gone.
  static render::VisualRef sourceVisual;  // not the manager's: releasing it only clears the holder
  s.animation.visual = &sourceVisual;
  s.animation.time = 1.25f;
  s.item.iconTexture = 4;
  s.item.sockets[0] = 77;
  s.cursorTarget = 1;
  s.displayName = u"Grey Wolf";
  s.spellRecords[0].name = u"kept by the source";
  core::appendToIdArray(s.spellRecords[0].effects, 5);
  const int32_t carried = make(typeOfKind(21), units::kReasonIntoInventory, source, 0);
  ASSERT_EQ(s.containers[12].count, 1u);

  // For a copy, the holder argument carries the id of the unit to copy from.
  const int32_t copy = make(typeOfKind(39), units::kReasonCopy, source);
  const units::Unit& c = unit(copy);
  EXPECT_EQ(c.unitId, copy);
  EXPECT_EQ(c.audibleSetId, -1) << "its own sound set";
  EXPECT_EQ(c.spawn.position.z, 3.0f);
  EXPECT_EQ(c.spawn.rotation.y, 0.5f);
  EXPECT_FLOAT_EQ(c.worldMatrix.m[3][2], s.worldMatrix.m[3][2]);
  EXPECT_EQ(c.ai.aiState, 8);
  EXPECT_EQ(c.stats.healthMax, 40.0f);
  EXPECT_EQ(c.animation.time, 1.25f);
  EXPECT_EQ(c.gold, 0u);
  EXPECT_EQ(c.cursorTarget, 0);
  for (const core::IdArray& container : c.containers) EXPECT_EQ(container.count, 0u);
  // The source's array holds an item, so equal pointers would mean shared storage, which both
  // units would later free.
  EXPECT_NE(c.containers[12].items, s.containers[12].items);
  EXPECT_EQ(c.animation.visual, nullptr) << "loaded again for itself";
  EXPECT_EQ(c.item.iconTexture, -1);
  EXPECT_EQ(c.item.sockets[0], -1) << "the gem stays in the source";
  EXPECT_TRUE(c.displayName.empty()) << "names are not part of the copy";
  EXPECT_TRUE(c.spellRecords[0].name.empty());
  EXPECT_EQ(c.spellRecords[0].effects.count, 0u);

  // Both go, each freeing only its own storage.
  s.item.sockets[0] = -1;
  s.item.iconTexture = -1;
  destroy(copy);
  destroy(source);
  pump();
  table().flushUnitDeletions(false);
  EXPECT_EQ(table().unitAt(carried), nullptr) << "the source's item went with the source";
}

// What the room's grid asks of a unit: doors and large units stand in many
// cells; an ordinary unit keeps the one cell it was registered in.
TEST(UnitInTheGrid, DoorsAndLargeUnitsCoverCellsAndOthersKeepTheirCell) {
  // There is no fixture here, hence no database or client; the units are built directly, and this
  // call installs the answers that worldUnits() returns.
  units::installTableWorldUnits();
  world::WorldUnits& answers = world::worldUnits();
  // A door covers many cells by its kind, with its large field untouched; the monster does so only
  // once that field is set.
  units::Unit door(1, 52, -1);
  units::Unit monster(2, 39, -1);
  EXPECT_TRUE(answers.coversManyCells(door));
  EXPECT_FALSE(answers.coversManyCells(monster));
  monster.large = 1;
  EXPECT_TRUE(answers.coversManyCells(monster));

  const int32_t cell[3] = {4, 1, 7};
  answers.setVoxelCell(monster, cell);
  int32_t back[3] = {0, 0, 0};
  answers.voxelCell(monster, back);
  EXPECT_EQ(std::vector<int32_t>(back, back + 3), (std::vector<int32_t>{4, 1, 7}));
  units::Unit fresh(3, 39, -1);
  // The array still holds 4, 1, 7 from the previous read, so the three -1 values prove that an
  // unregistered unit's cell is written out too.
  answers.voxelCell(fresh, back);
  EXPECT_EQ(std::vector<int32_t>(back, back + 3), (std::vector<int32_t>{-1, -1, -1})) << "registered nowhere yet";

  monster.spawn.position = {1.0f, 2.0f, 3.0f};
  // The box collapses to a point, with min and max both equal to the position.
  const core::BoundingBox point = answers.worldBox(monster);
  EXPECT_EQ(point.min.x, 1.0f) << "without world boxes: the unit's position";
  EXPECT_EQ(point.max.z, 3.0f);
  answers.setDoorPortal(door, 9);
  EXPECT_EQ(door.doorPortalId, 9);
}

}  // namespace
