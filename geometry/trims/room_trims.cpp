/*
 * Turns each trim's sizes, profile bits and placement into a polyline with normals and a 0 to 1
 * length parameter, and manages the geometry batch the trim is meshed into. setupRoomShapes fills
 * the profiles; allocateRoomShapeMeshes locks a batch for each trim with height and leaves its
 * writer in the room's slot; meshRoomShapes records the counts, commits and empties the slots.
 * Placement ties these together: slot placement - 1 and surface kind placement + 3 must agree
 * between locking and committing.
 */
#include "geometry/trims/room_trims.h"

#include <algorithm>
#include <cmath>

#include "render/renderer_base.h"
#include "render/vertex_batch_writer.h"
#include "world/rooms/room_surface_support.h"

namespace geometry {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
// The wall family's diagonal is written to four places; the others compute theirs.
constexpr float kWallDiagonal = 0.7071f;
const float kDiagonal = static_cast<float>(std::sqrt(2.0) * 0.5);

struct P2 {
  float x, y;
};

// Points beyond kTrimProfilePoints are dropped. A count of 0 returns before the arrays are read,
// so null is allowed there; only pointCount changes and the old points stay behind it.
uint32_t store(world::RoomTrim& trim, const P2* points, const P2* normals, uint32_t count) {
  count = std::min(count, world::kTrimProfilePoints);
  for (uint32_t i = 0; i < count; ++i) {
    trim.points[i][0] = points[i].x;
    trim.points[i][1] = points[i].y;
    trim.points[i][2] = 0.0f;
    trim.normals[i][0] = normals[i].x;
    trim.normals[i][1] = normals[i].y;
    trim.normals[i][2] = 0.0f;
  }
  trim.pointCount = count;
  if (count == 0) return 0;
  float total = 0.0f;
  trim.lengths[0] = 0.0f;
  for (uint32_t i = 1; i < count; ++i) {
    const float dx = points[i].x - points[i - 1].x;
    const float dy = points[i].y - points[i - 1].y;
    total += std::sqrt(dx * dx + dy * dy);
    trim.lengths[i] = total;
  }
  for (uint32_t i = 1; i < count; ++i) trim.lengths[i] = total > 0.0f ? trim.lengths[i] / total : 0.0f;
  // Pins the end to exactly 1 despite rounding, even when all points coincide. Segments of 1, 1
  // and 2 give 0, 0.25, 0.5, 1.
  trim.lengths[count - 1] = 1.0f;
  return count;
}

// The shared N makes a profile with unequal numbers of points and normals fail to compile.
template <size_t N>
uint32_t store(world::RoomTrim& trim, const P2 (&points)[N], const P2 (&normals)[N]) {
  return store(trim, points, normals, static_cast<uint32_t>(N));
}

// Sections start and end on the wall at x = 0 and run from -H to H. The bits are tested in order,
// so the first match wins when several are set.
uint32_t wallProfile(world::RoomTrim& trim) {
  const float H = trim.sizes[0] / 2.0f;
  const float d = trim.sizes[1];
  const uint32_t f = trim.profile;
  const float k = kWallDiagonal;
  auto square = [&] {
    // The bevel takes half the depth: d = 0.1 and H = 0.2 put its lower corners at (0.05, -0.2)
    // and (0.1, -0.15). Normals are equal along each flat face and change across the bevel.
    const float c = d / 2.0f;
    const P2 p[] = {{0, -H}, {d - c, -H}, {d, c - H}, {d, H - c}, {d - c, H}, {0, H}};
    const P2 n[] = {{0, -1}, {0, -1}, {1, 0}, {1, 0}, {0, 1}, {0, 1}};
    return store(trim, p, n);
  };
  if (f & (kTrimProfileNone | kTrimProfileSquare)) return square();
  if (f & kTrimProfileSlope) {
    const float c = 0.2f * d;
    const P2 p[] = {{0, -H}, {c, -H}, {2 * c, c - H}, {d, H - c}, {d - c, H}, {0, H}};
    const P2 n[] = {{0, -1}, {0, -1}, {0.866f, -0.5f}, {0.866f, -0.5f}, {0, 1}, {0, 1}};
    return store(trim, p, n);
  }
  if (f & kTrimProfileRound) {
    P2 p[5], n[5];
    for (int i = 0; i < 5; ++i) {
      // Five angles from -90 to 90 degrees in steps of 45. The points are stretched to a half
      // ellipse while the normals stay those of a circle, so the two match exactly only when d
      // equals H.
      const float a = static_cast<float>(i) * 0.7853982f - 1.5707964f;
      n[i] = {std::cos(a), std::sin(a)};
      p[i] = {d * n[i].x, H * n[i].y};
    }
    return store(trim, p, n);
  }
  if (f & kTrimProfileSmooth) {
    const P2 p[] = {{0, -H}, {0, H}};
    const P2 n[] = {{1, 0}, {1, 0}};
    return store(trim, p, n);
  }
  if (f & kTrimProfileDiamond) {
    const float q = d / 4.0f;
    const P2 p[] = {{0, -H}, {q, -H}, {d, -q}, {d, q}, {q, H}, {0, H}};
    const P2 n[] = {{0, -1}, {k, -k}, {k, -k}, {k, k}, {k, k}, {0, 1}};
    return store(trim, p, n);
  }
  if (f & kTrimProfileGable) return square();  // the wall family has no gable of its own
  return store(trim, nullptr, nullptr, 0);
}

// The section wraps a corner at the origin, from (-d, 0) on one face round to (0, h) on the other,
// standing out by about w. Only the diamond uses l.
uint32_t archProfile(world::RoomTrim& trim) {
  const float h = trim.sizes[0], d = trim.sizes[1], w = trim.sizes[2];
  const float l = std::max(trim.sizes[3], 0.2f * w);
  const float r = kDiagonal;
  const uint32_t f = trim.profile;
  if (f & (kTrimProfileNone | kTrimProfileSquare)) {
    const float a = w / 2.0f;
    const P2 p[] = {{-d, 0},    {-d, a - w},        {a - d, -w},        {w - a, -w},
                    {w, a - w}, {w + 0.01f, h - a}, {w - a + 0.01f, h}, {0, h}};
    const P2 n[] = {{-1, 0}, {-1, 0}, {0, -1}, {0, -1}, {1, 0}, {1, 0}, {0, 1}, {0, 1}};
    return store(trim, p, n);
  }
  if (f & kTrimProfileSlope) {
    const float a = w / 2.0f;
    // The sloped face runs d across and h up, so its 45-degree normals are exact when d equals h.
    const P2 p[] = {{-d, 0},    {-d, a - w},        {a - d, -w},        {w - d, -w},
                    {w, h - w}, {w + 0.01f, h - a}, {w - a + 0.01f, h}, {0, h}};
    const P2 n[] = {{-1, 0}, {-1, 0}, {0, -1}, {r, -r}, {r, -r}, {1, 0}, {0, 1}, {0, 1}};
    return store(trim, p, n);
  }
  if (f & kTrimProfileRound) {
    // The outer curve is a quarter ellipse about (-b, a) with half-axes b + w and a + w, sampled
    // at its ends and at 45 degrees.
    const float a = (h - w) / 2.0f, b = (d - w) / 2.0f;
    const P2 p[] = {{-d, 0}, {-r * d, -r * w}, {-b, -w}, {(b + w) * r - b, a - (a + w) * r},
                    {w, a},  {r * w, r * h},   {0, h}};
    const P2 n[] = {{-1, 0}, {-r, -r}, {0, -1}, {r, -r}, {1, 0}, {r, r}, {0, 1}};
    return store(trim, p, n);
  }
  if (f & kTrimProfileDiamond) {
    const float e = d / 2.0f, g = h / 2.0f, m = l / 2.0f;
    // k is how far the two flats of length l stand out: h = d = 1 and l = 0.1 give 0.2 - 0.05 =
    // 0.15. The floor of 0.01 keeps it positive when l is large.
    const float k = std::max(0.2f * (g + e) - m, 0.01f);
    const P2 p[] = {{-d, 0}, {-e - m, -k}, {m - e, -k}, {k, g - m}, {k, g + m}, {0, h}};
    const P2 n[] = {{-r, -r}, {-r, -r}, {r, -r}, {r, -r}, {r, r}, {r, r}};
    return store(trim, p, n);
  }
  if (f & kTrimProfileGable) {
    const float q = w / 4.0f;
    // Perpendicular to the face across the corner, leaving aside its 0.01 shift: w = 0.4, h = 0.5,
    // d = 0.4 give (0.4, -0.3), normalised to (0.8, -0.6).
    float nx = h - q, ny = q - d;
    const float len = std::sqrt(nx * nx + ny * ny);
    if (len > 0.0f) nx /= len, ny /= len;
    const P2 p[] = {{-d, 0}, {q - d, 0}, {-0.01f, h - q}, {0, h}};
    const P2 n[] = {{0, -1}, {nx, ny}, {nx, ny}, {1, 0}};
    return store(trim, p, n);
  }
  // "smooth" alone has no arch profile.
  return store(trim, nullptr, nullptr, 0);
}

// Here sizes[0] is the half width, since x runs from -h to h, unlike the wall family, which halves
// it first.
uint32_t vaultProfile(world::RoomTrim& trim) {
  const float h = trim.sizes[0];
  const float given = trim.sizes[1];
  // An unset depth (-1) gives no bevel rather than a negative one.
  const float e = std::max(given, 0.0f) / 2.0f, f4 = std::max(given, 0.0f) / 4.0f;
  const float r = kDiagonal;
  const uint32_t f = trim.profile;
  if (f & (kTrimProfileNone | kTrimProfileSquare | kTrimProfileSlope)) {
    // A missing depth becomes about two thirds of h: h = 0.3 gives 0.2.
    const float d = given < kEpsilon ? 0.66666f * h : given;
    const float c = 0.2f * d;
    const P2 p[] = {{-h, 0}, {-h, c - d}, {c - h, -d}, {h - c, -d}, {h, c - d}, {h, 0}};
    const P2 n[] = {{-1, 0}, {-1, 0}, {0, -1}, {0, -1}, {1, 0}, {1, 0}};
    return store(trim, p, n);
  }
  if (f & (kTrimProfileRound | kTrimProfileSmooth)) {
    // Seven directions 45 degrees apart, leaving the top quarter open. The radius is h and the
    // given depth is not used.
    const P2 n[] = {{-r, r}, {-1, 0}, {-r, -r}, {0, -1}, {r, -r}, {1, 0}, {r, r}};
    P2 p[7];
    for (int i = 0; i < 7; ++i) p[i] = {h * n[i].x, h * n[i].y};
    return store(trim, p, n);
  }
  if (f & kTrimProfileDiamond) {
    const float d = given < kEpsilon ? h : given;
    // Without a given depth, e and f4 are 0 and the points pair up into a four-cornered rhombus
    // that starts and ends at (0, h).
    const P2 p[] = {{-f4, d}, {-h, f4}, {-h, -f4}, {-e, -d}, {e, -d}, {h, -f4}, {h, f4}, {f4, d}};
    const P2 n[] = {{-r, r}, {-r, r}, {-r, -r}, {-r, -r}, {r, -r}, {r, -r}, {r, r}, {r, r}};
    return store(trim, p, n);
  }
  if (f & kTrimProfileGable) {
    const float d = given < kEpsilon ? 0.66666f * h : given;
    const float c = 0.2f * d;
    const P2 p[] = {{-h, 0}, {-h, c - d}, {f4 - h, -d}, {-c, -d - h}, {c, -d - h}, {h - f4, -d}, {h, c - d}, {h, 0}};
    const P2 n[] = {{-1, 0}, {-1, 0}, {-r, -r}, {-r, -r}, {r, -r}, {r, -r}, {1, 0}, {1, 0}};
    return store(trim, p, n);
  }
  return store(trim, nullptr, nullptr, 0);
}

// Placements count from 1; 0 would wrap to a huge index.
world::RoomTrim& trimAt(world::Room& room, uint32_t placement) { return room.plan.trims[placement - 1]; }

bool inUse(const world::RoomTrim& trim) { return trim.sizes[0] > kEpsilon; }

}  // namespace

uint32_t buildTrimProfile(world::RoomTrim& trim) {
  if (!(trim.sizes[0] >= kEpsilon)) return store(trim, nullptr, nullptr, 0);
  switch (trim.placement) {
    case world::kTrimWallTop:
    case world::kTrimWallBase: return wallProfile(trim);
    case world::kTrimArchVertical:
    case world::kTrimArchHorizontal:
    case world::kTrimArchThreshold: return archProfile(trim);
    case world::kTrimVault: return vaultProfile(trim);
    default: return store(trim, nullptr, nullptr, 0);
  }
}

bool setupRoomShapes(world::Room& room) {
  static constexpr uint32_t kOrder[] = {world::kTrimWallBase,     world::kTrimWallTop,       world::kTrimArchHorizontal,
                                        world::kTrimArchVertical, world::kTrimArchThreshold, world::kTrimVault};
  for (uint32_t placement : kOrder) {
    world::RoomTrim& trim = trimAt(room, placement);
    // Must come first, because buildTrimProfile picks the family by placement.
    trim.placement = placement;
    buildTrimProfile(trim);
  }
  return true;
}

bool allocateRoomShapeMeshes(world::Room& room) {
  static constexpr uint32_t kOrder[] = {world::kTrimVault,    world::kTrimArchHorizontal, world::kTrimArchVertical,
                                        world::kTrimWallBase, world::kTrimWallTop,        world::kTrimArchThreshold};
  bool allOpen = true;
  // Taken before any lock, which needs renderCacheId. Without it each trim in use fails, but a
  // room with none still returns true.
  const bool haveSlot = world::acquireRoomRenderCache(room);
  for (uint32_t placement : kOrder) {
    world::RoomTrim& trim = trimAt(room, placement);
    render::VertexBatchWriter*& slot = room.trimBatches[placement - 1];
    // A writer left from an earlier build is committed before its slot is reused.
    if (slot && render::gRenderer) render::gRenderer->commitGeometryBatch(placement + 3, slot, room.id());
    slot = nullptr;
    // Cleared before the in-use test, so a trim switched off loses its old range.
    trim.meshRange = world::DrawRange{};
    if (!inUse(trim)) continue;
    render::VertexBatchWriter* writer =
        haveSlot && render::gRenderer
            ? render::gRenderer->lockGeometryBatch(placement + 3, room.renderCacheId, static_cast<uint32_t>(room.id()))
            : nullptr;
    if (!writer) {
      allOpen = false;
      continue;
    }
    slot = writer;
    trim.meshRange.firstVertex = static_cast<int32_t>(writer->vertexBaseOf());
    trim.meshRange.firstIndex = static_cast<int32_t>(writer->indexBaseOf());
  }
  return allOpen;
}

bool beginRoomShapeMeshes(world::Room&) { return true; }

bool commitTrimMesh(world::RoomTrim& trim, uint32_t surfaceKind, render::VertexBatchWriter* writer, int32_t roomId) {
  if (!writer) return true;
  // The counts are read while the writer is still open, before the commit hands it back.
  trim.meshRange.vertexCount = static_cast<int32_t>(writer->pendingVertexCount());
  trim.meshRange.triangleCount = static_cast<int32_t>(writer->pendingIndexCount() / 3);
  if (trim.meshRange.vertexCount < 1) trim.meshRange = world::DrawRange{};
  if (render::gRenderer) render::gRenderer->commitGeometryBatch(surfaceKind, writer, static_cast<uint32_t>(roomId));
  return true;
}

bool meshRoomShapes(world::Room& room) {
  for (uint32_t placement = world::kTrimWallTop; placement <= world::kTrimVault; ++placement) {
    render::VertexBatchWriter*& slot = room.trimBatches[placement - 1];
    if (!slot) continue;
    render::VertexBatchWriter* writer = slot;
    // Emptied before the commit, so a second call finds nothing to close.
    slot = nullptr;
    commitTrimMesh(trimAt(room, placement), placement + 3, writer, room.id());
  }
  return true;
}

}  // namespace geometry
