/*
 * Builds the meshes of square, cross-shaped, octagonal and round columns and of a flat rug, and
 * records their box and counts in the visual. Each builder sets the box, then asks the mesh cache:
 * a shared mesh only needs its counts copied, while a new one is locked, filled, unlocked and
 * given back if filling failed. The three flat-sided columns differ only in outline, capacity and
 * shading flags and share one loft; the round one revolves a profile and the rug writes its two
 * triangles directly. Random draws come from the terrain channel, so their order affects whatever
 * draws from it next.
 */
#include "geometry/decor/decor_builders.h"

#include <cmath>

#include "core/colour.h"
#include "core/random_channels.h"
#include "geometry/decor/decor_mesh_cache.h"
#include "geometry/decor/pillar_visual.h"
#include "geometry/mesh/point_row.h"
#include "geometry/mesh/profile_loft.h"
#include "geometry/mesh/tapered_loft.h"
#include "render/renderer_base.h"
#include "render/texture_atlas.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "render/vertex_batch_writer.h"

namespace geometry {

namespace {

constexpr uint32_t kTerrain = core::kRandomTerrain;
constexpr float kTintSpread = 0.1f;
constexpr float kShrink = 0.9f;
constexpr uint32_t kLoftSteps = 5;
constexpr uint32_t kRimShading = 0x1000000C;         // point normals, rows A and B darkened
constexpr uint32_t kRimAndSeamShading = 0x1000000F;  // also the first and last entries
constexpr uint32_t kRoundSteps = 16;
constexpr uint32_t kOutlineEntries = 32;

// A closed cross-section in the x-y plane. The final point repeats the position of the first so
// that the surface closes, and last is that point's index, not the number of points.
struct Outline {
  core::Vector3 points[kOutlineEntries];
  core::Vector3 normals[kOutlineEntries];
  uint32_t last = 0;
};

// A repeat of no length reads as one metre rather than dividing by zero.
float repeatMeters(float meters) { return meters <= core::kFloatTolerance ? 1.0f : meters; }

// Only the width has a lower bound. The finite test is needed because an infinite width would pass
// that bound, and the height and sizeC have none.
bool sizesSound(const PillarVisual& v) {
  return std::isfinite(v.sizeA) && std::isfinite(v.sizeB) && std::isfinite(v.sizeC) && v.sizeA >= kMinColumnWidth;
}

float repeatsAround(float length, float uMeters) { return std::fmax(1.0f, std::floor(length / uMeters + 0.5f)); }

// Takes half extents and centres the box on the origin.
void setBox(PillarVisual& v, float x, float y, float z) {
  v.localBox.min[0] = -x, v.localBox.min[1] = -y, v.localBox.min[2] = -z;
  v.localBox.max[0] = x, v.localBox.max[1] = y, v.localBox.max[2] = z;
  v.localBox.tag = 0;
}

// True when the visual now holds a mesh: shared (counts taken, nothing to
// write) or new (shared false). Any mesh held before is given back first, so
// a retried build holds one reference.
bool askCache(PillarVisual& v, const uint32_t capacity[2], bool& shared) {
  if (v.meshId != -1) releaseDecorMesh(&v.meshId);
  // The tint and the dirt cell are not among the arguments, so a visual that shares a mesh shows
  // the colours it was first built with.
  shared = acquireDecorMesh(&v.meshId, capacity[0], capacity[1], v.sizeA, v.sizeB, v.sizeC, v.style, v.texture);
  if (shared) {
    uint32_t vertices = 0, indices = 0;
    render::gRenderer->meshCounts(v.meshId, &vertices, &indices);
    v.vertexCount = static_cast<int32_t>(vertices);
    v.triangleCount = static_cast<int32_t>(indices / 3);
    v.firstIndex = 0;
    return true;
  }
  // A negative id after a miss means no mesh could be made, and the builder gives up.
  return v.meshId >= 0;
}

// A new mesh that cannot be filled is given back: no record keeps it.
void dropNewMesh(PillarVisual& v) {
  releaseDecorMesh(&v.meshId);
  v.vertexCount = v.firstIndex = v.triangleCount = -1;
}

// On failure the mesh has already been given back, so callers only need to return false.
render::VertexBatchWriter* lockNewMesh(PillarVisual& v, uint32_t vertexCapacity) {
  render::VertexBatchWriter* w = render::gRenderer->lockMesh(0, v.meshId, vertexCapacity, true, 0);
  if (!w) {
    dropNewMesh(v);
    return nullptr;
  }
  v.firstIndex = static_cast<int32_t>(w->indexBaseOf());
  return w;
}

bool finishNewMesh(PillarVisual& v, render::VertexBatchWriter* w, bool filled) {
  // The counts are read while the writer is still held. A failed fill also unlocks first, and
  // dropNewMesh then resets the counts to -1.
  v.vertexCount = static_cast<int32_t>(w->pendingVertexCount());
  v.triangleCount = static_cast<int32_t>(w->pendingIndexCount() / 3);
  render::gRenderer->unlockMesh(w);
  if (!filled) dropNewMesh(v);
  return filled;
}

void setPoint(Outline& o, uint32_t k, float x, float y, float nx, float ny) {
  o.points[k] = {x, y, 0.0f};
  o.normals[k] = {nx, ny, 0.0f};
}

void squareOutline(float width, Outline& o) {
  // Each face has two points with the same normal, and the short edge between faces cuts the
  // corner by c. Width 1 puts the first point at (-0.5, 0.48).
  const float a = width * 0.5f, c = 0.02f;
  setPoint(o, 0, -a, a - c, -1, 0);
  setPoint(o, 1, -a, -a + c, -1, 0);
  setPoint(o, 2, -a + c, -a, 0, -1);
  setPoint(o, 3, a - c, -a, 0, -1);
  setPoint(o, 4, a, -a + c, 1, 0);
  setPoint(o, 5, a, a - c, 1, 0);
  setPoint(o, 6, a - c, a, 0, 1);
  setPoint(o, 7, -a + c, a, 0, 1);
  setPoint(o, 8, -a, a - c, -1, 0);
  o.last = 8;
}

// The arms point to +x, +y, -x, -y; outer corners chamfered, inner corners
// listed twice (once per face) so that they stay sharp.
void crossOutline(float width, Outline& o) {
  // The arms are half as wide as the whole: width 1 gives arms from -0.25 to 0.25 that reach out
  // to 0.5.
  const float a = width * 0.25f, r = width * 0.5f, c = 0.015f;
  setPoint(o, 0, a, -a, 0, -1);
  setPoint(o, 1, r - c, -a, 0, -1);
  setPoint(o, 2, r, -a + c, 1, 0);
  setPoint(o, 3, r, a - c, 1, 0);
  setPoint(o, 4, r - c, a, 0, 1);
  setPoint(o, 5, a, a, 0, 1);
  setPoint(o, 6, a, a, 1, 0);
  setPoint(o, 7, a, r - c, 1, 0);
  setPoint(o, 8, a - c, r, 0, 1);
  setPoint(o, 9, -a + c, r, 0, 1);
  setPoint(o, 10, -a, r - c, -1, 0);
  setPoint(o, 11, -a, a, -1, 0);
  setPoint(o, 12, -a, a, 0, 1);
  setPoint(o, 13, -r + c, a, 0, 1);
  setPoint(o, 14, -r, a - c, -1, 0);
  setPoint(o, 15, -r, -a + c, -1, 0);
  setPoint(o, 16, -r + c, -a, 0, -1);
  setPoint(o, 17, -a, -a, 0, -1);
  setPoint(o, 18, -a, -a, -1, 0);
  setPoint(o, 19, -a, -r + c, -1, 0);
  setPoint(o, 20, -a + c, -r, 0, -1);
  setPoint(o, 21, a - c, -r, 0, -1);
  setPoint(o, 22, a, -r + c, 1, 0);
  setPoint(o, 23, a, -a, 1, 0);
  o.last = 23;
}

// The prisms: tint, texture, dirt cell (drawn on a cache hit too), then
// the cache, then one reversed loft between the top and bottom rows.
bool buildPrism(PillarVisual& v, const Outline& outline, const uint32_t capacity[2], uint32_t flags) {
  // Refused before the first draw, so unsound sizes leave the random channel untouched.
  if (!sizesSound(v)) return false;
  core::Color4 tint{};
  // Drawn before the cache is asked, so the channel advances equally whether the mesh is shared or
  // new.
  core::gRandomChannels().randomColourTint(kTerrain, kTintSpread, &tint.r);
  render::TextureRecord* record = render::textureAt(v.texture);
  if (!record) return false;
  render::TexCoord dirt[4];
  render::randomDirtCell(record, dirt[0], dirt[1], dirt[2], dirt[3], kTerrain);
  const float halfA = v.sizeA * 0.5f, halfB = v.sizeB * 0.5f;
  setBox(v, halfA, halfB, halfA);
  bool shared = false;
  if (!askCache(v, capacity, shared)) return false;
  if (shared) return true;
  render::VertexBatchWriter* w = lockNewMesh(v, capacity[0]);
  if (!w) return false;

  const uint32_t n = outline.last;
  // Distance walked along the outline up to each point. Points listed twice add nothing, so the
  // texture runs on unbroken across a sharp inner corner.
  float along[kOutlineEntries] = {};
  for (uint32_t k = 1; k <= n; ++k) {
    const float dx = outline.points[k].x - outline.points[k - 1].x;
    const float dy = outline.points[k].y - outline.points[k - 1].y;
    along[k] = along[k - 1] + std::sqrt(dx * dx + dy * dy);
  }
  const float length = along[n];
  const float uMeters = repeatMeters(render::textureUMeters(record));
  const float vMeters = repeatMeters(render::textureVMeters(record));
  const float repeats = repeatsAround(length, uMeters);
  // Not rounded, as there is no seam from top to bottom: a height of 3 with 2 metres per repeat
  // ends at 1.5.
  const float vEnd = v.sizeB / vMeters;

  PointRowBuffer top, bottom;
  for (uint32_t i = 0; i <= n; ++i) {
    const uint32_t k = n - i;  // the outline runs backwards
    const float s = along[k] / length;
    const core::Vector3& p = outline.points[k];
    const core::Vector3& q = outline.normals[k];
    // The outline's y becomes the mesh's z, and the column stands along y.
    top.points[i] = {kShrink * p.x, halfB, kShrink * p.y};
    bottom.points[i] = {kShrink * p.x, -halfB, kShrink * p.y};
    top.normals[i] = bottom.normals[i] = {q.x, 0.0f, q.y};
    top.texCoords0[i] = {repeats * s, 0.0f, 0.0f};
    bottom.texCoords0[i] = {repeats * s, vEnd, 0.0f};
    // The second set of coordinates covers 0 to 1 once around and once down, whatever the repeats
    // of the first.
    top.texCoords1[i] = {s, 0.0f, 0.0f};
    bottom.texCoords1[i] = {s, 1.0f, 0.0f};
    top.colours[i] = bottom.colours[i] = tint;
  }
  const bool filled = loftProfilesReversed(top.row(n), bottom.row(n), flags, 0.0f, kLoftSteps, *w);
  return finishNewMesh(v, w, filled);
}

}  // namespace

// Writes 2n + 1 entries, two per face and a copy of the first, so both arrays must have that room.
// n must be at least 3 and r well above zero, since r is a divisor and feeds the arcsine.
void polygonProfile(uint32_t n, float r, core::Vector3* points, core::Vector3* normals) {
  const float inverse = 1.0f / static_cast<float>(n);
  const float step = 6.2831855f * inverse;
  const float h = 3.1415927f * inverse;
  // r reaches to the middle of a face, so the corners lie further out: eight sides with r 0.5 give
  // a radius of about 0.541.
  const float radius = r / std::cos(h);
  // Turns each corner point back by the angle whose sine times the radius is 0.005, so every sharp
  // corner becomes a narrow edge.
  const float delta = std::asin(0.005f * std::cos(h) / r);
  for (uint32_t k = 0; k < n; ++k) {
    const float t = static_cast<float>(k) * step;
    const float a0 = t - h + delta, a1 = t + h - delta;
    points[2 * k] = {radius * std::cos(a0), radius * std::sin(a0), 0.0f};
    points[2 * k + 1] = {radius * std::cos(a1), radius * std::sin(a1), 0.0f};
    normals[2 * k] = normals[2 * k + 1] = {std::cos(t), std::sin(t), 0.0f};
  }
  points[2 * n] = points[0];
  normals[2 * n] = normals[0];
}

bool buildSquareColumn(PillarVisual& v) {
  Outline o;
  squareOutline(v.sizeA, o);
  return buildPrism(v, o, kSquareColumnCapacity, kRimShading);
}

bool buildCrossColumn(PillarVisual& v) {
  Outline o;
  crossOutline(v.sizeA, o);
  return buildPrism(v, o, kCrossColumnCapacity, kRimAndSeamShading);
}

bool buildOctagonalColumn(PillarVisual& v) {
  Outline o;
  // Skipped for unsound sizes because the profile divides by the width; buildPrism then refuses
  // them before it reads the empty outline.
  if (sizesSound(v)) polygonProfile(8, v.sizeA * 0.5f, o.points, o.normals);
  o.last = 16;
  return buildPrism(v, o, kOctagonalColumnCapacity, kRimShading);
}

bool buildRoundColumn(PillarVisual& v) {
  if (!sizesSound(v)) return false;
  const float halfA = v.sizeA * 0.5f, halfB = v.sizeB * 0.5f;
  setBox(v, halfA, halfB, halfA);
  bool shared = false;
  if (!askCache(v, kRoundColumnCapacity, shared)) return false;
  if (shared) return true;
  render::VertexBatchWriter* w = lockNewMesh(v, kRoundColumnCapacity[0]);
  if (!w) return false;
  // The mesh is already locked here, so a missing texture must leave through finishNewMesh, which
  // unlocks it and gives it back.
  render::TextureRecord* record = render::textureAt(v.texture);
  if (!record) return finishNewMesh(v, w, false);
  const float uMeters = repeatMeters(render::textureUMeters(record));
  const float vMeters = repeatMeters(render::textureVMeters(record));
  render::TexCoord c0, c1, c2, c3;
  // Unlike the flat-sided columns, this draws only when a new mesh is written; a shared one takes
  // nothing from the channel.
  render::randomDirtCell(record, c0, c1, c2, c3, kTerrain);
  const float uStart = c0.u, uEnd = c3.u, vStart = c0.v, vEnd = c3.v;

  PointRowBuffer profile;
  // Listed from bottom to top, with sizeC shifting them all: height 2 and sizeC 0 give -1, -0.7,
  // 0.7 and 1. The shares below are the matching distances from the top, so 0.7 lies at 0.15 of
  // the height.
  const float heights[4] = {v.sizeC - halfB, v.sizeC - 0.35f * v.sizeB, v.sizeC + 0.35f * v.sizeB, v.sizeC + halfB};
  const float vShares[4] = {1.0f, 0.85f, 0.15f, 0.0f};
  const float dirtV[4] = {vEnd, 0.85f * vEnd, 0.15f * vEnd, vStart};
  const float repeats = repeatsAround(6.2831855f * halfA, uMeters);
  const float vRepeats = v.sizeB / vMeters;
  for (uint32_t i = 0; i < 4; ++i) {
    // In the profile x is the height along the axis and y the distance from it; the turn about the
    // y axis makes the round surface.
    profile.points[i] = {heights[i], halfA, 0.0f};
    profile.normals[i] = {0.0f, 1.0f, 0.0f};
    profile.texCoords0[i] = {i == 0 ? 0.0f : repeats, vRepeats * vShares[i], 0.0f};
    profile.texCoords1[i] = {i == 0 ? uEnd : uStart, dirtV[i], 0.0f};
    profile.colours[i] = {1.0f, 1.0f, 1.0f, 1.0f};
  }
  const bool filled = revolveProfile(profile.row(3), 0.0f, 6.2831855f, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
                                     {0.0f, 0.0f, 1.0f}, kRoundSteps, *w);
  return finishNewMesh(v, w, filled);
}

bool buildRug(PillarVisual& v) {
  // Looked up first because the rug takes its size from the texture, not from the visual's sizes;
  // without one it fails before any draw.
  render::TextureRecord* record = render::textureAt(v.texture);
  if (!record) return false;
  float tint[4];
  core::gRandomChannels().randomColourTint(kTerrain, kTintSpread, tint);
  const uint32_t colour = core::packColour(tint[0], tint[1], tint[2], tint[3]);
  const float hu = repeatMeters(render::textureUMeters(record)) * 0.5f;
  const float hv = repeatMeters(render::textureVMeters(record)) * 0.5f;
  // The rug is flat at height 0, but its box gets some thickness. A texture of 2 by 3 metres gives
  // half extents of 1 in x and 1.5 in z.
  setBox(v, hu, 0.125f, hv);
  bool shared = false;
  if (!askCache(v, kRugCapacity, shared)) return false;
  if (shared) return true;
  render::VertexBatchWriter* w = lockNewMesh(v, kRugCapacity[0]);
  if (!w) return false;
  // Four corners and two triangles sharing c1 and c2; u runs along -z, v along +x.
  const float up[3] = {0.0f, 1.0f, 0.0f};
  // The chain stops at the first vertex that does not fit, and filled then keeps the indices from
  // being written as well.
  bool filled =
      w->appendVertex(-hu, 0.0f, hv, up, colour, 0.0f, 0.0f) && w->appendVertex(hu, 0.0f, hv, up, colour, 0.0f, 1.0f) &&
      w->appendVertex(-hu, 0.0f, -hv, up, colour, 1.0f, 0.0f) && w->appendVertex(hu, 0.0f, -hv, up, colour, 1.0f, 1.0f);
  // Both triangles turn the same way and face up, matching the normal.
  for (uint16_t index : {0, 1, 2, 2, 1, 3}) filled = filled && w->appendIndex(index);
  return finishNewMesh(v, w, filled);
}

}  // namespace geometry
