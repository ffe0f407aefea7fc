#pragma once
// The player's third-person movement: a click leaves an action target, the
// pursuit turns it into goal and look points and starts the action in
// reach, and the goal steering drives the unit to the goal point.
namespace units {

class Unit;

// The command toward the goal point: a damped spring that stops on it when
// the unit holds there, else travel at up to 7 units a second.
void steerToGoal(Unit& unit);
// While an action is pending: walks toward its target and starts the skill,
// or uses the object, once the unit is in reach and facing it.
void pursueActionTarget(Unit& unit);

}  // namespace units
