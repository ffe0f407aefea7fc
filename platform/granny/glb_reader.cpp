// GLB bytes to the runtime's file: tinygltf parses, this file checks every
// index and range before it reads, converts to the game's axes and builds
// models, skeletons, meshes, bone boxes and animations.
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "platform/granny/granny_internal.h"

namespace platform::granny {

namespace {

// A refusal: its text goes to the log callback as an error.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Leaves the read from any depth: readGlbFile catches the exception, logs its text and returns
// null. What was built so far is freed by its unique_ptr owners during unwinding.
[[noreturn]] void refuse(const std::string& why) { throw Refusal(why); }

// Mesh indices are stored as uint16_t; with this limit the highest one is 65534.
constexpr size_t kMaxVertices = 65535;
// An accessor without a buffer view allocates its own zeros: keep that bounded.
constexpr size_t kMaxUnbackedCount = size_t(1) << 22;

// Joins the bytes lowest first, so neither the alignment of p nor the host's byte order matters.
// Bytes 14 00 00 00 (hex) give 20.
uint32_t readU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The container before tinygltf sees it: header, JSON chunk, optional BIN chunk.
void checkContainer(const uint8_t* bytes, size_t size) {
  // 20 bytes are the 12-byte file header and the 8-byte header of the first chunk, which the reads
  // below need.
  if (size < 20) refuse("file too short for a glTF binary header");
  if (std::memcmp(bytes, "glTF", 4) != 0) refuse("not a glTF binary file (bad magic)");
  if (readU32(bytes + 4) != 2) refuse("glTF binary version " + std::to_string(readU32(bytes + 4)) + " (2 is read)");
  // Lengths are held in 64 bits so that the sums below cannot wrap.
  const uint64_t length = readU32(bytes + 8);
  // Bytes after the stated length are tolerated; readGlbFile hands the loader this length, not the
  // size of the file.
  if (length > size || length < 20) refuse("glTF binary length does not match the file");
  const uint64_t jsonLength = readU32(bytes + 12);
  if (readU32(bytes + 16) != 0x4E4F534Au) refuse("first chunk is not JSON");
  if (jsonLength == 0 || 20 + jsonLength > length) refuse("JSON chunk length past the end of the file");
  // With 100 bytes of JSON next is 120. A length of 120 then means no BIN chunk; a length of 300
  // leaves at most 300 - 128 = 172 bytes for its data.
  const uint64_t next = 20 + jsonLength;
  if (next < length) {
    if (next + 8 > length) refuse("truncated chunk header");
    const uint64_t binLength = readU32(bytes + next);
    if (next + 8 + binLength > length) refuse("BIN chunk length past the end of the file");
    if (readU32(bytes + next + 4) != 0x004E4942u) refuse("second chunk is not BIN");
  }
}

// This and the next three functions replace tinygltf's file access: nothing is found, read or
// written, so a GLB must carry its own data.
bool noExternalFile(std::vector<unsigned char>*, std::string* err, const std::string& name, void*) {
  if (err) *err = "external file refused: " + name;
  return false;
}
bool noFileExists(const std::string&, void*) { return false; }
std::string samePath(const std::string& p, void*) { return p; }
bool noWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }
// Images are never decoded: only their names matter here.
bool keepImageUndecoded(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                        void*) {
  // Reporting success lets the file load although no pixels are produced; material() uses just the
  // image's uri and name.
  return true;
}

// Gives 0 for an unknown type. Reader::read tests the type against its allowed list before it
// divides by this size.
int componentSize(int type) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    default: return 0;
  }
}

int componentCount(int type) {
  switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    case TINYGLTF_TYPE_MAT4: return 16;
    default: return 0;
  }
}

// One component as a number: the raw value, or normalised to [0, 1] / [-1, 1].
double component(const uint8_t* p, int type, bool normalised) {
  switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
      const double v = int8_t(p[0]);
      // -128 / 127 lies just below -1, so it is raised to -1.
      return normalised ? std::max(v / 127.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalised ? p[0] / 255.0 : p[0];
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
      int16_t v;
      // Copied rather than read through a cast pointer, because the data may not be aligned for
      // its type.
      std::memcpy(&v, p, 2);
      return normalised ? std::max(v / 32767.0, -1.0) : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return normalised ? v / 65535.0 : v;
    }
    // The normalised flag has no effect on 32-bit integers.
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    case TINYGLTF_COMPONENT_TYPE_INT: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    // Taken as float: read() has already limited the type to those its caller allows.
    default: {
      float v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

// Turns one parsed model into a granny_file. build() runs checkNodes first, because later steps
// follow a node's children, mesh and skin without testing them again; then come the models and the
// animations. The results are owned by f_, and the raw pointers between them lead into it.
class Reader {
 public:
  // Keeps a reference, so the model must outlive the reader.
  explicit Reader(const tinygltf::Model& g) : g_(g) {}

  granny_file* build();

 private:
  struct View {
    const uint8_t* data;
    size_t length;
    size_t stride;
  };

  // Bytes of a buffer view, checked against its buffer.
  View view(int index, size_t elementSize) const {
    if (index < 0 || size_t(index) >= g_.bufferViews.size()) refuse("buffer view index out of range");
    const tinygltf::BufferView& v = g_.bufferViews[size_t(index)];
    if (v.buffer < 0 || size_t(v.buffer) >= g_.buffers.size()) refuse("buffer index out of range");
    const std::vector<unsigned char>& data = g_.buffers[size_t(v.buffer)].data;
    // Compared by subtraction, so that a huge offset plus length cannot wrap round and pass.
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset)
      refuse("buffer view past the end of its buffer");
    // A stride of 0 means that the elements are packed without gaps.
    const size_t stride = v.byteStride ? v.byteStride : elementSize;
    if (stride < elementSize) refuse("buffer view stride below the element size");
    return View{data.data() + v.byteOffset, v.byteLength, stride};
  }

  // An accessor's components as numbers (count x components), sparse values applied.
  std::vector<double> read(int index, std::initializer_list<int> types, std::initializer_list<int> componentTypes,
                           size_t* countOut, int* typeOut = nullptr) const {
    if (index < 0 || size_t(index) >= g_.accessors.size()) refuse("accessor index out of range");
    const tinygltf::Accessor& a = g_.accessors[size_t(index)];
    if (std::find(types.begin(), types.end(), a.type) == types.end()) refuse("accessor of an unexpected type");
    if (std::find(componentTypes.begin(), componentTypes.end(), a.componentType) == componentTypes.end())
      refuse("accessor of an unexpected component type");
    const size_t comps = size_t(componentCount(a.type));
    const size_t csize = size_t(componentSize(a.componentType));
    const size_t elementSize = comps * csize;
    std::vector<double> out;
    // Without a buffer view the elements are zeros, which the sparse part below may replace.
    if (a.bufferView < 0) {
      if (a.count > kMaxUnbackedCount) refuse("accessor count too large");
      out.assign(a.count * comps, 0.0);
    } else {
      const View v = view(a.bufferView, elementSize);
      if (a.count > 0) {
        if (a.byteOffset > v.length) refuse("accessor offset past its buffer view");
        const size_t room = v.length - a.byteOffset;
        // The last element needs its own size, not a full stride. With room 100, elements of 12
        // and stride 16, (100 - 12) / 16 = 5 steps fit, so 6 elements pass and the last ends at
        // byte 92. Dividing keeps a huge count from overflowing.
        if (room < elementSize || (a.count - 1) > (room - elementSize) / v.stride)
          refuse("accessor range past its buffer view");
      }
      // Allocated after the range check, so the count is bounded by bytes that are really there.
      out.resize(a.count * comps);
      for (size_t i = 0; i < a.count; ++i) {
        const uint8_t* e = v.data + a.byteOffset + i * v.stride;
        for (size_t c = 0; c < comps; ++c) out[i * comps + c] = component(e + c * csize, a.componentType, a.normalized);
      }
    }
    if (a.sparse.isSparse && a.sparse.count > 0) {
      const size_t n = size_t(a.sparse.count);
      const int itype = a.sparse.indices.componentType;
      const size_t isize = size_t(componentSize(itype));
      if (itype != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && itype != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
          itype != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
        refuse("sparse indices of an unexpected component type");
      // Both sparse arrays are stepped by the size of their elements; the strides of their views
      // are not used.
      const View iv = view(a.sparse.indices.bufferView, isize);
      const View vv = view(a.sparse.values.bufferView, elementSize);
      const size_t ioff = size_t(std::max(0, a.sparse.indices.byteOffset));
      const size_t voff = size_t(std::max(0, a.sparse.values.byteOffset));
      if (ioff > iv.length || (iv.length - ioff) / isize < n) refuse("sparse indices past their buffer view");
      if (voff > vv.length || (vv.length - voff) / elementSize < n) refuse("sparse values past their buffer view");
      for (size_t k = 0; k < n; ++k) {
        // A double holds a 32-bit index exactly, so the comparison and the cast back lose nothing.
        const double target = component(iv.data + ioff + k * isize, itype, false);
        if (target >= double(a.count)) refuse("sparse index out of range");
        const uint8_t* e = vv.data + voff + k * elementSize;
        for (size_t c = 0; c < comps; ++c)
          out[size_t(target) * comps + c] = component(e + c * csize, a.componentType, a.normalized);
      }
    }
    // NaN would slip through the range comparisons made on these values later, so it is stopped
    // here together with infinity.
    for (double d : out)
      if (!std::isfinite(d)) refuse("accessor holds a value that is not finite");
    *countOut = a.count;
    if (typeOut) *typeOut = a.type;
    return out;
  }

  void checkNodes();
  // Names bones and animation tracks alike, so the two match even for a nameless node: node 7
  // becomes "node7" in both.
  std::string boneName(int node) const {
    const std::string& n = g_.nodes[size_t(node)].name;
    return n.empty() ? "node" + std::to_string(node) : n;
  }
  granny_transform localTransform(int node) const;
  void buildModel(const std::vector<int>& roots, int modelIndex);
  granny_mesh* buildMesh(int node, const std::vector<int>& boneOfNode, const granny_skeleton& skeleton,
                         const std::vector<math::Mat>& restWorld);
  granny_material* material(int index);
  void buildAnimation(int index);

  const tinygltf::Model& g_;
  // Owner of the results until build() releases it at its end; a refusal before that frees
  // everything with the reader.
  std::unique_ptr<granny_file> f_ = std::make_unique<granny_file>();
  // Parent of each node, -1 for a root; filled by checkNodes.
  std::vector<int> parent_;
  // One slot per glTF material, null until material() first needs it.
  std::vector<granny_material*> materials_;
  granny_material* defaultMaterial_ = nullptr;
};

// Proves that the nodes form a forest. The walks in build and buildModel keep no record of visited
// nodes and would not end on a cycle.
void Reader::checkNodes() {
  const size_t n = g_.nodes.size();
  parent_.assign(n, -1);
  for (size_t i = 0; i < n; ++i) {
    const tinygltf::Node& node = g_.nodes[i];
    for (int c : node.children) {
      if (c < 0 || size_t(c) >= n) refuse("node child index out of range");
      // A child may be claimed once, so one listed twice by the same node is refused too.
      if (parent_[size_t(c)] != -1 || size_t(c) == i) refuse("node with two parents or a cycle of nodes");
      parent_[size_t(c)] = int(i);
    }
    // A negative index means no mesh or no skin, so just the upper end is tested.
    if (node.mesh >= int(g_.meshes.size())) refuse("node mesh index out of range");
    if (node.skin >= int(g_.skins.size())) refuse("node skin index out of range");
    if (!node.matrix.empty() && node.matrix.size() != 16) refuse("node matrix of the wrong size");
    if (!node.translation.empty() && node.translation.size() != 3) refuse("node translation of the wrong size");
    if (!node.rotation.empty() && node.rotation.size() != 4) refuse("node rotation of the wrong size");
    if (!node.scale.empty() && node.scale.size() != 3) refuse("node scale of the wrong size");
  }
  // With one parent each, a cycle is a loop that never reaches a root.
  for (size_t i = 0; i < n; ++i) {
    // In a forest the way up passes fewer than n parents, so more than n steps prove a loop. Nodes
    // 0 and 1 that name each other as children have one parent each, pass the first loop and are
    // caught here.
    size_t steps = 0;
    for (int p = parent_[i]; p != -1; p = parent_[size_t(p)])
      if (++steps > n) refuse("cycle of nodes");
  }
}

// Gives position, unit quaternion and scale in the game's axes, where x is negated. A matrix takes
// precedence over separate translation, rotation and scale; parts that are absent keep the
// starting values of granny_transform.
granny_transform Reader::localTransform(int index) const {
  const tinygltf::Node& node = g_.nodes[size_t(index)];
  granny_transform t;
  if (node.matrix.size() == 16) {
    // Column-major glTF storage read row by row is the row-vector matrix;
    // the axis change is S M S with S = diag(-1, 1, 1).
    float m[16];
    for (int i = 0; i < 16; ++i) m[i] = float(node.matrix[size_t(i)]);
    // Row 0 and column 0 change sign except for their shared corner, which would change twice. A
    // translation of 5 in m[12] becomes -5.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if ((r == 0) != (c == 0)) m[r * 4 + c] = -m[r * 4 + c];
    // The scale is the length of each of the first three rows.
    float s[3];
    for (int r = 0; r < 3; ++r)
      s[r] = std::sqrt(m[r * 4] * m[r * 4] + m[r * 4 + 1] * m[r * 4 + 1] + m[r * 4 + 2] * m[r * 4 + 2]);
    const float det =
        m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) + m[2] * (m[4] * m[9] - m[5] * m[8]);
    // A negative determinant means a mirrored matrix, which a quaternion cannot express. The sign
    // goes to the x scale, so dividing row 0 by it leaves a determinant above 0.
    if (det < 0) s[0] = -s[0];
    float r[9];
    // A row of length 0 has no direction and becomes the identity row instead of a division by 0.
    for (int row = 0; row < 3; ++row)
      for (int c = 0; c < 3; ++c) r[row * 3 + c] = s[row] != 0 ? m[row * 4 + c] / s[row] : (row == c ? 1.0f : 0.0f);
    // Rotation matrix (row-vector form) to quaternion.
    float q[4];
    const float trace = r[0] + r[4] + r[8];
    // The branch is chosen by a positive trace or else the largest diagonal element, which keeps
    // the divisor k away from 0. The identity has trace 3, so k is 4 and q is (0, 0, 0, 1). A half
    // turn about x has the diagonal 1, -1, -1: the second branch gives k = 4 and q = (1, 0, 0, 0).
    if (trace > 0) {
      const float k = std::sqrt(trace + 1.0f) * 2;
      q[3] = 0.25f * k;
      q[0] = (r[5] - r[7]) / k;
      q[1] = (r[6] - r[2]) / k;
      q[2] = (r[1] - r[3]) / k;
    } else if (r[0] > r[4] && r[0] > r[8]) {
      const float k = std::sqrt(1.0f + r[0] - r[4] - r[8]) * 2;
      q[3] = (r[5] - r[7]) / k;
      q[0] = 0.25f * k;
      q[1] = (r[1] + r[3]) / k;
      q[2] = (r[6] + r[2]) / k;
    } else if (r[4] > r[8]) {
      const float k = std::sqrt(1.0f + r[4] - r[0] - r[8]) * 2;
      q[3] = (r[6] - r[2]) / k;
      q[0] = (r[1] + r[3]) / k;
      q[1] = 0.25f * k;
      q[2] = (r[5] + r[7]) / k;
    } else {
      const float k = std::sqrt(1.0f + r[8] - r[0] - r[4]) * 2;
      q[3] = (r[1] - r[3]) / k;
      q[0] = (r[6] + r[2]) / k;
      q[1] = (r[5] + r[7]) / k;
      q[2] = 0.25f * k;
    }
    // Rounding or shear in the matrix can leave a length other than 1. Length 0 falls back to no
    // rotation.
    const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    for (int i = 0; i < 4; ++i) t.Orientation[i] = len > 0 ? q[i] / len : (i == 3 ? 1.0f : 0.0f);
    for (int i = 0; i < 3; ++i) t.Scale[i] = s[i];
    // m[12] already has its sign changed by the loop above, unlike the separate translation below.
    t.Position[0] = m[12];
    t.Position[1] = m[13];
    t.Position[2] = m[14];
  } else {
    if (node.translation.size() == 3) {
      t.Position[0] = -float(node.translation[0]);
      t.Position[1] = float(node.translation[1]);
      t.Position[2] = float(node.translation[2]);
    }
    if (node.rotation.size() == 4) {
      // Mirroring x keeps a turn about x and reverses turns about y and z, hence the two signs.
      // buildAnimation applies the same rule to rotation keys; the two must stay alike, or
      // animated bones would turn differently from the rest pose.
      float q[4] = {float(node.rotation[0]), -float(node.rotation[1]), -float(node.rotation[2]),
                    float(node.rotation[3])};
      const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
      if (len > 0)
        for (int i = 0; i < 4; ++i) t.Orientation[i] = q[i] / len;
    }
    // A scale along the axes is the same after mirroring x, so no sign changes.
    if (node.scale.size() == 3)
      for (int i = 0; i < 3; ++i) t.Scale[i] = float(node.scale[size_t(i)]);
  }
  // A finite double can become infinite when narrowed to float, so the results are tested rather
  // than the input.
  for (float v : t.Position)
    if (!std::isfinite(v)) refuse("node transform that is not finite");
  for (float v : t.Orientation)
    if (!std::isfinite(v)) refuse("node transform that is not finite");
  for (float v : t.Scale)
    if (!std::isfinite(v)) refuse("node transform that is not finite");
  return t;
}

// Returns one object per glTF material, made on first use, so buildMesh can tell materials apart
// by pointer. A negative index gives one default material shared by the whole file.
granny_material* Reader::material(int index) {
  if (index < 0) {
    if (!defaultMaterial_) {
      f_->materials.push_back(std::make_unique<granny_material>());
      defaultMaterial_ = f_->materials.back().get();
      defaultMaterial_->Name = f_->keep("default");
    }
    return defaultMaterial_;
  }
  if (size_t(index) >= g_.materials.size()) refuse("material index out of range");
  if (materials_.empty()) materials_.assign(g_.materials.size(), nullptr);
  if (materials_[size_t(index)]) return materials_[size_t(index)];
  const tinygltf::Material& m = g_.materials[size_t(index)];
  f_->materials.push_back(std::make_unique<granny_material>());
  granny_material* out = f_->materials.back().get();
  out->Name = f_->keep(m.name.empty() ? "material" + std::to_string(index) : m.name);
  const int tex = m.pbrMetallicRoughness.baseColorTexture.index;
  if (tex >= 0) {
    if (size_t(tex) >= g_.textures.size()) refuse("texture index out of range");
    const int source = g_.textures[size_t(tex)].source;
    if (source >= int(g_.images.size())) refuse("image index out of range");
    if (source >= 0) {
      const tinygltf::Image& image = g_.images[size_t(source)];
      // An embedded "data:" URI is no file name, so the image's own name is used instead. With
      // neither, the material gets no texture.
      const bool usableUri = !image.uri.empty() && image.uri.compare(0, 5, "data:") != 0;
      const std::string name = usableUri ? image.uri : image.name;
      if (!name.empty()) {
        f_->textures.push_back(std::make_unique<granny_texture>());
        f_->textures.back()->FromFileName = f_->keep(name);
        out->DiffuseColor = f_->textures.back().get();
      }
    }
  }
  materials_[size_t(index)] = out;
  return out;
}

// Merges the primitives of a node's mesh into one vertex array and one index array, with a
// triangle group for each primitive that has indices. The node must already be a bone in
// boneOfNode, and the skeleton must be complete.
granny_mesh* Reader::buildMesh(int nodeIndex, const std::vector<int>& boneOfNode, const granny_skeleton& skeleton,
                               const std::vector<math::Mat>& restWorld) {
  const tinygltf::Node& node = g_.nodes[size_t(nodeIndex)];
  const tinygltf::Mesh& gm = g_.meshes[size_t(node.mesh)];
  auto verts = std::make_unique<std::vector<granny_pwnt3432_vertex>>();
  auto idx = std::make_unique<std::vector<uint16_t>>();
  auto groups = std::make_unique<std::vector<granny_tri_material_group>>();
  auto mats = std::make_unique<std::vector<granny_material_binding>>();
  auto bindings = std::make_unique<std::vector<granny_bone_binding>>();

  // Bone bindings: a skin's joints in order, else the node itself.
  std::vector<int> bindingBone;
  // BoneIndices of a vertex count in this list, not in the skeleton. If a skin's joints are bones
  // 2 and 5, vertex index 1 means bone 5.
  if (node.skin >= 0) {
    const tinygltf::Skin& skin = g_.skins[size_t(node.skin)];
    if (skin.joints.empty()) refuse("skin without joints");
    for (int j : skin.joints) {
      if (j < 0 || size_t(j) >= g_.nodes.size() || boneOfNode[size_t(j)] < 0) refuse("skin joint out of range");
      bindingBone.push_back(boneOfNode[size_t(j)]);
    }
  } else {
    bindingBone.push_back(boneOfNode[size_t(nodeIndex)]);
  }
  const float* place = restWorld[size_t(boneOfNode[size_t(nodeIndex)])].m;

  for (const tinygltf::Primitive& p : gm.primitives) {
    // A mode of -1 passes as triangles, the glTF default when none is given.
    if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) refuse("primitive that is not a triangle list");
    const auto pos = p.attributes.find("POSITION");
    if (pos == p.attributes.end()) refuse("primitive without positions");
    size_t count = 0;
    const std::vector<double> positions =
        read(pos->second, {TINYGLTF_TYPE_VEC3}, {TINYGLTF_COMPONENT_TYPE_FLOAT}, &count);
    // Indices of a primitive start at 0, so they are shifted by the vertices collected before it.
    // After a primitive of 100 vertices, index 3 of the next becomes 103.
    const size_t base = verts->size();
    // base never exceeds kMaxVertices, as this same test held for the primitives before, so the
    // subtraction cannot wrap.
    if (count > kMaxVertices - base) refuse("mesh above 65535 vertices");
    std::vector<double> normals, uvs, joints, weights;
    size_t n = 0;
    if (auto a = p.attributes.find("NORMAL"); a != p.attributes.end()) {
      normals = read(a->second, {TINYGLTF_TYPE_VEC3}, {TINYGLTF_COMPONENT_TYPE_FLOAT}, &n);
      if (n != count) refuse("normal count differs from the position count");
    }
    if (auto a = p.attributes.find("TEXCOORD_0"); a != p.attributes.end()) {
      uvs = read(a->second, {TINYGLTF_TYPE_VEC2},
                 {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                  TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                 &n);
      if (n != count) refuse("texture coordinate count differs from the position count");
    }
    // Joints count only on a node with a skin. A skinned primitive without them hangs fully on the
    // first joint, through the default weight below.
    if (node.skin >= 0) {
      if (auto a = p.attributes.find("JOINTS_0"); a != p.attributes.end()) {
        // Normalising would turn joint 3 into 3 / 255. The range test only guards this lookup;
        // read() refuses a bad index itself.
        if (a->second >= 0 && size_t(a->second) < g_.accessors.size() && g_.accessors[size_t(a->second)].normalized)
          refuse("joint indices stored normalised");
        joints = read(a->second, {TINYGLTF_TYPE_VEC4},
                      {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT}, &n);
        if (n != count) refuse("joint count differs from the position count");
        const auto w = p.attributes.find("WEIGHTS_0");
        if (w == p.attributes.end()) refuse("joints without weights");
        weights = read(w->second, {TINYGLTF_TYPE_VEC4},
                       {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                        TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
                       &n);
        if (n != count) refuse("weight count differs from the position count");
      }
    }
    for (size_t i = 0; i < count; ++i) {
      granny_pwnt3432_vertex v{};
      float pos3[3] = {-float(positions[i * 3]), float(positions[i * 3 + 1]), float(positions[i * 3 + 2])};
      // Used when the primitive has no normals: the vertex points along +y.
      float nrm[3] = {0, 1, 0};
      if (!normals.empty())
        nrm[0] = -float(normals[i * 3]), nrm[1] = float(normals[i * 3 + 1]), nrm[2] = float(normals[i * 3 + 2]);
      if (!uvs.empty()) v.UV[0] = float(uvs[i * 2]), v.UV[1] = float(uvs[i * 2 + 1]);
      v.BoneWeights[0] = 1.0f;
      if (!joints.empty()) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
          float w = float(weights[i * 4 + size_t(k)]);
          if (w < 0) refuse("negative vertex weight");
          const double j = joints[i * 4 + size_t(k)];
          // An unused slot may hold a meaningless joint, so the index is tested only for a weight
          // above 0 and stored as 0 otherwise.
          if (w > 0 && j >= double(bindingBone.size())) refuse("joint index out of range");
          v.BoneIndices[k] = w > 0 ? uint16_t(j) : 0;
          v.BoneWeights[k] = w;
          sum += w;
        }
        // Weights 0.5, 0.3, 0, 0 sum to 0.8 and become 0.625, 0.375, 0, 0. If all four are 0, the
        // vertex goes fully to the first binding.
        if (sum > 0) {
          for (float& w : v.BoneWeights) w /= sum;
        } else {
          v.BoneWeights[0] = 1.0f;
        }
        // Skinned vertices stay where the file puts them: in glTF the joints place them, and the
        // transform of the mesh's own node does not count.
        std::memcpy(v.Position, pos3, sizeof pos3);
        std::memcpy(v.Normal, nrm, sizeof nrm);
      } else if (node.skin >= 0) {
        std::memcpy(v.Position, pos3, sizeof pos3);
        std::memcpy(v.Normal, nrm, sizeof nrm);
      } else {
        // Unskinned: into model space at rest, moved whole by its node.
        math::transformPoint(pos3, place, v.Position);
        math::transformVector(nrm, place, v.Normal);
      }
      // Scale in the node's matrix changes the length of the normal, so it is brought back to 1. A
      // zero normal stays zero.
      const float len = std::sqrt(v.Normal[0] * v.Normal[0] + v.Normal[1] * v.Normal[1] + v.Normal[2] * v.Normal[2]);
      if (len > 0)
        for (float& c : v.Normal) c /= len;
      verts->push_back(v);
    }
    std::vector<double> primIndices;
    if (p.indices >= 0) {
      primIndices = read(p.indices, {TINYGLTF_TYPE_SCALAR},
                         {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                          TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                         &n);
    } else {
      // Without an index accessor the vertices form triangles in their stored order: 0, 1, 2, then
      // 3, 4, 5.
      primIndices.resize(count);
      std::iota(primIndices.begin(), primIndices.end(), 0.0);
    }
    if (primIndices.size() % 3 != 0) refuse("index count not a multiple of 3");
    for (double i : primIndices)
      if (i >= double(count)) refuse("vertex index out of range");
    if (primIndices.empty()) continue;
    // Material binding: one per distinct material, in order of first use.
    granny_material* m = material(p.material);
    int mi = -1;
    // Comparing pointers is enough, since material() returns the same object for the same index.
    for (size_t k = 0; k < mats->size(); ++k)
      if ((*mats)[k].Material == m) mi = int(k);
    if (mi < 0) {
      mats->push_back(granny_material_binding{m});
      mi = int(mats->size()) - 1;
    }
    granny_tri_material_group g;
    g.MaterialIndex = mi;
    // Counted in triangles and taken before this primitive's indices are added: 36 indices so far
    // give 12.
    g.TriFirst = int(idx->size() / 3);
    g.TriCount = int(primIndices.size() / 3);
    groups->push_back(g);
    // Negating x mirrors the triangles: reverse the winding to keep the fronts.
    for (size_t t = 0; t < primIndices.size(); t += 3) {
      // Triangle 0, 1, 2 is stored as 0, 2, 1. The sum fits uint16_t because of the vertex limit
      // checked above.
      idx->push_back(uint16_t(base + size_t(primIndices[t])));
      idx->push_back(uint16_t(base + size_t(primIndices[t + 2])));
      idx->push_back(uint16_t(base + size_t(primIndices[t + 1])));
    }
  }

  // Bone boxes, in bone space, from the vertices each binding moves.
  bindings->resize(bindingBone.size());
  // The first vertex of a binding sets its box; comparing it with the initial values would stretch
  // the box towards them. A binding that moves no vertex keeps its initial box.
  std::vector<bool> seen(bindingBone.size(), false);
  for (size_t b = 0; b < bindingBone.size(); ++b) (*bindings)[b].BoneName = skeleton.Bones[bindingBone[b]].Name;
  for (const granny_pwnt3432_vertex& v : *verts) {
    for (int k = 0; k < 4; ++k) {
      if (v.BoneWeights[k] <= 0) continue;
      const size_t b = v.BoneIndices[k];
      float local[3];
      // Needs the final inverse matrices, including those a skin supplies, so buildModel fills
      // them before it calls buildMesh.
      math::transformPoint(v.Position, skeleton.Bones[bindingBone[b]].InverseWorld4x4, local);
      granny_bone_binding& bb = (*bindings)[b];
      for (int c = 0; c < 3; ++c) {
        bb.OBBMin[c] = seen[b] ? std::min(bb.OBBMin[c], local[c]) : local[c];
        bb.OBBMax[c] = seen[b] ? std::max(bb.OBBMax[c], local[c]) : local[c];
      }
      seen[b] = true;
    }
  }

  f_->meshes.push_back(std::make_unique<granny_mesh>());
  granny_mesh* mesh = f_->meshes.back().get();
  mesh->Name = f_->keep(!gm.name.empty()     ? gm.name
                        : !node.name.empty() ? node.name
                                             : "mesh" + std::to_string(node.mesh));
  mesh->VertexCount = int(verts->size());
  // These pointers stay valid when the arrays are handed to f_ below: only the unique_ptr moves,
  // not the vector. The arrays must not grow after this.
  mesh->Vertices = verts->data();
  mesh->IndexCount = int(idx->size());
  mesh->Indices = idx->data();
  mesh->TriangleGroupCount = int(groups->size());
  mesh->TriangleGroups = groups->data();
  mesh->MaterialBindingCount = int(mats->size());
  mesh->MaterialBindings = mats->data();
  mesh->BoneBindingCount = int(bindings->size());
  mesh->BoneBindings = bindings->data();
  f_->vertices.push_back(std::move(verts));
  f_->indices.push_back(std::move(idx));
  f_->groups.push_back(std::move(groups));
  f_->materialBindings.push_back(std::move(mats));
  f_->boneBindings.push_back(std::move(bindings));
  return mesh;
}

// Builds one model with one skeleton from one or more root subtrees; roots must not be empty.
// Bones and inverse matrices come first, then the skeleton, then the meshes, which read both.
void Reader::buildModel(const std::vector<int>& roots, int modelIndex) {
  // Bones: the nodes of the roots' subtrees, depth-first.
  std::vector<int> order;
  std::vector<int> boneParent;
  std::vector<int> stack;
  for (int r : roots) {
    stack.push_back(r);
    while (!stack.empty()) {
      const int n = stack.back();
      stack.pop_back();
      order.push_back(n);
      const auto& ch = g_.nodes[size_t(n)].children;
      // Pushed in reverse so that children are popped in file order. A parent enters the order
      // before its children, which the matrix products below depend on.
      for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
  }
  // The way back from node to bone; -1 marks nodes outside this model.
  std::vector<int> boneOfNode(g_.nodes.size(), -1);
  for (size_t b = 0; b < order.size(); ++b) boneOfNode[size_t(order[b])] = int(b);

  auto bones = std::make_unique<std::vector<granny_bone>>(order.size());
  std::vector<math::Mat> restWorld(order.size());
  for (size_t b = 0; b < order.size(); ++b) {
    granny_bone& bone = (*bones)[b];
    const int n = order[b];
    bone.Name = f_->keep(boneName(n));
    // With several roots, several bones have no parent and get -1.
    bone.ParentIndex = parent_[size_t(n)] >= 0 ? boneOfNode[size_t(parent_[size_t(n)])] : -1;
    bone.LocalTransform = localTransform(n);
    math::Mat local;
    math::composeTransform(bone.LocalTransform, local.m);
    // Row vectors apply the local matrix first and the parent's after it. The parent has a lower
    // bone number, so its world matrix is ready.
    if (bone.ParentIndex >= 0) math::multiply(local.m, restWorld[size_t(bone.ParentIndex)].m, restWorld[b].m);
    else restWorld[b] = local;
    // A matrix without an inverse, for example with a scale of 0, gets the identity instead.
    if (!math::invert(restWorld[b].m, bone.InverseWorld4x4)) std::memcpy(bone.InverseWorld4x4, math::identity().m, 64);
  }
  // A joint's inverse bind matrix, where a skin gives one, is its inverse rest.
  std::vector<bool> bound(order.size(), false);
  for (int n : order) {
    const int s = g_.nodes[size_t(n)].skin;
    if (s < 0) continue;
    const tinygltf::Skin& skin = g_.skins[size_t(s)];
    if (skin.inverseBindMatrices < 0) continue;
    size_t count = 0;
    const std::vector<double> m =
        read(skin.inverseBindMatrices, {TINYGLTF_TYPE_MAT4}, {TINYGLTF_COMPONENT_TYPE_FLOAT}, &count);
    if (count < skin.joints.size()) refuse("fewer inverse bind matrices than joints");
    for (size_t j = 0; j < skin.joints.size(); ++j) {
      const int node = skin.joints[j];
      if (node < 0 || size_t(node) >= g_.nodes.size() || boneOfNode[size_t(node)] < 0)
        refuse("skin joint out of range");
      const size_t b = size_t(boneOfNode[size_t(node)]);
      // When several skins share a joint, the first one in bone order decides its matrix.
      if (bound[b]) continue;
      bound[b] = true;
      float* out = (*bones)[b].InverseWorld4x4;
      // The same change of axes as in localTransform: row 0 and column 0 change sign, their corner
      // does not.
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          out[r * 4 + c] = float(m[j * 16 + size_t(r * 4 + c)]) * (((r == 0) != (c == 0)) ? -1.0f : 1.0f);
    }
  }

  f_->skeletons.push_back(std::make_unique<granny_skeleton>());
  granny_skeleton* skeleton = f_->skeletons.back().get();
  skeleton->Name = f_->keep(boneName(roots.front()));
  skeleton->BoneCount = int(bones->size());
  skeleton->Bones = bones->data();
  f_->bones.push_back(std::move(bones));

  auto meshList = std::make_unique<std::vector<granny_model_mesh_binding>>();
  // A glTF mesh used by two nodes is built twice, because unskinned vertices are stored already
  // moved by their node.
  for (int n : order)
    if (g_.nodes[size_t(n)].mesh >= 0)
      meshList->push_back(granny_model_mesh_binding{buildMesh(n, boneOfNode, *skeleton, restWorld)});

  f_->models.push_back(std::make_unique<granny_model>());
  granny_model* model = f_->models.back().get();
  model->Name = g_.nodes[size_t(roots.front())].name.empty() ? f_->keep("model" + std::to_string(modelIndex))
                                                             : f_->keep(g_.nodes[size_t(roots.front())].name);
  model->Skeleton = skeleton;
  model->MeshBindingCount = int(meshList->size());
  model->MeshBindings = meshList->data();
  f_->meshBindingLists.push_back(std::move(meshList));
  f_->modelList.push_back(model);
}

// Gathers the channels of a node into one track with position, orientation and scale curves. A
// path without a channel leaves its curve empty.
void Reader::buildAnimation(int index) {
  const tinygltf::Animation& a = g_.animations[size_t(index)];
  auto anim = std::make_unique<granny_animation>();
  anim->name = a.name.empty() ? "animation" + std::to_string(index) : a.name;
  std::vector<int> trackOfNode(g_.nodes.size(), -1);
  for (const tinygltf::AnimationChannel& ch : a.channels) {
    if (ch.target_node < 0 || size_t(ch.target_node) >= g_.nodes.size()) refuse("animation channel node out of range");
    if (ch.sampler < 0 || size_t(ch.sampler) >= a.samplers.size()) refuse("animation sampler index out of range");
    const int comps = ch.target_path == "translation" ? 3
                      : ch.target_path == "rotation"  ? 4
                      : ch.target_path == "scale"     ? 3
                                                      : 0;
    if (comps == 0) continue;  // morph weights: nothing here to move
    const tinygltf::AnimationSampler& s = a.samplers[size_t(ch.sampler)];
    const bool cubic = s.interpolation == "CUBICSPLINE";
    if (!cubic && !s.interpolation.empty() && s.interpolation != "LINEAR" && s.interpolation != "STEP")
      refuse("unknown interpolation " + s.interpolation);
    size_t keys = 0, outCount = 0;
    const std::vector<double> times = read(s.input, {TINYGLTF_TYPE_SCALAR}, {TINYGLTF_COMPONENT_TYPE_FLOAT}, &keys);
    const std::vector<double> values = read(
        s.output, {comps == 3 ? TINYGLTF_TYPE_VEC3 : TINYGLTF_TYPE_VEC4},
        comps == 3 ? std::initializer_list<int>{TINYGLTF_COMPONENT_TYPE_FLOAT}
                   : std::initializer_list<int>{TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_BYTE,
                                                TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_SHORT,
                                                TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT},
        &outCount);
    // A cubic spline stores three values per key, so 10 keys need 30 values; the other modes need
    // 10.
    if (outCount != keys * (cubic ? 3 : 1)) refuse("animation keys and values differ in count");
    for (size_t k = 0; k < keys; ++k) {
      // Equal neighbouring times are accepted; a step back is not. The duration becomes the latest
      // key time over the channels used.
      if (times[k] < 0 || (k > 0 && times[k] < times[k - 1])) refuse("animation key times not rising");
      anim->duration = std::max(anim->duration, float(times[k]));
    }
    int& t = trackOfNode[size_t(ch.target_node)];
    if (t < 0) {
      t = int(anim->tracks.size());
      anim->tracks.push_back(granny_track{boneName(ch.target_node), {}, {}, {}});
    }
    // Taken after the push_back above, which may move the tracks to new storage.
    granny_track& track = anim->tracks[size_t(t)];
    granny_curve& curve = comps == 4                        ? track.orientation
                          : ch.target_path == "translation" ? track.position
                                                            : track.scale;
    // A later channel for the same node and path replaces the earlier one instead of adding to it.
    curve = granny_curve{};
    curve.step = s.interpolation == "STEP";
    for (size_t k = 0; k < keys; ++k) {
      curve.times.push_back(float(times[k]));
      // A cubic key is in-tangent, value, out-tangent: the value is taken.
      const double* v = values.data() + (cubic ? (k * 3 + 1) : k) * size_t(comps);
      if (comps == 4) {
        float q[4] = {float(v[0]), -float(v[1]), -float(v[2]), float(v[3])};
        const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        // Such a key has no direction to normalise, and the division below would give no number.
        if (!(len > 0)) refuse("rotation key of zero length");
        for (float c : q) curve.values.push_back(c / len);
      } else if (&curve == &track.position) {
        curve.values.insert(curve.values.end(), {-float(v[0]), float(v[1]), float(v[2])});
      } else {
        curve.values.insert(curve.values.end(), {float(v[0]), float(v[1]), float(v[2])});
      }
    }
  }
  f_->animationList.push_back(anim.get());
  f_->animations.push_back(std::move(anim));
}

// Can run once per reader, since the last step gives f_ away.
granny_file* Reader::build() {
  // A required extension may change what the data means, so the file is refused; optional ones are
  // ignored.
  if (!g_.extensionsRequired.empty()) refuse("required extension " + g_.extensionsRequired.front());
  checkNodes();
  // The scene's roots, else every node without a parent.
  std::vector<int> roots;
  if (!g_.scenes.empty()) {
    // A negative default scene means that none is named, and the first is used.
    const int s = g_.defaultScene >= 0 ? g_.defaultScene : 0;
    if (size_t(s) >= g_.scenes.size()) refuse("scene index out of range");
    for (int n : g_.scenes[size_t(s)].nodes) {
      if (n < 0 || size_t(n) >= g_.nodes.size()) refuse("scene node index out of range");
      // Together with the test for duplicates this keeps the root subtrees apart, so no node is
      // walked twice.
      if (parent_[size_t(n)] != -1) refuse("scene root with a parent");
      if (std::find(roots.begin(), roots.end(), n) != roots.end()) refuse("scene root listed twice");
      roots.push_back(n);
    }
  } else {
    for (size_t i = 0; i < g_.nodes.size(); ++i)
      if (parent_[i] == -1) roots.push_back(int(i));
  }
  // Root subtrees joined by skins that reach across them.
  std::vector<int> rootOf(g_.nodes.size(), -1);
  // Marks each node with the root above it; nodes outside the scene keep -1 and take no part in
  // the models.
  for (int r : roots) {
    std::vector<int> stack{r};
    while (!stack.empty()) {
      const int n = stack.back();
      stack.pop_back();
      rootOf[size_t(n)] = r;
      for (int c : g_.nodes[size_t(n)].children) stack.push_back(c);
    }
  }
  // Links between roots, each starting as its own group. If a mesh under root 0 has a skin with
  // joints under root 4, group[4] becomes 0 and the two subtrees make one model with one skeleton.
  std::vector<int> group(g_.nodes.size());
  std::iota(group.begin(), group.end(), 0);
  // Follows the links to the group's final root and shortens the path as it goes.
  const auto find = [&](int x) {
    while (group[size_t(x)] != x) x = group[size_t(x)] = group[size_t(group[size_t(x)])];
    return x;
  };
  bool anyMesh = false;
  for (size_t n = 0; n < g_.nodes.size(); ++n) {
    if (rootOf[n] < 0) continue;
    if (g_.nodes[n].mesh >= 0) anyMesh = true;
    if (g_.nodes[n].skin < 0) continue;
    for (int j : g_.skins[size_t(g_.nodes[n].skin)].joints) {
      if (j < 0 || size_t(j) >= g_.nodes.size() || rootOf[size_t(j)] < 0) refuse("skin joint outside the scene");
      group[size_t(find(rootOf[size_t(j)]))] = find(rootOf[n]);
    }
  }
  // Only node trees with meshes are models: an animation file's nodes are not.
  if (anyMesh) {
    std::vector<int> done;
    for (int r : roots) {
      const int key = find(r);
      // The first root of a group builds the model with the group's roots as members; the later
      // ones are skipped here.
      if (std::find(done.begin(), done.end(), key) != done.end()) continue;
      done.push_back(key);
      std::vector<int> members;
      bool hasMesh = false;
      for (int r2 : roots)
        if (find(r2) == key) members.push_back(r2);
      for (size_t n = 0; n < g_.nodes.size(); ++n)
        if (rootOf[n] >= 0 && find(rootOf[n]) == key && g_.nodes[n].mesh >= 0) hasMesh = true;
      if (hasMesh) buildModel(members, int(f_->modelList.size()));
    }
  }
  for (size_t a = 0; a < g_.animations.size(); ++a) buildAnimation(int(a));

  granny_file* f = f_.get();
  // Set last, because the lists are complete and no push_back can move their storage any more.
  f->info.ModelCount = int(f->modelList.size());
  f->info.Models = f->modelList.data();
  f->info.AnimationCount = int(f->animationList.size());
  f->info.Animations = f->animationList.data();
  return f_.release();
}

}  // namespace

// Refusals and other exceptions from the load end here as a logged error and a null result. On
// success the caller receives the file as a raw pointer that no owner here will free.
granny_file* readGlbFile(const uint8_t* bytes, size_t size) {
  try {
    if (!bytes) refuse("no bytes");
    // Must come before the length is read from bytes + 8 below, since it makes sure that those
    // bytes exist.
    checkContainer(bytes, size);
    tinygltf::TinyGLTF loader;
    loader.SetFsCallbacks(tinygltf::FsCallbacks{&noFileExists, &samePath, &noExternalFile, &noWrite, nullptr});
    loader.SetImageLoader(&keepImageUndecoded, nullptr);
    tinygltf::Model g;
    std::string err, warn;
    const uint32_t length = readU32(bytes + 8);
    if (!loader.LoadBinaryFromMemory(&g, &err, &warn, bytes, length, "")) refuse(err.empty() ? "unreadable glTF" : err);
    for (const tinygltf::Buffer& b : g.buffers)
      if (!b.uri.empty() && b.uri.compare(0, 5, "data:") != 0) refuse("external buffer " + b.uri);
    Reader reader(g);
    return reader.build();
  } catch (const std::exception& e) {
    GrannyLog(GrannyErrorLogMessage, GrannyFileReadingLogMessage, e.what());
  } catch (...) {
    GrannyLog(GrannyErrorLogMessage, GrannyFileReadingLogMessage, "unreadable glTF");
  }
  return nullptr;
}

}  // namespace platform::granny
