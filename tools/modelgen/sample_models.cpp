/*
 * Builds sample characters, props and animations from small tables and formulas, and returns them
 * as named GLB byte vectors. For a model, boxes are gathered in a MeshData, addPrimitive copies
 * them into a GltfBuilder as accessors and a mesh, and a node is given the mesh index. For an
 * animation, a pose function is called at even steps and the Pose it fills becomes keys over the
 * same skeleton. Both rest on the order of kBiped, where a bone's place is its node index and its
 * skin joint index. Nodes come first, then finishScene, and glb last.
 */
#include "tools/modelgen/sample_models.h"

#include <array>
#include <cmath>
#include <functional>
#include <map>

#include "tools/modelgen/gltf_builder.h"

namespace modelgen {

namespace {

using Vec3 = std::array<double, 3>;
using Quat = std::array<double, 4>;
constexpr double kPi = 3.14159265358979323846;

// One row of the skeleton. A row's parent has to stand above it in kBiped, because nodes are added
// in table order and a child is given its parent's index. Null marks the root.
struct BoneDef {
  const char* name;
  const char* parent;
  Vec3 offset;  // from the parent, glTF axes: +X is the figure's left, +Z its front
};

// A biped standing with its arms out, facing +Z.
const BoneDef kBiped[] = {
    {"bip01", nullptr, {0, 0, 0}},
    {"bip01 Pelvis", "bip01", {0, 1.0, 0}},
    {"bip01 Spine", "bip01 Pelvis", {0, 0.08, 0}},
    {"Bip01 Spine1", "bip01 Spine", {0, 0.14, 0}},
    {"Bip01 Spine2", "Bip01 Spine1", {0, 0.15, 0}},
    {"bip01 Neck", "Bip01 Spine2", {0, 0.18, 0}},
    {"bip01 Head", "bip01 Neck", {0, 0.08, 0}},
    {"helm", "bip01 Head", {0, 0.22, 0}},
    {"bip01 L Clavicle", "Bip01 Spine2", {0.05, 0.13, 0}},
    {"bip01 L UpperArm", "bip01 L Clavicle", {0.15, 0, 0}},
    {"bip01 L Forearm", "bip01 L UpperArm", {0.28, 0, 0}},
    {"bip01 L Hand", "bip01 L Forearm", {0.25, 0, 0}},
    {"bip01 L Finger0", "bip01 L Hand", {0.1, 0, 0.03}},
    {"palm", "bip01 L Hand", {0.05, 0, 0}},
    {"shield", "bip01 L Forearm", {0.12, 0, 0.06}},
    {"bip01 R Clavicle", "Bip01 Spine2", {-0.05, 0.13, 0}},
    {"bip01 R UpperArm", "bip01 R Clavicle", {-0.15, 0, 0}},
    {"bip01 R Forearm", "bip01 R UpperArm", {-0.28, 0, 0}},
    {"bip01 R Hand", "bip01 R Forearm", {-0.25, 0, 0}},
    {"bip01 R Finger0", "bip01 R Hand", {-0.1, 0, 0.03}},
    {"bip01 R Finger1", "bip01 R Hand", {-0.1, 0, 0}},
    {"bip01 R Finger2", "bip01 R Hand", {-0.1, 0, -0.03}},
    {"handgrip", "bip01 R Hand", {-0.06, 0, 0}},
    {"amulet", "Bip01 Spine2", {0, 0.08, 0.12}},
    {"backgrip", "Bip01 Spine2", {0, 0.05, -0.14}},
    {"bip01 L Thigh", "bip01 Pelvis", {0.1, -0.05, 0}},
    {"bip01 L Calf", "bip01 L Thigh", {0, -0.45, 0}},
    {"bip01 L Foot", "bip01 L Calf", {0, -0.45, 0}},
    {"bip01 L Toe0", "bip01 L Foot", {0, -0.03, 0.14}},
    {"bip01 R Thigh", "bip01 Pelvis", {-0.1, -0.05, 0}},
    {"bip01 R Calf", "bip01 R Thigh", {0, -0.45, 0}},
    {"bip01 R Foot", "bip01 R Calf", {0, -0.45, 0}},
    {"bip01 R Toe0", "bip01 R Foot", {0, -0.03, 0.14}},
};
constexpr int kBoneCount = int(sizeof kBiped / sizeof kBiped[0]);

// The match is exact, letter case included, and the table mixes "bip01" with "Bip01": "Bip01
// Spine1" gives 3, while "bip01 Spine1" gives -1. The character and animation code uses the result
// as an index without testing it, so bone names there must be spelt as in the table.
int boneIndex(const char* name) {
  for (int i = 0; i < kBoneCount; ++i)
    if (std::string(kBiped[i].name) == name) return i;
  return -1;
}

// Sums the offsets from the bone up to the root, which is enough because no bone is rotated at
// rest. The left upper arm gets x = 0.05 + 0.15 = 0.2 and y = 1.0 + 0.08 + 0.14 + 0.15 + 0.13 =
// 1.5. An index of -1 gives the origin.
Vec3 boneWorld(int b) {
  Vec3 p{0, 0, 0};
  for (; b >= 0; b = kBiped[b].parent ? boneIndex(kBiped[b].parent) : -1)
    for (int i = 0; i < 3; ++i) p[size_t(i)] += kBiped[b].offset[size_t(i)];
  return p;
}

// Triangle lists of boxes: 24 vertices (flat normals) and 36 indices each.
struct MeshData {
  // The vertex arrays run in parallel: a vertex owns 3 positions, 3 normals, 2 uvs, 4 joints and 4
  // weights, and box fills them together even for meshes that end up rigid.
  std::vector<float> positions, normals, uvs;
  std::vector<uint32_t> indices;
  std::vector<uint16_t> joints;
  std::vector<float> weights;

  // Counter-clockwise seen from outside, glTF's front.
  void box(Vec3 c, Vec3 h, int bone = 0, int blendBone = -1, Vec3 joint = {0, 0, 0}) {
    // Each row is a face's normal axis, then its u and v axes. Rows in cyclic order, such as x, y,
    // z, have u x v along the positive axis and the swapped rows along the negative one, so the
    // signs alternate with the rows. Changing one table without the other would turn faces inside
    // out.
    static const int axes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    static const int sign[6] = {1, -1, 1, -1, 1, -1};
    // The box's long axis: the end nearest the joint blends with the parent bone.
    int longAxis = 0;
    // The comparison is strict, so on a tie the earlier axis stays. A thigh of half size (0.07,
    // 0.225, 0.07) gives y, a cube gives x.
    for (int i = 1; i < 3; ++i)
      if (h[size_t(i)] > h[size_t(longAxis)]) longAxis = i;
    for (int f = 0; f < 6; ++f) {
      const int n = axes[f][0], u = axes[f][1], v = axes[f][2];
      // Taken before the face's corners are appended, so indices stay right when several boxes
      // share one mesh: the second box starts at vertex 24.
      const uint32_t base = uint32_t(positions.size() / 3);
      const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& k : corners) {
        Vec3 p = c;
        p[size_t(n)] += sign[f] * h[size_t(n)];
        p[size_t(u)] += k[0] * h[size_t(u)];
        p[size_t(v)] += k[1] * h[size_t(v)];
        positions.insert(positions.end(), {float(p[0]), float(p[1]), float(p[2])});
        Vec3 nv{0, 0, 0};
        nv[size_t(n)] = sign[f];
        normals.insert(normals.end(), {float(nv[0]), float(nv[1]), float(nv[2])});
        // Maps the corner signs to 0..1 with v flipped, since glTF's v runs downwards: corner (-1,
        // -1) gets (0, 1) and (1, 1) gets (1, 0). Each face therefore shows the whole image,
        // whatever its size.
        uvs.insert(uvs.end(), {float((k[0] + 1) / 2), float((1 - k[1]) / 2)});
        // Compares the distance to the joint with the distance to the joint mirrored through the
        // box's centre. For the left forearm the centre is x = 0.605 and the joint 0.48, so the
        // mirror is 0.73: corners at 0.48 blend (0 < 0.25) and corners at 0.73 do not. A blendBone
        // of -1 turns blending off.
        const bool nearJoint =
            blendBone >= 0 && std::abs(p[size_t(longAxis)] - joint[size_t(longAxis)]) <
                                  std::abs(p[size_t(longAxis)] - (2 * c[size_t(longAxis)] - joint[size_t(longAxis)]));
        if (nearJoint) {
          // Half the weight goes to the parent bone so that this end of the box follows both bones
          // when the joint bends. The weights of a vertex add up to 1 in either branch, and unused
          // slots hold joint 0 with weight 0.
          joints.insert(joints.end(), {uint16_t(bone), uint16_t(blendBone), 0, 0});
          weights.insert(weights.end(), {0.5f, 0.5f, 0, 0});
        } else {
          joints.insert(joints.end(), {uint16_t(bone), 0, 0, 0});
          weights.insert(weights.end(), {1, 0, 0, 0});
        }
      }
      // Each face's u x v is its outward normal: the corners run counter-clockwise.
      indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
  }
};

// Appends one mesh with a single primitive and returns its index, which the caller stores on a
// node. Without skinned, the joints and weights gathered in m are left out and the mesh simply
// moves with its node.
int addPrimitive(GltfBuilder& b, const MeshData& m, int material, bool skinned, const std::string& name) {
  tinygltf::Primitive p;
  p.mode = TINYGLTF_MODE_TRIANGLES;
  // Bounds are asked for here because glTF requires min and max on the POSITION accessor; normals
  // and uvs do not need them.
  p.attributes["POSITION"] = b.addFloats(m.positions, TINYGLTF_TYPE_VEC3, true);
  p.attributes["NORMAL"] = b.addFloats(m.normals, TINYGLTF_TYPE_VEC3);
  p.attributes["TEXCOORD_0"] = b.addFloats(m.uvs, TINYGLTF_TYPE_VEC2);
  if (skinned) {
    // A byte holds the joint index because the skeleton has 33 bones; a table of more than 256
    // would need the short form.
    p.attributes["JOINTS_0"] = b.addJoints(m.joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE);
    p.attributes["WEIGHTS_0"] = b.addFloats(m.weights, TINYGLTF_TYPE_VEC4);
  }
  // Short indices limit a mesh to what 16 bits can address. The body's 18 boxes make 18 x 24 = 432
  // vertices, far below that.
  p.indices = b.addIndices(m.indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
  p.material = material;
  tinygltf::Mesh mesh;
  mesh.name = name;
  mesh.primitives.push_back(p);
  b.model.meshes.push_back(mesh);
  return int(b.model.meshes.size()) - 1;
}

// The skeleton's nodes; node index = bone index.
void addSkeleton(GltfBuilder& b) {
  // The builder must have no nodes yet, or the node indices would no longer equal the bone indices
  // used by skins and animation channels. Only translations are given; the rotations stay at
  // addNode's identity default.
  for (const BoneDef& d : kBiped) b.addNode(d.name, d.parent ? boneIndex(d.parent) : -1, d.offset);
}

// The centre is in the figure's own space at rest, not relative to the bone. The left upper arm
// box, centre x 0.34 and half 0.14, thus reaches from its shoulder at 0.2 to the elbow at 0.48.
struct BodyBox {
  const char* bone;
  Vec3 centre, half;
};

const BodyBox kBody[] = {
    {"bip01 Pelvis", {0, 1.0, 0}, {0.15, 0.08, 0.1}},
    {"bip01 Spine", {0, 1.15, 0}, {0.14, 0.07, 0.09}},
    {"Bip01 Spine1", {0, 1.29, 0}, {0.16, 0.07, 0.1}},
    {"Bip01 Spine2", {0, 1.45, 0}, {0.18, 0.08, 0.11}},
    {"bip01 Neck", {0, 1.59, 0}, {0.05, 0.04, 0.05}},
    {"bip01 Head", {0, 1.74, 0}, {0.1, 0.11, 0.11}},
    {"bip01 L UpperArm", {0.34, 1.5, 0}, {0.14, 0.05, 0.05}},
    {"bip01 L Forearm", {0.605, 1.5, 0}, {0.125, 0.045, 0.045}},
    {"bip01 L Hand", {0.79, 1.5, 0}, {0.06, 0.025, 0.05}},
    {"bip01 R UpperArm", {-0.34, 1.5, 0}, {0.14, 0.05, 0.05}},
    {"bip01 R Forearm", {-0.605, 1.5, 0}, {0.125, 0.045, 0.045}},
    {"bip01 R Hand", {-0.79, 1.5, 0}, {0.06, 0.025, 0.05}},
    {"bip01 L Thigh", {0.1, 0.725, 0}, {0.07, 0.225, 0.07}},
    {"bip01 L Calf", {0.1, 0.275, 0}, {0.06, 0.225, 0.06}},
    {"bip01 L Foot", {0.1, 0.03, 0.05}, {0.05, 0.03, 0.1}},
    {"bip01 R Thigh", {-0.1, 0.725, 0}, {0.07, 0.225, 0.07}},
    {"bip01 R Calf", {-0.1, 0.275, 0}, {0.06, 0.225, 0.06}},
    {"bip01 R Foot", {-0.1, 0.03, 0.05}, {0.05, 0.03, 0.1}},
};

// A character: the body skinned to every bone on the root node, one rigid part on a bone.
std::vector<uint8_t> character(const std::string& who, const char* partBone, Vec3 partCentre, Vec3 partHalf,
                               const std::string& partTexture) {
  GltfBuilder b;
  addSkeleton(b);
  MeshData body;
  for (const BodyBox& box : kBody) {
    const int bone = boneIndex(box.bone);
    // The parent name is read without a null test, so kBody must not list the root "bip01", the
    // one bone that has no parent.
    const int parent = boneIndex(kBiped[bone].parent);
    const bool limb = std::string(box.bone).find(" L ") != std::string::npos ||
                      std::string(box.bone).find(" R ") != std::string::npos;
    // Indices 0 and 1 are the root and the pelvis, so parent > 1 keeps the thighs wholly on their
    // own bone, while calves, feet and the arm boxes blend into the bone above. Torso, neck and
    // head boxes do not blend at all.
    body.box(box.centre, box.half, bone, limb && parent > 1 ? parent : -1, boneWorld(bone));
  }
  const int bodyMaterial = b.addMaterial(who, who + ".dds");
  const int partMaterial = b.addMaterial(who + "_part", partTexture);
  tinygltf::Skin skin;
  skin.name = who;
  std::vector<float> inverseBind;
  for (int i = 0; i < kBoneCount; ++i) {
    skin.joints.push_back(i);
    const Vec3 p = boneWorld(i);
    // The bones have no rotation at rest, so the inverse is a translation by the negated world
    // position. glTF stores matrices by column, which puts it in elements 12 to 14: the left
    // forearm gets -0.48, -1.5, 0. Joint and matrix are pushed in the same pass to keep their
    // order equal.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(-p[0]), float(-p[1]), float(-p[2]), 1};
    inverseBind.insert(inverseBind.end(), m, m + 16);
  }
  skin.inverseBindMatrices = b.addFloats(inverseBind, TINYGLTF_TYPE_MAT4);
  skin.skeleton = 0;
  b.model.skins.push_back(skin);
  b.model.nodes[0].mesh = addPrimitive(b, body, bodyMaterial, true, who + "_body");
  b.model.nodes[0].skin = 0;
  MeshData part;
  // This box is in the space of partBone, because its mesh hangs on that node. The warrior's
  // centre of y = -0.05 on "helm", which rests at 1.85, comes out at 1.80.
  part.box(partCentre, partHalf);
  b.model.nodes[size_t(boneIndex(partBone))].mesh = addPrimitive(b, part, partMaterial, false, who + "_" + partBone);
  b.finishScene();
  return b.glb();
}

// The quaternion product a * b with w last: as a rotation it applies b first and a after it.
Quat mul(const Quat& a, const Quat& b) {
  return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
          a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

struct Pose {
  std::map<std::string, Quat> rotations;
  Vec3 pelvis{0, 0, 0};  // offset of the pelvis from its rest place
  // A further turn is multiplied on the right, so it acts in the bone's own frame, before the
  // turns already stored. Calling turn twice for one bone in the other order therefore gives a
  // different pose.
  void turn(const std::string& bone, Quat q) {
    auto it = rotations.find(bone);
    rotations[bone] = it == rotations.end() ? q : mul(it->second, q);
  }
};

// An animation file: the skeleton's nodes and one animation keyed at even
// steps over its duration; phase runs 0..1.
std::vector<uint8_t> animation(const std::string& name, double duration, int steps,
                               const std::function<void(double phase, Pose&)>& pose) {
  GltfBuilder b;
  addSkeleton(b);
  std::vector<float> times;
  std::map<std::string, std::vector<float>> rotations;
  std::vector<float> pelvis;
  const Vec3 rest = kBiped[1].offset;
  // Both ends are keyed, so there are steps + 1 keys: 2 seconds in 8 steps gives 9 keys, 0.25
  // apart. steps must be above zero, as it divides here and in the phase below.
  for (int k = 0; k <= steps; ++k) times.push_back(float(duration * k / steps));
  std::vector<Pose> poses;
  for (int k = 0; k <= steps; ++k) {
    Pose p;
    pose(double(k) / steps, p);
    poses.push_back(p);
    // Makes an empty key list for each bone that any step turns. The lists are filled in a second
    // pass, where a step that left a bone alone contributes the identity, so each list has as many
    // keys as there are times.
    for (const auto& [bone, q] : p.rotations) rotations[bone];
  }
  for (const Pose& p : poses) {
    for (auto& [bone, keys] : rotations) {
      const auto it = p.rotations.find(bone);
      const Quat q = it == p.rotations.end() ? Quat{0, 0, 0, 1} : it->second;
      keys.insert(keys.end(), {float(q[0]), float(q[1]), float(q[2]), float(q[3])});
    }
    // An animated translation replaces the node's own, so the rest offset has to be added to the
    // pose's shift. Without it the pelvis would drop from y = 1.0 to the root.
    pelvis.insert(pelvis.end(),
                  {float(rest[0] + p.pelvis[0]), float(rest[1] + p.pelvis[1]), float(rest[2] + p.pelvis[2])});
  }
  tinygltf::Animation a;
  a.name = name;
  // One time accessor serves all the channels. glTF requires its min and max, hence the bounds.
  const int input = b.addFloats(times, TINYGLTF_TYPE_SCALAR, true);
  const auto channel = [&](int node, const char* path, int output) {
    tinygltf::AnimationSampler s;
    s.input = input;
    s.output = output;
    s.interpolation = "LINEAR";
    a.samplers.push_back(s);
    tinygltf::AnimationChannel c;
    c.sampler = int(a.samplers.size()) - 1;
    c.target_node = node;
    c.target_path = path;
    a.channels.push_back(c);
  };
  for (const auto& [bone, keys] : rotations)
    channel(boneIndex(bone.c_str()), "rotation", b.addFloats(keys, TINYGLTF_TYPE_VEC4));
  // Node 1 is the pelvis, matching kBiped[1] above; the two must change together if the table's
  // top is reordered.
  channel(1, "translation", b.addFloats(pelvis, TINYGLTF_TYPE_VEC3));
  b.model.animations.push_back(a);
  b.finishScene();
  return b.glb();
}

Quat about(double x, double y, double z, double angle) { return axisAngle(x, y, z, angle); }

// Arms hanging from the T pose: the left arm turns down about -Z, the right about +Z.
void armsDown(Pose& p, double amount) {
  // The amount is in radians from the horizontal: 1.2 is about 69 degrees, and a quarter turn,
  // about 1.57, would point the arms straight down.
  p.turn("bip01 L UpperArm", about(0, 0, 1, -amount));
  p.turn("bip01 R UpperArm", about(0, 0, 1, amount));
}

void stride(Pose& p, double phase, double legSwing, double armSwing, double bob) {
  const double s = std::sin(2 * kPi * phase);
  // The thighs take opposite signs, the left one forward while s is positive. max lets a calf bend
  // just in its own leg's forward half: at phase 0.25 with legSwing 0.5 the left thigh turns -0.5
  // and the left calf 0.4, the right calf 0.
  p.turn("bip01 L Thigh", about(1, 0, 0, -legSwing * s));
  p.turn("bip01 R Thigh", about(1, 0, 0, legSwing * s));
  p.turn("bip01 L Calf", about(1, 0, 0, legSwing * 0.8 * std::max(0.0, s)));
  p.turn("bip01 R Calf", about(1, 0, 0, legSwing * 0.8 * std::max(0.0, -s)));
  armsDown(p, 1.2);
  // This comes after armsDown on purpose. As later turns act first, the arm swings fore and aft
  // while still level and is lowered afterwards; the other way round it would mostly twist about
  // its length. Equal signs move the arms in opposite directions because they point to opposite
  // sides.
  p.turn("bip01 L UpperArm", about(0, 1, 0, armSwing * s));
  p.turn("bip01 R UpperArm", about(0, 1, 0, armSwing * s));
  p.pelvis[1] = -bob * std::abs(std::cos(2 * kPi * phase));
}

// The sword stance: the right forearm raised to hold the blade up and forward.
void swordArm(Pose& p, double lift) { p.turn("bip01 R Forearm", about(0, 1, 0, -1.2 - lift)); }

// A rigid model of one node: the boxes (centre, half size) as one mesh
// with one material.
std::vector<uint8_t> staticBoxes(const std::string& name, const std::vector<std::pair<Vec3, Vec3>>& boxes,
                                 const char* image) {
  GltfBuilder b;
  const int node = b.addNode(name, -1);
  MeshData m;
  for (const auto& [centre, half] : boxes) m.box(centre, half);
  b.model.nodes[size_t(node)].mesh = addPrimitive(b, m, b.addMaterial(name, image), false, name);
  b.finishScene();
  return b.glb();
}

// The crenel models: the wall top lays their normals a quarter turn about
// the vertical, so each normal is written a quarter turn the other way,
// (z, y, -x) as the model reads back in, and lights right once laid.
std::vector<uint8_t> crenelBoxes(const std::string& name, const std::vector<std::pair<Vec3, Vec3>>& boxes,
                                 const char* image) {
  GltfBuilder b;
  const int node = b.addNode(name, -1);
  MeshData m;
  for (const auto& [centre, half] : boxes) m.box(centre, half);
  // Positions are left alone. Both components are read before either is written: (1, 0, 0) becomes
  // (0, 0, -1), and the up and down normals keep their y.
  for (size_t k = 0; k + 2 < m.normals.size(); k += 3) {
    const float x = m.normals[k], z = m.normals[k + 2];
    m.normals[k] = z;
    m.normals[k + 2] = -x;
  }
  b.model.nodes[size_t(node)].mesh = addPrimitive(b, m, b.addMaterial(name, image), false, name);
  b.finishScene();
  return b.glb();
}

}  // namespace

std::vector<std::string> bipedBoneNames() {
  std::vector<std::string> out;
  for (const BoneDef& d : kBiped) out.push_back(d.name);
  return out;
}

std::vector<SampleFile> sampleModelFiles() {
  std::vector<SampleFile> files;
  files.push_back({"warrior.gr2", character("warrior", "helm", {0, -0.05, 0}, {0.12, 0.06, 0.12}, "metal.dds")});
  files.push_back({"wizard.gr2", character("wizard", "handgrip", {0, 0.3, 0}, {0.02, 0.8, 0.02}, "wood.dds")});
  // The sample skeleton: the biped body in bone colours, a skull on the helm bone.
  files.push_back({"skeleton.gr2", character("skeleton", "helm", {0, -0.05, 0}, {0.1, 0.1, 0.11}, "skeleton.dds")});
  for (const std::string who : {"warrior", "wizard", "skeleton"}) {
    // Makes the wizard's motions smaller, not slower: the durations stay the same. Motions that do
    // not use scale, such as the arm swing of walk and run, are equal for the three.
    const double scale = who == "wizard" ? 0.8 : 1.0;
    files.push_back({who + "_idle.gr2", animation(who + "_idle", 2.0, 8, [=](double t, Pose& p) {
                       armsDown(p, 1.25);
                       p.turn("Bip01 Spine1", about(1, 0, 0, 0.04 * scale * std::sin(2 * kPi * t)));
                     })});
    files.push_back({who + "_walk.gr2", animation(who + "_walk", 1.0, 8,
                                                  [=](double t, Pose& p) { stride(p, t, 0.5 * scale, 0.3, 0.03); })});
    files.push_back({who + "_run.gr2", animation(who + "_run", 0.6, 8, [=](double t, Pose& p) {
                       stride(p, t, 0.9 * scale, 0.6, 0.06);
                       p.turn("bip01 Spine", about(1, 0, 0, 0.2));
                     })});
    files.push_back({who + "_attack.gr2", animation(who + "_attack", 0.8, 8, [=](double t, Pose& p) {
                       armsDown(p, 1.2);
                       // Half a sine wave, 0 at both ends and 1 in the middle, so the clip ends in
                       // the pose it starts from.
                       const double swing = std::sin(kPi * t);
                       p.turn("bip01 R UpperArm", about(1, 0, 0, -1.8 * swing * scale));
                       p.turn("Bip01 Spine2", about(0, 1, 0, 0.3 * swing));
                     })});
    files.push_back({who + "_death.gr2", animation(who + "_death", 1.5, 8, [=](double t, Pose& p) {
                       armsDown(p, 1.2 * (1 - t));
                       // The body tips over backwards by a quarter turn while the pelvis sinks
                       // from 1.0 to 0.15, enough to keep the chest's half depth of 0.11 above y =
                       // 0. The arms open out to the T pose, and the last key differs from the
                       // first.
                       p.turn("bip01 Pelvis", about(1, 0, 0, -kPi / 2 * t));
                       p.pelvis[1] = -0.85 * t;
                     })});
    files.push_back({who + "_howl.gr2", animation(who + "_howl", 1.2, 8, [=](double t, Pose& p) {
                       const double up = std::sin(kPi * t);
                       p.turn("bip01 Head", about(1, 0, 0, -0.5 * up));
                       // armsDown is not called here, so the arms start level and rise above the
                       // horizontal, by 0.6 radians at the peak.
                       p.turn("bip01 L UpperArm", about(0, 0, 1, 0.6 * up * scale));
                       p.turn("bip01 R UpperArm", about(0, 0, 1, -0.6 * up * scale));
                     })});
  }
  files.push_back({"warrior_sword_idle.gr2", animation("warrior_sword_idle", 2.0, 8, [](double t, Pose& p) {
                     armsDown(p, 1.2);
                     swordArm(p, 0.05 * std::sin(2 * kPi * t));
                   })});
  files.push_back({"warrior_sword_walk.gr2", animation("warrior_sword_walk", 1.0, 8, [](double t, Pose& p) {
                     stride(p, t, 0.5, 0.2, 0.03);
                     swordArm(p, 0.0);
                   })});
  files.push_back({"warrior_sword_attack.gr2", animation("warrior_sword_attack", 0.8, 8, [](double t, Pose& p) {
                     armsDown(p, 1.2);
                     const double swing = std::sin(kPi * t);
                     p.turn("bip01 R UpperArm", about(1, 0, 0, -1.5 * swing));
                     swordArm(p, 0.4 * swing);
                   })});
  {
    // The long sword: grip at the origin, blade up +Y.
    GltfBuilder b;
    const int node = b.addNode("swordlong", -1);
    MeshData m;
    // The three boxes meet end to end: grip from y = -0.15 to 0.05, guard to 0.08, blade to 1.0.
    // Changing one height means moving its neighbours.
    m.box({0, -0.05, 0}, {0.02, 0.1, 0.02});
    m.box({0, 0.065, 0}, {0.1, 0.015, 0.025});
    m.box({0, 0.54, 0}, {0.035, 0.46, 0.01});
    b.model.nodes[size_t(node)].mesh =
        addPrimitive(b, m, b.addMaterial("swordlong", "swordlong.dds"), false, "swordlong");
    b.finishScene();
    files.push_back({"swordlong.gr2", b.glb()});
  }
  {
    // The door frame: centred on x and z, standing on y = 0.
    GltfBuilder b;
    const int node = b.addNode("doorframe", -1);
    MeshData m;
    // The posts leave an opening 1.4 wide, from x = -0.7 to 0.7, and 2.2 high, where the lintel
    // starts.
    m.box({-0.8, 1.1, 0}, {0.1, 1.1, 0.15});
    m.box({0.8, 1.1, 0}, {0.1, 1.1, 0.15});
    m.box({0, 2.3, 0}, {0.9, 0.1, 0.15});
    b.model.nodes[size_t(node)].mesh =
        addPrimitive(b, m, b.addMaterial("doorframe", "doorframe.dds"), false, "doorframe");
    b.finishScene();
    files.push_back({"doorframe.gr2", b.glb()});
  }
  // The masonry blocks of walls.txt: boxes of two lengths, a broken one
  // lower and shorter, and a rough one, depth along z.
  for (const auto& [name, half] : {std::pair<std::string, Vec3>{"wall_block_a", {0.3, 0.15, 0.15}},
                                   std::pair<std::string, Vec3>{"wall_block_b", {0.2, 0.15, 0.15}},
                                   std::pair<std::string, Vec3>{"wall_block_broken", {0.15, 0.09, 0.15}},
                                   std::pair<std::string, Vec3>{"wall_rough_a", {0.25, 0.125, 0.15}}}) {
    // Using the half height as the centre's y puts the base on y = 0: the broken block spans 0 to
    // 0.18.
    files.push_back({name + ".gr2", staticBoxes(name, {{{0, half[1], 0}, half}}, "stonewall.dds")});
  }
  // The room props, standing on y = 0 and centred on x and z: a barrel of
  // staves and hoops, the merchant's cabinet, the torch post and a column
  // capital or base.
  files.push_back({"barrel.gr2", staticBoxes("barrel",
                                             {{{0, 0.45, 0}, {0.3, 0.45, 0.3}},
                                              {{0, 0.45, 0}, {0.34, 0.05, 0.34}},
                                              {{0, 0.15, 0}, {0.33, 0.04, 0.33}},
                                              {{0, 0.75, 0}, {0.33, 0.04, 0.33}}},
                                             "wood.dds")});
  // The thin strip has its back at z = 0.25, on the cabinet's front, and its face at 0.27, so it
  // stands out from the front instead of lying in the same plane.
  files.push_back({"tradecabinet.gr2", staticBoxes("tradecabinet",
                                                   {{{0, 0.9, 0}, {0.6, 0.9, 0.25}},
                                                    {{0, 1.85, 0}, {0.65, 0.05, 0.3}},
                                                    {{0, 0.9, 0.26}, {0.02, 0.8, 0.01}}},
                                                   "wood.dds")});
  files.push_back({"torchpost.gr2", staticBoxes("torchpost",
                                                {{{0, 0.05, 0}, {0.2, 0.05, 0.2}},
                                                 {{0, 0.8, 0}, {0.04, 0.75, 0.04}},
                                                 {{0, 1.6, 0}, {0.1, 0.08, 0.1}}},
                                                "metal.dds")});
  // The merlon of a crenellated wall top, 1 x 1 x 0.5, centred on x and z
  // and standing on y = 0: the tall merlon on the left, on the right the
  // parapet half as high, where the laid piece's gap has its sill at 1 m.
  files.push_back(
      {"merlon.gr2", crenelBoxes("merlon", {{{-0.2, 0.5, 0}, {0.3, 0.5, 0.25}}, {{0.3, 0.25, 0}, {0.2, 0.25, 0.25}}},
                                 "stonewall.dds")});
  files.push_back({"columnpiece.gr2", staticBoxes("columnpiece", {{{0, 0.1, 0}, {0.3, 0.1, 0.3}}}, "columnpiece.dds")});
  return files;
}

}  // namespace modelgen
