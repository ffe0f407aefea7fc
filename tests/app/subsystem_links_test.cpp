// What start-up joins: the interface's reporter, and the listener that lays
// the screens out, centres the cursor and keeps the rooms in step with the
// device.
#include "app/subsystem_links.h"

#include <gtest/gtest.h>

#include "core/error_report.h"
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
  room.plan.floorStyle = 8;  // stairs: a builder not in yet, which says so
  {
    AppWorld w;
    w.system.debugOutput.clear();
    EXPECT_TRUE(world::buildFloor(room));
    EXPECT_NE(platform::utf16ToUtf8(w.system.debugOutput).find("geometry: buildStairsFloor is not available"),
              std::string::npos)
        << "the floor style's builder was asked";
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
