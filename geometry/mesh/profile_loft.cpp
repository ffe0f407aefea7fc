/*
 * Both public lofts run one shared routine and differ only in the Loft value they pass. It makes
 * two passes over a grid of row A's entries by steps + 1 points: the first interpolates, roughens,
 * shades and appends the vertices, the second joins them by index arithmetic alone. The second
 * pass therefore relies on the exact order in which the first appended, and it starts only once
 * there is room for all its indices.
 */
#include "geometry/mesh/profile_loft.h"

#include <cmath>

#include "core/colour.h"
#include "geometry/mesh/noise.h"

namespace geometry {

namespace {

using core::Color4;
using core::Vector3;

enum class Loft { kForward, kReversed };

// Whether a set shading bit names the vertex. u and v are the loft's two
// directions as its bits see them: u is the steps for loftProfiles and the
// entries for the reversed loft.
bool shaded(uint32_t flags, bool uFirst, bool uLast, bool vFirst, bool vLast) {
  return ((flags & kLoftShadeEdge0) && uFirst) || ((flags & kLoftShadeEdge1) && uLast) ||
         ((flags & kLoftShadeEdge2) && vFirst) || ((flags & kLoftShadeEdge3) && vLast) ||
         ((flags & kLoftShadeCorner0) && uFirst && vFirst) || ((flags & kLoftShadeCorner1) && uLast && vFirst) ||
         ((flags & kLoftShadeCorner2) && uFirst && vLast) || ((flags & kLoftShadeCorner3) && uLast && vLast);
}

Vector3 stepOf(const Vector3& a, const Vector3& b, float r) {
  return Vector3{(b.x - a.x) * r, (b.y - a.y) * r, (b.z - a.z) * r};
}
TexCoord3 stepOf(const TexCoord3& a, const TexCoord3& b, float r) {
  return TexCoord3{(b.u - a.u) * r, (b.v - a.v) * r, (b.w - a.w) * r};
}
Vector3 along(const Vector3& a, float j, const Vector3& d) {
  return Vector3{a.x + j * d.x, a.y + j * d.y, a.z + j * d.z};
}
TexCoord3 along(const TexCoord3& a, float j, const TexCoord3& d) {
  return TexCoord3{a.u + j * d.u, a.v + j * d.v, a.w + j * d.w};
}

// Whether the open batch takes count more indices: all of them or none, so a
// full index buffer never leaves half a triangle behind.
bool roomForIndices(const render::VertexBatchWriter& writer, uint64_t count) {
  // A null write pointer counts as no room. The sum is taken in 64 bits so that a large count is
  // compared whole instead of being cut to 32 bits.
  return writer.indexWrite != nullptr &&
         uint64_t{writer.indexBase} + writer.pendingIndices + count <= uint64_t{writer.indexCapacity};
}

// Indices are stored in 16 bits, so the vertex numbers passed in must stay below 65536.
void appendTriangle(render::VertexBatchWriter& writer, uint32_t a, uint32_t b, uint32_t c) {
  writer.appendIndex(static_cast<uint16_t>(a));
  writer.appendIndex(static_cast<uint16_t>(b));
  writer.appendIndex(static_cast<uint16_t>(c));
}

bool loft(Loft kind, const PointRow& rowA, const PointRow& rowB, uint32_t flags, float noiseAmplitude, uint32_t steps,
          render::VertexBatchWriter& writer) {
  // A loft of no steps would divide by zero and emit NaN vertices.
  if (steps == 0) return true;
  const bool reversed = kind == Loft::kReversed;
  const uint32_t last = rowA.last;
  // Read before the first append: indices count from the start of the open batch, and this loft's
  // vertex (0, 0) takes the next free number.
  const uint32_t base = writer.pendingVertices;
  const float s = static_cast<float>(steps);
  const float r = 1.0f / s;
  const bool pointColours = (flags & kLoftPointColours) != 0;
  const bool pointNormals = (flags & kLoftPointNormals) != 0;
  const bool noisy = std::fabs(noiseAmplitude) > kLoftNoiseThreshold;
  const float amplitude = reversed ? noiseAmplitude : noiseAmplitude * 3.0f;

  for (uint64_t i = 0; i <= last; ++i) {
    const Vector3& p0 = rowA.points[i];
    const TexCoord3& t0 = rowA.texCoords0[i];
    const TexCoord3& u0 = rowA.texCoords1[i];
    const Vector3 dP = stepOf(p0, rowB.points[i], r);
    const TexCoord3 dT0 = stepOf(t0, rowB.texCoords0[i], r);
    const TexCoord3 dT1 = stepOf(u0, rowB.texCoords1[i], r);
    // Without the flag only colours[0] is read, so row A may then carry a single colour; the
    // normals below follow the same rule.
    const Color4& c0 = pointColours ? rowA.colours[i] : rowA.colours[0];
    Color4 dC{0.0f, 0.0f, 0.0f, 0.0f};
    if (pointColours) {
      Color4 difference;
      core::divideColor4(dC, core::subtractColor4(difference, rowB.colours[i], c0), s);
    }
    const Vector3& n0 = pointNormals ? rowA.normals[i] : rowA.normals[0];
    Vector3 dN{0.0f, 0.0f, 0.0f};
    if (reversed && pointNormals) dN = stepOf(n0, rowB.normals[i], r);
    const bool entryFirst = i == 0;
    const bool entryLast = i == last;

    for (uint64_t j = 0; j <= steps; ++j) {
      const float jf = static_cast<float>(j);
      // Each point is computed from row A's entry instead of from the previous step, so rounding
      // errors do not add up along the line and the noise of one step cannot leak into the next.
      Vector3 p = along(p0, jf, dP);
      const TexCoord3 t = along(t0, jf, dT0);
      const TexCoord3 t1 = along(u0, jf, dT1);
      // A copy, because the shading below scales the colour in place and c0 still refers to row
      // A's own entry.
      Color4 c = c0;
      if (pointColours) {
        Color4 offset;
        core::addColor4(c, c0, core::scaleColor4(offset, dC, jf));
      }
      Vector3 n = reversed ? along(n0, jf, dN) : n0;
      // The noise is keyed to position, so it has to come after the interpolation; it changes the
      // local p and n and leaves the rows as they were.
      if (noisy) noiseDisplace(p, n, amplitude);
      const bool stepFirst = j == 0;
      const bool stepLast = j == steps;
      // The two lofts swap the roles of entry and step here, which is how one set of bits names
      // different borders.
      const bool shade = reversed ? shaded(flags, entryFirst, entryLast, stepFirst, stepLast)
                                  : shaded(flags, stepFirst, stepLast, entryFirst, entryLast);
      if (shade) core::scaleColor4(c, c, kLoftShade);
      const uint32_t colour = core::packColour(c.r, c.g, c.b, c.a);
      // The writer keeps neither the row's tangent nor the second pair: one
      // append serves rows with and without a tangent.
      if (!writer.appendVertex(&p.x, &n.x, colour, t.u, t.v, t1.u, t1.v)) return false;
    }
  }

  const uint64_t cells = uint64_t{last} * steps;
  if (!roomForIndices(writer, cells * 6)) return false;
  const uint32_t row = steps + 1;
  for (uint32_t i = 0; i < last; ++i) {
    for (uint32_t j = 0; j < steps; ++j) {
      // With steps = 4 and base = 0 a row holds 5 vertices, so cell i = 1, j = 2 has a = 7, b = 8,
      // c = 12 and d = 13.
      const uint32_t a = base + i * row + j;
      const uint32_t b = a + 1;
      const uint32_t c = a + row;
      const uint32_t d = c + 1;
      if (!reversed) {
        // The first half of the steps is cut along b-c, the rest along a-d. The division
        // truncates: 5 steps give 2 cells of the first kind and 3 of the second, and a single step
        // gives only the second.
        if (j < steps / 2) {
          appendTriangle(writer, a, c, b);
          appendTriangle(writer, b, c, d);
        } else {
          appendTriangle(writer, a, d, b);
          appendTriangle(writer, a, c, d);
        }
      } else if (i < last / 2) {
        // Here the half is chosen by entry, and both branches turn the opposite way to the forward
        // ones.
        appendTriangle(writer, a, b, d);
        appendTriangle(writer, a, d, c);
      } else {
        appendTriangle(writer, a, b, c);
        appendTriangle(writer, b, d, c);
      }
    }
  }
  return true;
}

}  // namespace

bool loftProfiles(const PointRow& rowA, const PointRow& rowB, uint32_t flags, float noiseAmplitude, uint32_t steps,
                  render::VertexBatchWriter& writer) {
  return loft(Loft::kForward, rowA, rowB, flags, noiseAmplitude, steps, writer);
}

bool loftProfilesReversed(const PointRow& rowA, const PointRow& rowB, uint32_t flags, float noiseAmplitude,
                          uint32_t steps, render::VertexBatchWriter& writer) {
  return loft(Loft::kReversed, rowA, rowB, flags, noiseAmplitude, steps, writer);
}

}  // namespace geometry
