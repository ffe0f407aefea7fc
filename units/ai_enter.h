#pragma once
// Entering the AI's behaviour states: each setter stores the state with the
// timer and side effects it starts with.
#include <cstdint>

namespace units {

class Unit;

void enterTask(Unit& unit);
void enterIdle(Unit& unit);
void enterBored(Unit& unit);
void enterLook(Unit& unit);
void enterSeek(Unit& unit);
void enterWatch(Unit& unit);
void enterTrack(Unit& unit);
void enterApproach(Unit& unit);
void enterEngage(Unit& unit);
void enterDodge(Unit& unit);
void enterRetreat(Unit& unit);
void enterFlee(Unit& unit);
void enterHunt(Unit& unit);
void enterAmble(Unit& unit);
void enterFlit(Unit& unit);
void enterSoar(Unit& unit);
void enterLurk(Unit& unit);
void enterPatrol(Unit& unit);
void enterDefend(Unit& unit);
// enterDeath and enterDead are declared in units/unit_seams.h.
void enterDecay(Unit& unit);
void enterCompletelyDead(Unit& unit);
void enterRob(Unit& unit);
void enterFollowCursor(Unit& unit);

}  // namespace units
