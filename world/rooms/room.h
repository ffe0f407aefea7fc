#pragma once
// One built space of a dungeon instance: its plan, its outline, its portals,
// its surfaces in one of the renderer's geometry slots, a coarse voxel grid
// for finding units, and the lists of what lives in it. Each room has
// coordinates of its own, its box's minimum at the origin in x and z.
//
// Rooms name units, portals and neighbouring rooms by id and own none of
// them; they own their lists, their voxel grid, their images and one
// reference to each texture handle they hold.
#include <cstdint>
#include <string>
#include <vector>

#include "core/math_types.h"
#include "world/plan/room_plan.h"
#include "world/portals/portal.h"
#include "world/rooms/voxel_grid.h"

namespace render {
class LightSet;
class VertexBatchWriter;
}  // namespace render

namespace world {

inline constexpr uint32_t kRoomNoGeometry = 2;  // roomFlags: no voxel grid, no surfaces
inline constexpr uint32_t kCeilingNone = 1;     // ceilingStyle: the room has no ceiling
inline constexpr uint32_t kTrimBatchSlots = 6;
inline constexpr uint32_t kDrawRangeGroups = 8;

// The room's draw ranges by index, in the order the room draws them.
enum RoomRange : uint32_t {
  kChannelWallRange = 0,   // surface kind 1, the channel's side wall material
  kChannelFloorRange = 1,  // kind 3, the channel's floor material
  kFloorRange = 2,         // kind 0, floor material
  kWallRange = 3,          // kind 0, wall material
  kCeilingRange = 4,       // kind 0, ceiling material; drawn only without the third-person camera
  kGrassRange = 5,         // the grass layer
  kWallCapRange = 6,       // kind 0, wall cap material
  kThirdWallRange = 7,     // kind 0, wall material; drawn only while hasTerrainWalls is set
};

// A unit queued to enter the room.
struct RoomArrival {
  uint32_t unitId = 0;
  uint8_t rotationFlag = 0;
  uint32_t rotationWord = 0;
  friend bool operator==(const RoomArrival&, const RoomArrival&) = default;
};

// One control of the room and what it works on.
struct RoomControl {
  int32_t controlId = -1;
  int32_t firstTarget = -1;
  int32_t secondTarget = -1;
  friend bool operator==(const RoomControl&, const RoomControl&) = default;
};

// A visual effect or sound set attached to the room.
struct RoomEffect {
  int32_t effect = -1;  // the visual manager's effect instance id, owned; -1 for a sound set
  int32_t soundSet = -1;
  float life = 0.0f;
  float emitTime = 0.0f;
  uint8_t flags[2] = {0, 0};  // kEffectIsSoundSet, kEffectStopped
  float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  friend bool operator==(const RoomEffect&, const RoomEffect&) = default;
};
inline constexpr uint32_t kEffectIsSoundSet = 0;  // flags index: the entry holds a sound set
inline constexpr uint32_t kEffectStopped = 1;     // flags index: told to stop emitting

// A blended unit, shadow or effect drawn after the room. Only the transform,
// the two bytes and the four words after them travel with a push.
struct PortalView {
  float transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  uint8_t blend = 1;
  uint8_t kind = 0;
  int32_t unitId = -1;
  int32_t words[3] = {0, 0, 0};
  // Filled by the drawing for its own sort; never copied.
  float distance = 0.0f;
  int32_t drawOrder = 0;
};

// A column shaft or crossbeam placed in the room; its index is its position
// and the placement id of its unit, whose visual takes its sizes from it.
struct ColumnRecord {
  float width = 0.0f;   // twice the column radius
  float length = 0.0f;  // the shaft's height, or the panel width for a beam
  float depth = 0.0f;
  render::TextureHandle texture = render::kNoTexture;
  int32_t shape = 1;  // 0 square, 1 round, 2 cross, 3 octagon
};

// What the debug overlay shows of a room's build.
struct RoomBuildStats {
  uint32_t trimPieces[kRoomTrimCount] = {};  // wTop, wBase, dVert, dHorz, dThresh, Vault, Arch, Floor
  uint32_t floorSurfaces = 0;
  uint32_t wallSurfaces = 0;
  uint32_t ceilingSurfaces = 0;
  float wallsMs = 0.0f;
  float ceilingMs = 0.0f;
  float floorMs = 0.0f;
  float neighbourMs = 0.0f;
  float placementMs = 0.0f;  // the definition's units placed
  float planMs = 0.0f;       // the plan instantiated from the definition
  float finishMs = 0.0f;     // the finish: surfaces, trims, uploads
  uint32_t extraValue = 0;
  float roomAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float averageLightLevel[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float averageLuminance[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

struct Room {
  // Every field at its initial value, the plan at its defaults, then the ids.
  explicit Room(int32_t instanceIndex = -1, int32_t roomId = -1);
  // Detaches the units, frees the grid, gives the textures back, frees the lists.
  ~Room();
  Room(const Room&) = delete;
  Room& operator=(const Room&) = delete;

  int32_t id() const { return plan.roomId; }

  uint8_t frameMark = 0;
  RoomPlan plan;
  WallSegmentList wallSegments{16};
  int32_t renderCacheId = -1;
  float floorColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float ceilingColor[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  render::LightSet* lights = nullptr;  // owned: the room's lights, gathered by the room drawing
  uint8_t curvedTerrain = 0;
  uint8_t blendReady = 0;
  float blendedColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float blendedValue = 0.0f;
  uint8_t lightsValid = 0;
  uint8_t hasTerrainWalls = 0;            // builders: the flag that draws the third wall range
  uint8_t hasWindows = 0;                 // written by the wall build
  Vector3 floorNormal{0.0f, 1.0f, 0.0f};  // written by the floor builders
  float viewTime = 7.0f;
  float lastPreparedTime = 0.0f;
  std::vector<int32_t> portalIds;
  std::vector<int32_t> joinedPortalIds;
  std::vector<int32_t> unitViewList;
  std::vector<PortalView> portalViews;
  std::vector<int32_t> unitIds;  // the units that entered the room (world/rooms/room_units.h)
  std::vector<int32_t> extraUnits;
  std::vector<int32_t> thirdUnits;
  WallOpeningList exitOpenings{16};
  WallOpeningList terrainOpenings{16};
  render::VertexBatchWriter* trimBatches[kTrimBatchSlots] = {};
  DrawRange drawRanges[kDrawRangeGroups];  // by RoomRange
  ImageMap ceilingHeightImage;
  int32_t voxelCounts[2] = {0, 0};  // along x, along z
  std::vector<Voxel> voxels;        // x fastest, then z, then layer
  float voxelMargin = 0.0f;
  std::vector<RoomArrival> arrivals;
  std::vector<RoomControl> controls;
  std::vector<RoomEffect> effects;
  std::vector<ColumnRecord> columns;
  // The terrain channel's state where the surfaces' first build started:
  // every rebuild starts there too, so that all builds come out the same.
  uint32_t surfaceState = 0;
  RoomBuildStats stats;
  // The colours the room drawing lights the room with; refreshed with its lights.
  float sceneColor[4] = {0.1f, 0.1f, 0.3f, 1.0f};
  float ambientColor[4] = {0.1f, 0.1f, 0.3f, 1.0f};
  // Set by the console's room colour commands.
  float fogColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float fogMultiplier = 0.0f;
  float roomColor[3] = {0.0f, 0.0f, 0.0f};
};

// Start-up hook; there is nothing to prepare.
void onStartupRooms();
// The next room id of the run: 1 first, never reset.
int32_t nextRoomId();

// Completes a room whose plan is filled: takes over the portal ids, exit
// openings and walls, builds the grid and (now or, without buildNow, at the
// first draw) the surfaces, and takes the neighbour's fog. False when a
// portal's floor lies below the room box or a surface fails.
bool finishRoom(Room& room, const std::vector<int32_t>& portalIds, const WallOpeningList& exitOpenings,
                const WallSegmentList& wallSegments, bool buildNow);
bool buildRoomGeometry(Room& room, bool buildNow);
// Builds floor, ceiling and terrain walls again when pending or forced.
void rebuildRoomSurfaces(Room& room, bool force);

// The room definition's name, "AREA" for a room of no zone.
std::u16string roomDefinitionName(const Room& room);
void setRoomControls(Room& room, const std::vector<RoomControl>& controls);
void onRoomDiscarded(int32_t roomId);

// Record operations of the room's lists.
void assignIdArray(std::vector<int32_t>& to, const std::vector<int32_t>& from);
void assignControlList(std::vector<RoomControl>& to, const std::vector<RoomControl>& from);
// An index at or past the last record drops the last one.
void removeArrival(std::vector<RoomArrival>& arrivals, uint32_t index);
void pushRoomEffect(std::vector<RoomEffect>& effects, const RoomEffect& effect);
void removeRoomEffect(std::vector<RoomEffect>& effects, uint32_t index);
void pushPortalView(std::vector<PortalView>& views, const PortalView& view);
// Every field from the transform up to the opening's light.
void copyPortalSideLayout(PortalSide& to, const PortalSide& from);
void setUnitRoom(int32_t unitId, int32_t roomId);

// The box minimum.
void roomOrigin(const Room* room, float out[3]);
// The player's rotation at game start: the plan's start angle x, yaw, z.
void roomStartDirection(const Room* room, float out[3]);

}  // namespace world
