// The state name table, the default-behaviour keyword map and which handler
// a stored state runs.
#include "units/ai_state.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using units::AiState;

// Names are compared exactly, so the trailing space in "Idle " counts. States 12 and 28 give the
// error name although they lie between named or handled states, and -1 and 29 give the same name
// instead of reading outside the table.
TEST(AiState, NameTableKeepsItsBlankAndErrorRows) {
  const struct {
    int32_t state;
    const char* name;
  } cases[] = {
      {0, "Task"},      {1, "Idle "},     {8, "Engage"},    {11, "Ranged"},
      {12, "<Error!>"}, {13, "Dodge"},    {22, "Defend"},   {26, "Completely Dead"},
      {27, "Rob"},      {28, "<Error!>"}, {29, "<Error!>"}, {-1, "<Error!>"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(units::aiStateName(c.state)), c.name) << c.state;
}

// Keywords are numbered differently from states: keyword 8 is Flit while state 8 is Engage, so a
// plain cast would be wrong. Values outside the list, such as 21 and -3, fall back to Idle.
TEST(AiState, DefaultBehaviorKeywordMapsToItsState) {
  const struct {
    int32_t keyword;
    AiState state;
  } cases[] = {
      {0, AiState::Idle},    {1, AiState::Idle},   {2, AiState::Bored},    {3, AiState::Task},
      {4, AiState::Look},    {5, AiState::Seek},   {6, AiState::Hunt},     {7, AiState::Amble},
      {8, AiState::Flit},    {9, AiState::Soar},   {10, AiState::Lurk},    {11, AiState::Patrol},
      {12, AiState::Defend}, {13, AiState::Watch}, {14, AiState::Track},   {15, AiState::Approach},
      {16, AiState::Engage}, {17, AiState::Dodge}, {18, AiState::Retreat}, {19, AiState::Flee},
      {20, AiState::Death},  {21, AiState::Idle},  {-3, AiState::Idle},
  };
  for (const auto& c : cases) EXPECT_EQ(units::aiStateForDefaultBehavior(c.keyword), c.state) << c.keyword;
}

// Having a name does not mean having a handler: 11 is called "Ranged" yet runs Idle. State 28 is
// the reverse.
TEST(AiState, StatesWithoutAHandlerRunIdle) {
  const struct {
    int32_t state;
    AiState handler;
  } cases[] = {
      {9, AiState::Idle},          {10, AiState::Idle},  {11, AiState::Idle},
      {12, AiState::Idle},         {29, AiState::Idle},  {500, AiState::Idle},
      {0, AiState::Task},          {8, AiState::Engage}, {26, AiState::CompletelyDead},
      {28, AiState::FollowCursor},
  };
  for (const auto& c : cases) EXPECT_EQ(units::aiHandlerState(c.state), c.handler) << c.state;
}

}  // namespace
