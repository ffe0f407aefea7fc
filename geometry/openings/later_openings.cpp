/*
 * Returns success without touching the writer, so a caller carries on with the opening left open;
 * one flag keeps the log to a single line until it is reset.
 */
#include "geometry/openings/later_openings.h"

#include "core/log.h"

namespace geometry {

namespace {

bool skipped(bool& logged, const char16_t* kind) {
  if (!logged) {
    logged = true;
    core::gLog().logWrite(u"%s openings are not built yet: left open", kind);
  }
  return true;
}

bool gOgiveLogged = false;

}  // namespace

bool buildOgiveOpening(world::Room&, world::WallOpening&, const core::Matrix&, const core::Vector3&, float,
                       render::VertexBatchWriter&) {
  return skipped(gOgiveLogged, u"Ogive");
}

void resetLaterOpeningLog() { gOgiveLogged = false; }

}  // namespace geometry
