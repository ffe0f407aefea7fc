#pragma once
// The behaviour handlers: one per AI state, run once a frame. They set the
// goal and look points, play the animations and count with the behaviour
// timer; only Decay and Rob's last step end their own sequences.
#include "core/math_types.h"

namespace units {

class Unit;

// The point a handler gives when it wants the unit to go nowhere.
inline constexpr core::Vector3 kNoGoalPoint{10000.0f, 1.0f, 10000.0f};

// A walker's fly drive is below its foot drive; everything else flies.
bool isWalker(const Unit& unit);
void playIdleVariation(Unit& unit);

void runTask(Unit& unit);
void runIdle(Unit& unit);
void runBored(Unit& unit);
void runLook(Unit& unit);
void runSeek(Unit& unit);
void runWatch(Unit& unit);
void runTrack(Unit& unit);
void runApproach(Unit& unit);
void runDodge(Unit& unit);
void runRetreat(Unit& unit);
void runFlee(Unit& unit);
void runHunt(Unit& unit);
void runAmble(Unit& unit);
void runFlit(Unit& unit);
void runSoar(Unit& unit);
void runLurk(Unit& unit);
void runPatrol(Unit& unit);
void runDefend(Unit& unit);
void runDeath(Unit& unit);
void runDead(Unit& unit);
void runDecay(Unit& unit);
void runRob(Unit& unit);
void runFollowCursor(Unit& unit);

}  // namespace units
