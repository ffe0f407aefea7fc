/*
 * Adds a texture manager to the drawing fixture and makes its renderer the global one, so that
 * loads by name and calls by id work on the same device table. Tests write files with writeTexture
 * and look at the results through entry, name and topLevel.
 */
#pragma once
// A recording renderer with a texture manager installed and a game folder
// for the texture files a test writes.
#include <filesystem>
#include <fstream>
#include <string>

#include "render/texture_manager.h"
#include "tests/render/drawing_fixture.h"
#include "tools/ddsmake/dds_writer.h"

namespace render_test {

using namespace render;
using namespace platform::d3d9;

struct DeviceTextureFixture : render_test::DrawingFixture {
  TextureManager manager;
  RendererBase* savedRenderer = nullptr;

  void SetUp() override {
    DrawingFixture::SetUp();
    // The renderer exists only once the base setup has run.
    savedRenderer = gRenderer;
    gRenderer = renderer.get();
    installTextureManager(&manager);
  }
  void TearDown() override {
    // Textures go first, while the manager is still installed and the renderer still alive; the
    // base teardown destroys the renderer.
    manager.destroyAllTextures();
    installTextureManager(nullptr);
    gRenderer = savedRenderer;
    DrawingFixture::TearDown();
  }
  const D3D9Renderer::DeviceTextureRecord* entry(DeviceTextureId id) const {
    // The cast would turn -1 into a huge index, so negative ids are answered here.
    return id < 0 ? nullptr : core::ptrArrayAt(renderer->deviceTextures, static_cast<uint32_t>(id));
  }
  std::string name(DeviceTextureId id) const {
    const auto* e = entry(id);
    return e && e->name ? platform::utf16ToUtf8(e->name) : std::string("<none>");
  }
  SurfaceDesc topLevel(DeviceTextureId id) const {
    SurfaceDesc d{};
    // A missing id gives an all-zero description instead of a crash.
    if (const auto* e = entry(id)) e->texture->getLevelDesc(0, &d);
    return d;
  }

  void writeTexture(const std::string& name, const std::string& texText, const ddsmake::Image& image, uint32_t levels) {
    for (const char* folder : {"materials", "texturesEntity", "texturesEnv"}) {
      std::filesystem::create_directories(game + "/" + folder);
    }
    // The extra text follows the texture line, so a test can add further settings.
    std::ofstream(game + "/materials/" + name + ".tex", std::ios::binary) << "texture=" << name << ".dds\n" << texText;
    const std::vector<uint8_t> bytes = ddsmake::makeDds(image, D3DFMT_A8R8G8B8, levels);
    std::ofstream(game + "/texturesEntity/" + name + ".dds", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

}  // namespace render_test
