// What start-up joins: the interface's reporter, and the listener that lays
// the screens out, centres the cursor and keeps the rooms in step with the
// device.
#include "app/subsystem_links.h"

#include <gtest/gtest.h>

#include "core/error_report.h"
#include "database/dbase.h"
#include "database/talent_tooltips.h"
#include "flow/local_client.h"
#include "flow/local_server.h"
#include "geometry/surfaces/surface_dispatch.h"
#include "platform/system/utf8.h"
#include "render/device_listeners.h"
#include "tests/app/app_world.h"
#include "world/portals/joined_portals.h"
#include "world/portals/plan_portals.h"
#include "world/rooms/room.h"
#include "world/rooms/room_surface_builders.h"
#include "world/zones/zone_room_builder.h"

namespace {

using app_test::AppWorld;
using Trace = std::vector<std::string>;

// Each notification is fired by hand and the whole trace compared, so both the calls and their
// order count. The trace is cleared before each event that follows other work, which keeps calls
// made by the set-up out of the comparison.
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
  // The lighting event is passed on only while the registry has a current instance, so the index
  // returned by storing one is made current before the event is fired again.
  world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(new world::DungeonInstance);
  w.trace.clear();
  render::notifyLightingModelChanged();
  EXPECT_EQ(w.trace, Trace{"invalidateRoomLights"});
}

// Follows a tooltip from the spell in slot 40 to the player's unit and its level for that same
// slot. The exact text checked at the end shows which effects were counted.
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
  // A copy that differs only in its price flag, so nothing but that flag can keep it out of the
  // text.
  database::EffectDefinition price = strength;
  price.price = true;
  database::EffectDefinition none = strength;
  none.effectType = 0;
  // The kind-0 effect stands first, so a loop that stopped there instead of skipping it would lose
  // the Strength line.
  spell->effects = {none, strength, price};
  core::setPtrArrayAt(database::gDatabase().spells, 40, spell);
  char16_t text[512];
  database::formatTalentTooltip(40, text, 512);
  EXPECT_EQ(platform::utf16ToUtf8(text), "") << "no player unit";

  // At level 2 the current line is 5 + 1.5 * 1 = 6.5, shown as 6, and the next level's is 5 + 1.5
  // * 2 = 8.
  app_test::TableUnits::make(3).skills.levels[40] = 2;
  client.playerUnits[0] = 3;
  database::formatTalentTooltip(40, text, 512);
  const std::string shown = platform::utf16ToUtf8(text);
  EXPECT_EQ(shown.rfind("<color:0,1,0>You are level 2 in this talent</color>", 0), 0u) << shown;
  // 5 + 1.5 per level after the first, 6.5 rounding to even: the price and kind-0 effects are left out.
  EXPECT_NE(shown.find("Current Level</color>\n+6  Strength\n\n<color:1,0,0>Next Level</color>\n+8  Strength\n"),
            std::string::npos)
      << shown;
  database::formatMasteryTooltip(40, text, 512);
  EXPECT_NE(platform::utf16ToUtf8(text).find("You are level 2 in this mastery"), std::string::npos);
  // The client is a local destroyed before the world declared above it, so the global pointer is
  // cleared while it still points at a living object.
  app::gGameClient = nullptr;
  database::gDatabase().freeDatabase();
}

TEST(SubsystemLinks, UnlinkingTakesReporterAndListenerBack) {
  AppWorld w;
  ui::gScreenManager().createScreens();
  // While linked, and with the screens made, the error goes to the interface and no system box
  // appears. After unlinking, the same call ends in a system box.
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
    // With no builder set, the dispatch writes a debug line naming the one it wanted. That line is
    // the proof that the world's floor call reached the geometry layer, since the call returns
    // true either way.
    geometry::setSurfaceBuilder(geometry::SurfaceBuilder::kStairsFloor, nullptr);
    w.system.debugOutput.clear();
    EXPECT_TRUE(world::buildFloor(room));
    EXPECT_NE(platform::utf16ToUtf8(w.system.debugOutput).find("geometry: buildStairsFloor is not available"),
              std::string::npos)
        << "the floor style's builder was asked";
    // The builder was replaced outside the room and the world, so it is put back before the second
    // half runs.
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

namespace {

// Each room it is asked for is 10 x 10 without surfaces, behind the portal it came through.
struct PlainZoneRooms : world::ZoneRoomBuilder {
  int built = 0;
  bool instantiateRoom(world::DungeonDefinition&, world::RoomPlan& plan, world::Portal* portal,
                       std::vector<int32_t>& portalIds, world::Room& room, world::Room*, world::WallOpeningList&,
                       world::WallSegmentList&, int32_t) override {
    ++built;
    world::sizeRoomPlan(plan, 10.0f, 10.0f, 3.0f, 0.0f);
    plan.roomFlags = world::kRoomNoGeometry;
    // Side 0 already names the room that asked, so the new room goes on side 1. Without this the
    // portal would still lead nowhere after the build. A room not reached through a portal has
    // none to join.
    if (portal) {
      portal->sides[1].roomId = room.id();
      portalIds.push_back(portal->id);
    }
    return true;
  }
  void populateRoomFromDefinition(world::Room&) override {}
};

// Follows one request round the loop: rebuilding the portal list queues a message on the server,
// the server's pass answers it, and the client's pass has the room built.
TEST(SubsystemLinks, APortalLeadingNowhereHasItsRoomBuiltThroughTheClientAndServer) {
  AppWorld w;
  PlainZoneRooms zone;
  world::setZoneRoomBuilder(&zone);
  flow::createLocalServer(1);
  flow::createLocalClient(false);
  // The first zone added gets index 0, which both the instance and the room name below.
  core::appendToPtrArray(world::gDungeonRegistry().zones, new world::DungeonDefinition(0));
  auto* instance = new world::DungeonInstance;
  world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(instance);
  instance->zoneIndex = 0;
  world::Room& room = *instance->createRoom();
  room.plan.zoneIndex = 0;
  // Ids that differ, so that the room's and the portal's places in the
  // message cannot be swapped unseen.
  instance->createPortal();
  instance->createPortal();
  world::Portal& portal = *instance->portalAt(instance->createPortal());
  ASSERT_NE(portal.id, room.id());
  portal.sides[0].roomId = room.id();
  room.portalIds.push_back(portal.id);

  for (int frame = 0; frame < 3; ++frame) world::rebuildJoinedPortals(room);
  const auto& queue = flow::gLocalServer->queue();
  ASSERT_EQ(queue.count, 1u) << "asked once, however often the list is rebuilt";
  const flow::GameMessage request(queue.items[0]);
  EXPECT_EQ(request.type(), 108);
  EXPECT_EQ(request.size(), flow::kMediumMessage);
  EXPECT_EQ(request.id(16), room.id());
  EXPECT_EQ(request.id(20), portal.id);
  EXPECT_EQ(zone.built, 0) << "nothing is built before the answer comes back";

  // The server must run first, because the client has no answer to act on until the request has
  // been processed.
  flow::processServerMessages(flow::gLocalServer);
  flow::gLocalClient->processClientMessages();

  EXPECT_EQ(zone.built, 1);
  const world::Room* beyond = instance->roomAt(portal.sides[1].roomId);
  ASSERT_NE(beyond, nullptr);
  EXPECT_EQ(beyond->plan.sourceRoomId, room.id());
  // The portal now has a room on both sides, so another rebuild queues no new request.
  world::rebuildJoinedPortals(room);
  EXPECT_EQ(flow::gLocalServer->queue().count, 0u);

  flow::gLocalClient->shutdownClient();
  flow::destroyLocalServer();
  world::clearDungeonRegistry();
  // The builder is a local of this test, so the global pointer to it is cleared before it goes out
  // of scope.
  world::setZoneRoomBuilder(nullptr);
}

}  // namespace
