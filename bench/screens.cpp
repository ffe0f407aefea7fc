// drawScreens every frame: one open screen of 79 controls (buttons with
// labels, pictures with text, plain labels, check buttons and edit fields,
// as many as the heads-up display has) drawn through the Direct3D renderer
// on the recording device, with the font cache's glyphs already in its
// atlas. Target: under 0.2 ms CPU a frame.
// The heads-up display's update and draw over a player (without the map
// view), on the same device. Target: under 0.15 ms a frame.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/counting_renderer.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "database/dbase.h"
#include "database/spell_record.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/gdi/fake_glyph_source.h"
#include "platform/gdi/freetype_glyph_source.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "platform/window/window_layer.h"
#include "render/d3d9_renderer.h"
#include "render/font_cache.h"
#include "render/texture_manager.h"
#include "tests/support/recording_device.h"
#include "ui/character_panel.h"
#include "ui/console_screen.h"
#include "ui/editor_screens.h"
#include "ui/help_texts.h"
#include "ui/hud_screen.h"
#include "ui/interface_clock.h"
#include "ui/journal_screen.h"
#include "ui/list_box.h"
#include "ui/load_game_screen.h"
#include "ui/options_screen.h"
#include "ui/pause_screen.h"
#include "ui/screen.h"
#include "ui/screen_manager.h"
#include "ui/shop_screen.h"
#include "units/unit.h"
#include "units/unit_kinds.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

using namespace platform::d3d9;

namespace {

constexpr uint32_t kControls = 79;

// Kinds by row: push buttons, pictures with text, labels, check buttons, edit fields.
std::vector<ui::LayoutRecord> benchTable(std::vector<std::u16string>& texts) {
  static const uint32_t kinds[] = {1, 6, 12, 6, 12, 2, 1, 12, 6, 3};
  std::vector<ui::LayoutRecord> table;
  texts.reserve(kControls);
  for (uint32_t i = 0; i < kControls; ++i) {
    texts.push_back(u"Control " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u" 100/250");
    const int32_t x = static_cast<int32_t>(i % 8) * 128, y = static_cast<int32_t>(i / 8) * 76;
    table.push_back({static_cast<uint16_t>(i + 1), kinds[i % 10], i % 3 == 0 ? 3u : 1u, x, y, x + 120, y + 40,
                     texts.back().c_str(), u"tooltip"});
  }
  return table;
}

using bench_support::CountingRenderer;

struct BenchScreen : ui::Screen {
  std::vector<std::u16string> texts;
  std::vector<ui::LayoutRecord> table = benchTable(texts);
  uint32_t describe(int32_t* outLayoutId, const ui::LayoutRecord** outTable) override {
    *outLayoutId = 0;
    *outTable = table.data();
    return static_cast<uint32_t>(table.size());
  }
};

// The recording device at 1024 x 768 with the renderer and the font cache
// over it, all put away again at the end.
struct InterfaceDevice {
  RecordingDirect3D* d3d = new RecordingDirect3D();
  PresentParameters presentation = testing_support::windowedPresentation(1024, 768);
  RecordingDevice* device = testing_support::createRecordingDevice(d3d, presentation);
  CountingRenderer renderer{d3d, device};
  platform::gdi::FreeTypeGlyphSource glyphSource;

  // The machine's fonts unless another glyph source is given.
  explicit InterfaceDevice(platform::gdi::GlyphSource* source = nullptr) {
    render::gRenderer = &renderer;
    core::gConfig().setConfigInt(cfg::kWidth, 1024);
    core::gConfig().setConfigInt(cfg::kHeight, 768);
    platform::gdi::installGlyphSource(source ? source : &glyphSource);
    render::gFontCache().createFonts(&renderer);
  }
  ~InterfaceDevice() {
    render::gFontCache().releaseFonts();
    platform::gdi::installGlyphSource(nullptr);
    render::gTextureManager().destroyAllTextures();
    render::gRenderer = nullptr;
  }
};

void drawScreensWith79Controls(benchmark::State& state) {
  InterfaceDevice screen1024;
  CountingRenderer& renderer = screen1024.renderer;
  auto* device = screen1024.device;

  auto& screens = ui::gScreenManager();
  screens.createScreens();
  auto screen = std::make_unique<BenchScreen>();
  screen->noFade = 1;
  ui::Screen* shown = screen.get();
  screens.installScreen(0, std::move(screen));
  screens.pushScreen(0);
  int32_t status = 0;
  renderer.beginFrame(&status);
  ui::advanceInterfaceClock(1.0f / 60.0f);
  screens.drawScreens();  // the first frame fills the glyph atlas
  device->clearRecords();
  uint64_t frames = 0;
  renderer.glyphs = renderer.batches = 0;
  for (auto _ : state) {
    ui::advanceInterfaceClock(1.0f / 60.0f);
    benchmark::DoNotOptimize(screens.drawScreens());
    ++frames;
    device->clearRecords();
  }
  state.counters["controls"] = static_cast<double>(shown->controls.size());
  state.counters["glyphsPerFrame"] = frames ? static_cast<double>(renderer.glyphs) / static_cast<double>(frames) : 0.0;
  state.counters["textBatchesPerFrame"] =
      frames ? static_cast<double>(renderer.batches) / static_cast<double>(frames) : 0.0;

  screens.destroyScreens();
}
BENCHMARK(drawScreensWith79Controls)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

struct HudPlayerServices : units::UnitServices {
  int32_t localPlayerId() const override { return 1; }
};

void hudUpdateAndDraw(benchmark::State& state) {
  InterfaceDevice screen1024;
  CountingRenderer& renderer = screen1024.renderer;
  auto* device = screen1024.device;
  HudPlayerServices services;
  units::setUnitServices(&services);
  auto* player = new units::Unit(1, units::kPlayerKind, 137);
  player->current.health = 37.2f;
  player->current.healthMax = 120.0f;
  player->current.stamina = 20.0f;
  player->current.staminaMax = 50.0f;
  player->current.mana = 10.0f;
  player->current.manaMax = 40.0f;
  player->spawn.level = 2;
  player->stats.experience = 750;
  units::gUnitTable().storeUnit(1, player);

  auto& screens = ui::gScreenManager();
  screens.createScreens();
  screens.pushScreen(ui::kHudScreen);
  ui::HudScreen& hud = ui::gHudScreen();
  hud.noFade = 1;
  hud.addHudAnnouncement(u"The Wizard's Keep");
  hud.showHoverTargetName(u"Skeleton");
  int32_t status = 0;
  renderer.beginFrame(&status);
  ui::advanceInterfaceClock(1.0f / 60.0f);
  hud.update();
  screens.drawScreens();
  device->clearRecords();
  for (auto _ : state) {
    ui::advanceInterfaceClock(1.0f / 60.0f);
    hud.update();
    benchmark::DoNotOptimize(screens.drawScreens());
    device->clearRecords();
  }
  screens.destroyScreens();
  units::gUnitTable().clearUnitTable();
  units::setUnitServices(nullptr);
}
BENCHMARK(hudUpdateAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

// The character sheet and the inventory open side by side with one item's
// tooltip under the cursor; and the shop with 42 stocked slots beside the
// inventory. Target: under 0.2 ms a frame each.
namespace {

void panelFrames(benchmark::State& state, bool shop) {
  InterfaceDevice screen1024;
  auto* device = screen1024.device;
  HudPlayerServices services;
  units::setUnitServices(&services);
  auto* player = new units::Unit(1, units::kPlayerKind, 136);
  player->flags.hasInventory = 1;
  units::gUnitTable().storeUnit(1, player);
  for (int32_t i = 0; i < 8; ++i) {
    auto* potion = new units::Unit(10 + i, 21, 50);
    units::gUnitTable().storeUnit(static_cast<uint32_t>(10 + i), potion);
    core::appendToIdArray(player->containers[12 + i], 10 + i);
  }
  auto* cabinet = new units::TradeCabinetUnit(2, 50, 1);
  units::gUnitTable().storeUnit(2, cabinet);
  for (int32_t i = 0; i < 42; ++i) {
    auto* ware = new units::Unit(100 + i, 1, 5);
    units::gUnitTable().storeUnit(static_cast<uint32_t>(100 + i), ware);
    core::appendToArray(cabinet->stock, units::StockEntry{10, 100 + i});
  }
  auto& screens = ui::gScreenManager();
  screens.createScreens();
  ui::gShopScreen().merchantId = 2;
  screens.pushScreen(shop ? ui::kShopScreenId : ui::kSheetScreen);
  screens.pushScreen(ui::kInventoryScreen);
  for (ui::Screen* s : screens.openScreens()) s->noFade = 1;
  platform::win().setCursorPos(630, 550);  // over the first pack slot
  int32_t status = 0;
  screen1024.renderer.beginFrame(&status);
  for (int i = 0; i < 10; ++i) {
    ui::advanceInterfaceClock(1.0f / 60.0f);
    for (ui::Screen* s : screens.openScreens()) s->update();
    screens.drawScreens();
  }
  device->clearRecords();
  for (auto _ : state) {
    ui::advanceInterfaceClock(1.0f / 60.0f);
    for (ui::Screen* s : screens.openScreens()) s->update();
    benchmark::DoNotOptimize(screens.drawScreens());
    device->clearRecords();
  }
  screens.destroyScreens();
  units::gUnitTable().clearUnitTable();
  units::setUnitServices(nullptr);
}

void sheetAndInventoryWithTooltip(benchmark::State& state) { panelFrames(state, false); }
void shopWith42Slots(benchmark::State& state) { panelFrames(state, true); }
BENCHMARK(sheetAndInventoryWithTooltip)->Unit(benchmark::kMicrosecond);
BENCHMARK(shopWith42Slots)->Unit(benchmark::kMicrosecond);

}  // namespace

// ---- Options screen ------------------------------------------------------
// Opening the options screen (its 138 controls made at the first open): the
// adapter's 288 display modes (24 sizes at six rates in two formats) listed
// into the resolution and refresh choices and every group set from the
// settings; target under 2 ms. Then its frames with the veil and every
// control drawn; target under 0.2 ms CPU a frame.
namespace {

void addOptionsModes(InterfaceDevice& device) {
  auto& modes = device.d3d->script().adapters[0].modes;
  modes.clear();
  for (uint32_t format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
    for (uint32_t k = 0; k < 24; ++k)
      for (uint32_t rate : {60u, 70u, 72u, 75u, 85u, 100u}) modes.push_back({640 + 40 * k, 480 + 30 * k, rate, format});
  core::gConfig().setConfigInt(cfg::kAdapter, 0);
}

void openOptionsScreen(benchmark::State& state) {
  InterfaceDevice screen1024;
  addOptionsModes(screen1024);
  auto& screens = ui::gScreenManager();
  screens.createScreens();
  ui::Screen* options = screens.screenById(ui::kOptionsScreenId);
  for (auto _ : state) {
    screens.pushScreen(ui::kOptionsScreenId);
    screens.popScreen(ui::kOptionsScreenId, true);
  }
  state.counters["controls"] = static_cast<double>(options->controls.size());
  state.counters["modes"] = static_cast<double>(dynamic_cast<ui::OptionsScreen*>(options)->displayModes.count);
  screens.destroyScreens();
}
BENCHMARK(openOptionsScreen)->Unit(benchmark::kMicrosecond);

void drawOptionsScreen(benchmark::State& state) {
  InterfaceDevice screen1024;
  addOptionsModes(screen1024);
  auto& screens = ui::gScreenManager();
  screens.createScreens();
  screens.pushScreen(ui::kOptionsScreenId);
  int32_t status = 0;
  screen1024.renderer.beginFrame(&status);
  ui::advanceInterfaceClock(1.0f / 60.0f);
  screens.drawScreens();  // the first frame fills the glyph atlas
  screen1024.device->clearRecords();
  for (auto _ : state) {
    ui::advanceInterfaceClock(1.0f / 60.0f);
    benchmark::DoNotOptimize(screens.drawScreens());
    screen1024.device->clearRecords();
  }
  screens.destroyScreens();
}
BENCHMARK(drawOptionsScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

// The warrior's talents view open over the keep with every talent's record,
// two points to spend and the cursor over an icon: its refresh and draw.
// Target: under 0.1 ms a frame. The load screen opened over nine saves of
// the user folder, every head read and the eight entries filled. Target:
// under 5 ms an open.
namespace {

void talentsRefreshAndDraw(benchmark::State& state) {
  InterfaceDevice screen1024;
  auto* device = screen1024.device;
  HudPlayerServices services;
  units::setUnitServices(&services);
  auto* player = new units::Unit(1, units::kPlayerKind, 136);
  player->spawn.level = 3;
  player->skills.talentPoints = 2;
  units::gUnitTable().storeUnit(1, player);
  for (int32_t id = 21; id <= 37; ++id) {
    auto* spell = new database::SpellRecord;
    spell->id = id;
    spell->minimumLevel = 1 + id % 4;
    core::setPtrArrayAt(database::gDatabase().spells, static_cast<uint32_t>(id), spell);
  }
  auto& screens = ui::gScreenManager();
  screens.createScreens();
  screens.pushScreen(ui::kTalentsScreen);
  ui::Screen& view = *screens.screenById(ui::kTalentsScreen);
  view.noFade = 1;
  platform::win().setCursorPos(580, 180);  // over the first icon, before the tooltip's delay
  int32_t status = 0;
  screen1024.renderer.beginFrame(&status);
  view.update();
  screens.drawScreens();
  device->clearRecords();
  for (auto _ : state) {
    ui::advanceInterfaceClock(1.0f / 60.0f);
    view.hoverTime = 0.0f;
    view.update();
    benchmark::DoNotOptimize(screens.drawScreens());
    device->clearRecords();
  }
  screens.destroyScreens();
  database::gDatabase().freeDatabase();
  units::gUnitTable().clearUnitTable();
  units::setUnitServices(nullptr);
}
BENCHMARK(talentsRefreshAndDraw)->Unit(benchmark::kMicrosecond);

void loadScreenOverNineSaves(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmorrow-bench-saves";
  std::filesystem::create_directories(folder / "Velmorrow");
  const char* classes[] = {"warrior", "wizard", "rogue", "cleric"};
  for (int i = 0; i < 9; ++i) {
    std::ofstream(folder / "Velmorrow" / ("Hero" + std::to_string(i) + ".velmorrow"))
        << "version=2\nplayerName=<72,101,114,111," << 48 + i << ",>\nplayerClass=" << classes[i % 4]
        << "\nlevelBase=" << i + 1 << "\n";
  }
  platform::HeadlessSystem system;
  system.moduleFileName = platform::utf8ToUtf16(folder.string() + "/velmorrow");
  system.documentsFolder = platform::utf8ToUtf16(folder.string());
  system.install();
  core::gGameFileSystem().findUserFolder(u"Velmorrow");
  render::TextureManager textures;
  render::installTextureManager(&textures);
  auto& screens = ui::gScreenManager();
  screens.createScreens();
  auto* load = dynamic_cast<ui::LoadGameScreen*>(screens.screenById(ui::kLoadGameScreenId));
  uint32_t listed = 0;
  for (auto _ : state) {
    screens.pushScreen(ui::kLoadGameScreenId);
    listed = load->saveNames.count;
    state.PauseTiming();
    screens.popScreen(ui::kLoadGameScreenId, true);
    state.ResumeTiming();
  }
  state.counters["saves"] = listed;
  if (listed != 9) state.SkipWithError("the nine saves were not all listed");
  screens.destroyScreens();
  textures.destroyAllTextures();
  render::installTextureManager(nullptr);
  std::filesystem::remove_all(folder);
}
BENCHMARK(loadScreenOverNineSaves)->Unit(benchmark::kMicrosecond);

}  // namespace

// The quest log filled with 1,000 lines, each measured alone and with its
// page, on the fake glyph source. Target: under 20 ms for the 1,000.
namespace {

void journalThousandLines(benchmark::State& state) {
  platform::gdi::FakeGlyphSource glyphs;
  InterfaceDevice screen1024(&glyphs);
  auto& screens = ui::gScreenManager();
  screens.createScreens();
  std::vector<std::u16string> lines;
  for (int i = 0; i < 1000; ++i)
    lines.push_back(u"Entry " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                    u" of the quest log, found in the keep\n");
  ui::CharacterPanel* log = ui::characterPanel(ui::kQuestLogScreen);
  size_t pages = 0;
  for (auto _ : state) {
    ui::clearJournal();
    for (const std::u16string& line : lines) ui::addJournalEntry(line.c_str());
    pages = log->questPages.size();
  }
  state.counters["pages"] = static_cast<double>(pages);
  screens.destroyScreens();
}
BENCHMARK(journalThousandLines)->Unit(benchmark::kMillisecond);

}  // namespace

// The console open over 1,000 rows: a frame's update and draw. Target: under
// 0.2 ms CPU a frame.
namespace {

void consoleWithThousandRows(benchmark::State& state) {
  InterfaceDevice screen1024;
  auto* device = screen1024.device;
  auto& screens = ui::gScreenManager();
  screens.createScreens();
  screens.pushScreen(ui::kConsoleScreenId);
  ui::Screen* console = screens.screenById(ui::kConsoleScreenId);
  ui::ListBox* list = ui::asListBox(console->findControl(0));
  if (!list) {
    state.SkipWithError("the console has no list");
    screens.destroyScreens();
    return;
  }
  for (int i = 0; i < 1000; ++i) list->addItem(i % 2 ? u"Unknown command 'lookat'" : u"lookat 12 40 3");
  int32_t status = 0;
  screen1024.renderer.beginFrame(&status);
  for (int i = 0; i < 3; ++i) {
    ui::advanceInterfaceClock(1.0f / 60.0f);
    console->update();
    screens.drawScreens();
  }
  device->clearRecords();
  for (auto _ : state) {
    ui::advanceInterfaceClock(1.0f / 60.0f);
    console->update();
    benchmark::DoNotOptimize(screens.drawScreens());
    device->clearRecords();
  }
  state.counters["rows"] = list->itemCount();
  screens.destroyScreens();
}
BENCHMARK(consoleWithThousandRows)->Unit(benchmark::kMicrosecond);

// The placement list built: its 71 sorted category buttons, then the 400
// unit types of one category laid out in columns. Target: under 1 ms.
void placementListBuild(benchmark::State& state) {
  core::gConfig().setConfigInt(cfg::kWidth, 1024);
  core::gConfig().setConfigInt(cfg::kHeight, 768);
  auto& db = database::gDatabase();
  for (int32_t id = 0; id < 400; ++id) {
    auto* r = new database::UnitTypeRecord;
    r->id = id;
    r->sorttype = static_cast<database::SortType>(3);
    core::setPtrArrayAt(db.unitTypes, static_cast<uint32_t>(id), r);
  }
  // The game keeps these loaded through its other screens; without a
  // holder each build would load them afresh under new handles.
  std::vector<render::TextureHandle> held;
  for (const char16_t* name :
       {u"ui-button.tex", u"debugbutton.tex", u"ui-staticbackground.tex", u"black.tex", u"transparentblack.tex"})
    held.push_back(render::acquireTexture(name));
  size_t controls = 0;
  for (auto _ : state) {
    ui::PlacementListScreen list;
    list.create();
    list.listUnitTypesInCategory(3);
    controls = list.controls.size();
    list.destroy();
  }
  state.counters["controls"] = static_cast<double>(controls);
  for (render::TextureHandle& h : held) render::releaseTexture(&h);
  db.freeDatabase();
  render::gTextureManager().destroyAllTextures();
}
BENCHMARK(placementListBuild)->Unit(benchmark::kMicrosecond);

// A help file of 1,000 entries read at game start. Target: under 5 ms.
void helpFileThousandEntries(benchmark::State& state) {
  char pattern[] = "/tmp/velmorrow-bench-XXXXXX";
  const std::string folder = mkdtemp(pattern);
  std::filesystem::create_directories(folder + "/Help");
  std::string text = "// hints for every dungeon\n";
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "hint" + std::to_string(i);
    text += "\"" + name + "\" = \"Walk up to the " + name + " and press the action key to use it.\" ;\n";
  }
  std::ofstream(folder + "/Help/_help.txt") << text;
  platform::HeadlessSystem system;
  system.moduleFileName = platform::utf8ToUtf16(folder + "/velmorrow");
  system.documentsFolder = platform::utf8ToUtf16(folder);
  system.install();
  core::gGameFileSystem().findUserFolder(u"Velmorrow");
  uint32_t entries = 0;
  for (auto _ : state) {
    ui::clearHelpTexts();
    ui::loadHelpFile();
    entries = ui::gHelpTexts().count;
  }
  state.counters["entries"] = entries;
  if (entries != 1000) state.SkipWithError(("the help file did not load whole: " + std::to_string(entries)).c_str());
  ui::clearHelpTexts();
  std::filesystem::remove_all(folder);
}
BENCHMARK(helpFileThousandEntries)->Unit(benchmark::kMillisecond);

}  // namespace
