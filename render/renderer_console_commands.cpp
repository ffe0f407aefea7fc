/*
 * Defines a set of console commands as small handlers plus a table that names each one and lists
 * its argument types. registerRendererConsoleCommands hands the table to the console, and the
 * handlers read their arguments by position from the parameter array. Handlers that use gRenderer
 * test it for null first. setRes and setGamma still store their settings without a renderer, while
 * changeLighting, reloadMaterials and reloadParticles never look at it.
 */
#include "render/renderer_console_commands.h"

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/console_commands.h"
#include "core/error_report.h"
#include "render/lighting_model.h"
#include "render/renderer_base.h"
#include "render/texture_manager.h"
#include "render/visual_manager.h"

namespace render {

namespace {
void cull(core::ConsoleParam*, uint32_t) {
  // Steps through modes 0, 1 and 2, then wraps: from 2, (2 + 1) % 3 gives 0.
  if (gRenderer) gRenderer->setCullMode((gRenderer->cullMode + 1) % 3);
}
void wireframe(core::ConsoleParam*, uint32_t) {
  if (gRenderer) gRenderer->setWireframe(!gRenderer->wireframe);
}
void reloadMaterials(core::ConsoleParam*, uint32_t) { reloadAllTextures(false); }
void debugPoint(core::ConsoleParam* p, uint32_t) {
  if (gRenderer) gRenderer->debugPoints.append({p[0].floatValue, p[1].floatValue, p[2].floatValue});
}
void clearDebugPoints(core::ConsoleParam*, uint32_t) {
  if (!gRenderer) return;
  // Only the counts drop; both arrays keep their storage, so later points reuse it.
  gRenderer->debugPoints.count = 0;
  gRenderer->debugPointsAlt.count = 0;
}
void changeLighting(core::ConsoleParam*, uint32_t) {
  // The configured model decides: 0 or less selects 3, a positive value selects 0.
  setLightingModel(core::gConfig().getConfigInt(cfg::kLightingModel) <= 0 ? 3 : 0);
}
void reloadParticles(core::ConsoleParam*, uint32_t) { gVisualManager().reloadParticleEffects(); }
void changeGlare(core::ConsoleParam* p, uint32_t) {
  if (gRenderer) gRenderer->cycleGlareMode(p[0].intValue);
}
void changeGray(core::ConsoleParam* p, uint32_t) {
  if (!gRenderer) return;
  float& grey = gRenderer->greyLevel;
  // An argument below 1 halves the level, others raise it by half with a cap at 1: 0.8 becomes 1.2
  // and is cut to 1.
  if (p[0].intValue < 1) {
    grey = grey * 0.5f;
    if (grey < 0.0f) grey = 0.0f;
  } else {
    grey = grey * 1.5f;
    if (grey > 1.0f) grey = 1.0f;
  }
}
void toggleBump(core::ConsoleParam*, uint32_t) {
  if (gRenderer) gRenderer->bumpMapping = gRenderer->bumpMapping ? 0 : 1;
}
void reloadShaders(core::ConsoleParam*, uint32_t) {
  if (gRenderer) gRenderer->compileShaders();
}
void setRes(core::ConsoleParam* p, uint32_t) {
  const int32_t w = p[0].intValue, h = p[1].intValue;
  const bool known =
      (w == 640 && h == 480) || (w == 800 && h == 600) || (w == 1024 && h == 768) || (w == 1280 && h == 1024);
  // An unlisted size returns here, before the settings or the device are touched.
  if (!known) {
    core::showErrorBox(u"Invalid resolution through console: %d x %ld", w, h);
    return;
  }
  core::gConfig().setConfigInt(cfg::kWidth, w);
  core::gConfig().setConfigInt(cfg::kHeight, h);
  if (gRenderer) gRenderer->recreateDevice(true);
}
void setGamma(core::ConsoleParam* p, uint32_t) {
  // The unsigned cast lets one test bound both ends: -1 turns into a huge value and ends up as 16,
  // just as 20 does.
  uint32_t level = static_cast<uint32_t>(p[0].intValue);
  if (level > 16) level = 16;
  if (gRenderer) gRenderer->applyGamma(level);
  core::gConfig().setConfigInt(cfg::kGammaLevel, static_cast<int32_t>(level));
}

constexpr uint32_t I = core::kConsoleInteger, F = core::kConsoleFloat, E = core::kConsoleEnd;

// Handlers do no argument checks of their own, so a type list must match the fields its handler
// reads.
const core::PlacedConsoleCommand kCommands[] = {
    {27, {u"cull", cull, {0}}},
    {29, {u"wireframe", wireframe, {0}}},
    {31, {u"reloadMaterials", reloadMaterials, {0}}},
    {37, {u"debugPoint", debugPoint, {F, F, F, E}}},
    {38, {u"clearDebugPoints", clearDebugPoints, {0}}},
    {39, {u"changeLighting", changeLighting, {0}}},
    {41, {u"changeGlare", changeGlare, {I, E}}},
    {42, {u"changeGray", changeGray, {I, E}}},
    {44, {u"toggleBump", toggleBump, {0}}},
    {45, {u"reloadShaders", reloadShaders, {0}}},
    {51, {u"setRes", setRes, {I, I, E}}},
    {60, {u"reloadParticles", reloadParticles, {0}}},
    {64, {u"setGamma", setGamma, {I, E}}},
};
}  // namespace

void registerRendererConsoleCommands() { core::registerConsoleCommands(kCommands); }

}  // namespace render
