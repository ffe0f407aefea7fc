/*
 * Sets up a complete world for room surface tests over recording Direct3D objects, and takes it
 * down again. The constructor fills process-wide state (the current renderer, the dungeon
 * registry, the surface builders and the Direct3D factory) that the destructor clears. A room goes
 * through addRoom, then finish, then drawPending if its surfaces were deferred; after that
 * surfaceData copies out what its geometry slot holds. The wall list made in addRoom is kept
 * beside the room, because finish needs it again.
 */
#include "tests/geometry/support/geometry_world.h"

#include <cstring>

#include "core/random_channels.h"
#include "geometry/surfaces/room_surface_entry.h"
#include "platform/d3d9/gl_d3d9.h"
#include "platform/system/utf8.h"
#include "render/room_geometry.h"
#include "render/texture_manager.h"
#include "tests/support/recording_device.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/wall_construction.h"
#include "world/rooms/room_geometry_eviction.h"
#include "world/seams/world_seams.h"

namespace geometry_testing {

namespace d3d9 = platform::d3d9;

GeometryWorld::GeometryWorld(RendererMaker maker) {
  system.install();
  direct3D = new d3d9::RecordingDirect3D();
  d3d9::PresentParameters p = testing_support::windowedPresentation(64, 64);
  device = testing_support::createRecordingDevice(direct3D, p);
  // Without a maker the plain renderer is used; either way the world owns the result, and
  // gRenderer below only points at it.
  renderer = maker ? maker(direct3D, device) : std::make_unique<render::D3D9Renderer>(direct3D, device);
  renderer->createVertexDeclarations();
  // The declarations' shader look-ups find no shader files here and say so;
  // no build draws, so those lines are dropped.
  system.debugOutput.clear();
  render::gRenderer = renderer.get();
  world::installRoomGeometryEviction();
  instance = new world::DungeonInstance;
  world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(instance);
  geometry::installRoomSurfaceBuilders();
  // Image loaders make their own reference device: it records too.
  d3d9::provideDirect3DExport();
  d3d9::installDirect3DFactory([] { return new d3d9::RecordingDirect3D(); });
}

// The renderer shuts down while gRenderer still points at it, and the pointer is cleared before
// the object is destroyed, so the global is never left dangling. Clearing the random channels
// keeps one test's states out of the next.
GeometryWorld::~GeometryWorld() {
  d3d9::installDirect3DFactory(nullptr);
  geometry::removeRoomSurfaceBuilders();
  world::clearDungeonRegistry();
  world::clearWallConstructionTable();  // read from walls.txt by masonry rooms
  render::installRoomRenderDataReleaser(nullptr);
  renderer->shutdownRenderer();
  render::gRenderer = nullptr;
  renderer.reset();
  core::gRandomChannels().clearRandomChannels();
}

world::Room* GeometryWorld::addRoom(const RoomFixture& fixture, std::string& error) {
  world::Room* room = instance->createRoom();
  auto walls = std::make_unique<world::WallSegmentList>(16);
  if (!room || !applyRoomFixture(fixture, *room, *walls, error)) return nullptr;
  if (!placeFixturePortals(fixture, *room, *walls, *instance, error)) return nullptr;
  // Both vectors grow together, and only once the fixture and its portals have been applied, so
  // walls_[i] belongs to rooms_[i]. finish depends on that pairing.
  rooms_.push_back(room);
  walls_.push_back(std::move(walls));
  return room;
}

// Looks the room up by address to find its wall list; a room that did not come from addRoom gives
// false and nothing is built.
bool GeometryWorld::finish(world::Room& room, bool buildNow) {
  for (size_t i = 0; i < rooms_.size(); ++i) {
    if (rooms_[i] != &room) continue;
    world::WallOpeningList openings{16};
    // Copied, so the list handed to finishRoom stays as it is even if the room's own list changes
    // during the call.
    const std::vector<int32_t> portalIds = room.portalIds;
    for (uint32_t k = 0; k < room.exitOpenings.count; ++k)
      world::appendWallOpening(openings, room.exitOpenings.items[k]);
    return world::finishRoom(room, portalIds, openings, *walls_[i], buildNow);
  }
  return false;
}

void GeometryWorld::releaseSlot(world::Room& room) {
  // Read first, because the release below gets the room by mutable reference and may reset its
  // slot number.
  const int32_t slot = room.renderCacheId;
  world::worldSeams().releaseRoomRenderData(room, false);
  if (slot >= 0) renderer->releaseRoomGeometrySlot(static_cast<uint32_t>(room.id()), slot);
}

namespace {
SurfaceData readBuffers(render::GeometryBuffers& buffers) {
  SurfaceData out;
  void* data = nullptr;
  if (buffers.vertices.buffer && buffers.vertices.buffer->lock(0, 0, &data, d3d9::D3DLOCK_READONLY) == d3d9::D3D_OK) {
    // The cursor counts elements, not bytes, so only the part written so far is copied, not the
    // whole locked buffer.
    out.vertices.resize(buffers.vertices.cursor);
    if (!out.vertices.empty()) std::memcpy(out.vertices.data(), data, out.vertices.size() * sizeof(render::LitVertex));
    buffers.vertices.buffer->unlock();
  }
  if (buffers.indices.buffer && buffers.indices.buffer->lock(0, 0, &data, d3d9::D3DLOCK_READONLY) == d3d9::D3D_OK) {
    out.indices.resize(buffers.indices.cursor);
    if (!out.indices.empty()) std::memcpy(out.indices.data(), data, out.indices.size() * sizeof(uint16_t));
    buffers.indices.buffer->unlock();
  }
  return out;
}
}  // namespace

// A room without a slot has renderCacheId -1 and gives empty data, as do a slot or kind out of
// range.
SurfaceData GeometryWorld::surfaceData(const world::Room& room, uint32_t surfaceKind) {
  const int32_t slot = room.renderCacheId;
  if (slot < 0 || slot >= render::kGeometrySlotCount || surfaceKind >= render::kSurfaceKindCount) return {};
  return readBuffers(renderer->geometrySlots[slot].surfaces[render::surfaceRecordIndex(surfaceKind)]);
}

SurfaceData GeometryWorld::meshData(int32_t meshId) const {
  // The sign is tested before the cast, since -1 would turn into index 4294967295.
  render::GeometryBuffers* buffers =
      meshId < 0 ? nullptr : core::ptrArrayAt(renderer->meshTable, static_cast<uint32_t>(meshId));
  return buffers ? readBuffers(*buffers) : SurfaceData{};
}

std::string GeometryWorld::logText() const { return platform::utf16ToUtf8(system.debugOutput); }

std::vector<std::string> GeometryWorld::boxes() const {
  std::vector<std::string> out;
  for (const auto& box : system.boxes) out.push_back(platform::utf16ToUtf8(box.text));
  return out;
}

}  // namespace geometry_testing
