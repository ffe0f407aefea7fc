// The game's answers to restoring the player's record: a save read after the
// screens were built turns the talents view to the saved class's tree.
#include "app/player_data_hud.h"

#include <gtest/gtest.h>

#include "tests/app/app_world.h"
#include "ui/character_panel.h"
#include "ui/screen_manager.h"
#include "units/player_data_hud.h"

namespace {

using namespace ui;

constexpr uint16_t kWarriorPage = 57, kWizardPage = 96;

struct TalentsWorld : app_test::AppWorld {
  ScreenManager& m = gScreenManager();
  CharacterPanel* view = nullptr;
  TalentsWorld() {
    m.createScreens();
    view = characterPanel(kTalentsScreen);
    view->create();  // built with no player: the warrior tree
  }
  ~TalentsWorld() override { m.destroyScreens(); }
  // Notes the class as the save reader does, then opens the view afresh.
  bool showsWizardTree(bool savedWarrior) {
    m.popScreen(kTalentsScreen, true);
    EXPECT_FALSE(m.isScreenOpen(kTalentsScreen));
    units::playerDataHud().noteWarriorClass(savedWarrior);
    m.pushScreen(kTalentsScreen);
    view->update();
    EXPECT_NE(view->findControl(kWarriorPage)->hidden, view->findControl(kWizardPage)->hidden);
    return !view->findControl(kWizardPage)->hidden;
  }
};

TEST(GamePlayerDataHud, TheSavedClassPicksTheTalentTreeOfBuiltScreens) {
  TalentsWorld w;
  EXPECT_TRUE(w.showsWizardTree(false));
  EXPECT_FALSE(w.showsWizardTree(true));
  EXPECT_TRUE(w.showsWizardTree(false));
}

}  // namespace
