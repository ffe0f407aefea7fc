/*
 * Cuts a fixture's openings into the walls of a room and reports the geometry each one added.
 * buildFixtureOpenings opens one set of trim batches and one wall batch for the whole list, and
 * for each opening works out a placement from its wall and slot, fills a WallOpening and has
 * buildOpening write into the batches. Counts taken before and after give that opening's share.
 * squareArchProfile supplies the trim cross-section through a global source that is set only
 * during the build, and openingReportsJson writes the reports as text.
 */
#include "tools/geomview/fixture_openings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/random_channels.h"
#include "geometry/openings/opening_dispatch.h"
#include "geometry/openings/opening_frame.h"
#include "geometry/surfaces/surface_batch.h"
#include "platform/system/utf8.h"
#include "render/prop_model_registry.h"
#include "tests/geometry/support/mesh_check.h"

namespace geomview {

namespace {

using core::Vector3;

// Each kind is a single bit. An unknown word gives 0, which the builder refuses, while "unset" is
// a kind of its own with value 1. The match is exact, so case matters.
int32_t topKind(const std::string& word) {
  static const struct {
    const char* word;
    int32_t kind;
  } kKinds[] = {{"unset", 1},   {"flat", 2},   {"lintel", 4},  {"bevel", 8},
                {"barrel", 16}, {"ogive", 32}, {"tunnel", 64}, {"crenel", 128}};
  for (const auto& k : kKinds) {
    if (word == k.word) return k.kind;
  }
  return 0;
}

// The arch family's square cross-section of a trim's height, depth and width.
bool squareArchProfile(const world::Room& room, uint32_t placement, geometry::TrimProfile& out) {
  // Placements count from 1, hence the -1 when indexing the room's trims.
  if (placement < world::kTrimArchVertical || placement > world::kTrimArchThreshold) return false;
  const world::RoomTrim& trim = room.plan.trims[placement - 1];
  // fmax turns a negative or NaN depth or width into 0. The height test below is written as a
  // negation so that a NaN height is refused too.
  const float h = trim.sizes[0], d = std::fmax(trim.sizes[1], 0.0f), w = std::fmax(trim.sizes[2], 0.0f);
  if (!(h > 1.1920929e-7f)) return false;
  const float a = 0.5f * w;
  // With h = 1, d = 0.1 and w = 0.2, a is 0.1 and the outline runs (-0.1, 0), (-0.1, -0.1), (0,
  // -0.2), (0.1, -0.2), (0.2, -0.1), (0.21, 0.9), (0.11, 1), (0, 1).
  const Vector3 points[8] = {{-d, 0, 0},    {-d, a - w, 0},        {a - d, -w, 0},        {w - a, -w, 0},
                             {w, a - w, 0}, {w + 0.01f, h - a, 0}, {w - a + 0.01f, h, 0}, {0, h, 0}};
  const Vector3 normals[8] = {{-1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, -1, 0},
                              {1, 0, 0},  {1, 0, 0},  {0, 1, 0},  {0, 1, 0}};
  float running[8] = {0.0f};
  for (int k = 1; k < 8; ++k) {
    running[k] = running[k - 1] + std::hypot(points[k].x - points[k - 1].x, points[k].y - points[k - 1].y);
  }
  out.count = 8;
  for (int k = 0; k < 8; ++k) {
    out.points[k] = points[k];
    out.normals[k] = normals[k];
    // Turns the distance along the outline into a fraction from 0 at the first point to 1 at the
    // last. With h = 0.2 and no depth or width, the sixth point lies at about 0.2 of 0.21, or
    // 0.95.
    out.lengths[k] = running[7] > 0.0f ? running[k] / running[7] : 0.0f;
  }
  return true;
}

}  // namespace

// Returns the rows without enclosing brackets, and an empty string for no reports.
std::string openingReportsJson(const std::vector<OpeningReport>& reports) {
  std::string out;
  char text[512];
  for (size_t i = 0; i < reports.size(); ++i) {
    const OpeningReport& r = reports[i];
    // The object is left open after "bounds"; the branch below writes the value and the closing
    // brace.
    std::snprintf(text, sizeof text,
                  "%s    {\"wall\": %d, \"slot\": %d, \"kind\": \"%s\", \"result\": %s, \"vertices\": %u, "
                  "\"triangles\": %u, \"trims\": {\"archvertical\": [%u, %u], \"archhorizontal\": [%u, %u], "
                  "\"archthreshold\": [%u, %u]}, \"terrainDraws\": %lld, \"bounds\": ",
                  i ? ",\n" : "\n", r.wall, r.slot, r.kind.c_str(), r.result ? "true" : "false", r.vertices,
                  r.triangles, r.trims[0][0], r.trims[0][1], r.trims[1][0], r.trims[1][1], r.trims[2][0], r.trims[2][1],
                  static_cast<long long>(r.terrainDraws));
    out += text;
    if (r.hasBounds) {
      std::snprintf(text, sizeof text, "{\"min\": [%.6g, %.6g, %.6g], \"max\": [%.6g, %.6g, %.6g]}}", r.min[0],
                    r.min[1], r.min[2], r.max[0], r.max[1], r.max[2]);
      out += text;
    } else {
      out += "null}";
    }
  }
  return out;
}

bool buildFixtureOpenings(world::Room& room, const std::vector<geometry_testing::FixtureOpening>& openings,
                          std::vector<OpeningReport>* reports) {
  if (openings.empty()) return true;
  // Set before the batches open and cleared after the inner block, so the source stays in place
  // until both batches have been destroyed.
  geometry::setTrimProfileSource(&squareArchProfile);
  bool ok = true;
  {
    geometry::TrimBatches trims(room);
    geometry::SurfaceBatch wall(room, geometry::kSurfaceMain, room.drawRanges[world::kWallRange], true);
    ok = trims.allOpen() && wall.isOpen();
    for (const geometry_testing::FixtureOpening& f : openings) {
      // The first failure ends the loop, so later openings get neither geometry nor a report. A
      // bad wall number or an unknown top stops before the report is made, leaving only the
      // message.
      if (!ok) break;
      if (f.wall >= static_cast<int32_t>(room.wallSegments.count)) {
        std::fprintf(stderr, "geomview: no wall %d for an opening\n", f.wall);
        ok = false;
        break;
      }
      const world::WallSegment& segment = room.wallSegments.items[f.wall];
      const Vector3 x = segment.direction;
      // A wall running along (1, 0, 0) gives (0, 0, 1), and one along (0, 0, 1) gives (-1, 0, 0).
      const Vector3 z{-x.z, 0.0f, x.x};  // x across up: away from the room
      // The distance from the wall's start to this panel: slot 2 with panels 1.5 wide starts at 3.
      const float along = static_cast<float>(f.slot) * segment.panelWidth;
      const bool crenel = f.top == "crenel";
      // A crenel stands on top of the room's box; the other kinds start at the foot of the wall.
      const float baseY = crenel ? room.plan.box.max.y : segment.start.y;
      const Vector3 origin{segment.start.x + along * x.x, baseY, segment.start.z + along * x.z};
      // The rows are the wall direction, up, the outward direction and the panel's corner, so the
      // opening is built in its own space and moved into the room by this matrix.
      const core::Matrix placement{{{x.x, x.y, x.z, 0.0f},
                                    {0.0f, 1.0f, 0.0f, 0.0f},
                                    {z.x, z.y, z.z, 0.0f},
                                    {origin.x, origin.y, origin.z, 1.0f}}};
      const Vector3 span{x.x * segment.panelWidth, 0.0f, x.z * segment.panelWidth};

      world::WallOpening opening;
      opening.openingTopKind = topKind(f.top);
      if (opening.openingTopKind == 0) {
        std::fprintf(stderr, "geomview: unknown opening top %s\n", f.top.c_str());
        ok = false;
        break;
      }
      opening.openingStyle = static_cast<int32_t>(f.style);
      opening.archWidth = f.width;
      opening.archHeight = f.height;
      opening.archDepth = f.depth;
      opening.sill = f.sill;
      opening.openBack = f.through ? 1 : 0;
      // A tessellation of zero or less still gives one row and one column.
      opening.faceRows = static_cast<uint32_t>(std::max(room.plan.panelHeightTess, 1));
      opening.faceColumns = static_cast<uint32_t>(std::max(room.plan.panelWidthTess, 1));
      opening.pieceLength = segment.panelWidth;
      opening.pieceHeight = segment.panelHeight;
      const bool last = f.slot + 1 >= segment.panelCount;
      // Bit 4 is always set, bit 1 marks the first panel and bit 2 the last. On a wall of three
      // panels the slots give 5, 4 and 6; a wall with a single panel gives 7.
      opening.closedEdges = 4u | (f.slot == 0 ? 1u : 0u) | (last ? 2u : 0u);
      for (int k = 0; k < 3; ++k) {
        for (int s = 0; s < 4; ++s) opening.trims[k].sizes[s] = f.trims[k][s];
      }
      if (!f.model.empty()) {
        const std::u16string name = platform::utf8ToUtf16(f.model);
        const int32_t model = render::findOrAddPropModel(name.c_str());
        (crenel ? opening.crenellationModel : opening.panelModel) = model;
      }
      render::VertexBatchWriter& out = wall.writer();
      const uint32_t trimPlaces[3] = {world::kTrimArchVertical, world::kTrimArchHorizontal, world::kTrimArchThreshold};
      // The batches are shared by all openings, so the counts so far are kept and subtracted
      // later. A placement without a batch stays at zero.
      uint32_t trimBefore[3][2] = {};
      for (int k = 0; k < 3; ++k) {
        if (const render::VertexBatchWriter* t = room.trimBatches[trimPlaces[k] - 1]) {
          trimBefore[k][0] = t->pendingVertices, trimBefore[k][1] = t->pendingIndices;
        }
      }
      const uint32_t firstVertex = out.pendingVertices, firstIndex = out.pendingIndices;
      const uint32_t state = core::gRandomChannels().randomChannelState(core::kRandomTerrain);
      // Overwriting ok loses nothing, as the loop gets here only while it is true.
      ok = geometry::buildOpening(room, opening, placement, span, along, out);
      if (reports) {
        OpeningReport r;
        r.wall = f.wall, r.slot = f.slot, r.kind = f.top, r.result = ok;
        r.vertices = out.pendingVertices - firstVertex;
        r.triangles = (out.pendingIndices - firstIndex) / 3;
        for (int k = 0; k < 3; ++k) {
          if (const render::VertexBatchWriter* t = room.trimBatches[trimPlaces[k] - 1]) {
            r.trims[k][0] = t->pendingVertices - trimBefore[k][0];
            r.trims[k][1] = (t->pendingIndices - trimBefore[k][1]) / 3;
          }
        }
        r.terrainDraws = geometry_testing::terrainDrawsBetween(
            state, core::gRandomChannels().randomChannelState(core::kRandomTerrain));
        // Bounds cover the vertices this opening added to the wall batch, not its trims. With no
        // vertices or no write pointer, hasBounds stays false and the JSON says null.
        for (uint32_t v = firstVertex; v < out.pendingVertices && out.vertexWrite; ++v) {
          const float p[3] = {out.vertexWrite[v].x, out.vertexWrite[v].y, out.vertexWrite[v].z};
          for (int a = 0; a < 3; ++a) {
            r.min[a] = r.hasBounds ? std::min(r.min[a], p[a]) : p[a];
            r.max[a] = r.hasBounds ? std::max(r.max[a], p[a]) : p[a];
          }
          r.hasBounds = true;
        }
        // A failed opening is reported too, with result false, before the loop stops.
        reports->push_back(r);
      }
      if (!ok) std::fprintf(stderr, "geomview: the opening on wall %d slot %d failed\n", f.wall, f.slot);
    }
    // commit comes first in the expression so that it runs even after an opening has failed.
    ok = wall.commit() && ok;
  }
  geometry::setTrimProfileSource(nullptr);
  return ok;
}

}  // namespace geomview
