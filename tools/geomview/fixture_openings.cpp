#include "tools/geomview/fixture_openings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "geometry/openings/opening_dispatch.h"
#include "geometry/openings/opening_frame.h"
#include "geometry/surfaces/surface_batch.h"
#include "platform/system/utf8.h"
#include "render/prop_model_registry.h"

namespace geomview {

namespace {

using core::Vector3;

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
  if (placement < world::kTrimArchVertical || placement > world::kTrimArchThreshold) return false;
  const world::RoomTrim& trim = room.plan.trims[placement - 1];
  const float h = trim.sizes[0], d = std::fmax(trim.sizes[1], 0.0f), w = std::fmax(trim.sizes[2], 0.0f);
  if (!(h > 1.1920929e-7f)) return false;
  const float a = 0.5f * w;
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
    out.lengths[k] = running[7] > 0.0f ? running[k] / running[7] : 0.0f;
  }
  return true;
}

}  // namespace

bool buildFixtureOpenings(world::Room& room, const std::vector<geometry_testing::FixtureOpening>& openings) {
  if (openings.empty()) return true;
  geometry::setTrimProfileSource(&squareArchProfile);
  bool ok = true;
  {
    geometry::TrimBatches trims(room);
    geometry::SurfaceBatch wall(room, geometry::kSurfaceMain, room.drawRanges[world::kWallRange], true);
    ok = trims.allOpen() && wall.isOpen();
    for (const geometry_testing::FixtureOpening& f : openings) {
      if (!ok) break;
      if (f.wall >= static_cast<int32_t>(room.wallSegments.count)) {
        std::fprintf(stderr, "geomview: no wall %d for an opening\n", f.wall);
        ok = false;
        break;
      }
      const world::WallSegment& segment = room.wallSegments.items[f.wall];
      const Vector3 x = segment.direction;
      const Vector3 z{-x.z, 0.0f, x.x};  // x across up: away from the room
      const float along = static_cast<float>(f.slot) * segment.panelWidth;
      const Vector3 origin{segment.start.x + along * x.x, segment.start.y, segment.start.z + along * x.z};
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
      opening.faceRows = static_cast<uint32_t>(std::max(room.plan.panelHeightTess, 1));
      opening.faceColumns = static_cast<uint32_t>(std::max(room.plan.panelWidthTess, 1));
      opening.pieceLength = segment.panelWidth;
      opening.pieceHeight = segment.panelHeight;
      const bool last = f.slot + 1 >= segment.panelCount;
      opening.closedEdges = 4u | (f.slot == 0 ? 1u : 0u) | (last ? 2u : 0u);
      for (int k = 0; k < 3; ++k) {
        for (int s = 0; s < 4; ++s) opening.trims[k].sizes[s] = f.trims[k][s];
      }
      if (!f.model.empty()) {
        const std::u16string name = platform::utf8ToUtf16(f.model);
        opening.panelModel = render::findOrAddPropModel(name.c_str());
      }
      ok = geometry::buildOpening(room, opening, placement, span, along, wall.writer());
      if (!ok) std::fprintf(stderr, "geomview: the opening on wall %d slot %d failed\n", f.wall, f.slot);
    }
    ok = wall.commit() && ok;
  }
  geometry::setTrimProfileSource(nullptr);
  return ok;
}

}  // namespace geomview
