// The developer screens: the unit editor's fields and buttons on the
// selected unit, and the placement list's categories and entries.
#include "ui/editor_screens.h"

#include <gtest/gtest.h>

#include <cmath>

#include "database/dbase.h"
#include "platform/system/utf8.h"
#include "tests/ui/ui_fixture.h"
#include "ui/edit_box.h"
#include "ui/screen_manager.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

using namespace ui;

namespace {

// Drives the unit editor and the placement list through the real screen manager, with a stub
// service that reports whatever id a test puts in `selected`; -1 stands for no selection. SetUp
// installs the stub before the screens are created, and TearDown destroys the screens before it
// withdraws the stub and frees the database. A test presses a button by sending a packed mouse
// point to the manager, then reads control texts and the unit's spawn data.
struct Services : units::UnitServices {
  int32_t selected = -1;
  int32_t selectedUnitId() const override { return selected; }
};

// Packs the rectangle's centre as mouse messages do, x in the low 16 bits and y in the high 16. A
// rectangle from (10, 20) to (30, 60) gives 40 * 65536 + 20 = 2621460. The halves are joined
// without a mask, so neither coordinate may be negative or above 65535.
uint32_t packed(const ControlRect& r) {
  return static_cast<uint32_t>((r.left + r.right) / 2) | static_cast<uint32_t>((r.top + r.bottom) / 2) << 16;
}

struct EditorScreensTest : ui_test::UiFixture {
  ScreenManager& m = gScreenManager();
  Services services;

  void SetUp() override {
    UiFixture::SetUp();
    units::setUnitServices(&services);
    m.createScreens();
  }
  void TearDown() override {
    m.destroyScreens();
    units::setUnitServices(nullptr);
    database::gDatabase().freeDatabase();
    UiFixture::TearDown();
  }
  UnitEditorScreen& editor() { return *dynamic_cast<UnitEditorScreen*>(m.screenById(kUnitEditorScreen)); }
  PlacementListScreen& list() { return *dynamic_cast<PlacementListScreen*>(m.screenById(kPlacementListScreen)); }
  std::string text(Screen& s, uint16_t id) { return platform::utf16ToUtf8(s.findControl(id)->text); }
  void click(Screen& s, uint16_t id) {
    tick(0.2f);  // past the click guard
    m.dispatchMouseToScreens(0, packed(s.findControl(id)->rect()));
  }
};

TEST_F(EditorScreensTest, WithoutASelectedUnitTheEditorSaysSoAndItsButtonsDoNothing) {
  m.pushScreen(kUnitEditorScreen);
  EXPECT_EQ(text(editor(), 7), "no unit selected");
  EXPECT_EQ(text(editor(), 6), "");
  EXPECT_EQ(text(editor(), 8), "0");
  click(editor(), 14);
  click(editor(), 23);
  EXPECT_EQ(text(editor(), 8), "0");
  EXPECT_EQ(text(editor(), 11), "0");
}

TEST_F(EditorScreensTest, ThePlusAndAngleButtonsMoveAndTurnTheSelectedUnit) {
  auto* u = new units::Unit();
  u->unitId = 3;
  u->spawn.position = {1.0f, 2.0f, 3.0f};
  // Starting just under 2 pi makes the first turn wrap: 6.7854 becomes 0.5022, then 1.2876 and
  // 2.0730.
  u->spawn.rotation = {6.0f, 0.0f, 0.0f};
  units::gUnitTable().storeUnit(3, u);
  services.selected = 3;
  m.pushScreen(kUnitEditorScreen);
  EXPECT_EQ(text(editor(), 6), "3");
  EXPECT_EQ(text(editor(), 8), "1.000000");
  for (int i = 0; i < 3; ++i) click(editor(), 23);  // +45 on angle 1
  // 6.0 + 3 pi / 4, brought below 2 pi at each step.
  EXPECT_NEAR(u->spawn.rotation.x, 6.0 + 3.0 * 0.78539816 - 2.0 * 3.14159265, 1e-4);
  EXPECT_NEAR(u->spawn.rotation.x, 2.0730, 1e-3);
  click(editor(), 15);  // x - 0.1
  EXPECT_NEAR(u->spawn.position.x, 0.9f, 1e-5);
  EXPECT_EQ(text(editor(), 8), "0.900000") << "the fields follow each action";
  click(editor(), 16);  // y + 0.1
  EXPECT_NEAR(u->spawn.position.y, 2.1f, 1e-5);
}

TEST_F(EditorScreensTest, CategoriesAreSortedAndAFullCategoryStopsAtTheScreenEdge) {
  list().create();
  std::vector<std::string> names;
  // Control 0 is passed over; the categories fill the places from 1 up to fixedControls, which is
  // therefore 72.
  for (uint32_t i = 1; i < list().fixedControls; ++i) names.push_back(platform::utf16ToUtf8(list().controls[i]->text));
  ASSERT_EQ(names.size(), 71u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  })) << "without regard to case";
  EXPECT_EQ(list().controls[1]->rect().left, 1024 / 2 + 1);
  EXPECT_EQ(list().controls[1]->rect().top, 5);

  // 400 types of sort type 3: from Width/2 + 200, columns of 150 every 155.
  auto& db = database::gDatabase();
  // 400 is well above the 126 entries that fit, so the screen edge ends the list and not the
  // supply of types.
  for (int32_t id = 0; id < 400; ++id) {
    auto* r = new database::UnitTypeRecord;
    r->id = id;
    r->sorttype = static_cast<database::SortType>(3);
    core::setPtrArrayAt(db.unitTypes, static_cast<uint32_t>(id), r);
  }
  list().listUnitTypesInCategory(3);
  // Entries are appended behind the fixed controls, so the difference in size counts them.
  const uint32_t entries = static_cast<uint32_t>(list().controls.size()) - list().fixedControls;
  // Rows of 18 from 5: 42 fit in 768; columns start at 712, 867 and 1022.
  EXPECT_EQ(entries, 3u * 42u) << "stops where a column would start at the edge";
  // The third column starts at 1022 and would run to 1172, so its entries keep a width of 2
  // pixels.
  EXPECT_EQ(list().controls.back()->rect().right, 1024) << "a right edge past Width is cut";
  list().listUnitTypesInCategory(5);
  EXPECT_EQ(list().controls.size(), list().fixedControls) << "the old entries go";
}

}  // namespace
