#pragma once
// The axis-aligned box tests that movement, visibility and room placement
// are decided by. Their comparison rules (inclusive or strict, which face
// wins a tie) are relied on by the rest of the world, so each one states its
// rule. They run for every unit every frame: inline, no allocation.
//
// Rays follow IEEE division: a zero direction component gives infinite slab
// parameters. An origin lying exactly on a face plane of an axis the ray does
// not move along gives 0 / 0; that axis then does not limit the ray (its slab
// is the whole line), so no NaN parameter ever reaches a caller.
#include <cmath>
#include <cstdint>

#include "core/bounding_box.h"
#include "core/math_types.h"
#include "core/ptr_array.h"
#include "core/vector_math.h"

namespace render {
class RendererBase;
}

namespace world {

using core::BoundingBox;
using core::Matrix;
using core::Vector3;

// A box with the extra word several users keep after the six floats.
struct ExtentBox {
  BoundingBox box;
  uint32_t tag;
};
using ExtentBoxList = core::GrowArray<ExtentBox>;

namespace box_detail {

inline float axisOf(const Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }
inline float& axisOf(Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

inline bool intervalsMeet(float aMin, float aMax, float bMin, float bMax) {
  return (bMin <= aMin && aMin <= bMax) || (bMin <= aMax && aMax <= bMax) || (aMin <= bMin && bMin <= aMax) ||
         (aMin <= bMax && bMax <= aMax);
}

// B's interval contains A's min or A's max.
inline bool intervalHoldsEnd(float aMin, float aMax, float bMin, float bMax) {
  return (bMin <= aMin && aMin <= bMax) || (bMin <= aMax && aMax <= bMax);
}

// Entry and exit parameters of one slab, the faces swapped when 1 / d is
// negative (so -0 counts as negative, as its inverse does).
struct Slab {
  float nearT;
  float farT;
  bool negative;
};

inline Slab slabOf(float minFace, float maxFace, float origin, float direction) {
  const bool negative = std::signbit(direction);
  float nearT = ((negative ? maxFace : minFace) - origin) / direction;
  float farT = ((negative ? minFace : maxFace) - origin) / direction;
  // 0 / 0: the ray runs inside the face plane, which the inclusive slab holds.
  if (std::isnan(nearT)) nearT = -INFINITY;
  if (std::isnan(farT)) farT = INFINITY;
  return Slab{nearT, farT, negative};
}

// The far-face parameter alone, for rays that leave a box.
inline float exitOf(float minFace, float maxFace, float origin, float direction, bool& negative) {
  negative = std::signbit(direction);
  const float t = ((negative ? minFace : maxFace) - origin) / direction;
  return std::isnan(t) ? INFINITY : t;
}

}  // namespace box_detail

// On x, on z and (unless ignoreY) on y the intervals meet: every comparison
// inclusive, so boxes that touch overlap.
inline bool boxesOverlap(const BoundingBox& a, const BoundingBox& b, bool ignoreY) {
  using box_detail::intervalsMeet;
  if (!intervalsMeet(a.min.x, a.max.x, b.min.x, b.max.x)) return false;
  if (!intervalsMeet(a.min.z, a.max.z, b.min.z, b.max.z)) return false;
  return ignoreY || intervalsMeet(a.min.y, a.max.y, b.min.y, b.max.y);
}

// Both boxes shrunk by `inset` on every side; on x, z and (unless ignoreY) y,
// B's shrunk interval must hold A's shrunk min or max (inclusive). A B lying
// strictly inside A therefore does not count.
inline bool boxesOverlapInset(const BoundingBox& a, const BoundingBox& b, bool ignoreY, float inset) {
  using box_detail::intervalHoldsEnd;
  if (!intervalHoldsEnd(a.min.x + inset, a.max.x - inset, b.min.x + inset, b.max.x - inset)) return false;
  if (!intervalHoldsEnd(a.min.z + inset, a.max.z - inset, b.min.z + inset, b.max.z - inset)) return false;
  return ignoreY || intervalHoldsEnd(a.min.y + inset, a.max.y - inset, b.min.y + inset, b.max.y - inset);
}

// min <= p <= max on all three axes.
inline bool boxContainsPoint(const BoundingBox& box, const Vector3& p) {
  return box.min.x <= p.x && p.x <= box.max.x && box.min.y <= p.y && p.y <= box.max.y && box.min.z <= p.z &&
         p.z <= box.max.z;
}

// Per axis, below min + margin goes to min + margin, otherwise above
// max - margin goes to max - margin. True when any axis moved.
inline bool clampPointIntoBox(const BoundingBox& box, Vector3& p, const Vector3& margin) {
  bool moved = false;
  for (int i = 0; i < 3; ++i) {
    float& v = box_detail::axisOf(p, i);
    const float lo = box_detail::axisOf(box.min, i) + box_detail::axisOf(margin, i);
    const float hi = box_detail::axisOf(box.max, i) - box_detail::axisOf(margin, i);
    if (v < lo) {
      v = lo;
      moved = true;
    } else if (v > hi) {
      v = hi;
      moved = true;
    }
  }
  return moved;
}

// Per axis p - min below the box, p - max above it, else 0.
inline void boxOutsideOffset(const BoundingBox& box, const Vector3& p, Vector3& out) {
  for (int i = 0; i < 3; ++i) {
    const float v = box_detail::axisOf(p, i);
    const float lo = box_detail::axisOf(box.min, i);
    const float hi = box_detail::axisOf(box.max, i);
    box_detail::axisOf(out, i) = v < lo ? v - lo : (v > hi ? v - hi : 0.0f);
  }
}

// The difference to the nearest face plane, on its axis: of p.x - min x,
// p.x - max x, p.y - min y, ... p.z - max z the smallest square wins, an
// earlier one keeping a tie.
inline void boxNearestFaceOffset(const BoundingBox& box, const Vector3& p, Vector3& out) {
  const float d[6] = {p.x - box.min.x, p.x - box.max.x, p.y - box.min.y,
                      p.y - box.max.y, p.z - box.min.z, p.z - box.max.z};
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (d[i] * d[i] < d[best] * d[best]) best = i;
  }
  out = Vector3{0.0f, 0.0f, 0.0f};
  box_detail::axisOf(out, best / 2) = d[best];
}

// The outside offset for a point outside the box, the nearest-face offset
// for a point inside it.
inline void boxOffsetOfPoint(const BoundingBox& box, const Vector3& p, Vector3& out) {
  if (boxContainsPoint(box, p)) {
    boxNearestFaceOffset(box, p, out);
  } else {
    boxOutsideOffset(box, p, out);
  }
}

// Slab test of the ray o + t d: the running interval is narrowed x, y, z and
// fails as soon as the next axis's interval does not meet it (meeting is
// inclusive); then true when entry < hi and lo < exit.
inline bool rayHitsBox(const BoundingBox& box, const Vector3& d, const Vector3& o, float lo, float hi) {
  using box_detail::slabOf;
  const box_detail::Slab x = slabOf(box.min.x, box.max.x, o.x, d.x);
  float entry = x.nearT;
  float exit = x.farT;
  const box_detail::Slab y = slabOf(box.min.y, box.max.y, o.y, d.y);
  if (entry > y.farT || y.nearT > exit) return false;
  if (y.nearT > entry) entry = y.nearT;
  if (y.farT < exit) exit = y.farT;
  const box_detail::Slab z = slabOf(box.min.z, box.max.z, o.z, d.z);
  if (entry > z.farT || z.nearT > exit) return false;
  if (z.nearT > entry) entry = z.nearT;
  if (z.farT < exit) exit = z.farT;
  return entry < hi && lo < exit;
}

// The same slab test without a range. False when the slabs do not meet or
// the entry lies behind the origin (so from inside the box); else t is the
// entry parameter, the largest of the three near parameters.
inline bool rayEntersBox(const BoundingBox& box, const Vector3& d, const Vector3& o, float& t) {
  using box_detail::slabOf;
  const box_detail::Slab x = slabOf(box.min.x, box.max.x, o.x, d.x);
  float entry = x.nearT;
  float exit = x.farT;
  const box_detail::Slab y = slabOf(box.min.y, box.max.y, o.y, d.y);
  if (entry > y.farT || y.nearT > exit) return false;
  if (y.nearT > entry) entry = y.nearT;
  if (y.farT < exit) exit = y.farT;
  const box_detail::Slab z = slabOf(box.min.z, box.max.z, o.z, d.z);
  if (entry > z.farT || z.nearT > exit) return false;
  if (z.nearT > entry) entry = z.nearT;
  // An entry at -infinity (every axis unbounded) is behind the origin too;
  // one at +infinity lies on an axis the ray never reaches.
  if (!(entry >= 0.0f && entry < INFINITY)) return false;
  t = entry;
  return true;
}

// From a point inside: the parameter of the first far face. x is taken, y
// only when strictly smaller, z only when strictly smaller than the best so
// far. The normal is -1 on the winning axis for a positive direction, +1 for
// a negative one. Always true; t is infinite for a ray without direction.
inline bool rayExitFromBox(const BoundingBox& box, const Vector3& d, const Vector3& o, float& t, Vector3& normal) {
  using box_detail::exitOf;
  bool negative = false;
  float best = exitOf(box.min.x, box.max.x, o.x, d.x, negative);
  normal = Vector3{negative ? 1.0f : -1.0f, 0.0f, 0.0f};
  const float ty = exitOf(box.min.y, box.max.y, o.y, d.y, negative);
  if (ty < best) {
    best = ty;
    normal = Vector3{0.0f, negative ? 1.0f : -1.0f, 0.0f};
  }
  const float tz = exitOf(box.min.z, box.max.z, o.z, d.z, negative);
  if (tz < best) {
    best = tz;
    normal = Vector3{0.0f, 0.0f, negative ? 1.0f : -1.0f};
  }
  t = best;
  return true;
}

// Slab test that also names a face. x gives (-1, 0, 0) for a direction that
// is not negative, else (+1, 0, 0); a later y (then z) near parameter above
// the near one replaces it with the normal (0, -1, 0) (then (0, 0, -1)), a y
// far parameter below the far one replaces it with (0, +1, 0); a z far
// parameter below the far one sets (0, 0, +1) without replacing it. The
// later assignment wins. Fails when the slabs do not meet or the near
// parameter is negative; else t is the near parameter.
inline bool rayHitsBoxWithNormal(const BoundingBox& box, const Vector3& d, const Vector3& o, float& t,
                                 Vector3& normal) {
  using box_detail::slabOf;
  const box_detail::Slab x = slabOf(box.min.x, box.max.x, o.x, d.x);
  float nearT = x.nearT;
  float farT = x.farT;
  Vector3 n{x.negative ? 1.0f : -1.0f, 0.0f, 0.0f};
  const box_detail::Slab y = slabOf(box.min.y, box.max.y, o.y, d.y);
  if (!(nearT <= y.farT && y.nearT <= farT)) return false;
  if (y.nearT > nearT) {
    nearT = y.nearT;
    n = Vector3{0.0f, -1.0f, 0.0f};
  }
  if (y.farT < farT) {
    farT = y.farT;
    n = Vector3{0.0f, 1.0f, 0.0f};
  }
  const box_detail::Slab z = slabOf(box.min.z, box.max.z, o.z, d.z);
  if (!(nearT <= z.farT && z.nearT <= farT)) return false;
  if (z.nearT > nearT) {
    nearT = z.nearT;
    n = Vector3{0.0f, 0.0f, -1.0f};
  }
  if (z.farT < farT) n = Vector3{0.0f, 0.0f, 1.0f};
  if (!(nearT >= 0.0f && nearT < INFINITY)) return false;
  t = nearT;
  normal = n;
  return true;
}

// Shorter movements than this are not swept: the end point is only pushed.
inline constexpr float kSweptMovement = 0.35f;
// Offsets at most this long give no direction.
inline constexpr float kOffsetEpsilon = 0.0001f;

// A moving sphere (start s, end p, radius r.x) against the box; the end
// point is corrected and the normal names the push (zero when none).
// Starting inside, the end point leaves by the nearest face. A movement
// longer than kSweptMovement is first swept, so that a fast sphere does not
// pass through a thin box: the ray from s, moved toward the box by the
// sphere's extent across the movement, stops the end point at 0 < t <= 1.
// Then an end point within the radius of the box is pushed out to it.
inline bool pushSphereOutOfBox(const BoundingBox& box, Vector3& p, const Vector3& s, const Vector3& r,
                               Vector3& normal) {
  normal = Vector3{0.0f, 0.0f, 0.0f};
  if (boxContainsPoint(box, s)) {
    Vector3 o;
    boxNearestFaceOffset(box, p, o);
    const float len = core::vectorLength(o);
    if (len > kOffsetEpsilon) normal = Vector3{-o.x / len, -o.y / len, -o.z / len};
    const float push = r.x - len;
    p = Vector3{p.x + normal.x * push, p.y + normal.y * push, p.z + normal.z * push};
    return true;
  }
  bool hit = false;
  const Vector3 d{p.x - s.x, p.y - s.y, p.z - s.z};
  const float moved = core::vectorLength(d);
  if (moved > kSweptMovement) {
    const Vector3 unitD{d.x / moved, d.y / moved, d.z / moved};
    Vector3 side;
    boxOutsideOffset(box, p, side);
    const float along = side.x * unitD.x + side.y * unitD.y + side.z * unitD.z;
    side = Vector3{side.x - along * unitD.x, side.y - along * unitD.y, side.z - along * unitD.z};
    const float sideLen = core::vectorLength(side);
    Vector3 origin = s;
    if (sideLen > kOffsetEpsilon) {
      origin = Vector3{s.x - side.x / sideLen * r.x, s.y - side.y / sideLen * r.y, s.z - side.z / sideLen * r.z};
    }
    float t = 0.0f;
    Vector3 faceNormal;
    if (rayHitsBoxWithNormal(box, d, origin, t, faceNormal) && t > 0.0f && t <= 1.0f) {
      p = Vector3{s.x + d.x * t, s.y + d.y * t, s.z + d.z * t};
      hit = true;
    }
  }
  Vector3 o;
  boxOutsideOffset(box, p, o);
  const float len = core::vectorLength(o);
  if (len > kOffsetEpsilon) normal = Vector3{o.x / len, o.y / len, o.z / len};
  const float push = r.x - len;
  if (push > 0.0f) {
    p = Vector3{p.x + normal.x * push, p.y + normal.y * push, p.z + normal.z * push};
    return true;
  }
  return hit;
}

// Keeps a point inside the box shrunk by the margin: on x and z at both
// sides, on y at the floor only. A coordinate v past a limit L becomes
// 1.2 L - 0.2 v (a small bounce back in). Each corrected axis sets the
// normal (into the box), so the last one corrected, in the order x, y, z,
// gives it; zero when nothing moved.
inline bool bounceInsideBox(const BoundingBox& box, Vector3& p, const Vector3& margin, Vector3& normal) {
  normal = Vector3{0.0f, 0.0f, 0.0f};
  bool moved = false;
  for (int i = 0; i < 3; ++i) {
    float& v = box_detail::axisOf(p, i);
    const float lo = box_detail::axisOf(box.min, i) + box_detail::axisOf(margin, i);
    const float hi = box_detail::axisOf(box.max, i) - box_detail::axisOf(margin, i);
    if (v < lo) {
      v = 1.2f * lo - 0.2f * v;
      normal = Vector3{0.0f, 0.0f, 0.0f};
      box_detail::axisOf(normal, i) = 1.0f;
      moved = true;
    } else if (i != 1 && v > hi) {
      v = 1.2f * hi - 0.2f * v;
      normal = Vector3{0.0f, 0.0f, 0.0f};
      box_detail::axisOf(normal, i) = -1.0f;
      moved = true;
    }
  }
  return moved;
}

// ---- boxes in a frame of their own (matrix: box frame to world) ----

// The ray carried into the box's frame by the inverse of the matrix (a
// rotation with one uniform scale and a translation), tested there with
// rayEntersBox, the hit point carried back.
bool rayHitsOrientedBox(const BoundingBox& box, const Matrix& matrix, const Vector3& direction, const Vector3& origin,
                        Vector3& outPoint);
// The same with rayHitsBoxWithNormal; the normal is carried back as a direction.
bool rayHitsOrientedBoxWithNormal(const BoundingBox& box, const Vector3& direction, const Vector3& origin,
                                  const Matrix& matrix, Vector3& outPoint, Vector3& outNormal);
// pushSphereOutOfBox in the box's frame: start and end carried in, each
// radius scaled by the length of the matching axis of the inverse matrix; the
// end point and the normalised normal carried back.
bool sweepBoxAgainstOrientedBox(const BoundingBox& box, Vector3& end, const Vector3& start, const Vector3& radii,
                                const Matrix& matrix, Vector3& outNormal);

// The axis-aligned box around the eight corners, each transformed with the
// divide by w (a core helper, shared with the renderer's models).
using core::transformBox;
// transformBox on every entry; the words stay.
void transformBoxList(ExtentBoxList& list, const Matrix& matrix);

// The box's edges through the renderer's drawBox with the identity matrix
// (a debugging aid); false without a renderer.
bool drawBoundingBox(const BoundingBox& box, const float colour[4], float flag);
bool drawBoundingBox(render::RendererBase* renderer, const BoundingBox& box, const float colour[4], float flag);

// One set bit of the word, as its value: 0 for none, the word itself for one
// bit (no draw), otherwise the k-th set bit from the lowest with k drawn by
// randomUnsigned(0, bits - 1) on the terrain channel.
uint32_t pickRandomBit(uint32_t flags);

}  // namespace world
