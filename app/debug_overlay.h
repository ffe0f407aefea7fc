#pragma once
// The debug statistics overlay's drawer: the eleven pages over the renderer,
// the world and the units. core measures; this draws.
#include <cstdint>
#include <cstdio>

#include "core/debug_stats.h"
#include "render/light_set.h"

namespace units {
class Unit;
}
namespace world {
struct Room;
class DungeonInstance;
}  // namespace world

namespace app {

inline constexpr uint32_t kOverlayTextSize = 1024;

// The shared line layout: font 3, left alignment, green or red, no shadow,
// each line one half font-3 cell below the last, one text buffer for all.
class OverlayLines {
 public:
  OverlayLines(int32_t width, int32_t lineHeight, std::FILE* trace, uint32_t frame);

  int32_t top = 5;
  const int32_t width;
  const int32_t lineHeight;
  char16_t text[kOverlayTextSize] = {};

  // Formats into the shared buffer and draws it at (left, top) on this line.
  void put(int32_t left, bool red, const char16_t* format, ...);
  // Draws the buffer as it stands (after a caller appended a name).
  void putBuffer(int32_t left, bool red);
  void next() { top += lineHeight; }
  // put at left 10, then next.
  void line(bool red, const char16_t* format, ...);
  // Appends to the buffer, cut at its size.
  void append(const char16_t* more);

 private:
  std::FILE* trace_;
  uint32_t frame_;
};

class DebugOverlay final : public core::DebugOverlayDrawer {
 public:
  DebugOverlay() = default;
  ~DebugOverlay() override;

  bool overlaySuppressed() override;
  void beginOverlay(core::DebugStats& stats) override;
  void drawPage(int32_t page, const core::DebugStats& stats) override;
  void endOverlay(core::DebugStats& stats) override;

  render::LightSet lightSet;  // stays empty: the overlay draws unlit by it

 private:
  std::FILE* trace_ = nullptr;
  bool traceOpened_ = false;
};

DebugOverlay& debugOverlay();

// The pages; 1 and 2 leave lines.top at the line after their last.
void drawFpsLine(OverlayLines& lines, const core::DebugStats& stats);
void drawBasicStatsScreen(OverlayLines& lines, const core::DebugStats& stats);
void drawBasicStatsAndViewScreen(OverlayLines& lines, const core::DebugStats& stats);
void drawFrameTimingScreen(OverlayLines& lines, const core::DebugStats& stats);
void drawPhysicsStatsScreen(OverlayLines& lines, const core::DebugStats& stats);
void drawUnitStatsScreen(OverlayLines& lines, const core::DebugStats& stats);
void drawCharacterStatsScreen(OverlayLines& lines, const core::DebugStats& stats);
void drawRoomStatsScreen(OverlayLines& lines, const core::DebugStats& stats);
void drawMonsterCountScreen(OverlayLines& lines, const core::DebugStats& stats);
void drawGameTimeScreen(OverlayLines& lines, const core::DebugStats& stats);
void drawDestroyedUnitsScreen(OverlayLines& lines, const core::DebugStats& stats);

// The overlay's reads of the game client.
const char16_t* pausedWord();
// The unit the id names: below the table's count and a filled slot.
units::Unit* overlayUnit(int32_t id);
// The unit's name, at most 255 characters.
void overlayUnitName(const units::Unit* unit, char16_t* out, uint32_t size);

}  // namespace app
