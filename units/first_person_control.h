#pragma once
// The first-person control of the player's unit: the intent bits, the mouse
// and the wheel of the tick become the head's turn, the camera distance and
// the unit's command. The tick runs it while 3rdPersonCamera is 0.

namespace units {

class Unit;

void steerFirstPerson(Unit& unit);

}  // namespace units
