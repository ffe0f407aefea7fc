/*
 * Turns lines typed or bound in the console into calls on the screen manager, the input map and
 * the deferred console actions. registerScreenConsoleCommands hands the table kCommands to the
 * core console, which then calls a handler with the parsed parameters in the order of the kinds
 * listed there. The screen commands end in toggleScreen, which decides between opening and closing
 * by asking the manager whether the screen is on its stack, so no open flag is kept here.
 */
#include "ui/screen_console_commands.h"

#include <initializer_list>
#include <memory>

#include "core/console_commands.h"
#include "core/console_deferred.h"
#include "core/text_helpers.h"
#include "ui/console_targets.h"
#include "ui/input_map.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {
constexpr int32_t kConsoleScreen = 5;
constexpr int32_t kTrayScreen = 24;

// Ids that are not open are skipped. The pop is not forced, so a screen that fades on close stays
// on the stack until its fade ends.
void closeScreens(std::initializer_list<int32_t> ids) {
  for (int32_t id : ids) {
    if (gScreenManager().isScreenOpen(id)) gScreenManager().popScreen(id, false);
  }
}

// Opening the screen first closes the ones that share its place.
template <int32_t kId>
void toggle(core::ConsoleParam*, uint32_t) {
  toggleScreen(kId);
}
// The others are closed only on the way to opening. With 17 open, doDisplayInventory pops 17 and
// then pushes 16; with 16 already open it pops 16 and leaves the others alone.
void toggleClosing(int32_t id, std::initializer_list<int32_t> others) {
  if (!gScreenManager().isScreenOpen(id)) closeScreens(others);
  toggleScreen(id);
}
void doDisplayCharacter(core::ConsoleParam*, uint32_t) { toggleClosing(14, {15}); }
void doDisplayJournal(core::ConsoleParam*, uint32_t) { toggleClosing(19, {16, 17, 18}); }
void doDisplayQuests(core::ConsoleParam*, uint32_t) { toggleClosing(15, {14}); }
void doDisplayInventory(core::ConsoleParam*, uint32_t) { toggleClosing(16, {18, 17, 19}); }
void doDisplayTalents(core::ConsoleParam*, uint32_t) { toggleClosing(17, {16, 18, 19}); }
void doDisplayMastery(core::ConsoleParam*, uint32_t) { toggleClosing(18, {16, 17, 19}); }

void bind(core::ConsoleParam* p, uint32_t) {
  bindKey(p[0].text.c_str(), p[1].text.c_str(), p[2].text.c_str(), p[3].intValue != 0);
}

void setUIMode(core::ConsoleParam* p, uint32_t) {
  if (core::equalNoCase(p[0].text.c_str(), u"game")) {
    editorMode = false;
  } else if (core::equalNoCase(p[0].text.c_str(), u"editor")) {
    editorMode = true;
  }
}

void allowMouseLook(core::ConsoleParam* p, uint32_t) {
  // This holds until the next screen opens or closes, because the manager then works out mouse
  // look again from its stack.
  gInputMap().mouseLook = p[0].intValue != 0;
  if (gInputMap().mouseLook) gInputMap().centreCursor();
}

void selectInventoryItemLine(core::ConsoleParam* p, uint32_t) { selectInventoryItem(p[0].intValue); }
void doScrollInventory(core::ConsoleParam*, uint32_t) { selectInventoryItem(1); }
void map(core::ConsoleParam*, uint32_t) { refreshWorldMapTexture(); }

// The map picture is drawn and shot after the given frames, with the
// console out of the picture.
void maptest(core::ConsoleParam* p, uint32_t) {
  closeScreens({kConsoleScreen});
  auto group = std::make_unique<core::DeferredActionGroup>();
  // A negative count becomes 0 before the cast; otherwise -1 would turn into a delay of
  // 4294967295.
  group->delay = static_cast<uint32_t>(p[0].intValue < 0 ? 0 : p[0].intValue);
  for (uint8_t kind : {0, 1, 2}) core::DeferredConsoleActions::addGroupAction(*group, kind);
  core::gDeferredConsoleActions().queueDeferredGroup(std::move(group));
}

constexpr uint32_t I = core::kConsoleInteger, S = core::kConsoleString, E = core::kConsoleEnd;

// The kinds must match what the handler reads: bind uses p[0] to p[3], so it lists three strings
// and an integer before the end mark.
const core::PlacedConsoleCommand kCommands[] = {
    {0, {u"doConsole", toggle<kConsoleScreen>, {0}}},
    {9, {u"bind", bind, {S, S, S, I, E}}},
    {10, {u"doDisplayCharacter", doDisplayCharacter, {0}}},
    {11, {u"doDisplayJournal", doDisplayJournal, {0}}},
    {12, {u"doDisplayQuests", doDisplayQuests, {0}}},
    {13, {u"doDisplayInventory", doDisplayInventory, {0}}},
    {14, {u"doDisplayTalents", doDisplayTalents, {0}}},
    {15, {u"doDisplayMastery", doDisplayMastery, {0}}},
    {19, {u"doDisplayDebugPlacement", toggle<29>, {0}}},
    {20, {u"doDisplayDebugUnitEditor", toggle<30>, {0}}},
    {21, {u"doDisplayHUD", toggle<3>, {0}}},
    {28, {u"setUIMode", setUIMode, {S, E}}},
    {30, {u"allowMouseLook", allowMouseLook, {I, E}}},
    {56, {u"selectInventoryItem", selectInventoryItemLine, {I, E}}},
    {58, {u"doScrollInventory", doScrollInventory, {0}}},
    {75, {u"doIngameOptions", toggle<4>, {0}}},
    {79, {u"map", map, {0}}},
    {82, {u"maptest", maptest, {I, E}}},
};
}  // namespace

// A screen still fading out counts as open, so toggling it during the fade does not open it again.
void toggleScreen(int32_t id) {
  if (gScreenManager().isScreenOpen(id)) {
    gScreenManager().popScreen(id, false);
  } else {
    gScreenManager().pushScreen(id);
  }
}

void selectInventoryItem(int32_t value) {
  if (!gScreenManager().isScreenOpen(kTrayScreen)) {
    gScreenManager().pushScreen(kTrayScreen);
  } else {
    markInventorySelection(value);
  }
}

void registerScreenConsoleCommands() { core::registerConsoleCommands(kCommands); }

}  // namespace ui
