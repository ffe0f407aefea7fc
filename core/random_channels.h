#pragma once
// Ten independent named generators. Every random draw of the game names one,
// so one kind of randomness (terrain, loot, combat) can be replayed or
// rewound without disturbing the others.
#include <cstdint>
#include <functional>

namespace core {

enum RandomChannelId : uint32_t {
  kRandomCombat = 0,
  kRandomUnit = 1,
  kRandomTerrain = 2,
  kRandomScript = 3,
  kRandomItems = 4,
  kRandomGraphics = 5,
  kRandomSound = 6,
  kRandomWeather = 7,
  kRandomQuests = 8,
  kRandomWorld = 9,
};
inline constexpr uint32_t kRandomChannelCount = 10;

// The generator's constants: minimal standard multiplier and modulus, the
// state mask, and the scale from state to value (2^-31 as a float).
inline constexpr int32_t kRandomMultiplier = 16807;
inline constexpr int32_t kRandomModulus = 2147483647;
inline constexpr int32_t kRandomQuotient = 127773;  // modulus / multiplier
inline constexpr int32_t kRandomRemainder = 2836;   // modulus % multiplier
inline constexpr uint32_t kRandomMask = 123459876;
inline constexpr float kRandomScale = 4.656613e-10f;

// "Combat" ... "World"; "UNKNOWN" for any other number.
const char16_t* randomChannelName(uint32_t channel);

struct RandomChannel {
  uint32_t seed = 0;
  uint32_t state = 0;  // kept xor-ed with the mask between draws
  uint32_t drawCount = 0;
  float lastValue = 0.0f;
  uint8_t seeded = 0;
  uint8_t noRepeat = 0;
  int32_t pickRange = 0;
  int32_t lastPicks[2] = {0, 0};
};

// One generator step: the next value in [2^-31, 1], both ends included.
inline float drawRandomChannel(RandomChannel& c) {
  int32_t s = static_cast<int32_t>(c.state ^ kRandomMask);
  // Schrage's method: 16807 * s mod (2^31 - 1) without a 32-bit overflow.
  const int32_t k = s / kRandomQuotient;
  s = kRandomMultiplier * (s - k * kRandomQuotient) - kRandomRemainder * k;
  if (s < 0) s += kRandomModulus;
  const float value = static_cast<float>(s) * kRandomScale;
  c.lastValue = value;
  c.state = static_cast<uint32_t>(s) ^ kRandomMask;
  ++c.drawCount;
  return value;
}

// Stores seed and state, clears the counters, sets `seeded`; a set noRepeat
// raises a pick range below 2 to 2.
void seedRandomChannel(RandomChannel& c, uint32_t seed, uint8_t noRepeat, int32_t pickRange);

// (x, y, z) scaled to length 1; (1, 0, 0) when it is too short to scale.
void unitVectorOrFallback(float x, float y, float z, float out[3]);

// The reseed message of the client/server layer: type, channel, draw count
// and the bits of the last value.
using ReseedSender = std::function<void(uint32_t type, uint32_t channel, uint32_t drawCount, uint32_t lastValueBits)>;

// Channel numbers of 10 or more select nothing: operations on them change
// nothing and draws give 0 (or their fallback).
class RandomChannels {
 public:
  RandomChannels() = default;

  void initRandomChannel(uint32_t channel, uint32_t seed, uint8_t noRepeat, int32_t pickRange);
  void reinitRandomChannel(uint32_t channel, uint32_t seed);
  void restartRandomChannel(uint32_t channel);
  void clearRandomChannels();
  void clearRandomChannel(uint32_t channel);

  uint32_t randomChannelSeed(uint32_t channel) const;
  uint32_t randomChannelState(uint32_t channel) const;
  void setRandomChannelState(uint32_t channel, uint32_t state);
  const RandomChannel* channelRecord(uint32_t channel) const;

  float randomUniform(uint32_t channel) {
    return channel < kRandomChannelCount ? drawRandomChannel(channels_[channel]) : 0.0f;
  }
  int32_t randomInt(uint32_t channel, int32_t lo, int32_t hi);
  uint32_t randomUnsigned(uint32_t channel, uint32_t lo, uint32_t hi);
  float randomFloat(uint32_t channel, float lo, float hi) { return lo + randomUniform(channel) * (hi - lo); }
  // items[randomUnsigned(0, count - 1)]; a default value for an empty array, without a draw.
  template <class T>
  T randomPick(uint32_t channel, const T* items, uint32_t count) {
    if (count == 0 || !items) return T{};
    return items[randomUnsigned(channel, 0, count - 1)];
  }
  int32_t randomChoice(uint32_t channel, int32_t a, int32_t b, float p) { return randomUniform(channel) < p ? a : b; }
  float randomFloatChoice(uint32_t channel, float a, float b, float p) { return randomUniform(channel) < p ? a : b; }
  uint32_t randomWeightedIndex(uint32_t channel, uint32_t count, const float* weights);
  float randomDistinct(uint32_t channel, float spacing);
  float randomSkewed(uint32_t channel);
  int32_t randomNoRepeat(uint32_t channel);

  // box: min x, y, z, max x, y, z. With relative set the point is measured
  // from the box's minimum corner.
  void randomPointInBox(uint32_t channel, float out[3], const float box[6], bool relative);
  // rgba, each of r, g, b around 1 by spread, alpha 1, clamped to [0, 1].
  void randomColourTint(uint32_t channel, float spread, float out[4]);
  // Unit vectors; a degenerate draw gives (1, 0, 0).
  void randomDirectionXZ(float out[3], uint32_t channel);
  void randomDirection(float out[3], uint32_t channel);

  // Message 39 for the channels the other side replays.
  void broadcastRandomChannels(const ReseedSender& send) const;

 private:
  RandomChannel channels_[kRandomChannelCount] = {};
};

RandomChannels& gRandomChannels();

// Normally distributed values from a sum of uniform draws of its own channel.
class GaussianSource {
 public:
  void initGaussianSource(uint32_t value, int32_t sampleCount);
  float gaussianValue();
  void gaussianWalk(float* out, uint32_t count);
  float gaussianScaled(float a, float b, float c, float d);

  bool ready() const { return ready_ != 0; }
  float offset() const { return offset_; }
  float scale() const { return scale_; }
  const RandomChannel& channel() const { return channel_; }

 private:
  uint8_t ready_ = 0;
  uint32_t value_ = 0;
  int32_t sampleCount_ = 4;
  float largestState_ = 2147483647.0f;
  float offset_ = 0.0f;
  float scale_ = 0.0f;
  RandomChannel channel_;
};

}  // namespace core
