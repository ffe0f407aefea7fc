// What start-up joins: the interface's reporter, and the listener that lays
// the screens out, centres the cursor and keeps the rooms in step with the
// device.
#include "app/subsystem_links.h"

#include <gtest/gtest.h>

#include "core/error_report.h"
#include "database/dbase.h"
#include "database/talent_tooltips.h"
#include "geometry/surfaces/surface_dispatch.h"
#include "platform/system/utf8.h"
#include "render/device_listeners.h"
#include "tests/app/app_world.h"
#include "world/room.h"
#include "world/room_surface_builders.h"

namespace {

using app_test::AppWorld;
using Trace = std::vector<std::string>;

TEST(SubsystemLinks, DeviceEventsReachTheInterfaceAndTheWorld) {
  AppWorld w;
  render::notifyDeviceReady();
  EXPECT_EQ(w.trace, Trace{"updateCursorCentre"}) << "no screens to lay out yet";
  ui::gScreenManager().createScreens();
  w.trace.clear();
  render::notifyDeviceReady();
  EXPECT_EQ(w.trace, (Trace{"relayoutScreens", "updateCursorCentre"}));
  w.trace.clear();
  render::notifyDeviceObjectsReleasing();
  EXPECT_EQ(w.trace, Trace{"releaseAllRenderData 1"});
  w.trace.clear();
  render::notifyLightingModelChanged();
  EXPECT_TRUE(w.trace.empty()) << "no current instance";
  world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(new world::DungeonInstance);
  w.trace.clear();
  render::notifyLightingModelChanged();
  EXPECT_EQ(w.trace, Trace{"invalidateRoomLights"});
}

TEST(SubsystemLinks, TalentTooltipsReadThePlayersLevelsAndEffects) {
  AppWorld w;
  app::GameClient client;
  app::gGameClient = &client;
  auto* spell = new database::SpellRecord;
  spell->name.assign(u"Might", 5);
  spell->description.assign(u"Stronger", 8);
  database::EffectDefinition strength;
  strength.effectType = 5;  // Strength
  strength.valueAndRate[0] = 5.0f;
  strength.valueAndRate[1] = 1.5f;
  database::EffectDefinition price = strength;
  price.price = true;
  database::EffectDefinition none = strength;
  none.effectType = 0;
  spell->effects = {none, strength, price};
  core::setPtrArrayAt(database::gDatabase().spells, 40, spell);
  char16_t text[512];
  database::formatTalentTooltip(40, text, 512);
  EXPECT_EQ(platform::utf16ToUtf8(text), "") << "no player unit";

  app_test::TableUnits::make(3).skills.levels[40] = 2;
  client.playerUnits[0] = 3;
  database::formatTalentTooltip(40, text, 512);
  const std::string shown = platform::utf16ToUtf8(text);
  EXPECT_EQ(shown.rfind("<color:0,1,0>You are level 2 in this talent</color>", 0), 0u) << shown;
  // 5 + 1.5 per level after the first, rounded: the price and kind-0 effects are left out.
  EXPECT_NE(shown.find("Current Level</color>\nStrength 7\n\n<color:1,0,0>Next Level</color>\nStrength 8\n"),
            std::string::npos)
      << shown;
  database::formatMasteryTooltip(40, text, 512);
  EXPECT_NE(platform::utf16ToUtf8(text).find("You are level 2 in this mastery"), std::string::npos);
  app::gGameClient = nullptr;
  database::gDatabase().freeDatabase();
}

TEST(SubsystemLinks, UnlinkingTakesReporterAndListenerBack) {
  AppWorld w;
  ui::gScreenManager().createScreens();
  core::showErrorBox(u"to the dialog screen");
  EXPECT_TRUE(w.boxTexts().empty());
  app::unlinkSubsystems();
  w.trace.clear();
  render::notifyDeviceReady();
  EXPECT_TRUE(w.trace.empty());
  core::showErrorBox(u"plain");
  EXPECT_EQ(w.boxTexts(), std::vector<std::string>{"plain"});
}

TEST(SubsystemLinks, RoomsGetTheGeometryLayersSurfaceBuilders) {
  world::Room room;
  room.plan.floorStyle = 8;  // stairs, made unavailable so that it says so
  {
    AppWorld w;
    geometry::setSurfaceBuilder(geometry::SurfaceBuilder::kStairsFloor, nullptr);
    w.system.debugOutput.clear();
    EXPECT_TRUE(world::buildFloor(room));
    EXPECT_NE(platform::utf16ToUtf8(w.system.debugOutput).find("geometry: buildStairsFloor is not available"),
              std::string::npos)
        << "the floor style's builder was asked";
    geometry::resetSurfaceBuilders();
  }
  // Unlinked: the world's own builders, which say nothing.
  AppWorld w;
  app::unlinkSubsystems();
  w.system.debugOutput.clear();
  EXPECT_TRUE(world::buildTerrainWalls(room));
  EXPECT_TRUE(w.system.debugOutput.empty());
  app::linkSubsystems();
}

}  // namespace
