/*
 * Builds a glTF model in memory and serialises it as a binary GLB. The add methods for vertex and
 * index data pack values into bytes, pass them through addView to append, and describe them with
 * an accessor whose index is returned. All of that data shares buffer 0. Nodes are linked through
 * their parents' indexes, and finishScene must run after the last node and before glb, which does
 * not build the scene itself.
 */
#include "tools/modelgen/gltf_builder.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace modelgen {

namespace {
// Writes no image and leaves the output string untouched.
bool keepImageUri(const std::string*, const std::string*, const tinygltf::Image*, bool, std::string*, void*) {
  return false;
}
}  // namespace

GltfBuilder::GltfBuilder() {
  model.asset.version = "2.0";
  model.asset.generator = "modelgen";
  // append writes to buffer 0 without checking for it, so it has to exist from the start.
  model.buffers.emplace_back();
}

size_t GltfBuilder::append(const void* data, size_t size) {
  std::vector<unsigned char>& b = model.buffers[0].data;
  while (b.size() % 4) b.push_back(0);
  const size_t at = b.size();
  b.resize(at + size);
  // An empty vector may hand over a null pointer, so memcpy is skipped for size zero.
  if (size) std::memcpy(b.data() + at, data, size);
  return at;
}

int GltfBuilder::addView(const std::vector<uint8_t>& bytes, size_t stride) {
  tinygltf::BufferView v;
  v.buffer = 0;
  v.byteOffset = append(bytes.data(), bytes.size());
  v.byteLength = bytes.size();
  v.byteStride = stride;
  model.bufferViews.push_back(v);
  return int(model.bufferViews.size()) - 1;
}

// Values are interleaved by element, so their number should be a multiple of the component count.
// Any type not listed is taken as 16 components, a 4x4 matrix.
int GltfBuilder::addFloats(const std::vector<float>& values, int type, bool withBounds) {
  const int comps = type == TINYGLTF_TYPE_SCALAR ? 1
                    : type == TINYGLTF_TYPE_VEC2 ? 2
                    : type == TINYGLTF_TYPE_VEC3 ? 3
                    : type == TINYGLTF_TYPE_VEC4 ? 4
                                                 : 16;
  std::vector<uint8_t> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.data(), bytes.size());
  tinygltf::Accessor a;
  a.bufferView = addView(bytes);
  a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  a.type = type;
  a.count = values.size() / size_t(comps);
  // An empty accessor gets no bounds, so the starting extremes are not written out as if they were
  // data.
  if (withBounds && a.count) {
    a.minValues.assign(size_t(comps), 1e30);
    a.maxValues.assign(size_t(comps), -1e30);
    for (size_t i = 0; i < values.size(); ++i) {
      // The remainder picks the component: for VEC3, values[4] updates the bounds of y, from the
      // second element.
      a.minValues[i % size_t(comps)] = std::min(a.minValues[i % size_t(comps)], double(values[i]));
      a.maxValues[i % size_t(comps)] = std::max(a.maxValues[i % size_t(comps)], double(values[i]));
    }
  }
  model.accessors.push_back(a);
  return int(model.accessors.size()) - 1;
}

int GltfBuilder::addIndices(const std::vector<uint32_t>& values, int componentType) {
  const size_t size = componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                      : componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                                                                                : 4;
  std::vector<uint8_t> bytes(values.size() * size);
  // Copies just the low bytes of each index, so values must fit the component type: 300 stored as
  // an unsigned byte would become 44.
  for (size_t i = 0; i < values.size(); ++i) std::memcpy(&bytes[i * size], &values[i], size);  // little-endian
  tinygltf::Accessor a;
  a.bufferView = addView(bytes);
  a.componentType = componentType;
  a.type = TINYGLTF_TYPE_SCALAR;
  a.count = values.size();
  model.accessors.push_back(a);
  return int(model.accessors.size()) - 1;
}

// Takes four joint indexes per vertex, flattened. Any component type but unsigned byte is packed
// as two bytes.
int GltfBuilder::addJoints(const std::vector<uint16_t>& values, int componentType) {
  const size_t size = componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ? 1 : 2;
  std::vector<uint8_t> bytes(values.size() * size);
  for (size_t i = 0; i < values.size(); ++i) std::memcpy(&bytes[i * size], &values[i], size);
  tinygltf::Accessor a;
  a.bufferView = addView(bytes);
  a.componentType = componentType;
  a.type = TINYGLTF_TYPE_VEC4;
  a.count = values.size() / 4;
  model.accessors.push_back(a);
  return int(model.accessors.size()) - 1;
}

int GltfBuilder::addNormalisedWeights(const std::vector<float>& values, int componentType) {
  const bool bytes1 = componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  const size_t size = bytes1 ? 1 : 2;
  std::vector<uint8_t> bytes(values.size() * size);
  for (size_t i = 0; i < values.size(); ++i) {
    // Expects weights from 0 to 1 and rounds to the nearest step: 0.5 becomes 128 as a byte or
    // 32768 as a short.
    const uint16_t v = uint16_t(std::lround(values[i] * (bytes1 ? 255.0 : 65535.0)));
    std::memcpy(&bytes[i * size], &v, size);
  }
  tinygltf::Accessor a;
  a.bufferView = addView(bytes);
  a.componentType = componentType;
  // Tells readers to scale the integers back to fractions, so a byte of 128 reads as about 0.502.
  a.normalized = true;
  a.type = TINYGLTF_TYPE_VEC4;
  a.count = values.size() / 4;
  model.accessors.push_back(a);
  return int(model.accessors.size()) - 1;
}

// A parent must already have been added, since its child list is updated at once; a negative
// parent makes a root. Rotation is a quaternion in x, y, z, w order.
int GltfBuilder::addNode(const std::string& name, int parent, std::array<double, 3> t, std::array<double, 4> r) {
  tinygltf::Node n;
  n.name = name;
  // Zero translation and identity rotation are glTF's defaults, so they are left out of the node.
  if (t != std::array<double, 3>{0, 0, 0}) n.translation.assign(t.begin(), t.end());
  if (r != std::array<double, 4>{0, 0, 0, 1}) n.rotation.assign(r.begin(), r.end());
  model.nodes.push_back(n);
  const int index = int(model.nodes.size()) - 1;
  // Gains one entry per node, so its positions match the node indexes that finishScene reads.
  parent_.push_back(parent);
  if (parent >= 0) model.nodes[size_t(parent)].children.push_back(index);
  return index;
}

// Each call with a URI adds its own image and texture, even if the URI was used before. An empty
// one leaves the material untextured.
int GltfBuilder::addMaterial(const std::string& name, const std::string& imageUri) {
  tinygltf::Material m;
  m.name = name;
  if (!imageUri.empty()) {
    tinygltf::Image image;
    image.uri = imageUri;
    model.images.push_back(image);
    tinygltf::Texture t;
    t.source = int(model.images.size()) - 1;
    model.textures.push_back(t);
    m.pbrMetallicRoughness.baseColorTexture.index = int(model.textures.size()) - 1;
  }
  model.materials.push_back(m);
  return int(model.materials.size()) - 1;
}

void GltfBuilder::finishScene() {
  tinygltf::Scene s;
  for (size_t i = 0; i < parent_.size(); ++i)
    if (parent_[i] < 0) s.nodes.push_back(int(i));
  // Replaces the scene list, so calling again after adding nodes gives a fresh set of roots.
  model.scenes = {s};
  model.defaultScene = 0;
}

std::vector<uint8_t> GltfBuilder::glb() {
  // In a GLB, the buffer held in the binary chunk must have no URI.
  model.buffers[0].uri.clear();
  while (model.buffers[0].data.size() % 4) model.buffers[0].data.push_back(0);
  tinygltf::TinyGLTF writer;
  writer.SetImageWriter(&keepImageUri, nullptr);
  std::ostringstream out;
  writer.WriteGltfSceneToStream(&model, out, false, true);
  const std::string s = out.str();
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Gives x, y, z, w, the order addNode takes. The axis must have unit length for the result to be a
// unit quaternion: a quarter turn about y gives roughly (0, 0.707, 0, 0.707).
std::array<double, 4> axisAngle(double x, double y, double z, double radians) {
  const double s = std::sin(radians / 2);
  return {x * s, y * s, z * s, std::cos(radians / 2)};
}

}  // namespace modelgen
