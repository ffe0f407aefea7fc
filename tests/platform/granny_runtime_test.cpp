// The skinned-model runtime: reading glTF binary files into models,
// skinning, sampling, controls, and refusing damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "platform/granny/granny.h"
#include "tests/platform/granny_test_files.h"

using namespace platform::granny;
using granny_test::LogCapture;
using granny_test::ReadFile;

namespace {

constexpr float kPiF = 3.14159265f;

// Holds what is needed to pose one model: an instance, its skeleton, and a local and a world pose
// sized by the skeleton's bone count. In the tests the ReadFile that owns the model is declared
// first, so it is destroyed after the Posed that uses it.
struct Posed {
  explicit Posed(const granny_model* model)
      : instance(GrannyInstantiateModel(model)),
        skeleton(GrannyGetSourceSkeleton(instance)),
        local(GrannyNewLocalPose(skeleton->BoneCount)),
        world(GrannyNewWorldPose(skeleton->BoneCount)) {}
  // Frees in the reverse of the order of construction. It frees whatever instance points to, so a
  // test that frees the instance itself must put a new one in its place first.
  ~Posed() {
    GrannyFreeWorldPose(world);
    GrannyFreeLocalPose(local);
    GrannyFreeModelInstance(instance);
  }
  // Samples the controls playing on the instance into the local pose, then builds the world pose
  // from it. With no control playing the result is the rest pose, which several tests rely on.
  void sample() {
    GrannySampleModelAnimations(instance, 0, skeleton->BoneCount, local);
    build();
  }
  // Builds the world pose from whatever the local pose holds now. Call it alone after editing a
  // bone by hand, because sample() would overwrite the edit.
  void build() { GrannyBuildWorldPose(skeleton, 0, skeleton->BoneCount, local, nullptr, world); }
  // Floats 12 to 14 of the 4x4 matrix are its translation, so this points at the bone's world
  // position. The pointer is borrowed from the world pose and must not be freed.
  const float* at(int bone) { return GrannyGetWorldPose4x4(world, bone) + 12; }
  // Skins the mesh with the current world pose and returns new vertices. Call sample() or build()
  // first, since the constructor allocates the world pose but does not build it.
  std::vector<granny_pnt332_vertex> deform(const granny_mesh* mesh) {
    // Maps the mesh's bone bindings to bone indices of the skeleton. The same skeleton is source
    // and target, as nothing is retargeted here.
    granny_mesh_binding* binding = GrannyNewMeshBinding(mesh, skeleton, skeleton);
    granny_mesh_deformer* d =
        GrannyNewMeshDeformer(GrannyGetMeshVertexType(mesh), GrannyPNT332VertexType, GrannyDeformPositionNormal);
    // Sized before the call because the deformer writes VertexCount vertices through a raw
    // pointer.
    std::vector<granny_pnt332_vertex> out(size_t(mesh->VertexCount));
    GrannyDeformVertices(d, GrannyGetMeshBindingToBoneIndices(binding), GrannyGetWorldPoseComposite4x4Array(world),
                         mesh->VertexCount, GrannyGetMeshVertices(mesh), out.data());
    GrannyFreeMeshDeformer(d);
    GrannyFreeMeshBinding(binding);
    return out;
  }
  // The order of these members matters: they are initialised in this order, skeleton is read from
  // instance, and both poses read skeleton->BoneCount.
  granny_model_instance* instance;
  const granny_skeleton* skeleton;
  granny_local_pose* local;
  granny_world_pose* world;
};

// Compares three floats with a tolerance of 1e-5. The do/while makes it one statement, so it works
// after an if without braces. The argument p is evaluated three times, so an expression such as a
// deform() call runs once for each axis.
#define EXPECT_POINT(p, x, y, z)   \
  do {                             \
    EXPECT_NEAR((p)[0], x, 1e-5f); \
    EXPECT_NEAR((p)[1], y, 1e-5f); \
    EXPECT_NEAR((p)[2], z, 1e-5f); \
  } while (0)

struct StripCase {
  // Becomes the suffix of the test's name, so it must be unique in the suite and use only letters,
  // digits and underscores.
  const char* name;
  granny_test::StripOptions options;
};

class GrannySkinning : public testing::TestWithParam<StripCase> {};

// Bone b lies at game x = -1 (glTF x negated); turned 90 degrees about +y it
// carries x = -2 to (-1, 0, 1); the half-and-half vertex lands halfway.
TEST_P(GrannySkinning, HalfWeightsBlendTheTwoBonesLinearly) {
  // Installed before the file is read, so that a failed read can show its first error in the
  // assertion below.
  LogCapture log;
  ReadFile f(granny_test::skinnedStrip(GetParam().options).glb());
  ASSERT_NE(f.info, nullptr) << (log.errors.empty() ? "" : log.errors[0]);
  ASSERT_EQ(f.info->ModelCount, 1);
  const granny_model* model = f.info->Models[0];
  ASSERT_EQ(model->MeshBindingCount, 1);
  const granny_mesh* mesh = model->MeshBindings[0].Mesh;
  EXPECT_FALSE(GrannyMeshIsRigid(mesh));
  // One binding for each of the skin's two joints, in the skin's order, which makes index 1 bone
  // b.
  ASSERT_EQ(mesh->BoneBindingCount, 2);
  EXPECT_STREQ(mesh->BoneBindings[1].BoneName, "b");
  // b's box in its own space: the vertices it moves sit one unit beyond it.
  EXPECT_POINT(mesh->BoneBindings[1].OBBMin, -1.0f, 0.0f, 0.0f);
  // Vertices 1 and 2 are both weighted to b and both lie at game x = -2. Less b's own x of -1 that
  // is -1 for each, so the box has no extent and its two corners coincide.
  EXPECT_POINT(mesh->BoneBindings[1].OBBMax, -1.0f, 0.0f, 0.0f);

  Posed p(model);
  p.sample();
  // No animation is playing, so this is the rest pose. Deforming must give back the stored
  // positions mirrored in x, glTF 2 becoming -2, however the weights are shared out.
  std::vector<granny_pnt332_vertex> rest = p.deform(mesh);
  EXPECT_POINT(rest[1].Position, -2.0f, 0.0f, 0.0f);
  EXPECT_POINT(rest[2].Position, -2.0f, 0.0f, 0.0f);

  granny_transform* b = GrannyGetLocalPoseTransform(p.local, 1);
  // A quaternion holds the sine and cosine of half the angle. For 90 degrees both are sqrt(0.5),
  // and the order is x, y, z, w, so they go into elements 1 and 3.
  const float s = std::sqrt(0.5f);
  b->Orientation[0] = 0, b->Orientation[1] = s, b->Orientation[2] = 0, b->Orientation[3] = s;
  p.build();
  std::vector<granny_pnt332_vertex> turned = p.deform(mesh);
  // Vertex 0 hangs on bone a alone, so turning b must not move it.
  EXPECT_POINT(turned[0].Position, 0.0f, 0.0f, 0.0f);
  EXPECT_POINT(turned[1].Position, -1.0f, 0.0f, 1.0f);
  // Half of where a puts the vertex, (-2, 0, 0), plus half of where b puts it, (-1, 0, 1).
  EXPECT_POINT(turned[2].Position, -1.5f, 0.0f, 0.5f);
}

// The first number of each pair is the joint type, the second the weight type. A weight of 0.5 has
// no exact value in 255 or 65535 steps, so the half-and-half vertex meets the 1e-5 tolerance only
// if its two stored weights are equal and are scaled back to a sum of 1.
INSTANTIATE_TEST_SUITE_P(JointAndWeightStorage, GrannySkinning,
                         testing::Values(StripCase{"FloatWeights", {5121, 5126}},
                                         StripCase{"ShortJointsFloatWeights", {5123, 5126}},
                                         StripCase{"ByteJointsNormalisedByteWeights", {5121, 5121}},
                                         StripCase{"ByteJointsNormalisedShortWeights", {5121, 5123}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyCase {
  const char* interpolation;
  // 0 repeats without end. Otherwise the 2 s animation ends after 2 s times the count, so a count
  // of 2 ends at 4 s.
  int loopCount;
  // Seconds on the control's own clock, which starts at 0 and is not wrapped by the caller.
  float clock;
  float gameX;  // glTF x negated
};

class GrannyKeys : public testing::TestWithParam<KeyCase> {};

// Keys at 0, 1, 2 s of glTF x = 0, 2, 6; the animation names its node in
// other capitals than the model's bone.
TEST_P(GrannyKeys, SampleAtAndBetweenKeys) {
  const KeyCase& k = GetParam();
  ReadFile model(granny_test::oneBoneModel());
  ReadFile anim(granny_test::oneBoneAnimation(k.interpolation));
  ASSERT_NE(model.info, nullptr);
  ASSERT_NE(anim.info, nullptr);
  // The animation's node carries no mesh, so its file yields an animation but no model.
  ASSERT_EQ(anim.info->ModelCount, 0);
  ASSERT_EQ(anim.info->AnimationCount, 1);
  // The duration reaches to the last key, at 2 s.
  EXPECT_FLOAT_EQ(GrannyGetAnimationDuration(anim.info->Animations[0]), 2.0f);
  Posed p(model.info->Models[0]);
  granny_control* c = GrannyPlayControlledAnimation(0.0f, anim.info->Animations[0], p.instance);
  ASSERT_NE(c, nullptr);
  GrannySetControlLoopCount(c, k.loopCount);
  GrannySetControlClock(c, k.clock);
  p.sample();
  EXPECT_NEAR(p.at(0)[0], k.gameX, 1e-5f);
  GrannyFreeControl(c);
}

// Worked cases: LINEAR at 1.5 s lies halfway between 2 and 6, so glTF x = 4 and game x = -4. STEP
// at 1.99 s still holds the key of 1 s. With two loops, 3.5 s is 1.5 s into the second, while 9 s
// is past the end at 4 s and holds -6. Endless looping takes 101 s to 1 s, which gives -2.
INSTANTIATE_TEST_SUITE_P(Cases, GrannyKeys,
                         testing::Values(KeyCase{"LINEAR", 1, 0.0f, 0.0f}, KeyCase{"LINEAR", 1, 0.5f, -1.0f},
                                         KeyCase{"LINEAR", 1, 1.0f, -2.0f}, KeyCase{"LINEAR", 1, 1.5f, -4.0f},
                                         KeyCase{"STEP", 1, 0.5f, 0.0f}, KeyCase{"STEP", 1, 1.0f, -2.0f},
                                         KeyCase{"STEP", 1, 1.99f, -2.0f},
                                         // A finite count holds the last pose; an endless one wraps.
                                         KeyCase{"LINEAR", 1, 2.5f, -6.0f}, KeyCase{"LINEAR", 2, 3.5f, -4.0f},
                                         KeyCase{"LINEAR", 2, 9.0f, -6.0f}, KeyCase{"LINEAR", 0, 4.5f, -1.0f},
                                         KeyCase{"LINEAR", 0, 101.0f, -2.0f}));

TEST(GrannyNodes, MatrixNodeGivesTheSameWorldAsItsTranslationRotationAndScale) {
  // glTF: T (1, 2, 3), 90 degrees about Z, scale 2; a child one unit along x
  // lands at (1, 4, 3), in game axes (-1, 4, 3).
  const auto build = [](bool matrix) {
    modelgen::GltfBuilder b;
    const int parent = b.addNode("parent", -1, {1, 2, 3}, modelgen::axisAngle(0, 0, 1, kPiF / 2));
    b.model.nodes[0].scale = {2, 2, 2};
    if (matrix) {
      // glTF gives a node either a matrix or separate translation, rotation and scale, so the
      // three are cleared before the matrix is set.
      b.model.nodes[0].translation.clear();
      b.model.nodes[0].rotation.clear();
      b.model.nodes[0].scale.clear();
      // The first column is the x axis turned to y and doubled, (0, 2, 0); the second is y turned
      // to -x and doubled, (-2, 0, 0); the last holds the translation. The child's (1, 0, 0)
      // becomes (0, 2, 0) + (1, 2, 3) = (1, 4, 3).
      b.model.nodes[0].matrix = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};  // column-major
    }
    const int child = b.addNode("child", parent, {1, 0, 0});
    tinygltf::Primitive p;
    // There are no indices, so the three vertices in order form the one triangle.
    p.attributes["POSITION"] = b.addFloats({0, 0, 0, 0, 1, 0, 1, 0, 0}, TINYGLTF_TYPE_VEC3);
    b.model.meshes.push_back(tinygltf::Mesh{});
    b.model.meshes[0].primitives.push_back(p);
    b.model.nodes[size_t(child)].mesh = 0;
    b.finishScene();
    return b.glb();
  };
  ReadFile trs(build(false)), mat(build(true));
  ASSERT_NE(trs.info, nullptr);
  ASSERT_NE(mat.info, nullptr);
  Posed a(trs.info->Models[0]), b(mat.info->Models[0]);
  // Neither instance has a control, so both are compared at rest.
  a.sample();
  b.sample();
  EXPECT_POINT(a.at(1), -1.0f, 4.0f, 3.0f);
  // Compares the whole matrix, so a wrong rotation or scale shows even where the position agrees.
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(GrannyGetWorldPose4x4(a.world, 1)[i], GrannyGetWorldPose4x4(b.world, 1)[i], 1e-5f);
  // An unskinned mesh is moved whole by its node: rigid, one binding named after it.
  const granny_mesh* mesh = mat.info->Models[0]->MeshBindings[0].Mesh;
  EXPECT_TRUE(GrannyMeshIsRigid(mesh));
  ASSERT_EQ(mesh->BoneBindingCount, 1);
  EXPECT_STREQ(mesh->BoneBindings[0].BoneName, "child");
  // Vertex 0 lies at the mesh's origin, so it must land exactly on the child node.
  EXPECT_POINT(b.deform(mesh)[0].Position, -1.0f, 4.0f, 3.0f);
}

// The strip file has nodes 0 "a", 1 "b" and 2 "strip". As scene roots, a and strip are separate
// trees, and only the skin ties the mesh holder to the bones. The test reads the file with the
// skin, then edits the same builder and reads it again without.
TEST(GrannyNodes, RootSubtreesAreModelsUnlessASkinJoinsThem) {
  modelgen::GltfBuilder b = granny_test::skinnedStrip();
  ReadFile joined(b.glb());
  ASSERT_NE(joined.info, nullptr);
  ASSERT_EQ(joined.info->ModelCount, 1);
  const granny_skeleton* s = joined.info->Models[0]->Skeleton;
  // The two joints come first and the mesh's holder is added after them as a third bone.
  ASSERT_EQ(s->BoneCount, 3);
  EXPECT_STREQ(s->Bones[2].Name, "strip");
  // Without the skin the holder's subtree is a model of its own; the bone
  // tree without a mesh is none.
  b.model.nodes[2].skin = -1;
  b.model.nodes[1].name.clear();
  // A second root without a name, sharing mesh 0. It is node 3, and the name expected below,
  // "node3", is made from that index.
  const int lone = b.addNode("", -1);
  b.model.nodes[size_t(lone)].mesh = 0;
  b.finishScene();
  ReadFile apart(b.glb());
  ASSERT_NE(apart.info, nullptr);
  ASSERT_EQ(apart.info->ModelCount, 2);
  // A model takes the name of its root node, and the models keep the order of the nodes.
  EXPECT_STREQ(apart.info->Models[0]->Name, "strip");
  EXPECT_STREQ(apart.info->Models[1]->Skeleton->Bones[0].Name, "node3");
}

TEST(GrannyMeshes, PrimitivesBecomeTriangleGroupsOfOneList) {
  modelgen::GltfBuilder b;
  const int n = b.addNode("two", -1);
  // Gives the three ways a group can get its texture name: from the image's path, from the image's
  // name when its bytes sit in the file, and none at all.
  const int withUri = b.addMaterial("m0", "textures/red.png");
  const int withName = b.addMaterial("m1", "");
  tinygltf::Image named;
  named.name = "blue";
  named.mimeType = "image/png";
  // Four arbitrary bytes that are not a real PNG. Only the image's name is checked, and reading
  // the file must not depend on decoding them.
  named.bufferView = b.addView({1, 2, 3, 4});
  b.model.images.push_back(named);
  b.model.textures.push_back(tinygltf::Texture{});
  // Index 1, here and for the texture below, is right only while the first material adds exactly
  // one image and one texture and the second, with its empty path, adds none.
  b.model.textures.back().source = 1;
  b.model.materials[size_t(withName)].pbrMetallicRoughness.baseColorTexture.index = 1;
  tinygltf::Mesh mesh;
  // The two indexed primitives store their indices in different widths, yet both must end up in
  // one list of 16-bit indices.
  const int indexTypes[2] = {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT};
  for (int i = 0; i < 2; ++i) {
    tinygltf::Primitive p;
    p.attributes["POSITION"] = b.addFloats({0, 0, 0, 0, 1, 0, 1, 0, 0}, TINYGLTF_TYPE_VEC3);
    p.indices = b.addIndices({0, 1, 2}, indexTypes[i]);
    p.material = i == 0 ? withUri : withName;
    mesh.primitives.push_back(p);
  }
  // Its vertices count as indices 0, 1, 2, and it still gets a group and a material binding of its
  // own, only without a texture.
  tinygltf::Primitive third;  // no indices, no material
  third.attributes["POSITION"] = b.addFloats({0, 0, 0, 0, 1, 0, 1, 0, 0}, TINYGLTF_TYPE_VEC3);
  mesh.primitives.push_back(third);
  b.model.meshes.push_back(mesh);
  b.model.nodes[size_t(n)].mesh = 0;
  b.finishScene();
  ReadFile f(b.glb());
  ASSERT_NE(f.info, nullptr);
  const granny_mesh* m = f.info->Models[0]->MeshBindings[0].Mesh;
  EXPECT_EQ(GrannyGetMeshVertexCount(m), 9);
  ASSERT_EQ(GrannyGetMeshIndexCount(m), 9);
  std::vector<uint16_t> idx(9);
  // The 2 is the size of one index in bytes and must match the uint16_t elements of idx.
  GrannyCopyMeshIndices(m, 2, idx.data());
  // Each list offset by the vertices before it, the winding reversed by the x mirror.
  EXPECT_EQ(idx, (std::vector<uint16_t>{0, 2, 1, 3, 5, 4, 6, 8, 7}));
  ASSERT_EQ(GrannyGetMeshTriangleGroupCount(m), 3);
  const granny_tri_material_group* g = GrannyGetMeshTriangleGroups(m);
  // Counted in triangles, not indices: group 1 starts at triangle 1, which is index 3 of the list.
  EXPECT_EQ(g[1].TriFirst, 1);
  EXPECT_EQ(g[1].TriCount, 1);
  ASSERT_EQ(m->MaterialBindingCount, 3);
  // Follows a group through its MaterialIndex to the mesh's material binding and on to the diffuse
  // texture. A null texture becomes "none", so a missing one compares as a string.
  const auto texture = [&](int group) {
    const granny_texture* t =
        GrannyGetMaterialTextureByType(m->MaterialBindings[g[group].MaterialIndex].Material, GrannyDiffuseColorTexture);
    return t ? std::string(t->FromFileName) : std::string("none");
  };
  EXPECT_EQ(texture(0), "textures/red.png");
  EXPECT_EQ(texture(1), "blue");
  EXPECT_EQ(texture(2), "none");
}

// Sparse accessors: listed elements replace those of the base, here the
// zeros of an accessor without a buffer view.
modelgen::GltfBuilder sparseTriangle(uint32_t secondIndex) {
  modelgen::GltfBuilder b;
  const int n = b.addNode("sparse", -1);
  tinygltf::Accessor a;
  a.bufferView = -1;
  a.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  a.type = TINYGLTF_TYPE_VEC3;
  a.count = 3;
  a.sparse.isSparse = true;
  a.sparse.count = 2;
  a.sparse.indices.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  // Element 1 and the caller's second index are the listed ones. With a count of 2 the last two
  // bytes are padding.
  a.sparse.indices.bufferView = b.addView({1, uint8_t(secondIndex), 0, 0});
  a.sparse.indices.byteOffset = 0;
  // (0, 1, 0) goes to element 1 and (1, 0, 0) to the second index, in the order of the index list.
  const float values[6] = {0, 1, 0, 1, 0, 0};
  std::vector<uint8_t> bytes(sizeof values);
  std::memcpy(bytes.data(), values, sizeof values);
  a.sparse.values.bufferView = b.addView(bytes);
  a.sparse.values.byteOffset = 0;
  b.model.accessors.push_back(a);
  tinygltf::Primitive p;
  p.attributes["POSITION"] = int(b.model.accessors.size()) - 1;
  b.model.meshes.push_back(tinygltf::Mesh{});
  b.model.meshes[0].primitives.push_back(p);
  b.model.nodes[size_t(n)].mesh = 0;
  b.finishScene();
  return b;
}

// Element 0 is not listed and stays zero; element 2 gets (1, 0, 0), mirrored to x = -1. With three
// elements, index 3 is the first one outside, and it must refuse the whole file, not just drop the
// element.
TEST(GrannyMeshes, SparseAccessorsReplaceTheListedElements) {
  ReadFile f(sparseTriangle(2).glb());
  ASSERT_NE(f.info, nullptr);
  const granny_mesh* m = f.info->Models[0]->MeshBindings[0].Mesh;
  ASSERT_EQ(m->VertexCount, 3);
  EXPECT_POINT(m->Vertices[0].Position, 0.0f, 0.0f, 0.0f);
  EXPECT_POINT(m->Vertices[1].Position, 0.0f, 1.0f, 0.0f);
  EXPECT_POINT(m->Vertices[2].Position, -1.0f, 0.0f, 0.0f);
  LogCapture log;
  ReadFile outside(sparseTriangle(3).glb());
  EXPECT_EQ(outside.info, nullptr);
  EXPECT_FALSE(log.errors.empty());
}

// Two constant animations of one bone: translations blend by weight, the rest
// pose fills a total weight below 1, and opposite-signed equal rotations do
// not cancel.
TEST(GrannySampling, ControlsBlendByWeightWithTheRestPoseFillingTheGap) {
  // Both keys hold the same values, so the pose does not depend on the time at which it is
  // sampled.
  const auto constant = [](float x, std::array<double, 4> q) {
    modelgen::GltfBuilder b;
    b.addNode("bone", -1);
    tinygltf::Animation a;
    const int t = b.addFloats({0, 1}, TINYGLTF_TYPE_SCALAR);
    const int move = b.addFloats({x, 0, 0, x, 0, 0}, TINYGLTF_TYPE_VEC3);
    const int turn = b.addFloats(
        {float(q[0]), float(q[1]), float(q[2]), float(q[3]), float(q[0]), float(q[1]), float(q[2]), float(q[3])},
        TINYGLTF_TYPE_VEC4);
    a.samplers = {tinygltf::AnimationSampler{}, tinygltf::AnimationSampler{}};
    a.samplers[0].input = a.samplers[1].input = t;
    a.samplers[0].output = move;
    a.samplers[1].output = turn;
    a.samplers[0].interpolation = a.samplers[1].interpolation = "LINEAR";
    a.channels = {tinygltf::AnimationChannel{}, tinygltf::AnimationChannel{}};
    a.channels[0].sampler = 0, a.channels[0].target_node = 0, a.channels[0].target_path = "translation";
    a.channels[1].sampler = 1, a.channels[1].target_node = 0, a.channels[1].target_path = "rotation";
    b.model.animations.push_back(a);
    b.finishScene();
    return b.glb();
  };
  const auto q = modelgen::axisAngle(0, 1, 0, kPiF / 2);
  // A quaternion and its negation are the same rotation. Summed without matching their signs, the
  // two equal weights would give zero instead of a turn.
  const std::array<double, 4> minusQ = {-q[0], -q[1], -q[2], -q[3]};
  ReadFile model(granny_test::oneBoneModel()), two(constant(2, q)), four(constant(4, minusQ));
  Posed p(model.info->Models[0]);
  granny_control* a = GrannyPlayControlledAnimation(0, two.info->Animations[0], p.instance);
  granny_control* b = GrannyPlayControlledAnimation(0, four.info->Animations[0], p.instance);
  p.sample();
  const granny_transform* t = GrannyGetLocalPoseTransform(p.local, 0);
  // Two controls at full weight share equally: (2 + 4) / 2 = 3, mirrored to -3.
  EXPECT_NEAR(t->Position[0], -3.0f, 1e-5f);
  // glTF's quaternion (0, s, 0, c) is (0, -s, 0, c) in game axes.
  EXPECT_NEAR(std::abs(t->Orientation[1]), std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(std::abs(t->Orientation[3]), std::sqrt(0.5f), 1e-5f);
  // The blended quaternion may come out with either overall sign, so the sizes are compared as
  // absolute values. The product does not change with that sign, and its being negative fixes the
  // direction of the turn.
  EXPECT_LT(t->Orientation[1] * t->Orientation[3], 0.0f);

  // One control at half weight: half its pose, half the rest (x = 0).
  GrannyFreeControl(b);
  // The clock goes back to 0 before the ease begins, so that 0.5 s later the 1 s ramp stands at
  // weight 0.5. The position is then 0.5 * -2 + 0.5 * 0 = -1.
  GrannySetModelClock(p.instance, 0);
  GrannyEaseControlIn(a, 1.0f, false);
  GrannySetModelClock(p.instance, 0.5f);
  p.sample();
  EXPECT_NEAR(GrannyGetLocalPoseTransform(p.local, 0)->Position[0], -1.0f, 1e-5f);
  GrannyFreeControl(a);
}

TEST(GrannyControls, EaseInRampsLinearly) {
  ReadFile model(granny_test::oneBoneModel()), anim(granny_test::oneBoneAnimation("LINEAR"));
  Posed p(model.info->Models[0]);
  granny_control* c = GrannyPlayControlledAnimation(0, anim.info->Animations[0], p.instance);
  GrannyEaseControlIn(c, 0.5f, false);
  // Pairs of clock and expected weight for a 0.5 s ramp: 0.25 / 0.5 = 0.5, and from 0.5 s on the
  // weight stays at 1, even past the animation's own 2 s.
  const std::pair<float, float> table[] = {{0.0f, 0.0f}, {0.25f, 0.5f}, {0.5f, 1.0f}, {3.0f, 1.0f}};
  for (auto [clock, weight] : table) {
    GrannySetControlClock(c, clock);
    EXPECT_NEAR(GrannyGetControlEffectiveWeight(c), weight, 1e-6f) << clock;
  }
  // From the current weight: a second ease starting at 0.25 s begins at 0.5.
  GrannySetControlClock(c, 0.25f);
  // With true the ramp starts at the present weight: 0.5 at 0.25 s, rising to 1 over 1 s. At 0.75
  // s half of that has passed, so the weight is 0.5 + 0.5 * 0.5 = 0.75.
  GrannyEaseControlIn(c, 1.0f, true);
  GrannySetControlClock(c, 0.75f);
  EXPECT_NEAR(GrannyGetControlEffectiveWeight(c), 0.75f, 1e-6f);
  GrannyFreeControl(c);
}

TEST(GrannyControls, CompletionComesOnlyFromEaseOutOrCompleteAtAndFreesMarkedControls) {
  ReadFile model(granny_test::oneBoneModel()), anim(granny_test::oneBoneAnimation("LINEAR"));
  Posed p(model.info->Models[0]);
  granny_control* held = GrannyPlayControlledAnimation(0, anim.info->Animations[0], p.instance);
  granny_control* dropped = GrannyPlayControlledAnimation(0, anim.info->Animations[0], p.instance);
  GrannySetModelClock(p.instance, 50.0f);  // far past the end of one loop: held, not complete
  EXPECT_FALSE(GrannyControlIsComplete(held));
  EXPECT_FLOAT_EQ(GrannyGetControlEffectiveWeight(held), 1.0f);

  // Returns the time at which the fade is over: the clock of 50 plus the 1 s duration.
  EXPECT_FLOAT_EQ(GrannyEaseControlOut(dropped, 1.0f), 51.0f);
  GrannySetModelClock(p.instance, 50.5f);
  EXPECT_NEAR(GrannyGetControlEffectiveWeight(dropped), 0.5f, 1e-6f);
  // From here on dropped may be freed by the sweep once it is complete, so it must not be used
  // after the clock reaches 51 and the sweep has run.
  GrannyFreeControlOnceUnused(dropped);
  GrannyCompleteControlAt(held, 51.0f);
  // At 50.5 s neither control is complete yet, so this sweep must free nothing, marked or not.
  GrannyFreeCompletedModelControls(p.instance);
  EXPECT_EQ(GrannyGetModelControlCount(p.instance), 2);
  GrannySetModelClock(p.instance, 51.0f);
  GrannyFreeCompletedModelControls(p.instance);
  // The marked control is gone; the one its owner still holds stays, at weight 0.
  EXPECT_EQ(GrannyGetModelControlCount(p.instance), 1);
  EXPECT_TRUE(GrannyControlIsComplete(held));
  EXPECT_FLOAT_EQ(GrannyGetControlEffectiveWeight(held), 0.0f);

  // The end-of-loops ease-out: fades over the last ease duration, completes at the end.
  granny_control* once = GrannyPlayControlledAnimation(51.0f, anim.info->Animations[0], p.instance);
  // Started at 51 with one loop of 2 s, the control ends at 53. The 0.5 s set here also serves as
  // the length of the ease-out, so the fade runs from 52.5 to 53 and stands at half at 52.75.
  GrannyEaseControlIn(once, 0.5f, false);
  GrannySetControlEaseOut(once, true);
  GrannySetControlClock(once, 52.75f);
  EXPECT_NEAR(GrannyGetControlEffectiveWeight(once), 0.5f, 1e-5f);
  GrannySetControlClock(once, 53.0f);
  EXPECT_TRUE(GrannyControlIsComplete(once));
  // Controls outlive their instance until freed.
  GrannyFreeModelInstance(p.instance);
  // The destructor of p frees p.instance, so a fresh instance takes the place of the one just
  // freed. The two controls are freed only after their own instance is gone.
  p.instance = GrannyInstantiateModel(model.info->Models[0]);
  GrannyFreeControl(held);
  GrannyFreeControl(once);
}

// Damaged and unsupported files: null, an error message, nothing read outside the bytes.
struct DamageCase {
  const char* name;
  // An empty function skips its stage, so a case can damage the model, the written bytes, or both.
  std::function<void(modelgen::GltfBuilder&)> edit;  // on the skinned strip's model
  std::function<void(std::vector<uint8_t>&)> bytes;  // then on its bytes
};

// Copies the value in the machine's byte order, which matches the GLB format on little-endian
// machines. The four bytes from at must lie inside b.
void setU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

// A GLB of the given JSON and no BIN chunk.
std::vector<uint8_t> glbFromJson(std::string json) {
  while (json.size() % 4) json += ' ';
  // 20 bytes come before the JSON: the 12-byte file header and the chunk's 8-byte header. The text
  // was padded with spaces because GLB chunks are aligned to 4 bytes.
  std::vector<uint8_t> v(20 + json.size());
  std::memcpy(v.data(), "glTF", 4);
  setU32(v, 4, 2);
  setU32(v, 8, uint32_t(20 + json.size()));
  setU32(v, 12, uint32_t(json.size()));
  setU32(v, 16, 0x4E4F534Au);
  std::memcpy(v.data() + 20, json.data(), json.size());
  return v;
}

class GrannyDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(GrannyDamage, IsRefusedWithAnErrorMessage) {
  modelgen::GltfBuilder b = granny_test::skinnedStrip();
  if (GetParam().edit) GetParam().edit(b);
  std::vector<uint8_t> bytes = b.glb();
  // Cases that shorten the vector leave its old allocation behind it, which is why the reader is
  // given a fresh copy.
  if (GetParam().bytes) GetParam().bytes(bytes);
  LogCapture log;
  // A copy of exactly the file's size, so a read past it is caught.
  std::vector<uint8_t> exact(bytes);
  granny_file* f = GrannyReadEntireFileFromMemory(int(exact.size()), exact.data());
  EXPECT_EQ(f, nullptr);
  // The null file is passed on deliberately here and to GrannyFreeFile: both must accept it, as
  // ReadFile does the same after a failed read.
  EXPECT_EQ(GrannyGetFileInfo(f), nullptr);
  EXPECT_FALSE(log.errors.empty());
  GrannyFreeFile(f);
}

// Returns a reference, so a case edits the strip's position accessor in place.
const auto positions = [](modelgen::GltfBuilder& b) -> tinygltf::Accessor& {
  return b.model.accessors[size_t(b.model.meshes[0].primitives[0].attributes["POSITION"])];
};

// Most cases break one rule of an otherwise valid strip. Its positions are three elements of 12
// bytes, 36 in all: a count of 4 would need 48, a stride of 16 ends at 2 * 16 + 12 = 44, and a
// stride of 8 is shorter than one element.
INSTANTIATE_TEST_SUITE_P(
    Files, GrannyDamage,
    testing::Values(
        DamageCase{"BadMagic", nullptr, [](auto& v) { v[0] = 'x'; }},
        DamageCase{"Version1", nullptr, [](auto& v) { setU32(v, 4, 1); }},
        DamageCase{"LengthPastTheEnd", nullptr, [](auto& v) { setU32(v, 8, uint32_t(v.size() + 4)); }},
        DamageCase{"JsonChunkPastTheEnd", nullptr, [](auto& v) { setU32(v, 12, 0xFFFFFFF0u); }},
        DamageCase{"BinChunkPastTheEnd", nullptr,
                   [](auto& v) {
                     // The JSON's length, at byte 12, locates the BIN chunk's header at 20 + json.
                     // Setting that chunk's length to the size of the whole file makes it run past
                     // the end, while the headers before it stay valid.
                     uint32_t json;
                     std::memcpy(&json, &v[12], 4);
                     setU32(v, 20 + json, uint32_t(v.size()));
                   }},
        DamageCase{"Truncated", nullptr, [](auto& v) { v.resize(v.size() / 2); }},
        DamageCase{"TooShort", nullptr, [](auto& v) { v.resize(12); }},
        DamageCase{"AccessorPastItsView", [](auto& b) { positions(b).count = 4; }, nullptr},
        DamageCase{"AccessorOffsetPastItsView", [](auto& b) { positions(b).byteOffset = 64; }, nullptr},
        DamageCase{"StrideBelowTheElement",
                   [](auto& b) { b.model.bufferViews[size_t(positions(b).bufferView)].byteStride = 8; }, nullptr},
        DamageCase{"StrideRunsPastTheView",
                   [](auto& b) { b.model.bufferViews[size_t(positions(b).bufferView)].byteStride = 16; }, nullptr},
        DamageCase{"ViewPastItsBuffer",
                   [](auto& b) { b.model.bufferViews[size_t(positions(b).bufferView)].byteOffset = 1u << 20; },
                   nullptr},
        DamageCase{
            "IndexOutOfRange",
            [](auto& b) {
              // The strip has vertices 0 to 2, so 3 is the first index outside.
              b.model.meshes[0].primitives[0].indices = b.addIndices({0, 1, 3}, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
            },
            nullptr},
        DamageCase{"JointOutOfRange",
                   [](auto& b) {
                     // The skin lists two joints, so joint 2 is the first one outside. It sits on
                     // vertex 1, where it carries the full weight.
                     b.model.meshes[0].primitives[0].attributes["JOINTS_0"] =
                         b.addJoints({0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0}, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE);
                   },
                   nullptr},
        DamageCase{"ChildOutOfRange", [](auto& b) { b.model.nodes[1].children = {7}; }, nullptr},
        DamageCase{"NodeCycle",
                   [](auto& b) {
                     // Node 3 is the one added on the next line. Node 1 then has child 3 and node
                     // 3 has child 1, which closes the loop.
                     b.model.nodes[1].children = {3};
                     const int n = b.addNode("loop", -1);
                     b.model.nodes[size_t(n)].children = {1};
                   },
                   nullptr},
        DamageCase{"SceneNodeOutOfRange", [](auto& b) { b.model.scenes[0].nodes.push_back(9); }, nullptr},
        DamageCase{"RequiredExtension", [](auto& b) { b.model.extensionsRequired = {"KHR_draco_mesh_compression"}; },
                   nullptr},
        DamageCase{"LineMode", [](auto& b) { b.model.meshes[0].primitives[0].mode = TINYGLTF_MODE_LINE; }, nullptr},
        DamageCase{"ExternalBuffer", nullptr,
                   [](auto& v) {
                     // Replaces the strip's bytes altogether; the buffer names a path outside the
                     // file instead of a BIN chunk.
                     v = glbFromJson(
                         R"({"asset":{"version":"2.0"},"buffers":[{"uri":"../outside.bin","byteLength":4}],)"
                         R"("bufferViews":[{"buffer":0,"byteLength":4}]})");
                   }},
        DamageCase{"Above65535Vertices",
                   [](auto& b) {
                     // 65536 vertices of three floats, one more than the highest allowed count.
                     const std::vector<float> many(3 * 65536, 0.0f);
                     tinygltf::Primitive& p = b.model.meshes[0].primitives[0];
                     // Replaces the whole map, which also drops the joints and weights, as those
                     // cover only three vertices.
                     p.attributes = {{"POSITION", b.addFloats(many, TINYGLTF_TYPE_VEC3)}};
                   },
                   nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a damaged file, a missing one gives null without an error message. LogCapture keeps only
// messages of the error type, so others would not fail this test.
TEST(GrannyFiles, MissingFileIsNullWithoutAnErrorBox) {
  LogCapture log;
  EXPECT_EQ(GrannyReadEntireFile("/nonexistent/folder/model.gr2"), nullptr);
  EXPECT_TRUE(log.errors.empty());
  EXPECT_TRUE(GrannyVersionsMatch_(2, 5, 0, 8));
}

}  // namespace
