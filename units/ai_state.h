// The behaviour states of the AI, their printed names and the mapping from a
// unit file's defaultAIBehavior keyword.
#pragma once

#include <cstdint>

namespace units {

enum class AiState : int32_t {
  Task = 0,
  Idle = 1,
  Bored = 2,
  Look = 3,
  Seek = 4,
  Watch = 5,
  Track = 6,
  Approach = 7,
  Engage = 8,
  Ram = 9,
  Melee = 10,
  Ranged = 11,
  Unnamed12 = 12,
  Dodge = 13,
  Retreat = 14,
  Flee = 15,
  Hunt = 16,
  Amble = 17,
  Flit = 18,
  Soar = 19,
  Lurk = 20,
  Patrol = 21,
  Defend = 22,
  Death = 23,
  Dead = 24,
  Decay = 25,
  CompletelyDead = 26,
  Rob = 27,
  FollowCursor = 28,
};

inline constexpr int32_t kAiStateCount = 29;

// The name the debug overlay prints; "<Error!>" for values with no name,
// including anything outside the table.
const char* aiStateName(int32_t state);

// The state a unit file's defaultAIBehavior value starts the unit in. The
// keyword has its own numbering; default, idle and unknown values give Idle.
AiState aiStateForDefaultBehavior(int32_t defaultAIBehavior);

// The state whose handler runs for a stored state value: values with no
// handler of their own (Ram, Melee, Ranged, 12 and anything above 28) run
// the idle handler.
AiState aiHandlerState(int32_t state);

}  // namespace units
