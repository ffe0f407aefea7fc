/*
 * Turns draw ranges into files that other mesh tools can open. The OBJ writer keeps a range's
 * shared vertices and renumbers its indices, while the PLY writer gives every triangle three
 * vertices of its own, so that many ranges fit into one file. Both read the triangles through a
 * MeshCheck on the view's data and range. jsonString serves those who put the summary together.
 */
#include "tools/geomview/room_dump.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace geomview {

namespace {

// One byte of a packed colour as 0 to 1. Red lies at shift 16, green at 8 and blue at 0:
// 0xFF804000 gives 128 / 255 = 0.502, 64 / 255 = 0.251 and 0.
float channel(uint32_t colour, int shift) { return float((colour >> shift) & 0xFF) / 255.0f; }

}  // namespace

bool writeObj(const std::string& folder, const RangeView& view) {
  std::ofstream mtl(folder + "/" + view.name + ".mtl");
  mtl << "newmtl " << view.name << "\nKd 1 1 1\n";
  if (!view.texture.empty()) mtl << "map_Kd " << view.texture << "\n";
  std::ofstream obj(folder + "/" + view.name + ".obj");
  obj << "# " << view.name << ": surface kind " << view.surfaceKind << ", range " << view.range.firstVertex << " "
      << view.range.vertexCount << " " << view.range.firstIndex << " " << view.range.triangleCount << "\n"
      << "mtllib " << view.name << ".mtl\nusemtl " << view.name << "\n";
  const geometry_testing::MeshCheck check(view.data, view.range);
  // A range with a negative first vertex or no vertices still gets both files, but with the header
  // lines alone.
  if (view.range.firstVertex >= 0 && view.range.vertexCount > 0) {
    const uint32_t first = static_cast<uint32_t>(view.range.firstVertex);
    // Stops at the vertices that are really there: a range of 50 from vertex 100 in data of 120
    // writes 20.
    const uint32_t end = std::min<uint32_t>(first + static_cast<uint32_t>(view.range.vertexCount),
                                            static_cast<uint32_t>(view.data.vertices.size()));
    char line[256];
    for (uint32_t i = first; i < end; ++i) {
      const render::LitVertex& v = view.data.vertices[i];
      std::snprintf(line, sizeof line, "v %.6g %.6g %.6g %.4f %.4f %.4f\nvt %.6g %.6g\nvn %.6g %.6g %.6g\n", v.x, v.y,
                    v.z, channel(v.colour, 16), channel(v.colour, 8), channel(v.colour, 0), v.u, v.v, v.nx, v.ny, v.nz);
      obj << line;
    }
    for (uint32_t t = 0; t < check.triangleCount(); ++t) {
      obj << "f";
      for (int k = 0; k < 3; ++k) {
        // The file holds this range only and OBJ counts from 1, so with a first vertex of 100
        // index 103 becomes 4. One number serves all three parts, because each vertex wrote one v,
        // one vt and one vn.
        const uint32_t n = check.cornerIndex(t, k) - first + 1;
        obj << " " << n << "/" << n << "/" << n;
      }
      obj << "\n";
    }
  }
  return static_cast<bool>(obj) && static_cast<bool>(mtl);
}

bool writePly(const std::string& path, const std::vector<RangeView>& views) {
  struct Face {
    uint32_t corners[3];
    uint8_t range;
  };
  std::vector<render::LitVertex> vertices;
  std::vector<Face> faces;
  for (size_t r = 0; r < views.size(); ++r) {
    const geometry_testing::MeshCheck check(views[r].data, views[r].range);
    for (uint32_t t = 0; t < check.triangleCount(); ++t) {
      // The face carries its view's position in the list, which the "comment range" lines of the
      // header tie to a name. It is stored as one byte, to match "property uchar range".
      Face f{{}, static_cast<uint8_t>(r)};
      for (int k = 0; k < 3; ++k) {
        f.corners[k] = static_cast<uint32_t>(vertices.size());
        vertices.push_back(check.corner(t, k));
      }
      faces.push_back(f);
    }
  }
  std::ofstream out(path, std::ios::binary);
  out << "ply\nformat binary_little_endian 1.0\n";
  for (size_t r = 0; r < views.size(); ++r) out << "comment range " << r << " " << views[r].name << "\n";
  out << "element vertex " << vertices.size()
      << "\nproperty float x\nproperty float y\nproperty float z\n"
         "property float nx\nproperty float ny\nproperty float nz\n"
         "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n"
         "property float s\nproperty float t\n"
      << "element face " << faces.size() << "\nproperty list uchar uint vertex_indices\nproperty uchar range\n"
      << "end_header\n";
  // The fields are written one by one in the header's order, so no padding gets in: 24 + 4 + 8 =
  // 36 bytes a vertex, and 1 + 12 + 1 = 14 a face. A change here needs the same change in the
  // header.
  for (const render::LitVertex& v : vertices) {
    const float position[6] = {v.x, v.y, v.z, v.nx, v.ny, v.nz};
    const uint8_t colour[4] = {uint8_t(v.colour >> 16), uint8_t(v.colour >> 8), uint8_t(v.colour),
                               uint8_t(v.colour >> 24)};
    const float uv[2] = {v.u, v.v};
    out.write(reinterpret_cast<const char*>(position), sizeof position);
    out.write(reinterpret_cast<const char*>(colour), sizeof colour);
    out.write(reinterpret_cast<const char*>(uv), sizeof uv);
  }
  for (const Face& f : faces) {
    const uint8_t three = 3;
    out.write(reinterpret_cast<const char*>(&three), 1);
    out.write(reinterpret_cast<const char*>(f.corners), sizeof f.corners);
    out.write(reinterpret_cast<const char*>(&f.range), 1);
  }
  return static_cast<bool>(out);
}

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  // The bytes are taken as unsigned, or those of a UTF-8 character could be negative and pass for
  // control characters. They go through unchanged.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

}  // namespace geomview
