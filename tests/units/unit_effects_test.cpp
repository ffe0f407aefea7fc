// A unit's effects: handing records over, the shrine buff, removal, the
// listed effects' room rule, the countdown and the chance draws.
#include "units/unit_effects.h"

#include <gtest/gtest.h>

#include "platform/system/utf8.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "tests/units/stats_world.h"
#include "units/effect_kinds.h"
#include "units/unit_stats.h"

namespace {

using units_testing::StatsWorld;

// Hands effect records to one monster and follows them from the pool to its active list, its
// shrine slot and its modifier sums, and back to the pool. Records are named by pool handles, so a
// null from units::effectAt is the sign that a record was freed. Some tests go through
// addEffectToUnit, which decides whether a record is listed; others append to the active list
// themselves to reach applyListedEffect or the countdown with a chosen record.
class UnitEffects : public StatsWorld {
 protected:
  void SetUp() override {
    StatsWorld::SetUp();
    unit_ = &make(1, kMonsterKind);
    // Cleared after the creation, so that a 1 read later comes from the call under test and not
    // from making the unit.
    unit_->current.dirty = 0;
  }
  const core::IdArray& active() const { return unit_->effects.lists[units::kActiveEffects]; }
  // Goes from the handle in marker slot 0 to the texture record and its UTF-16 name. A missing
  // record or name gives an empty string, so a failed icon shows up as a plain mismatch.
  std::string iconName() const {
    const render::TextureRecord* record = render::textureAt(unit_->markers.textures[0]);
    return record && record->name ? platform::utf16ToUtf8(record->name) : "";
  }
  units::Unit* unit_ = nullptr;
};

TEST_F(UnitEffects, AnInstantaneousCarriedEffectIsAppliedAndFreedAtOnce) {
  unit_->current.healthMax = unit_->current.health = 50.0f;
  const int32_t hit = effect(units::kStatLife, -20.0f);
  units::addEffectToUnit(*unit_, hit);
  // The life change goes straight into current health, 50 - 20 = 30. Nothing is listed, so there
  // is no sum to rebuild and dirty stays 0.
  EXPECT_FLOAT_EQ(unit_->current.health, 30.0f);
  EXPECT_EQ(active().count, 0u);
  EXPECT_EQ(units::effectAt(hit), nullptr);
  EXPECT_EQ(unit_->current.dirty, 0);

  // A failed chance still frees it.
  const int32_t missed = effect(units::kStatLife, -20.0f);
  units::effectAt(missed)->chance = 0.0f;
  // A draw equal to the chance passes, so chance 0 fails only for a draw above 0; the fixed state
  // makes that draw the same in each run.
  core::gRandomChannels().setRandomChannelState(core::kRandomCombat, 12345);
  units::addEffectToUnit(*unit_, missed);
  EXPECT_EQ(units::effectAt(missed), nullptr);
}

// A single reason is enough to list a record: the timed flag, the permanent flag, or a usage other
// than 0, as the rows with usage 1 and 4 and both flags clear show.
TEST_F(UnitEffects, TimedPermanentAndOtherUsagesAreListedAndMarkTheStats) {
  const struct {
    const char* name;
    int32_t usage;
    uint8_t timed, permanent;
  } cases[] = {{"timed", 0, 1, 0}, {"permanent", 0, 0, 1}, {"equip", 1, 0, 0}, {"hit list word", 4, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t handle = effect(units::kStatStrength, 3.0f, c.usage);
    units::effectAt(handle)->timed = c.timed;
    units::effectAt(handle)->permanent = c.permanent;
    // Lowered again for each row, or the mark left by the previous row would satisfy the check
    // below.
    unit_->current.dirty = 0;
    units::addEffectToUnit(*unit_, handle);
    ASSERT_GT(active().count, 0u);
    EXPECT_EQ(active().items[active().count - 1], handle);
    EXPECT_EQ(unit_->current.dirty, 1);
    EXPECT_EQ(unit_->effects.special[units::kShrineBuffSlot], -1);
  }
}

TEST_F(UnitEffects, AShrinesTimedBuffTakesTheSlotWithItsIconAndMessage) {
  const units::Unit& shrine = make(2, kShrineKind);
  const struct {
    int32_t kind, damage;
    const char* icon;
    const char* message;
  } rows[] = {
      {3, -1, "shrinebuff-improvedxpgain.tex", "You will gain experience in combat more rapidly"},
      {11, 7, "shrinebuff-improvedmasteries.tex", "All of your mastery is increased"},
      {12, -1, "shrinebuff-improvedtalents.tex", "All of your talents are more powerful"},
      {34, -1, "shrinebuff-improvedattack.tex", "Your attacks become more accurate"},
      {36, -1, "shrinebuff-improveddefense.tex", "You are now much harder for enemies to hit"},
      {48, 7, "shrinebuff-resistfire.tex", "You feel resistant to fire"},
      {48, 8, "shrinebuff-resistcold.tex", "You feel resistant to cold"},
      {48, 9, "shrinebuff-resistlightning.tex", "You feel resistant to lightning"},
      {48, 10, "shrinebuff-resistpoison.tex", "You feel resistant to poison"},
      {48, 11, "shrinebuff-resistmagic.tex", "You feel resistant to magic"},
  };
  int32_t previous = -1;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.icon);
    const int32_t handle = effect(row.kind, 10.0f);
    units::EffectRecord* r = units::effectAt(handle);
    // Kind 48 alone does not choose a row: damage kinds 7 to 11 lead to five different icons and
    // messages.
    r->damageKind = row.damage;
    r->timed = 1;
    r->duration = 30.0f;
    r->sourceUnit = shrine.unitId;
    services_.messages.clear();
    units::addEffectToUnit(*unit_, handle);
    EXPECT_EQ(unit_->effects.special[units::kShrineBuffSlot], handle);
    EXPECT_EQ(iconName(), row.icon);
    ASSERT_EQ(services_.messages.size(), 1u);
    EXPECT_EQ(services_.messages[0], row.message);
    if (previous >= 0) {
      // Only the slot changes hands. The earlier record stays in the pool and in the list, which
      // is why ten records are listed after ten rows.
      EXPECT_NE(units::effectAt(previous), nullptr) << "the earlier buff stays listed";
    }
    previous = handle;
  }
  EXPECT_EQ(active().count, 10u);

  // A kind without a row fills the slot without icon or message.
  const int32_t plain = effect(units::kStatStrength, 1.0f);
  units::effectAt(plain)->timed = 1;
  units::effectAt(plain)->sourceUnit = shrine.unitId;
  services_.messages.clear();
  units::addEffectToUnit(*unit_, plain);
  EXPECT_EQ(unit_->effects.special[units::kShrineBuffSlot], plain);
  EXPECT_TRUE(services_.messages.empty());

  // Not from a shrine, or not timed: no slot.
  const int32_t fromMonster = effect(units::kStatAttackPct, 5.0f);
  units::effectAt(fromMonster)->timed = 1;
  units::effectAt(fromMonster)->sourceUnit = unit_->unitId;
  units::addEffectToUnit(*unit_, fromMonster);
  EXPECT_EQ(unit_->effects.special[units::kShrineBuffSlot], plain);

  units::removeUnitEffect(*unit_, plain);
  EXPECT_EQ(unit_->effects.special[units::kShrineBuffSlot], -1);
  EXPECT_EQ(unit_->markers.textures[0], render::kNoTexture);
  EXPECT_EQ(units::effectAt(plain), nullptr);
}

// Removal goes by the unit's own list. A handle that is valid in the pool but not listed here must
// survive, since freeing it would leave whoever holds it with a dead handle.
TEST_F(UnitEffects, RemovingAHandleTheUnitDoesNotListChangesNothing) {
  const int32_t listed = effect(units::kStatStrength, 1.0f);
  units::effectAt(listed)->permanent = 1;
  units::addEffectToUnit(*unit_, listed);
  const int32_t other = effect(units::kStatStrength, 1.0f);
  unit_->current.dirty = 0;
  units::removeUnitEffect(*unit_, other);
  EXPECT_NE(units::effectAt(other), nullptr);
  EXPECT_EQ(active().count, 1u);
  EXPECT_EQ(unit_->current.dirty, 0);
  units::removeUnitEffect(*unit_, listed);
  EXPECT_EQ(active().count, 0u);
  EXPECT_EQ(units::effectAt(listed), nullptr);
  EXPECT_EQ(unit_->current.dirty, 1);
}

// The effect is applied first and judged afterwards, so even the spent record adds its 2.0 before
// it is freed. Its duration of 1e-7 shows that a tiny remainder above 0 no longer counts as time
// left. The return value is 1 when the entry stays and 0 when it was removed.
TEST_F(UnitEffects, AListedEffectStaysWhileTimedPermanentOrWithTimeLeft) {
  const struct {
    const char* name;
    uint8_t timed, permanent;
    float duration;
    int32_t stays;
  } cases[] = {
      {"time left", 0, 0, 1.0f, 1}, {"timed", 1, 0, 0.0f, 1}, {"permanent", 0, 1, 0.0f, 1}, {"spent", 0, 0, 1e-7f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t handle = effect(units::kStatStrength, 2.0f);
    units::EffectRecord* r = units::effectAt(handle);
    r->timed = c.timed;
    r->permanent = c.permanent;
    r->duration = c.duration;
    // Appended directly, because addEffectToUnit may apply and free a record with neither flag at
    // once instead of listing it.
    core::appendToIdArray(unit_->effects.lists[units::kActiveEffects], handle);
    unit_->current.modifierSums[units::kStatStrength] = 0.0f;
    EXPECT_EQ(units::applyListedEffect(*unit_, active().count - 1), c.stays);
    EXPECT_FLOAT_EQ(unit_->current.modifierSums[units::kStatStrength], 2.0f) << "applied either way";
    EXPECT_EQ(units::effectAt(handle) != nullptr, c.stays == 1);
  }
}

TEST_F(UnitEffects, AnEnterEffectIsDroppedUnappliedOutsideItsRoom) {
  const int32_t handle = effect(units::kStatStrength, 2.0f, units::kUsageEnter);
  units::effectAt(handle)->room = 0;
  // Permanent would keep the record listed, so its removal below can only come from the room rule.
  units::effectAt(handle)->permanent = 1;
  core::appendToIdArray(unit_->effects.lists[units::kActiveEffects], handle);
  EXPECT_EQ(units::applyListedEffect(*unit_, 0), 1) << "in its room";
  // Takes away the 2.0 of the first call; a sum still 0 after the second shows that the record
  // went unapplied.
  unit_->current.modifierSums[units::kStatStrength] = 0.0f;
  unit_->spawn.roomIndex = 3;
  EXPECT_EQ(units::applyListedEffect(*unit_, 0), 0);
  EXPECT_FLOAT_EQ(unit_->current.modifierSums[units::kStatStrength], 0.0f);
  EXPECT_EQ(active().count, 0u);
  EXPECT_EQ(units::effectAt(handle), nullptr);
}

// Five timed records: the second and third run out in the same tick; every
// other entry, those moving into their places too, is counted down once.
TEST_F(UnitEffects, TheCountdownSkipsNoEntryWhenOthersRunOut) {
  const struct {
    float duration;
    uint8_t started, permanent;
    float left;  // -1: removed
  } rows[] = {{5.0f, 1, 0, 4.5f}, {0.5f, 1, 0, -1.0f}, {0.2f, 1, 0, -1.0f},
              {3.0f, 1, 0, 2.5f}, {0.3f, 1, 1, -0.2f}, {0.1f, 0, 0, 0.1f}};
  std::vector<int32_t> handles;
  for (const auto& row : rows) {
    const int32_t handle = effect(units::kStatStrength, 1.0f);
    units::EffectRecord* r = units::effectAt(handle);
    r->timed = 1;
    r->started = row.started;
    r->permanent = row.permanent;
    r->duration = row.duration;
    core::appendToIdArray(unit_->effects.lists[units::kActiveEffects], handle);
    handles.push_back(handle);
  }
  // One tick of 0.5: 5.0 becomes 4.5 and 3.0 becomes 2.5, while 0.5 reaches exactly 0 and 0.2 goes
  // below it, and both are freed. The permanent 0.3 goes to -0.2 and stays; the unstarted 0.1 is
  // not touched. Six records less two leaves four.
  units::countDownUnitEffects(*unit_, 0.5f);
  ASSERT_EQ(active().count, 4u);
  for (size_t i = 0; i < handles.size(); ++i) {
    SCOPED_TRACE(i);
    const units::EffectRecord* r = units::effectAt(handles[i]);
    if (rows[i].left == -1.0f) {
      EXPECT_EQ(r, nullptr);
    } else {
      ASSERT_NE(r, nullptr);
      EXPECT_FLOAT_EQ(r->duration, rows[i].left) << "permanent ones stay below 0; unstarted ones wait";
    }
  }
}

TEST_F(UnitEffects, OneChanceDrawOnTheCombatChannelStartsATimedRecord) {
  auto& random = core::gRandomChannels();
  const uint32_t state = random.randomChannelState(core::kRandomCombat);
  // Looks ahead at the next number. Restoring the saved state in each case makes applyEffect draw
  // this same number, so the chance can be set right at it or 0.001 below.
  const float draw = random.randomUniform(core::kRandomCombat);
  const struct {
    const char* name;
    float chance;
    bool applied;
  } cases[] = {{"at the draw", draw, true}, {"just below the draw", draw - 0.001f, false}, {"certain", 1.0f, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    units::EffectRecord r;
    r.kind = units::kStatAttack;
    r.magnitude = 4.0f;
    r.timed = 1;
    r.chance = c.chance;
    unit_->current.modifierSums[units::kStatAttack] = 0.0f;
    random.setRandomChannelState(core::kRandomCombat, state);
    EXPECT_EQ(units::applyEffect(*unit_, r), c.applied);
    // Even a certain chance uses one draw, so the channel advances equally in the three cases,
    // whatever the result.
    EXPECT_EQ(drawsSince(state), 1);
    EXPECT_EQ(r.started, c.applied ? 1 : 0);
    EXPECT_FLOAT_EQ(unit_->current.modifierSums[units::kStatAttack], c.applied ? 4.0f : 0.0f);
  }
}

}  // namespace
