// The renderer's eight shader sets: compiled from the shader files when the
// device is made or re-made, released with the device objects.
#include "render/d3d9_renderer.h"

namespace render {

int32_t D3D9Renderer::compileShaders() {
  const auto mode = static_cast<uint32_t>(shaderMode());
  struct Entry {
    ShaderConstantSet* set;
    const char* name;
    const char16_t* file;
    const char* entry;
  };
  const Entry sets[] = {
      {&nolight, "nolight", u"nolight.vsh", "main"},
      {&playernolight, "playernolight", u"nolight.vsh", "playerMain"},
      {&entitynoligh, "entitynoligh", u"nolight.vsh", "entityMain"},
      {&diffuse, "diffuse", u"diffuse.vsh", "main"},
      {&playerdiffuse, "playerdiffuse", u"diffuse.vsh", "playerMain"},
      {&entitydiffuse, "entitydiffuse", u"diffuse.vsh", "entityMain"},
      {&particle, "particle", u"particle.vsh", "particleMain"},
      // The decal draw selects the fog-only set: it carries the decal program.
      {&fogOnly, "", u"decal.vsh", "decalMain"},
  };
  for (const Entry& e : sets) e.set->compileShaderSet(this, e.name, device, mode, e.file, e.entry, nullptr, nullptr);
  return 0;
}

void D3D9Renderer::releaseShaderSets() {
  ShaderConstantSet* sets[] = {&nolight,       &playernolight, &entitynoligh, &diffuse,
                               &playerdiffuse, &entitydiffuse, &particle,     &fogOnly};
  for (ShaderConstantSet* set : sets) {
    set->releaseShaders();
    set->lookUpShaderConstants();
  }
}

}  // namespace render
