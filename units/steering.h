#pragma once
// The AI's steering step: the unit turns toward its look point, its body
// leans by its way of moving, and a damped spring toward its goal point
// gives the command the per-tick update drives it with.
#include <cstdint>

namespace units {

class Unit;

// The lean factor of a unit type on the ground: crawlers follow the ground,
// skeletons lean back, the rest forward.
float groundLeanFactor(int32_t unitTypeId);
bool isCrawlingType(int32_t unitTypeId);
// Turns the unit toward its look point and sets its command toward its goal
// point; once a tick, from the update of a unit not on the player's side.
void computeSteering(Unit& unit);

}  // namespace units
