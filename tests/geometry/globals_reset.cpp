// geometry's globals as a fresh process has them.
#include "geometry/decor/decor_mesh_cache.h"
#include "geometry/openings/opening_dispatch.h"
#include "geometry/openings/opening_frame.h"
#include "geometry/surfaces/surface_dispatch.h"
#include "geometry/walls/masonry.h"
#include "tests/support/headless_world.h"

namespace {
// During static initialisation this object takes a callback that resets the surface builders,
// decor mesh cache and masonry reports, and sets the opening builder and trim source to null.
const testing_support::GlobalReset reset([] {
  geometry::resetSurfaceBuilders();
  geometry::clearDecorMeshCache();
  geometry::setOpeningBuilder(nullptr);
  geometry::resetMasonryReports();
  geometry::setTrimProfileSource(nullptr);
});
}  // namespace
