#pragma once
// The player's unit has no AI to pick its animations: every tick it shows
// death, idle, walk, run or its attack, the attack timed so that the hit
// frame meets the strike.
namespace units {

class Unit;

void updatePlayerAnimation(Unit& unit);

}  // namespace units
