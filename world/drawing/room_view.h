#pragma once
// What each frame sees around the player: the player's room and, one portal
// deep, the rooms joined to it through open portals. For each of them the
// units near the player go to the room's unit view list (plain models) or
// its portal views (blended models, second models, shadows and effects,
// drawn farthest first), and their lights to the room's light set, which
// fades in over the first seconds after the room comes into view.
#include <cstdint>
#include <vector>

#include "core/math_types.h"
#include "world/rooms/room.h"

namespace world {

class DungeonInstance;

// The fields of a portal view past its two bytes, by what they hold: the
// second byte marks a unit entry, the first word names the effect and the
// second the kind of drawing.
enum PortalViewKind : int32_t {
  kViewModel = 0,        // the unit's model
  kViewSecondModel = 1,  // the unit's second model
  kViewShadow = 2,       // the unit's shadow
};
inline bool isUnitView(const PortalView& view) { return view.kind != 0; }
inline int32_t viewEffect(const PortalView& view) { return view.words[0]; }
inline int32_t viewKind(const PortalView& view) { return view.words[1]; }

// The light fade: a room whose view time was set to this many seconds
// starts dark and reaches its full light level when it has run out.
inline constexpr float kViewFadeSeconds = 7.0f;
// The half width in voxels of the window of cells gathered around the player.
inline constexpr int32_t kGatherReach = 20;

// Refills the frame's visible rooms and units to draw from the player's room.
void updateRoomVisibility(DungeonInstance& instance, Room& playerRoom, std::vector<int32_t>& visibleRooms,
                          std::vector<int32_t>& unitsToDraw);

// Fills the room's view lists and light set as seen from the player, through
// portal portalId (-1 for the player's own room) whose matrix carries the
// room's points into the player's room; then the rooms beyond its joined
// portals. everyUnitLight adds every gathered unit's lights, not only those
// of units that carry one.
void gatherRoomView(DungeonInstance& instance, Room& room, int32_t portalId, const core::Matrix& matrix,
                    bool everyUnitLight, bool withPlayerLight);

// Orders the room's portal views by their distance under the renderer's
// view matrix, farthest first.
void sortPortalViews(Room& room);

}  // namespace world
