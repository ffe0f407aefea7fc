// The skinned-model runtime's per-frame work and its load: deforming a
// 5,000-vertex mesh of four weights a vertex (under 0.5 ms), posing 30 bones
// under two controls (under 20 us, no allocation), and reading the warrior
// from memory (under 5 ms). Then the skinned model's own frame: the warrior
// under two animations posed and drawn through the renderer's mesh calls
// onto a recording device.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/granny/granny.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "render/d3d9_renderer.h"
#include "render/granny_model.h"
#include "render/model_system.h"
#include "render/texture_manager.h"
#include "tests/support/recording_device.h"
#include "tools/modelgen/gltf_builder.h"
#include "tools/modelgen/sample_models.h"

using namespace platform::granny;

namespace {

// Two of these benchmarks feed a generated chain of bones to the Granny calls as glTF bytes in
// memory; the other two use the sample warrior. Apart from the plain read, each does its reading,
// binding and allocation before the timed loop, so the loop holds only the repeated work. The file
// is freed last, since the models, meshes and animations taken from it point into it. The drawing
// benchmark also publishes its renderer through a global, which has to be cleared before that
// renderer goes out of scope.
constexpr int kBones = 30;

// A chain of 30 bones and, when asked, a mesh of n vertices each on four of them.
std::vector<uint8_t> chain(int vertices, bool animated) {
  modelgen::GltfBuilder b;
  // Bone 0 gets parent -1 and is the root; each later bone sits 0.1 above the one before, so bone
  // 29 rests at 2.9. The joint list and the animation channels use i as a node index, so the bones
  // must be the first nodes added, in this order.
  for (int i = 0; i < kBones; ++i) b.addNode("b" + std::to_string(i), i - 1, {0, i ? 0.1 : 0.0, 0});
  if (vertices > 0) {
    std::vector<float> pos, nrm, w;
    std::vector<uint16_t> j;
    std::vector<uint32_t> idx;
    for (int v = 0; v < vertices; ++v) {
      // The height is that of bone v % 30 at rest: vertex 31 lies at 0.1, level with bone 1.
      pos.insert(pos.end(), {float(v % 7) * 0.01f, float(v % kBones) * 0.1f, float(v % 5) * 0.01f});
      nrm.insert(nrm.end(), {0, 0, 1});
      // Stopping at 26 keeps the fourth joint in range: vertex 26 is bound to bones 26 to 29, and
      // vertex 27 starts again at bone 0.
      const uint16_t first = uint16_t(v % (kBones - 3));
      j.insert(j.end(), {first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3)});
      // The weights sum to 1 and none is zero, so all four bones pull on every vertex.
      w.insert(w.end(), {0.4f, 0.3f, 0.2f, 0.1f});
    }
    // 5,000 vertices give 1,666 triangles and leave the last two vertices out of them, though
    // those two are still in the vertex arrays.
    for (int t = 0; t + 2 < vertices; t += 3) idx.insert(idx.end(), {uint32_t(t), uint32_t(t + 1), uint32_t(t + 2)});
    tinygltf::Primitive p;
    p.attributes["POSITION"] = b.addFloats(pos, TINYGLTF_TYPE_VEC3);
    p.attributes["NORMAL"] = b.addFloats(nrm, TINYGLTF_TYPE_VEC3);
    p.attributes["JOINTS_0"] = b.addJoints(j, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE);
    p.attributes["WEIGHTS_0"] = b.addFloats(w, TINYGLTF_TYPE_VEC4);
    // Sixteen-bit indices can address no more than 65,536 vertices.
    p.indices = b.addIndices(idx, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    b.model.meshes.push_back(tinygltf::Mesh{});
    b.model.meshes[0].primitives.push_back(p);
    tinygltf::Skin skin;
    for (int i = 0; i < kBones; ++i) skin.joints.push_back(i);
    b.model.skins.push_back(skin);
    b.model.nodes[0].mesh = 0;
    b.model.nodes[0].skin = 0;
  }
  if (animated) {
    tinygltf::Animation a;
    // All 30 samplers share these five key times, so every rotation track must hold exactly five
    // keys; the animation lasts 2 s.
    const int t = b.addFloats({0, 0.5f, 1, 1.5f, 2}, TINYGLTF_TYPE_SCALAR);
    for (int i = 0; i < kBones; ++i) {
      std::vector<float> keys;
      for (int k = 0; k < 5; ++k) {
        // Each bone swings about x by at most 0.1 radian, one radian of phase ahead of its parent,
        // so the tracks differ from bone to bone.
        const auto q = modelgen::axisAngle(1, 0, 0, 0.1 * std::sin(k + i));
        keys.insert(keys.end(), {float(q[0]), float(q[1]), float(q[2]), float(q[3])});
      }
      tinygltf::AnimationSampler s;
      s.input = t;
      s.output = b.addFloats(keys, TINYGLTF_TYPE_VEC4);
      a.samplers.push_back(s);
      tinygltf::AnimationChannel c;
      // Sampler i was pushed in this same pass, so channel, sampler and node share one index.
      c.sampler = i;
      c.target_node = i;
      c.target_path = "rotation";
      a.channels.push_back(c);
    }
    b.model.animations.push_back(a);
  }
  b.finishScene();
  return b.glb();
}

void BM_Deform5000FourWeightVertices(benchmark::State& state) {
  const std::vector<uint8_t> bytes = chain(5000, false);
  granny_file* f = GrannyReadEntireFileFromMemory(int(bytes.size()), bytes.data());
  const granny_model* model = GrannyGetFileInfo(f)->Models[0];
  const granny_mesh* mesh = model->MeshBindings[0].Mesh;
  granny_model_instance* instance = GrannyInstantiateModel(model);
  granny_local_pose* local = GrannyNewLocalPose(kBones);
  granny_world_pose* world = GrannyNewWorldPose(kBones);
  // Nothing plays on the instance, and the one pose built here serves every iteration; only the
  // deformation is timed.
  GrannySampleModelAnimations(instance, 0, kBones, local);
  GrannyBuildWorldPose(model->Skeleton, 0, kBones, local, nullptr, world);
  granny_mesh_binding* binding = GrannyNewMeshBinding(mesh, model->Skeleton, model->Skeleton);
  granny_mesh_deformer* d =
      GrannyNewMeshDeformer(GrannyGetMeshVertexType(mesh), GrannyPNT332VertexType, GrannyDeformPositionNormal);
  // The deformer writes one output vertex for each mesh vertex, so the size follows the count the
  // reader reports.
  std::vector<granny_pnt332_vertex> out(size_t(mesh->VertexCount));
  for (auto _ : state) {
    GrannyDeformVertices(d, GrannyGetMeshBindingToBoneIndices(binding), GrannyGetWorldPoseComposite4x4Array(world),
                         mesh->VertexCount, GrannyGetMeshVertices(mesh), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  GrannyFreeMeshDeformer(d);
  GrannyFreeMeshBinding(binding);
  GrannyFreeWorldPose(world);
  GrannyFreeLocalPose(local);
  GrannyFreeModelInstance(instance);
  GrannyFreeFile(f);
}
BENCHMARK(BM_Deform5000FourWeightVertices)->Unit(benchmark::kMicrosecond);

void BM_Pose30BonesTwoControls(benchmark::State& state) {
  const std::vector<uint8_t> bytes = chain(3, true);
  granny_file* f = GrannyReadEntireFileFromMemory(int(bytes.size()), bytes.data());
  granny_file_info* info = GrannyGetFileInfo(f);
  const granny_model* model = info->Models[0];
  granny_model_instance* instance = GrannyInstantiateModel(model);
  granny_control* a = GrannyPlayControlledAnimation(0, info->Animations[0], instance);
  // Starting 0.3 s after the first puts this control at another point of the same animation, so
  // the blend mixes two different poses.
  granny_control* b = GrannyPlayControlledAnimation(0.3f, info->Animations[0], instance);
  // A loop count of 0 repeats without end. Played once, the 2 s animation would run out after
  // about 125 iterations of 16 ms, and later iterations would no longer measure two controls.
  GrannySetControlLoopCount(a, 0);
  GrannySetControlLoopCount(b, 0);
  GrannyEaseControlIn(b, 1.0f, false);
  granny_local_pose* local = GrannyNewLocalPose(kBones);
  granny_world_pose* world = GrannyNewWorldPose(kBones);
  float clock = 0;
  for (auto _ : state) {
    clock += 0.016f;
    // The clock has to move before sampling, and the world pose is built from the local pose that
    // sampling fills.
    GrannySetModelClock(instance, clock);
    GrannySampleModelAnimations(instance, 0, kBones, local);
    GrannyBuildWorldPose(model->Skeleton, 0, kBones, local, nullptr, world);
    GrannyFreeCompletedModelControls(instance);
    benchmark::DoNotOptimize(GrannyGetWorldPoseComposite4x4Array(world));
  }
  // The controls act on the instance, so they go before it.
  GrannyFreeControl(a);
  GrannyFreeControl(b);
  GrannyFreeWorldPose(world);
  GrannyFreeLocalPose(local);
  GrannyFreeModelInstance(instance);
  GrannyFreeFile(f);
}
BENCHMARK(BM_Pose30BonesTwoControls)->Unit(benchmark::kMicrosecond);

void BM_ReadWarriorFromMemory(benchmark::State& state) {
  std::vector<uint8_t> bytes;
  for (const modelgen::SampleFile& s : modelgen::sampleModelFiles())
    if (s.name == "warrior.gr2") bytes = s.bytes;
  for (auto _ : state) {
    granny_file* f = GrannyReadEntireFileFromMemory(int(bytes.size()), bytes.data());
    benchmark::DoNotOptimize(f);
    // Freeing is part of the measured time; without it each iteration would leave a whole file in
    // memory.
    GrannyFreeFile(f);
  }
}
BENCHMARK(BM_ReadWarriorFromMemory)->Unit(benchmark::kMicrosecond);

// A game folder of the warrior's files, on the headless system (boxes and
// debugger lines are kept, not shown).
struct WarriorFolder {
  std::string folder;
  platform::HeadlessSystem system;
  WarriorFolder() {
    // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
    // array and not a literal.
    char pattern[] = "/tmp/velmorrow-bench-XXXXXX";
    folder = mkdtemp(pattern);
    std::system(("mkdir -p '" + folder + "/mesh' '" + folder + "/materials'").c_str());
    for (const modelgen::SampleFile& s : modelgen::sampleModelFiles()) {
      // rfind with position 0 matches only at the start, so this keeps the model and its animation
      // files and skips the other samples.
      if (s.name.rfind("warrior", 0) != 0) continue;
      std::FILE* f = std::fopen((folder + "/mesh/" + s.name).c_str(), "wb");
      std::fwrite(s.bytes.data(), 1, s.bytes.size(), f);
      std::fclose(f);
    }
    for (const char* name : {"warrior.tex", "metal.tex"}) {
      std::FILE* f = std::fopen((folder + "/materials/" + name).c_str(), "wb");
      std::fputs("alphaMode=none\n", f);
      std::fclose(f);
    }
    // The system must be installed with its paths set before the user folder is looked up.
    system.moduleFileName = platform::utf8ToUtf16(folder + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(folder);
    system.install();
    core::gGameFileSystem().findUserFolder(u"Velmorrow");
  }
  ~WarriorFolder() { std::system(("rm -rf '" + folder + "'").c_str()); }
};

void BM_GrannyModelWarriorPoseAndDraw(benchmark::State& state) {
  // The benchmark library may call this function several times with growing iteration counts; the
  // static writes the files once and removes them at exit.
  static WarriorFolder folder;
  using namespace platform::d3d9;
  auto* d3d = new RecordingDirect3D();
  PresentParameters p = testing_support::windowedPresentation(64, 64);
  auto* device = testing_support::createRecordingDevice(d3d, p);
  {
    render::D3D9Renderer renderer(d3d, device);
    render::gRenderer = &renderer;
    renderer.createVertexDeclarations();
    renderer.createDeviceResources();
    core::gConfig().setConfigInt(cfg::kLightingModel, 0);
    // The entity set with a program of its own, as the compile would leave it.
    const uint32_t code = 0x12345678;
    VertexShader9* program = nullptr;
    device->createVertexShader(&code, sizeof code, &program);
    renderer.entitydiffuse.device = device;
    renderer.entitydiffuse.vertexShader = program;
    render::TextureHandle texture = render::gTextureManager().registerDeviceTexture(u"bench", -1);
    {
      // The inner scope destroys the model while the texture, the shaders and the renderer it
      // draws with still exist.
      render::GrannyModel model;
      core::DataFileRef* ref = core::gGameFileSystem().findMeshFile(u"warrior.gr2");
      const bool loaded = model.loadModel(ref, nullptr, nullptr, 0, 0, true, false);
      ref->releaseDataFileRef();
      model.setAnimationFile(0, u"warrior_idle.gr2");
      model.setAnimationFile(1, u"warrior_walk.gr2");
      model.playAnimation(0, 0.0f, 0.0f);
      model.playAnimation(1, 0.5f, 0.0f);
      // One scene spans all iterations, so beginning and ending it is not part of the frame time.
      device->beginScene();
      const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      const float white[4] = {1, 1, 1, 1};
      float clock = 0.0f;
      uint64_t draws = 0;
      for (auto _ : state) {
        clock += 0.016f;
        model.setAnimationClock(0, clock);
        model.setAnimationClock(1, clock);
        model.sampleAnimations();
        model.drawModel(world, white, white, texture, 0, 0, false);
        // Draws are added up before the records are cleared; without the clearing the list would
        // grow with each frame and earlier draws would be counted again.
        draws += device->draws().size();
        device->clearRecords();
      }
      // A model that failed to load would draw nothing and look very fast, so that case is
      // reported as an error instead of a time.
      if (!loaded || draws == 0) state.SkipWithError("the warrior did not load or draw");
      // For example, 300 draws over 100 iterations give 3 a frame; with no iterations the counter
      // is 0 rather than a division by zero.
      state.counters["draws/frame"] =
          state.iterations() ? static_cast<double>(draws) / static_cast<double>(state.iterations()) : 0.0;
      device->endScene();
    }
    render::gTextureManager().releaseTexture(&texture);
    renderer.entitydiffuse.releaseShaders();
    renderer.shutdownRenderer();
    // The renderer is a local of this block, so the global must not outlive it.
    render::gRenderer = nullptr;
    render::releaseSharedGrannyPose();
  }
}
BENCHMARK(BM_GrannyModelWarriorPoseAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
