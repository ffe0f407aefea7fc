/*
 * Translates stored AI numbers into names and states by table or switch, with a fixed fallback for
 * values out of range, so a caller may pass any integer.
 */
#include "units/ai_state.h"

#include <array>
#include <cstddef>

namespace units {

namespace {

constexpr const char* kError = "<Error!>";

// An entry's place is its AiState value, so the order must follow the enum. Values 12 and 28 hold
// the error name.
constexpr std::array<const char*, kAiStateCount> kNames = {
    "Task", "Idle ", "Bored",  "Look",   "Seek",   "Watch",   "Track", "Approach", "Engage",
    "Ram",  "Melee", "Ranged", kError,   "Dodge",  "Retreat", "Flee",  "Hunt",     "Amble",
    "Flit", "Soar",  "Lurk",   "Patrol", "Defend", "Death",   "Dead",  "Decay",    "Completely Dead",
    "Rob",  kError,
};

// Indexed by the keyword's value; 0 is "default".
constexpr std::array<AiState, 21> kDefaultBehaviors = {
    AiState::Idle,    AiState::Idle,  AiState::Bored, AiState::Task,     AiState::Look,   AiState::Seek,
    AiState::Hunt,    AiState::Amble, AiState::Flit,  AiState::Soar,     AiState::Lurk,   AiState::Patrol,
    AiState::Defend,  AiState::Watch, AiState::Track, AiState::Approach, AiState::Engage, AiState::Dodge,
    AiState::Retreat, AiState::Flee,  AiState::Death,
};

}  // namespace

const char* aiStateName(int32_t state) {
  if (state < 0 || state >= kAiStateCount) return kError;
  return kNames[static_cast<size_t>(state)];
}

// The numbering differs from AiState: keyword value 3 gives Task, whereas AiState 3 is Look.
AiState aiStateForDefaultBehavior(int32_t defaultAIBehavior) {
  if (defaultAIBehavior < 0 || defaultAIBehavior >= static_cast<int32_t>(kDefaultBehaviors.size()))
    return AiState::Idle;
  return kDefaultBehaviors[static_cast<size_t>(defaultAIBehavior)];
}

// The four states without a handler lie inside the valid range, so the switch must catch them
// before the range check passes the rest through unchanged.
AiState aiHandlerState(int32_t state) {
  switch (static_cast<AiState>(state)) {
    case AiState::Ram:
    case AiState::Melee:
    case AiState::Ranged:
    case AiState::Unnamed12: return AiState::Idle;
    default: break;
  }
  if (state < 0 || state >= kAiStateCount) return AiState::Idle;
  return static_cast<AiState>(state);
}

}  // namespace units
