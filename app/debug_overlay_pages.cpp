// The overlay's frame pages: frame rate, basic statistics, the adapter,
// frame timings, monster counts, game time and destroyed units.
#include "app/debug_overlay.h"
#include "app/game_client.h"
#include "audio/sound_manager.h"
#include "core/config_table.h"
#include "flow/weather_clock.h"
#include "render/particle_pool.h"
#include "render/renderer_base.h"
#include "units/unit.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"

namespace app {

namespace {

int32_t configInt(uint32_t id) { return core::gConfig().getConfigInt(id); }

// A value outside the known modes prints "UFO", so an odd mode is visible on the page.
const char16_t* cullModeName(int32_t mode) {
  switch (mode) {
    case 0: return u"CCW";
    case 1: return u"CW";
    case 2: return u"none";
    default: return u"UFO";
  }
}

// Takes the configured value as it is, with the same "UFO" for unknown models.
const char16_t* lightingModelName(int32_t model) {
  switch (model) {
    case 0: return u"Diffuse";
    case 1: return u"Pixel";
    case 2: return u"HDR";
    case 3: return u"Debug";
    default: return u"UFO";
  }
}

// The overlay's lines hold their text only while the frame draws them.
const char16_t* describeCalendar() {
  // The next call overwrites this buffer. That is enough here, because the line formats the text
  // into its own buffer before it returns.
  static char16_t text[256];
  flow::describeCalendar(text, 256);
  return text;
}
const char16_t* describeSky() {
  // Separate from the calendar's buffer, so both texts can be held at the same time.
  static char16_t text[256];
  flow::describeSky(text, 256);
  return text;
}

// A share in percent, 0 when nothing was measured for the whole.
double percentOf(double part, double whole) { return whole == 0.0 ? 0.0 : part / whole * 100.0; }

}  // namespace

// Resets top to 5 and leaves it one line lower, which is where the game time and destroyed units
// pages go on.
void drawFpsLine(OverlayLines& lines, const core::DebugStats& stats) {
  lines.top = 5;
  lines.line(false, u"FPS:%8.3f %s", static_cast<double>(stats.fps), pausedWord());
}

// Also the upper part of pages 3, 4, 8 and 9, which add their lines from where it leaves top. The
// client, the renderer and the current dungeon may each be missing; their values then show as
// zeros or empty texts, and the rows keep their places.
void drawBasicStatsScreen(OverlayLines& lines, const core::DebugStats& stats) {
  const GameClient* client = gGameClient;
  render::RendererBase* r = render::gRenderer;
  lines.top = 5;

  // Turns red below 25 frames per second. The put at 210 shares this row, and the one call of next
  // moves down for both.
  lines.put(10, stats.fps < 25.0f, u"Basic stats FPS:%8.3f", static_cast<double>(stats.fps));
  // The client's times are scaled by 1000 for display: a frameDelta of 0.0166 prints as 16.60.
  lines.put(210, false, u"%s  Clip?%s  Time:%8.3f  LastElapsed:%6.2f/%6.2f  %s    %s", pausedWord(),
            configInt(cfg::kNoClipping) ? u"No" : u"Yes", client ? static_cast<double>(client->gameTime) : 0.0,
            client ? static_cast<double>(client->frameDelta) * 1000.0 : 0.0,
            client ? static_cast<double>(client->step) * 1000.0 : 0.0,
            configInt(cfg::kFixedTime) ? u"FIXED UPDATE" : u" ", configInt(cfg::kNoCulling) ? u"CULLING OFF" : u" ");
  lines.next();

  const flow::WeatherClock& clock = flow::gWeatherClock();
  lines.line(false, u"GAME TIME: %ld:%2.0f  WEATHER:%s  CHANGE:%2.2f", clock.hour, static_cast<double>(clock.minutes),
             u"CLEAR", static_cast<double>(clock.changeCountdown));

  // The cull mode comes from the stats and not from the renderer, because beginOverlay has already
  // set the renderer's own mode to 0, which would read "CCW" on every frame.
  lines.line(false, u"%s build.  AI:%s  VS:%s  PS:%s  D3D Mode:%s  LVM:%lu Culling:%s  Lighting:%s", u"Release",
             configInt(cfg::kNoAI) ? u"OFF" : u"ON", r ? r->vertexShaderMode : u"", r ? r->pixelShaderMode : u"",
             r ? r->runtimeKind : u"", r ? r->localVideoMemory : 0u, cullModeName(stats.savedCullMode),
             lightingModelName(configInt(cfg::kLightingModel)));

  // The vertex rate is shown in millions: 2500000 prints as 2.50.
  lines.put(10, false, u"Frames:%6.6lu  MVPS:%6.2f", stats.frameCount,
            static_cast<double>(stats.vertexRate) * 0.000001);
  // The stats carry the warnings for draw calls and vertices ready-made; this page sets no limits
  // of its own and just turns the number red.
  lines.put(240, stats.drawCallWarning != 0, u"DrawCalls:%6.6lu", stats.drawCalls);
  lines.put(390, stats.drawVertexWarning != 0, u"DrawVert:%6.6lu", stats.drawVertices);
  lines.put(540, false, u"VB:%6.6ld  Verts:%6.6ld  IB:%6.6ld  Indices:%6.6ld", stats.vertexBufferCount,
            stats.vertexCount, stats.indexBufferCount, stats.indexCount);
  lines.next();

  // glareModeName needs a renderer object, so without one the static lookup is asked for mode -1.
  lines.line(false, u"MaxShadowPasses:%ld   Glare:%s", configInt(cfg::kMaxShadowPasses),
             r ? r->glareModeName() : render::RendererBase::glareModeNameOf(-1));

  switch (configInt(cfg::kPostprocess)) {
    case 0: lines.line(false, u"Post Processing: Normal tone pass"); break;
    case 1: lines.line(false, u"Post Processing: No tone"); break;
    // An unknown value still takes up an empty line, which keeps the lines below in place.
    default: lines.line(false, u""); break;
  }

  lines.line(false, u"Sound buffers:%3.3lu Sound?(%s)  Music?(%s)", audio::gSoundManager().sounds.count,
             configInt(cfg::kNoSound) ? u"Disabled" : u"Enabled", configInt(cfg::kNoMusic) ? u"Disabled" : u"Enabled");

  const world::DungeonInstance* instance = world::gDungeonRegistry().current();
  const render::ParticlePool& pool = render::gParticlePool();
  // The pool counts its allocation in blocks of 1000 particles, so 3 blocks print as 003000, while
  // the free count is printed as it stands. The active units are those listed by the current
  // dungeon, 0 without one.
  lines.line(false, u"Units  total-world(%lu)  zoneActive(%lu)    AllocParticles:%6.6lu  AvailParticles:%6.6lu",
             units::gUnitTable().count(), instance ? static_cast<uint32_t>(instance->unitIds.size()) : 0u,
             pool.blockCount() * 1000u, pool.freeCount());

  lines.line(false, u"Rooms discarded:%lu  Rooms reloaded:%lu", stats.roomsDiscarded, stats.roomsReloaded);

  // The dungeon line needs a client, its player unit, a room, a zone index and a zone entry. If
  // one of them is missing the line is left out, so the page can end one line higher and pages
  // that build on it start there.
  const units::Unit* player = client ? client->localPlayerUnit() : nullptr;
  const world::Room* room = player ? world::roomAt(instance, player->spawn.roomIndex) : nullptr;
  // The test for -1 comes before the cast below, which would turn it into 4294967295.
  if (room && room->plan.zoneIndex != -1) {
    const world::DungeonDefinition* zone =
        core::ptrArrayAt(world::gDungeonRegistry().zones, static_cast<uint32_t>(room->plan.zoneIndex));
    if (zone) {
      // Red as soon as the count of reloaded rooms is not 0.
      lines.line(stats.roomsReloaded != 0, u"Dungeon:%s  Room:%s", zone->name.c_str(),
                 world::roomDefinitionName(*room).c_str());
    }
  }
}

void drawBasicStatsAndViewScreen(OverlayLines& lines, const core::DebugStats& stats) {
  drawBasicStatsScreen(lines, stats);
  if (render::RendererBase* r = render::gRenderer) {
    // The renderer draws the adapter lines itself and gets a plain rectangle, starting at the
    // first free line. Its text reaches the trace through the observer that drawPage has set.
    // lines.top is not moved afterwards, so a line added below would land on the adapter's text.
    const int32_t rect[4] = {10, lines.top, lines.width, lines.top + lines.lineHeight};
    r->formatAdapterStats(rect, lines.lineHeight);
  }
}

// Prints one row for each timing category except 3 and 24 to 27, which the physics page shows.
void drawFrameTimingScreen(OverlayLines& lines, const core::DebugStats& stats) {
  drawBasicStatsScreen(lines, stats);
  auto ms = [&](int32_t category) { return core::debugTimingMs(stats, category); };
  struct Row {
    const char16_t* format;
    int32_t category;
  };
  // The loop passes a single double, so each format must hold exactly one %f. The leading blanks
  // show which row a timing is nested under.
  static constexpr Row kBefore[] = {
      {u"Input: %8.4f ms", 0},
      {u"Begin3D: %8.4f ms", 1},
      {u"Dungeon: %8.4f ms", 2},
      {u"UnitRender: %8.4f ms", 4},
      {u"     BuildNewRoom: %8.4f ms", 5},
      {u"     RenderRoom: %8.4f ms", 6},
      {u"     RenderRmUnits: %8.4f ms", 7},
      {u"     BuildLights: %8.4f ms", 8},
      {u"     DrawUnlitRoom: %8.4f ms", 9},
      {u"     LightPasses: %8.4f ms", 10},
      {u"     LightComposite: %8.4f ms", 11},
      {u"     ShadowComposite: %8.4f ms", 12},
      {u"     LoadMesh: %8.4f ms", 13},
      {u"     RenderMesh: %8.4f ms", 14},
      {u"        SetVDecl: %8.4f ms", 15},
      {u"        RegenMesh: %8.4f ms", 16},
  };
  for (const Row& row : kBefore) lines.line(false, row.format, ms(row.category));
  // The share is of RenderMesh, category 14: with 8 ms there and 2 ms here it prints 25.000%. The
  // three rows below are shares of this row, category 17. A whole of 0 gives 0% and no division.
  lines.line(false, u"        SetupMaterial: %8.4f ms (%6.3f%%)", ms(17), percentOf(ms(17), ms(14)));
  lines.line(false, u"          CurMat: %8.4f ms (%6.3f%%)", ms(18), percentOf(ms(18), ms(17)));
  lines.line(false, u"          SChoose: %8.4f ms (%6.3f%%)", ms(19), percentOf(ms(19), ms(17)));
  lines.line(false, u"          SSetup: %8.4f ms (%6.3f%%)", ms(20), percentOf(ms(20), ms(17)));
  // The rows stand in screen order, not in category order: 35 comes before 33.
  static constexpr Row kAfter[] = {
      {u"        DrawMesh: %8.4f ms", 21},
      {u"        CalcBoundBox: %8.4f ms", 22},
      {u"UnitRenderAlpha: %8.4f ms", 23},
      {u"DebugRender: %8.4f ms", 28},
      {u"PostRender: %8.4f ms", 29},
      {u"UIRender: %8.4f ms", 30},
      {u"DragRender: %8.4f ms", 31},
      {u"End3D: %8.4f ms", 32},
      {u"Events: %8.4f ms", 35},
      {u"Events: %8.4f ms", 33},
      {u"Triggers: %8.4f ms", 34},
      {u"SceneSystem: %8.4f ms", 36},
      {u"ScaleScene: %8.4f ms", 37},
      {u"MeasureLuminance: %8.4f ms", 38},
      {u"CalculateAdaptation: %8.4f ms", 39},
      {u"BrightPass: %8.4f ms", 40},
      {u"StarSource: %8.4f ms", 41},
      {u"BloomSource: %8.4f ms", 42},
      {u"BloomRender: %8.4f ms", 43},
      {u"StarRender: %8.4f ms", 44},
      {u"FinalPass: %8.4f ms", 45},
  };
  for (const Row& row : kAfter) lines.line(false, row.format, ms(row.category));
}

// Both counts come from the current dungeon and read 0 when there is none.
void drawMonsterCountScreen(OverlayLines& lines, const core::DebugStats& stats) {
  drawBasicStatsScreen(lines, stats);
  const world::DungeonInstance* instance = world::gDungeonRegistry().current();
  lines.line(false, u"Live monsters:%ld", instance ? instance->liveMonsters : 0);
  lines.line(false, u"Dead monsters:%ld", instance ? instance->deadMonsters : 0);
}

// Builds on the frame rate line alone, so it also works without a client, a player or a dungeon.
void drawGameTimeScreen(OverlayLines& lines, const core::DebugStats& stats) {
  drawFpsLine(lines, stats);
  const flow::WeatherClock& clock = flow::gWeatherClock();
  lines.line(false, u"%s", describeCalendar());
  lines.line(false, u"Game time: %ld:%2.0f  Weather countdown:%2.2f", clock.hour, static_cast<double>(clock.minutes),
             static_cast<double>(clock.changeCountdown));
  lines.line(false, u"%s", describeSky());
}

// Draws the frame rate and one fixed text; no unit is read.
void drawDestroyedUnitsScreen(OverlayLines& lines, const core::DebugStats& stats) {
  drawFpsLine(lines, stats);
  lines.line(false, u"Debug only: last n destroyed units");
}

}  // namespace app
