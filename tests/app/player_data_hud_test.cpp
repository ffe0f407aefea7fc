// The game's answers to restoring the player's record: a save read after the
// screens were built turns the talents view to the saved class's tree.
#include "app/player_data_hud.h"

#include <gtest/gtest.h>

#include "tests/ui/player_fixture.h"
#include "ui/character_panel.h"
#include "units/player_data_hud.h"

namespace {

using namespace ui;

struct GameHud : ui_test::PlayerFixture {
  // Builds the screens for a player of `builtAs`, notes the saved class and
  // opens the talents view.
  CharacterPanel& openTalents(int32_t builtAs, bool savedWarrior) {
    player->spawn.unitTypeId = builtAs;
    m.createScreens();
    CharacterPanel& view = *characterPanel(kTalentsScreen);
    view.create();
    app::gamePlayerDataHud().noteWarriorClass(savedWarrior);
    m.pushScreen(kTalentsScreen);
    view.update();
    return view;
  }
};

TEST_F(GameHud, TheSavedClassPicksTheTalentTree) {
  struct Case {
    const char* what;
    int32_t builtAs;
    bool savedWarrior;
    uint16_t shown, hidden;
  } cases[] = {{"warrior screens, wizard save", kWarriorType, false, 96, 57},
               {"wizard screens, warrior save", kWizardType, true, 57, 96}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CharacterPanel& view = openTalents(c.builtAs, c.savedWarrior);
    EXPECT_FALSE(view.findControl(c.shown)->hidden);
    EXPECT_TRUE(view.findControl(c.hidden)->hidden);
    m.destroyScreens();
  }
}

}  // namespace
