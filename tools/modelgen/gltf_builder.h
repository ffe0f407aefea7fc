#pragma once
// Builds a glTF 2.0 model in glTF's own axes (right-handed, +Y up, front
// +Z) and writes it as GLB: one binary buffer, accessors appended to it.
#include <tiny_gltf.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace modelgen {

class GltfBuilder {
 public:
  GltfBuilder();

  // Accessors over new bytes of the buffer; returns the accessor index.
  int addFloats(const std::vector<float>& values, int type, bool withBounds = false);
  int addIndices(const std::vector<uint32_t>& values, int componentType);
  // VEC4 joint indices as unsigned bytes or shorts.
  int addJoints(const std::vector<uint16_t>& values, int componentType);
  // VEC4 weights stored normalised as unsigned bytes or shorts.
  int addNormalisedWeights(const std::vector<float>& values, int componentType);
  // Raw bytes as a buffer view with an optional stride; returns the view index.
  int addView(const std::vector<uint8_t>& bytes, size_t stride = 0);

  int addNode(const std::string& name, int parent, std::array<double, 3> translation = {0, 0, 0},
              std::array<double, 4> rotation = {0, 0, 0, 1});
  // A material whose base colour is an image of that uri (empty: no texture).
  int addMaterial(const std::string& name, const std::string& imageUri);
  // The scene's roots: every node without a parent, in order.
  void finishScene();

  std::vector<uint8_t> glb();

  tinygltf::Model model;

 private:
  size_t append(const void* data, size_t size);
  std::vector<int> parent_;
};

// A quaternion (x, y, z, w) for an angle in radians about a unit axis.
std::array<double, 4> axisAngle(double x, double y, double z, double radians);

}  // namespace modelgen
