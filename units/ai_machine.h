#pragma once
// The AI's per-frame state machine: timers, perception of the nearest
// player unit, level matching at first sight, alertness and the decision
// that picks the behaviour state whose handler then runs.
#include <cstdint>

namespace world {
class DungeonInstance;
}

namespace units {

class Unit;

// Perception's distance for a player unit standing in another room.
inline constexpr float kOtherRoomDistance = 1.7014117e38f;
// The distance of a target the unit does not perceive.
inline constexpr float kNoTargetDistance = 10000.0f;
inline constexpr int32_t kMaxEngagers = 8;

void updatePerception(Unit& unit);
int32_t nearestPlayerUnit(const Unit& unit);
void matchLevelToTarget(Unit& unit, float level);
// Every remembered monster level of the instance is forgotten.
void clearLevelMemory(world::DungeonInstance& instance);
void updateAlertness(Unit& unit);
void decideBehavior(Unit& unit);
// True only when it put the unit to its task.
bool chooseByAlertness(Unit& unit);
bool mustFlee(const Unit& unit);
bool hasHealthLeft(const Unit& unit);
void runBehaviorState(Unit& unit);

}  // namespace units
