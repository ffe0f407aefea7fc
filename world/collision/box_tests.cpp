/*
 * Tests rays and moving spheres against boxes that have a frame of their own by carrying the input
 * into that frame, running the axis-aligned test there and carrying the result back to the world.
 * Smaller helpers transform box lists, draw a box and pick a random bit.
 */
#include "world/collision/box_tests.h"

#include "core/matrix_math.h"
#include "core/random_channels.h"
#include "core/text_helpers.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/renderer_base.h"

namespace world {

namespace {

namespace dx = platform::d3dx;

dx::Vector3 toDx(const Vector3& v) { return dx::Vector3{v.x, v.y, v.z}; }
Vector3 fromDx(const dx::Vector3& v) { return Vector3{v.x, v.y, v.z}; }

dx::Matrix toDx(const Matrix& m) {
  dx::Matrix out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) out.m[r][c] = m.m[r][c];
  }
  return out;
}

Vector3 transformCoord(const Vector3& v, const dx::Matrix& m) {
  const dx::Vector3 in = toDx(v);
  dx::Vector3 out;
  dx::vec3TransformCoord(&out, &in, &m);
  return fromDx(out);
}

// For directions: the translation is left out, so their length changes only with the matrix's
// scale.
Vector3 transformNormal(const Vector3& v, const dx::Matrix& m) {
  const dx::Vector3 in = toDx(v);
  dx::Vector3 out;
  dx::vec3TransformNormal(&out, &in, &m);
  return fromDx(out);
}

dx::Matrix rigidInverse(const Matrix& m) {
  Matrix inverse;
  core::invertScaledRigidMatrix(inverse, m);
  return toDx(inverse);
}

}  // namespace

bool rayHitsOrientedBox(const BoundingBox& box, const Matrix& matrix, const Vector3& direction, const Vector3& origin,
                        Vector3& outPoint) {
  const dx::Matrix inverse = rigidInverse(matrix);
  const Vector3 o = transformCoord(origin, inverse);
  // Not normalised, so t counts in lengths of the given direction in either frame. With a box of
  // -1..1 moved to x = 10, origin 0 and direction (1, 0, 0), the local origin is x = -10, t is 9
  // and the local hit x = -1 returns as x = 9.
  const Vector3 d = transformNormal(direction, inverse);
  float t = 0.0f;
  if (!rayEntersBox(box, d, o, t)) return false;
  outPoint = transformCoord(Vector3{o.x + d.x * t, o.y + d.y * t, o.z + d.z * t}, toDx(matrix));
  return true;
}

bool rayHitsOrientedBoxWithNormal(const BoundingBox& box, const Vector3& direction, const Vector3& origin,
                                  const Matrix& matrix, Vector3& outPoint, Vector3& outNormal) {
  const dx::Matrix inverse = rigidInverse(matrix);
  const Vector3 o = transformCoord(origin, inverse);
  const Vector3 d = transformNormal(direction, inverse);
  float t = 0.0f;
  Vector3 n;
  if (!rayHitsBoxWithNormal(box, d, o, t, n)) return false;
  const dx::Matrix forward = toDx(matrix);
  outPoint = transformCoord(Vector3{o.x + d.x * t, o.y + d.y * t, o.z + d.z * t}, forward);
  // Not normalised: a matrix with scale 2 gives a normal of length 2.
  outNormal = transformNormal(n, forward);
  return true;
}

bool sweepBoxAgainstOrientedBox(const BoundingBox& box, Vector3& end, const Vector3& start, const Vector3& radii,
                                const Matrix& matrix, Vector3& outNormal) {
  const dx::Matrix inverse = rigidInverse(matrix);
  const Vector3 s = transformCoord(start, inverse);
  Vector3 p = transformCoord(end, inverse);
  auto rowLength = [&](int row) {
    const dx::Vector3 axis{inverse.m[row][0], inverse.m[row][1], inverse.m[row][2]};
    return dx::vec3Length(&axis);
  };
  // With a matrix of scale 2 the inverse's rows have length 0.5, so a world radius of 0.5 becomes
  // 0.25 in the box's frame.
  const Vector3 r{radii.x * rowLength(0), radii.y * rowLength(1), radii.z * rowLength(2)};
  Vector3 n;
  const bool pushed = pushSphereOutOfBox(box, p, s, r, n);
  const dx::Matrix forward = toDx(matrix);
  // Written back whether or not there was a push, so the return value, not a changed end point,
  // tells the caller of one.
  end = transformCoord(p, forward);
  const dx::Vector3 worldNormal = toDx(transformNormal(n, forward));
  dx::Vector3 unit;
  dx::vec3Normalize(&unit, &worldNormal);
  outNormal = fromDx(unit);
  return pushed;
}

void transformBoxList(ExtentBoxList& list, const Matrix& matrix) {
  for (uint32_t i = 0; i < list.count; ++i) transformBox(list.items[i].box, matrix);
}

bool drawBoundingBox(const BoundingBox& box, const float colour[4], float flag) {
  return drawBoundingBox(render::gRenderer, box, colour, flag);
}

bool drawBoundingBox(render::RendererBase* renderer, const BoundingBox& box, const float colour[4], float flag) {
  if (!renderer) return false;
  // Identity, since the corners are taken as world coordinates.
  const Matrix identity = core::identityMatrix();
  const float minCorner[3] = {box.min.x, box.min.y, box.min.z};
  const float maxCorner[3] = {box.max.x, box.max.y, box.max.z};
  return renderer->drawBox(minCorner, maxCorner, colour, &identity.m[0][0], flag);
}

uint32_t pickRandomBit(uint32_t flags) {
  const uint32_t bits = core::countBits(flags);
  if (bits < 2) return flags;
  uint32_t k = core::gRandomChannels().randomUnsigned(core::kRandomTerrain, 0, bits - 1);
  // Each set bit passed over uses up one of k: for flags 22 (bits 2, 4 and 16) and k = 1, bit 2
  // lowers k to 0 and 4 is returned. Shifting out the top bit leaves zero, which ends the loop.
  for (uint32_t bit = 1; bit != 0; bit <<= 1) {
    if (!(flags & bit)) continue;
    if (k == 0) return bit;
    --k;
  }
  return 0;  // k beyond the count: randomUnsigned keeps to its bounds
}

}  // namespace world
