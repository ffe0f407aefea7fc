#pragma once
// Building a zone room's plan from its room definition: the completion
// rules that keep a plan consistent, the outline walls, the entry opening
// and the exits with their portals, the panels, and the alignment of the new
// room to the portal it is entered through. The level generators use the
// same steps on their own plans.
#include <cstdint>
#include <vector>

#include "core/math_types.h"
#include "world/plan/room_plan.h"

namespace world {

struct DungeonDefinition;
struct Portal;
struct Room;
class RoomDefinition;

// Room types the builder treats apart.
inline constexpr int32_t kRoomTypeStairs = 19;

// Stairs, columns under vaults, spring angle, minimum sizes, room type,
// outdoor ground, height-map floor and wall thickness, in this order. The
// stair trend is written only for a stair room. Without a zone no value is
// looked up.
void completeRoomPlan(const DungeonDefinition* zone, RoomPlan& plan, float& stairTrend, Room& room);

// The walls along the outline of the plan's shape, appended in outline
// order; a shape outside the six known gives none.
void buildRoomOutline(const DungeonDefinition* zone, const RoomPlan& plan, float panelWidth, WallSegmentList& walls);

// The wall whose inward normal has the largest dot product with the vector;
// of equal walls the first. -1 for no walls.
int32_t findFacingWall(const WallSegmentList& walls, const core::Vector3& vector);
// The wall facing a direction code: -4 faces +x, -2 faces -x, -1 faces +z,
// any other code -z.
int32_t wallFacingDirection(const WallSegmentList& walls, int32_t direction);

// The whole plan of a zone room from its definition (the culture's values
// are already applied). Fills the portal ids, exit openings and walls and
// gives back the entry wall and slot (untouched without an entry portal).
// False when the entry portal has no free side or the room has no wall to
// take the entry.
bool buildRoomPlan(const RoomDefinition& definition, RoomPlan& plan, Portal* entry, std::vector<int32_t>& portalIds,
                   Room& room, Room* sourceRoom, WallOpeningList& exitOpenings, DungeonDefinition& zone,
                   WallSegmentList& walls, int32_t& entryWall, int32_t& entrySlot);

// The companions of a wide opening in the slots beside it, each with a
// portal of its own that names the main portal.
void addCompanionPortals(int32_t mainPortalId, const WallOpening& opening, std::vector<int32_t>& portalIds, Room& room,
                         WallOpeningList& exitOpenings, SlotRecordList& usedSlots, const WallSegment& wall);

// The transforms of both sides of the entry portal: side of the source room
// a translation carrying its opening onto the new room's, the other side
// the opposite. Walls are taken to lie along the axes.
void alignRoomToPortal(const WallSegment& entryWall, const RoomPlan& plan, Portal& portal, const Room& sourceRoom);

}  // namespace world
