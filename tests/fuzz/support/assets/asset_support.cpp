/*
 * Empties the world and render tables between inputs, supplies Direct3D objects that record
 * instead of draw, and pushes image bytes through the texture loader. The reset belongs at the
 * start of each input, while the two device providers do their work once and last for the whole
 * process. Loaders that create their own device are served through the export handler;
 * loadImageEveryWay uses the shared recordingDevice instead.
 */
#include "tests/fuzz/support/assets/asset_support.h"

#include <memory>

#include "platform/d3d9/gl_d3d9.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/d3dx/d3dx_texture_file.h"
#include "platform/system/builtin_exports.h"
#include "render/model_system.h"
#include "render/texture_manager.h"
#include "render/visual_manager.h"
#include "tests/fuzz/support/fuzz_support.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/wall_construction.h"

namespace platform::d3d9 {
// The fuzzing build has no OpenGL backing: Direct3DCreate9 without an
// installed factory makes nothing, and no shader text is ever compiled.
Direct3D9* createGlDirect3D() { return nullptr; }
bool checkVertexProgram(const std::string&, std::string& log, std::vector<GlslUniform>&) {
  log = "no OpenGL in the fuzzing build";
  return false;
}
std::string constantTableLines(const std::vector<GlslUniform>&) { return {}; }
}  // namespace platform::d3d9

namespace fuzz {

namespace d3d9 = platform::d3d9;
namespace d3dx = platform::d3dx;

// Call this before writing an input's files, because resetProcessState deletes the files the
// previous input wrote. A new table that holds file lookups must be cleared above that last call,
// or its lookups count as leaked and the process aborts.
void resetAssetState() {
  world::clearDungeonRegistry();
  world::clearWallConstructionTable();
  // The visuals hold textures and particles: they go first.
  render::gVisualManager().clearVisualManager();
  render::clearParticlePool();
  render::clearPropModelRegistry();
  render::clearTextureManager();
  // Last: it checks that the tables above gave back every file lookup.
  resetProcessState();
}

void provideRecordingExport() {
  static const bool provided = [] {
    // The loaders' reference devices only make textures: a one-pixel window
    // spares each of them a full-size back buffer.
    auto script = std::make_shared<d3d9::Direct3DScript>();
    script->windowClientWidth = 1;
    script->windowClientHeight = 1;
    // The factory holds its own shared reference to the script, which keeps the script alive after
    // this initializer returns. All objects it makes share that one script.
    d3d9::installDirect3DFactory(
        [script] { return static_cast<d3d9::Direct3D9*>(new d3d9::RecordingDirect3D(script)); });
    // Both installations are needed: the handler leads the export to Direct3DCreate9, which makes
    // nothing without a factory.
    platform::setDirect3DCreate9Handler(&d3d9::Direct3DCreate9);
    return true;
  }();
  (void)provided;
}

// The static owns the device until the process exits, so callers borrow the pointer and must not
// release it. It stays null if createDevice sets nothing.
d3d9::Device9* recordingDevice() {
  struct Device {
    d3d9::RecordingDirect3D* direct3D = new d3d9::RecordingDirect3D();
    d3d9::Device9* device = nullptr;
    Device() {
      d3d9::PresentParameters p;
      p.windowed = 1;
      p.backBufferWidth = 800;
      p.backBufferHeight = 600;
      p.backBufferFormat = d3d9::D3DFMT_X8R8G8B8;
      p.swapEffect = d3d9::D3DSWAPEFFECT_DISCARD;
      direct3D->createDevice(0, d3d9::D3DDEVTYPE_HAL, nullptr, d3d9::D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device);
    }
    // Releases in the reverse order of creation: the device first, then the object that made it.
    ~Device() {
      if (device) device->release();
      direct3D->release();
    }
  };
  static Device made;
  return made.device;
}

void loadImageEveryWay(const uint8_t* data, size_t size) {
  using namespace d3dx;
  // The loader takes a 32-bit length. Without this check a size of 4294967306 would be cut to 10
  // by the cast below.
  if (size > UINT32_MAX) return;
  const auto bytes = static_cast<uint32_t>(size);
  ImageInfo info;
  // The result is ignored, so the texture loads below run even when the header cannot be read.
  getImageInfoFromFileInMemory(data, bytes, &info);

  struct Way {
    uint32_t width, height, levels, format, pool, filter, mipFilter;
    d3d9::Color key;
  };
  // A colour key of 0 means no key; 0xFF000000 is opaque black. The 16 by 8 row asks for a full
  // chain, which is 16x8, 8x4, 4x2, 2x1 and 1x1, while the odd 7 by 5 row stops at two levels, 7x5
  // and 3x2.
  const Way ways[] = {
      {D3DX_FROM_FILE, D3DX_FROM_FILE, D3DX_FROM_FILE, D3DX_FROM_FILE, d3d9::D3DPOOL_MANAGED, D3DX_FILTER_NONE,
       D3DX_DEFAULT, 0},
      {D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, d3d9::D3DFMT_UNKNOWN, d3d9::D3DPOOL_MANAGED, D3DX_DEFAULT,
       D3DX_DEFAULT, 0},
      {D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DPOOL_SCRATCH, D3DX_DEFAULT,
       D3DX_DEFAULT, 0},
      {16, 8, D3DX_DEFAULT, d3d9::D3DFMT_X8R8G8B8, d3d9::D3DPOOL_MANAGED, D3DX_FILTER_POINT, D3DX_FILTER_POINT,
       0xFF000000u},
      {7, 5, 2, d3d9::D3DFMT_A8R8G8B8, d3d9::D3DPOOL_SYSTEMMEM, D3DX_FILTER_BOX, D3DX_FILTER_NONE, 0},
      {64, 64, D3DX_DEFAULT, d3d9::D3DFMT_UNKNOWN, d3d9::D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_DEFAULT, 0},
      {D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, d3d9::D3DFMT_R5G6B5, d3d9::D3DPOOL_MANAGED, D3DX_DEFAULT,
       D3DX_SKIP_DDS_MIP_LEVELS(1, D3DX_FILTER_BOX), 0},
  };
  for (const Way& w : ways) {
    d3d9::Texture9* texture = nullptr;
    ImageInfo source;
    // A failed load just moves on to the next row. A texture is released before the next one is
    // made, so none pile up on the shared device.
    if (d3d9::SUCCEEDED(createTextureFromFileInMemoryEx(recordingDevice(), data, bytes, w.width, w.height, w.levels, 0,
                                                        w.format, w.pool, w.filter, w.mipFilter, w.key, &source,
                                                        nullptr, &texture)) &&
        texture) {
      texture->release();
    }
  }
}

}  // namespace fuzz
