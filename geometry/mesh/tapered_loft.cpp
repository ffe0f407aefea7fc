/*
 * Two kinds of surface are built here, each by one shared routine behind thin wrappers. The taper
 * joins two rows like a loft but gives each further entry one segment less, so the grid narrows by
 * a vertex per entry. The revolve turns a single profile row about an axis, one ring of vertices
 * per entry. Both append every vertex first, then check room for the exact number of indices and
 * append the triangles, whose numbering depends on the vertex order.
 */
#include "geometry/mesh/tapered_loft.h"

#include <algorithm>
#include <cmath>

#include "core/colour.h"
#include "geometry/mesh/profile_loft.h"

namespace geometry {

namespace {

using core::Color4;
using core::Vector3;

bool roomForIndices(const render::VertexBatchWriter& writer, uint64_t count) {
  return writer.indexWrite != nullptr &&
         uint64_t{writer.indexBase} + writer.pendingIndices + count <= uint64_t{writer.indexCapacity};
}

// The cast keeps 16 bits, so vertex numbers in the open batch must stay below 65536.
void appendTriangle(render::VertexBatchWriter& writer, uint32_t a, uint32_t b, uint32_t c) {
  writer.appendIndex(static_cast<uint16_t>(a));
  writer.appendIndex(static_cast<uint16_t>(b));
  writer.appendIndex(static_cast<uint16_t>(c));
}

float distance(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

Color4 tinted(const Color4& c, const Color4& tint) {
  return Color4{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
}

// Names the texture coordinate that runs around the sweep; the other one comes from the profile
// entry.
enum class Sweep { kU, kV };

// A profile point is read as x along the axis and y outwards from it; its z is ignored. The row
// needs a point, a normal and a texture coordinate per entry, and one colour.
bool revolve(Sweep sweep, bool rims, const PointRow& row, float a0, float a1, const Vector3& centre,
             const Vector3& axis, const Vector3& radial, uint32_t steps, render::VertexBatchWriter& writer) {
  if (steps == 0) return true;
  // The angle tables and the working rows hold 64 entries.
  steps = std::min(steps, kRevolveMaxSteps);
  // Entries beyond the limit are left out, and the last one kept then counts as the rim.
  const uint32_t last = std::min(row.last, kRevolveMaxSteps);
  // radial x axis, the direction the profile reaches after a quarter turn. The sweep is a true
  // circle only when axis is of unit length and at right angles to radial.
  const Vector3 third{radial.y * axis.z - radial.z * axis.y, radial.z * axis.x - radial.x * axis.z,
                      radial.x * axis.y - radial.y * axis.x};
  float cosines[kRevolveMaxSteps + 1];
  float sines[kRevolveMaxSteps + 1];
  const float sweepAngle = a1 - a0;
  for (uint32_t k = 0; k <= steps; ++k) {
    const float t = a0 + static_cast<float>(k) * sweepAngle / static_cast<float>(steps);
    cosines[k] = std::cos(t);
    sines[k] = std::sin(t);
  }
  // For a full turn in either direction the last angle reuses the first one's values. The sine of
  // a rounded 2 pi is not exactly zero, so without this the two ends of the ring would miss each
  // other by a hair. The end vertices remain separate, each with its own texture coordinate.
  if (std::fabs(std::fabs(sweepAngle) - 6.2831855f) < 0.001f) {
    cosines[steps] = cosines[0];
    sines[steps] = sines[0];
  }
  const TexCoord3& t0 = row.texCoords0[0];
  const TexCoord3& t1 = row.texCoords0[1];
  // The difference between entries 0 and 1 is spread over the whole sweep, so two texture
  // coordinates are needed even if the row has one point. From u = 0 to u = 2 in 8 steps the rate
  // is 0.25.
  const float rate =
      sweep == Sweep::kU ? (t1.u - t0.u) / static_cast<float>(steps) : (t1.v - t0.v) / static_cast<float>(steps);
  const uint32_t base = writer.pendingVertices;
  const Color4& plain = row.colours[0];
  Color4 rim;
  core::scaleColor4(rim, plain, kLoftShade);
  const uint32_t plainColour = core::colourToArgb(plain);
  const uint32_t rimColour = core::colourToArgb(rim);

  for (uint32_t i = 0; i <= last; ++i) {
    const Vector3& q = row.points[i];
    const Vector3& qn = row.normals[i];
    const uint32_t colour = (rims && (i == 0 || i == last)) ? rimColour : plainColour;
    for (uint32_t k = 0; k <= steps; ++k) {
      const Vector3 r{cosines[k] * radial.x + sines[k] * third.x, cosines[k] * radial.y + sines[k] * third.y,
                      cosines[k] * radial.z + sines[k] * third.z};
      // For q = (2, 3), axis (0, 1, 0) and radial (1, 0, 0), angle 0 gives centre + (3, 2, 0). The
      // normal goes through the same frame without the centre, because it is a direction.
      const Vector3 p{centre.x + q.x * axis.x + q.y * r.x, centre.y + q.x * axis.y + q.y * r.y,
                      centre.z + q.x * axis.z + q.y * r.z};
      const Vector3 n{qn.x * axis.x + qn.y * r.x, qn.x * axis.y + qn.y * r.y, qn.x * axis.z + qn.y * r.z};
      const float kf = static_cast<float>(k);
      const bool ok = sweep == Sweep::kU
                          ? writer.appendVertex(&p.x, &n.x, colour, t0.u + kf * rate, row.texCoords0[i].v, 0.0f, 0.0f)
                          : writer.appendVertex(&p.x, &n.x, colour, row.texCoords0[i].u, t0.v + kf * rate);
      if (!ok) return false;
    }
  }

  if (!roomForIndices(writer, uint64_t{last} * steps * 6)) return false;
  for (uint32_t i = 0; i < last; ++i) {
    for (uint32_t k = 0; k < steps; ++k) {
      const uint32_t a = base + i * (steps + 1) + k;
      const uint32_t b = a + 1;
      const uint32_t c = a + steps + 1;
      const uint32_t d = c + 1;
      // Every ring holds steps + 1 vertices, so the stride is constant and all cells are cut along
      // a-d.
      appendTriangle(writer, a, d, b);
      appendTriangle(writer, a, c, d);
    }
  }
  return true;
}

// u along a strip: the distance times the rate of entry 0, or twice the distance.
enum class TaperU { kRate, kTwiceDistance };

// Entry i has steps - i segments. With steps = 4 and last = 2 the entries hold 5, 4 and 3
// vertices, 12 in all.
bool taper(const PointRow& rowA, const PointRow& rowB, const TaperLoftParams& params, TaperU uMode, uint32_t steps,
           render::VertexBatchWriter& writer) {
  const uint32_t last = rowA.last;
  // Fewer steps than entries would give the later strips a negative length.
  if (steps < last) return false;
  if (steps == 0) return true;
  const float length = distance(rowB.points[0], rowA.points[0]);
  // Coincident first points give no direction to measure u by.
  const float uRate = length > 0.0f ? (rowA.texCoords0[0].u - rowB.texCoords0[0].u) / length : 0.0f;
  const uint32_t base = writer.pendingVertices;
  const float rs = 1.0f / static_cast<float>(steps);
  const uint32_t flags = params.flags;
  const bool pointNormals = (flags & kLoftPointNormals) != 0;

  for (uint32_t i = 0; i <= last; ++i) {
    const uint32_t m = steps - i;
    const Vector3& a = rowA.points[i];
    const Vector3& b = rowB.points[i];
    // m reaches 0 only at the last entry, when steps equals last; that entry shrinks to the single
    // point of row A, and the zero avoids a division by zero.
    const float r = m >= 1 ? 1.0f / static_cast<float>(m) : 0.0f;
    const Vector3 dP{(b.x - a.x) * r, (b.y - a.y) * r, (b.z - a.z) * r};
    // v is divided by the full step count, not by m, so a shortened entry covers only part of the
    // difference: with steps = 4, entry 1 stops at three quarters of it.
    const float dV = (rowB.texCoords0[i].v - rowA.texCoords0[i].v) * rs;
    const Vector3& n = pointNormals ? rowA.normals[i] : rowA.normals[0];
    const bool entryShaded =
        ((flags & kTaperShadeFirstEntry) && i == 0) || ((flags & kTaperShadeLastEntry) && i == last);
    for (uint32_t j = 0; j <= m; ++j) {
      const float jf = static_cast<float>(j);
      const Vector3 p{a.x + jf * dP.x, a.y + jf * dP.y, a.z + jf * dP.z};
      // u starts at 0 on row A whatever that row's own u is, and grows with the distance walked;
      // mirror scales it, and a negative value turns its direction.
      const float u =
          uMode == TaperU::kRate ? distance(p, a) * params.mirror * uRate : 2.0f * distance(p, a) * params.mirror;
      const float v = rowA.texCoords0[i].v + jf * dV;
      // The last step is j == m, which differs from entry to entry, so this shades the slanted
      // border.
      const bool shade =
          entryShaded || ((flags & kTaperShadeFirstStep) && j == 0) || ((flags & kTaperShadeLastStep) && j == m);
      // The tint multiplies all four channels, alpha included.
      const Color4 c = shade ? tinted(rowA.colours[0], params.edgeTint) : rowA.colours[0];
      if (!writer.appendVertex(&p.x, &n.x, core::colourToArgb(c), u, v, 0.0f, 0.0f)) return false;
    }
  }

  uint64_t triangles = 0;
  // A strip of m segments has m triangles on its longer side and m - 1 on the other. For steps = 4
  // and last = 2 that is 7 + 5 = 12 triangles, or 36 indices. As steps >= last, m is at least 1
  // here and the subtraction cannot wrap.
  for (uint32_t i = 0; i < last; ++i) triangles += 2 * uint64_t{steps - i} - 1;
  if (!roomForIndices(writer, triangles * 3)) return false;
  uint32_t entryStart = base;
  for (uint32_t i = 0; i < last; ++i) {
    const uint32_t m = steps - i;
    for (uint32_t j = 0; j < m; ++j) {
      const uint32_t va = entryStart + j;
      const uint32_t vb = va + 1;
      // Entry i occupies m + 1 vertices, so vc is the vertex at the same step of the next entry
      // and vd the one after it.
      const uint32_t vc = va + m + 1;
      const uint32_t vd = va + m + 2;
      if (params.reverseWinding) {
        appendTriangle(writer, va, vb, vc);
        // The next entry is one vertex shorter, so at the final step vd would fall past its end;
        // the strip closes with a single triangle there.
        if (j + 1 < m) appendTriangle(writer, vb, vd, vc);
      } else {
        appendTriangle(writer, va, vc, vb);
        if (j + 1 < m) appendTriangle(writer, vb, vc, vd);
      }
    }
    // The strips differ in length, so the start is carried along instead of being computed from a
    // fixed stride.
    entryStart += m + 1;
  }
  return true;
}

}  // namespace

bool loftTapered(const PointRow& rowA, const PointRow& rowB, const TaperLoftParams& params, uint32_t steps,
                 render::VertexBatchWriter& writer) {
  return taper(rowA, rowB, params, TaperU::kRate, steps, writer);
}

// No shading bits are set, so the edge tint has no effect and all vertices take row A's first
// colour. The unnamed vector is not read.
bool loftTaperedSimple(const PointRow& rowA, const PointRow& rowB, const core::Vector3&, uint32_t steps,
                       render::VertexBatchWriter& writer) {
  TaperLoftParams params;
  params.flags = kLoftPointNormals;
  params.reverseWinding = 1;
  return taper(rowA, rowB, params, TaperU::kTwiceDistance, steps, writer);
}

bool loftTaperedSimpleReversed(const PointRow& rowA, const PointRow& rowB, const core::Vector3&, uint32_t steps,
                               render::VertexBatchWriter& writer) {
  TaperLoftParams params;
  params.flags = kLoftPointNormals;
  // Makes u run negative: a vertex 3 units from row A gets u = -6.
  params.mirror = -1.0f;
  return taper(rowA, rowB, params, TaperU::kTwiceDistance, steps, writer);
}

// u follows the sweep and both ends of the profile keep the plain colour.
bool revolveProfileSimple(const PointRow& row, float startAngle, float endAngle, const core::Vector3& centre,
                          const core::Vector3& axis, const core::Vector3& radial, uint32_t steps,
                          render::VertexBatchWriter& writer) {
  return revolve(Sweep::kU, false, row, startAngle, endAngle, centre, axis, radial, steps, writer);
}

// Same surface as revolveProfileSimple, with the rings of the first and last entry darkened by
// kLoftShade.
bool revolveProfile(const PointRow& row, float startAngle, float endAngle, const core::Vector3& centre,
                    const core::Vector3& axis, const core::Vector3& radial, uint32_t steps,
                    render::VertexBatchWriter& writer) {
  return revolve(Sweep::kU, true, row, startAngle, endAngle, centre, axis, radial, steps, writer);
}

// Darkens the rims too, but v follows the sweep and each entry supplies its own u.
bool revolveProfileV(const PointRow& row, float startAngle, float endAngle, const core::Vector3& centre,
                     const core::Vector3& axis, const core::Vector3& radial, uint32_t steps,
                     render::VertexBatchWriter& writer) {
  return revolve(Sweep::kV, true, row, startAngle, endAngle, centre, axis, radial, steps, writer);
}

}  // namespace geometry
