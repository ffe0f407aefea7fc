// The debug overlay's pages as drawn: texts compared whole, with their left
// edges, line tops and colours, read from the overlay's trace.
#include "app/debug_overlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "database/display_names.h"
#include "flow/weather_clock.h"
#include "tests/app/app_world.h"
#include "tests/support/child_process.h"
#include "world/portals/portal.h"

namespace {

using app_test::TableUnits;

// One row of the trace file: frame number, left edge, line top, colour word, then the text up to
// the end of the row. OverlayWorld::frame draws a page and parses these rows, and the tests look
// lines up by how their text starts.
struct Line {
  uint32_t frame = 0;
  int32_t left = 0, top = 0;
  std::string colour, text;
};

// Sets up renderer, fonts, client and overlay through the program's globals and steps time by
// hand, so each figure on a page follows from the ticks a test passes to frame().
struct OverlayWorld : app_test::AppWorld {
  app_test::RecordingRenderer renderer;
  std::string folder = testing_support::makeTempFolder("overlay");
  // Built from folder, so it has to be declared after it.
  std::string tracePath = folder + "/overlay.txt";
  app::DebugOverlay overlay;
  core::DebugStats& stats = core::gDebugStats();
  uint64_t tick = 1000;

  // The renderer is put in place before the fonts are created, and the trace variable is set
  // before the first page is drawn.
  OverlayWorld() {
    render::gRenderer = &renderer;
    render::gFontCache().createFonts();
    setenv("VELMORROW_OVERLAY_TRACE", tracePath.c_str(), 1);
    core::installDebugOverlayDrawer(&overlay);
    app::gGameClient = new app::GameClient();
    app::gGameClient->paused = 0;  // a new client waits paused for its start
    // The right-hand columns are measured from this width: 1024 - 360 = 664 for the unit page and
    // 1024 - 300 = 724 for the character page.
    core::gConfig().setConfigInt(cfg::kWidth, 1024);
    // Makes a tick a millisecond: the default step of 40 ticks is 25 frames a second.
    stats.ticksPerSecond = 1000;
  }
  // The drawer goes first, since overlay is a member and dies after this body. The fonts are
  // released while the renderer is still set.
  ~OverlayWorld() override {
    core::installDebugOverlayDrawer(nullptr);
    unsetenv("VELMORROW_OVERLAY_TRACE");
    render::gFontCache().releaseFonts();
    render::gRenderer = nullptr;
    testing_support::removeFolder(folder);
  }
  // The distance from one line to the next: half the height of font slot 3, rounded down.
  int32_t h() const { return render::gFontCache().slots[3].metrics.height >> 1; }
  // One overlay frame ticks after the last; the lines it drew.
  std::vector<Line> frame(int32_t page, uint64_t ticks = 40) {
    stats.page = page;
    // Time moves before the draw, so the overlay sees exactly this many ticks since the last
    // frame.
    tick += ticks;
    system.timeStampCounter = tick;
    core::drawDebugScreen();
    std::vector<Line> lines;
    std::istringstream in(testing_support::readWholeFile(tracePath));
    for (std::string row; std::getline(in, row);) {
      Line l;
      std::istringstream fields(row);
      fields >> l.frame >> l.left >> l.top >> l.colour;
      // The file is read from its start on each call and also holds earlier frames. Only rows
      // carrying the current frame count are kept.
      if (l.frame != stats.frameCount) continue;
      // The text is cut from the row rather than read with >>, which would swallow the leading
      // blanks of indented lines. Nothing after the colour and its blank gives an empty text, and
      // the line still counts.
      const size_t at = row.find(l.colour + " ");
      l.text = at == std::string::npos ? "" : row.substr(at + l.colour.size() + 1);
      lines.push_back(l);
    }
    return lines;
  }
  // Gives the first line that starts this way, or null. The pointer leads into the caller's
  // vector, so tests can step to neighbouring lines with [1] or [-1], but it is lost once that
  // vector is assigned again.
  static const Line* find(const std::vector<Line>& lines, const std::string& start) {
    for (const Line& l : lines)
      if (l.text.rfind(start, 0) == 0) return &l;
    return nullptr;
  }
  world::DungeonInstance& instance() {
    auto* owned = new app_test::ScriptedInstance();
    // Storing returns the index, and setting it as current is what makes the world pages find this
    // instance.
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(owned);
    return *owned;
  }
  // Stores an otherwise unfilled room under the given id and hands it back for the test to fill.
  world::Room& room(world::DungeonInstance& in, int32_t id) {
    auto* r = new world::Room(-1, id);
    in.storeRoom(r);
    return *r;
  }
};

// gtest builds a new fixture object for each test, so the constructor and destructor above take
// the place of SetUp and TearDown.
class DebugOverlayTest : public testing::Test, public OverlayWorld {};

TEST_F(DebugOverlayTest, PageZeroDrawsNothingButHandsTheLightingOverAndBack) {
  // Differs from the 0 the overlay sets, so a missing restore would show.
  renderer.setCullMode(1);
  const auto lines = frame(0);
  EXPECT_TRUE(lines.empty());
  // Page 0 still counts as a drawn frame although it leaves no rows.
  EXPECT_EQ(stats.frameCount, 1u);
  EXPECT_EQ(stats.savedCullMode, 1) << "the cull mode is read before the overlay sets 0";
  EXPECT_EQ(renderer.cullMode, 1) << "and put back after";
  EXPECT_EQ(renderer.lightSet, nullptr) << "the second hand-over leaves no light set";
  EXPECT_FLOAT_EQ(renderer.sceneColour[0], 1.0f);
  EXPECT_TRUE(inOrder({"setCullMode 0", "setCullMode 1"}));
}

TEST_F(DebugOverlayTest, TheFpsLineIsZeroOnTheFirstFrameAndSaysPaused) {
  // The first frame has no earlier one to measure from, hence 0.000.
  auto lines = frame(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "FPS:   0.000 Running");
  EXPECT_EQ(lines[0].left, 10);
  EXPECT_EQ(lines[0].top, 5);
  app::gGameClient->paused = 1;
  // 1000 ticks a second over 50 ticks is 20 frames a second.
  lines = frame(1, 50);
  EXPECT_EQ(lines[0].text, "FPS:  20.000 PAUSED!");
}

TEST_F(DebugOverlayTest, BasicStatsTurnRedBelowTwentyFiveFramesASecond) {
  // Gives the cases below an earlier frame to measure from. Without it the first would read 0.000.
  frame(0);
  struct Case {
    uint64_t ticksPerSecond, elapsed;
    const char* fps;
    const char* colour;
  };
  // 249 / 10 = 24.9 is red and 250 / 10 = 25.0 is green, so the limit itself still counts as fast
  // enough.
  for (const Case c : {Case{249, 10, "  24.900", "red"}, Case{250, 10, "  25.000", "green"}}) {
    stats.ticksPerSecond = c.ticksPerSecond;
    const auto lines = frame(2, c.elapsed);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, std::string("Basic stats FPS:") + c.fps);
    EXPECT_EQ(lines[0].colour, c.colour);
    EXPECT_EQ(lines[1].left, 210) << "the second text of the first line";
    EXPECT_EQ(lines[1].top, 5);
  }
}

TEST_F(DebugOverlayTest, BasicStatsLinesInOrderOneHalfCellApart) {
  core::gConfig().setConfigInt(cfg::kNoClipping, 1);
  core::gConfig().setConfigInt(cfg::kNoAI, 1);
  core::gConfig().setConfigInt(cfg::kMaxShadowPasses, 3);
  // This flag is what turns the DrawCalls text red, checked further down.
  stats.drawCallWarning = 1;
  flow::gWeatherClock().hour = 9;
  flow::gWeatherClock().minutes = 30.0f;
  const auto lines = frame(2);
  const int32_t step = h();
  // With a step of 0 all lines would share one top and the comparisons below would prove nothing.
  ASSERT_GT(step, 0);
  // Eleven of the thirteen lines. The other two, starting "Release build." and "MaxShadowPasses:",
  // are looked up on their own below. Four texts share the row at 5 + 3 * step and differ in their
  // left edges.
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {5, "Basic stats FPS:   0.000"},
      {5, std::string("Running  Clip?No  Time:   0.000  LastElapsed:  0.00/  0.00") + "  " + " " + "    " + " "},
      {5 + step, "GAME TIME: 9:30  WEATHER:CLEAR  CHANGE:0.00"},
      {5 + 3 * step, "Frames:000001  MVPS:  0.00"},
      {5 + 3 * step, "DrawCalls:000000"},
      {5 + 3 * step, "DrawVert:000000"},
      {5 + 3 * step, "VB:000000  Verts:000000  IB:000000  Indices:000000"},
      {5 + 5 * step, "Post Processing: Normal tone pass"},
      {5 + 6 * step, "Sound buffers:000 Sound?(Enabled)  Music?(Enabled)"},
      {5 + 7 * step, "Units  total-world(0)  zoneActive(0)    AllocParticles:000000  AvailParticles:000000"},
      {5 + 8 * step, "Rooms discarded:0  Rooms reloaded:0"},
  };
  for (const auto& [top, text] : expected) {
    const Line* l = find(lines, text);
    ASSERT_NE(l, nullptr) << text;
    // find compares only the start, so this catches anything added at the end.
    EXPECT_EQ(l->text, text);
    EXPECT_EQ(l->top, top) << text;
  }
  const Line* build = find(lines, "Release build.  AI:OFF");
  ASSERT_NE(build, nullptr);
  EXPECT_NE(build->text.find("Culling:CCW  Lighting:Diffuse"), std::string::npos) << build->text;
  EXPECT_EQ(find(lines, "DrawCalls:")->colour, "red");
  EXPECT_EQ(find(lines, "DrawCalls:")->left, 240);
  EXPECT_EQ(find(lines, "DrawVert:")->left, 390);
  EXPECT_EQ(find(lines, "VB:")->left, 540);
  EXPECT_EQ(find(lines, "MaxShadowPasses:")->text,
            "MaxShadowPasses:3   Glare:" + platform::utf16ToUtf8(renderer.glareModeName()));
  EXPECT_EQ(lines.size(), 13u) << "no dungeon line without an instance";
}

TEST_F(DebugOverlayTest, PostProcessingLineByItsSetting) {
  for (const auto& [value, text] : std::vector<std::pair<int32_t, std::string>>{
           {0, "Post Processing: Normal tone pass"}, {1, "Post Processing: No tone"}, {2, ""}}) {
    core::gConfig().setConfigInt(cfg::kPostprocess, value);
    const auto lines = frame(2);
    const Line* sound = find(lines, "Sound buffers:");
    ASSERT_NE(sound, nullptr);
    // The line drawn just before the sound line, whatever its text. It has to be reached this way
    // because an empty text cannot be searched for.
    const Line* before = &sound[-1];
    EXPECT_EQ(before->text, text) << value;
    // Value 2 prints nothing but still takes up its row, so the lines below do not move up.
    EXPECT_EQ(before->top, sound->top - h());
  }
}

TEST_F(DebugOverlayTest, APendingScreenshotHidesTheOverlayOnlyWithNoScreenshotClutter) {
  renderer.screenshotRequested = 1;
  EXPECT_EQ(frame(1).size(), 1u) << "clutter allowed";
  core::gConfig().setConfigInt(cfg::kNoscreenshotclutter, 1);
  const uint32_t before = stats.frameCount;
  const std::string traced = testing_support::readWholeFile(tracePath);
  // The result is not used: as the frame count stands still, frame() would return the rows of the
  // previous frame again.
  frame(1);
  EXPECT_EQ(stats.frameCount, before) << "the frame is not counted";
  EXPECT_EQ(testing_support::readWholeFile(tracePath), traced) << "nor drawn";
  renderer.screenshotRequested = 0;
  EXPECT_EQ(frame(1).size(), 1u);
}

TEST_F(DebugOverlayTest, TheTimingPageListsFortyOneRowsWithZeroSharesWhenNothingWasMeasured) {
  auto lines = frame(4);
  const Line* input = find(lines, "Input:");
  ASSERT_NE(input, nullptr);
  // The index of "Input:", so that the timing rows can be counted from there without the lines
  // above them.
  const size_t first = static_cast<size_t>(input - lines.data());
  ASSERT_EQ(lines.size() - first, 41u);
  EXPECT_EQ(lines[first].text, "Input:   0.0000 ms");
  EXPECT_EQ(find(lines, "        SetupMaterial:")->text, "        SetupMaterial:   0.0000 ms ( 0.000%)");
  EXPECT_EQ(lines.back().text, "FinalPass:   0.0000 ms");
  // Events [35] comes before Events [33].
  stats.timings[35].total = 2;  // 2 ms at 1000 ticks a second
  stats.timings[33].total = 1;
  // The base of the SetupMaterial share: 1 tick in [17] out of 4 in [14] is 25.000%. With both at
  // 0, as in the first frame, the share prints as 0.000%.
  stats.timings[14].total = 4;
  stats.timings[17].total = 1;
  lines = frame(4);
  // Two rows carry this label. find returns the upper one, and events[1] is the row after it.
  const Line* events = find(lines, "Events:");
  ASSERT_NE(events, nullptr);
  EXPECT_EQ(events[0].text, "Events:   2.0000 ms");
  EXPECT_EQ(events[1].text, "Events:   1.0000 ms");
  EXPECT_EQ(events[1].top, events[0].top + h());
  EXPECT_EQ(find(lines, "        SetupMaterial:")->text, "        SetupMaterial:   1.0000 ms (25.000%)");
}

TEST_F(DebugOverlayTest, WithoutAnInstanceTheWorldPagesShowNoneAndStopEarly) {
  // The player exists and is selected as unit 0. What is absent is a dungeon instance, so the
  // pages must cope with a unit that stands in no room.
  TableUnits::make(0);
  app::gGameClient->playerUnits[0] = 0;
  auto lines = frame(5);
  ASSERT_NE(find(lines, "Player ContactType: None"), nullptr);
  EXPECT_NE(find(lines, "Player Position: (  0.000   0.000   0.000 )"), nullptr);
  EXPECT_NE(find(lines, "Animation: None  (  0.000 )"), nullptr);
  EXPECT_NE(find(lines, "Last Bumped: -1 Walls"), nullptr);
  EXPECT_EQ(lines.front().text, "Physics stats FPS:   0.000") << "a zero step prints 0";
  // Page 5 starts at top 10, unlike pages 1 and 2, which start at 5.
  EXPECT_EQ(lines.front().top, 10);

  lines = frame(7);
  // The heading is all that page 7 draws without an instance.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text.rfind("Character Stats FPS:", 0), 0u);

  lines = frame(8);
  EXPECT_EQ(lines.back().text, "Room stats");
}

TEST_F(DebugOverlayTest, TheUnitPageShowsTheSelectionThePlayerOrNothing) {
  auto& in = instance();
  room(in, 1);
  room(in, 2);
  room(in, 3);
  units::Unit& player = TableUnits::make(0);
  player.spawn.roomIndex = 1;
  player.spawn.position = {1.0f, 0.0f, 1.0f};
  units::Unit& near = TableUnits::make(1);
  near.spawn.roomIndex = 1;
  units::Unit& beyond = TableUnits::make(2);
  beyond.spawn.roomIndex = 2;
  beyond.spawn.position = {1.0f, 0.0f, 5.0f};
  units::Unit& unreached = TableUnits::make(3);
  // No portal is made to room 3, for the last RPos case.
  unreached.spawn.roomIndex = 3;
  // A portal from room 1 to room 2 whose far side moves room 2 by 10 in x.
  const int32_t portalId = in.createPortal();
  auto* portal = new world::Portal(portalId);
  portal->sides[0].roomId = 1;
  portal->sides[1].roomId = 2;
  portal->sides[1].toFarRoom.m[3][0] = 10.0f;
  in.storePortal(portalId, portal);
  // Room 1, where the player stands, has to list the portal for it to be found from there.
  in.roomAt(1)->portalIds = {portalId};
  app::gGameClient->playerUnits[0] = 0;

  const int32_t column = 1024 - 360;
  // Page 6 draws page 5 as well, so only lines at the right column's left edge are taken for unit
  // lines.
  auto unitLine = [&](const std::vector<Line>& lines, const std::string& start) -> const Line* {
    for (const Line& l : lines)
      if (l.left == column && l.text.rfind(start, 0) == 0) return &l;
    return nullptr;
  };

  // Minus one stands for no selection, and the page falls back to the player.
  app::gGameClient->selectedUnit = -1;
  auto lines = frame(6);
  const Line* id = unitLine(lines, "ID:");
  ASSERT_NE(id, nullptr) << "the player, without a selection";
  EXPECT_EQ(id->text, "ID:0 (0x0)  Collides?Y  Wear:" + platform::utf16ToUtf8(database::wearName(0)));
  EXPECT_EQ(unitLine(lines, "Unit: ")->top, 10);
  EXPECT_EQ(unitLine(lines, "RPos:"), nullptr) << "the player's own room";

  app::gGameClient->selectedUnit = 1;
  lines = frame(6);
  EXPECT_EQ(unitLine(lines, "ID:")->text.rfind("ID:1 (0x1)", 0), 0u);
  EXPECT_EQ(unitLine(lines, "RPos:"), nullptr) << "a unit in the player's room";

  app::gGameClient->selectedUnit = 2;
  lines = frame(6);
  // The distance is the length of that offset: the root of 10 * 10 + 4 * 4 = 116, about 10.77.
  ASSERT_NE(unitLine(lines, "RPos:"), nullptr);
  // (1, 0, 5) carried to (11, 0, 5), less the player's (1, 0, 1).
  EXPECT_EQ(unitLine(lines, "RPos:")->text, "RPos:( 10.000   0.000   4.000 )   10.77m");

  app::gGameClient->selectedUnit = 3;
  lines = frame(6);
  // The line is still drawn, with zeros, when the unit's room cannot be brought into the player's.
  EXPECT_EQ(unitLine(lines, "RPos:")->text, "RPos:(  0.000   0.000   0.000 )    0.00m") << "no portal leads there";

  app::gGameClient->selectedUnit = -1;
  app::gGameClient->playerUnits[0] = -1;
  lines = frame(6);
  EXPECT_EQ(unitLine(lines, "Unit: "), nullptr) << "neither: page 5 alone";
  EXPECT_NE(find(lines, "Physics stats FPS:"), nullptr);
}

TEST_F(DebugOverlayTest, TheRoomPageCountsUnitsRedAboveThirtyAndListsFifteenSlots) {
  auto& in = instance();
  world::Room& r = room(in, 1);
  units::Unit& player = TableUnits::make(0);
  player.spawn.roomIndex = 1;
  app::gGameClient->playerUnits[0] = 0;
  // These three add up to the 8 of the Total line: 2 + 5 + 1.
  r.stats.ceilingSurfaces = 2;
  r.stats.wallSurfaces = 5;
  r.stats.floorSurfaces = 1;
  // The first and last of the eight trim counts, which print as wTop and Floor. A shifted column
  // would show.
  r.stats.trimPieces[0] = 4;
  r.stats.trimPieces[7] = 9;
  for (const auto& [count, colour] : std::vector<std::pair<int, std::string>>{{30, "green"}, {31, "red"}}) {
    // Only the number of ids matters here, so all are 0. Thirty is still green, thirty-one is red.
    r.unitIds.assign(static_cast<size_t>(count), 0);
    const auto lines = frame(8);
    const Line* units = find(lines, "Current Units:");
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->text, "Current Units:" + std::to_string(count));
    EXPECT_EQ(units->colour, colour);
    EXPECT_EQ(units->left, 210);
    EXPECT_EQ(units->top, find(lines, "Placement:")->top);
    EXPECT_EQ(find(lines, "Total:")->text, "Total:      0.000       8");
    EXPECT_EQ(find(lines, " Trim wTop:")->text,
              " Trim wTop:4  wBase:0  dVert:0  dHorz:0  dThresh:0  Vault:0  Arch:0  Floor:9");
    EXPECT_EQ(find(lines, "MIN PIXEL LIGHTS OK")->left, 10);
    EXPECT_EQ(find(lines, "MAX VERTEX LIGHTS OK")->left, 410);
    const Line* slot0 = find(lines, "Room  0: Room:");
    ASSERT_NE(slot0, nullptr);
    EXPECT_NE(find(lines, "Room 14: Room:"), nullptr);
    // Slot lines follow one another, so the fifteenth is fourteen places after the first.
    EXPECT_EQ(slot0[14].text.rfind("Room 14: Room:", 0), 0u) << "fifteen slot lines in order";
  }
}

TEST_F(DebugOverlayTest, TheAdapterPageDrawsItsThreeLinesBelowPageTwoInGreen) {
  const auto lines = frame(3);
  const Line* rooms = find(lines, "Rooms discarded:");
  ASSERT_NE(rooms, nullptr);
  // Counts the lines after "Rooms discarded:", which is the last one of page 2.
  ASSERT_EQ(lines.data() + lines.size() - (rooms + 1), 3) << "the adapter's three lines follow";
  EXPECT_EQ(rooms[1].top, rooms->top + h());
  EXPECT_EQ(rooms[3].text.rfind("Mode:", 0), 0u);
  EXPECT_TRUE(inOrder({"drawTextBatch Mode:"}));
  bool green = false;
  for (const std::string& t : trace)
    if (t.rfind("drawTextBatch Mode:", 0) == 0) green = t.find(" 1 (0 1 0 1) 0 (0 0 1 1)") != std::string::npos;
  EXPECT_TRUE(green) << "font 3 green without shadow";
}

}  // namespace

TEST_F(DebugOverlayTest, TheCharacterPageDrawsTheSheetsAndFlagsOfThePlayerAndTheSelection) {
  // Without an instance page 7 would stop after its heading.
  instance();
  units::Unit& player = TableUnits::make(0);
  // Each unit gets a different flag, so a flag drawn in the wrong column is noticed.
  player.current.statusFlags[0] = 1;                // Poisoned
  TableUnits::make(1).current.statusFlags[16] = 1;  // Held
  app::gGameClient->playerUnits[0] = 0;
  app::gGameClient->selectedUnit = 1;
  // Drops the calls made during setup, so the positions compared below come from this one frame.
  trace.clear();
  frame(7);
  // The displays draw straight to the renderer: one text batch a line.
  auto batchAt = [&](const std::string& text, int32_t left) -> int {
    const std::string start = "drawTextBatch " + text + " (" + std::to_string(left) + " ";
    for (size_t i = 0; i < trace.size(); ++i)
      if (trace[i].rfind(start, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  const int32_t column = 1024 - 300;
  // The player's sheet is in the left column, the selected unit's in the right. Comparing
  // positions shows that each sheet runs from its heading down to its last line.
  for (int32_t left : {10, column}) {
    SCOPED_TRACE(left);
    const int sheet = batchAt("Stat             Base   Current", left);
    ASSERT_GE(sheet, 0);
    EXPECT_GT(batchAt("Resist Magic:          0.0", left), sheet) << "the sheet's last line";
  }
  EXPECT_GE(batchAt("Poisoned", 10), 0);
  // Each flag must be missing from the other unit's column.
  EXPECT_EQ(batchAt("Poisoned", column), -1);
  EXPECT_GE(batchAt("Held", column), 0);
  EXPECT_EQ(batchAt("Held", 10), -1);
}
