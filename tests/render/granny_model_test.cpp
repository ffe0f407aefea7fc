// The skinned model: what a file's models, meshes and materials become, bone
// lookups and attachment matrices, animation slots (play, loop, stop,
// replay), skinning into the renderer's dynamic mesh and rigid meshes placed
// by their bone, bone boxes, and what missing or refused files give.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "platform/granny/granny.h"
#include "platform/system/utf8.h"
#include "render/d3d9_renderer.h"
#include "render/extent_box.h"
#include "render/granny_model.h"
#include "render/model_system.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "tests/render/render_fixture.h"
#include "tools/modelgen/gltf_builder.h"
#include "tools/modelgen/sample_models.h"

namespace {

using render::GrannyModel;
namespace granny = platform::granny;

// ---------------------------------------------------------------- fixture files

tinygltf::Primitive primitive(modelgen::GltfBuilder& b, const std::vector<float>& positions,
                              const std::vector<uint16_t>& joints, const std::vector<float>& weights, int material) {
  tinygltf::Primitive p;
  p.mode = TINYGLTF_MODE_TRIANGLES;
  p.attributes["POSITION"] = b.addFloats(positions, TINYGLTF_TYPE_VEC3, true);
  std::vector<float> uv;
  for (size_t i = 0; i < positions.size() / 3; ++i) uv.insert(uv.end(), {0.5f, 0.5f});
  p.attributes["TEXCOORD_0"] = b.addFloats(uv, TINYGLTF_TYPE_VEC2);
  if (!joints.empty()) {
    p.attributes["JOINTS_0"] = b.addJoints(joints, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE);
    p.attributes["WEIGHTS_0"] = b.addFloats(weights, TINYGLTF_TYPE_VEC4);
  }
  std::vector<uint32_t> indices;
  for (uint32_t i = 0; i < positions.size() / 3; ++i) indices.push_back(i);
  p.indices = b.addIndices(indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
  p.material = material;
  return p;
}

// In glTF's axes (the game negates x): "Root" at the origin, its child "Arm"
// at x = 1 and the arm's child "handgrip" at x = 2. The body, skinned to the
// three of them, has two triangle groups: the first with a vertex on the
// root, one on the arm and one half on each, the second wholly on the arm.
// A rigid triangle hangs on the grip. Materials: "skin.dds",
// "textures/Cloth.PNG" and "metal.dds".
std::vector<uint8_t> armModel() {
  modelgen::GltfBuilder b;
  const int root = b.addNode("Root", -1);
  const int arm = b.addNode("Arm", root, {1, 0, 0});
  const int grip = b.addNode("handgrip", arm, {1, 0, 0});
  const int skin = b.addMaterial("skin", "skin.dds");
  const int cloth = b.addMaterial("cloth", "textures/Cloth.PNG");
  const int metal = b.addMaterial("metal", "metal.dds");
  tinygltf::Mesh body;
  body.name = "body";
  body.primitives.push_back(primitive(b, {0, 0, 0, 2, 0, 0, 2, 1, 0}, {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0},
                                      {1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0}, skin));
  body.primitives.push_back(primitive(b, {2, 0, 0, 3, 0, 0, 2, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
                                      {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, cloth));
  b.model.meshes.push_back(body);
  tinygltf::Skin s;
  s.joints = {root, arm, grip};
  s.inverseBindMatrices = b.addFloats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0,  0, 0, 1,  //
                                       1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1,  //
                                       1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -2, 0, 0, 1},
                                      TINYGLTF_TYPE_MAT4);
  b.model.skins.push_back(s);
  b.model.nodes[size_t(root)].mesh = 0;
  b.model.nodes[size_t(root)].skin = 0;
  tinygltf::Mesh part;
  part.name = "grip";
  part.primitives.push_back(primitive(b, {0, 0, 0, 0, 1, 0, 1, 0, 0}, {}, {}, metal));
  b.model.meshes.push_back(part);
  b.model.nodes[size_t(grip)].mesh = 1;
  b.finishScene();
  return b.glb();
}

// The arm turning a quarter about glTF's +z over one second; with a model
// when asked (then it is no animation file).
std::vector<uint8_t> armTurn(bool withModel = false) {
  modelgen::GltfBuilder b;
  const int root = b.addNode("ROOT", -1);
  b.addNode("arm", root, {1, 0, 0});
  if (withModel) {
    const int holder = b.addNode("prop", -1);
    tinygltf::Mesh m;
    m.primitives.push_back(primitive(b, {0, 0, 0, 0, 1, 0, 1, 0, 0}, {}, {}, -1));
    b.model.meshes.push_back(m);
    b.model.nodes[size_t(holder)].mesh = 0;
  }
  tinygltf::Animation a;
  a.name = "turn";
  tinygltf::AnimationSampler sampler;
  sampler.input = b.addFloats({0, 1}, TINYGLTF_TYPE_SCALAR, true);
  const auto q = modelgen::axisAngle(0, 0, 1, std::numbers::pi / 2);
  sampler.output = b.addFloats({0, 0, 0, 1, float(q[0]), float(q[1]), float(q[2]), float(q[3])}, TINYGLTF_TYPE_VEC4);
  sampler.interpolation = "LINEAR";
  a.samplers.push_back(sampler);
  tinygltf::AnimationChannel c;
  c.sampler = 0;
  c.target_node = 1;
  c.target_path = "rotation";
  a.channels.push_back(c);
  b.model.animations.push_back(a);
  b.finishScene();
  return b.glb();
}

// Two separate rigid props in one file: two models.
std::vector<uint8_t> twoProps() {
  modelgen::GltfBuilder b;
  for (const char* name : {"lid", "box"}) {
    const int node = b.addNode(name, -1, {name[0] == 'l' ? 0.0 : 3.0, 0, 0});
    tinygltf::Mesh m;
    m.primitives.push_back(primitive(b, {0, 0, 0, 0, 1, 0, 1, 0, 0}, {}, {}, -1));
    b.model.meshes.push_back(m);
    b.model.nodes[size_t(node)].mesh = int(b.model.meshes.size()) - 1;
  }
  b.finishScene();
  return b.glb();
}

std::string bytesOf(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// ---------------------------------------------------------------- renderer

// A renderer over a recording device that keeps what each mesh draw was asked
// for and the vertices the device read for it.
struct CapturingRenderer : render::D3D9Renderer {
  using D3D9Renderer::D3D9Renderer;
  struct Draw {
    int32_t mesh;
    uint32_t vertices, firstIndex, triangles;
    render::TextureHandle texture;
    int32_t cull;
    std::array<float, 16> matrix;
    std::vector<render::EntityVertex> drawn;
  };
  std::vector<Draw> draws;
  std::vector<std::vector<float>> boxes;  // min xyz, max xyz, colour rgba
  platform::d3d9::RecordingDevice* recording = nullptr;

  bool bindDrawShader(render::TextureHandle, const float*, const float*, const float*, const float*,
                      const float*) override {
    return device != nullptr;
  }
  bool drawMesh(int32_t id, uint32_t vertexCount, uint32_t firstIndex, uint32_t triangleCount,
                render::TextureHandle texture, const float* world, const float* scene, const float* unit) override {
    const size_t before = recording->draws().size();
    const bool ok = D3D9Renderer::drawMesh(id, vertexCount, firstIndex, triangleCount, texture, world, scene, unit);
    Draw d{id, vertexCount, firstIndex, triangleCount, texture, cullMode, {}, {}};
    std::memcpy(d.matrix.data(), world, sizeof d.matrix);
    if (recording->draws().size() > before) {
      const std::vector<uint8_t>& bytes = recording->draws().back().vertexBytes;
      d.drawn.resize(std::min<size_t>(bytes.size() / sizeof(render::EntityVertex), vertexCount));
      std::memcpy(d.drawn.data(), bytes.data(), d.drawn.size() * sizeof(render::EntityVertex));
    }
    draws.push_back(d);
    return ok;
  }
  bool drawBox(const float* lo, const float* hi, const float* colour, const float*, float) override {
    boxes.push_back({lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], colour[0], colour[1], colour[2], colour[3]});
    return true;
  }
};

class GrannyModels : public render_test::RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(core::kProductName));
    render_test::writeShaderFiles(gameFolder);
    platform::d3d9::RecordingDirect3D* d3d = nullptr;
    render_test::makeRecordingDevice(d3d, device);
    renderer = std::make_unique<CapturingRenderer>(d3d, device);
    renderer->recording = device;
    ASSERT_EQ(renderer->createVertexDeclarations(), 0);
    ASSERT_EQ(renderer->createDeviceResources(), 0);
    renderer->applyDefaultDeviceStates();
    const uint32_t code = 0x12345678;
    ASSERT_EQ(device->createVertexShader(&code, sizeof code, &program), platform::d3d9::D3D_OK);
    device->setVertexShader(program);
    ASSERT_EQ(device->beginScene(), platform::d3d9::D3D_OK);
    render::gRenderer = renderer.get();
    writeGameFile("mesh/arm.gr2", bytesOf(armModel()));
    writeGameFile("mesh/arm_turn.gr2", bytesOf(armTurn()));
    writeGameFile("materials/skin.tex", "alphaMode=none\n");
    writeGameFile("materials/velvet.tex", "alphaMode=none\n");
    writeGameFile("materials/metal.tex", "alphaMode=blend\n");
  }
  void TearDown() override {
    render::gRenderer = nullptr;
    device->endScene();
    if (program) program->release();
    renderer->shutdownRenderer();
    renderer.reset();
    render::releaseSharedGrannyPose();
    core::gConfig().resetConfigToDefault(cfg::kShowBoundingBox);
    EXPECT_EQ(core::gGameFileSystem().openStreamCount(), 0u);
    core::gGameFileSystem().closeArchives();
    RenderFixture::TearDown();
  }

  // Loads mesh/<name> with "cloth" renamed "velvet" (in other capitals).
  bool load(GrannyModel& model, const char16_t* name = u"arm.gr2", bool animated = true, uint8_t* blended = nullptr) {
    render::ReplaceList replaces;
    render::ReplacePair pair{copyOf(u"CLOTH"), copyOf(u"velvet")};
    core::appendToPtrArray(replaces, &pair);
    core::DataFileRef* ref = core::gGameFileSystem().findMeshFile(name);
    const bool ok = model.loadModel(ref, blended, &replaces, 0, 0, animated, false);
    ref->releaseDataFileRef();
    delete[] pair.from;
    delete[] pair.to;
    core::freeArrayStorage(replaces);
    return ok;
  }
  static char16_t* copyOf(const char16_t* text) {
    const size_t n = std::char_traits<char16_t>::length(text) + 1;
    auto* out = new char16_t[n];
    std::memcpy(out, text, n * sizeof(char16_t));
    return out;
  }
  std::vector<std::string> boxTexts() const {
    std::vector<std::string> out;
    for (const auto& b : system.boxes) out.push_back(platform::utf16ToUtf8(b.text));
    return out;
  }
  static std::string textureName(render::TextureHandle h) {
    const render::TextureRecord* r = render::textureAt(h);
    return r && r->name ? platform::utf16ToUtf8(r->name) : "?";
  }
  // The translation row of a bone's world matrix.
  static std::vector<float> place(const float* m) {
    return m ? std::vector<float>{m[12], m[13], m[14]} : std::vector<float>{};
  }

  platform::d3d9::RecordingDevice* device = nullptr;
  platform::d3d9::VertexShader9* program = nullptr;
  render_test::TracingShaderCompiler shaderCompiler;
  std::unique_ptr<CapturingRenderer> renderer;
};

void expectNear(const std::vector<float>& got, const std::vector<float>& want, float tolerance = 1e-5f) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "component " << i;
}

std::vector<float> transformed(const std::array<float, 16>& m, float x, float y, float z) {
  return {x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
          x * m[2] + y * m[6] + z * m[10] + m[14]};
}

const float kWhite[4] = {1, 1, 1, 1};

// ---------------------------------------------------------------- loading

TEST_F(GrannyModels, MeshesTexturesAndTheBlendedFlagFromTheFile) {
  render::Model* made = render::gAnimationSystem().createModel(render::kGrannyModel);
  EXPECT_NE(dynamic_cast<GrannyModel*>(made), nullptr) << "kind 0 is this model";
  made->deleteModel(1);
  GrannyModel model;
  uint8_t blended = 7;
  ASSERT_TRUE(load(model, u"arm.gr2", true, &blended));
  EXPECT_EQ(blended, 1) << "the grip's texture blends";
  ASSERT_EQ(model.parts().count, 1u);
  const render::GrannyModelPart& part = *model.parts().items[0];
  ASSERT_EQ(part.meshes.count, 2u);
  const render::GrannyMeshRecord& body = *part.meshes.items[0];
  const render::GrannyMeshRecord& grip = *part.meshes.items[1];
  EXPECT_EQ(body.rigid, 0);
  EXPECT_EQ(body.rendererMesh, -1) << "deformed per draw";
  EXPECT_EQ(body.blended, 0);
  EXPECT_EQ(grip.rigid, 1);
  EXPECT_NE(grip.rendererMesh, -1) << "filled once";
  EXPECT_EQ(grip.blended, 1);
  ASSERT_EQ(body.textures.count, 2u);
  // Folders, extension and letter case of the source name play no part in the rename.
  EXPECT_EQ(textureName(body.textures.items[0]), "skin.tex");
  EXPECT_EQ(textureName(body.textures.items[1]), "velvet.tex");
  EXPECT_EQ(textureName(grip.textures.items[0]), "metal.tex");
  render::TextureHandle first = -1;
  model.firstMaterialTexture(&first);
  EXPECT_EQ(first, body.textures.items[0]);
  EXPECT_EQ(render::gAnimationSystem().largestBoneCount, 3);
  EXPECT_NE(render::gAnimationSystem().sharedLocalPose, nullptr);

  // Not asked to animate: the skinned body becomes a static mesh as well.
  GrannyModel still;
  ASSERT_TRUE(load(still, u"arm.gr2", false));
  EXPECT_EQ(still.parts().items[0]->meshes.items[0]->rigid, 1);
  EXPECT_NE(still.parts().items[0]->meshes.items[0]->rendererMesh, -1);

  // Two models in one file are two parts with their bones counted on.
  writeGameFile("mesh/props.gr2", bytesOf(twoProps()));
  GrannyModel props;
  ASSERT_TRUE(load(props, u"props.gr2"));
  EXPECT_EQ(props.parts().count, 2u);
  EXPECT_EQ(props.findBone(u"box", 0), 1);
  expectNear(place(props.boneWorldMatrix(1)), {-3, 0, 0});
}

TEST_F(GrannyModels, ReleasingTheSharedPoseLetsTheNextLoadMakeItAgain) {
  {
    GrannyModel model;
    ASSERT_TRUE(load(model));
  }
  render::releaseSharedGrannyPose();
  EXPECT_EQ(render::gAnimationSystem().sharedLocalPose, nullptr);
  GrannyModel again;
  ASSERT_TRUE(load(again));
  EXPECT_NE(render::gAnimationSystem().sharedLocalPose, nullptr);
}

TEST_F(GrannyModels, MissingAndDamagedFilesGiveTheirMessageAndEmptyAnswers) {
  writeGameFile("mesh/damaged.gr2", "glTF but not really");
  struct Case {
    const char16_t* name;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      // A missing file's lookup keeps no name.
      {u"absent.gr2", {"Error - can't find or load file "}},
      {u"damaged.gr2", {"Error - can't find or load file damaged.gr2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::utf16ToUtf8(c.name));
    system.boxes.clear();
    GrannyModel model;
    EXPECT_FALSE(load(model, c.name));
    std::vector<std::string> boxes = boxTexts();
    if (std::u16string(c.name) == u"damaged.gr2") {
      ASSERT_EQ(boxes.size(), 2u);
      EXPECT_EQ(boxes[0].rfind("Granny error! <", 0), 0u) << "the reader's own words first: " << boxes[0];
      boxes.erase(boxes.begin());
    }
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_EQ(model.findBone(u"", 0), -1);
    EXPECT_EQ(model.countBonesWithPrefix(u""), 0);
    EXPECT_EQ(model.boneWorldMatrix(0), nullptr);
    float colour[4] = {};
    EXPECT_FALSE(model.materialColor(colour));
    expectNear({colour, colour + 4}, {1, 0.5f, 0, 1});
    EXPECT_TRUE(model.drawModel(nullptr, kWhite, kWhite, -1, 0, 0, true));
    EXPECT_TRUE(renderer->draws.empty());
    render::ExtentBoxList list;
    const float p[3] = {1, 1, 1};
    render::appendExtentBoxFromCorners(list, p, p, 0);
    EXPECT_TRUE(model.collectBoneBoxes(nullptr, &list, nullptr));
    EXPECT_EQ(list.count, 0u);
    model.playAnimation(0, 0.0f, 0.0f);
    EXPECT_EQ(model.animationDuration(0), 0.0f);
    uint32_t count = 0;
    render::EntityVertex* vertices = nullptr;
    EXPECT_FALSE(model.loadMeshData(nullptr, &count, &vertices, &count, nullptr, nullptr));
    EXPECT_EQ(vertices, nullptr);
  }
}

TEST_F(GrannyModels, MeshDataIsTheFirstMeshWithTheFirstBoneBox) {
  GrannyModel model;
  core::DataFileRef* ref = core::gGameFileSystem().findMeshFile(u"arm.gr2");
  uint32_t vertexCount = 0, indexCount = 0;
  render::EntityVertex* vertices = nullptr;
  uint16_t* indices = nullptr;
  float box[6] = {};
  ASSERT_TRUE(model.loadMeshData(ref, &vertexCount, &vertices, &indexCount, &indices, box));
  ref->releaseDataFileRef();
  EXPECT_EQ(vertexCount, 6u);
  EXPECT_EQ(indexCount, 6u);
  // x negated; the root's box covers the vertices it moves at all (in its space, where the root is the origin).
  expectNear({vertices[1].x, vertices[1].y, vertices[1].z}, {-2, 0, 0});
  expectNear({box, box + 6}, {-2, 0, 0, 0, 1, 0});
  delete[] vertices;
  delete[] indices;
  EXPECT_EQ(model.parts().count, 0u) << "nothing is kept";
}

// ---------------------------------------------------------------- bones

TEST_F(GrannyModels, BonesAreFoundByPrefixOverEveryMeshsBindings) {
  GrannyModel model;
  ASSERT_TRUE(load(model));
  // Bindings: the body's Root 0, Arm 1, handgrip 2; the rigid grip's handgrip 3.
  struct Case {
    const char16_t* name;
    int32_t n, index;
  };
  const Case cases[] = {
      {u"root", 0, 0}, {u"ARM", 0, 1}, {u"hand", 0, 2},    {u"handgrip", 1, 3}, {u"handgrip", 2, -1},
      {u"", 3, 3},     {u"", 4, -1},   {u"Armour", 0, -1}, {u"arm", -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(model.findBone(c.name, c.n), c.index) << platform::utf16ToUtf8(c.name) << " " << c.n;
  }
  EXPECT_EQ(model.countBonesWithPrefix(u"HAND"), 2);
  EXPECT_EQ(model.countBonesWithPrefix(u""), 4);
  EXPECT_EQ(model.findBoneById(27, 1), 3) << "the table's \"handgrip\"";
  EXPECT_EQ(model.findBoneById(11, 0), -1) << "no head here";
  EXPECT_EQ(model.findBoneById(99, 0), -1);
  EXPECT_EQ(model.boneWorldMatrix(-1), nullptr);
  EXPECT_EQ(model.boneWorldMatrix(4), nullptr);
  model.logBones();
  const std::string log = output();
  for (const char* line : {"0:0:Root\n", "1:1:Arm\n", "2:2:handgrip\n", "0:3:handgrip\n"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << " in " << log;
  }
}

TEST_F(GrannyModels, TheGripsMatrixFollowsTheArmsTurn) {
  GrannyModel model;
  ASSERT_TRUE(load(model));
  expectNear(place(model.boneWorldMatrix(2)), {-2, 0, 0});
  expectNear(place(model.boneWorldMatrix(3)), {-2, 0, 0});  // the same bone through the rigid mesh
  model.setAnimationFile(0, u"arm_turn.gr2");
  model.setAnimationLoop(0, false);  // once: the pose at the end holds there
  model.playAnimation(0, 0.0f, 0.0f);
  // A quarter turn of the arm about glTF +z carries the grip from x = 2 to (1, 1); x is negated.
  const float s = std::sqrt(0.5f);
  struct Case {
    float clock;
    std::vector<float> grip;
  };
  for (const Case& c : {Case{0.0f, {-2, 0, 0}}, Case{0.5f, {-(1 + s), s, 0}}, Case{1.0f, {-1, 1, 0}}}) {
    SCOPED_TRACE(c.clock);
    EXPECT_TRUE(model.setAnimationClock(0, c.clock));
    model.sampleAnimations();
    expectNear(place(model.boneWorldMatrix(2)), c.grip);
    expectNear(place(model.boneWorldMatrix(3)), c.grip);
    expectNear(place(model.boneWorldMatrix(1)), {-1, 0, 0});  // the arm turns in place
  }
  // The grip's axes turned with the arm: glTF's x became glTF's y, so the game's x axis (glTF -x) is now -y.
  const float* m = model.boneWorldMatrix(2);
  expectNear({m[0], m[1], m[2]}, {0, -1, 0});
}

TEST_F(GrannyModels, TheWarriorsSwordBoneIsInItsRightHand) {
  for (const auto& file : modelgen::sampleModelFiles()) {
    if (file.name.starts_with("warrior")) writeGameFile("mesh/" + file.name, bytesOf(file.bytes));
  }
  GrannyModel model;
  ASSERT_TRUE(load(model, u"warrior.gr2"));
  // The table's "handgrip" (27) sits 0.06 past the right hand, which is at +x: the figure faces +z.
  const int32_t grip = model.findBoneById(27, 0);
  ASSERT_GE(grip, 0);
  EXPECT_EQ(grip, model.findBone(u"HANDGRIP", 0));
  expectNear(place(model.boneWorldMatrix(grip)), {0.79f, 1.5f, 0});
  expectNear(place(model.boneWorldMatrix(model.findBoneById(20, 0))), {0.73f, 1.5f, 0});
  EXPECT_EQ(model.findBoneById(27, 1), -1) << "one grip";
  // Lowering the arm carries the grip down with the hand.
  model.setAnimationFile(0, u"warrior_idle.gr2");
  model.playAnimation(0, 0.0f, 0.0f);
  model.sampleAnimations();
  const float* m = model.boneWorldMatrix(grip);
  ASSERT_NE(m, nullptr);
  EXPECT_GT(m[12], 0.0f);
  EXPECT_LT(m[13], 1.2f);
}

// ---------------------------------------------------------------- slots

TEST_F(GrannyModels, SlotsPlayLoopAndStop) {
  GrannyModel model;
  ASSERT_TRUE(load(model));
  const granny::granny_model_instance* instance = model.parts().items[0]->instance;

  // No file name: a warning and nothing else.
  model.playAnimation(3, 0.0f, 0.0f);
  EXPECT_NE(output().find("WARNING: trying to switch to animation that doesn't exist: Attack"), std::string::npos);
  EXPECT_EQ(granny::GrannyGetModelControlCount(instance), 0);
  EXPECT_EQ(model.animationDuration(3), 0.0f);

  model.setAnimationFile(3, u"arm_turn.gr2");
  EXPECT_TRUE(model.hasAnimation(3));
  model.setAnimationMarker(3, 5, 0.5f);
  model.setAnimationMarker(3, 11, 0.9f);  // no such event: nothing
  model.animationSlotRecord(3)[5].fired = 1;
  model.playAnimation(3, 0.0f, 0.0f);
  EXPECT_EQ(model.animationDuration(3), 1.0f);
  const render::AnimationMarker* markers = model.animationSlotRecord(3);
  EXPECT_EQ(markers[5].time, 0.5f);
  EXPECT_EQ(markers[5].fired, 0);
  EXPECT_EQ(markers[4].time, -1.0f) << "unused events keep no time";
  EXPECT_EQ(model.animationSlotRecord(-1), nullptr);

  // Looping: 1.5 s is the pose at 0.5 s; once only: the last pose holds.
  const float s = std::sqrt(0.5f);
  model.setAnimationClock(3, 1.5f);
  model.sampleAnimations();
  expectNear(place(model.boneWorldMatrix(2)), {-(1 + s), s, 0});
  model.setAnimationLoop(3, false);
  model.sampleAnimations();
  expectNear(place(model.boneWorldMatrix(2)), {-1, 1, 0});

  // A positive ease-out keeps the control running; zero removes it.
  model.stopAnimation(3, 0.5f);
  model.sampleAnimations();
  EXPECT_EQ(granny::GrannyGetModelControlCount(instance), 1);
  EXPECT_EQ(model.animationDuration(3), 1.0f);
  model.stopAnimation(3, 0.0f);
  EXPECT_EQ(model.animationDuration(3), 0.0f);
  model.sampleAnimations();
  EXPECT_EQ(granny::GrannyGetModelControlCount(instance), 0);
  expectNear(place(model.boneWorldMatrix(2)), {-2, 0, 0});  // back at rest
  EXPECT_TRUE(model.setAnimationClock(3, 0.2f)) << "no control: the walk ends at once";
  EXPECT_FALSE(model.setAnimationClock(-1, 0.2f));

  model.setAnimationMoveDistance(3, 1.6f);
  EXPECT_EQ(model.animationMoveDistance(3), 1.6f);
  EXPECT_EQ(model.animationMoveDistance(-1), 0.0f);
}

TEST_F(GrannyModels, ReplayingASlotLeavesOneControlAndOnlyItsPose) {
  GrannyModel model;
  ASSERT_TRUE(load(model));
  const granny::granny_model_instance* instance = model.parts().items[0]->instance;
  model.setAnimationFile(0, u"arm_turn.gr2");
  for (int i = 0; i < 3; ++i) {
    model.playAnimation(0, 0.0f, 0.0f);
    model.setAnimationClock(0, 0.5f);  // each control left at the eighth turn
    model.sampleAnimations();
  }
  EXPECT_EQ(granny::GrannyGetModelControlCount(instance), 1);
  model.playAnimation(0, 0.0f, 0.0f);
  model.sampleAnimations();
  EXPECT_EQ(granny::GrannyGetModelControlCount(instance), 1);
  // Only the new control at clock 0 poses the arm: the old ones at the eighth turn no longer blend in.
  expectNear(place(model.boneWorldMatrix(2)), {-2, 0, 0});
}

TEST_F(GrannyModels, AnimationFilesThatCannotServeAreRefused) {
  writeGameFile("mesh/with_model.gr2", bytesOf(armTurn(true)));
  GrannyModel model;
  ASSERT_TRUE(load(model));
  system.boxes.clear();
  model.setAnimationFile(1, u"missing.gr2");
  model.playAnimation(1, 0.0f, 0.0f);
  model.setAnimationFile(2, u"with_model.gr2");
  model.playAnimation(2, 0.0f, 0.0f);
  model.setAnimationFile(4, u"arm.gr2");  // a model file
  model.loadAnimation(4);
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Error - can't find or load file missing.gr2",
                                                  "Error - animation file with_model.gr2 contains model data(1)",
                                                  "Error - animation file arm.gr2 contains model data(1)"}));
  for (int32_t slot : {1, 2, 4}) {
    EXPECT_EQ(model.parts().items[0]->slots[slot].file, nullptr) << slot;
    EXPECT_EQ(model.animationDuration(slot), 0.0f) << slot;
  }
  EXPECT_EQ(granny::GrannyGetModelControlCount(model.parts().items[0]->instance), 0);
}

// ---------------------------------------------------------------- drawing

TEST_F(GrannyModels, SkinnedVerticesAndTheRigidGripDrawWhereTheirBonesAre) {
  GrannyModel model;
  ASSERT_TRUE(load(model));
  model.setAnimationFile(0, u"arm_turn.gr2");
  model.setAnimationLoop(0, false);
  model.playAnimation(0, 0.0f, 0.0f);
  model.setAnimationClock(0, 1.0f);
  model.sampleAnimations();
  renderer->setCullMode(0);
  const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
  ASSERT_TRUE(model.drawModel(world, kWhite, kWhite, -1, 0, 0, false));
  const render::GrannyMeshRecord& body = *model.parts().items[0]->meshes.items[0];
  const render::GrannyMeshRecord& grip = *model.parts().items[0]->meshes.items[1];
  ASSERT_EQ(renderer->draws.size(), 4u);
  // The body: two groups of the shared dynamic mesh under the world matrix.
  for (int g = 0; g < 2; ++g) {
    const CapturingRenderer::Draw& d = renderer->draws[size_t(g)];
    EXPECT_EQ(d.mesh, body.rendererMesh);
    EXPECT_EQ(d.vertices, 6u);
    EXPECT_EQ(d.firstIndex, 3u * uint32_t(g));
    EXPECT_EQ(d.triangles, 1u);
    EXPECT_EQ(d.texture, body.textures.items[g]);
    EXPECT_EQ(std::vector<float>(d.matrix.begin(), d.matrix.end()), std::vector<float>(world, world + 16));
  }
  // Skinned in model space: the root's vertex stays, the arm's turns to (1, 1), the half-and-half one lands
  // halfway between (2, 1) on the root and (0, 1) on the arm.
  const std::vector<render::EntityVertex>& v = renderer->draws[0].drawn;
  ASSERT_GE(v.size(), 6u);
  expectNear({v[0].x, v[0].y, v[0].z}, {0, 0, 0});
  expectNear({v[1].x, v[1].y, v[1].z}, {-1, 1, 0});
  expectNear({v[2].x, v[2].y, v[2].z}, {-1, 1, 0});
  expectNear({v[4].x, v[4].y, v[4].z}, {-1, 2, 0});  // glTF (3, 0, 0) on the arm
  // The grip's texture blends: the far side first with culling reversed, then as it was.
  EXPECT_EQ(renderer->draws[2].mesh, grip.rendererMesh);
  EXPECT_EQ(renderer->draws[2].cull, 1);
  EXPECT_EQ(renderer->draws[3].cull, 0);
  EXPECT_EQ(renderer->cullMode, 0);
  // The grip's rest place (-2, 0, 0) goes with its bone, then the world matrix.
  expectNear(transformed(renderer->draws[3].matrix, -2, 0, 0), {9, 1, 0});
  expectNear(transformed(renderer->draws[3].matrix, -3, 0, 0), {9, 2, 0});

  // Without culling a blended group draws once; an override replaces every texture.
  renderer->draws.clear();
  renderer->setCullMode(2);
  ASSERT_TRUE(model.drawModel(world, kWhite, kWhite, 42, 0, 0, false));
  ASSERT_EQ(renderer->draws.size(), 3u);
  for (const auto& d : renderer->draws) EXPECT_EQ(d.texture, 42);
}

TEST_F(GrannyModels, BoneBoxesInTheWorldAndOnTheCallersRecords) {
  GrannyModel model;
  ASSERT_TRUE(load(model));
  const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
  render::ExtentBoxList list;
  render::BoneBoxDef off, on;
  on.enabled = 1;
  render::BoneBoxList defs;
  for (render::BoneBoxDef* d : {&off, &off, &off, &on}) core::appendToPtrArray(defs, d);
  ASSERT_TRUE(model.collectBoneBoxes(world, &list, &defs));
  ASSERT_EQ(list.count, 4u) << "one a binding";
  auto boxOf = [&](uint32_t i) {
    const render::ExtentBox& b = list.items[i];
    return std::vector<float>{b.min[0], b.min[1], b.min[2], b.max[0], b.max[1], b.max[2], float(b.tag)};
  };
  // The rigid grip's triangle, (0, 0)-(-1, 1) in its bone's space, with the bone at x = -2 and the world at +10.
  expectNear(boxOf(3), {7, 0, 0, 8, 1, 0, -1});
  // The arm moves the vertices from glTF x = 2 to 3 (whole or half), in its space from -1 to -2 along game x.
  expectNear(boxOf(1), {7, 0, 0, 8, 1, 1, -1});
  EXPECT_EQ(off.visible, 0);
  EXPECT_EQ(on.visible, 1);
  expectNear({on.corners[7][0], on.corners[7][1], on.corners[7][2]}, {0, 1, 0});
  expectNear({on.transformed[0][0], on.transformed[0][1], on.transformed[0][2], on.transformed[0][3]}, {7, 0, 0, 1});
  core::freeArrayStorage(defs);

  // The debug draw: each binding's box with some extent, in yellow under no further matrix.
  core::gConfig().setConfigInt(cfg::kShowBoundingBox, 1);
  ASSERT_TRUE(model.drawModel(world, kWhite, kWhite, -1, 0, 0, false));
  ASSERT_EQ(renderer->boxes.size(), 3u) << "the skin's grip moves no vertex: no box";
  expectNear(renderer->boxes[2], {7, 0, 0, 8, 1, 0, 1, 1, 0, 1});
}

TEST_F(GrannyModels, MaterialColourIsTheFirstTexturesAverage) {
  GrannyModel model;
  ASSERT_TRUE(load(model));
  render::TextureRecord* skin = render::textureAt(model.parts().items[0]->meshes.items[0]->textures.items[0]);
  ASSERT_NE(skin, nullptr);
  const float* average = render::textureAverageColor(skin);
  float colour[4] = {};
  EXPECT_TRUE(model.materialColor(colour));
  expectNear({colour, colour + 4}, {average[0], average[1], average[2], average[3]});
}

}  // namespace
