/*
 * Connects the lower subsystems to code they cannot include, by handing them function pointers and
 * objects through their setters. linkSubsystems installs the links and unlinkSubsystems clears
 * them with null or the matching remove call. The small adapters in between look up the current
 * instance or client when they are called, not when they are linked. The objects passed by address
 * have static storage, so the pointers held by the subsystems stay valid between the two calls.
 */
#include "app/subsystem_links.h"

#include "app/console_command_table.h"
#include "app/debug_overlay.h"
#include "app/game_client.h"
#include "app/game_creation_seams.h"
#include "app/game_input_seams.h"
#include "app/game_pause_seams.h"
#include "app/hud_map_room_view.h"
#include "app/player_data_hud.h"
#include "app/player_tooltip_subject.h"
#include "audio/area_reverb.h"
#include "core/debug_stats.h"
#include "core/error_report.h"
#include "database/talent_tooltips.h"
#include "database/visual_extents.h"
#include "flow/game_script_world.h"
#include "flow/local_client.h"
#include "flow/quests.h"
#include "flow/room_hooks.h"
#include "flow/weather_clock.h"
#include "geometry/decor/pillar_visual.h"
#include "geometry/surfaces/room_surface_entry.h"
#include "platform/window/window_layer.h"
#include "render/device_listeners.h"
#include "render/ik_model.h"
#include "render/particle_system.h"
#include "render/visual_extents.h"
#include "render/visual_manager.h"
#include "ui/error_box.h"
#include "ui/help_texts.h"
#include "ui/hud_map_view.h"
#include "ui/input_map.h"
#include "ui/input_seams.h"
#include "ui/screen_manager.h"
#include "units/unit_script_hooks.h"
#include "world/collision/room_heights.h"
#include "world/effects/room_ambience.h"
#include "world/effects/room_effects.h"
#include "world/instances/dungeon_instance.h"
#include "world/language/room_hook_runner.h"
#include "world/portals/joined_portals.h"
#include "world/rooms/room_units.h"

namespace app {

namespace {

// Carries events of the graphics device to the world and the interface: geometry is given up
// before the device's objects go, and the screens are laid out again once it is ready.
class InterfaceAndWorldListener final : public render::DeviceListener {
 public:
  // Rooms drop their geometry slots: the device's release resets every slot.
  void deviceObjectsReleasing() override { world::gDungeonRegistry().releaseAllRenderData(true); }
  // The device can become ready before the interface is built, hence the check. The cursor centre
  // is updated in either case.
  void deviceReady() override {
    if (ui::gScreenManager().interfaceExists()) ui::gScreenManager().relayoutScreens();
    ui::gInputMap().updateCursorCentre();
  }
  // Only the current instance has its room lights invalidated; without one there is nothing to do.
  void lightingModelChanged() override {
    if (world::DungeonInstance* instance = world::gDungeonRegistry().current()) world::invalidateRoomLights(instance);
  }
};

// The renderer is given this object's address, so the same object must be used to remove it again.
InterfaceAndWorldListener listener;

// Zero without a client, so whatever is advanced by this time stands still.
float gameFrameTime() { return gGameClient ? gGameClient->frameDelta : 0.0f; }

// Legged creatures plant their feet on the floor of their room in the current instance.
bool roomFloorHeight(int32_t roomId, float x, float z, float* height) {
  const world::Room* room = world::roomAt(world::gDungeonRegistry().current(), roomId);
  // On false the height is left as the caller set it.
  if (!room) return false;
  *height = world::floorHeightAt(*room, x, z, 0.0f, nullptr, false);
  return true;
}

// The room beyond a portal is asked of the server, as every change of the world is.
// Weather state 6 is snow: forests then sound like a padded cell.
bool isSnowing() { return flow::gWeatherClock().weatherState == 6; }

// Only sends the request and returns; the room is not there yet when this call ends. Without a
// local client the request is dropped.
void requestRoomBeyondPortal(int32_t roomId, int32_t portalId) {
  if (flow::gLocalClient) flow::gLocalClient->sendPairCommand(108, roomId, portalId);
}

// Rooms the player enters tell the weather clock their zone.
class WeatherRoomSounds final : public world::RoomSoundServices {
 public:
  void enterWeatherZone(int32_t roomType, int32_t climate) override { flow::enterWeatherZone(roomType, climate); }
};

WeatherRoomSounds roomSounds;

}  // namespace

// The error reporter goes in first, so it is already in place while the other links are made. A
// link added here needs its counterpart in unlinkSubsystems, or the subsystem goes on calling into
// this layer after the unlinking.
void linkSubsystems() {
  core::setErrorReporter(&ui::errorBoxReporter());
  render::addDeviceListener(&listener);
  render::gVisualManager().setVisualMaker(render::kParticleSystem, &render::makeParticleSystem);
  render::gVisualManager().setVisualMaker(render::kPillarVisual, &geometry::makePillarVisual);
  // Room hooks need two links: this one runs a hook, and the lookup set further down finds it.
  // Both lead to the flow code and belong together.
  world::setRoomHookRunner(&flow::runRoomHook);
  geometry::installRoomSurfaceBuilders();
  // The model code gets the frame time and the floor height as plain functions, so it needs to
  // know neither the client nor the rooms.
  render::installIkModelWorld(&gameFrameTime, &roomFloorHeight);
  render::installVisualExtents();
  database::installTooltipSubject(&playerTooltipSubject());
  world::setRoomHookLookup(&flow::findRoomHook);
  world::setHelpEntryLookup(&ui::findHelpEntry);
  world::setRoomBeyondRequest(&requestRoomBeyondPortal);
  world::setRoomSoundServices(&roomSounds);
  world::setArrivalAdmitter(&world::admitArrival);
  installConsoleCommands();
  ui::setInputSeams(&gameInputSeams());
  ui::setHudMapSeams(&hudMapRoomView());
  ui::setPauseSeams(&gamePauseSeams());
  ui::setCharacterCreationSeams(&gameCreationSeams());
  flow::setScriptWorld(&flow::gameScriptWorld());
  flow::setScriptQuests(&flow::tableScriptQuests());
  units::setUnitScriptHooks(&flow::worldFileScriptHooks());
  units::setPlayerDataHud(&gamePlayerDataHud());
  audio::setSnowingCheck(&isSnowing);
  core::installDebugOverlayDrawer(&debugOverlay());
  // The lambda captures nothing and asks for the screen manager on each call, so it holds no
  // reference that could go stale.
  platform::win().setScriptScreenHandler([](int32_t id) { ui::gScreenManager().pushScreen(id); });
}

// Goes roughly backwards through linkSubsystems, starting with the script screens, so no script
// can open a screen while the rest is being taken apart.
void unlinkSubsystems() {
  platform::win().setScriptScreenHandler(nullptr);
  core::installDebugOverlayDrawer(nullptr);
  audio::setSnowingCheck(nullptr);
  units::setPlayerDataHud(nullptr);
  units::setUnitScriptHooks(nullptr);
  flow::setScriptQuests(nullptr);
  flow::setScriptWorld(nullptr);
  ui::setCharacterCreationSeams(nullptr);
  ui::setPauseSeams(nullptr);
  ui::setHudMapSeams(nullptr);
  ui::setInputSeams(nullptr);
  removeConsoleCommands();
  world::setArrivalAdmitter(nullptr);
  world::setRoomSoundServices(nullptr);
  world::setRoomBeyondRequest(nullptr);
  database::installTooltipSubject(nullptr);
  // Linking went through the renderer's installer; the pair is cleared at the database's own
  // setter.
  database::installVisualExtents(nullptr, nullptr);
  render::installIkModelWorld(nullptr, nullptr);
  geometry::removeRoomSurfaceBuilders();
  world::setRoomHookRunner(nullptr);
  render::removeDeviceListener(&listener);
  core::setErrorReporter(nullptr);
  world::setRoomHookLookup(nullptr);
  world::setHelpEntryLookup(nullptr);
}

}  // namespace app
