// An ASCII-scene model (.ase) loaded by name from the mesh folder as the
// model system loads one for drawing, with a replace list renaming its
// textures; then its boxes, material colour and first texture read. (Its
// mesh-data form runs the same reader into a scratch mesh.)
#include <cstdint>
#include <string_view>

#include "core/game_file_system.h"
#include "render/ase_model.h"
#include "render/extent_box.h"
#include "render/replace_pair.h"
#include "render/texture_manager.h"
#include "tests/fuzz/support/assets/asset_support.h"
#include "tests/fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetAssetState();
  fuzz::writeGameFile("mesh/fuzzed.ase", std::string_view(reinterpret_cast<const char*>(data), size));
  render::TextureManager manager;
  render::installTextureManager(&manager);
  render::ReplaceList replaces;
  core::appendToPtrArray(replaces,
                         new render::ReplacePair{new char16_t[2]{u'a', 0}, new char16_t[4]{u'r', u'u', u'g', 0}});

  core::DataFileRef* ref = core::gGameFileSystem().findMeshFile(u"fuzzed.ase");
  {
    render::AseModel model;
    uint8_t blended = 0;
    if (model.loadModel(ref, &blended, &replaces, 1, 2, false, false)) {
      const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      render::ExtentBoxList boxes;
      render::BoneBoxList boneBoxes;
      model.collectBoneBoxes(identity, &boxes, &boneBoxes);
      for (uint32_t k = 0; k < boneBoxes.count; ++k) delete boneBoxes.items[k];
      core::freeArrayStorage(boneBoxes);
      float colour[4];
      model.materialColor(colour);
      render::TextureHandle first = -1;
      model.firstMaterialTexture(&first);
    }
  }
  ref->releaseDataFileRef();
  render::freeReplaceList(replaces);
  manager.destroyAllTextures();
  render::installTextureManager(nullptr);
  return 0;
}
