#pragma once
// A world for building room surfaces without a display: the recording
// system layer (its clock, boxes and log), a renderer over a recording
// device as the one renderer, a current dungeon instance whose rooms give
// their geometry slots back when the renderer takes them, and this layer's
// surface builders installed in the world. Everything is taken back at the
// end.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/recording_d3d9.h"
#include "platform/system/headless_system.h"
#include "render/d3d9_renderer.h"
#include "render/vertex_formats.h"
#include "tests/geometry/support/room_fixture.h"
#include "world/instances/dungeon_instance.h"
#include "world/rooms/room.h"

namespace geometry_testing {

// What one surface kind of a slot holds, as committed.
struct SurfaceData {
  std::vector<render::LitVertex> vertices;
  std::vector<uint16_t> indices;
};

class GeometryWorld {
 public:
  // A world may draw through a renderer of its own over the recording device.
  using RendererMaker = std::unique_ptr<render::D3D9Renderer> (*)(platform::d3d9::RecordingDirect3D*,
                                                                  platform::d3d9::RecordingDevice*);
  explicit GeometryWorld(RendererMaker maker = nullptr);
  ~GeometryWorld();
  GeometryWorld(const GeometryWorld&) = delete;
  GeometryWorld& operator=(const GeometryWorld&) = delete;

  // A new room of the current instance with the fixture applied, not yet
  // finished; null with error when the fixture does not apply.
  world::Room* addRoom(const RoomFixture& fixture, std::string& error);
  // The room's finishing: surfaces now, or marked pending for the first draw.
  bool finish(world::Room& room, bool buildNow);
  // What the room's first draw does for pending surfaces.
  void drawPending(world::Room& room) { world::rebuildRoomSurfaces(room, false); }
  // The room's render data and geometry slot given back, as a rebuild
  // finds them; a room without a slot only drops its render data.
  void releaseSlot(world::Room& room);

  // The committed contents of the kind in the room's slot (empty without one).
  SurfaceData surfaceData(const world::Room& room, uint32_t surfaceKind);
  // What a renderer mesh holds, as committed (empty for no such mesh).
  SurfaceData meshData(int32_t meshId) const;

  // Each slot acquisition, batch and draw stamps the slot with the clock;
  // advancing it lets the least recently used slot be told apart.
  void tick(uint32_t ms = 1) { system.tickCount += ms; }

  std::string logText() const;
  std::vector<std::string> boxes() const;

  platform::HeadlessSystem system;
  platform::d3d9::RecordingDirect3D* direct3D = nullptr;
  platform::d3d9::RecordingDevice* device = nullptr;
  std::unique_ptr<render::D3D9Renderer> renderer;
  world::DungeonInstance* instance = nullptr;

 private:
  std::vector<std::unique_ptr<world::WallSegmentList>> walls_;  // by room, until finished
  std::vector<world::Room*> rooms_;
};

}  // namespace geometry_testing
