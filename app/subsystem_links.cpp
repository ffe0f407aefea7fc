#include "app/subsystem_links.h"

#include "core/error_report.h"
#include "flow/room_hooks.h"
#include "geometry/surfaces/room_surface_entry.h"
#include "render/device_listeners.h"
#include "render/particle_system.h"
#include "render/visual_manager.h"
#include "ui/error_box.h"
#include "ui/input_map.h"
#include "ui/screen_manager.h"
#include "world/dungeon_registry.h"
#include "world/language/room_hook_runner.h"

namespace app {

namespace {

class InterfaceAndWorldListener final : public render::DeviceListener {
 public:
  // Rooms drop their geometry slots: the device's release resets every slot.
  void deviceObjectsReleasing() override { world::gDungeonRegistry().releaseAllRenderData(true); }
  void deviceReady() override {
    if (ui::gScreenManager().interfaceExists()) ui::gScreenManager().relayoutScreens();
    ui::gInputMap().updateCursorCentre();
  }
  void lightingModelChanged() override {
    if (world::DungeonInstance* instance = world::gDungeonRegistry().current()) world::invalidateRoomLights(instance);
  }
};

InterfaceAndWorldListener listener;

}  // namespace

void linkSubsystems() {
  core::setErrorReporter(&ui::errorBoxReporter());
  render::addDeviceListener(&listener);
  render::gVisualManager().setVisualMaker(render::kParticleSystem, &render::makeParticleSystem);
  world::setRoomHookRunner(&flow::runRoomHook);
  geometry::installRoomSurfaceBuilders();
}

void unlinkSubsystems() {
  geometry::removeRoomSurfaceBuilders();
  world::setRoomHookRunner(nullptr);
  render::removeDeviceListener(&listener);
  core::setErrorReporter(nullptr);
}

}  // namespace app
