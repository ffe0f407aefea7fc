#pragma once
// A world for room and instance tests: recording seams (the client's player,
// selection and pause, texture references, the room drawing), surface
// builders that record the terrain channel where each build starts, a
// renderer whose frame begins with a chosen status, and units stored in the
// unit table by id. Everything it installs is taken back at the end.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/random_channels.h"
#include "render/d3d9_renderer.h"
#include "tests/world/support/error_sink.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/rooms/room_surface_builders.h"
#include "world/seams/world_seams.h"

namespace world_testing {

struct RecordingSeams : world::WorldSeams {
  int32_t player = -1;
  int32_t selected = -1;
  bool unavailable = false;
  std::vector<bool> pauses;  // every setPaused, in order
  std::vector<uint32_t> sleeps;
  int weatherDraws = 0;
  std::vector<int32_t> drawnRooms;
  std::map<int32_t, int> pendingLeft;  // room id: services before it reports nothing left
  std::vector<int32_t> serviced;
  std::vector<int32_t> effectReleaseInstance;  // the current instance index at each effects release
  std::map<render::TextureHandle, int> releases;
  std::vector<std::pair<std::u16string, std::pair<int32_t, int32_t>>> acquired;
  std::map<render::TextureHandle, std::vector<float>> averages;
  render::TextureHandle nextHandle = 500;

  int32_t playerUnitId() const override { return player; }
  int32_t selectedUnitId() const override { return selected; }
  bool deviceUnavailable() const override { return unavailable; }
  void setDeviceUnavailable(bool flag) override { unavailable = flag; }
  void setPaused(bool paused) override { pauses.push_back(paused); }
  void sleepMilliseconds(uint32_t ms) override { sleeps.push_back(ms); }
  void drawWeather() override { ++weatherDraws; }
  render::TextureHandle acquireTexture(const char16_t* name, int32_t a, int32_t b) override {
    acquired.push_back({name, {a, b}});
    return nextHandle++;
  }
  void releaseTexture(render::TextureHandle& handle) override {
    if (handle == render::kNoTexture) return;
    ++releases[handle];
    handle = render::kNoTexture;
  }
  bool textureAverageColor(render::TextureHandle handle, float out[4]) override {
    auto it = averages.find(handle);
    if (it == averages.end()) return false;
    std::copy(it->second.begin(), it->second.end(), out);
    return true;
  }
  bool serviceRoomPending(world::DungeonInstance&, world::Room& room) override {
    serviced.push_back(room.id());
    return --pendingLeft[room.id()] <= 0;
  }
  void drawPlayerRoom(world::DungeonInstance&, world::Room& room) override { drawnRooms.push_back(room.id()); }
  struct RoomUnitRequest {
    int32_t unitTypeId, roomId, flag;
    core::BoundingBox box;
    int32_t otherRoomId, portalId;
  };
  std::vector<RoomUnitRequest> roomUnitRequests;
  void requestCreateRoomUnit(int32_t type, int32_t roomId, int32_t flag, const core::BoundingBox& box, int32_t other,
                             int32_t portal) override {
    roomUnitRequests.push_back({type, roomId, flag, box, other, portal});
  }
  void releaseRoomEffects(world::Room& room) override {
    effectReleaseInstance.push_back(world::gDungeonRegistry().currentIndex);
    WorldSeams::releaseRoomEffects(room);
  }
};

// Each builder records the terrain channel's state as it starts, then draws
// a few numbers from it, as the real builders do; the numbers are kept.
struct RecordingBuilders : world::RoomSurfaceBuilders {
  struct Build {
    std::string surface;
    int32_t roomId;
    uint32_t stateAtStart;
    std::vector<float> draws;
  };
  std::vector<Build> builds;
  std::string failing;  // "floor", "ceiling" or "walls"
  std::vector<uint32_t> ceilingStyles;

  bool record(const std::string& surface, world::Room& room) {
    Build b{surface, room.id(), core::gRandomChannels().randomChannelState(core::kRandomTerrain), {}};
    for (int k = 0; k < 3; ++k) b.draws.push_back(core::gRandomChannels().randomUniform(core::kRandomTerrain));
    builds.push_back(b);
    return failing != surface;
  }
  bool buildFloor(world::Room& room) override { return record("floor", room); }
  bool buildCeiling(world::Room& room, uint32_t style) override {
    ceilingStyles.push_back(style);
    return record("ceiling", room);
  }
  bool buildTerrainWalls(world::Room& room) override { return record("walls", room); }
};

struct ScriptedRenderer : render::D3D9Renderer {
  std::vector<int32_t> statuses;  // one a frame; 0 once they run out
  int frames = 0;
  std::vector<std::string> worldDraws;
  void beginFrame(int32_t* status) override {
    *status = frames < static_cast<int>(statuses.size()) ? statuses[frames] : 0;
    ++frames;
  }
  void beginWorldDraw() override { worldDraws.push_back("begin"); }
  void endWorldDraw() override { worldDraws.push_back("end"); }
};

struct PlayerSlots : units::UnitServices {
  std::vector<int32_t> players;
  bool isPlayerSlot(int32_t id) const override {
    return std::find(players.begin(), players.end(), id) != players.end();
  }
};

class RoomWorld {
 public:
  RoomWorld() {
    world::setWorldSeams(&seams);
    world::setRoomSurfaceBuilders(&builders);
    units::setUnitServices(&slots);
    render::gRenderer = &renderer;
  }
  ~RoomWorld() {
    world::clearDungeonRegistry();
    units::gUnitTable().clearUnitTable();
    render::gRenderer = nullptr;
    units::setUnitServices(nullptr);
    world::setRoomSurfaceBuilders(nullptr);
    world::setWorldSeams(nullptr);
    core::gRandomChannels().clearRandomChannels();
    core::gConfig().resetConfigToDefault(cfg::k3rdPersonCamera);
  }
  RoomWorld(const RoomWorld&) = delete;
  RoomWorld& operator=(const RoomWorld&) = delete;

  // A new instance stored in the registry; current when asked.
  world::DungeonInstance& addInstance(bool current = true) {
    auto* instance = new world::DungeonInstance;
    const int32_t index = world::storeDungeonInstance(instance);
    if (current) world::gDungeonRegistry().currentIndex = index;
    return *instance;
  }
  // A unit stored in the unit table under the id.
  units::Unit& addUnit(int32_t id, uint32_t faction = 1) {
    auto* unit = new units::Unit();
    unit->unitId = id;
    unit->item.faction = faction;
    units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
    return *unit;
  }
  std::string logText() const { return errors.logText(); }
  std::vector<std::string> boxes() const { return errors.lines(); }

  ErrorSink errors;
  RecordingSeams seams;
  RecordingBuilders builders;
  ScriptedRenderer renderer;
  PlayerSlots slots;
};

}  // namespace world_testing
