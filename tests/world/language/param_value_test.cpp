// Parameter values: the first-set-wins setters, the empty results of the
// evaluators, and evaluation from a known Terrain channel state: ranges,
// vector ranges and the weighted draw with its no-repeat rule.
#include "world/language/param_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "platform/system/utf8.h"
#include "tests/world/support/terrain_channel.h"

using namespace world;
using world_testing::setTerrainState;
using world_testing::terrainDrawsFrom;
using world_testing::terrainDrawsSince;
using world_testing::terrainState;

namespace {

// The channel state most tests start from. Fixing it makes the draws repeatable, and comparing
// against it afterwards shows how many were taken.
constexpr uint32_t kState = 12345;

// Makes a choice on the heap, so that it can live on in a ParamValue's list after this call
// returns.
ParamChoice* stringChoice(const char16_t* text, float weight) {
  auto* choice = new ParamChoice;
  setChoiceString(*choice, text, weight);
  return choice;
}

ParamChoice* intChoice(int32_t value, float weight) {
  auto* choice = new ParamChoice;
  setChoiceInt(*choice, value, weight);
  return choice;
}

// Maps null to a visible marker, so a missing result fails a comparison with a readable message
// and is never converted.
std::string text(const char16_t* t) { return t ? platform::utf16ToUtf8(t) : "(none)"; }

// A state from which the draws satisfy the test; searched from a start.
template <class Want>
uint32_t stateWhere(Want want, uint32_t count) {
  // Tries states in turn and hands the test the first count draws from each, so want may index
  // only below count. If none fits, it records a failure and returns 1 to let the caller carry on.
  for (uint32_t state = 1; state < 100000; ++state) {
    if (want(terrainDrawsFrom(state, count))) return state;
  }
  ADD_FAILURE() << "no such state";
  return 1;
}

// Later setters are ignored whatever their kind, and a set value refuses choices too. An empty or
// null string does not count as setting.
TEST(ParamValue, TheFirstSettingWins) {
  ParamValue value;
  setParamFloat(value, 2.5f);
  setParamInt(value, 7);
  setParamString(value, u"late");
  EXPECT_EQ(value.kind, kParamFloat);
  EXPECT_FLOAT_EQ(value.paramFloat(), 2.5f);
  EXPECT_FALSE(addParamChoice(value, intChoice(1, 1.0f))) << "a set value takes no choices";
  EXPECT_EQ(value.choices.count, 0u);

  ParamValue empty;
  setParamString(empty, u"");
  setParamString(empty, nullptr);
  EXPECT_EQ(empty.kind, kParamUnset) << "no text leaves the value unset";

  ParamChoice choice;
  setChoiceInt(choice, 4, 0.25f);
  setChoiceFloat(choice, 9.0f, 1.0f);
  EXPECT_EQ(choice.kind, kParamInt);
  EXPECT_EQ(choice.value.i, 4);
  // The weight belongs to the first setting as well: the ignored setChoiceFloat does not bring in
  // its 1.0.
  EXPECT_FLOAT_EQ(choice.weight, 0.25f);
}

// Weights strictly between 0 and 1 are kept, apart from those as close to zero as 1e-8; everything
// else is replaced by 1.
TEST(ParamValue, ChoiceWeightsOutsideTheOpenUnitRangeBecomeOne) {
  const float cases[][2] = {{0.0f, 1.0f}, {1e-8f, 1.0f}, {-0.5f, 1.0f}, {1.5f, 1.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}};
  for (const auto& c : cases) {
    ParamChoice choice;
    setChoiceWeight(choice, c[0]);
    EXPECT_FLOAT_EQ(choice.weight, c[1]) << c[0];
  }
}

// Asking a value for a kind it does not hold gives a fixed result per evaluator. The state is
// compared at the end, because an unneeded draw would shift every later result on the channel.
TEST(ParamValue, OtherKindsGiveEmptyResultsWithoutDrawing) {
  ParamValue unset, name, integer, real, vector, words, reals;
  setParamName(name, 5);
  setParamInt(integer, 9);
  setParamFloat(real, 2.5f);
  const float v[4] = {1, 2, 3, 4};
  setParamVector(vector, v);
  addParamChoice(words, stringChoice(u"a", 0.5f));
  addParamChoice(words, stringChoice(u"b", 0.5f));
  auto* f = new ParamChoice;
  setChoiceFloat(*f, 3.0f, 1.0f);
  addParamChoice(reals, f);

  setTerrainState(kState);
  // The fallback of paramInt is 1 for a value that is no integer, but 0 for a list whose choices
  // are not integers.
  for (ParamValue* p : {&unset, &name, &real, &vector}) EXPECT_EQ(p->paramInt(), 1) << "kind " << p->kind;
  EXPECT_EQ(words.paramInt(), 0) << "a list of other choices";
  EXPECT_FLOAT_EQ(integer.paramFloat(), 0.0f);
  EXPECT_FLOAT_EQ(words.paramFloat(), 0.0f);
  // The 7s would survive if the evaluator returned without writing, so the zeros show that it
  // clears the output.
  float out[4] = {7, 7, 7, 7};
  real.paramVector(out);
  for (float c : out) EXPECT_EQ(c, 0.0f);
  EXPECT_EQ(integer.paramString(), nullptr);
  EXPECT_EQ(reals.paramString(), nullptr);
  int32_t id = 7;
  integer.paramName(&id);
  EXPECT_EQ(id, -1);
  words.paramName(&id);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(terrainState(), kState) << "no evaluation above needed a draw";
  EXPECT_EQ(words.lastPick, -1);
}

// The bounds 2 and 5 give 2, 3 and 4, each expected about 3333 times in 10000, so 2500 leaves
// ample room for chance.
TEST(ParamValue, AnIntegerRangeNeverReachesItsHighBound) {
  ParamValue range;
  setParamRange(range, 2.0f, 5.0f);
  setTerrainState(kState);
  std::map<int32_t, int> seen;
  for (int k = 0; k < 10000; ++k) ++seen[range.paramInt()];
  EXPECT_EQ(terrainDrawsSince(kState), 10000) << "one draw each";
  ASSERT_EQ(seen.size(), 3u);
  for (int32_t v : {2, 3, 4}) EXPECT_GT(seen[v], 2500) << v;

  ParamValue fixed;
  setParamRange(fixed, 3.0f, 3.0f);
  // Equal bounds leave no value below the high one, and the result is the bound itself.
  for (int k = 0; k < 100; ++k) EXPECT_EQ(fixed.paramInt(), 3);
}

// Scaling a draw of 1.0 over 2 to 5 gives 2 + 1.0 * 3 = 5, the excluded bound, so the integer
// evaluator has to hold the result at 4.
TEST(ParamValue, ADrawOfExactlyOneStaysBelowTheHighBound) {
  // The generator's largest value scales to exactly 1.0.
  const uint32_t state = world_testing::terrainStateBefore(2147483646u);
  ASSERT_EQ(terrainDrawsFrom(state, 1)[0], 1.0f);
  ParamValue range;
  setParamRange(range, 2.0f, 5.0f);
  setTerrainState(state);
  EXPECT_EQ(range.paramInt(), 4);
  // The evaluation above used up the draw, so the state is set again to give the float range the
  // same 1.0.
  setTerrainState(state);
  EXPECT_FLOAT_EQ(range.paramFloat(), 5.0f) << "a float range keeps the generator's closed end";
}

// A single draw serves all four components, which keeps the result on the line between the ends.
// The position is one minus the draw: a draw of 0.25 gives 0.75 and so 0.75, 1.5, 2.25 and 3.
TEST(ParamValue, AVectorRangeLiesOnTheSegmentBetweenItsEnds) {
  ParamValue range;
  const float from[4] = {0, 0, 0, 0}, to[4] = {1, 2, 3, 4};
  setParamVectorRange(range, from, to);
  for (uint32_t state : {kState, 777u, 424242u}) {
    setTerrainState(state);
    float out[4];
    range.paramVector(out);
    const float t = 1.0f - terrainDrawsFrom(state, 1)[0];
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(out[k], (k + 1) * t) << state << " component " << k;
    EXPECT_EQ(terrainDrawsSince(state), 1);
  }
}

// With one choice there is nothing to decide: its weight of 0.2 is not consulted and the channel
// state stays put.
TEST(WeightedDraw, AOneChoiceListNeverDraws) {
  ParamValue list;
  addParamChoice(list, stringChoice(u"only", 0.2f));
  setTerrainState(kState);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(text(list.paramString()), "only");
  EXPECT_EQ(terrainState(), kState);
}

// Without explicitPercent the last pick is barred from the next evaluation. With two choices that
// leaves only the other one, hence exactly 100 tens in 200.
TEST(WeightedDraw, WithoutPercentagesTwoChoicesAlternate) {
  ParamValue list;
  addParamChoice(list, intChoice(10, 0.5f));
  addParamChoice(list, intChoice(20, 0.5f));
  setTerrainState(kState);
  int32_t previous = list.paramInt();
  int tens = 0;
  for (int k = 0; k < 200; ++k) {
    const int32_t next = list.paramInt();
    ASSERT_NE(next, previous) << "evaluation " << k;
    ASSERT_TRUE(next == 10 || next == 20);
    tens += next == 10;
    previous = next;
  }
  EXPECT_EQ(tens, 100);
}

// With explicitPercent set, picking the last choice again is allowed only if a further draw is at
// most its weight; otherwise the walk starts over with a new draw.
TEST(WeightedDraw, WithPercentagesARepeatNeedsASecondDrawWithinTheWeight) {
  ParamValue list;
  addParamChoice(list, stringChoice(u"a", 0.5f));
  addParamChoice(list, stringChoice(u"b", 0.5f));
  list.explicitPercent = 1;
  // Pretends that a, at index 0, was picked last, so a first draw below 0.5 is a repeat.
  list.lastPick = 0;

  // a again, and the second draw lets it repeat: two draws.
  const uint32_t repeat = stateWhere([](const std::vector<float>& d) { return d[0] < 0.5f && d[1] <= 0.5f; }, 2);
  setTerrainState(repeat);
  EXPECT_EQ(text(list.paramString()), "a");
  EXPECT_EQ(terrainDrawsSince(repeat), 2);

  // a again, refused by the second draw, then b on the next walk: three draws.
  list.lastPick = 0;
  const uint32_t refused = stateWhere(
      [](const std::vector<float>& d) { return d[0] < 0.5f && d[1] > 0.5f && d[2] >= 0.5f && d[2] < 1.0f; }, 3);
  setTerrainState(refused);
  EXPECT_EQ(text(list.paramString()), "b");
  EXPECT_EQ(list.lastPick, 1);
  EXPECT_EQ(terrainDrawsSince(refused), 3);

  // Over many evaluations a choice follows itself about a third of the time
  // (a quarter of the walks repeat, a quarter draw again).
  setTerrainState(kState);
  const char16_t* previous = list.paramString();
  int repeats = 0;
  for (int k = 0; k < 20000; ++k) {
    const char16_t* next = list.paramString();
    // Compares pointers, not text, so it relies on a choice handing out the same pointer at each
    // evaluation.
    repeats += next == previous;
    previous = next;
  }
  // With r as the chance of a repeat, a quarter of the walks accept it and a quarter start over: r
  // = 1/4 + r/4, so r = 1/3.
  EXPECT_NEAR(repeats / 20000.0, 1.0 / 3.0, 0.02);
}

// The weights end at 0.3 and 0.6. A first draw of 0.8 passes both and picks nothing, and a second
// of 0.4 lands on b. Nothing was picked before, so no draw goes to the repeat rule.
TEST(WeightedDraw, AWalkPastTheLastChoiceDrawsAfresh) {
  ParamValue list;
  addParamChoice(list, stringChoice(u"a", 0.3f));
  addParamChoice(list, stringChoice(u"b", 0.3f));
  list.explicitPercent = 1;
  const uint32_t state =
      stateWhere([](const std::vector<float>& d) { return d[0] >= 0.6f && d[1] >= 0.3f && d[1] < 0.6f; }, 2);
  setTerrainState(state);
  EXPECT_EQ(text(list.paramString()), "b");
  EXPECT_EQ(terrainDrawsSince(state), 2);

  // Short weights are used in proportion.
  setTerrainState(kState);
  int as = 0;
  for (int k = 0; k < 20000; ++k) as += text(list.paramString()) == "a";
  EXPECT_NEAR(as / 20000.0, 0.5, 0.02);
}

// The weights add up to 4e-7, so a draw between 0 and 1 almost never lands on a choice. Redrawing
// must therefore stop at some limit and still return one of the two.
TEST(WeightedDraw, WeightsThatAddUpToASliverEndAfterBoundedDraws) {
  ParamValue list;
  addParamChoice(list, stringChoice(u"a", 2e-7f));
  addParamChoice(list, stringChoice(u"b", 2e-7f));
  list.explicitPercent = 1;
  setTerrainState(kState);
  const std::string got = text(list.paramString());
  EXPECT_TRUE(got == "a" || got == "b") << got;
  const int64_t draws = terrainDrawsSince(kState, 100000);
  EXPECT_GT(draws, 0);
  EXPECT_LE(draws, 20000);
}

// Both the count and the pointer are reset, so the freed value can still be evaluated and acts as
// an empty one.
TEST(ParamValue, FreeingEmptiesTheList) {
  ParamValue list;
  addParamChoice(list, stringChoice(u"a", 0.5f));
  addParamChoice(list, stringChoice(u"b", 0.5f));
  freeParamValue(list);
  EXPECT_EQ(list.choices.count, 0u);
  EXPECT_EQ(list.choices.items, nullptr);
  EXPECT_EQ(list.paramString(), nullptr);
}

}  // namespace
