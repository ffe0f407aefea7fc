#pragma once
// State of the debug statistics overlay and its frame-rate measure. The
// pages read render, world and units, so core only measures: a drawer that
// the program installs draws the page.
#include <cstdint>

namespace core {

inline constexpr int32_t kDebugTimingCount = 51;
inline constexpr int32_t kDebugPageCount = 11;

struct DebugTiming {
  uint64_t start = 0;
  uint64_t last = 0;
  uint64_t total = 0;  // the category's ticks this frame
};

struct DebugStats {
  int32_t page = 0;  // 0 none, 1 to 11 the page drawn
  int32_t savedCullMode = 0;
  float fps = 0.0f;
  uint32_t frameCount = 0;
  float vertexRate = 0.0f;
  int32_t vertexBufferCount = 0;
  int32_t indexBufferCount = 0;
  int32_t vertexCount = 0;
  int32_t indexCount = 0;
  uint8_t drawCallWarning = 0;
  uint8_t drawVertexWarning = 0;
  uint8_t tooFewPixelLights = 0;
  uint8_t tooManyPixelLights = 0;
  uint8_t tooManyVertexLights = 0;
  uint32_t drawCalls = 0;
  uint32_t drawVertices = 0;
  uint32_t roomsDiscarded = 0;
  uint32_t roomsReloaded = 0;
  uint64_t ticksPerSecond = 1;
  DebugTiming timings[kDebugTimingCount];
  uint64_t previousTick = 0;
  uint64_t currentTick = 0;
};

DebugStats& gDebugStats();

// The category's label as the pages print it; "" for 46 to 50 and outside.
const char16_t* debugTimingLabel(int32_t category);
// The category's total this frame in milliseconds.
double debugTimingMs(const DebugStats& stats, int32_t category);

// What draws the pages; the program installs it, tests install their own.
class DebugOverlayDrawer {
 public:
  virtual ~DebugOverlayDrawer() = default;
  // A screenshot is pending and noscreenshotclutter is set: nothing is
  // counted or drawn this frame.
  virtual bool overlaySuppressed() = 0;
  // The overlay's lighting and cull mode; endOverlay puts them back.
  virtual void beginOverlay(DebugStats& stats) = 0;
  // Page 1 to 11; never called for another number.
  virtual void drawPage(int32_t page, const DebugStats& stats) = 0;
  virtual void endOverlay(DebugStats& stats) = 0;
};

// Null removes the drawer; the measure goes on without one.
void installDebugOverlayDrawer(DebugOverlayDrawer* drawer);
DebugOverlayDrawer* debugOverlayDrawer();

// The overlay's per-frame step, after the interface and the cursor are drawn.
bool drawDebugScreen();

// The time-stamp counter's rate, measured against the performance counter
// over a short sleep: the processor's nominal clock differs from the
// counter's rate under frequency scaling. 0 when the measure fails.
uint64_t measureTimeStampRate();

}  // namespace core
