// The sample models the build writes: the same bytes on every run, in mesh/
// and mesh.tmb, and characters that read right: attachment bones found by
// prefix among the body's bindings, the left hand at -x, the faces' fronts
// clockwise as Direct3D draws them; and modelinfo's listing of them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/archive.h"
#include "platform/granny/granny.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"
#include "tools/modelgen/sample_models.h"

using namespace platform::granny;

namespace {

// The name is appended as it stands, so "../mesh.tmb" climbs out of mesh/ to the archive beside
// it, which the bad-file case of the Modelinfo test uses.
std::string meshPath(const std::string& name) { return testing_support::builtGameFolder() + "/mesh/" + name; }

// Holds one .gr2 file open for a scope. Models, meshes and animations taken from info point into
// memory owned by file, so none of them may be used after this object goes. The destructor also
// runs when a failed ASSERT leaves the test early.
struct Loaded {
  explicit Loaded(const std::string& name)
      : file(GrannyReadEntireFile(meshPath(name).c_str())), info(GrannyGetFileInfo(file)) {}
  ~Loaded() { GrannyFreeFile(file); }
  // Must stay declared before info: members are initialised in this order, and info is read out of
  // file.
  granny_file* file;
  granny_file_info* info;
};

// A model posed by one animation at a time (none: the rest pose).
struct Pose {
  // The skeleton pointer is set before the two poses because both are sized by its bone count;
  // that order comes from the member declarations below. The model and the animation are borrowed,
  // so the Loaded objects they came from have to outlive the pose.
  Pose(const granny_model* model, const granny_animation* animation, float seconds)
      : instance(GrannyInstantiateModel(model)),
        s(model->Skeleton),
        local(GrannyNewLocalPose(s->BoneCount)),
        world(GrannyNewWorldPose(s->BoneCount)) {
    // The control starts at time 0, so the clock value set next is the time into the animation
    // itself: 0.25 samples it a quarter second in. Without an animation no control is bound to the
    // instance, and sampling then yields the rest pose.
    granny_control* c = animation ? GrannyPlayControlledAnimation(0, animation, instance) : nullptr;
    GrannySetControlClock(c, seconds);
    // Sampling fills bone transforms relative to their parents, and building the world pose chains
    // them from the root, so the two calls can't be swapped. With no offset matrix the model
    // stands at the origin. The control can go afterwards, since bone() and skin() read the
    // finished world pose.
    GrannySampleModelAnimations(instance, 0, s->BoneCount, local);
    GrannyBuildWorldPose(s, 0, s->BoneCount, local, nullptr, world);
    GrannyFreeControl(c);
  }
  ~Pose() {
    GrannyFreeWorldPose(world);
    GrannyFreeLocalPose(local);
    GrannyFreeModelInstance(instance);
  }
  // Finds a bone by its exact name and returns its world position as x, y, z. The matrix keeps its
  // translation in the fourth row, hence floats 12 to 14. The pointer leads into the world pose
  // and is good only while this Pose lives.
  const float* bone(const char* name) {
    for (int b = 0; b < s->BoneCount; ++b)
      if (std::string(s->Bones[b].Name) == name) return GrannyGetWorldPose4x4(world, b) + 12;
    ADD_FAILURE() << "no bone " << name;
    // The failure is already recorded, but callers index the result at once, so they need three
    // readable floats rather than null. Static storage keeps them valid after the return.
    static const float zero[3] = {0, 0, 0};
    return zero;
  }
  // Returns the mesh's vertices as this pose places them, in world space. The mesh is bound from
  // the skeleton to itself because it is posed on the skeleton it was made for. Normals are
  // deformed along with positions, as expectFrontsOutward compares the two.
  std::vector<granny_pnt332_vertex> skin(const granny_mesh* mesh) {
    granny_mesh_binding* binding = GrannyNewMeshBinding(mesh, s, s);
    granny_mesh_deformer* d =
        GrannyNewMeshDeformer(GrannyGetMeshVertexType(mesh), GrannyPNT332VertexType, GrannyDeformPositionNormal);
    // Sized in advance, because the deformer writes VertexCount vertices straight into the buffer
    // and doesn't grow it.
    std::vector<granny_pnt332_vertex> out(size_t(mesh->VertexCount));
    GrannyDeformVertices(d, GrannyGetMeshBindingToBoneIndices(binding), GrannyGetWorldPoseComposite4x4Array(world),
                         mesh->VertexCount, GrannyGetMeshVertices(mesh), out.data());
    GrannyFreeMeshDeformer(d);
    GrannyFreeMeshBinding(binding);
    return out;
  }
  granny_model_instance* instance;
  const granny_skeleton* s;
  granny_local_pose* local;
  granny_world_pose* world;
};

// The names carry meaning: the animation test takes a name with an underscore for an animation and
// one without for a model. A model added here with an underscore would be expected to hold no
// model at all.
const char* const kFiles[] = {"warrior.gr2",
                              "wizard.gr2",
                              "swordlong.gr2",
                              "doorframe.gr2",
                              "warrior_idle.gr2",
                              "warrior_walk.gr2",
                              "warrior_run.gr2",
                              "warrior_attack.gr2",
                              "warrior_death.gr2",
                              "warrior_howl.gr2",
                              "warrior_sword_idle.gr2",
                              "warrior_sword_walk.gr2",
                              "warrior_sword_attack.gr2",
                              "wizard_idle.gr2",
                              "wizard_walk.gr2",
                              "wizard_run.gr2",
                              "wizard_attack.gr2",
                              "wizard_death.gr2",
                              "wizard_howl.gr2"};

TEST(SampleModels, ModelgenWritesTheSameBytesAsTheBuildAndMeshTmbHoldsThem) {
  const std::string folder = testing_support::makeTempFolder("modelgen");
  const auto r = testing_support::runProgram(MODELGEN_PROGRAM, {folder}, {});
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  core::Archive archive;
  const std::u16string game = platform::utf8ToUtf16(testing_support::builtGameFolder() + "/");
  ASSERT_TRUE(archive.openArchive(game.c_str(), u"mesh.tmb"));
  for (const char* name : kFiles) {
    const std::string built = testing_support::readWholeFile(meshPath(name));
    // Two empty strings would compare equal, so the built file has to have contents before the
    // comparison below proves anything.
    ASSERT_FALSE(built.empty()) << name;
    EXPECT_EQ(testing_support::readWholeFile(folder + "/" + name), built) << name;
    uint32_t size = 0;
    // The lookup reports the entry's size, and that alone is compared with the built file, not the
    // packed bytes. As size starts at 0 and the built file is not empty, an entry that is not
    // found fails both checks.
    EXPECT_TRUE(archive.findArchiveEntry(platform::utf8ToUtf16(name).c_str(), nullptr, nullptr, &size, nullptr))
        << name;
    EXPECT_EQ(size, built.size()) << name;
  }
  testing_support::removeFolder(folder);
}

TEST(SampleModels, AnimationFilesHoldOneAnimationAndNoModel) {
  for (const char* name : kFiles) {
    Loaded f(name);
    ASSERT_NE(f.info, nullptr) << name;
    // Model files are still opened and checked for readable info above; just the animation checks
    // are skipped for them.
    if (std::string(name).find('_') == std::string::npos) continue;
    EXPECT_EQ(f.info->ModelCount, 0) << name;
    ASSERT_EQ(f.info->AnimationCount, 1) << name;
    EXPECT_GT(GrannyGetAnimationDuration(f.info->Animations[0]), 0.0f) << name;
  }
}

// The attachment bones the game asks for by name; the first binding, over
// all meshes in order, whose name starts with the asked one must be that bone
// and lie in the skinned body.
TEST(SampleModels, CharactersFindEveryAttachmentBoneInTheBodyByPrefix) {
  // Case counts, since the comparison is exact: "bip01 Spine" matches "bip01 Spine1" as a prefix
  // but not "Bip01 Spine2".
  const char* const asked[] = {"bip01 Pelvis",
                               "bip01 Spine",
                               "bip01 L Thigh",
                               "bip01 L Calf",
                               "bip01 L Foot",
                               "bip01 L Toe0",
                               "bip01 R Thigh",
                               "bip01 R Calf",
                               "bip01 R Foot",
                               "bip01 R Toe0",
                               "bip01 Neck",
                               "bip01 Head",
                               "bip01 L Clavicle",
                               "bip01 L UpperArm",
                               "bip01 L Forearm",
                               "bip01 L Hand",
                               "bip01 L Finger0",
                               "bip01 R Clavicle",
                               "bip01 R UpperArm",
                               "bip01 R Forearm",
                               "bip01 R Hand",
                               "bip01 R Finger0",
                               "bip01 R Finger1",
                               "bip01 R Finger2",
                               "handgrip",
                               "backgrip",
                               "Bip01 Spine2",
                               "Bip01 Spine1",
                               "palm",
                               "amulet",
                               "helm",
                               "shield"};
  for (const char* character : {"warrior.gr2", "wizard.gr2"}) {
    Loaded f(character);
    ASSERT_NE(f.info, nullptr);
    ASSERT_EQ(f.info->ModelCount, 1);
    const granny_model* m = f.info->Models[0];
    ASSERT_EQ(m->MeshBindingCount, 2) << character;
    EXPECT_FALSE(GrannyMeshIsRigid(m->MeshBindings[0].Mesh)) << character;
    EXPECT_TRUE(GrannyMeshIsRigid(m->MeshBindings[1].Mesh)) << character;
    // The body is the first mesh binding, so a match among its bones is also the first match over
    // all meshes in order. The search can stop at this mesh.
    const granny_mesh* body = m->MeshBindings[0].Mesh;
    for (const char* name : asked) {
      const std::string want(name);
      int found = -1;
      for (int b = 0; b < body->BoneBindingCount && found < 0; ++b)
        if (std::string(body->BoneBindings[b].BoneName).compare(0, want.size(), want) == 0) found = b;
      ASSERT_GE(found, 0) << character << " " << name;
      // A prefix hit is not enough. If a binding "bip01 Head2" came before "bip01 Head", the
      // search would stop at the longer name and this comparison would fail, so the order of the
      // bindings matters.
      EXPECT_EQ(std::string(body->BoneBindings[found].BoneName), want) << character;
    }
  }
}

// Fronts face the way their normals point under Direct3D's rule: (v1 - v0) x
// (v2 - v0) along the normal for a clockwise front face.
void expectFrontsOutward(const granny_mesh* mesh, const std::vector<granny_pnt332_vertex>& v, const std::string& what) {
  // Bad triangles are counted and reported once per mesh, rather than with a failure for each.
  int wrong = 0;
  for (int t = 0; t + 2 < mesh->IndexCount; t += 3) {
    const float* a = v[mesh->Indices[t]].Position;
    const float* b = v[mesh->Indices[t + 1]].Position;
    const float* c = v[mesh->Indices[t + 2]].Position;
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // The cross product e1 x e2. For corners (0,0,0), (0,1,0), (1,0,0) the edges are (0,1,0) and
    // (1,0,0), which gives (0,0,-1): a front seen from -z, so its vertex normal must lean to -z.
    const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    const float* vn = v[mesh->Indices[t]].Normal;
    // Zero counts as wrong too, so a triangle without area, or a normal lying in the face's plane,
    // fails. The first corner's normal stands for the whole face.
    if (n[0] * vn[0] + n[1] * vn[1] + n[2] * vn[2] <= 0) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << what;
}

TEST(SampleModels, WarriorStandsFacingPlusZWithItsLeftHandAtMinusXInTwoPoses) {
  Loaded warrior("warrior.gr2"), walk("warrior_walk.gr2");
  ASSERT_NE(warrior.info, nullptr);
  ASSERT_NE(walk.info, nullptr);
  const granny_model* m = warrior.info->Models[0];
  // The negative time is a marker for the rest pose, which gets no animation; 0.25 is a real time
  // in the walk.
  for (float seconds : {-1.0f, 0.25f}) {
    Pose p(m, seconds < 0 ? nullptr : walk.info->Animations[0], seconds);
    const std::string what = seconds < 0 ? "rest" : "walking";
    // The rest hand lies 0.73 out, so the 0.3 limit leaves room for the arm to swing while still
    // catching swapped sides.
    EXPECT_LT(p.bone("bip01 L Hand")[0], -0.3f) << what;
    EXPECT_GT(p.bone("bip01 R Hand")[0], 0.3f) << what;
    EXPECT_GT(p.bone("bip01 Head")[1], 1.5f) << what;
    // Toes further along +z than the foot show which way the figure faces.
    EXPECT_GT(p.bone("bip01 L Toe0")[2], p.bone("bip01 L Foot")[2]) << what;
    for (int i = 0; i < m->MeshBindingCount; ++i)
      expectFrontsOutward(m->MeshBindings[i].Mesh, p.skin(m->MeshBindings[i].Mesh), what);
  }
}

TEST(SampleModels, PropsAreRigidAndPlacedAsTheGameHoldsThem) {
  for (const char* name : {"swordlong.gr2", "doorframe.gr2"}) {
    Loaded f(name);
    ASSERT_NE(f.info, nullptr);
    ASSERT_EQ(f.info->ModelCount, 1);
    const granny_model* m = f.info->Models[0];
    ASSERT_EQ(m->Skeleton->BoneCount, 1);
    ASSERT_EQ(m->MeshBindingCount, 1);
    const granny_mesh* mesh = m->MeshBindings[0].Mesh;
    EXPECT_TRUE(GrannyMeshIsRigid(mesh));
    Pose p(m, nullptr, 0);
    const std::vector<granny_pnt332_vertex> v = p.skin(mesh);
    expectFrontsOutward(mesh, v, name);
    // Starting inside out lets the first vertex replace both ends. A mesh without vertices would
    // keep 1e9 as its lowest y and fail the height checks below.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const auto& x : v)
      for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], x.Position[c]), hi[c] = std::max(hi[c], x.Position[c]);
    if (std::string(name) == "swordlong.gr2") {
      // The grip at the origin, the blade up.
      EXPECT_LT(lo[1], 0.0f);
      EXPECT_GT(hi[1], 0.9f);
      // The sum of the two ends is twice the centre, so it is near 0 when the blade is centred on
      // x, as with -0.05 and 0.05.
      EXPECT_LT(std::abs(lo[0] + hi[0]), 1e-5f);
    } else {
      // Centred on x and z, with its foot on y = 0.
      EXPECT_NEAR(lo[0] + hi[0], 0.0f, 1e-5f);
      EXPECT_NEAR(lo[2] + hi[2], 0.0f, 1e-5f);
      EXPECT_NEAR(lo[1], 0.0f, 1e-5f);
    }
  }
}

// Every model and animation the characters' visuals name is one the build writes.
TEST(SampleModels, CharacterVisualsNameFilesOfMeshFolder) {
  for (const char* vis : {"warrior.vis", "wizard.vis"}) {
    const std::string text = testing_support::readWholeFile(testing_support::builtGameFolder() + "/visuals/" + vis);
    ASSERT_FALSE(text.empty()) << vis;
    int named = 0;
    // Looks for the extension together with its closing quote, then walks back to the opening one.
    // In "a.gr2" with the open quote at 0, the match is at 2 and the length is 2 + 4 - 0 - 1 = 5,
    // the name without quotes.
    for (size_t at = text.find(".gr2\""); at != std::string::npos; at = text.find(".gr2\"", at + 1)) {
      const size_t open = text.rfind('"', at);
      const std::string name = text.substr(open + 1, at + 4 - open - 1);
      EXPECT_FALSE(testing_support::readWholeFile(meshPath(name)).empty()) << vis << " names " << name;
      ++named;
    }
    // Without a minimum, a visual in which the search matched nothing would pass. Repeated
    // mentions of a file count each time.
    EXPECT_GE(named, 7) << vis;
  }
}

// Runs the tool through the shell and returns all it printed. Callers quote the paths within args
// themselves. Error output is merged in, so messages for bad files can be searched as well. The
// status is the raw one from pclose: 0 means a clean exit with code 0, and other exit codes need
// WEXITSTATUS.
std::string modelinfo(const std::string& args, int* status) {
  std::string out;
  std::FILE* p = popen((std::string("'") + MODELINFO_PROGRAM + "' " + args + " 2>&1").c_str(), "r");
  // The output is drained to its end before pclose waits; a child blocked on a full pipe would
  // otherwise never finish.
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *status = pclose(p);
  return out;
}

TEST(Modelinfo, ListsBonesMeshesGroupsBindingsAnimationsAndPoses) {
  int status = 0;
  const std::string warrior = modelinfo("'" + meshPath("warrior.gr2") + "'", &status);
  EXPECT_EQ(status, 0);
  // Group counts are in triangles: 216 x 3 = 648, so the body's one listed group spans all its
  // indices.
  for (const char* line :
       {"bone 0 \"bip01\" parent -1\n", "bone 11 \"bip01 L Hand\" parent 10\n",
        "mesh 0 \"warrior_body\" vertices 432 indices 648\n", "group 0 texture \"warrior.dds\" first 0 count 216\n",
        "group 0 texture \"metal.dds\" first 0 count 12\n",
        "binding 1 \"bip01 Pelvis\" box -0.150 -0.080 -0.100 0.150 0.080 0.100\n",
        "binding 33 \"helm\" box -0.120 -0.110 -0.120 0.120 0.010 0.120\n",
        "bounds -0.850 0.000 -0.120 0.850 1.860 0.150\n"})
    EXPECT_NE(warrior.find(line), std::string::npos) << line << warrior;

  const std::string walk = modelinfo("'" + meshPath("warrior_walk.gr2") + "'", &status);
  // The whole output is compared, so an animation file must list this one line and nothing about
  // bones or meshes.
  EXPECT_EQ(walk, "animation 0 \"warrior_walk\" duration 1.000\n");

  // At rest the left hand is 0.2 + 0.28 + 0.25 out to -x, at the shoulders' height.
  const std::string rest = modelinfo("'" + meshPath("warrior.gr2") + "' --pose 0", &status);
  EXPECT_NE(rest.find("pose 11 \"bip01 L Hand\" -0.730 1.500 0.000\n"), std::string::npos) << rest;
  const std::string walking =
      modelinfo("'" + meshPath("warrior.gr2") + "' --pose 0.25 --anim '" + meshPath("warrior_walk.gr2") + "'", &status);
  EXPECT_EQ(status, 0);
  const size_t at = walking.find("pose 11 \"bip01 L Hand\" ");
  ASSERT_NE(at, std::string::npos) << walking;
  // The text searched for is 23 characters long, so this is the first character of the x
  // coordinate. A minus there keeps the left hand on the -x side in mid-stride.
  EXPECT_EQ(walking.compare(at + 23, 1, "-"), 0) << walking.substr(at, 60);
  // The rest position must not come back, which shows that the animation was applied and not just
  // accepted.
  EXPECT_EQ(walking.find("pose 11 \"bip01 L Hand\" -0.730 1.500"), std::string::npos);

  // The archive is a file that exists but is no Granny file, so the complaint has to be about its
  // contents.
  const std::string bad = modelinfo("'" + meshPath("../mesh.tmb") + "'", &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(bad.find("bad magic"), std::string::npos) << bad;
}

// The hand-written meshes as the game's reader takes them: the chest's two
// materials on its two parts, the sphere of 80 faces standing on y = 0.
TEST(Modelinfo, ListsAsciiSceneMeshesAsTheGameReadsThem) {
  int status = 0;
  // Vertices equal indices because each face has three corners of its own: a box of 12 triangles
  // gives 36 of both. The second part's box starts at 0.7, where the first one ends.
  const std::string chest = modelinfo("'" + meshPath("chest.ase") + "'", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(chest,
            "texture 0 \"chestwood\"\ntexture 1 \"chestiron\"\n"
            "part 0 vertices 36 indices 36 texture \"chestwood\" box -0.6 0 -0.4 0.6 0.7 0.4\n"
            "part 1 vertices 36 indices 36 texture \"chestiron\" box -0.62 0.7 -0.42 0.62 0.8 0.42\n");
  // 80 faces with three corners each make 240 vertices, numbered 0 to 239, which the checks on the
  // listing's end rely on.
  const std::string sphere = modelinfo("'" + meshPath("debugsphere.ase") + "' --vertices", &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(sphere.find("part 0 vertices 240 indices 240 texture \"debugsphere\" box -0.5 0 -0.5 0.5 1 0.5\n"),
            std::string::npos)
      << sphere;
  // The first face's corner a is the top pole, its normal straight up.
  EXPECT_NE(sphere.find("vertex 0 0 1 0 0 0 1 "), std::string::npos) << sphere.substr(0, 300);
  EXPECT_NE(sphere.find("vertex 239 "), std::string::npos);
  EXPECT_EQ(sphere.find("vertex 240 "), std::string::npos);

  const std::string missing = modelinfo("'" + meshPath("absent.ase") + "'", &status);
  // Unpacked because the raw wait status for exit code 1 is 256 on Linux, not 1.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(missing.find("cannot read"), std::string::npos) << missing;

  core::Archive archive;
  const std::u16string game = platform::utf8ToUtf16(testing_support::builtGameFolder() + "/");
  ASSERT_TRUE(archive.openArchive(game.c_str(), u"mesh.tmb"));
  // These two are not in kFiles, so their place in the archive is checked here, by presence alone.
  for (const char16_t* name : {u"chest.ase", u"debugsphere.ase"})
    EXPECT_TRUE(archive.findArchiveEntry(name, nullptr, nullptr, nullptr, nullptr)) << "packed with the models";
}

}  // namespace
