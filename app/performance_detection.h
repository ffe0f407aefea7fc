#pragma once
// First-start performance detection: measures the machine and chooses the
// dungeon and texture quality, the dynamic lights and the display mode.
#include <cstddef>
#include <cstdint>

#include "platform/window/window_types.h"

namespace app {

// Detects the performance settings unless PerfInitialized holds 2.
void detectPerformanceSettings();

// Sets *software to whether the configured adapter's hardware device runs
// vertex shaders below 1.1; leaves it when Direct3D 9 cannot be reached.
void probeVertexShaderSupport(bool* software);

// The working window's procedure: centres it over its parent on WM_INITDIALOG.
intptr_t centreDialogProc(platform::WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Dispatches every message waiting in the queue.
void pumpWaitingMessages();

struct PerformancePreset {
  int32_t terrainQuality = 0;
  int32_t textureQuality = 0;
  int32_t lightCount = 0;
  int32_t width = 0, height = 0, bitsPerPixel = 0;
  const char16_t* dungeonText = u"";
  const char16_t* textureText = u"";
  const char16_t* lightsText = u"";
};

// The row for the video memory in whole megabytes, with software shaders
// taking the dungeon and lights down to the lowest.
PerformancePreset choosePerformancePreset(uint32_t videoMegabytes, bool softwareShaders);

// The report shown to the user (at most size - 1 units).
void formatPerformanceReport(char16_t* out, size_t size, const PerformancePreset& preset, uint32_t cpuMhz,
                             uint32_t memoryMegabytes, uint32_t videoMegabytes, bool softwareShaders);

}  // namespace app
