/*
 * Measures frame and vertex rates from the time-stamp counter and hands the figures to an
 * installed drawer. drawDebugScreen is the per-frame step: it takes the ticks since its previous
 * call, lets the drawer show the chosen page, then zeroes the per-frame counters and timings, so
 * they must be gathered before it runs. The state is one shared DebugStats. Its rates depend on
 * ticksPerSecond, which is not set here; measureTimeStampRate yields a value for it.
 */
#include "core/debug_stats.h"

#include "core/call_trace.h"
#include "platform/system/system_layer.h"

namespace core {

namespace {

// Not owned: the drawer must be taken out before the object is destroyed.
DebugOverlayDrawer* gDrawer = nullptr;

// A label's position is its category number, so moving or dropping one shifts all that follow.
// "Events" stands at both 33 and 35.
constexpr const char16_t* kTimingLabels[46] = {
    u"Input",        u"Begin3D",        u"Dungeon",         u"PlayerCmds",       u"UnitRender",
    u"BuildNewRoom", u"RenderRoom",     u"RenderRmUnits",   u"BuildLights",      u"DrawUnlitRoom",
    u"LightPasses",  u"LightComposite", u"ShadowComposite", u"LoadMesh",         u"RenderMesh",
    u"SetVDecl",     u"RegenMesh",      u"SetupMaterial",   u"CurMat",           u"SChoose",
    u"SSetup",       u"DrawMesh",       u"CalcBoundBox",    u"UnitRenderAlpha",  u"UnitAI",
    u"UnitPhysics",  u"CollideEnvt",    u"UnitCollision",   u"DebugRender",      u"PostRender",
    u"UIRender",     u"DragRender",     u"End3D",           u"Events",           u"Triggers",
    u"Events",       u"SceneSystem",    u"ScaleScene",      u"MeasureLuminance", u"CalculateAdaptation",
    u"BrightPass",   u"StarSource",     u"BloomSource",     u"BloomRender",      u"StarRender",
    u"FinalPass"};

// The span the counter rate is measured over.
constexpr uint32_t kRateSpanMs = 10;

// Resets what is gathered anew each frame; the page, the buffer counts, the rates and the tick
// readings carry over.
void clearFrameFields(DebugStats& s) {
  s.drawCallWarning = 0;
  s.drawVertexWarning = 0;
  s.tooFewPixelLights = 0;
  s.tooManyPixelLights = 0;
  s.tooManyVertexLights = 0;
  s.drawCalls = 0;
  s.drawVertices = 0;
  s.roomsDiscarded = 0;
  s.roomsReloaded = 0;
  for (auto& t : s.timings) t = DebugTiming{};
}

}  // namespace

DebugStats& gDebugStats() {
  static DebugStats stats;
  return stats;
}

const char16_t* debugTimingLabel(int32_t category) {
  return category >= 0 && category < 46 ? kTimingLabels[category] : u"";
}

// At 3,000,000,000 ticks per second a total of 6,000,000 is 2 ms. An unknown category or a rate of
// zero gives 0.
double debugTimingMs(const DebugStats& stats, int32_t category) {
  if (category < 0 || category >= kDebugTimingCount || stats.ticksPerSecond == 0) return 0.0;
  return static_cast<double>(stats.timings[category].total) / static_cast<double>(stats.ticksPerSecond) * 1000.0;
}

void installDebugOverlayDrawer(DebugOverlayDrawer* drawer) { gDrawer = drawer; }
DebugOverlayDrawer* debugOverlayDrawer() { return gDrawer; }

bool drawDebugScreen() {
  recordCall("drawDebugScreen");  // the frame driver's order of steps
  DebugStats& s = gDebugStats();
  // Leaves before any state is touched: the counters go on gathering and previousTick stays, so
  // the next measured frame spans the suppressed ones too.
  if (gDrawer && gDrawer->overlaySuppressed()) return true;
  ++s.frameCount;
  s.currentTick = platform::sys().readTimeStampCounter();
  // Zero means there is no earlier reading, so the first call only stores one.
  if (s.previousTick > 0) {
    const uint64_t elapsed = s.currentTick - s.previousTick;
    // Two equal readings keep the last figures rather than dividing by zero.
    if (elapsed > 0) {
      // At 3,000,000,000 ticks per second, 50,000,000 elapsed ticks are 1/60 s: fps is 60, and
      // 20,000 vertices make a rate of 1,200,000 a second.
      const double seconds = static_cast<double>(elapsed) / static_cast<double>(s.ticksPerSecond);
      s.fps = static_cast<float>(static_cast<double>(s.ticksPerSecond) / static_cast<double>(elapsed));
      s.vertexRate = static_cast<float>(static_cast<double>(s.drawVertices) / seconds);
    }
  }
  s.previousTick = s.currentTick;
  if (gDrawer) {
    gDrawer->beginOverlay(s);
    // A page outside the range draws nothing, but the begin and end calls still run as a pair.
    if (s.page >= 1 && s.page <= kDebugPageCount) gDrawer->drawPage(s.page, s);
    gDrawer->endOverlay(s);
  }
  clearFrameFields(s);
  return true;
}

uint64_t measureTimeStampRate() {
  auto& sys = platform::sys();
  int64_t frequency = 0, c0 = 0, c1 = 0;
  if (!sys.queryPerformanceFrequency(&frequency) || frequency <= 0) return 0;
  if (!sys.queryPerformanceCounter(&c0)) return 0;
  const uint64_t t0 = sys.readTimeStampCounter();
  // The sleep may last longer than asked. Both counters are read on each side of it, so its exact
  // length does not matter.
  sys.sleep(kRateSpanMs);
  const uint64_t t1 = sys.readTimeStampCounter();
  // A counter that stood still or went back would give a zero divisor or a wrapped difference, so
  // the measure counts as failed.
  if (!sys.queryPerformanceCounter(&c1) || c1 <= c0 || t1 <= t0) return 0;
  const long double ticks = static_cast<long double>(t1 - t0);
  // 30,000,000 ticks while a 10,000,000 Hz counter moves 100,000 give 3,000,000,000 a second. The
  // product could overflow 64-bit integers; long double at most rounds it.
  return static_cast<uint64_t>(ticks * static_cast<long double>(frequency) / static_cast<long double>(c1 - c0));
}

}  // namespace core
