// render's globals as a fresh process has them.
#include <memory>

#include "platform/gdi/fake_glyph_source.h"
#include "render/d3d9_renderer.h"
#include "render/debug_draw.h"
#include "render/device_listeners.h"
#include "render/font_cache.h"
#include "render/glare_definitions.h"
#include "render/light_set.h"
#include "render/model.h"
#include "render/model_system.h"
#include "render/particle_pool.h"
#include "render/renderer_base.h"
#include "render/room_geometry.h"
#include "render/visual_attachments.h"
#include "render/window_queries.h"
#include "tests/support/headless_world.h"

namespace {
// Tests draw text with the fake glyph source, so layouts never depend on
// the machine's fonts.
std::unique_ptr<platform::gdi::FakeGlyphSource> gGlyphs;

// A namespace-scope object, so constructing it at program start hands this function over without a
// call from any test.
const testing_support::GlobalReset reset([] {
  // Fonts go first, while the glyph source they may have been made from still exists; the next
  // line destroys it.
  render::gFontCache().releaseFonts();
  gGlyphs = std::make_unique<platform::gdi::FakeGlyphSource>();
  // Passes a plain pointer while gGlyphs keeps ownership, so the source lives until the next
  // reset.
  platform::gdi::installGlyphSource(gGlyphs.get());
  render::installWindowQueries(nullptr);
  render::removeAllDeviceListeners();
  render::clearDebugDrawList();
  render::freeGlareLibrary();
  render::releaseInterfaceLight();
  render::gParticlePool().clearParticlePool();
  // Clears only the pointer; the renderer itself is not deleted here.
  render::gRenderer = nullptr;
  render::gMeshIdCounter = 0;
  render::installRoomRenderDataReleaser(nullptr);
  render::gAnimationSystem().setModelMaker(nullptr);
  render::installAttachedUnitDrawer(nullptr);
  render::releaseSharedGrannyPose();
  // The skinned model test expects exactly 3 after loading its three-bone arm, so no earlier count
  // may remain.
  render::gAnimationSystem().largestBoneCount = 0;
});
}  // namespace
