/*
 * Binds console command names to small handlers and hands the whole table to the console's
 * registry. Most handlers read or write integer records of the shared configuration table through
 * flipKey, stepKey or setConfigInt; doDisplayStats changes the debug statistics page instead.
 * Handlers take their arguments from p by position, so they rely on the parameter list given in
 * kCommands.
 */
#include "core/config_console_commands.h"

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/console_commands.h"
#include "core/debug_stats.h"
#include "core/error_report.h"

namespace core {

namespace {
ConfigTable& config() { return gConfig(); }

// A zero value becomes 1 and any other value becomes 0, so a key holding 5 goes to 0 first. The
// getter does not check ids, so id must be one of the table's.
void flipKey(uint32_t id) { config().setConfigInt(id, config().getConfigInt(id) == 0 ? 1 : 0); }

// The step comes from the command's first argument. With count 2 the key ends as 0 or 1: a step of
// 1 takes 0 to 1 and 1 back to 0.
void stepKey(uint32_t id, ConsoleParam* p, int count) {
  config().setConfigInt(id, stepWrapped(config().getConfigInt(id), p[0].intValue, count));
}

void doDisplayMap(ConsoleParam*, uint32_t) { flipKey(cfg::kShowMinimap); }
void doDisplayOptions(ConsoleParam*, uint32_t) { showErrorBox(u"Options go here!"); }
// The page stays within 0 to 11.
void doDisplayStats(ConsoleParam* p, uint32_t) {
  gDebugStats().page = stepWrapped(gDebugStats().page, p[0].intValue, 12);
}
// An unknown name or a record that is not an integer is left unchanged by the table.
void setIntConfig(ConsoleParam* p, uint32_t) { config().setConfigIntByName(p[0].text.c_str(), p[1].intValue); }
void flipIntConfig(ConsoleParam* p, uint32_t) {
  const int32_t id = config().configIdFromName(p[0].text.c_str());
  // A negative id must be ruled out before the cast, because entry does not check its index.
  if (id < 0 || config().entry(static_cast<uint32_t>(id)).type != ConfigType::Integer) return;
  flipKey(static_cast<uint32_t>(id));
}
void god(ConsoleParam* p, uint32_t) { config().setConfigInt(cfg::kGod, p[0].intValue); }
// Any nonzero argument is stored as 1, while god and cameraLimit store the argument as given.
void clip(ConsoleParam* p, uint32_t) { config().setConfigInt(cfg::kNoClipping, p[0].intValue != 0 ? 1 : 0); }
void cameraLimit(ConsoleParam* p, uint32_t) { config().setConfigInt(cfg::kCameraLimit, p[0].intValue); }
void showBoundingBox(ConsoleParam*, uint32_t) { flipKey(cfg::kShowBoundingBox); }
void portalDebug(ConsoleParam*, uint32_t) { flipKey(cfg::kPortalDebug); }
void changeLightPass(ConsoleParam* p, uint32_t) { stepKey(cfg::kMaxLightPasses, p, 2); }
void changeShadowPass(ConsoleParam* p, uint32_t) { stepKey(cfg::kMaxShadowPasses, p, 2); }
void dumpMemory(ConsoleParam*, uint32_t) { showErrorBox(u"Only available when memory system is enabled"); }
void doChangePostProcess(ConsoleParam* p, uint32_t) { stepKey(cfg::kPostprocess, p, 2); }
void restore3rdCamera(ConsoleParam*, uint32_t) { config().setConfigInt(cfg::kDebugCameraDistance, 10); }
void restore1stCamera(ConsoleParam*, uint32_t) { config().setConfigInt(cfg::kDebugCameraDistance, 0); }
// Only the sign of the argument counts: -5 moves the distance by -1, and 0 or 5 moves it by +1.
void zoomCamera(ConsoleParam* p, uint32_t) {
  const int32_t d = config().getConfigInt(cfg::kDebugCameraDistance);
  config().setConfigInt(cfg::kDebugCameraDistance, p[0].intValue < 0 ? d - 1 : d + 1);
}

// Commands kept for their names: they parse and do nothing.
void noEffect(ConsoleParam*, uint32_t) {}

constexpr uint32_t I = kConsoleInteger, S = kConsoleString, E = kConsoleEnd;

// The parameter kinds must match what the handler reads: setIntConfig takes text from p[0] and an
// integer from p[1], so its list is S, I, E.
const PlacedConsoleCommand kCommands[] = {
    {16, {u"doDisplayMap", doDisplayMap, {0}}},
    {17, {u"doDisplayOptions", doDisplayOptions, {0}}},
    {18, {u"doDisplayStats", doDisplayStats, {I, E}}},
    {22, {u"setIntConfig", setIntConfig, {S, I, E}}},
    {23, {u"flipIntConfig", flipIntConfig, {S, E}}},
    {24, {u"god", god, {I, E}}},
    {26, {u"clip", clip, {I, E}}},
    {32, {u"cameraLimit", cameraLimit, {I, E}}},
    {33, {u"deleteSelectedUnit", noEffect, {0}}},
    {36, {u"showBoundingBox", showBoundingBox, {0}}},
    {40, {u"portaldebug", portalDebug, {0}}},
    {46, {u"changeLightPass", changeLightPass, {I, E}}},
    {47, {u"changeShadowPass", changeShadowPass, {I, E}}},
    {50, {u"dumpMemory", dumpMemory, {0}}},
    {61, {u"killaiunits", noEffect, {0}}},
    {63, {u"runPerf", noEffect, {I, E}}},
    {67, {u"doChangePostProcess", doChangePostProcess, {I, E}}},
    {68, {u"restore3rdCamera", restore3rdCamera, {0}}},
    {69, {u"restore1stCamera", restore1stCamera, {0}}},
    {71, {u"doNorth", noEffect, {0}}},
    {72, {u"doSouth", noEffect, {0}}},
    {73, {u"doEast", noEffect, {0}}},
    {74, {u"doWest", noEffect, {0}}},
    {89, {u"zoomCamera", zoomCamera, {I, E}}},
    {90, {u"displayChat", noEffect, {0}}},
};
}  // namespace

// The overshoot is not carried over: with count 12, value 10 and step 5 give 0, not 3, and value 1
// with step -3 gives 11.
int stepWrapped(int value, int step, int count) {
  const int result = value + step;
  if (result >= count) return 0;
  if (result < 0) return count - 1;
  return result;
}

void registerConfigConsoleCommands() { registerConsoleCommands(kCommands); }

}  // namespace core
