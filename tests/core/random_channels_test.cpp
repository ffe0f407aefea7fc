/*
 * Checks the random channels: independent generators, each with its own seed, state, draw count
 * and last value. A draw unmasks the stored state by xor, multiplies it by 16807 modulo 2^31 - 1,
 * stores it masked again and returns it times 2^-31 as a float. The ranges, picks, weights and
 * directions are all built on that one draw. Most tests therefore run the step backwards to choose
 * the next value, or draw from a second, equally seeded object to predict the result. The Gaussian
 * source at the end sums draws from a channel of its own.
 */
#include "core/random_channels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tests/support/output_checks.h"

using core::RandomChannels;

namespace {

// The modulus 2^31 - 1 is prime, which stateBefore needs to find an inverse by raising to a power.
constexpr int64_t kM = 2147483647;

// Raises to a power by repeated squaring, for non-negative arguments. powMod(3, 5) takes 3 for the
// low bit, squares the base to 9 and then 81, and multiplies to 243. Reducing after each product
// keeps factors below 2^31, so products fit in 64 bits.
int64_t powMod(int64_t base, int64_t exponent) {
  int64_t result = 1;
  base %= kM;
  while (exponent > 0) {
    if (exponent & 1) result = result * base % kM;
    base = base * base % kM;
    exponent >>= 1;
  }
  return result;
}

// The stored state whose next draw leaves the unmasked state `raw`, so a test
// can choose the value of the next draw.
uint32_t stateBefore(uint32_t raw) {
  // For a prime modulus, 16807 to the power kM - 2 is the inverse of 16807. Multiplying raw by it
  // gives the state that one generator step turns back into raw, and the xor puts that state into
  // its stored, masked form. raw has to lie below kM.
  const int64_t inverse = powMod(16807, kM - 2);
  return static_cast<uint32_t>(static_cast<int64_t>(raw) * inverse % kM) ^ core::kRandomMask;
}

// Unmasked states giving exact values.
constexpr uint32_t kHalf = 1u << 30;           // 0.5
constexpr uint32_t kQuarter = 1u << 29;        // 0.25
constexpr uint32_t kEighth = 1u << 28;         // 0.125
// This is 2^31 - 64. Floats in this range are 128 apart, so it lies halfway between 2^31 - 128 and
// 2^31, and the tie rounds up to 2^31, which scales to 1.0.
constexpr uint32_t kOne = 2147483584u;         // the first state that gives 1.0
constexpr uint32_t kThreeQuarters = 3u << 29;  // 0.75

// One seeded channel whose next value a test can choose.
struct Fixture {
  RandomChannels r;
  uint32_t channel = core::kRandomItems;
  // The seed only gets the channel going, since nextGives replaces the state wherever a test needs
  // a known value.
  Fixture() { r.initRandomChannel(channel, 99, 0, 0); }
  // The next draw of the channel gives the value of `raw`.
  void nextGives(uint32_t raw) { r.setRandomChannelState(channel, stateBefore(raw)); }
  // Lets a test show that a call took its shortcut without drawing, which would shift every later
  // value of the channel.
  uint32_t draws() const { return r.channelRecord(channel)->drawCount; }
};

}  // namespace

TEST(RandomChannels, GeneratorGivesTheMinimalStandardSequenceUnderTheMask) {
  RandomChannels r;
  r.initRandomChannel(core::kRandomTerrain, 1, 0, 0);
  // Worked by hand: 1 xor 123459876 = 123459877; 16807 x that mod
  // 2147483647 = 520949737, then 311400940 and 297950841; each times 2^-31
  // as a float. The stored state is the masked one.
  const struct {
    float value;
    uint32_t state;
  } draws[] = {{0.242586121f, 408344269u}, {0.145007357f, 366231752u}, {0.138744175f, 379160413u}};
  // Raised inside the last check of each round, so it is compared with the record's count after
  // every draw.
  uint32_t count = 0;
  for (const auto& d : draws) {
    EXPECT_EQ(r.randomUniform(core::kRandomTerrain), d.value) << "draw " << count;
    EXPECT_EQ(r.randomChannelState(core::kRandomTerrain), d.state) << "draw " << count;
    EXPECT_EQ(r.channelRecord(core::kRandomTerrain)->lastValue, d.value);
    EXPECT_EQ(r.channelRecord(core::kRandomTerrain)->drawCount, ++count);
  }

  // A seed that unmasks to 1 runs the published minimal standard sequence:
  // its 10000th state is 1043618065.
  r.initRandomChannel(core::kRandomWorld, 1u ^ core::kRandomMask, 0, 0);
  // From the unmasked state 1 the first step gives 16807 itself, so the value is exactly 16807 *
  // 2^-31.
  EXPECT_EQ(r.randomUniform(core::kRandomWorld), std::ldexp(16807.0f, -31));
  EXPECT_EQ(r.randomChannelState(core::kRandomWorld) ^ core::kRandomMask, 16807u);
  // Starts at 1 because the first of the 10000 draws was made above.
  for (int i = 1; i < 10000; ++i) r.randomUniform(core::kRandomWorld);
  EXPECT_EQ(r.randomChannelState(core::kRandomWorld) ^ core::kRandomMask, 1043618065u);
  EXPECT_EQ(r.channelRecord(core::kRandomWorld)->drawCount, 10000u);
}

// Covers seeds at the edges of the signed and unsigned ranges, then the values at both ends of a
// draw.
TEST(RandomChannels, SeedsAndBoundaryValues) {
  struct Case {
    uint32_t seed;
    int64_t signedUnmasked;  // the unmasked seed as the generator sees it
  } cases[] = {
      {0, core::kRandomMask},  // 0 is allowed: the mask makes it non-zero
      {42, 42 ^ core::kRandomMask},
      {0x7FFFFFFEu, 0x7FFFFFFE ^ core::kRandomMask},
      {0xFFFFFFFFu, static_cast<int32_t>(0xFFFFFFFFu ^ core::kRandomMask)},  // clock values above 2^31 are negative
      {0x80000000u, static_cast<int32_t>(0x80000000u ^ core::kRandomMask)},
  };
  for (const Case& c : cases) {
    RandomChannels r;
    r.initRandomChannel(core::kRandomCombat, c.seed, 0, 0);
    // The remainder takes the sign of the product, so a negative one is moved up by the modulus.
    // Seed 0xFFFFFFFF unmasks to -123459877, whose product leaves -520949737, and adding
    // 2147483647 gives 1626533910.
    int64_t expected = 16807 * c.signedUnmasked % kM;
    if (expected < 0) expected += kM;
    EXPECT_EQ(r.randomUniform(core::kRandomCombat), static_cast<float>(expected) * 4.656613e-10f) << c.seed;
    // The second draw starts from a state already brought into range, so whatever the seed was, it
    // lies above 0 and at most at 1.
    const float v = r.randomUniform(core::kRandomCombat);
    EXPECT_GT(v, 0.0f);
    EXPECT_LE(v, 1.0f);
  }

  // States from 2147483584 up give exactly 1; the one below does not.
  Fixture f;
  f.nextGives(kOne);
  EXPECT_EQ(f.r.randomUniform(f.channel), 1.0f);
  // One lower, 2^31 - 65 rounds down to 2^31 - 128 as a float, which stays below 1.
  f.nextGives(kOne - 1);
  EXPECT_LT(f.r.randomUniform(f.channel), 1.0f);
  // The smallest non-zero state gives the smallest non-zero value, 2^-31.
  f.nextGives(1);
  EXPECT_EQ(f.r.randomUniform(f.channel), std::ldexp(1.0f, -31));

  // A seed equal to the mask sticks at 0 for good.
  RandomChannels stuck;
  // The seed xor the mask is 0, and 0 times the multiplier stays 0. Later tests use such a channel
  // to reach the limits on retries.
  stuck.initRandomChannel(core::kRandomSound, core::kRandomMask, 0, 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(stuck.randomUniform(core::kRandomSound), 0.0f);
}

// The log line is written whether or not the call changes anything, so the log shows attempts, not
// just effects.
TEST(RandomChannels, SeedingIsLoggedAndOnlyTheFirstSeedingCounts) {
  platform::HeadlessSystem s;
  s.install();
  RandomChannels r;
  r.initRandomChannel(core::kRandomQuests, 1234, 0, 0);
  r.randomUniform(core::kRandomQuests);
  const uint32_t state = r.randomChannelState(core::kRandomQuests);
  // The channel is already seeded, so seed, state and draw count all stay as they were.
  r.initRandomChannel(core::kRandomQuests, 777, 0, 0);
  EXPECT_EQ(r.randomChannelSeed(core::kRandomQuests), 1234u);
  EXPECT_EQ(r.randomChannelState(core::kRandomQuests), state);
  EXPECT_EQ(r.channelRecord(core::kRandomQuests)->drawCount, 1u);
  // Channel 12 does not exist: nothing is seeded, but the attempt is logged under the fallback
  // name.
  r.initRandomChannel(12, 5, 0, 0);
  // The seed is printed as a signed number, so 0xFFFFFFFF appears as -1.
  r.initRandomChannel(core::kRandomWorld, 0xFFFFFFFFu, 0, 0);
  std::string log = testing_support::debugText(s);
  EXPECT_NE(log.find("Random channel 'Quests' seed(1234) initialized\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Random channel 'Quests' seed(777) initialized\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Random channel 'UNKNOWN' seed(5) initialized\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Random channel 'World' seed(-1) initialized\n"), std::string::npos) << log;

  // Re-initialising changes only a seeded channel; both are logged.
  r.reinitRandomChannel(core::kRandomQuests, 55);
  EXPECT_EQ(r.randomChannelSeed(core::kRandomQuests), 55u);
  EXPECT_EQ(r.randomChannelState(core::kRandomQuests), 55u);
  EXPECT_EQ(r.channelRecord(core::kRandomQuests)->drawCount, 0u);
  // This channel was never seeded, so the call is logged but leaves it unseeded with seed 0.
  r.reinitRandomChannel(core::kRandomScript, 66);
  EXPECT_EQ(r.channelRecord(core::kRandomScript)->seeded, 0);
  EXPECT_EQ(r.randomChannelSeed(core::kRandomScript), 0u);
  log = testing_support::debugText(s);
  EXPECT_NE(log.find("Random channel 'Script' seed(66) RE-initialized\n"), std::string::npos) << log;

  // Clearing makes the next game start seed again.
  r.clearRandomChannels();
  EXPECT_EQ(r.channelRecord(core::kRandomQuests)->seeded, 0);
  // The third argument turns on no-repeat and the fourth is the pick range, where 0 is too small
  // to alternate between two values.
  r.initRandomChannel(core::kRandomQuests, 777, 1, 0);
  EXPECT_EQ(r.randomChannelSeed(core::kRandomQuests), 777u);
  EXPECT_EQ(r.channelRecord(core::kRandomQuests)->pickRange, 2) << "no-repeat raises the pick range to 2";
  r.clearRandomChannel(core::kRandomQuests);
  EXPECT_EQ(r.channelRecord(core::kRandomQuests)->seed, 0u);

  const char16_t* names[] = {u"Combat",   u"Unit",  u"Terrain", u"Script", u"Items",
                             u"Graphics", u"Sound", u"Weather", u"Quests", u"World"};
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(std::u16string(core::randomChannelName(i)), names[i]);
  EXPECT_EQ(std::u16string(core::randomChannelName(10)), u"UNKNOWN");
}

// A sequence can be repeated in two ways: by restarting from the seed or by putting back a saved
// state.
TEST(RandomChannels, RestartAndSavedStatesRepeatTheSequence) {
  RandomChannels r;
  r.initRandomChannel(core::kRandomTerrain, 20240601, 0, 0);
  std::vector<float> first;
  for (int i = 0; i < 8; ++i) first.push_back(r.randomUniform(core::kRandomTerrain));
  r.restartRandomChannel(core::kRandomTerrain);
  EXPECT_EQ(r.channelRecord(core::kRandomTerrain)->drawCount, 0u);
  EXPECT_EQ(r.channelRecord(core::kRandomTerrain)->lastValue, 0.0f);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r.randomUniform(core::kRandomTerrain), first[i]) << i;

  r.restartRandomChannel(core::kRandomTerrain);
  for (int i = 0; i < 3; ++i) r.randomUniform(core::kRandomTerrain);
  // Saved after three draws, so once it is restored the next value is first[3], however many draws
  // came in between.
  const uint32_t saved = r.randomChannelState(core::kRandomTerrain);
  for (int i = 0; i < 100; ++i) r.randomUniform(core::kRandomTerrain);
  r.setRandomChannelState(core::kRandomTerrain, saved);
  for (int i = 3; i < 8; ++i) EXPECT_EQ(r.randomUniform(core::kRandomTerrain), first[i]) << i;

  // Channels are independent: drawing on one leaves another's sequence alone.
  RandomChannels a, b;
  // Both channels of a get the same seed, so draws that leaked from one to the other would show up
  // against b, whose Combat channel is never used.
  a.initRandomChannel(core::kRandomUnit, 5, 0, 0);
  a.initRandomChannel(core::kRandomCombat, 5, 0, 0);
  b.initRandomChannel(core::kRandomUnit, 5, 0, 0);
  for (int i = 0; i < 10; ++i) a.randomUniform(core::kRandomCombat);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.randomUniform(core::kRandomUnit), b.randomUniform(core::kRandomUnit));

  // A channel number of 10 or more selects nothing.
  EXPECT_EQ(r.randomUniform(10), 0.0f);
  EXPECT_EQ(r.randomChannelSeed(10), 0u);
  EXPECT_EQ(r.channelRecord(10), nullptr);
}

// An integer draw is lo + trunc(v * (hi - lo) + 0.5), so both ends can come up. With equal ends
// the value is returned at once and the channel does not move.
TEST(RandomChannels, IntegerUnsignedAndFloatRanges) {
  Fixture f;
  EXPECT_EQ(f.r.randomInt(f.channel, 5, 5), 5);
  EXPECT_EQ(f.r.randomUnsigned(f.channel, 9, 9), 9u);
  EXPECT_EQ(f.draws(), 0u) << "an empty range draws nothing";

  struct Case {
    uint32_t raw;
    int32_t lo, hi, expected;
  } cases[] = {
      {kHalf, 0, 4, 2},
      {kEighth, 0, 4, 1},
      {kEighth - 64, 0, 4, 0},  // the ends get half-width slots
      {kOne, 0, 4, 4},
      {1, -3, 3, -3},
      {kOne, -3, 3, 3},
      {kThreeQuarters, 10, 20, 18},             // 10 + trunc(7.5 + 0.5)
      {kHalf, 5, 0, 3},                         // a reversed range: 5 + trunc(-2.5 + 0.5)
      {kOne, INT32_MIN, INT32_MAX, INT32_MAX},  // no overflow at the widest range
  };
  for (const Case& c : cases) {
    f.nextGives(c.raw);
    EXPECT_EQ(f.r.randomInt(f.channel, c.lo, c.hi), c.expected) << c.raw << " " << c.lo << ".." << c.hi;
  }

  f.nextGives(kHalf);
  EXPECT_EQ(f.r.randomUnsigned(f.channel, 0, 0xFFFFFFFFu), 2147483648u) << "the span is unsigned";
  f.nextGives(kOne);
  EXPECT_EQ(f.r.randomUnsigned(f.channel, 0, 0xFFFFFFFFu), 0xFFFFFFFFu);
  // 100 + trunc(0.25 * 8 + 0.5) = 100 + trunc(2.5) = 102.
  f.nextGives(kQuarter);
  EXPECT_EQ(f.r.randomUnsigned(f.channel, 100, 108), 102u);
  // Floats are not rounded: 2 + 0.25 * 4 = 3.
  f.nextGives(kQuarter);
  EXPECT_FLOAT_EQ(f.r.randomFloat(f.channel, 2.0f, 6.0f), 3.0f);
  f.nextGives(kOne);
  EXPECT_FLOAT_EQ(f.r.randomFloat(f.channel, -1.0f, 1.0f), 1.0f);

  // Over many draws the inner integers come about twice as often as the ends.
  int counts[5] = {};
  // For 0 to 4 the rounding gives 0 the values below 0.125 and 1 those from 0.125 to 0.375, so an
  // end expects 80000 / 8 draws and an inner integer 80000 / 4. The tolerances are more than six
  // standard deviations wide.
  for (int i = 0; i < 80000; ++i) ++counts[f.r.randomInt(f.channel, 0, 4)];
  EXPECT_NEAR(counts[0], 10000, 600);
  EXPECT_NEAR(counts[4], 10000, 600);
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(counts[i], 20000, 800) << i;
}

TEST(RandomChannels, PicksChoicesAndWeights) {
  Fixture f;
  const int32_t items[] = {10, 20, 30};
  EXPECT_EQ(f.r.randomPick<int32_t>(f.channel, items, 0), 0);
  EXPECT_EQ(f.draws(), 0u) << "an empty array draws nothing";
  // A single item leaves nothing to choose, so it is returned without a draw as well.
  EXPECT_EQ(f.r.randomPick(f.channel, items, 1), 10);
  EXPECT_EQ(f.draws(), 0u);
  f.nextGives(kHalf);
  EXPECT_EQ(f.r.randomPick(f.channel, items, 3), 20);
  // A value of 1 has to pick the last item, not the place after it.
  f.nextGives(kOne);
  EXPECT_EQ(f.r.randomPick(f.channel, items, 3), 30);

  // The first option is taken when the value lies below p, so p is the chance of the first one.
  f.nextGives(kQuarter);
  EXPECT_EQ(f.r.randomChoice(f.channel, 1, 2, 0.5f), 1);
  f.nextGives(kQuarter);
  EXPECT_EQ(f.r.randomChoice(f.channel, 1, 2, 0.25f), 2) << "a value equal to p is not below it";
  f.nextGives(kThreeQuarters);
  EXPECT_EQ(f.r.randomFloatChoice(f.channel, 1.5f, 2.5f, 0.8f), 1.5f);

  // The result is the first index whose running sum exceeds the value. The sums are 0.125, 0.375
  // and 0.875, so 0.25 passes over index 0 and gives 1, and 0.5 gives 2.
  const float weights[] = {0.125f, 0.25f, 0.5f};
  struct Case {
    uint32_t raw;
    uint32_t expected;
  } weighted[] = {{kEighth - 64, 0}, {kQuarter, 1}, {kHalf, 2}, {kOne, 0}};  // no sum exceeds 1: index 0
  for (const Case& c : weighted) {
    f.nextGives(c.raw);
    EXPECT_EQ(f.r.randomWeightedIndex(f.channel, 3, weights), c.expected) << c.raw;
  }
  // Without weights every index is equally likely: 0.5 * 4 gives 2.
  f.nextGives(kHalf);
  EXPECT_EQ(f.r.randomWeightedIndex(f.channel, 4, nullptr), 2u);
  f.nextGives(kOne);
  EXPECT_EQ(f.r.randomWeightedIndex(f.channel, 4, nullptr), 3u) << "a value of 1 stays inside the count";
  // With a count of 0 the result is still 0, so a caller has to check for an empty list itself.
  EXPECT_EQ(f.r.randomWeightedIndex(f.channel, 0, weights), 0u);
}

TEST(RandomChannels, DistinctSkewedAndNoRepeatDraws) {
  Fixture f;
  f.nextGives(31u << 26);  // 0.96875
  // This draw sets the channel's last value, which randomDistinct compares with. nextGives changes
  // the state but leaves the last value alone, so the pair of values is fully chosen.
  f.r.randomUniform(f.channel);
  f.nextGives(1u << 26);  // 0.03125: 0.0625 away around the circle
  EXPECT_EQ(f.r.randomDistinct(f.channel, 0.05f), 0.03125f);
  f.nextGives(31u << 26);
  f.r.randomUniform(f.channel);
  f.nextGives(1u << 26);
  // The 0.03125 is drawn and refused, so at least one further draw has to follow.
  const uint32_t before = f.draws();
  EXPECT_NE(f.r.randomDistinct(f.channel, 0.1f), 0.03125f) << "too close around the circle";
  EXPECT_GT(f.draws(), before + 1);

  RandomChannels stuck;
  // Every draw repeats the last value 0 at distance 0, so no try can succeed and the limit on
  // tries has to end the search.
  stuck.initRandomChannel(core::kRandomSound, core::kRandomMask, 0, 0);
  EXPECT_EQ(stuck.randomDistinct(core::kRandomSound, 0.1f), 0.0f);
  EXPECT_EQ(stuck.channelRecord(core::kRandomSound)->drawCount, 10u) << "ten tries, then 0";
  // One skewed value takes four draws, which moves the count from 10 to 14. Four zeros give the
  // lowest result, -1.
  EXPECT_EQ(stuck.randomSkewed(core::kRandomSound), -1.0f);
  EXPECT_EQ(stuck.channelRecord(core::kRandomSound)->drawCount, 14u);
  for (int i = 0; i < 200; ++i) {
    const float s = f.r.randomSkewed(f.channel);
    ASSERT_GE(s, -1.0f);
    ASSERT_LE(s, 7.0f);
  }

  RandomChannels r;
  r.initRandomChannel(core::kRandomScript, 3, 1, 0);  // no-repeat with range 2: alternates without drawing
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.randomNoRepeat(core::kRandomScript), i % 2 == 0 ? 1 : 0);
  EXPECT_EQ(r.channelRecord(core::kRandomScript)->drawCount, 0u);
  r.initRandomChannel(core::kRandomWeather, 3, 1, 5);
  // A value must differ from the two before it. The history starts as two zeros, so the first
  // value cannot be 0 either.
  int previous[2] = {0, 0};
  for (int i = 0; i < 300; ++i) {
    const int32_t v = r.randomNoRepeat(core::kRandomWeather);
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 5);
    ASSERT_NE(v, previous[0]);
    ASSERT_NE(v, previous[1]);
    previous[1] = previous[0];
    previous[0] = v;
  }
  // A range below 2 (never configured) has only one value: it alternates
  // rather than searching forever, and so does a stuck generator.
  r.initRandomChannel(core::kRandomItems, 3, 0, 1);
  EXPECT_EQ(r.randomNoRepeat(core::kRandomItems), 1);
  EXPECT_EQ(r.randomNoRepeat(core::kRandomItems), 0);
  // Four is a wide enough range to search, but the generator yields only 0, so the search needs a
  // bound of its own.
  stuck.initRandomChannel(core::kRandomGraphics, core::kRandomMask, 1, 4);
  stuck.randomNoRepeat(core::kRandomGraphics);
  EXPECT_LE(stuck.channelRecord(core::kRandomGraphics)->drawCount, 1000u);
}

// The second object has the same seed and draws in step, so it predicts each result. A call that
// drew more or fewer values than expected would upset every check after it.
TEST(RandomChannels, PointsTintsAndDirections) {
  RandomChannels r, copy;
  r.initRandomChannel(core::kRandomGraphics, 808, 0, 0);
  copy.initRandomChannel(core::kRandomGraphics, 808, 0, 0);
  // The minimum corner comes first, then the maximum. For x, a value of 0.5 gives 1 + 0.5 * 4 = 3,
  // or 2 when measured from the corner.
  const float box[6] = {1.0f, 2.0f, 3.0f, 5.0f, 10.0f, 4.0f};
  float p[3];
  r.randomPointInBox(core::kRandomGraphics, p, box, false);
  for (int i = 0; i < 3; ++i) {
    const float v = copy.randomUniform(core::kRandomGraphics);
    EXPECT_FLOAT_EQ(p[i], box[i] + v * (box[i + 3] - box[i])) << "x, y, z in that order: " << i;
  }
  r.randomPointInBox(core::kRandomGraphics, p, box, true);
  for (int i = 0; i < 3; ++i) {
    const float v = copy.randomUniform(core::kRandomGraphics);
    EXPECT_FLOAT_EQ(p[i], v * (box[i + 3] - box[i])) << "measured from the minimum corner: " << i;
  }

  float c[4];
  // Each colour part uses the mean of three draws. At strength 0.5 a mean of 0 gives 0.5 and a
  // mean of 0.5 gives 1, and anything higher is clamped to 1, so a tint here can only darken.
  r.randomColourTint(core::kRandomGraphics, 0.5f, c);
  for (int i = 0; i < 3; ++i) {
    float sum = 0.0f;
    for (int j = 0; j < 3; ++j) sum += copy.randomUniform(core::kRandomGraphics);
    EXPECT_FLOAT_EQ(c[i], std::min(1.0f, 1.0f + 0.5f * 2.0f * (sum / 3.0f - 0.5f)))
        << "r, g, b in order, clamped: " << i;
  }
  EXPECT_EQ(c[3], 1.0f);

  RandomChannels stuck;  // every value 0: each mean is 0
  stuck.initRandomChannel(core::kRandomGraphics, core::kRandomMask, 0, 0);
  // With a mean of 0 each part is 1 + 0.25 * 2 * (0 - 0.5) = 0.75.
  stuck.randomColourTint(core::kRandomGraphics, 0.25f, c);
  EXPECT_FLOAT_EQ(c[0], 0.75f);
  EXPECT_FLOAT_EQ(c[2], 0.75f);
  // The same sum gives 1 - 3 = -2, which is clamped to 0. The fourth part is not tinted.
  stuck.randomColourTint(core::kRandomGraphics, 3.0f, c);
  EXPECT_EQ(c[0], 0.0f) << "clamped";
  EXPECT_EQ(c[3], 1.0f);

  // Whatever is drawn, a flat direction keeps y at exactly 0 and both kinds have unit length.
  for (int i = 0; i < 500; ++i) {
    float d[3];
    r.randomDirectionXZ(d, core::kRandomUnit);
    ASSERT_EQ(d[1], 0.0f);
    ASSERT_NEAR(std::hypot(d[0], d[2]), 1.0f, 1e-6f);
    r.randomDirection(d, core::kRandomUnit);
    ASSERT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1.0f, 1e-6f);
  }
  // The stuck channel draws (-1, -1) ten times and still gives a unit vector.
  float d[3];
  // The vector (-1, -1) has length sqrt(2), so scaling it to 1 gives -1 / sqrt(2) = -sqrt(0.5) on
  // both axes.
  stuck.randomDirectionXZ(d, core::kRandomGraphics);
  EXPECT_FLOAT_EQ(d[0], -std::sqrt(0.5f));
  EXPECT_FLOAT_EQ(d[2], -std::sqrt(0.5f));
  // A zero-length draw gives a fixed direction, never NaNs.
  core::unitVectorOrFallback(0.0f, 0.0f, 0.0f, d);
  EXPECT_EQ(d[0], 1.0f);
  EXPECT_EQ(d[1], 0.0f);
  EXPECT_EQ(d[2], 0.0f);
  // A length of about 1.4e-8 is too short to give a reliable direction, so it is treated as zero
  // too.
  core::unitVectorOrFallback(1e-8f, 0.0f, -1e-8f, d);
  EXPECT_EQ(d[0], 1.0f);
  // The length is 5, so the parts become 3 / 5 and 4 / 5.
  core::unitVectorOrFallback(0.0f, 3.0f, 4.0f, d);
  EXPECT_FLOAT_EQ(d[1], 0.6f);
  EXPECT_FLOAT_EQ(d[2], 0.8f);
}

// The channels left out are 5, 6 and 9, named Graphics, Sound and World.
TEST(RandomChannels, BroadcastSendsTheReplayedChannels) {
  RandomChannels r;
  for (uint32_t i = 0; i < 10; ++i) r.initRandomChannel(i, 100 + i, 0, 0);
  // Channel i draws i times, so each draw count identifies its channel and a mixed-up record would
  // show.
  for (uint32_t i = 0; i < 10; ++i) {
    for (uint32_t j = 0; j < i; ++j) r.randomUniform(i);
  }
  struct Sent {
    uint32_t type, channel, drawCount, bits;
  };
  std::vector<Sent> sent;
  r.broadcastRandomChannels([&](uint32_t t, uint32_t c, uint32_t n, uint32_t bits) {
    sent.push_back({t, c, n, bits});
  });
  const uint32_t channels[] = {0, 1, 2, 3, 4, 7, 8};
  ASSERT_EQ(sent.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(sent[i].type, 39u);
    EXPECT_EQ(sent[i].channel, channels[i]);
    EXPECT_EQ(sent[i].drawCount, channels[i]);
    // The last value travels as the bit pattern of the float, so the receiver can compare it
    // without rounding.
    EXPECT_EQ(sent[i].bits, std::bit_cast<uint32_t>(r.channelRecord(channels[i])->lastValue));
  }
}

// One value is the scaled sum of its samples less the offset. Four uniform draws have mean 2 and
// variance 1/3. The scale of sqrt(12) / 2 turns these into sqrt(12) and 1, and taking off the
// offset sqrt(12) leaves mean 0.
TEST(GaussianSource, MeanZeroVarianceOneAndWalks) {
  core::GaussianSource g;
  g.initGaussianSource(7, 4);
  EXPECT_TRUE(g.ready());
  // Sources with the same sample count therefore give the same values, which the walk below relies
  // on.
  EXPECT_EQ(g.channel().seed, 4u) << "its channel is seeded with the sample count";
  EXPECT_FLOAT_EQ(g.offset(), std::sqrt(12.0f));
  EXPECT_FLOAT_EQ(g.scale(), 2.0f * std::sqrt(12.0f) / 4.0f);
  double sum = 0.0, squares = 0.0;
  const int n = 40000;
  for (int i = 0; i < n; ++i) {
    const double v = g.gaussianValue();
    sum += v;
    squares += v * v;
  }
  // Each value costs one draw per sample.
  EXPECT_EQ(g.channel().drawCount, 4u * n);
  EXPECT_NEAR(sum / n, 0.0, 0.03);
  EXPECT_NEAR(squares / n, 1.0, 0.05);

  float walk[5] = {9, 9, 9, 9, 9};
  core::GaussianSource a, b;
  a.initGaussianSource(1, 4);
  b.initGaussianSource(1, 4);
  // The walk starts at 0 and each later entry adds the next Gaussian value divided by 4, so b, set
  // up the same way, can rebuild it.
  a.gaussianWalk(walk, 5);
  EXPECT_EQ(walk[0], 0.0f);
  float expected = 0.0f;
  for (int i = 1; i < 5; ++i) {
    expected += b.gaussianValue() / 4.0f;
    EXPECT_FLOAT_EQ(walk[i], expected) << i;
  }
  float single[2] = {9, 9};
  // A walk of length 1 writes only its starting 0 and leaves the entry after it alone.
  a.gaussianWalk(single, 1);
  EXPECT_EQ(single[0], 0.0f);
  EXPECT_EQ(single[1], 9.0f);

  EXPECT_FLOAT_EQ(a.gaussianScaled(0.0f, 1.0f, 2.0f, 6.0f), 3.0f);
  core::GaussianSource none;
  // With no samples to sum the value is 0, not a NaN.
  none.initGaussianSource(1, 0);
  EXPECT_EQ(none.gaussianValue(), 0.0f);
}
