#pragma once
// What the geometry viewer writes of a built room: each draw range as an
// OBJ with its MTL, all of them in one binary PLY, and the summary.
#include <string>
#include <vector>

#include "tests/geometry/support/mesh_check.h"

namespace geomview {

// One of the room's draw ranges and where it lies.
struct RangeView {
  std::string name;  // floor, ceiling, ..., walltop, ...
  uint32_t surfaceKind;
  world::DrawRange range;
  std::string texture;                 // the texture's name, empty without one
  geometry_testing::SurfaceData data;  // the kind's committed contents
};

// "<name>.obj" and "<name>.mtl" in the folder: "v x y z r g b" (colour bytes
// / 255), "vt", "vn" and faces. False when a file cannot be written.
bool writeObj(const std::string& folder, const RangeView& view);
// Every range's triangles in "room.ply" (binary, little endian).
bool writePly(const std::string& path, const std::vector<RangeView>& views);

// JSON text of a string.
std::string jsonString(const std::string& text);

}  // namespace geomview
