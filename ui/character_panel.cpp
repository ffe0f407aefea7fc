/*
 * Drives the pages of a book-like panel, each panel object showing one page of a shared control
 * table. create() builds and decorates the controls of all pages, and open() narrows the visible
 * ones to the id range of ownScreenId. draw(), update() and onMouse() choose the page's helper by
 * the same field, so it has to hold the right id before the screen is opened. The warrior flag
 * selects one of two talent pages, both for the range and for the background.
 */
#include "ui/character_panel.h"

#include "audio/ui_sound_table.h"
#include "platform/window/window_types.h"
#include "ui/character_panel_layout.h"
#include "ui/character_sheet.h"
#include "ui/inventory_tab.h"
#include "ui/journal_screen.h"
#include "ui/panel_client_seams.h"
#include "ui/picture_control.h"
#include "ui/screen_manager.h"
#include "ui/shop_screen.h"
#include "ui/talent_views.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace ui {

namespace {

constexpr float kPageU = 0.6640625f;
constexpr float kPageV = 0.90625f;

struct PageTexture {
  uint16_t id;
  const char16_t* name;
  int32_t inset;
};
// The ids are the background controls of the pages, the same ones backgroundId() returns, so the
// two have to change together. Only the quest log and the calendar have a nonzero text inset.
const PageTexture kPageTextures[] = {
    {1, u"ui-left.tex", 0},      {57, u"ui-talentWarrior.tex", 0}, {96, u"ui-talentWizard.tex", 0},
    {123, u"ui-mastery.tex", 0}, {184, u"ui-inventory.tex", 0},    {170, u"ui-quests.tex", 20},
    {177, u"ui-right.tex", 85},
};
// Each page's close mark is the control right after its background: 1 and 2, 57 and 58, 184 and
// 185. create() sets notDrawn on them, yet the sheet still tests control 2 for clicks.
const uint16_t kCloseMarks[] = {2, 58, 97, 124, 171, 178, 185};

uint16_t backgroundId(int32_t screenId, bool warrior) {
  switch (screenId) {
    case kSheetScreen: return 1;
    case kQuestLogScreen: return 170;
    case kInventoryScreen: return 184;
    case kTalentsScreen: return warrior ? 57 : 96;
    case kMasteryScreen: return 123;
    case kCalendarScreen: return 177;
    default: return 0;
  }
}

}  // namespace

// The ranges include both ends and adjoin without overlap from 0 to 227, so a control belongs to
// one page only. noTooltips is 1 for just those pages that get extra drawing of their own in
// draw().
PanelIdRange panelIdRange(int32_t screenId, bool warrior) {
  switch (screenId) {
    case kSheetScreen: return {0, 55, 1};
    case kQuestLogScreen: return {169, 175, 0};
    case kInventoryScreen: return {183, 227, 1};
    case kTalentsScreen: return warrior ? PanelIdRange{56, 94, 1} : PanelIdRange{95, 121, 1};
    case kMasteryScreen: return {122, 168, 1};
    case kCalendarScreen: return {176, 182, 0};
    default: return {0, 0, 0};
  }
}

units::Unit* panelPlayerUnit() { return units::gUnitTable().unitAt(units::unitServices().localPlayerId()); }

// The cast also yields null when the slot holds a screen of another class.
CharacterPanel* characterPanel(int32_t screenId) {
  return dynamic_cast<CharacterPanel*>(gScreenManager().screenById(screenId));
}

CharacterPanel::CharacterPanel() = default;

uint32_t CharacterPanel::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = static_cast<int32_t>(ownScreenId);
  if (outTable) *outTable = characterPanelLayout();
  return characterPanelLayoutCount();
}

bool CharacterPanel::create() {
  // Done before the created test, so a repeated create() picks up a changed class although the
  // controls are kept. Without a player unit the previous value stays, at first 1.
  if (const units::Unit* player = panelPlayerUnit()) warrior = player->spawn.unitTypeId == kWarriorUnitType;
  if (created) return true;
  if (!createFromLayout()) return false;
  for (const PageTexture& page : kPageTextures) {
    if (PictureControl* p = asPicture(findControl(page.id))) {
      p->setTexture(page.name);
      p->texU = kPageU;
      p->texV = kPageV;
      p->textInset = page.inset;
    }
  }
  for (uint16_t mark : kCloseMarks)
    if (PictureControl* p = asPicture(findControl(mark))) p->notDrawn = 1;
  setUpCharacterSheetControls(*this);
  setUpInventoryControls(*this);
  setUpTalentControls(*this);
  setUpJournalControls(*this);
  // The test avoids acquiring the texture again over a handle that is still held.
  if (socketTexture == render::kNoTexture) socketTexture = render::acquireTexture(u"ui-socket.tex");
  return true;
}

void CharacterPanel::destroy() {
  if (created) {
    if (socketTexture != render::kNoTexture) render::releaseTexture(&socketTexture);
    socketTexture = render::kNoTexture;
    // The indexes go back to 0 together with the lists, so they do not point past the emptied
    // pages.
    questPageIndex = calendarPageIndex = 0;
    questPages.clear();
    calendarPages.clear();
  }
  Screen::destroy();
}

bool CharacterPanel::draw() {
  // The page's own drawing comes after the controls, so it lies on top of them.
  if (!Screen::draw()) return false;
  if (ownScreenId == kSheetScreen) drawCharacterSheetTooltips(*this);
  else if (ownScreenId == kInventoryScreen) drawInventoryOverlay(*this);
  else if (showsTalentTree()) drawTalentTooltips(*this);
  return true;
}

void CharacterPanel::closeView() { gScreenManager().popScreen(static_cast<int32_t>(ownScreenId), false); }

bool CharacterPanel::onKey(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Space is matched as a character and Escape as a key press; the WM_KEYDOWN of the space key
  // still goes on to Screen::onKey().
  if ((message == platform::WM_KEYDOWN && wParam == platform::VK_ESCAPE) ||
      (message == platform::WM_CHAR && wParam == u' ')) {
    closeView();
    return true;
  }
  return Screen::onKey(window, message, wParam, lParam);
}

Control* CharacterPanel::viewBackground() const {
  return findControl(backgroundId(static_cast<int32_t>(ownScreenId), warrior != 0));
}

bool CharacterPanel::onMouse(uint32_t event, ControlPoint position) {
  if (fadeMode == kFadingOut) return false;
  if (event == 1) return true;
  if (event == 0 || event == 3) {
    bool handled = false;
    // Only the inventory helper also receives event 3; the others are called for event 0 alone.
    if (ownScreenId == kSheetScreen && event == 0) handled = characterSheetPress(*this, position);
    else if (ownScreenId == kInventoryScreen) handled = inventoryPress(*this, event, position);
    else if (showsTalentTree() && event == 0) handled = talentViewPress(*this, position);
    else if ((ownScreenId == kQuestLogScreen || ownScreenId == kCalendarScreen) && event == 0)
      handled = journalPress(*this, position);
    if (handled) return true;
    // A press on the page that no helper took is consumed here and does not reach
    // Screen::onMouse(); a press beside the page does.
    Control* background = viewBackground();
    if (background && background->hitTest(position, true)) return true;
  }
  return Screen::onMouse(event, position);
}

void CharacterPanel::showControlRange(int32_t lo, int32_t hi) {
  for (auto& c : controls) {
    // For the quest log, 169 to 175, this hides 168 and 176 but shows both end ids.
    const bool inside = c->id >= lo && c->id <= hi;
    c->setHiddenDisabled(!inside, !inside);
  }
}

void CharacterPanel::open() {
  Screen::open();
  // Runs after Screen::open(), so the visibility and noTooltips set here are the ones that stand.
  const PanelIdRange range = panelIdRange(static_cast<int32_t>(ownScreenId), warrior != 0);
  showControlRange(range.lo, range.hi);
  noTooltips = range.noTooltips;
  if (ownScreenId == kQuestLogScreen) questNewText = 0;
  if (ownScreenId == kCalendarScreen) calendarNewText = 0;
}

void CharacterPanel::beginClose() {
  Screen::beginClose();
  // Done for whichever page closes, not just the inventory: the marker, the shop screen and
  // identify mode all end with it.
  panelClientSeams().setNoDropMarker(false);
  gScreenManager().popScreen(kShopScreenId, false);
  units::unitServices().setIdentifyMode(false);
}

// Gaining and losing focus both restart the hover time, so a tooltip has to wait out its delay
// again.
void CharacterPanel::inputFocus(bool) { hoverTime = 0.0f; }

void CharacterPanel::update() {
  Screen::update();
  // The unit can be null when there is no local player; refreshCharacterSheet() then returns at
  // once.
  if (ownScreenId == kSheetScreen) refreshCharacterSheet(*this, panelPlayerUnit());
  else if (ownScreenId == kInventoryScreen) refreshInventoryTab(*this, panelPlayerUnit());
  else if (showsTalentTree()) refreshTalentView(*this, panelPlayerUnit());
  else if (ownScreenId == kQuestLogScreen || ownScreenId == kCalendarScreen) refreshJournalLabel(*this);
}

}  // namespace ui
