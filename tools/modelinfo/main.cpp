// modelinfo <file.gr2> [--pose <seconds> [--anim <file.gr2>]]
// modelinfo <file.ase> [--vertices]
// modelinfo --vis <name> [--animated] [--game <folder>]
// Lists a model file as the runtime reads it: models, bones, meshes,
// triangle groups, bone bindings with their boxes, animations and the bounds
// of the vertices skinned at rest; with --pose, each bone's world position
// with the animation (the file's own first one, or --anim's) at that time.
// --vis reads a visual definition as a unit would ask for it, over the game
// folder's file system (the build's game folder by default), and lists what
// the visual holds.
#include <unistd.h>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <string>
#include <vector>

#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "core/process_globals.h"
#include "core/text_stream.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/granny/granny.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "render/ase_model.h"
#include "render/d3d9_renderer.h"
#include "render/mesh_visual.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "render/visual_manager.h"

#ifndef VELMORROW_GAME_DIR
// The fallback is a relative path, so it depends on the folder the tool is started from; a build
// can define the name to override it, and --game overrides both.
#define VELMORROW_GAME_DIR "game"
#endif

using namespace platform::granny;

namespace {

// Passes on errors alone and drops the other message types. They go to standard error so that the
// listing on standard output stays free of them.
void logToStderr(granny_log_message_type type, granny_log_message_origin, const char*, granny_int32,
                 const char* message, void*) {
  if (type == GrannyErrorLogMessage) std::fprintf(stderr, "modelinfo: %s\n", message);
}

// Only s is lowered, so tail must be given in lower case: "HOUSE.ASE" ends with ".ase". The cast
// is needed because tolower is undefined for negative char values.
bool endsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  return true;
}

// Works through the models one by one, first at rest for the lists and bounds, then again with the
// animation when a pose is asked for. The exit code is 1 if either file cannot be used, and in
// that case nothing has been printed to standard output yet.
int listModelFile(const std::string& path, bool pose, float seconds, const std::string& animPath) {
  granny_file* file = GrannyReadEntireFile(path.c_str());
  granny_file_info* info = GrannyGetFileInfo(file);
  if (!info) {
    std::fprintf(stderr, "modelinfo: cannot read %s\n", path.c_str());
    return 1;
  }
  granny_file* animFile = nullptr;
  // The animation points into the file it came from, which is why animFile is kept until the
  // models are done. It stays null when the model file has none and no other file was named;
  // --pose then lists the bones without an animation.
  const granny_animation* animation = info->AnimationCount > 0 ? info->Animations[0] : nullptr;
  if (!animPath.empty()) {
    animFile = GrannyReadEntireFile(animPath.c_str());
    granny_file_info* ai = GrannyGetFileInfo(animFile);
    if (!ai || ai->AnimationCount < 1) {
      std::fprintf(stderr, "modelinfo: no animation in %s\n", animPath.c_str());
      GrannyFreeFile(file);
      GrannyFreeFile(animFile);
      return 1;
    }
    animation = ai->Animations[0];
  }

  // Counts bone bindings through all meshes of all models and is not reset, so a binding number is
  // unique within the listing, unlike the mesh and group numbers.
  int overall = 0;
  for (int m = 0; m < info->ModelCount; ++m) {
    const granny_model* model = info->Models[m];
    const granny_skeleton* s = model->Skeleton;
    std::printf("model %d \"%s\" bones %d meshes %d\n", m, model->Name, s->BoneCount, model->MeshBindingCount);
    for (int b = 0; b < s->BoneCount; ++b)
      std::printf("bone %d \"%s\" parent %d\n", b, s->Bones[b].Name, s->Bones[b].ParentIndex);

    granny_model_instance* instance = GrannyInstantiateModel(model);
    granny_local_pose* local = GrannyNewLocalPose(s->BoneCount);
    granny_world_pose* world = GrannyNewWorldPose(s->BoneCount);
    // No animation has been started on this instance yet, so the sample is the rest pose. The
    // control for --pose must not be created before this, or the bounds below would be those of
    // the animated figure.
    GrannySampleModelAnimations(instance, 0, s->BoneCount, local);
    GrannyBuildWorldPose(s, 0, s->BoneCount, local, nullptr, world);

    // The limits start reversed so that the first vertex sets both. If no vertex is deformed, lo
    // stays above hi, and the test before the bounds line leaves that line out.
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int i = 0; i < model->MeshBindingCount; ++i) {
      const granny_mesh* mesh = model->MeshBindings[i].Mesh;
      std::printf("mesh %d \"%s\" vertices %d indices %d%s\n", i, mesh->Name, GrannyGetMeshVertexCount(mesh),
                  GrannyGetMeshIndexCount(mesh), GrannyMeshIsRigid(mesh) ? " rigid" : "");
      const granny_tri_material_group* groups = GrannyGetMeshTriangleGroups(mesh);
      for (int g = 0; g < GrannyGetMeshTriangleGroupCount(mesh); ++g) {
        const int mi = groups[g].MaterialIndex;
        // The index is tested against the mesh's own material list first; a group whose index
        // falls outside it is listed with "none", like one whose material has no diffuse texture.
        const granny_texture* t =
            mi >= 0 && mi < mesh->MaterialBindingCount
                ? GrannyGetMaterialTextureByType(mesh->MaterialBindings[mi].Material, GrannyDiffuseColorTexture)
                : nullptr;
        if (t)
          std::printf("group %d texture \"%s\" first %d count %d\n", g, t->FromFileName, groups[g].TriFirst,
                      groups[g].TriCount);
        else std::printf("group %d texture none first %d count %d\n", g, groups[g].TriFirst, groups[g].TriCount);
      }
      for (int b = 0; b < mesh->BoneBindingCount; ++b, ++overall) {
        const granny_bone_binding& bb = mesh->BoneBindings[b];
        std::printf("binding %d \"%s\" box %.3f %.3f %.3f %.3f %.3f %.3f\n", overall, bb.BoneName, bb.OBBMin[0],
                    bb.OBBMin[1], bb.OBBMin[2], bb.OBBMax[0], bb.OBBMax[1], bb.OBBMax[2]);
      }
      // The mesh is bound from the skeleton to that same skeleton, as nothing is being retargeted.
      // The deformer also converts the mesh's vertex type to PNT332, so positions can be read in
      // one known layout.
      granny_mesh_binding* binding = GrannyNewMeshBinding(mesh, s, s);
      granny_mesh_deformer* deformer =
          GrannyNewMeshDeformer(GrannyGetMeshVertexType(mesh), GrannyPNT332VertexType, GrannyDeformPositionNormal);
      std::vector<granny_pnt332_vertex> out(size_t(GrannyGetMeshVertexCount(mesh)));
      // A mesh with no vertices, or one for which the binding or deformer could not be made, is
      // still listed but adds nothing to the bounds.
      if (!out.empty() && binding && deformer) {
        // The composite matrices combine each bone's inverse rest transform with its world pose.
        // The binding's index table leads from the mesh's own bone numbers to the skeleton's,
        // which the matrix array is ordered by.
        GrannyDeformVertices(deformer, GrannyGetMeshBindingToBoneIndices(binding),
                             GrannyGetWorldPoseComposite4x4Array(world), GrannyGetMeshVertexCount(mesh),
                             GrannyGetMeshVertices(mesh), out.data());
        for (const granny_pnt332_vertex& v : out)
          for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], v.Position[c]), hi[c] = std::max(hi[c], v.Position[c]);
      }
      GrannyFreeMeshDeformer(deformer);
      GrannyFreeMeshBinding(binding);
    }
    if (lo[0] <= hi[0]) std::printf("bounds %.3f %.3f %.3f %.3f %.3f %.3f\n", lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);

    if (pose) {
      // Starts the animation on the same instance and sets its clock straight to the wanted time,
      // so nothing is stepped through in between. With no control the sampling below gives the
      // rest pose again.
      granny_control* control = animation ? GrannyPlayControlledAnimation(0.0f, animation, instance) : nullptr;
      if (control) {
        GrannySetControlLoopCount(control, 0);
        GrannySetControlClock(control, seconds);
      }
      GrannySampleModelAnimations(instance, 0, s->BoneCount, local);
      GrannyBuildWorldPose(s, 0, s->BoneCount, local, nullptr, world);
      for (int b = 0; b < s->BoneCount; ++b) {
        // Elements 12 to 14 of the 4x4 matrix hold the translation, which is the bone's world
        // position.
        const float* w = GrannyGetWorldPose4x4(world, b);
        std::printf("pose %d \"%s\" %.3f %.3f %.3f\n", b, s->Bones[b].Name, w[12], w[13], w[14]);
      }
      GrannyFreeControl(control);
    }
    GrannyFreeWorldPose(world);
    GrannyFreeLocalPose(local);
    GrannyFreeModelInstance(instance);
  }
  // Lists the animations of the model file itself; one taken from --anim is used for the pose but
  // does not appear here.
  for (int a = 0; a < info->AnimationCount; ++a)
    std::printf("animation %d \"%s\" duration %.3f\n", a, GrannyGetAnimationName(info->Animations[a]),
                GrannyGetAnimationDuration(info->Animations[a]));
  GrannyFreeFile(animFile);
  GrannyFreeFile(file);
  return 0;
}

// An ASCII-scene file read by the game's own reader: its textures, then
// every part, built or not, with its counts, texture and box.
int listAseFile(const std::string& path, bool vertices) {
  // The file is opened here and handed to the game's stream class, and is closed through that
  // stream, not by fclose.
  std::FILE* file = std::fopen(path.c_str(), "rt");
  if (!file) {
    std::fprintf(stderr, "modelinfo: cannot read %s\n", path.c_str());
    return 1;
  }
  auto* stream = new core::TextStream();
  stream->initLooseFileStream(file, true);
  stream->setFileStreamPath(platform::utf8ToUtf16(path).c_str());
  render::AseMesh mesh;
  render::readAseStream(mesh, *stream, nullptr);
  stream->closeFileStream();
  for (uint32_t i = 0; i < mesh.textures.count; ++i)
    std::printf("texture %u \"%s\"\n", i, platform::utf16ToUtf8(mesh.textureNames[i]).c_str());
  for (uint32_t p = 0; p < mesh.parts.count; ++p) {
    const render::AsePart& part = *mesh.parts.items[p];
    std::string texture = "none";
    // A part holds a texture handle, not a name, so the handle is looked up in the mesh's texture
    // list and its position gives the name. The first match wins, and -1 means that the part has
    // no texture.
    for (uint32_t i = 0; i < mesh.textures.count; ++i) {
      if (part.texture != -1 && mesh.textures.items[i] == part.texture) {
        texture = "\"" + platform::utf16ToUtf8(mesh.textureNames[i]) + "\"";
        break;
      }
    }
    std::printf("part %u vertices %u indices %u texture %s box %g %g %g %g %g %g\n", p, part.vertexCount,
                part.indexCount, texture.c_str(), part.box.min[0], part.box.min[1], part.box.min[2], part.box.max[0],
                part.box.max[1], part.box.max[2]);
    // Vertices are printed just with --vertices, right under their part, and their numbers start
    // again at 0 for each part.
    if (!vertices) continue;
    for (uint32_t v = 0; v < part.vertexCount; ++v) {
      const render::EntityVertex& e = part.vertices[v];
      std::printf("vertex %u %g %g %g %g %g %g %g %g\n", v, e.x, e.y, e.z, e.nx, e.ny, e.nz, e.u, e.v);
    }
  }
  return 0;
}

// A null text becomes an empty string, so optional names can be printed without a test at each
// call.
std::string narrow(const char16_t* text) { return text ? platform::utf16ToUtf8(text) : std::string(); }

const char* kindName(int32_t kind) {
  switch (kind) {
    case render::kMeshVisual: return "mesh";
    case render::kPillarVisual: return "engine";
    case render::kParticleSystem: return "particle";
    default: return "unknown";
  }
}

// Prints what the definition says before loading anything, then loads the model for its boxes. A
// visual that is not a mesh visual ends after its replacements and decals, as slots and boxes are
// read through the mesh.
void listVisual(render::Visual& visual) {
  std::printf("visual %s \"%s\"\n", kindName(visual.visualKind), narrow(visual.name).c_str());
  for (uint32_t i = 0; i < visual.replaces.count; ++i) {
    const render::ReplacePair* pair = visual.replaces.items[i];
    std::printf("replace \"%s\" with \"%s\"\n", narrow(pair->from).c_str(), narrow(pair->to).c_str());
  }
  for (uint32_t i = 0; i < visual.decals.count; ++i) {
    const render::Decal& decal = visual.decals.items[i];
    const render::TextureRecord* texture = render::textureAt(decal.texture);
    std::printf("decal %d \"%s\" offset %g %g %g\n", decal.type, texture ? narrow(texture->name).c_str() : "",
                decal.offset[0], decal.offset[1], decal.offset[2]);
  }
  auto* mesh = dynamic_cast<render::MeshVisual*>(&visual);
  render::Model* model = mesh ? mesh->model : nullptr;
  for (int32_t s = 0; model && s < render::kAnimationSlotCount; ++s) {
    const render::AnimationSlot* slot = model->animationSlotSettings(s);
    if (!slot) continue;
    bool markers = false;
    // A negative fraction marks an unset event, so 0 is a real marker at the very start of the
    // animation.
    for (const render::AnimationMarker& m : slot->markers) markers = markers || m.fraction >= 0.0f;
    // Leaves out slots that hold nothing worth listing: no file, looping, and no markers. A slot
    // without a file is still shown if its loop flag is off or a marker is set.
    if (!slot->file[0] && slot->loop && !markers) continue;
    std::printf("slot %d %s file \"%s\" loop %d distance %g\n", s, narrow(render::animationSlotKeyword(s)).c_str(),
                narrow(slot->file).c_str(), slot->loop ? 1 : 0, visual.visualMoveDistance(s));
    for (int32_t e = 0; e < render::kAnimationEventCount; ++e) {
      const float fraction = slot->markers[e].fraction;
      if (fraction >= 0.0f && render::animationEventName(e))
        std::printf("event %s %g\n", narrow(render::animationEventName(e)).c_str(), fraction);
    }
  }
  // The extent boxes are asked for after a successful load. If loading fails, the lines above have
  // already been printed and the boxes are left out.
  if (!mesh || !visual.loadVisual(true)) return;
  const render::ExtentBoxList* boxes = visual.visualExtentBoxes();
  for (uint32_t i = 0; i < boxes->count; ++i) {
    const render::ExtentBox& b = boxes->items[i];
    std::printf("box %u %g %g %g %g %g %g\n", i, b.min[0], b.min[1], b.min[2], b.max[0], b.max[1], b.max[2]);
  }
}

// Acquires the visual as a unit's room build would, unshared; what the game
// would show in a box goes to standard error.
int listVisFile(const std::string& name, bool animated, const std::string& game) {
  if (!std::filesystem::is_directory(game)) {
    std::fprintf(stderr, "modelinfo: no game folder %s\n", game.c_str());
    return 1;
  }
  // The process id gives each running copy its own user folder, so two runs at once do not share
  // files. The folder is removed again at the end.
  const std::filesystem::path user = std::filesystem::temp_directory_path() / ("modelinfo-" + std::to_string(getpid()));
  std::filesystem::create_directories(user);
  int status = 0;
  {
    platform::HeadlessSystem system;
    system.moduleFileName = platform::utf8ToUtf16(std::filesystem::absolute(game).string() + "/velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(user.string());
    // The system layer has to be installed with its paths set before the game's file system is
    // used, since findUserFolder and openArchives come next.
    system.install();
    auto& files = core::gGameFileSystem();
    files.findUserFolder(core::kProductName);
    files.openArchives();
    // Skinned models read their textures' alpha while loading, so textures need a device: a recording one.
    auto* d3d = new platform::d3d9::RecordingDirect3D();
    platform::d3d9::PresentParameters p;
    p.windowed = 1;
    p.backBufferWidth = 640;
    p.backBufferHeight = 480;
    p.backBufferFormat = platform::d3d9::D3DFMT_X8R8G8B8;
    p.swapEffect = platform::d3d9::D3DSWAPEFFECT_DISCARD;
    platform::d3d9::Device9* device = nullptr;
    // This early return undoes by hand what has been set up so far: the archives are closed and
    // the system layer is taken out before the local system object goes away.
    if (platform::d3d9::FAILED(d3d->createDevice(0, platform::d3d9::D3DDEVTYPE_HAL, nullptr,
                                                 platform::d3d9::D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device))) {
      std::fprintf(stderr, "modelinfo: no device\n");
      files.closeArchives();
      platform::installSystemLayer(nullptr);
      return 1;
    }
    auto* renderer = new render::D3D9Renderer(d3d, device);
    // Set before the visual is acquired, because loading a visual creates textures through the
    // global renderer.
    render::gRenderer = renderer;
    render::VisualManager& manager = render::gVisualManager();
    const std::u16string wide = platform::utf8ToUtf16(name);
    render::VisualRef* ref =
        manager.acquireVisualModel(wide.c_str(), false, 0, 99, 99, 99, animated, false, 0, false, 99);
    // Two different outcomes: no reference at all is a failure and exits with 1, while a reference
    // without a visual is a valid answer, printed as "visual none" with exit code 0.
    if (!ref) {
      status = 1;
      std::fprintf(stderr, "modelinfo: no visual for %s\n", name.c_str());
    } else if (ref->visual) {
      listVisual(*ref->visual);
    } else {
      std::printf("visual none\n");
    }
    // Taken down from the top: first the reference, then the manager's visuals, then the textures,
    // while the renderer and its device still exist. After that the global is cleared and the
    // renderer is shut down and deleted.
    manager.releaseVisualModel(&ref);
    manager.clearVisualManager();
    render::gTextureManager().destroyAllTextures();
    render::gRenderer = nullptr;
    renderer->shutdownRenderer();
    delete renderer;
    // Printed after the teardown, so messages recorded during it are included, and while the
    // system object that holds them is still alive.
    for (const platform::BoxRecord& box : system.boxes) std::fprintf(stderr, "%s\n", narrow(box.text.c_str()).c_str());
    if (!system.debugOutput.empty()) std::fprintf(stderr, "%s", narrow(system.debugOutput.c_str()).c_str());
    files.closeArchives();
    platform::installSystemLayer(nullptr);
  }
  // The error code keeps a failed clean-up from throwing; the tool's result stays that of the
  // listing.
  std::error_code ignored;
  std::filesystem::remove_all(user, ignored);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string path, animPath, visName, game = VELMORROW_GAME_DIR;
  bool pose = false, vertices = false, animated = false;
  float seconds = 0.0f;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--pose" && i + 1 < argc) {
      pose = true;
      // strtof gives 0 for text that is not a number, so "--pose abc" shows the pose at time 0.
      seconds = std::strtof(argv[++i], nullptr);
    } else if (a == "--vertices") {
      vertices = true;
    } else if (a == "--anim" && i + 1 < argc) {
      animPath = argv[++i];
    } else if (a == "--vis" && i + 1 < argc) {
      visName = argv[++i];
    } else if (a == "--animated") {
      animated = true;
    } else if (a == "--game" && i + 1 < argc) {
      game = argv[++i];
    } else if (path.empty() && a.rfind("--", 0) != 0) {
      path = a;
    } else {
      // Reached by a second plain word, an unknown option, or an option whose value is missing.
      // With no --vis name, the emptied path leads to the usage text and exit code 2.
      path.clear();
      break;
    }
  }
  if (!visName.empty() && path.empty()) return listVisFile(visName, animated, game);
  if (path.empty()) {
    std::fprintf(stderr,
                 "usage: modelinfo <file.gr2> [--pose <seconds> [--anim <file.gr2>]] | <file.ase> [--vertices] | "
                 "--vis <name> [--animated] [--game <folder>]\n");
    return 2;
  }
  granny_log_callback callback{&logToStderr, nullptr};
  GrannySetLogCallback(&callback);
  // The ending alone picks the reader, in any letter case; any other name is read as a Granny
  // file. Options meant for the other kind are accepted and have no effect.
  if (endsWith(path, ".ase")) return listAseFile(path, vertices);
  return listModelFile(path, pose, seconds, animPath);
}
