/*
 * Covers the top of a wall with flat quads, one slot at a time from the wall's start. along and
 * out turn distances into points on the floor plan, and quad writes them at the wall's height and
 * moves base on by four vertices. The indices start from the writer's pending vertex count, so
 * caps can follow other geometry in the same batch.
 */
#include "geometry/walls/wall_caps.h"

#include <cmath>

#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "world/rooms/room_openings.h"

namespace geometry {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

struct Point {
  float x, z;
};

Point along(const world::WallSegment& s, float distance) {
  return {s.start.x + distance * s.direction.x, s.start.z + distance * s.direction.z};
}
Point out(const Point& p, const world::WallSegment& s, float t) {
  return {p.x + t * s.outwardNormal.x, p.z + t * s.outwardNormal.z};
}

// Back edge first, at v 0; the front edge at v across.
bool quad(render::VertexBatchWriter& writer, uint32_t& base, float h, const Point& f0, const Point& f1, const Point& b0,
          const Point& b1, float u0, float u1, float v1) {
  if (!writer.appendVertex(b0.x, h, b0.z, 0.0f, 1.0f, 0.0f, kWhite, u0, 0.0f) ||
      !writer.appendVertex(b1.x, h, b1.z, 0.0f, 1.0f, 0.0f, kWhite, u1, 0.0f) ||
      !writer.appendVertex(f0.x, h, f0.z, 0.0f, 1.0f, 0.0f, kWhite, u0, v1) ||
      !writer.appendVertex(f1.x, h, f1.z, 0.0f, 1.0f, 0.0f, kWhite, u1, v1)) {
    return false;
  }
  const uint32_t b = base;
  // Two triangles, b0 b1 f0 and f0 b1 f1, share the diagonal and wind the same way.
  for (uint32_t i : {b, b + 1, b + 2, b + 2, b + 1, b + 3}) {
    if (!writer.appendIndex(static_cast<uint16_t>(i))) return false;
  }
  base += 4;
  return true;
}

}  // namespace

void buildWallCaps(world::Room& room, const world::WallSegment& segment, render::VertexBatchWriter& writer) {
  if (room.plan.wallCapTexture == render::kNoTexture) return;
  render::TextureRecord* texture = render::gTextureManager().textureAt(room.plan.wallCapTexture);
  if (!texture) return;
  const float um = render::textureUMeters(texture);
  const float vm = render::textureVMeters(texture);
  uint32_t base = writer.pendingVertexCount();

  const float w = segment.panelWidth, t = segment.thickness, h = segment.height;
  const float v1 = t / vm;
  const int32_t n = segment.panelCount;
  for (int32_t k = 0; k < n; ++k) {
    // A full-size opening leaves its slot open to the sky.
    const world::WallOpening* o = world::findRoomOpening(room, segment.index, k, 0);
    // Both sizes must match the slot almost exactly; an opening slightly smaller still gets its
    // cap.
    if (o && std::fabs(o->archWidth - w) <= kEpsilon && std::fabs(o->archHeight - segment.panelHeight) <= kEpsilon) {
      continue;
    }
    // Distances run from the wall's start, not the slot's, so u carries on unbroken from one quad
    // to the next.
    const float d0 = static_cast<float>(k) * w, d1 = static_cast<float>(k + 1) * w;
    const Point f0 = along(segment, d0), f1 = along(segment, d1);
    if (!quad(writer, base, h, f0, f1, out(f0, segment, t), out(f1, segment, t), d0 / um, d1 / um, v1)) return;
  }
  // The end of the wall, as long as the wall is thick.
  const float dn = static_cast<float>(n) * w;
  // With 4 slots of 2 and a thickness of 0.3, this quad runs from 8 to 8.3.
  const Point f0 = along(segment, dn), f1 = along(segment, dn + t);
  quad(writer, base, h, f0, f1, out(f0, segment, t), out(f1, segment, t), dn / um, (dn + t) / um, v1);
}

}  // namespace geometry
