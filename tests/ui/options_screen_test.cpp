// The options screen: the resolution and refresh choices from the renderer's
// modes, the other groups from the settings, the choices that change at once,
// the restart notices, Cancel's question, and what Apply writes to the user's
// game.cfg while the running settings stay.
#include "ui/options_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/error_report.h"
#include "core/game_file_system.h"
#include "platform/system/utf8.h"
#include "platform/window/window_types.h"
#include "render/d3d9_renderer.h"
#include "tests/support/child_process.h"
#include "tests/ui/ui_fixture.h"
#include "ui/button.h"
#include "ui/dialog_screen.h"
#include "ui/pause_screen.h"
#include "ui/screen_manager.h"

using namespace ui;

namespace {

// Stands in for the device: its public fields are the answers, so a test fills them before opening
// the screen and reads gammas afterwards.
struct ModesRenderer : render::D3D9Renderer {
  std::vector<render::DisplayMode> modes;
  bool listed = true;
  bool twoSamples = true, fourSamples = false;
  std::vector<uint32_t> gammas;
  // The count goes back to 0 first, so a second opening gets a fresh list and not the old one with
  // more behind it. The modes are appended even while listed is false, so the return value alone
  // reports the failure.
  bool listDisplayModes(render::DisplayModeList* list) override {
    list->count = 0;
    for (const render::DisplayMode& m : modes) list->append(m);
    return listed;
  }
  // Types 2 and 4 have their own switch and other types are refused. With the starting values 2
  // gives true, 4 gives false and 0 gives false.
  bool supportsMultisample(uint32_t type) override { return type == 2 ? twoSamples : type == 4 && fourSamples; }
  // Keeps each level in order, so a test can tell one call from several and see that opening the
  // screen made none.
  void applyGamma(uint32_t level) override { gammas.push_back(level); }
  bool isInScene() override { return true; }
};

// The reports shown, but for the button sound missing from the test's game folder.
struct Reports : core::ErrorReporter {
  std::vector<std::string> texts;
  // The text is converted to UTF-8 so that tests can compare it with plain strings. A report with
  // ".aud" anywhere in it is dropped, which lets the tests count the screen's own notices exactly.
  void showReport(const char16_t* text) override {
    const std::string report = platform::utf16ToUtf8(text);
    if (report.find(".aud") == std::string::npos) texts.push_back(report);
  }
};

// Packs a position as a mouse message does, x in the low 16 bits and y in the high 16. A rectangle
// from 100 to 200 across and 40 to 60 down gives 150 | 50 << 16. Coordinates must not be negative,
// since a negative x would set the high bits as well.
uint32_t centreOf(const Control* c) {
  const ControlRect r = c->rect();
  return static_cast<uint32_t>((r.left + r.right) / 2) | static_cast<uint32_t>((r.top + r.bottom) / 2) << 16;
}

// Settings the tests change, put back afterwards.
constexpr uint32_t kTouched[] = {cfg::kVolume,         cfg::kMusicVolume,     cfg::kGammaLevel,
                                 cfg::kRefresh,        cfg::kLightCount,      cfg::kD3DFormat,
                                 cfg::kWindow,         cfg::kMultisample,     cfg::kForceSoftwareSound,
                                 cfg::k3dSound,        cfg::kVsync,           cfg::kTextureQuality,
                                 cfg::kTerrainQuality, cfg::kMainWindowHeight};

struct OptionsScreenTest : ui_test::UiFixture {
  ScreenManager& m = gScreenManager();
  ModesRenderer renderer;
  Reports reports;
  core::ErrorReporter* previousReporter = nullptr;

  void SetUp() override {
    UiFixture::SetUp();
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
    render::gRenderer = &renderer;
    // The call hands back the reporter in use until now, which TearDown installs again.
    previousReporter = core::setErrorReporter(&reports);
    // 1024 x 768 at 60 and 75 Hz, 800 x 600 at 56 and 60 Hz.
    renderer.modes = {{800, 600, 56, 22, 32}, {800, 600, 60, 22, 32}, {1024, 768, 60, 22, 32}, {1024, 768, 75, 22, 32}};
    m.createScreens();
    m.screenById(kDialogScreen)->create();
    tick(1.0f);
  }
  // The screens go first, while the renderer and the reporter are still installed. Both are
  // members of this fixture, so the global pointers have to let go of them before the test object
  // ends.
  void TearDown() override {
    m.destroyScreens();
    core::setErrorReporter(previousReporter);
    render::gRenderer = nullptr;
    // The configuration table outlives a test, so a key left changed would decide what the next
    // test's screen shows.
    for (uint32_t key : kTouched) core::gConfig().resetConfigToDefault(key);
    // The volume clicks set these master volumes beside the configuration, so resetting the keys
    // does not cover them.
    audio::gSoundManager().soundMasterVolume = 1.0f;
    audio::gSoundManager().musicMasterVolume = 1.0f;
    UiFixture::TearDown();
  }
  OptionsScreen& options() { return *dynamic_cast<OptionsScreen*>(m.screenById(kOptionsScreenId)); }
  // A failed ASSERT inside a helper leaves the helper only, and the calling test goes on.
  void open() {
    m.pushScreen(kOptionsScreenId);
    ASSERT_TRUE(m.isScreenOpen(kOptionsScreenId));
  }
  Button* button(uint16_t id) { return asButton(options().findControl(id)); }
  bool pressed(uint16_t id) { return button(id)->pressed != 0; }
  std::string text(uint16_t id) { return platform::utf16ToUtf8(options().findControl(id)->text); }
  // A click here is the press alone, event 0, with no release after it. It is sent as a position
  // through the manager, so the lookup of the control under the point is tested too.
  void click(int32_t screen, uint16_t id) {
    tick(0.2f);  // past the click guard
    m.dispatchMouseToScreens(0, centreOf(m.screenById(screen)->findControl(id)));
  }
  void click(uint16_t id) { click(kOptionsScreenId, id); }
  // Thirty steps of 0.1 make 3 seconds, with a drawing after each, so that a screen which fades
  // has finished closing before the test looks.
  void settle() {
    for (int i = 0; i < 30; ++i) {
      tick(0.1f);
      m.drawScreens();
    }
  }
  // A file that does not exist reads as an empty string, so tests can expect "" when nothing was
  // written.
  std::string written() {
    const std::string path = userFolder + "game.cfg";
    return std::filesystem::exists(path) ? testing_support::readWholeFile(path) : std::string();
  }
  // Matches a whole line, either after a newline or at the very start of the file. A plain search
  // for "Height=600" would also be satisfied by "MainWindowHeight=600". A last line without its
  // newline does not match.
  static bool has(const std::string& file, const std::string& line) {
    return file.find("\n" + line + "\n") != std::string::npos || file.rfind(line + "\n", 0) == 0;
  }
  // Both ends are included and the ids come out ascending. Comparing with a list of one id
  // therefore proves that the others in the group are up.
  std::vector<uint16_t> pressedIn(uint16_t first, uint16_t last) {
    std::vector<uint16_t> out;
    for (uint16_t i = first; i <= last; ++i)
      if (pressed(i)) out.push_back(i);
    return out;
  }
};

// The first 28 sizes fill the buttons from 63 down to 36, so size k sits on button 63 - k. Size 0
// is 1000x700 on 63, size 27 is 1270x970 on 36, and the current size 1 is on 62. Sizes 28 and 29
// are counted but get no button.
TEST_F(OptionsScreenTest, ResolutionsRunBackwardsOverAtMost28Buttons) {
  renderer.modes.clear();
  // 30 distinct sizes, each twice; the 28th in list order (1270 x 970) lands on button 36.
  for (uint32_t k = 0; k < 30; ++k)
    for (uint32_t rate : {60u, 85u}) renderer.modes.push_back({1000 + 10 * k, 700 + 10 * k, rate, 22, 32});
  renderer.modes.push_back({0, 0, 60, 22, 32});
  setResolution(1010, 710);
  open();
  EXPECT_EQ(options().resolutions.count, 30u) << "the 0 x 0 mode is not a resolution";
  EXPECT_EQ(text(36), "1270x970");
  EXPECT_EQ(text(63), "1000x700");
  for (uint16_t id = 36; id <= 63; ++id) EXPECT_FALSE(button(id)->hidden) << id;
  EXPECT_EQ(pressedIn(36, 63), std::vector<uint16_t>{62}) << "the current 1010 x 710";
  // Component 1 of the text colour tells the marked button, at 0, from an unmarked one, at 1.
  EXPECT_FLOAT_EQ(button(62)->textColour[1], 0.0f) << "red";
  EXPECT_EQ(button(63)->font, 1u);

  // Fewer sizes than buttons: the rest are hidden and cannot be clicked.
  m.popScreen(kOptionsScreenId, true);
  // With two sizes the start moves up: the last in the list takes 36 and the first takes 37, so
  // there is no gap before the first button.
  renderer.modes = {{800, 600, 60, 22, 32}, {1024, 768, 60, 22, 32}};
  setResolution(1024, 768);
  open();
  EXPECT_EQ(text(36), "1024x768");
  EXPECT_EQ(text(37), "800x600");
  EXPECT_TRUE(button(38)->hidden);
  EXPECT_TRUE(button(38)->disabled);
  EXPECT_EQ(pressedIn(36, 63), std::vector<uint16_t>{36});
}

// Six modes leave three rates: 56 is dropped, the 0 Hz mode adds no button of its own, and 75
// listed before 60 still comes after it.
TEST_F(OptionsScreenTest, RefreshRatesBelow60AreLeftOutAndARefreshOf0Means60) {
  renderer.modes = {{800, 600, 56, 22, 32},  {800, 600, 60, 22, 32}, {1024, 768, 75, 22, 32},
                    {1024, 768, 60, 22, 32}, {1280, 960, 0, 22, 32}, {1280, 960, 85, 22, 32}};
  core::gConfig().setConfigInt(cfg::kRefresh, 0);
  open();
  EXPECT_EQ(text(75), "60 Hz");
  EXPECT_EQ(text(76), "75 Hz");
  EXPECT_EQ(text(77), "85 Hz");
  EXPECT_TRUE(button(78)->hidden);
  EXPECT_EQ(pressedIn(75, 90), std::vector<uint16_t>{75});

  m.popScreen(kOptionsScreenId, true);
  // 85 is the third rate offered, so its button is 75 + 2 = 77.
  core::gConfig().setConfigInt(cfg::kRefresh, 85);
  open();
  EXPECT_EQ(pressedIn(75, 90), std::vector<uint16_t>{77});
}

// In most groups the button is the first id plus the value: brightness 7 is 92 + 7 = 99 and
// texture quality 1 is 125 + 1 = 126. Volume 12 is held at 9, giving 3 + 9 = 12. Colour format and
// light count go by listed values instead, and one outside the list, such as 6 lights, presses
// nothing.
TEST_F(OptionsScreenTest, TheGroupsShowTheSettings) {
  struct Case {
    const char* name;
    uint32_t key;
    int32_t value;
    uint16_t first, last;
    // The exact set of pressed ids between first and last, where an empty list means that none is
    // pressed.
    std::vector<uint16_t> shown;
  } cases[] = {
      {"volume above 9", cfg::kVolume, 12, 3, 12, {12}},
      {"music", cfg::kMusicVolume, 0, 14, 23, {14}},
      {"brightness", cfg::kGammaLevel, 7, 92, 108, {99}},
      {"16-bit colour", cfg::kD3DFormat, 23, 67, 68, {67}},
      {"32-bit colour", cfg::kD3DFormat, 22, 67, 68, {68}},
      {"another format", cfg::kD3DFormat, 21, 67, 68, {}},
      {"window", cfg::kWindow, 1, 72, 73, {72}},
      {"full screen", cfg::kWindow, 0, 72, 73, {73}},
      {"lights below 4", cfg::kLightCount, 2, 115, 119, {115}},
      {"12 lights", cfg::kLightCount, 12, 115, 119, {118}},
      {"6 lights", cfg::kLightCount, 6, 115, 119, {}},
      {"texture quality", cfg::kTextureQuality, 1, 125, 128, {126}},
      {"environment quality", cfg::kTerrainQuality, 2, 32, 34, {34}},
      {"hardware sound", cfg::kForceSoftwareSound, 0, 25, 25, {25}},
      {"software sound", cfg::kForceSoftwareSound, 1, 25, 25, {}},
      {"3D sound", cfg::k3dSound, 1, 27, 27, {27}},
      {"vsync", cfg::kVsync, 0, 130, 130, {}},
      {"no multisampling", cfg::kMultisample, 0, 135, 137, {135}},
      {"two samples", cfg::kMultisample, 2, 135, 137, {136}},
      {"four samples the device lacks", cfg::kMultisample, 4, 135, 137, {135}},
  };
  // The settings are read when the screen opens, so each case sets its key, opens, looks and
  // closes at once. Resetting the key keeps one case from showing in the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core::gConfig().setConfigInt(c.key, c.value);
    open();
    EXPECT_EQ(pressedIn(c.first, c.last), c.shown);
    m.popScreen(kOptionsScreenId, true);
    core::gConfig().resetConfigToDefault(c.key);
  }
  open();
  EXPECT_FALSE(button(136)->hidden);
  EXPECT_TRUE(button(137)->hidden) << "four samples are not offered";
  EXPECT_TRUE(options().findControl(134)->hidden) << "nor named";
  // Button 100 is brightness 8, counted from 92, and its texture carries the same number.
  EXPECT_EQ(button(100)->normalTextureName, u"gamma8.tex");
}

TEST_F(OptionsScreenTest, WithoutTheModeListTheOpenStopsAfterTheBrightness) {
  // The four modes are still appended, so it is the false return that stops the opening.
  renderer.listed = false;
  core::gConfig().setConfigInt(cfg::kWindow, 1);
  core::gConfig().setConfigInt(cfg::kGammaLevel, 3);
  open();
  EXPECT_EQ(pressedIn(92, 108), std::vector<uint16_t>{95});
  // Window was set to 1, which would press button 72 if the display group had been filled in.
  EXPECT_TRUE(pressedIn(72, 73).empty()) << "the display group keeps its look";
}

// The value is the button's distance from the first of its group: 7 - 3 = 4, 23 - 14 = 9 and 100 -
// 92 = 8. Volumes are then divided by 9, so 4 becomes about 0.444 and 9 becomes full volume.
TEST_F(OptionsScreenTest, VolumesAndBrightnessChangeAtOnce) {
  open();
  click(7);  // sound volume 4
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kVolume), 4);
  EXPECT_FLOAT_EQ(audio::gSoundManager().getSoundMasterVolume(), 4.0f / 9.0f);
  EXPECT_EQ(pressedIn(3, 12), std::vector<uint16_t>{7});
  click(23);  // music volume 9
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kMusicVolume), 9);
  EXPECT_FLOAT_EQ(audio::gSoundManager().getMusicMasterVolume(), 1.0f);
  click(100);  // brightness 8
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kGammaLevel), 8);
  // Exactly one entry means that the click applied the brightness once and that opening the screen
  // applied nothing.
  EXPECT_EQ(renderer.gammas, std::vector<uint32_t>{8});
  EXPECT_EQ(pressedIn(92, 108), std::vector<uint16_t>{100});
  EXPECT_TRUE(reports.texts.empty()) << "no restart needed";
}

TEST_F(OptionsScreenTest, RestartChoicesGiveOneNoticeAndAnotherOnApply) {
  open();
  click(27);   // 3D sound toggles
  click(68);   // 32-bit colour
  click(117);  // 8 lights
  // Three choices that need a restart have been made by now, yet only the first one was reported.
  EXPECT_EQ(reports.texts, std::vector<std::string>{"This change will take effect when you restart the game"});
  EXPECT_EQ(pressedIn(115, 119), std::vector<uint16_t>{117});
  // The two default sizes run backwards, so 1024x768, the current one, is on 36 and 800x600 is on
  // 37.
  click(37);  // 800 x 600, marked red; the current one no longer
  EXPECT_EQ(pressedIn(36, 63), std::vector<uint16_t>{37});
  EXPECT_FLOAT_EQ(button(37)->textColour[1], 0.0f);
  EXPECT_FLOAT_EQ(button(36)->textColour[1], 1.0f);
  click(1);
  EXPECT_FALSE(m.isScreenOpen(kOptionsScreenId));
  ASSERT_EQ(reports.texts.size(), 2u);
  EXPECT_EQ(reports.texts[1], "The changes you've made will take effect when you restart the game");
  const std::string file = written();
  // One resolution click writes three keys, with the main window height following the chosen
  // height.
  EXPECT_TRUE(has(file, "Width=800") && has(file, "Height=600") && has(file, "MainWindowHeight=600")) << file;
  EXPECT_TRUE(has(file, "LightCount=8")) << file;
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kWidth), 1024) << "the running settings stay";
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kLightCount), 16);

  // A new visit notices again.
  open();
  click(130);
  // The count goes from 2 to 3, so the once-only notice starts afresh with each opening.
  EXPECT_EQ(reports.texts.size(), 3u);
}

TEST_F(OptionsScreenTest, AMusicOnlyApplyWritesTheFileWithoutANotice) {
  open();
  click(15);
  click(1);
  EXPECT_FALSE(m.isScreenOpen(kOptionsScreenId));
  EXPECT_TRUE(reports.texts.empty());
  // Button 15 is music volume 15 - 14 = 1. It took effect at once, so Apply saves it without
  // announcing a restart.
  EXPECT_TRUE(has(written(), "MusicVolume=1")) << written();

  // Apply with nothing changed writes nothing.
  std::filesystem::remove(userFolder + "game.cfg");
  open();
  click(1);
  EXPECT_FALSE(m.isScreenOpen(kOptionsScreenId));
  EXPECT_EQ(written(), "");
}

// Apply is checked through the file alone. Each case starts without one, so a line found there
// comes from that case's own clicks.
TEST_F(OptionsScreenTest, ApplyWritesEachChoiceAsItsKey) {
  struct Case {
    const char* name;
    std::vector<uint16_t> clicks;
    std::vector<std::string> lines;
  } cases[] = {
      {"16-bit colour", {67}, {"D3DFormat=23"}},
      {"32-bit colour", {68}, {"D3DFormat=22"}},
      {"window", {72}, {"Window=1"}},
      {"full screen", {73}, {"Window=0"}},
      {"sound hardware on", {25}, {"forceSoftwareSound=0"}},
      {"two samples", {136}, {"Multisample=2"}},
      {"refresh", {76}, {"Refresh=75"}},
      {"texture quality", {125}, {"textureQuality=0"}},
      {"environment quality", {33}, {"terrainQuality=1"}},
      // 6 lights show no choice; another change then writes 1.
      {"no light choice", {130}, {"LightCount=1", "vsync=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These values make the clicks real changes: software sound is on, so button 25 turns it off,
    // and format 21 belongs to neither colour button, so 67 and 68 are both new choices. Six
    // lights leave the light group without a choice.
    core::gConfig().setConfigInt(cfg::kForceSoftwareSound, 1);
    core::gConfig().setConfigInt(cfg::kLightCount, 6);
    core::gConfig().setConfigInt(cfg::kD3DFormat, 21);
    // Removing a file that does not exist returns false without an error, so the first case needs
    // no special treatment.
    std::filesystem::remove(userFolder + "game.cfg");
    open();
    for (uint16_t id : c.clicks) click(id);
    click(1);
    EXPECT_FALSE(m.isScreenOpen(kOptionsScreenId));
    const std::string file = written();
    for (const std::string& line : c.lines) EXPECT_TRUE(has(file, line)) << line << "\n" << file;
  }
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kD3DFormat), 21) << "Apply never changes the running table";
}

TEST_F(OptionsScreenTest, CancelAfterAChangeAsksAndOkKeepsTheNewVolume) {
  open();
  click(0);
  EXPECT_FALSE(m.isScreenOpen(kOptionsScreenId)) << "nothing changed: closes at once";

  open();
  click(5);  // sound volume 2
  click(0);
  // The volume already changed at the click, but it still counts as a change that Cancel has to
  // ask about.
  ASSERT_TRUE(m.isScreenOpen(kDialogScreen));
  EXPECT_EQ(m.screenById(kDialogScreen)->findControl(kDialogPanel)->text, u"Ignore the changes you've made?");
  click(kDialogScreen, kDialogCancel);
  // The dialog needs time to go before the next click is meant for the options screen again.
  settle();
  EXPECT_TRUE(m.isScreenOpen(kOptionsScreenId)) << "Cancel keeps the screen";
  click(0);
  click(kDialogScreen, kDialogOk);
  settle();
  EXPECT_FALSE(m.isScreenOpen(kOptionsScreenId));
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kVolume), 2);
  EXPECT_FLOAT_EQ(audio::gSoundManager().getSoundMasterVolume(), 2.0f / 9.0f);
  // Ok drops the visit without saving, so volume 2 lives on in the running settings and never
  // reaches the file.
  EXPECT_EQ(written(), "");
}

TEST_F(OptionsScreenTest, EscapeClosesWithoutAskingAndTheScreenTakesAllInput) {
  open();
  // Leaves a change pending, with which the Cancel button would have asked. Escape has to close
  // the screen without that question.
  click(5);
  EXPECT_TRUE(m.dispatchKeyToScreens(nullptr, platform::WM_KEYDOWN, 'A', 0));
  // The position is x 5, y 700. The press is taken although it hits nothing, so no screen below
  // can act on it.
  EXPECT_TRUE(m.dispatchMouseToScreens(0, 5u | (700u << 16)));  // on no control
  EXPECT_TRUE(m.isScreenOpen(kOptionsScreenId));
  EXPECT_TRUE(m.dispatchKeyToScreens(nullptr, platform::WM_CHAR, 27, 0));
  settle();
  EXPECT_FALSE(m.isScreenOpen(kOptionsScreenId));
  EXPECT_FALSE(m.isScreenOpen(kDialogScreen));
}

}  // namespace
