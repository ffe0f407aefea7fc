// The load screen's way into the game client: a listed save loads into the
// player's unit, or, before the unit exists, must at least open; and the
// save to resume with is the client's.
#include "app/game_save_loader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/save_game.h"
#include "core/game_file_system.h"
#include "tests/app/app_world.h"
#include "ui/load_game_screen.h"

namespace {

struct LoaderWorld : app_test::AppWorld {
  app_test::TableUnits units;
  app::GameClient client;

  LoaderWorld() {
    for (int i = 0; i < 4; ++i) app_test::TableUnits::make(i);
    trace.clear();
  }
};

TEST(GameSaveLoader, LoadsIntoThePlayerOrChecksTheSaveOpensBeforeThereIsOne) {
  LoaderWorld w;
  ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
  // A level-4 wizard named Anna, written by the game's own writer.
  units::Unit& unit = w.units[2];
  unit.spawn.unitTypeId = 137;
  unit.spawn.level = 4;
  unit.setUnitDisplayName(u"Anna");
  ASSERT_TRUE(app::saveGame(u"Anna", &unit));
  unit.spawn.unitTypeId = 136;
  unit.spawn.level = 1;
  unit.displayName.clear();
  ui::SavedGameLoader& loader = ui::savedGameLoader();
  ASSERT_NE(dynamic_cast<app::GameSaveLoader*>(&loader), nullptr) << "the client installs its own";

  EXPECT_FALSE(loader.loadSavedGame(u"Nobody.velmorrow"));
  EXPECT_EQ(w.boxTexts(), std::vector<std::string>{"Error - Failed to open save game 'Nobody.velmorrow'"});
  EXPECT_TRUE(loader.loadSavedGame(u"Anna.velmorrow"));
  EXPECT_EQ(unit.spawn.level, 1) << "no player unit yet: nothing is read";

  w.client.playerUnits[0] = 2;
  EXPECT_TRUE(loader.loadSavedGame(u"Anna.velmorrow"));
  EXPECT_EQ(unit.displayName, u"Anna");
  EXPECT_EQ(unit.spawn.unitTypeId, 137);
  EXPECT_EQ(unit.spawn.level, 4);

  loader.setResumeSave(u"Anna.velmorrow", 7);
  EXPECT_EQ(w.client.resumeSaveSet, 1);
  EXPECT_EQ(w.client.resumeLevel, 7);
  EXPECT_EQ(std::u16string(w.client.resumeSaveName), u"Anna.velmorrow");
}

TEST(GameSaveLoader, TheClientTakesItsLoaderAwayWhenItGoes) {
  { LoaderWorld w; }
  EXPECT_FALSE(ui::savedGameLoader().loadSavedGame(u"Anna.velmorrow")) << "the default loads nothing";
}

}  // namespace
