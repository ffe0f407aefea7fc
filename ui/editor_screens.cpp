/*
 * Ties clicks to live units through two screens that keep their working state in controls. In the
 * placement list a button's userData points to a PlacementRecord: a category click rebuilds the
 * buttons behind the first fixedControls, and an entry click creates a unit. In the editor the
 * text boxes are the working copy: refresh writes the unit's values into them, moveAndTurn and
 * apply read them back, and update refills them when the selection changes. A change therefore has
 * to reach the unit before refresh runs, or the typed text is lost.
 */
#include "ui/editor_screens.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/config_table.h"
#include "core/format_string.h"
#include "core/random_channels.h"
#include "database/dbase.h"
#include "database/display_names.h"
#include "platform/window/window_types.h"
#include "ui/button.h"
#include "ui/edit_box.h"
#include "ui/picture_control.h"
#include "ui/screen_manager.h"
#include "units/ai_item_seams.h"
#include "units/unit.h"
#include "units/unit_operations.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace ui {

namespace {

constexpr uint32_t kButtonKind = 1;
constexpr uint32_t kEditKind = 3;
constexpr uint32_t kPictureKind = 6;
// The category buttons run over the sort values 0 to 70.
constexpr int32_t kSortTypeCount = 71;
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kGrey[4] = {0.25f, 0.25f, 0.25f, 1.0f};
constexpr float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr float kTwoPi = 6.2831855f;
constexpr float kQuarterPi = 0.7853982f;
// Unit kinds below this are items; the player classes are placed as players.
constexpr int32_t kFirstUnitKind = 30;
// Both ends belong to the range, so 136, 137, 138 and 139 are placed as players.
constexpr int32_t kFirstPlayerClass = 136;
constexpr int32_t kLastPlayerClass = 139;

int32_t width() { return core::gConfig().getConfigInt(cfg::kWidth); }
int32_t height() { return core::gConfig().getConfigInt(cfg::kHeight); }

void setColour(Control& c, const float colour[4]) {
  for (int i = 0; i < 4; ++i) c.textColour[i] = colour[i];
}

// ---- the unit editor's table ----
const LayoutRecord kEditorLayout[] = {
    {0, kPictureKind, 0, 512, 0, 1023, 400, nullptr, nullptr},
    {1, kPictureKind, 2, 515, 10, 600, 35, u"Unit Name", nullptr},
    {7, kPictureKind, 1, 605, 10, 767, 35, nullptr, nullptr},
    {2, kPictureKind, 2, 515, 40, 600, 65, u"Unit ID", nullptr},
    {6, kPictureKind, 1, 605, 40, 767, 65, nullptr, nullptr},
    {3, kPictureKind, 2, 515, 70, 600, 95, u"Position", nullptr},
    {8, kEditKind, 1, 605, 70, 700, 95, nullptr, nullptr},
    {9, kEditKind, 1, 605, 100, 700, 125, nullptr, nullptr},
    {10, kEditKind, 1, 605, 130, 700, 155, nullptr, nullptr},
    {4, kPictureKind, 2, 515, 160, 600, 185, u"Angle", nullptr},
    {11, kEditKind, 1, 605, 160, 700, 185, nullptr, nullptr},
    {12, kEditKind, 1, 605, 190, 700, 215, nullptr, nullptr},
    {13, kEditKind, 1, 605, 220, 700, 245, nullptr, nullptr},
    {5, kPictureKind, 2, 515, 250, 600, 270, u"Movement", nullptr},
    {26, kEditKind, 1, 605, 250, 700, 270, nullptr, nullptr},
    {14, kButtonKind, 3, 710, 70, 745, 95, u"+", nullptr},
    {16, kButtonKind, 3, 710, 100, 745, 125, u"+", nullptr},
    {18, kButtonKind, 3, 710, 130, 745, 155, u"+", nullptr},
    {15, kButtonKind, 3, 750, 70, 795, 95, u"-", nullptr},
    {17, kButtonKind, 3, 750, 100, 795, 125, u"-", nullptr},
    {19, kButtonKind, 3, 750, 130, 795, 155, u"-", nullptr},
    {20, kButtonKind, 3, 710, 160, 745, 185, u"Rand", nullptr},
    {21, kButtonKind, 3, 710, 190, 745, 215, u"Rand", nullptr},
    {22, kButtonKind, 3, 710, 220, 745, 245, u"Rand", nullptr},
    {23, kButtonKind, 3, 750, 160, 795, 185, u"+45", nullptr},
    {24, kButtonKind, 3, 750, 190, 795, 215, u"+45", nullptr},
    {25, kButtonKind, 3, 750, 220, 795, 245, u"+45", nullptr},
    {27, kButtonKind, 3, 835, 10, 935, 35, u"Broken", nullptr},
    {28, kButtonKind, 3, 835, 70, 935, 95, u"Ancient", nullptr},
    {29, kButtonKind, 3, 835, 100, 935, 125, u"Dank", nullptr},
    {30, kButtonKind, 3, 835, 130, 935, 155, u"Old", nullptr},
    {31, kButtonKind, 3, 835, 160, 935, 185, u"Worn", nullptr},
    {32, kButtonKind, 3, 835, 190, 935, 215, u"Everyday", nullptr},
    {33, kButtonKind, 3, 835, 220, 935, 245, u"New", nullptr},
    {34, kButtonKind, 3, 835, 250, 935, 275, u"Treasure", nullptr},
    {35, kButtonKind, 3, 515, 300, 575, 360, u"Apply", nullptr},
};
// The order is a contract: three position boxes, three angle boxes, then the animation rate. The
// values array in refresh and the offsets in moveAndTurn use the same indexes.
constexpr uint16_t kValueBoxes[7] = {8, 9, 10, 11, 12, 13, 26};

// A missing control, an empty box or text that does not start with a number gives 0. strtof stops
// at the first character it cannot use, so "1.5x" reads as 1.5.
float boxNumber(const Screen& s, uint16_t id) {
  const EditBox* box = asEditBox(s.findControl(id));
  if (!box || box->text.empty()) return 0.0f;
  const std::string narrow(box->text.begin(), box->text.end());
  return std::strtof(narrow.c_str(), nullptr);
}

void setBox(Screen& s, uint16_t id, const char16_t* text) {
  if (EditBox* box = asEditBox(s.findControl(id))) box->setBufferText(text);
}

}  // namespace

// ---- 29: the placement list ----

PlacementListScreen::PlacementListScreen() {
  wantsCursor = 1;
  mouseLookPassThrough = 0;
  noFade = 1;
}

// Appends a button and its record together, and returns null with neither added when the control
// cannot be created. The id is the number of controls so far.
Control* PlacementListScreen::addButton(const char16_t* text, const ControlRect& rect, const float colour[4],
                                        PlacementRecord record) {
  auto c = createControl(static_cast<uint16_t>(controls.size()), kButtonKind, 3, rect, text, nullptr, this);
  if (!c) return nullptr;
  c->font = 3;
  setColour(*c, colour);
  if (Button* b = asButton(c.get())) b->setButtonTextures(u"debugbutton.tex", u"debugbutton.tex");
  // The record has its own allocation because userData keeps its address: growth of records_ moves
  // the unique_ptr, not the record it points to.
  records_.push_back(std::make_unique<PlacementRecord>(record));
  c->userData = records_.back().get();
  controls.push_back(std::move(c));
  return controls.back().get();
}

// Makes the buttons first, then sorts them, adds the panel and lays them out. The created test
// keeps a second call from adding the categories again.
bool PlacementListScreen::create() {
  if (created) return true;
  if (!Screen::create()) return false;  // no table: the controls come here
  const int32_t w = width(), h = height();
  for (int32_t sort = 0; sort < kSortTypeCount; ++sort) {
    // The rectangle stays empty here because a button's place depends on its rank after the sort.
    addButton(database::sortTypeName(sort), {}, kWhite, {1, static_cast<uint32_t>(sort)});
  }
  // The record travels with its button through userData, so sorting controls alone is enough.
  // Categories with equal text keep their sort type order. The panel has no text and joins after
  // this step, which keeps it out of the ordering.
  std::stable_sort(controls.begin(), controls.end(),
                   [](const auto& a, const auto& b) { return compareControlText(a.get(), b.get()); });
  // The panel behind the lists stands first.
  auto panel = createControl(0xFFFF, kPictureKind, 0, {w / 2, 0, w, h}, nullptr, nullptr, this);
  // The panel gets no userData, and that is how the layout loop below and onMouse know to pass
  // over it.
  if (panel) {
    panel->setHiddenDisabled(false, true);
    controls.insert(controls.begin(), std::move(panel));
  }
  // Columns are 105 apart and rows 18 apart. With a height of 600 the row at 581 still fits (581 +
  // 15 = 596), while 599 does not, so a column holds 33 buttons and the 71 categories take three
  // columns.
  int32_t left = w / 2 + 1, top = 5;
  for (auto& c : controls) {
    if (!c->userData) continue;
    if (top + 15 >= h) {
      left += 105;
      top = 5;
    }
    c->setRect(left, top, left + 100, top + 15);
    top += 18;
  }
  // Marks the border between the lasting controls and the entries. It has to be taken after the
  // panel is inserted, or listUnitTypesInCategory would remove the last category button.
  fixedControls = static_cast<uint32_t>(controls.size());
  return true;
}

void PlacementListScreen::listUnitTypesInCategory(int32_t sortType) {
  // Entries beyond the fixed controls go, with their records.
  while (controls.size() > fixedControls) {
    // The address is read before pop_back destroys the control that holds it; the record itself is
    // then found by that address.
    void* record = controls.back()->userData;
    controls.pop_back();
    std::erase_if(records_, [&](const auto& r) { return r.get() == record; });
  }
  int32_t* ids = nullptr;
  uint32_t count = 0;
  const database::Dbase& db = database::gDatabase();
  // The call hands back an array that this method owns and frees at the end.
  db.unitTypeIdsInCategory(static_cast<database::SortType>(sortType), ids, count);
  const int32_t w = width(), h = height();
  int32_t left = w / 2 + 200, top = 5;
  for (uint32_t i = 0; i < count; ++i) {
    if (top + 18 > h) {
      left += 155;
      top = 5;
    }
    // Once a column would start at or beyond the right edge the remaining types get no button. The
    // last column that does start on the screen is cut to its width by the min below.
    if (left >= w) break;
    char16_t text[256];
    const char16_t* kind = db.unitKindNameById(ids[i]);
    const char16_t* name = db.unitTypeNameById(ids[i]);
    // Either name may be null, and an empty string takes its place in the text.
    core::formatString(text, 256, u"%s:%s", kind ? kind : u"", name ? name : u"");
    addButton(text, {left, top, std::min(left + 150, w), top + 18}, kGrey, {0, static_cast<uint32_t>(ids[i])});
    top += 18;
  }
  delete[] ids;
}

// Picks one of three ways to create type t. The player class range is tested first, so those ids
// go to requestPlaceUnit whatever their kind; other types of kind 30 or above become units, and
// the rest become items. Without a local player there is no place to put anything, and nothing
// happens.
void PlacementListScreen::placeUnitType(int32_t t) {
  units::Unit* player = units::gUnitTable().unitAt(units::unitServices().localPlayerId());
  if (!player) return;
  const core::Vector3 f = player->unitFacingDirection();
  const core::Vector3& p = player->spawn.position;
  // Two units along the facing direction: a player at (10, 5, 0) facing (1, 0, 0) gets the new
  // unit at (12, 5, 0).
  const core::Vector3 at{p.x + 2.0f * f.x, p.y + 2.0f * f.y, p.z + 2.0f * f.z};
  database::UnitKind kind = database::UnitKind::kNone;
  database::gDatabase().unitKindById(kind, t);
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(t);
  if (t >= kFirstPlayerClass && t <= kLastPlayerClass) {
    const float position[3] = {at.x, at.y, at.z};
    const float rotation[3] = {0.0f, 0.0f, 0.0f};
    const float scale[3] = {1.0f, 1.0f, 1.0f};
    units::gUnitTable().requestPlaceUnit(player->spawn.level, 0, t, player->spawn.roomIndex, position, 1, rotation,
                                         scale, 0);
  } else if (static_cast<int32_t>(kind) >= kFirstUnitKind) {
    units::UnitSpawnRecord spawn;
    spawn.unitTypeId = t;
    spawn.level = player->spawn.level;
    spawn.dungeonIndex = player->spawn.dungeonIndex;
    spawn.roomIndex = player->spawn.roomIndex;
    spawn.position = at;
    // Flat things lie on their side.
    if (type && type->placeflat) spawn.rotation = {0.0f, 0.0f, 1.5707964f};
    units::gUnitTable().requestCreateUnit(spawn, 0);
  } else {
    units::spawnItemOfType(player->spawn.dungeonIndex, player->spawn.roomIndex, player->spawn.level, 0, at, t);
  }
}

// Event 0 is the click that acts on a button and event 1 is swallowed; other events, and clicks
// that hit no button, go to the base class. Category buttons stand before the entries in controls,
// so they win where the two overlap.
bool PlacementListScreen::onMouse(uint32_t event, ControlPoint p) {
  if (fadeMode == kFadingOut) return false;
  if (event == 1) return true;
  if (event != 0) return Screen::onMouse(event, p);
  for (auto& c : controls) {
    const auto* record = static_cast<const PlacementRecord*>(c->userData);
    if (!record || !c->clickTest(p, false)) continue;
    if (record->isCategory) {
      // This call removes and adds controls, which invalidates the loop's iterator. The return
      // below the branches must follow without another step of the loop.
      listUnitTypesInCategory(static_cast<int32_t>(record->value));
    } else {
      placeUnitType(static_cast<int32_t>(record->value));
    }
    return true;
  }
  return Screen::onMouse(event, p);
}

// ---- 30: the unit editor ----

UnitEditorScreen::UnitEditorScreen() {
  wantsCursor = 1;
  mouseLookPassThrough = 0;
  noFade = 1;
}

// Either out pointer may be null. The return value is the number of records in the table.
uint32_t UnitEditorScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kUnitEditorScreen;
  if (outTable) *outTable = kEditorLayout;
  return static_cast<uint32_t>(std::size(kEditorLayout));
}

bool UnitEditorScreen::create() {
  if (!Screen::create()) return false;
  if (PictureControl* panel = asPicture(findControl(0))) setColour(*panel, kGrey);
  for (auto& c : controls) {
    c->font = 1;
    if (c->id != 0) setColour(*c, kRed);
  }
  // Ids 14 to 25 are the step, random and +45 buttons; the ones from 27 on are not given this
  // texture.
  for (uint16_t id = 14; id <= 25; ++id) {
    if (Button* b = asButton(findControl(id))) b->setButtonTextures(u"debugbutton.tex", u"debugbutton.tex");
  }
  for (uint16_t id : kValueBoxes) {
    if (EditBox* box = asEditBox(findControl(id))) box->numericOnly = 1;
  }
  return true;
}

// The selection is taken over here, so the first update refills the boxes only if it has changed
// since.
void UnitEditorScreen::open() {
  Screen::open();
  shownUnit = units::unitServices().selectedUnitId();
  refresh();
}

// Overwrites all seven boxes, including text that was typed but not applied. An id that names no
// unit turns shownUnit into -1 and the boxes into "0".
void UnitEditorScreen::refresh() {
  const units::Unit* u = units::gUnitTable().unitAt(shownUnit);
  if (!u) {
    shownUnit = -1;
    if (Control* id = findControl(6)) id->setText(u"", -1);
    if (Control* name = findControl(7)) name->setText(u"no unit selected", -1);
    for (uint16_t box : kValueBoxes) setBox(*this, box, u"0");
    return;
  }
  char16_t text[256];
  core::formatString(text, 256, u"%lu", static_cast<uint32_t>(shownUnit));
  if (Control* id = findControl(6)) id->setText(text, -1);
  units::itemName(u, text, 256);
  if (Control* name = findControl(7)) name->setText(text, -1);
  const float values[7] = {u->spawn.position.x, u->spawn.position.y, u->spawn.position.z, u->spawn.rotation.x,
                           u->spawn.rotation.y, u->spawn.rotation.z, u->animation.rate};
  for (int i = 0; i < 7; ++i) {
    core::formatString(text, 256, u"%f", static_cast<double>(values[i]));
    setBox(*this, kValueBoxes[i], text);
  }
}

// Watches for two changes: another selected unit refills everything, while another animation on
// the same unit rewrites just the rate box, so numbers being typed into the other boxes survive.
void UnitEditorScreen::update() {
  Screen::update();
  const int32_t selected = units::unitServices().selectedUnitId();
  if (selected != shownUnit) {
    shownUnit = selected;
    refresh();
  }
  const units::Unit* u = units::gUnitTable().unitAt(shownUnit);
  if (!u) return;
  // While an override is on, its animation is the one compared, so switching the override on or
  // off can also count as a change.
  const int32_t animation = u->animation.overrideOn ? u->animation.overrideAnimation : u->animation.animation;
  if (animation != shownAnimation) {
    shownAnimation = animation;
    char16_t text[64];
    core::formatString(text, 64, u"%f", static_cast<double>(u->animation.rate));
    setBox(*this, 26, text);
  }
}

// The sum starts from the boxes, not from the unit, so a button press also applies numbers typed
// before it. With "12.5" in box 8 and an offset of 0.1 the unit goes to x = 12.6.
void UnitEditorScreen::moveAndTurn(const float offset[6]) {
  units::Unit* u = units::gUnitTable().unitAt(shownUnit);
  if (!u) return;
  float v[6];
  for (int i = 0; i < 6; ++i) v[i] = boxNumber(*this, kValueBoxes[i]) + offset[i];
  // Brings angles above a full turn back: 6.0 plus 0.7853982 gives 6.7853982, which becomes about
  // 0.5022. Negative angles stay as they are.
  for (int i = 3; i < 6; ++i) {
    while (v[i] > kTwoPi) v[i] -= kTwoPi;
  }
  u->placeUnit({v[0], v[1], v[2]}, false, true, {v[3], v[4], v[5]}, 0);
}

// Sends the boxes to the unit with zero offsets, then the rate. The rate is set when it differs by
// more than the float epsilon, so an unchanged value causes no call.
void UnitEditorScreen::apply() {
  const float none[6] = {};
  moveAndTurn(none);
  units::Unit* u = units::gUnitTable().unitAt(shownUnit);
  if (!u) return;
  const float rate = boxNumber(*this, 26);
  if (std::abs(rate - u->animation.rate) > 1.1920929e-7f) u->setAnimationRate(rate);
}

// Acts on WM_CHAR alone but returns true for other messages too, so keys do not pass beyond this
// screen unless it is fading out. Typed characters go to the box named by typingBox.
bool UnitEditorScreen::onKey(void*, uint32_t message, uintptr_t wParam, intptr_t) {
  if (fadeMode == kFadingOut) return false;
  if (message != platform::WM_CHAR) return true;
  const char16_t c = static_cast<char16_t>(wParam);
  EditBox* box = asEditBox(findControl(static_cast<uint16_t>(typingBox)));
  switch (c) {
    case u'\r':
      if (units::gUnitTable().unitAt(shownUnit)) {
        // The order matters: refresh first would replace the typed numbers with the unit's old
        // ones.
        apply();
        refresh();
      }
      break;
    case 27: gScreenManager().popScreen(id, false); break;
    case 8:
      if (box) box->backspace();
      break;
    // Tab is dropped here so that it does not reach typeChar.
    case u'\t': break;
    default:
      if (box) box->typeChar(c);
      break;
  }
  return true;
}

bool UnitEditorScreen::onMouse(uint32_t event, ControlPoint p) {
  if (fadeMode == kFadingOut) return false;
  if (event != 0) return Screen::onMouse(event, p);
  Control* hit = nullptr;
  for (auto& c : controls) {
    // Pictures are passed over because the background panel, control 0, comes first in the table
    // and lies under the other controls; it would otherwise take their clicks.
    if (c->kind == kPictureKind) continue;
    if (c->clickTest(p, false)) {
      hit = c.get();
      break;
    }
  }
  // With no unit the controls do nothing, and a click on them falls through to the panel test
  // below.
  units::Unit* u = units::gUnitTable().unitAt(shownUnit);
  if (hit && u) {
    const uint16_t id = hit->id;
    float offset[6] = {};
    bool move = false;
    if (asEditBox(hit)) {
      typingBox = id;
    } else if (id >= 14 && id <= 19) {
      // Pairs of ids share an axis, even ids add and odd ids subtract: 17 gives index (17 - 14) /
      // 2 = 1 and -0.1, a step down in y.
      offset[(id - 14) / 2] = (id % 2 == 0) ? 0.1f : -0.1f;
      move = true;
    } else if (id >= 20 && id <= 22) {
      // The random angle is added to the one in the box, and moveAndTurn wraps the sum.
      offset[3 + id - 20] = core::gRandomChannels().randomFloat(core::kRandomGraphics, 0.0f, kTwoPi);
      move = true;
    } else if (id >= 23 && id <= 25) {
      offset[3 + id - 23] = kQuarterPi;
      move = true;
    } else if (id == 27) {
      u->refreshUnitVisual(1);
    } else if (id >= 28 && id <= 34) {
      // One bit for each wear button: 28 gives 2, 29 gives 4, and so on up to 34, which gives 128.
      u->setUnitWear(2u << (id - 28));
    } else if (id == 35) {
      apply();
    }
    if (Button* b = asButton(hit)) pressButton(b);
    // Has to run before refresh, since it reads the boxes that refresh then fills with the unit's
    // new values.
    if (move) moveAndTurn(offset);
    refresh();
    return true;
  }
  Control* panel = findControl(0);
  // A click on bare panel stops here and does not reach the base class.
  if (panel && panel->clickTest(p, true)) return true;
  return Screen::onMouse(event, p);
}

}  // namespace ui
