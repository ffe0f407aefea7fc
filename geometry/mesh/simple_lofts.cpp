/*
 * The four public lofts are thin wrappers that hand their rows to one grid routine with a Pattern.
 * The routine appends all vertices, entry by entry and step by step, and then works out the
 * triangles from that order. The pattern settles two things: whether normals blend towards row B,
 * and which diagonal cuts each cell.
 */
#include "geometry/mesh/simple_lofts.h"

#include "core/colour.h"

namespace geometry {

namespace {

using core::Vector3;

// kSplitSteps and kPlain keep row A's normals and share one winding; kBlended and kSplitEntries
// blend the normals and wind the opposite way.
enum class Pattern { kSplitSteps, kPlain, kBlended, kSplitEntries };

// All the indices of a loft are checked at once, before the first is written, so a full buffer
// does not leave a partly joined grid.
bool roomForIndices(const render::VertexBatchWriter& writer, uint64_t count) {
  return writer.indexWrite != nullptr &&
         uint64_t{writer.indexBase} + writer.pendingIndices + count <= uint64_t{writer.indexCapacity};
}

void appendTriangle(render::VertexBatchWriter& writer, uint32_t a, uint32_t b, uint32_t c) {
  writer.appendIndex(static_cast<uint16_t>(a));
  writer.appendIndex(static_cast<uint16_t>(b));
  writer.appendIndex(static_cast<uint16_t>(c));
}

bool grid(Pattern pattern, const PointRow& rowA, const PointRow& rowB, uint32_t steps,
          render::VertexBatchWriter& writer) {
  // Returns before either row is read and before the division by steps.
  if (steps == 0) return true;
  const uint32_t last = rowA.last;
  // Taken before any append, since the triangles below number their vertices from here.
  const uint32_t base = writer.pendingVertices;
  const float r = 1.0f / static_cast<float>(steps);
  const bool interpolateNormals = pattern == Pattern::kBlended || pattern == Pattern::kSplitEntries;
  const uint32_t colour = core::colourToArgb(rowA.colours[0]);
  for (uint32_t i = 0; i <= last; ++i) {
    const Vector3& a = rowA.points[i];
    const Vector3& b = rowB.points[i];
    const Vector3& na = rowA.normals[i];
    // Pointing nb at na makes the difference zero, so the same formula yields row A's normal at
    // every step and row B's normals are not touched.
    const Vector3& nb = interpolateNormals ? rowB.normals[i] : na;
    const TexCoord3& ta = rowA.texCoords0[i];
    const TexCoord3& tb = rowB.texCoords0[i];
    for (uint32_t j = 0; j <= steps; ++j) {
      const float jf = static_cast<float>(j) * r;
      const Vector3 p{a.x + jf * (b.x - a.x), a.y + jf * (b.y - a.y), a.z + jf * (b.z - a.z)};
      const Vector3 n{na.x + jf * (nb.x - na.x), na.y + jf * (nb.y - na.y), na.z + jf * (nb.z - na.z)};
      const float u = ta.u + jf * (tb.u - ta.u);
      const float v = ta.v + jf * (tb.v - ta.v);
      if (!writer.appendVertex(&p.x, &n.x, colour, u, v)) return false;
    }
  }
  // A refusal here comes after the vertices have been appended, and they stay in the batch.
  if (!roomForIndices(writer, uint64_t{last} * steps * 6)) return false;
  const uint32_t row = steps + 1;
  for (uint32_t i = 0; i < last; ++i) {
    for (uint32_t j = 0; j < steps; ++j) {
      const uint32_t a = base + i * row + j;
      const uint32_t b = a + 1;
      const uint32_t c = a + row;
      const uint32_t d = c + 1;
      // Only the two split patterns depend on this. For kSplitEntries with last = 5 the strips 0
      // and 1 are cut along a-d and the strips 2 to 4 along b-c.
      const bool firstHalf = pattern == Pattern::kSplitSteps ? j < steps / 2 : i < last / 2;
      if ((pattern == Pattern::kSplitSteps && firstHalf)) {
        appendTriangle(writer, a, c, b);
        appendTriangle(writer, b, c, d);
      } else if (pattern == Pattern::kSplitSteps || pattern == Pattern::kPlain) {
        // Reached by the second half of kSplitSteps and by every cell of kPlain: the cut runs
        // along a-d, with the same winding as the branch above.
        appendTriangle(writer, a, d, b);
        appendTriangle(writer, a, c, d);
      } else if (pattern == Pattern::kBlended || firstHalf) {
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

bool loftProfilesSimple(const PointRow& rowA, const PointRow& rowB, const core::Vector3&, uint32_t steps,
                        render::VertexBatchWriter& writer) {
  return grid(Pattern::kSplitSteps, rowA, rowB, steps, writer);
}

bool loftProfilesPlain(const PointRow& rowA, const PointRow& rowB, const core::Vector3&, uint32_t steps,
                       render::VertexBatchWriter& writer) {
  return grid(Pattern::kPlain, rowA, rowB, steps, writer);
}

bool loftProfilesBlended(const PointRow& rowA, const PointRow& rowB, const core::Vector3&, uint32_t steps,
                         render::VertexBatchWriter& writer) {
  return grid(Pattern::kBlended, rowA, rowB, steps, writer);
}

bool loftProfilesReversedSimple(const PointRow& rowA, const PointRow& rowB, const core::Vector3&, uint32_t steps,
                                render::VertexBatchWriter& writer) {
  return grid(Pattern::kSplitEntries, rowA, rowB, steps, writer);
}

}  // namespace geometry
