#pragma once
// The adapter and resource-manager lines of the debug overlay.
#include <cstdint>

#include "platform/d3d9/d3d9_types.h"
#include "render/font_cache.h"

namespace render {

// The resource manager's statistics of one resource type.
struct ResourceStats {
  int32_t thrashing = 0;
  uint32_t approxBytesDownloaded = 0;
  uint32_t numEvicts = 0;
  uint32_t numVidCreates = 0;
  uint32_t lastPri = 0;
  uint32_t numUsed = 0;
  uint32_t numUsedInVidMem = 0;
  uint32_t workingSet = 0;
  uint32_t workingSetBytes = 0;
  uint32_t totalManaged = 0;
  uint32_t totalBytes = 0;
};

constexpr uint32_t kAdapterLineSize = 1024;

// Line 0 the driver name, 1 the description, 2 the bus mode, transfer
// rate, aperture, video memory, GPU and SLI counts of the control panel's
// answers (-1 each where it gave none).
void formatAdapterLine(int line, const platform::d3d9::AdapterIdentifier& adapter, const int32_t nvInfo[6],
                       char16_t* out, uint32_t size);
void formatResourceStatsLine(int line, const char16_t* typeName, const ResourceStats& stats, char16_t* out,
                             uint32_t size);

// Three lines from rect down, lineHeight apart, in the overlay's font and
// colour; the result of the last text draw (1 drawn, 0 not).
int32_t drawResourceStats(const int32_t* rect, const char16_t* typeName, const ResourceStats& stats,
                          int32_t lineHeight);

// The overlay's text look: font 3 in green, no shadow (its colour blue).
inline constexpr int32_t kStatsFont = 3;
inline constexpr float kStatsColour[4] = {0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr float kStatsShadowColour[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// Told of every line drawResourceStats and formatAdapterStats draw (the
// overlay's trace); null for none.
using StatsTextObserver = void (*)(const TextRect& rect, const char16_t* text);
void setStatsTextObserver(StatsTextObserver observer);

}  // namespace render
