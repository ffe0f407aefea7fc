// render's globals as a fresh process has them.
#include "render/debug_draw.h"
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
});
}  // namespace
