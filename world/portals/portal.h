#pragma once
// A portal joins two rooms of an instance through one opening in a wall.
// Rooms have coordinates of their own, so each portal keeps one side per
// room: the opening as seen in that room, and a matrix that carries points
// of that room into the room across. Moving units, drawing, path finding,
// building the room beyond and placing doors all go through these records.
#include <cstdint>
#include <vector>

#include "core/math_types.h"
#include "render/texture_manager.h"
#include "world/collision/box_tests.h"
#include "world/plan/room_plan.h"

namespace world {

struct Room;

struct PortalSide {
  // Every field at its initial value, the portal id -1.
  PortalSide() = default;

  core::Matrix toFarRoom{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  float width = 0.0f;
  uint8_t isEntry = 0;  // made from the room's entry opening
  int32_t roomId = -1;  // -1: leads nowhere yet
  int32_t portalId = -1;
  int32_t wallIndex = -1;   // the wall of this side's room that holds the opening
  int32_t slotIndex = -1;   // the panel of that wall
  int32_t openingKey = -1;  // the opening's storey; with the two above it names the opening
  ExtentBox openingBox{};   // both sides joined, in this side's room
  ExtentBox approachBox{};  // openingBox grown along side 0's wall normal
  int32_t openingUnitId = -1;
  float wallThickness = 0.0f;
  TrimDescription trims[3];
  float sill = 0.0f;
  int32_t openingTopKind = 1;
  float roomHeight = 0.5f;
  ExtentBox ownBox{};                       // this side's part of the opening; its min y is the side's base height
  Vector3 wallNormal{0.0f, 0.0f, 0.0f};     // the wall's inward normal
  Vector3 wallAcross{0.0f, 0.0f, 0.0f};     // the wall's outward normal
  Vector3 wallDirection{0.0f, 0.0f, 0.0f};  // along the wall
  BoundingBox innerFace{};                  // the opening on the wall's face
  BoundingBox outerFace{};                  // innerFace moved through the wall
  uint8_t hasDoor = 0;
  int32_t doorUnitId = -1;
  int32_t doorId = -1;
  uint8_t loopEntrance = 0;
  uint8_t loopExit = 0;
  int32_t loopId = -1;
  float openingLight[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

struct Portal {
  // Every field at its initial value; both sides carry the id.
  explicit Portal(int32_t portalId = -1);

  uint8_t mainPath = 0;
  uint8_t beyondRequested = 0;
  uint8_t companion = 0;  // an extra portal at a further slot of a wide opening
  int32_t mainPortalId = -1;
  int32_t id = -1;
  PortalSide sides[2];  // 0: the room the portal was made in; 1: the room across
  int32_t branchRoomsLeft = 0;
  uint8_t open = 1;
  uint8_t sealed = 0;  // leads nowhere: never walked into or drawn through
  uint8_t seeThrough = 1;
  float lastPlayerPassageTime = 0.0f;
  int32_t playerPassageCount = 0;
  std::vector<int32_t> companionIds;
  // Carried from the opening the portal was made from: the audible pass
  // does not look through an internal portal.
  uint8_t internal = 0;
  render::TextureHandle texture = render::kNoTexture;  // an owned reference
};

void initPortal(Portal& portal, int32_t portalId);
void initPortalSide(PortalSide& side);
// Clears a side of a sealed portal; its matrix, own box, wall direction and
// door unit stay.
void resetPortalSide(PortalSide& side);
// Open and see-through cleared, sealed set, the second side reset.
void sealPortal(Portal& portal);

// The side's boxes and vectors from the wall it lies in: an opening of the
// given width from bottom to top (both raised by lift), depth metres out
// along the wall's outward normal.
void placePortalSide(PortalSide& side, const Room& room, const WallSegment& wall, float width, float bottom, float top,
                     float lift, float depth);
// From the side's base height up by height, no lift, no depth.
void placePortalSideSpan(PortalSide& side, const Room& room, const WallSegment& wall, float width, float height);
// Joins the two own boxes into both sides' opening and approach boxes;
// false, nothing changed, while a side has no room.
bool joinPortalSides(Portal& portal);
// A companion takes its main portal's geometry, moved along the wall by the
// slots between them, and joins its sides.
void copyCompanionPortal(Portal& companion, const Portal& mainPortal, const WallSegment& wall);
// Places the second side's door when both sides have rooms and either side
// has a door; always true.
bool placeFlaggedPortalDoor(Portal& portal, const WallSegment* placement);
// A side holding a door unit: the door stands in the portal at the side's
// floor point, and the portal closes. A side without one is left alone.
void placePortalDoor(Portal& portal, PortalSide& side, const WallSegment* placement);
// The first side leading nowhere takes the room; null when both have rooms.
PortalSide* claimFreePortalSide(Portal* portal, int32_t roomId);

// The side of the portal whose room is the given one (the first when both
// are), and the side away from it; null for no portal, for room -1 or when
// neither side is the room's.
const PortalSide* nearPortalSide(const Portal* portal, int32_t roomId);
const PortalSide* farPortalSide(const Portal* portal, int32_t roomId);
PortalSide* nearPortalSide(Portal* portal, int32_t roomId);
PortalSide* farPortalSide(Portal* portal, int32_t roomId);

core::Vector3 portalSideCenter(const PortalSide& side);
core::Vector3 portalSideOuterCenter(const PortalSide& side);
void portalSideOuterBox(const PortalSide& side, core::Vector3& outMin, core::Vector3& outMax);
// The centre of the inner face at the side's base height.
core::Vector3 portalSideFloorPoint(const PortalSide& side);
inline void zeroVector3(core::Vector3& v) { v = {0.0f, 0.0f, 0.0f}; }

}  // namespace world
