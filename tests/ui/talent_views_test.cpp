// The talents and masteries views over a player: which icons are grey or
// available, the level labels and the points line, what a press buys (and
// when the sound plays against the message), and the tooltip box's place.
#include "ui/talent_views.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "database/dbase.h"
#include "database/spell_record.h"
#include "tests/ui/player_fixture.h"
#include "ui/character_panel.h"

namespace {

using namespace ui;

// Every interface sound the views play looks for its sound file; the test
// game folder has none, so each play leaves one of these boxes.
size_t soundsPlayed(const platform::HeadlessSystem& system) {
  // The count comes from the boxes still held by the system, so clearing those starts it again
  // from zero.
  size_t n = 0;
  for (const auto& box : system.boxes)
    if (box.text.starts_with(u"Can't find audio info <buttonpush.aud>")) ++n;
  return n;
}

// The spend messages with the number of sounds played before each.
struct Spends : ui_test::SentMessages {
  const platform::HeadlessSystem* system = nullptr;
  std::vector<std::array<int32_t, 4>> sends;
  int32_t sendValueCommand(uint32_t type, int32_t a, int32_t b) override {
    // The sound count is taken at the moment of the send, so the fourth number tells whether the
    // sound came before the message (1) or not (0).
    sends.push_back({static_cast<int32_t>(type), a, b, static_cast<int32_t>(soundsPlayed(*system))});
    return 0;
  }
};

// Runs the views over a player whose purchase messages land in spends instead of going out. A test
// adds spell records, sets the level and points, then calls open() and works on the returned view.
struct Talents : ui_test::PlayerFixture {
  Spends spends;

  void SetUp() override {
    PlayerFixture::SetUp();
    // Set before the slots are installed, since a send dereferences it to count the sounds.
    spends.system = &system;
    units::setUnitClientSlots(&spends);
    m.createScreens();
  }
  void TearDown() override {
    database::gDatabase().freeDatabase();
    PlayerFixture::TearDown();
  }
  static void addSpell(int32_t id, int32_t minimumLevel) {
    auto* spell = new database::SpellRecord;
    spell->id = id;
    spell->minimumLevel = minimumLevel;
    // The record is stored at the index equal to its id and stays there until freeDatabase(),
    // which the tests call between cases.
    core::setPtrArrayAt(database::gDatabase().spells, static_cast<uint32_t>(id), spell);
  }
  void setLevel(int32_t level) {
    // Both copies of the level are kept equal, so a test has one level to reason about.
    player->spawn.level = level;
    player->current.level = level;
  }
  // The view's tree follows the class the player had when the screens were made.
  CharacterPanel& open(int32_t screen, int32_t unitType, bool freshScreens = true) {
    player->spawn.unitTypeId = unitType;
    // Making the screens anew invalidates references to the old controls. A test that keeps one
    // across a close and reopen passes false.
    if (freshScreens) {
      m.destroyScreens();
      m.createScreens();
    }
    m.pushScreen(screen);
    CharacterPanel& view = *characterPanel(screen);
    view.noFade = 1;
    // Brings icons, labels and the points line up to date with the player, so tests can check them
    // at once.
    view.update();
    return view;
  }
  static ControlPoint centre(const Control& c) { return {(c.left + c.right) / 2, (c.top + c.bottom) / 2}; }
  bool press(CharacterPanel& view, uint16_t id) {
    tick(0.5f);  // past the click guard
    // Goes through the real hit test at the control's centre. The id must exist in the view, as
    // the lookup is dereferenced unchecked.
    return view.onMouse(0, centre(*view.findControl(id)));
  }
};

TEST_F(Talents, IconsAreGreyAboveTheBaseLevelWhenNotOfferedOrWithoutARecord) {
  // An icon is available if the class offers it, a spell record exists and the required level is
  // not above the base level: 4 against 4 passes, 3 against 2 is grey. The level already held does
  // not matter; the warrior's first talent is available at level 0.
  struct Case {
    const char* what;
    int32_t screen, unitType;
    uint16_t icon, label;
    int32_t spellId, required;  // required -1: no spell record
    int32_t baseLevel;
    uint32_t level;
    bool grey;
  } cases[] = {
      {"warrior, offered, level 1 reached", kTalentsScreen, 136, 60, 77, 21, 1, 1, 0, false},
      {"warrior, required above the base level", kTalentsScreen, 136, 60, 77, 21, 3, 2, 0, true},
      {"warrior, required level just reached", kTalentsScreen, 136, 74, 91, 35, 4, 4, 2, false},
      {"warrior, not offered", kTalentsScreen, 136, 61, 78, 22, 1, 10, 0, true},
      {"warrior, no spell record", kTalentsScreen, 136, 63, 80, 24, -1, 10, 0, true},
      {"wizard tree for another class", kTalentsScreen, 138, 99, 110, 43, 2, 2, 3, false},
      {"wizard, not offered", kTalentsScreen, 137, 105, 116, 42, 1, 5, 0, true},
      {"mastery 7 offered", kMasteryScreen, 137, 133, 154, 7, 1, 1, 1, false},
      {"mastery 14 above the base level", kMasteryScreen, 136, 140, 161, 14, 5, 4, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.required >= 0) addSpell(c.spellId, c.required);
    setLevel(c.baseLevel);
    // Set before open(), whose update() turns it into the label text and colour.
    player->skills.levels[c.spellId] = c.level;
    CharacterPanel& view = open(c.screen, c.unitType);
    const Control& icon = *view.findControl(c.icon);
    const Control& label = *view.findControl(c.label);
    // The control is the grey overlay itself, so hidden means available.
    EXPECT_EQ(icon.hidden != 0, !c.grey) << "the grey overlay shows, an available icon's control hides";
    EXPECT_FALSE(icon.disabled) << "both take the click";
    EXPECT_EQ(label.hidden != 0, c.grey);
    EXPECT_EQ(label.disabled != 0, c.grey);
    // One character is enough because the levels in the table stay below 10.
    EXPECT_EQ(label.text, std::u16string(1, static_cast<char16_t>(u'0' + c.level)));
    // Red is 1 in both colours, so the green part is what tells red from white.
    EXPECT_EQ(label.textColour[1], c.level > 0 ? 0.0f : 1.0f) << "red above 0, white at 0";
    EXPECT_EQ(label.textColour[0], 1.0f);
    m.popScreen(c.screen, true);
    // Removes this case's record, so that the row without a record really finds none.
    database::gDatabase().freeDatabase();
  }
}

TEST_F(Talents, OnlyTheThreeOfferedMasteriesCanEverBeAvailable) {
  // Every mastery gets a record with a required level far below 50, so only the offer can still
  // make an icon grey.
  for (int32_t id = 0; id <= 20; ++id) addSpell(id, 1);
  setLevel(50);
  CharacterPanel& view = open(kMasteryScreen, 136);
  for (uint16_t icon = 126; icon <= 146; ++icon) {
    // The icons run in the order of the mastery ids: 126 is mastery 0, 133 is 7 and 140 is 14.
    const int32_t id = icon - 126;
    const bool offered = id == 0 || id == 7 || id == 14;
    EXPECT_EQ(view.findControl(icon)->hidden != 0, offered) << "mastery " << id;
  }
}

TEST_F(Talents, AHiddenPointsLineComesBackOnlyWhenTheViewOpensAgain) {
  player->skills.talentPoints = 2;
  CharacterPanel& view = open(kTalentsScreen, 136);
  const Control& points = *view.findControl(59);
  EXPECT_FALSE(points.hidden);
  EXPECT_EQ(points.text, u"Points to spend  2");
  EXPECT_EQ(points.textColour[1], 0.0f) << "red";
  player->skills.talentPoints = 0;
  view.update();
  EXPECT_TRUE(points.hidden);
  EXPECT_TRUE(points.disabled);
  player->skills.talentPoints = 1;
  view.update();
  EXPECT_TRUE(points.hidden) << "a point gained while open shows nothing";
  m.popScreen(kTalentsScreen, true);
  // The screens are kept, so points still refers to the control of the reopened view.
  open(kTalentsScreen, 136, false);
  EXPECT_FALSE(points.hidden);
  EXPECT_EQ(points.text, u"Points to spend  1");
}

TEST_F(Talents, APressBuysWithTheSoundBeforeATalentAndAfterAMastery) {
  // A talent press with points plays its sound before asking the unit, so a refusal is still
  // heard. A mastery plays it only after the message went out, so a refusal is silent. Without
  // points neither plays or sends anything.
  struct Case {
    const char* what;
    int32_t screen;
    uint16_t icon;
    int32_t spellId;
    uint32_t points;
    bool knockedOut;  // the unit refuses every purchase
    bool sent;
    int32_t soundsBeforeSend;
    size_t soundsAfter;
  } cases[] = {
      {"talent bought", kTalentsScreen, 60, 21, 1, false, true, 1, 1},
      {"talent refused by the unit", kTalentsScreen, 60, 21, 1, true, false, 0, 1},
      {"talent without points", kTalentsScreen, 60, 21, 0, false, false, 0, 0},
      {"mastery bought", kMasteryScreen, 133, 7, 2, false, true, 0, 1},
      {"mastery refused by the unit", kMasteryScreen, 133, 7, 2, true, false, 0, 0},
      {"mastery without points", kMasteryScreen, 133, 7, 0, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    addSpell(c.spellId, 1);
    setLevel(1);
    // Both kinds of points get the same number, so one column serves either view.
    player->skills.talentPoints = player->skills.masteryPoints = c.points;
    player->lifeState = c.knockedOut ? units::kLifeKnockedOut : units::kLifeUp;
    CharacterPanel& view = open(c.screen, 136);
    // Cleared only after the view is open, so that the counts hold just what the press itself
    // causes.
    system.boxes.clear();
    spends.sends.clear();
    EXPECT_TRUE(press(view, c.icon)) << "the press is consumed";
    const uint32_t message = c.screen == kMasteryScreen ? kMsgSpendMasteryPoint : kMsgSpendTalentPoint;
    if (c.sent) {
      ASSERT_EQ(spends.sends.size(), 1u);
      EXPECT_EQ(spends.sends[0],
                (std::array<int32_t, 4>{static_cast<int32_t>(message), kPlayerId, c.spellId, c.soundsBeforeSend}));
    } else {
      EXPECT_TRUE(spends.sends.empty());
    }
    EXPECT_EQ(soundsPlayed(system), c.soundsAfter);
    m.popScreen(c.screen, true);
    database::gDatabase().freeDatabase();
  }
}

TEST_F(Talents, GreyIconsBuyNothingAndTheClosePictureClosesTheView) {
  addSpell(21, 5);
  addSpell(22, 1);
  setLevel(1);
  // There are points to spend, so what stops the purchases below is the grey state alone.
  player->skills.talentPoints = 3;
  CharacterPanel& view = open(kTalentsScreen, 136);
  EXPECT_TRUE(press(view, 60)) << "above the base level: the page takes the press";
  EXPECT_TRUE(press(view, 61)) << "not offered";
  EXPECT_TRUE(spends.sends.empty());
  EXPECT_EQ(soundsPlayed(system), 0u);
  EXPECT_TRUE(press(view, 58));
  // A fading screen would still count as open; open() has set noFade, and the view is gone at
  // once.
  EXPECT_FALSE(m.isScreenOpen(kTalentsScreen));
}

TEST_F(Talents, TheTooltipBoxGrowsStaysInsideAndIsAtMostHalfTheScreenWide) {
  // The measured box grows by 5 on each side and 10 at the bottom, is cut to 512 wide by moving
  // its left edge, and is then shifted so that it ends at 1022 and 766 at most. In the last row
  // 500 to 1100 grows to 495 to 1105, is cut to 593 to 1105, and moves 83 left to 510 to 1022.
  struct Case {
    const char* what;
    ControlRect measured, box;
  } cases[] = {
      {"grown by 5, 10 at the bottom", {100, 140, 300, 200}, {95, 135, 305, 210}},
      {"past the right edge", {900, 140, 1020, 200}, {892, 135, 1022, 210}},
      {"past the bottom", {100, 700, 300, 760}, {95, 691, 305, 766}},
      {"wider than half the screen", {10, 140, 600, 200}, {93, 135, 605, 210}},
      {"wide and past the right edge", {500, 140, 1100, 200}, {510, 135, 1022, 210}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ControlRect r = placeTalentTooltip(c.measured, 1024, 768);
    EXPECT_EQ(r.left, c.box.left);
    EXPECT_EQ(r.top, c.box.top);
    EXPECT_EQ(r.right, c.box.right);
    EXPECT_EQ(r.bottom, c.box.bottom);
  }
}

}  // namespace
