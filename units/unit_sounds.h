#pragma once
// Where a unit's sounds come from: its own position in the listener's room,
// carried through the portal that joins the rooms, or its holder's; the
// ambient sound of fixtures near the listener; the hand-over of a sounding
// set to the room when the unit goes.
#include <cstdint>
#include <functional>

#include "core/math_types.h"

namespace units {

class Unit;

inline constexpr float kAmbientReach = 20.0f;

// The unit's position as heard in the listener's room; false when the rooms
// differ and no portal of the listener's room leads to the unit's.
bool heardPosition(const Unit& unit, const Unit& listener, core::Vector3& out);
// playUnitAudible with a velocity for the 3D sound, for units in a room.
void playUnitAudibleMoving(Unit& unit, int32_t slot, const core::Vector3& velocity);

// Each play and each stop, as tools and tests want to see them; null stops
// the recording. The play's position is the one the sound is given.
struct AudibleRecorder {
  std::function<void(int32_t unitId, int32_t slot, const core::Vector3& at)> played;
  std::function<void(int32_t unitId)> stopped;
};
void setAudibleRecorder(const AudibleRecorder* recorder);

}  // namespace units
