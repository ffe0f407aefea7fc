/*
 * Draws the debug statistics pages as text over the frame and copies the lines to an optional
 * trace file. beginOverlay must come before endOverlay, because the scene's cull mode travels
 * between them in the stats. drawPage makes one OverlayLines for the page and passes it to the
 * page's function. All lines share that object's text buffer, so each text has to be drawn before
 * the next one is formatted.
 */
#include "app/debug_overlay.h"

#include <cstdarg>

#include "app/game_client.h"
#include "core/config_table.h"
#include "core/format_string.h"
#include "platform/system/environment_hooks.h"
#include "platform/system/utf8.h"
#include "render/device_stats.h"
#include "render/font_cache.h"
#include "render/renderer_base.h"
#include "units/unit.h"
#include "units/unit_operations.h"
#include "units/unit_table.h"

namespace app {

namespace {

constexpr float kGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float kShadowBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// Writes frame, left, top, colour and text, as in "120 10 5 green FPS:  60.000 Running". A null
// text is written as an empty one.
void writeTraceLine(std::FILE* trace, uint32_t frame, int32_t left, int32_t top, bool red, const char16_t* text) {
  if (!trace) return;
  const std::string utf8 = platform::utf16ToUtf8(text ? text : u"");
  std::fprintf(trace, "%u %d %d %s %s\n", frame, left, top, red ? "red" : "green", utf8.c_str());
}

void drawOverlayText(std::FILE* trace, uint32_t frame, int32_t left, int32_t top, int32_t width, int32_t h, bool red,
                     const char16_t* text) {
  // The width is the overlay's right edge, not the length of the text: at left 210 and width 1280
  // the box has 1070 left.
  const render::TextRect rect{left, top, width, top + h};
  render::gFontCache().drawText(rect, 1, render::kStatsFont, text, red ? kRed : kGreen, false, kShadowBlue);
  writeTraceLine(trace, frame, left, top, red, text);
}

// The adapter lines the renderer draws reach the trace too.
std::FILE* gAdapterTrace = nullptr;
// The observer's signature has no room for context, so the current page's trace and frame are kept
// in globals.
uint32_t gAdapterFrame = 0;
void traceAdapterLine(const render::TextRect& rect, const char16_t* text) {
  writeTraceLine(gAdapterTrace, gAdapterFrame, rect.left, rect.top, false, text);
}

}  // namespace

OverlayLines::OverlayLines(int32_t width, int32_t lineHeight, std::FILE* trace, uint32_t frame)
    : width(width), lineHeight(lineHeight), trace_(trace), frame_(frame) {}

// Leaves top alone, so several columns can share a row until next is called.
void OverlayLines::put(int32_t left, bool red, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  core::formatStringV(text, kOverlayTextSize, format, args);
  va_end(args);
  putBuffer(left, red);
}

void OverlayLines::putBuffer(int32_t left, bool red) {
  drawOverlayText(trace_, frame_, left, top, width, lineHeight, red, text);
}

void OverlayLines::line(bool red, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  core::formatStringV(text, kOverlayTextSize, format, args);
  va_end(args);
  putBuffer(10, red);
  next();
}

void OverlayLines::append(const char16_t* more) {
  size_t n = 0;
  while (n < kOverlayTextSize - 1 && text[n]) ++n;
  // The last element is kept for the terminator: at 1023 characters the rest is dropped. A null
  // addition changes nothing.
  for (; more && *more && n < kOverlayTextSize - 1; ++more) text[n++] = *more;
  text[n] = 0;
}

DebugOverlay::~DebugOverlay() {
  if (trace_) std::fclose(trace_);
}

bool DebugOverlay::overlaySuppressed() {
  return render::gRenderer && render::gRenderer->screenshotRequested &&
         core::gConfig().getConfigInt(cfg::kNoscreenshotclutter) != 0;
}

void DebugOverlay::beginOverlay(core::DebugStats& stats) {
  render::RendererBase* r = render::gRenderer;
  if (!r) return;
  r->setSceneLighting(&lightSet, kBlack, kWhite, kWhite, kWhite);
  // Kept in the stats so that the pages can still show the scene's mode while the overlay draws
  // with mode 0.
  stats.savedCullMode = r->cullMode;
  r->setCullMode(0);
}

void DebugOverlay::drawPage(int32_t page, const core::DebugStats& stats) {
  if (!traceOpened_) {
    // The file is emptied when the first frame draws, then appended to.
    traceOpened_ = true;
    const std::string path = platform::environmentHook(platform::EnvironmentHook::OverlayTrace);
    // An empty path or a failed open leaves trace_ null for good, as traceOpened_ is already set;
    // the pages then draw without a trace.
    if (!path.empty()) trace_ = std::fopen(path.c_str(), "w");
  }
  const int32_t h = render::gFontCache().slots[render::kStatsFont].metrics.height >> 1;
  OverlayLines lines(core::gConfig().getConfigInt(cfg::kWidth), h, trace_, stats.frameCount);
  gAdapterTrace = trace_;
  gAdapterFrame = stats.frameCount;
  render::setStatsTextObserver(trace_ ? &traceAdapterLine : nullptr);
  switch (page) {
    case 1: drawFpsLine(lines, stats); break;
    case 2: drawBasicStatsScreen(lines, stats); break;
    case 3: drawBasicStatsAndViewScreen(lines, stats); break;
    case 4: drawFrameTimingScreen(lines, stats); break;
    case 5: drawPhysicsStatsScreen(lines, stats); break;
    case 6: drawUnitStatsScreen(lines, stats); break;
    case 7: drawCharacterStatsScreen(lines, stats); break;
    case 8: drawRoomStatsScreen(lines, stats); break;
    case 9: drawMonsterCountScreen(lines, stats); break;
    case 10: drawGameTimeScreen(lines, stats); break;
    case 11: drawDestroyedUnitsScreen(lines, stats); break;
    default: break;
  }
  // Detached again, so stats text drawn outside a page does not reach the trace.
  render::setStatsTextObserver(nullptr);
  // Flushed after each page, so the trace is complete up to here even if the process ends
  // abruptly.
  if (trace_) std::fflush(trace_);
}

void DebugOverlay::endOverlay(core::DebugStats& stats) {
  render::RendererBase* r = render::gRenderer;
  if (!r) return;
  r->setCullMode(stats.savedCullMode);
  r->setSceneLighting(nullptr, kWhite, kWhite, kWhite, kWhite);
}

DebugOverlay& debugOverlay() {
  static DebugOverlay overlay;
  return overlay;
}

// Without a client the word is "Running".
const char16_t* pausedWord() { return gGameClient && gGameClient->paused ? u"PAUSED!" : u"Running"; }

units::Unit* overlayUnit(int32_t id) {
  if (id < 0 || static_cast<uint32_t>(id) >= units::gUnitTable().count()) return nullptr;
  return units::gUnitTable().unitAt(id);
}

void overlayUnitName(const units::Unit* unit, char16_t* out, uint32_t size) {
  if (size == 0) return;
  // Ended before the null test, so a missing unit gives an empty name and not the buffer's old
  // text.
  out[0] = 0;
  if (!unit) return;
  constexpr uint32_t kNameLimit = 256;  // 255 characters and the end
  units::itemName(unit, out, size < kNameLimit ? size : kNameLimit);
}

}  // namespace app
