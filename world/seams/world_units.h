#pragma once
// What the world reads and changes of the units it registers: their faction,
// room and holder, where they stand and which grid cell they are kept in,
// doors, and their release. Units live in the layer above; it installs its
// answers when its table first starts, so the world names units only by id
// and by an opaque pointer.
#include <cstdint>

#include "core/math_types.h"
#include "world/seams/unit_request.h"

namespace render {
class LightSet;
}
namespace units {
class Unit;
}

namespace world {

struct WallSegment;

class WorldUnits {
 public:
  virtual ~WorldUnits();
  // The defaults answer as for an empty unit table.
  virtual units::Unit* unitAt(int32_t unitId) const;
  virtual int32_t faction(const units::Unit& unit) const;
  virtual int32_t roomOf(const units::Unit& unit) const;
  virtual void setRoom(units::Unit& unit, int32_t roomId);
  virtual int32_t holderOf(const units::Unit& unit) const;
  virtual bool isPlayerSlot(int32_t unitId) const;
  virtual void clearLocation(units::Unit& unit);
  virtual void releaseUnit(int32_t unitId);
  virtual void unloadResources(units::Unit& unit);

  // ---- the voxel grid ----
  virtual core::Vector3 position(const units::Unit& unit) const;
  // Large units and doors are kept in every cell their world box covers.
  virtual bool coversManyCells(const units::Unit& unit) const;
  virtual core::BoundingBox worldBox(const units::Unit& unit) const;
  // The cell the unit was last registered in: x, layer, z; -1 each for none.
  virtual void voxelCell(const units::Unit& unit, int32_t out[3]) const;
  virtual void setVoxelCell(units::Unit& unit, const int32_t cell[3]);

  // ---- instances ----
  // Moves the unit (and what is bound to it) from one instance's unit list
  // into the other's, in the given room of the other.
  virtual void moveUnitToDungeon(units::Unit& unit, int32_t unitId, int32_t fromInstance, int32_t toInstance,
                                 int32_t roomId);

  // ---- doors ----
  virtual void setDoorPortal(units::Unit& door, int32_t portalId);
  virtual void placeDoor(units::Unit& door, const WallSegment* placement, const core::Vector3& point);

  // ---- creation ----
  // Asks the unit layer for a unit; the answer is the request's result.
  virtual int32_t requestCreateUnit(const UnitRequest& request);
  // ---- units in rooms ----
  virtual int32_t unitTypeId(const units::Unit& unit) const;
  // The id a placement gave the unit, by which controls and scripts find it.
  virtual int32_t scriptId(const units::Unit& unit) const;
  virtual int32_t unitKind(const units::Unit& unit) const;
  // Any of the four light-caster flags.
  virtual bool carriesLight(const units::Unit& unit) const;
  // Set for a light that never needs the room's lights gathered again.
  virtual bool keepsRoomLightsValid(const units::Unit& unit) const;
  virtual void setFirstLightBlock(units::Unit& unit, const float block[4]);
  // Settles the unit at the point with a zero offset.
  virtual void placeUnit(units::Unit& unit, const core::Vector3& position, uint8_t rotationFlag, uint32_t rotationWord);
  // ---- portals and render data ----
  // A unit of the door kind, and whether it is locked.
  virtual bool isDoor(const units::Unit& unit) const;
  virtual bool doorLocked(const units::Unit& door) const;
  // Starts opening a closed, still door.
  virtual void openDoor(units::Unit& door);
  // The unit gives back what it holds on the renderer.
  virtual void releaseRenderData(units::Unit& unit, bool keep);
  // ---- the room drawing ----
  // The faction test: whether the unit is hostile to the other.
  virtual bool isHostileTo(const units::Unit& unit, const units::Unit& other) const;
  virtual bool unitSeen(const units::Unit& unit) const;
  virtual void setUnitSeen(units::Unit& unit, bool seen);
  virtual void setUnitVisible(units::Unit& unit, bool visible);
  // Marks the unit's animation state for drawing this frame.
  virtual void flagForDrawing(units::Unit& unit);
  // Whether a visible unit goes to the room's blended list, and the blend
  // byte it goes there with; a second model; a shadow.
  virtual bool isUnitBlended(const units::Unit& unit) const;
  virtual uint8_t blendByte(const units::Unit& unit) const;
  virtual bool hasSecondModel(const units::Unit& unit) const;
  virtual bool unitHasShadow(const units::Unit& unit) const;
  // The unit's light block and light radius.
  virtual core::Color4 lightBlock(const units::Unit& unit) const;
  virtual float lightRadius(const units::Unit& unit) const;
  // Adds the unit's lights to the set, carried by the room matrix.
  virtual void drawUnitModelInRoom(units::Unit& unit, render::LightSet& lights, bool flag, const core::Matrix& matrix);
  // The unit's draw and shadow draw through the side matrix.
  virtual void drawUnitInRoom(units::Unit& unit, const float* sideMatrix, int32_t flag);
  virtual void drawUnitShadowInRoom(units::Unit& unit, const float* sideMatrix, int32_t flag);

  // ---- standing on units ----
  // A large unit whose top can be stood on: its local box and the matrix
  // that carries the box into the room. False for every other unit.
  virtual bool standOnBox(const units::Unit& unit, core::BoundingBox& box, core::Matrix& toRoom) const;

  // ---- placing units ----
  // The unit's type, height, half height and local box; the defaults answer
  // as for a unit without a type.
  struct Shape {
    int32_t unitTypeId = -1;
    float height = 0.0f;
    float halfHeight = 0.0f;
    core::BoundingBox localBox{};
  };
  virtual Shape shapeOf(const units::Unit& unit) const;

  // ---- held items ----
  // The level of the local player's unit, -1 without a player.
  virtual int32_t playerLevel() const;
  // The holder id for the next item put into a container; the item itself
  // is made when the container is opened.
  virtual int32_t nextHeldItemId();
  virtual void addHeldItem(int32_t holderId, int32_t unitTypeId, int32_t level, int32_t flags);
};

WorldUnits& worldUnits();
// Null restores the answers of an empty table.
void setWorldUnits(WorldUnits* units);

}  // namespace world
