// render's globals as a fresh process has them.
#include "render/d3d9_renderer.h"
#include "render/debug_draw.h"
#include "render/room_geometry.h"
#include "render/device_listeners.h"
#include "render/glare_definitions.h"
#include "render/renderer_base.h"
#include "render/window_queries.h"
#include "tests/support/headless_world.h"

namespace {
const testing_support::GlobalReset reset([] {
  render::installWindowQueries(nullptr);
  render::removeAllDeviceListeners();
  render::clearDebugDrawList();
  render::freeGlareLibrary();
  render::gRenderer = nullptr;
  render::gMeshIdCounter = 0;
  render::installRoomRenderDataReleaser(nullptr);
});
}  // namespace
