#pragma once
// The unit's life state from its life: the player's knock-out, penalties and
// recovery, the death of everything else, and the experience of a kill.
namespace units {

class Unit;

// Knock-out, death and recovery from the current life; once per tick.
void updateLifeState(Unit& unit);
// Pays the player that felled a monster, once.
void awardKillExperience(Unit& unit);

}  // namespace units
