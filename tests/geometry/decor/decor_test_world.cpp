/*
 * Sets up a room, a recording device and a seeded random channel so that pillar visuals can be
 * built and drawn without a real device. Tests make a texture, append a column record that refers
 * to it, and then create a visual from that record's index. The visuals share the process-wide
 * mesh cache and random channels, so each world seeds the channel on entry and clears the cache on
 * exit.
 */
#include "tests/geometry/decor/decor_test_world.h"

#include "core/random_channels.h"
#include "geometry/decor/decor_mesh_cache.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "world/population/columns.h"

namespace geometry_testing {

namespace d3d9 = platform::d3d9;

DecorWorld::DecorWorld()
    : w([](d3d9::RecordingDirect3D* d3d, d3d9::RecordingDevice* device) -> std::unique_ptr<render::D3D9Renderer> {
        // The renderer has to be a DecorRenderer, because renderer() casts to that type without a
        // check.
        return std::make_unique<DecorRenderer>(d3d, device);
      }) {
  room = w.instance->createRoom();
  // The device draws only in a scene and with a vertex shader set.
  w.device->beginScene();
  const uint32_t code = 0x12345678;
  w.device->createVertexShader(&code, sizeof code, &program_);
  w.device->setVertexShader(program_);
  core::gRandomChannels().initRandomChannel(core::kRandomTerrain, 1234, 0, 0);
}

DecorWorld::~DecorWorld() {
  // The member w is destroyed only after this body, so the renderer still exists while the cache
  // is cleared.
  geometry::clearDecorMeshCache();
  w.device->setVertexShader(nullptr);
  if (program_) program_->release();
}

render::TextureHandle DecorWorld::texture(float uMeters, float vMeters, int32_t dirtAcross) {
  // The counter runs on across worlds, so no two calls register under the same number.
  static int32_t counter = 0;
  const render::TextureHandle handle = render::gTextureManager().registerGeneratedTexture(u"decor", ++counter, 1);
  render::TextureRecord* r = render::gTextureManager().textureAt(handle);
  r->metersU = uMeters, r->metersV = vMeters;
  r->dirtCellsAcross = dirtAcross, r->dirtCellsDown = 1;
  return handle;
}

int32_t DecorWorld::column(float width, float length, float depth, int32_t style, render::TextureHandle texture) {
  return world::appendColumnRecord(*room, width, length, depth, style, texture);
}

PillarPtr DecorWorld::visual(const char16_t* name, int32_t columnIndex) {
  auto* v = new geometry::PillarVisual;
  if (!v->initVisual(name, room->id(), columnIndex)) {
    v->deleteVisual(1);
    return nullptr;
  }
  return PillarPtr(v);
}

SurfaceData DecorWorld::meshData(int32_t meshId) const { return w.meshData(meshId); }

uint32_t DecorWorld::renderMeshes() const {
  uint32_t n = 0;
  // Freed meshes can leave null slots in the table, so only the filled ones are counted.
  for (uint32_t i = 0; i < w.renderer->meshTable.count; ++i) n += w.renderer->meshTable.items[i] != nullptr;
  return n;
}

uint32_t terrainDrawCount() { return core::gRandomChannels().channelRecord(core::kRandomTerrain)->drawCount; }

}  // namespace geometry_testing
