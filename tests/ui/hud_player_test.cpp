// The heads-up display over a player: its gauges, markers, chooser, slots
// and buttons as the player's state and the clicks change them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/call_trace.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/console_commands.h"
#include "platform/window/window_types.h"
#include "tests/ui/player_fixture.h"
#include "ui/button.h"
#include "ui/character_panel.h"
#include "ui/hud_screen.h"
#include "ui/picture_control.h"
#include "ui/screen_console_commands.h"
#include "ui/screen_manager.h"

namespace {

using namespace ui;

// Runs the heads-up display over a player unit: a test changes the player's state or clicks a
// control, calls update() or draw(), and reads the controls by id. Gauges, markers and panels are
// read after update(), weapon charges and the quick item count after draw(), so the call has to
// suit the control under test. The configuration, the console commands and the call trace are
// globals shared with other tests, which is why TearDown puts them back.
struct HudPlayer : ui_test::PlayerFixture {
  HudScreen* hud = nullptr;
  std::vector<std::string> trace;

  void SetUp() override {
    PlayerFixture::SetUp();
    m.createScreens();
    m.pushScreen(kHudScreen);
    hud = &gHudScreen();
    ASSERT_TRUE(hud->created);
  }
  void TearDown() override {
    core::gCallTrace = nullptr;
    core::clearConsoleCommands();
    core::gConfig().resetConfigToDefault(cfg::kPlayerRun);
    core::gConfig().resetConfigToDefault(cfg::kShowMinimap);
    PlayerFixture::TearDown();
  }
  Control& c(uint16_t id) {
    Control* control = hud->findControl(id);
    EXPECT_NE(control, nullptr) << id;
    return *control;
  }
  // A left press at the control's centre; a tick first clears the click guard.
  bool click(uint16_t id) {
    tick(0.2f);
    const ControlRect r = c(id).rect();
    // Goes to the display itself and not through the manager, so the result is the display's own
    // answer on whether it took the press.
    return hud->onMouse(0, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  // Lists the visible entries in the order of the controls, not by number, which is why 311 and
  // 312 stand before 38 in the expected lists.
  std::vector<uint16_t> shownChoices() {
    std::vector<uint16_t> shown;
    for (const auto& control : hud->controls) {
      const uint16_t id = control->id;
      if (((id >= 21 && id <= 56) || id == 311 || id == 312) && !control->hidden) shown.push_back(id);
    }
    return shown;
  }
};

TEST_F(HudPlayer, OrbCoversAndTooltipsFollowThePools) {
  struct Case {
    float current, maximum;
    int32_t cover;  // pixels hidden from the orb's top
    const char16_t* tooltip;
  };
  // The fraction is drawn towards the middle as 0.06 + 0.88 * fraction, and the cover takes the
  // rest of 64 pixels. 37.2 / 120 = 0.31 gives 0.3328, and 0.6672 * 64 = 42.7 rounds to 43. A full
  // pool gives 0.94 and 3.84, so 4.
  const Case cases[] = {
      {120.0f, 120.0f, 4, u"Health 120 / 120"},                                       // full still hides the rim
      {0.0f, 120.0f, 60, u"Health  0 / 120"},   {0.0f, 0.0f, 60, u"Health  0 /  0"},  // not a number is empty
      {37.2f, 120.0f, 43, u"Health 37 / 120"},  {200.0f, 120.0f, 4, u"Health 200 / 120"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.current);
    player->current.health = k.current;
    player->current.healthMax = k.maximum;
    hud->update();
    const Control& cover = c(319);
    EXPECT_FALSE(cover.hidden);
    EXPECT_EQ(cover.top, 672);
    // The top edge is fixed and the bottom moves: a cover of 43 ends at 715.
    EXPECT_EQ(cover.bottom - cover.top, k.cover);
    EXPECT_EQ(cover.left, 0);
    EXPECT_EQ(cover.right, 64);
    // The tooltip shows the pool's own numbers, not the clamped ones, so 200 / 120 stays as it is
    // while the orb counts as full. Fractions are dropped and single digits padded to two places.
    EXPECT_EQ(c(313).tooltip, k.tooltip);
  }
  player->current.mana = 20.0f;
  player->current.manaMax = 40.0f;
  hud->update();
  EXPECT_EQ(c(321).bottom - c(321).top, 32);  // d = 0.5: half the orb
  EXPECT_EQ(c(315).tooltip, u"Mana 20 / 40");
}

TEST_F(HudPlayer, ExperienceBarFillsItsShareOfTheLevel) {
  // The width is the share of the level * 0.68 * 300. At level 2, 750 lies a quarter of the way
  // from 500 to 1500 and gives 51; at level 1, 250 is half of 500 and gives 102. Totals below or
  // above the level count as 0 or 1.
  struct Case {
    int32_t level;
    uint32_t total;
    int32_t width;  // 0: hidden
  };
  // Level 2 runs from 500 to 1500; beyond the last level both ends are the
  // same, and a zero span is a full bar.
  const Case cases[] = {{2, 750, 51},    {2, 500, 0}, {2, 100, 0},   {2, 1500, 204},
                        {2, 99999, 204}, {1, 0, 0},   {1, 250, 102}, {100, 5, 204}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.total);
    player->spawn.level = k.level;
    player->stats.experience = k.total;
    hud->update();
    const Control& fill = c(316);
    // An empty bar is hidden instead of getting a zero width, and its rectangle is then of no
    // interest.
    EXPECT_EQ(fill.hidden != 0, k.width == 0);
    if (k.width == 0) continue;
    EXPECT_EQ(fill.left, 0);
    EXPECT_EQ(fill.right, k.width);
    EXPECT_EQ(fill.top, 736);
    EXPECT_EQ(fill.bottom, 768);
  }
}

TEST_F(HudPlayer, KnockOutCoverGrowsAsTheTimerRunsDown) {
  hud->update();
  EXPECT_TRUE(c(317).hidden);
  EXPECT_TRUE(c(322).hidden);
  player->lifeState = units::kLifeKnockedOut;
  struct Case {
    float timer;
    int32_t cover;
  };
  // The cover is (1 - timer / 10) * 32 pixels, kept within 0 to 32: 2.5 leaves 24, and -1 stops at
  // 32. At 10 it has no height and is hidden while the icon stays.
  for (const Case& k : {Case{10.0f, 0}, Case{5.0f, 16}, Case{2.5f, 24}, Case{-1.0f, 32}}) {
    SCOPED_TRACE(k.timer);
    player->ai.behaviorTimer = k.timer;
    hud->update();
    EXPECT_FALSE(c(317).hidden);
    EXPECT_EQ(c(322).hidden != 0, k.cover == 0);
    if (k.cover) {
      EXPECT_EQ(c(322).top, 678);
      EXPECT_EQ(c(322).bottom, 678 + k.cover);
    }
  }
  player->lifeState = units::kLifeUp;
  // The timer is still at -1 here, so it is the life state that takes both controls away.
  hud->update();
  EXPECT_TRUE(c(317).hidden);
  EXPECT_TRUE(c(322).hidden);
}

TEST_F(HudPlayer, MarkersShowInPairsWhilePointsAreLeft) {
  hud->update();
  for (uint16_t id : {330, 334, 331, 335, 332, 336, 348, 349, 329, 333}) EXPECT_TRUE(c(id).hidden) << id;
  player->stats.attributePoints = 2;
  player->skills.masteryPoints = 1;
  hud->questComplete = 1;
  hud->update();
  // Three sources are set and three pairs appear, while the other two pairs stay hidden: each pair
  // answers to its own condition.
  for (uint16_t id : {330, 334, 332, 336, 348, 349}) EXPECT_FALSE(c(id).hidden) << id;
  for (uint16_t id : {331, 335, 329, 333}) EXPECT_TRUE(c(id).hidden) << id;

  // The trace is attached just before the click, so calls made during setup are not in it.
  core::gCallTrace = &trace;
  EXPECT_TRUE(click(348));
  hud->update();
  EXPECT_FALSE(c(329).hidden) << "the quest log has news";
  EXPECT_FALSE(c(333).hidden);
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), "exitToMainMenu");
  const ui::CharacterPanel* questLog = ui::characterPanel(ui::kQuestLogScreen);
  // The click turns the completed quest into a page of the quest log, which is what lights 329 and
  // 333.
  ASSERT_EQ(questLog->questPages.size(), 1u);
  EXPECT_EQ(questLog->questPages[0]->text, u"<color:1,1,0>Quest completed</color>\n");
  // Opening the display again forgets the completed quest.
  hud->open();
  hud->update();
  EXPECT_TRUE(c(348).hidden);
  ui::gScreenManager().pushScreen(ui::kQuestLogScreen);
  hud->update();
  EXPECT_TRUE(c(329).hidden) << "opening the quest log reads the news";
}

TEST_F(HudPlayer, ThreeAnnouncementsAreShownOneAfterTheOtherForTenSecondsEach) {
  for (const char16_t* t : {u"one", u"two", u"three"}) hud->addHudAnnouncement(t);
  std::vector<std::pair<std::u16string, float>> starts;
  float now = 0.0f;
  // 400 frames of 0.1 s make 40 s, enough for three announcements of 10 s and for the line to be
  // empty at the end.
  for (int frame = 0; frame < 400; ++frame) {
    tick(0.1f);
    hud->update();
    const Control& line = c(350);
    // A start is noted when the text changes, so the three texts must differ. The line is read
    // after update(), which can put up the next one.
    if (!line.hidden && (starts.empty() || starts.back().first != line.text)) starts.emplace_back(line.text, now);
    hud->draw();
    now += 0.1f;
  }
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[0].first, u"one");
  EXPECT_EQ(starts[1].first, u"two");
  EXPECT_EQ(starts[2].first, u"three");
  // 10 s each, give or take the frames at which the timers cross zero and the
  // frame that clears the line.
  EXPECT_NEAR(starts[1].second - starts[0].second, 10.0f, 0.35f);
  EXPECT_NEAR(starts[2].second - starts[1].second, 10.0f, 0.35f);
  EXPECT_TRUE(c(350).hidden);
  EXPECT_EQ(c(350).text, u"");
}

TEST_F(HudPlayer, TheChooserShowsOnlyKnownSkillsRowByRow) {
  // 311 and 312 are offered without any level; 38 needs this one to appear.
  player->skills.levels[38] = 1;
  EXPECT_TRUE(click(352));
  EXPECT_TRUE(hud->choosingPrimary);
  EXPECT_EQ(shownChoices(), (std::vector<uint16_t>{311, 312, 38}));
  // 64 x 64 icons at 1024 x 768: the weapon row right above the slot, 38
  // alone in the next row (the cold and lightning rows take no room).
  const ControlRect melee = c(311).rect(), thrown = c(312).rect(), fire = c(38).rect();
  EXPECT_EQ(melee.left, 312);
  EXPECT_EQ(melee.top, 696 - 64);
  EXPECT_EQ(thrown.left, 312 + 64);
  EXPECT_EQ(fire.left, 312);
  EXPECT_EQ(fire.top, 696 - 128);

  EXPECT_TRUE(click(38));
  EXPECT_EQ(player->primaryAttackSkill(), 38);
  // The slot takes over the chosen entry's picture, so the two must share one texture.
  EXPECT_EQ(asPicture(&c(352))->texture, asPicture(&c(38))->texture);
  EXPECT_FALSE(hud->chooserOpen());
  EXPECT_TRUE(shownChoices().empty());

  // The right slot, twice: open then closed; a key also closes it.
  EXPECT_TRUE(click(353));
  EXPECT_TRUE(hud->choosingSecondary);
  EXPECT_EQ(c(311).left, 692);
  EXPECT_TRUE(click(353));
  EXPECT_FALSE(hud->chooserOpen());
  EXPECT_TRUE(shownChoices().empty());
  EXPECT_TRUE(click(353));
  // The key closes the chooser but is not consumed, so false is returned and the key remains free
  // for its usual use.
  EXPECT_FALSE(hud->onKey(nullptr, platform::WM_KEYDOWN, 'A', 0));
  EXPECT_FALSE(hud->chooserOpen());
  EXPECT_TRUE(shownChoices().empty());
}

TEST_F(HudPlayer, AWarriorsRowsSkipTheSkillsItLacks) {
  player->spawn.unitTypeId = kWarriorType;
  player->skills.levels[27] = 1;
  player->skills.levels[30] = 2;
  player->skills.levels[36] = 1;
  player->skills.levels[38] = 1;  // a wizard's skill: not offered
  EXPECT_TRUE(click(352));
  // A skill needs both a level and the right unit type: 38 has a level and is still left out. A
  // level of 2 counts no differently from 1.
  EXPECT_EQ(shownChoices(), (std::vector<uint16_t>{311, 312, 27, 30, 36}));
  EXPECT_EQ(c(27).top, 696 - 128);
  // The column counts the offered skills in the row, not the ids: 27 takes 312 and 30 follows at
  // 376 although 28 and 29 lie between them.
  EXPECT_EQ(c(30).left, 312 + 64);
  EXPECT_EQ(c(30).top, 696 - 128);
  EXPECT_EQ(c(36).left, 312);
  EXPECT_EQ(c(36).top, 696 - 192);
}

TEST_F(HudPlayer, RunButtonAndPanelsAnswerClicks) {
  core::gConfig().setConfigInt(cfg::kPlayerRun, 1);
  hud->updateRunWalkButton();
  EXPECT_TRUE(asButton(&c(351))->pressed);
  // The tooltip names what a click would switch to, so it says WALK while the player runs, and the
  // button is pressed during running.
  EXPECT_EQ(c(351).tooltip, u"WALK");
  EXPECT_TRUE(click(351));
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kPlayerRun), 0);
  EXPECT_FALSE(asButton(&c(351))->pressed);
  EXPECT_EQ(c(351).tooltip, u"RUN");

  EXPECT_TRUE(click(342));
  EXPECT_NE(core::gConfig().getConfigInt(cfg::kShowMinimap), 0);
  // The click changes the setting; the map's control 345 follows at the next update().
  hud->update();
  EXPECT_TRUE(c(345).hidden == 0);
  EXPECT_TRUE(click(342));
  hud->update();
  EXPECT_TRUE(c(345).hidden);

  EXPECT_TRUE(click(344));
  EXPECT_TRUE(m.isScreenOpen(4));
  // A press on no control, and a release on one, are the base class's.
  EXPECT_FALSE(hud->onMouse(0, {600, 300}));
  const ControlRect r = c(351).rect();
  // The point is 2 pixels inside the button, so the refusal is due to the event being a release
  // and not to a miss.
  EXPECT_FALSE(hud->onMouse(1, {r.left + 2, r.top + 2}));
}

TEST_F(HudPlayer, PanelButtonsRunTheirCommandsAndCloseTheChooser) {
  core::clearConsoleCommands();
  // The panel buttons work through console commands, so these are registered first, on a list just
  // emptied to avoid a second registration.
  registerScreenConsoleCommands();
  struct Case {
    uint16_t button;
    int32_t screen;
  };
  const Case cases[] = {{338, 14}, {337, 19}, {339, 16}, {340, 17}, {341, 18}, {343, 15}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.button);
    // The chooser is opened anew for each button, so that every one of them is seen to close it.
    EXPECT_TRUE(click(352));
    ASSERT_TRUE(hud->chooserOpen());
    EXPECT_TRUE(click(k.button));
    EXPECT_FALSE(hud->chooserOpen());
    EXPECT_TRUE(shownChoices().empty());
    EXPECT_TRUE(m.isScreenOpen(k.screen));
    m.popScreen(k.screen, true);
  }
  // The markers open the same panels.
  player->stats.attributePoints = 1;
  hud->update();
  EXPECT_TRUE(click(330));
  EXPECT_TRUE(m.isScreenOpen(14));
}

TEST_F(HudPlayer, WeaponChargesAndQuickItemCount) {
  constexpr int32_t kThrowing = 12, kSwordKind = 1, kPotion = 21;
  give(6, kThrowing, 40, 1);
  hud->draw();
  EXPECT_FALSE(c(328).hidden);
  EXPECT_EQ(c(328).text, u"1");
  // The container is emptied before the sword goes in, so the hidden count is due to the sword
  // alone.
  player->containers[6] = {};
  give(6, kSwordKind, 0, 1);
  hud->draw();
  EXPECT_TRUE(c(328).hidden);

  // Quick slots begin at container 12, so quick slot 2 is container 14. The count adds up the same
  // item over the slots: 3 here and 2 in container 17 make 5.
  give(12 + 2, kPotion, 50, 3);
  give(12 + 5, kPotion, 50, 2);
  hud->quickSlot = 2;
  hud->draw();
  EXPECT_EQ(c(326).text, u"5");
  // An emptied slot forgets the quick item.
  player->containers[12 + 2] = {};
  hud->draw();
  // Two potions are still in container 17, yet the choice does not move there: it is dropped and
  // becomes -1.
  EXPECT_EQ(hud->quickSlot, -1);
  EXPECT_EQ(c(326).text, u"");
}

TEST_F(HudPlayer, APlayerIdOutsideTheTableIsNoUnit) {
  services.player = 5000;
  // With a valid id, zero health would show a cover of 60 pixels. A hidden cover therefore proves
  // that this player was not consulted.
  player->current.health = 0.0f;
  player->current.healthMax = 100.0f;
  hud->update();
  hud->draw();
  EXPECT_TRUE(c(319).hidden);
  EXPECT_TRUE(click(352));
  EXPECT_EQ(shownChoices(), (std::vector<uint16_t>{311, 312}));
  // Without a unit the choice has nowhere to go, and the player object keeps its melee skill.
  hud->setPrimaryAttackSlot(38);
  EXPECT_EQ(player->primaryAttackSkill(), units::kMeleeAttackSkill);
}

}  // namespace
