/*
 * Draws pseudo-random numbers from ten separate generator records and shapes them into integers,
 * picks, points, colours and directions. The shaping methods of RandomChannels get their numbers
 * through randomUniform, which advances the named channel and overwrites its lastValue, so one
 * draw more or less in a method shifts what later callers of that channel receive. GaussianSource
 * instead sums draws of a private channel and needs initGaussianSource first.
 */
#include "core/random_channels.h"

#include <bit>
#include <cmath>

#include "core/log.h"

namespace core {

namespace {

// Near-zero test shared with the vector helpers (the smallest float step above 1).
constexpr float kTolerance = 1.1920929e-7f;

constexpr uint32_t kReseedMessage = 39;

// A float far outside the integer range would make the conversion undefined;
// the range ends bound the result instead.
int64_t truncatedOffset(float value, int64_t span) {
  // Adding 0.5 before truncation rounds a positive span to the nearest offset: value 0.26 with
  // span 10 gives 3.1, so 3. The two end offsets each get half the share of an inner one.
  const double scaled = static_cast<double>(value * static_cast<float>(span) + 0.5f);
  const double low = span < 0 ? static_cast<double>(span) : 0.0;
  const double high = span < 0 ? 0.0 : static_cast<double>(span);
  if (scaled <= low) return static_cast<int64_t>(low);
  if (scaled >= high) return static_cast<int64_t>(high);
  return static_cast<int64_t>(scaled);
}

}  // namespace

const char16_t* randomChannelName(uint32_t channel) {
  static const char16_t* const names[kRandomChannelCount] = {u"Combat",   u"Unit",  u"Terrain", u"Script", u"Items",
                                                             u"Graphics", u"Sound", u"Weather", u"Quests", u"World"};
  return channel < kRandomChannelCount ? names[channel] : u"UNKNOWN";
}

void unitVectorOrFallback(float x, float y, float z, float out[3]) {
  const float length = std::sqrt(x * x + y * y + z * z);
  // Never divide by a zero length: that would hand NaNs to the caller.
  if (!(length >= kTolerance)) {
    out[0] = 1.0f;
    out[1] = 0.0f;
    out[2] = 0.0f;
    return;
  }
  out[0] = x / length;
  out[1] = y / length;
  out[2] = z / length;
}

void seedRandomChannel(RandomChannel& c, uint32_t seed, uint8_t noRepeat, int32_t pickRange) {
  c.seed = seed;
  c.state = seed;
  c.drawCount = 0;
  c.lastValue = 0.0f;
  c.seeded = 1;
  c.noRepeat = noRepeat;
  c.pickRange = (noRepeat && pickRange < 2) ? 2 : pickRange;
}

// The first call for a channel wins: once it is seeded, later calls write their log line but keep
// the running sequence until the channel is cleared.
void RandomChannels::initRandomChannel(uint32_t channel, uint32_t seed, uint8_t noRepeat, int32_t pickRange) {
  Log& log = gLog();
  log.selectLog(0);
  log.logWrite(u"Random channel '%s' seed(%ld) initialized", randomChannelName(channel), seed);
  if (channel >= kRandomChannelCount) return;
  RandomChannel& c = channels_[channel];
  if (!c.seeded) seedRandomChannel(c, seed, noRepeat, pickRange);
}

// Keeps noRepeat and pickRange; a channel not yet seeded is left alone, because those settings
// come from initRandomChannel.
void RandomChannels::reinitRandomChannel(uint32_t channel, uint32_t seed) {
  Log& log = gLog();
  log.selectLog(0);
  log.logWrite(u"Random channel '%s' seed(%ld) RE-initialized", randomChannelName(channel), seed);
  if (channel >= kRandomChannelCount) return;
  RandomChannel& c = channels_[channel];
  if (!c.seeded) return;
  c.seed = seed;
  c.state = seed;
  c.drawCount = 0;
  c.lastValue = 0.0f;
}

// Rewinds to the stored seed, so the same series of uniform draws comes out again. The pick
// history in lastPicks stays as it is.
void RandomChannels::restartRandomChannel(uint32_t channel) {
  if (channel >= kRandomChannelCount) return;
  RandomChannel& c = channels_[channel];
  c.state = c.seed;
  c.drawCount = 0;
  c.lastValue = 0.0f;
}

void RandomChannels::clearRandomChannels() {
  for (RandomChannel& c : channels_) c = RandomChannel{};
}

void RandomChannels::clearRandomChannel(uint32_t channel) {
  if (channel < kRandomChannelCount) channels_[channel] = RandomChannel{};
}

uint32_t RandomChannels::randomChannelSeed(uint32_t channel) const {
  return channel < kRandomChannelCount ? channels_[channel].seed : 0;
}

uint32_t RandomChannels::randomChannelState(uint32_t channel) const {
  return channel < kRandomChannelCount ? channels_[channel].state : 0;
}

void RandomChannels::setRandomChannelState(uint32_t channel, uint32_t state) {
  if (channel < kRandomChannelCount) channels_[channel].state = state;
}

const RandomChannel* RandomChannels::channelRecord(uint32_t channel) const {
  return channel < kRandomChannelCount ? &channels_[channel] : nullptr;
}

// Equal bounds return without a draw. Otherwise both ends can come up, and the 64-bit span keeps
// hi - lo from overflowing when the bounds lie far apart.
int32_t RandomChannels::randomInt(uint32_t channel, int32_t lo, int32_t hi) {
  if (lo == hi) return lo;
  const float value = randomUniform(channel);
  const int64_t span = static_cast<int64_t>(hi) - lo;
  return static_cast<int32_t>(lo + truncatedOffset(value, span));
}

uint32_t RandomChannels::randomUnsigned(uint32_t channel, uint32_t lo, uint32_t hi) {
  if (lo == hi) return lo;
  const float value = randomUniform(channel);
  const uint32_t span = hi - lo;  // unsigned: a hi below lo wraps to a large span
  return lo + static_cast<uint32_t>(truncatedOffset(value, span));
}

uint32_t RandomChannels::randomWeightedIndex(uint32_t channel, uint32_t count, const float* weights) {
  const float value = randomUniform(channel);
  if (count == 0) return 0;
  if (!weights) {
    // A value of exactly 1 would name the index one past the end.
    const uint32_t index = static_cast<uint32_t>(static_cast<float>(count) * value);
    return index < count ? index : count - 1;
  }
  float sum = 0.0f;
  for (uint32_t i = 0; i < count; ++i) {
    sum += weights[i];
    if (sum > value) return i;
  }
  return 0;
}

float RandomChannels::randomDistinct(uint32_t channel, float spacing) {
  if (channel >= kRandomChannelCount) return 0.0f;
  // Read before the loop, because each draw overwrites lastValue.
  const float previous = channels_[channel].lastValue;
  for (int i = 0; i < 10; ++i) {
    const float value = randomUniform(channel);
    float distance = std::fabs(value - previous);
    // Distance runs round a circle where 0 and 1 meet: 0.95 and 0.05 are 0.1 apart. It cannot
    // exceed 0.5, so a spacing that large uses up the ten tries and returns 0.
    if (distance > 0.5f) distance = 1.0f - distance;
    if (distance > spacing) return value;
  }
  return 0.0f;
}

float RandomChannels::randomSkewed(uint32_t channel) {
  float sum = 0.0f;
  for (int i = 0; i < 4; ++i) sum += randomUniform(channel);
  const float s = sum / 4.0f;
  // The mean of four draws gathers around 0.5, which maps to 0; the cube stretches the upper side,
  // so results run from about -1 up to 7.
  return 8.0f * s * s * s - 1.0f;
}

int32_t RandomChannels::randomNoRepeat(uint32_t channel) {
  if (channel >= kRandomChannelCount) return 0;
  RandomChannel& c = channels_[channel];
  int32_t result;
  // Below 2 there is no second value to move to: those ranges alternate too.
  if (c.pickRange <= 2) {
    result = c.lastPicks[0] == 0 ? 1 : 0;
  } else {
    // Bounded: a stuck generator (a seed equal to the mask) repeats forever.
    int tries = 0;
    // randomInt includes both ends, so a pickRange of 3 offers 0 to 3. A pick equal to either of
    // the last two is drawn again, which makes the number of draws vary.
    do {
      result = randomInt(channel, 0, c.pickRange);
    } while ((result == c.lastPicks[0] || result == c.lastPicks[1]) && ++tries < 1000);
  }
  c.lastPicks[1] = c.lastPicks[0];
  c.lastPicks[0] = result;
  return result;
}

void RandomChannels::randomPointInBox(uint32_t channel, float out[3], const float box[6], bool relative) {
  for (int i = 0; i < 3; ++i) out[i] = box[i] + randomUniform(channel) * (box[i + 3] - box[i]);
  if (relative) {
    for (int i = 0; i < 3; ++i) out[i] -= box[i];
  }
}

void RandomChannels::randomColourTint(uint32_t channel, float spread, float out[4]) {
  for (int i = 0; i < 3; ++i) {
    float sum = 0.0f;
    for (int j = 0; j < 3; ++j) sum += randomUniform(channel);
    const float mean = sum / 3.0f;
    // Spans 1 - spread to 1 + spread before clamping. With spread 0.4, a mean of 0.25 gives 0.8,
    // while 0.75 gives 1.2 and is cut to 1.
    out[i] = 1.0f + spread * 2.0f * (mean - 0.5f);
  }
  out[3] = 1.0f;
  for (int i = 0; i < 4; ++i) {
    if (out[i] > 1.0f) out[i] = 1.0f;
    if (out[i] < 0.0f) out[i] = 0.0f;
  }
}

void RandomChannels::randomDirectionXZ(float out[3], uint32_t channel) {
  float x = 0.0f, z = 0.0f;
  // Points outside the unit circle are rejected, since keeping the square's corners would favour
  // diagonal directions. After ten misses the last point is used as it is.
  for (int i = 0; i < 10; ++i) {
    x = randomFloat(channel, -1.0f, 1.0f);
    z = randomFloat(channel, -1.0f, 1.0f);
    if (x * x + z * z < 1.0f) break;
  }
  unitVectorOrFallback(x, 0.0f, z, out);
}

void RandomChannels::randomDirection(float out[3], uint32_t channel) {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  for (int i = 0; i < 10; ++i) {
    x = randomFloat(channel, -1.0f, 1.0f);
    y = randomFloat(channel, -1.0f, 1.0f);
    z = randomFloat(channel, -1.0f, 1.0f);
    if (x * x + y * y + z * z < 1.0f) break;
  }
  unitVectorOrFallback(x, y, z, out);
}

void RandomChannels::broadcastRandomChannels(const ReseedSender& send) const {
  if (!send) return;
  static const uint32_t replayed[] = {kRandomCombat, kRandomUnit,    kRandomTerrain, kRandomScript,
                                      kRandomItems,  kRandomWeather, kRandomQuests};
  for (uint32_t channel : replayed) {
    const RandomChannel& c = channels_[channel];
    send(kReseedMessage, channel, c.drawCount, std::bit_cast<uint32_t>(c.lastValue));
  }
}

RandomChannels& gRandomChannels() {
  static RandomChannels channels;
  return channels;
}

void GaussianSource::initGaussianSource(uint32_t value, int32_t sampleCount) {
  ready_ = 1;
  value_ = value;
  sampleCount_ = sampleCount;
  seedRandomChannel(channel_, static_cast<uint32_t>(sampleCount), 0, 0);
  // Without samples there is nothing to scale (and no square root of a negative count).
  offset_ = sampleCount > 0 ? std::sqrt(3.0f * static_cast<float>(sampleCount)) : 0.0f;
  // A sum of n uniform draws has mean n / 2 and variance n / 12; multiplying by sqrt(12 / n) and
  // subtracting sqrt(3n) brings it to mean 0 and deviation 1. For 12 samples the scale is 1 and
  // the offset 6.
  scale_ = sampleCount > 0 ? 2.0f * offset_ / static_cast<float>(sampleCount) : 0.0f;
}

float GaussianSource::gaussianValue() {
  float sum = 0.0f;
  for (int32_t i = 0; i < sampleCount_; ++i) sum += drawRandomChannel(channel_);
  return sum * scale_ - offset_;
}

// A random walk starting at 0. Each step is divided by count - 1; with a count of 1 the loop does
// not run, so that zero divisor is not used.
void GaussianSource::gaussianWalk(float* out, uint32_t count) {
  if (!out || count == 0) return;
  out[0] = 0.0f;
  const float steps = static_cast<float>(count - 1);
  for (uint32_t i = 1; i < count; ++i) out[i] = out[i - 1] + gaussianValue() / steps;
}

float GaussianSource::gaussianScaled(float a, float b, float c, float d) {
  return gaussianValue() * a + (b + c + d) / 3.0f;
}

}  // namespace core
