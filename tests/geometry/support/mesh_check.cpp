/*
 * Checks the triangles of one draw range and describes each fault as text. The constructor
 * resolves the range into absolute vertex numbers once, keeping only triangles whose corners all
 * lie in the buffers and noting the rest as faults. The triangle checks then read that list
 * through corner, while the checks on vertex values walk the range directly, cut off at the
 * buffer's end. The free functions at the end compare two ranges byte for byte and step a copy of
 * the random channels, leaving the game's own untouched.
 */
#include "tests/geometry/support/mesh_check.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/random_channels.h"

namespace geometry_testing {

namespace {

std::string at(const char* what, uint32_t i) { return std::string(what) + " " + std::to_string(i); }

// Differences are taken in double, so the cross products and ray tests built on them lose little
// to rounding.
void sub(const render::LitVertex& a, const render::LitVertex& b, double out[3]) {
  out[0] = double(a.x) - b.x;
  out[1] = double(a.y) - b.y;
  out[2] = double(a.z) - b.z;
}
void cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

// Keeps data by reference, so the caller's SurfaceData must outlive the check. A negative first
// vertex means nothing is drawn: there are no triangles and no shape faults, though rayCoverage
// will still report each ray as meeting the surface 0 times.
MeshCheck::MeshCheck(const SurfaceData& data, const world::DrawRange& range) : data_(data), range_(range) {
  if (range.firstVertex < 0) return;
  const uint32_t first = static_cast<uint32_t>(range.firstVertex);
  const uint32_t count = range.vertexCount > 0 ? static_cast<uint32_t>(range.vertexCount) : 0;
  // Despite its name this adds no vertex: it tells whether the vertex exists and notes a fault if
  // not.
  auto add = [&](uint32_t v, uint32_t where) {
    if (v >= data.vertices.size()) {
      shape_.push_back(at("vertex past the buffer at corner", where));
      return false;
    }
    return true;
  };
  if (range.firstIndex < 0) {
    // Vertices left over after the last full triple are ignored: a count of 7 gives triangles at t
    // = 0 and t = 3 and drops the seventh vertex.
    for (uint32_t t = 0; t + 2 < count; t += 3) {
      if (add(first + t, t) && add(first + t + 1, t + 1) && add(first + t + 2, t + 2)) {
        triangles_.insert(triangles_.end(), {first + t, first + t + 1, first + t + 2});
      }
    }
    return;
  }
  const uint32_t firstIndex = static_cast<uint32_t>(range.firstIndex);
  const uint32_t triangles = range.triangleCount > 0 ? static_cast<uint32_t>(range.triangleCount) : 0;
  for (uint32_t t = 0; t < triangles; ++t) {
    uint32_t corners[3];
    bool ok = true;
    for (int k = 0; k < 3 && ok; ++k) {
      const uint32_t i = firstIndex + 3 * t + static_cast<uint32_t>(k);
      if (i >= data.indices.size()) {
        shape_.push_back(at("index past the buffer at", i));
        ok = false;
        break;
      }
      // Indices are relative to the range's first vertex, so the test comes before that base is
      // added. With 35 vertices the largest valid index is 34, even if the buffer holds more
      // vertices belonging to other surfaces.
      if (data.indices[i] >= count) {
        shape_.push_back(at("index outside the batch at", i) + " (" + std::to_string(data.indices[i]) + " of " +
                         std::to_string(count) + ")");
        ok = false;
        break;
      }
      corners[k] = first + data.indices[i];
      ok = add(corners[k], i);
    }
    // A triangle with one bad corner is left out whole, which lets corner read the vertices
    // without a bounds check.
    if (ok) triangles_.insert(triangles_.end(), {corners[0], corners[1], corners[2]});
  }
}

std::vector<std::string> MeshCheck::rangeInBuffers() const {
  std::vector<std::string> faults;
  if (range_.firstVertex < 0) return faults;
  // Summed in 64 bits so that a large start and count cannot wrap round and seem to fit; a
  // negative count is taken as 0.
  if (static_cast<uint64_t>(range_.firstVertex) + std::max(range_.vertexCount, 0) > data_.vertices.size()) {
    faults.push_back("vertex range past the buffer");
  }
  if (range_.firstIndex >= 0 &&
      static_cast<uint64_t>(range_.firstIndex) + 3ull * std::max(range_.triangleCount, 0) > data_.indices.size()) {
    faults.push_back("index range past the buffer");
  }
  return faults;
}

std::vector<std::string> MeshCheck::finiteValues() const {
  std::vector<std::string> faults;
  if (range_.firstVertex < 0) return faults;
  // Clamped to the buffer, so a range that is too long does not cause a read past the end here;
  // rangeInBuffers is the check that reports it.
  const uint32_t end =
      std::min<uint64_t>(data_.vertices.size(), uint64_t(range_.firstVertex) + std::max(range_.vertexCount, 0));
  for (uint32_t v = static_cast<uint32_t>(range_.firstVertex); v < end; ++v) {
    const render::LitVertex& x = data_.vertices[v];
    const float values[8] = {x.x, x.y, x.z, x.nx, x.ny, x.nz, x.u, x.v};
    for (float f : values) {
      if (!std::isfinite(f)) {
        faults.push_back(at("value that is not finite in vertex", v));
        // One fault per vertex is enough, however many of its eight values are bad.
        break;
      }
    }
  }
  return faults;
}

std::vector<std::string> MeshCheck::indicesInBatch() const {
  std::vector<std::string> faults;
  for (const std::string& s : shape_) {
    // Picks the faults by how their text begins, so the messages written in the constructor must
    // keep these openings or they will vanish from the result.
    if (s.rfind("index", 0) == 0 || s.rfind("vertex past", 0) == 0) faults.push_back(s);
  }
  return faults;
}

std::vector<std::string> MeshCheck::windingAgainstNormals() const {
  std::vector<std::string> faults;
  for (uint32_t t = 0; t < triangleCount(); ++t) {
    const render::LitVertex& a = corner(t, 0);
    const render::LitVertex& b = corner(t, 1);
    const render::LitVertex& c = corner(t, 2);
    double e1[3], e2[3], face[3];
    sub(b, a, e1);
    sub(c, a, e2);
    cross(e1, e2, face);
    // The length of the cross product is twice the triangle's area; a triangle this thin has no
    // direction worth comparing.
    if (std::sqrt(dot(face, face)) < 1e-12) continue;
    // The sum points the same way as the mean, and only the sign of the dot product matters, so
    // there is no division by three.
    const double normal[3] = {double(a.nx) + b.nx + c.nx, double(a.ny) + b.ny + c.ny, double(a.nz) + b.nz + c.nz};
    // Written as a negated comparison so that NaN counts as a fault, as does a normal lying
    // exactly in the triangle's plane.
    if (!(dot(face, normal) > 0.0)) faults.push_back(at("triangle wound against its normals:", t));
  }
  return faults;
}

std::vector<std::string> MeshCheck::unitNormals(float tolerance) const {
  std::vector<std::string> faults;
  if (range_.firstVertex < 0) return faults;
  const uint32_t end =
      std::min<uint64_t>(data_.vertices.size(), uint64_t(range_.firstVertex) + std::max(range_.vertexCount, 0));
  for (uint32_t v = static_cast<uint32_t>(range_.firstVertex); v < end; ++v) {
    const render::LitVertex& x = data_.vertices[v];
    const double length = std::sqrt(double(x.nx) * x.nx + double(x.ny) * x.ny + double(x.nz) * x.nz);
    // Also negated for NaN: a normal with a NaN component fails instead of slipping through.
    if (!(std::fabs(length - 1.0) <= tolerance)) faults.push_back(at("normal not of unit length in vertex", v));
  }
  return faults;
}

// Tests each ray against all triangles by the Möller–Trumbore method, where u and v are the
// barycentric coordinates of the hit. Triangles count from both sides, so a surface facing the
// wrong way still covers; windingAgainstNormals looks after facing.
std::vector<std::string> MeshCheck::rayCoverage(const std::vector<Ray>& rays) const {
  std::vector<std::string> faults;
  for (uint32_t r = 0; r < rays.size(); ++r) {
    const double o[3] = {rays[r].origin[0], rays[r].origin[1], rays[r].origin[2]};
    const double d[3] = {rays[r].direction[0], rays[r].direction[1], rays[r].direction[2]};
    std::vector<double> hits;
    for (uint32_t t = 0; t < triangleCount(); ++t) {
      const render::LitVertex& a = corner(t, 0);
      double e1[3], e2[3], p[3], q[3], s[3];
      sub(corner(t, 1), a, e1);
      sub(corner(t, 2), a, e2);
      cross(d, e2, p);
      const double det = dot(e1, p);
      // A determinant near zero means the ray runs parallel to the triangle or the triangle has no
      // area, and the divisions below would be meaningless.
      if (std::fabs(det) < 1e-14) continue;
      s[0] = o[0] - a.x;
      s[1] = o[1] - a.y;
      s[2] = o[2] - a.z;
      const double u = dot(s, p) / det;
      cross(s, e1, q);
      const double v = dot(d, q) / det;
      const double eps = 1e-9;
      // The small allowance keeps a ray on a shared edge from being missed by both neighbours; a
      // double hit it causes is merged further down.
      if (u < -eps || v < -eps || u + v > 1.0 + eps) continue;
      const double distance = dot(e2, q) / det;
      // Hits behind the origin do not count.
      if (distance >= 0.0) hits.push_back(distance);
    }
    std::sort(hits.begin(), hits.end());
    // Hits on a shared edge or corner land at one distance: one meeting.
    const auto meetings = std::unique(hits.begin(), hits.end(), [](double x, double y) { return y - x < 1e-6; });
    // Sorted hits at 3.0, 3.0000004 and 7.0 leave 2 meetings, because the second lies within 1e-6
    // of the first. A count of 0 is a hole, and 2 or more means overlapping layers.
    const long count = meetings - hits.begin();
    if (count != 1) faults.push_back(at("ray", r) + " meets the surface " + std::to_string(count) + " times");
  }
  return faults;
}

std::vector<std::string> MeshCheck::withinBox(const float box[6], float margin) const {
  std::vector<std::string> faults;
  for (uint32_t t = 0; t < triangleCount(); ++t) {
    for (int k = 0; k < 3; ++k) {
      const render::LitVertex& v = corner(t, k);
      const float p[3] = {v.x, v.y, v.z};
      for (int axis = 0; axis < 3; ++axis) {
        // box holds the three minima and then the three maxima, so axis + 3 is the matching upper
        // limit. NaN fails both comparisons and passes here; finiteValues catches it.
        if (p[axis] < box[axis] - margin || p[axis] > box[axis + 3] + margin) {
          faults.push_back(at("corner outside the box in triangle", t));
          // Ends the corner loop along with the axis loop, so a triangle is reported once at most.
          k = 3;
          break;
        }
      }
    }
  }
  return faults;
}

// One mistake can show up twice: a range past the buffer may be reported both as a range and by
// the indices that reach outside.
std::vector<std::string> MeshCheck::basicFaults() const {
  std::vector<std::string> all = rangeInBuffers();
  for (auto faults : {finiteValues(), indicesInBatch(), windingAgainstNormals()}) {
    all.insert(all.end(), faults.begin(), faults.end());
  }
  return all;
}

Bounds MeshCheck::bounds() const {
  Bounds b;
  for (uint32_t t = 0; t < triangleCount(); ++t) {
    for (int k = 0; k < 3; ++k) {
      const render::LitVertex& v = corner(t, k);
      const float p[3] = {v.x, v.y, v.z};
      for (int axis = 0; axis < 3; ++axis) {
        // While empty is set the first corner replaces the zero defaults, so a mesh spanning x
        // from 5 to 6 gets a minimum of 5, not 0. The flag is cleared only after all three axes
        // have been taken.
        if (b.empty || p[axis] < b.min[axis]) b.min[axis] = p[axis];
        if (b.empty || p[axis] > b.max[axis]) b.max[axis] = p[axis];
      }
      b.empty = false;
    }
  }
  return b;
}

// Has no bounds check: triangle must be below triangleCount() and k from 0 to 2.
const render::LitVertex& MeshCheck::corner(uint32_t triangle, int k) const {
  return data_.vertices[triangles_[3 * triangle + static_cast<uint32_t>(k)]];
}

std::vector<Ray> MeshCheck::downwardGrid(const float box[6], int nx, int nz) {
  std::vector<Ray> rays;
  for (int i = 0; i < nx; ++i) {
    for (int j = 0; j < nz; ++j) {
      // Off the cell centres a little, so no ray runs along a regular grid's edges.
      const float x = box[0] + (box[3] - box[0]) * (float(i) + 0.5f + 0.013f) / float(nx);
      const float z = box[2] + (box[5] - box[2]) * (float(j) + 0.5f + 0.029f) / float(nz);
      // Starts 100 above the top of the box, so the whole height lies ahead of the ray. Rays are
      // stored x by x: in a 9 x 7 grid, ray 10 is i = 1, j = 3.
      rays.push_back({{x, box[4] + 100.0f, z}, {0.0f, -1.0f, 0.0f}});
    }
  }
  return rays;
}

bool sameRangeBytes(const SurfaceData& a, const world::DrawRange& ra, const SurfaceData& b,
                    const world::DrawRange& rb) {
  // Counts must agree but start positions need not, since indices are relative to the batch and
  // stay the same wherever it lands in the buffers.
  if (ra.vertexCount != rb.vertexCount || ra.triangleCount != rb.triangleCount) return false;
  if ((ra.firstVertex < 0) != (rb.firstVertex < 0) || (ra.firstIndex < 0) != (rb.firstIndex < 0)) return false;
  if (ra.firstVertex < 0) return true;
  const uint64_t n = static_cast<uint64_t>(std::max(ra.vertexCount, 0));
  if (ra.firstVertex + n > a.vertices.size() || rb.firstVertex + n > b.vertices.size()) return false;
  // Compares bits, not values, so 0.0 and -0.0 count as different.
  if (std::memcmp(&a.vertices[ra.firstVertex], &b.vertices[rb.firstVertex], n * sizeof(render::LitVertex)) != 0) {
    return false;
  }
  if (ra.firstIndex < 0) return true;
  const uint64_t m = 3ull * static_cast<uint64_t>(std::max(ra.triangleCount, 0));
  if (ra.firstIndex + m > a.indices.size() || rb.firstIndex + m > b.indices.size()) return false;
  return m == 0 || std::memcmp(&a.indices[ra.firstIndex], &b.indices[rb.firstIndex], m * sizeof(uint16_t)) == 0;
}

uint32_t terrainStateAfter(uint32_t state, uint32_t n) {
  // Copied by value, so the draws below do not move the channel the builders use.
  core::RandomChannels channels = core::gRandomChannels();
  channels.setRandomChannelState(core::kRandomTerrain, state);
  for (uint32_t k = 0; k < n; ++k) channels.randomUniform(core::kRandomTerrain);
  return channels.randomChannelState(core::kRandomTerrain);
}

int64_t terrainDrawsBetween(uint32_t from, uint32_t to, uint32_t limit) {
  core::RandomChannels channels = core::gRandomChannels();
  channels.setRandomChannelState(core::kRandomTerrain, from);
  for (uint32_t k = 0; k <= limit; ++k) {
    // Compared before drawing, so equal states give 0 and a state reached after exactly limit
    // draws is still found.
    if (channels.randomChannelState(core::kRandomTerrain) == to) return k;
    channels.randomUniform(core::kRandomTerrain);
  }
  return -1;
}

}  // namespace geometry_testing
