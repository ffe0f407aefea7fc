/*
 * Builds the settings screen from a table of control records and moves values between the
 * configuration and the buttons. Opening reads the configuration and the renderer's display modes
 * and presses the matching button of each group; after that the pressed buttons themselves hold
 * the pending choices. Volume and gamma clicks go straight into the running configuration, while
 * the other settings stay on the buttons until Apply gathers them into a copy and writes it out.
 * The flags changed and restartNoticed decide whether Cancel asks first and whether Apply writes
 * at all.
 */
#include "ui/options_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

#include "audio/sound_manager.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/error_report.h"
#include "core/text_helpers.h"
#include "platform/window/window_types.h"
#include "render/renderer_base.h"
#include "ui/button.h"
#include "ui/dialogs.h"
#include "ui/screen_manager.h"

namespace ui {

namespace {

constexpr int32_t kOptionsScreenLayoutId = 2;
constexpr uint32_t kButton = 1, kToggle = 2, kLabel = 7;

constexpr uint16_t kCancel = 0, kApply = 1;
// Each choice group is an unbroken run of ids, so a choice's place is its id minus the group's
// first id: volume id 7 is step 4. The code loops over these runs, so no other control may take an
// id inside one.
constexpr uint16_t kFirstVolume = 3, kLastVolume = 12;
constexpr uint16_t kFirstMusic = 14, kLastMusic = 23;
constexpr uint16_t kSoundHardware = 25, kSound3d = 27, kVsync = 130;
constexpr uint16_t kFirstEnvironment = 32, kLastEnvironment = 34;
constexpr uint16_t kFirstResolution = 36, kLastResolution = 63;
constexpr uint16_t kColour16 = 67, kColour32 = 68;
constexpr uint16_t kWindowed = 72, kFullscreen = 73;
constexpr uint16_t kFirstRefresh = 75, kLastRefresh = 90;
constexpr uint16_t kFirstGamma = 92, kLastGamma = 108;
constexpr uint16_t kFirstLights = 115, kLastLights = 119;
constexpr uint16_t kFirstTexture = 125, kLastTexture = 128;
constexpr uint16_t kTwoSamplesName = 133, kFourSamplesName = 134;
constexpr uint16_t kNoSamples = 135, kTwoSamples = 136, kFourSamples = 137;

// Indexed by a button's place in its group, in the same order as the labels that makeLayout puts
// beside the buttons.
constexpr int32_t kLightCounts[] = {1, 4, 8, 12, 16};
constexpr int32_t kSampleCounts[] = {0, 2, 4};
// Modes slower than this add no refresh choice.
constexpr uint32_t kMinimumRefresh = 60;
constexpr uint32_t kFormat16 = 23, kFormat32 = 22;

const float kWhite[4] = {1, 1, 1, 1};
const float kRed[4] = {1, 0, 0, 1};

const char16_t* const kVolumeTips[10] = {
    u"Volume 1 (off)",      u"Volume 2 (quiet)", u"Volume 3",        u"Volume 4 (low)", u"Volume 5",
    u"Volume 6 (moderate)", u"Volume 7",         u"Volume 8 (loud)", u"Volume 9",       u"Volume 10 (really loud)",
};

// Stores each record in the slot of its own id, so the table is filled out of order yet ends up
// sorted. Ids 0 to 137 are all used; a further control needs a larger kOptionsRecordCount too, or
// its put would write past the array.
std::array<LayoutRecord, kOptionsRecordCount> makeLayout() {
  std::array<LayoutRecord, kOptionsRecordCount> t{};
  auto put = [&t](uint16_t id, uint32_t kind, uint32_t style, int32_t l, int32_t top, int32_t r, int32_t b,
                  const char16_t* text = nullptr,
                  const char16_t* tip = nullptr) { t[id] = {id, kind, style, l, top, r, b, text, tip}; };
  auto square = [&put](uint16_t id, int32_t l, int32_t top, int32_t side, uint32_t kind, uint32_t style,
                       const char16_t* tip = nullptr) {
    put(id, kind, style, l, top, l + side, top + side, nullptr, tip);
  };
  put(kCancel, kButton, 3, 16, 704, 144, 752, u"Cancel");
  put(kApply, kButton, 3, 818, 704, 1008, 752, u"Apply Changes");
  put(2, kLabel, 1, 512, 20, 600, 40, u"Sound Volume");
  put(13, kLabel, 1, 512, 120, 600, 140, u"Music Volume");
  for (uint16_t i = 0; i < 10; ++i) {
    // Steps of 21 with sides of 20 leave a gap of one between neighbours; the last button starts
    // at 650 + 189 = 839.
    square(static_cast<uint16_t>(kFirstVolume + i), 650 + 21 * i, 20, 20, kToggle, 0, kVolumeTips[i]);
    square(static_cast<uint16_t>(kFirstMusic + i), 650 + 21 * i, 120, 20, kToggle, 0, kVolumeTips[i]);
  }
  put(24, kLabel, 1, 512, 215, 600, 235, u"Use Sound Hardware");
  square(kSoundHardware, 710, 215, 20, kToggle, 0);
  put(26, kLabel, 1, 512, 300, 600, 320, u"3D Sound Enable");
  square(kSound3d, 678, 300, 20, kToggle, 0);
  put(129, kLabel, 1, 512, 385, 600, 415, u"VSync Enable");
  square(kVsync, 648, 385, 20, kToggle, 0);
  put(131, kLabel, 1, 512, 460, 600, 475, u"Multisample");
  const char16_t* const sampleNames[] = {u"None", u"Two", u"Four"};
  for (uint16_t i = 0; i < 3; ++i) {
    put(static_cast<uint16_t>(132 + i), kLabel, 1, 660 + 80 * i, 460, 700 + 80 * i, 480, sampleNames[i]);
    square(static_cast<uint16_t>(kNoSamples + i), 635 + 80 * i, 460, 20, kToggle, 0);
  }
  put(35, kLabel, 1, 5, 5, 100, 25, u"Resolutions");
  for (uint16_t k = 0; k < kMaxResolutionChoices; ++k) {
    // Fills columns of seven from the top down: k = 9 is column 1, row 2, so left is 105 and top
    // is 90. The 28 choices make four columns.
    const int32_t l = 5 + 100 * (k / 7), top = 30 + 30 * (k % 7);
    put(static_cast<uint16_t>(kFirstResolution + k), kButton, 3, l, top, l + 95, top + 30);
  }
  put(64, kLabel, 1, 5, 260, 100, 290, u"Color Depth", u"Fullscreen only");
  put(65, kLabel, 1, 200, 260, 250, 290, u"16 bit color");
  put(66, kLabel, 1, 350, 260, 450, 290, u"32 bit color");
  square(kColour16, 179, 260, 20, kToggle, 0);
  square(kColour32, 326, 260, 20, kToggle, 0);
  put(69, kLabel, 1, 5, 300, 100, 330, u"Display Mode");
  put(70, kLabel, 1, 200, 300, 250, 330, u"Window");
  put(71, kLabel, 1, 350, 300, 450, 330, u"Fullscreen");
  square(kWindowed, 179, 300, 20, kToggle, 0);
  square(kFullscreen, 326, 300, 20, kToggle, 0);
  put(74, kLabel, 1, 5, 335, 100, 360, u"Refresh Rate (Fullscreen only)");
  for (uint16_t k = 0; k < kMaxRefreshChoices; ++k) {
    // Columns of four here: k = 6 is column 1, row 2, so left is 105 and top is 420.
    const int32_t l = 5 + 100 * (k / 4), top = 360 + 30 * (k % 4);
    put(static_cast<uint16_t>(kFirstRefresh + k), kButton, 3, l, top, l + 95, top + 30);
  }
  put(91, kLabel, 1, 5, 485, 200, 505, u"Brightness (Fullscreen only)", u"Gamma correction");
  // Seventeen levels, 0 to 16, whose squares touch because the step equals the side.
  for (uint16_t i = 0; i <= kLastGamma - kFirstGamma; ++i)
    square(static_cast<uint16_t>(kFirstGamma + i), 32 + 32 * i, 510, 32, kButton, 0);
  put(109, kLabel, 1, 5, 555, 100, 580, u"Lights");
  const char16_t* const lightNames[] = {u"1", u"4", u"8", u"12", u"16"};
  for (uint16_t i = 0; i < 5; ++i) {
    put(static_cast<uint16_t>(110 + i), kLabel, 1, 150 + 50 * i, 555, 155 + 50 * i, 585, lightNames[i]);
    square(static_cast<uint16_t>(kFirstLights + i), 128 + 50 * i, 555, 20, kToggle, 0);
  }
  put(120, kLabel, 1, 5, 585, 100, 600, u"Texture Quality");
  put(121, kLabel, 1, 180, 585, 250, 600, u"Really Low");
  put(122, kLabel, 1, 320, 585, 350, 600, u"Low");
  put(123, kLabel, 1, 400, 585, 450, 600, u"Medium");
  put(124, kLabel, 1, 500, 585, 550, 600, u"High");
  const int32_t textureLefts[] = {158, 298, 378, 478};
  for (uint16_t i = 0; i < 4; ++i)
    square(static_cast<uint16_t>(kFirstTexture + i), textureLefts[i], 585, 20, kToggle, 0);
  put(28, kLabel, 1, 5, 620, 100, 640, u"Environment Quality");
  put(29, kLabel, 1, 220, 620, 250, 640, u"Low");
  put(30, kLabel, 1, 300, 620, 350, 640, u"Medium");
  put(31, kLabel, 1, 410, 620, 450, 640, u"High");
  const int32_t environmentLefts[] = {198, 278, 388};
  for (uint16_t i = 0; i < 3; ++i)
    square(static_cast<uint16_t>(kFirstEnvironment + i), environmentLefts[i], 620, 20, kToggle, 0);
  return t;
}

// Built on the first call and kept until exit, because describe hands out a pointer into it.
const std::array<LayoutRecord, kOptionsRecordCount>& optionsLayout() {
  static const std::array<LayoutRecord, kOptionsRecordCount> table = makeLayout();
  return table;
}

bool inRange(uint16_t id, uint16_t first, uint16_t last) { return id >= first && id <= last; }

// The text passes through a buffer of 32 characters, so this suits only short labels such as
// "1024x768".
void setWide(Control* c, const char* narrow) {
  char16_t wide[32];
  core::narrowToWide(wide, narrow, std::size(wide));
  c->setText(wide, -1);
}

// The number a choice button's text starts with, and the one after the 'x'.
bool scanChoice(const Control* c, long* first, long* second) {
  // A missing control or an empty label counts as no choice, and the outputs are left untouched.
  if (!c || c->text.empty()) return false;
  char narrow[32];
  core::wideToNarrow(narrow, c->text.c_str(), sizeof narrow);
  // With second given, both numbers must be there: "1024x768" yields 1024 and 768. Without it only
  // the leading number is read, so "75 Hz" yields 75 and the unit is ignored.
  return second ? std::sscanf(narrow, "%ldx%ld", first, second) == 2 : std::sscanf(narrow, "%ld", first) == 1;
}

}  // namespace

OptionsScreen::OptionsScreen() {
  modal = 1;
  noFade = 1;
}

// Either output may be null; the record count is returned in any case.
uint32_t OptionsScreen::describe(int32_t* outLayoutId, const LayoutRecord** outTable) {
  if (outLayoutId) *outLayoutId = kOptionsScreenLayoutId;
  if (outTable) *outTable = optionsLayout().data();
  return kOptionsRecordCount;
}

Button* OptionsScreen::button(uint16_t controlId) const { return asButton(findControl(controlId)); }

bool OptionsScreen::isPressed(uint16_t controlId) const {
  const Button* b = button(controlId);
  return b && b->pressed;
}

// The choice is a signed 32-bit value rather than an id so that -1, which matches no id, can
// release the whole group.
void OptionsScreen::pressInGroup(uint16_t first, uint16_t last, int32_t chosen) {
  for (uint16_t i = first; i <= last; ++i)
    if (Button* b = button(i)) b->pressed = i == chosen ? 1 : 0;
}

// Searches upwards, so the lowest pressed id wins should several be pressed.
int32_t OptionsScreen::chosenInGroup(uint16_t first, uint16_t last) const {
  for (uint16_t i = first; i <= last; ++i)
    if (isPressed(i)) return i;
  return -1;
}

void OptionsScreen::open() {
  Screen::open();
  // Both flags describe one showing of the screen, so they start clear each time it opens.
  changed = 0;
  restartNoticed = 0;
  auto& config = core::gConfig();
  // Both buttons start released, however the last visit left them.
  for (uint16_t id : {kCancel, kApply})
    if (Button* b = button(id)) b->pressed = 0;
  for (uint16_t i = kFirstResolution; i <= kLastResolution; ++i)
    if (Control* c = findControl(i)) c->font = 1;
  for (uint16_t i = kFirstRefresh; i <= kLastRefresh; ++i)
    if (Control* c = findControl(i)) c->font = 1;

  // Steps 0 to 9 map to ids 3 to 12. Clamping keeps a setting outside that range on an end button:
  // 15 presses id 12 and -1 presses id 3.
  pressInGroup(kFirstVolume, kLastVolume, kFirstVolume + std::clamp(config.getConfigInt(cfg::kVolume), 0, 9));
  pressInGroup(kFirstMusic, kLastMusic, kFirstMusic + std::clamp(config.getConfigInt(cfg::kMusicVolume), 0, 9));
  // Ids 92 to 108 take the pictures gamma0.tex to gamma16.tex, numbered by the level they stand
  // for.
  for (uint16_t i = kFirstGamma; i <= kLastGamma; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "gamma%ld.tex", static_cast<long>(i - kFirstGamma));
    char16_t wide[32];
    core::narrowToWide(wide, name, std::size(wide));
    // Kept when already shown: a new acquisition of the same file would take a new handle.
    if (Button* b = button(i); b && b->normalTextureName != wide) b->setButtonTextures(wide, wide);
  }
  pressInGroup(kFirstGamma, kLastGamma, kFirstGamma + std::clamp(config.getConfigInt(cfg::kGammaLevel), 0, 16));

  // Without the renderer's list the other groups keep their last look.
  if (!render::gRenderer || !render::gRenderer->listDisplayModes(&displayModes)) return;
  // Must run before the two show methods, which read the lists it rebuilds from displayModes.
  listDisplayModes();
  showResolutions();
  showRefreshRates();

  // Released first, so a format that is neither of the two leaves both buttons up.
  pressInGroup(kColour16, kColour32, -1);
  const int32_t format = config.getConfigInt(cfg::kD3DFormat);
  if (format == static_cast<int32_t>(kFormat16)) pressInGroup(kColour16, kColour32, kColour16);
  if (format == static_cast<int32_t>(kFormat32)) pressInGroup(kColour16, kColour32, kColour32);
  pressInGroup(kWindowed, kFullscreen, config.getConfigInt(cfg::kWindow) != 0 ? kWindowed : kFullscreen);

  const int32_t lights = config.getConfigInt(cfg::kLightCount);
  // Anything below 4, zero and negative counts included, shows as one light. A count of 8 is found
  // at index 2 and presses id 117, while one that is not listed, such as 6, leaves the group
  // released.
  int32_t lightChoice = lights < 4 ? kFirstLights : -1;
  for (uint16_t i = 1; i < std::size(kLightCounts); ++i)
    if (lights == kLightCounts[i]) lightChoice = kFirstLights + i;
  pressInGroup(kFirstLights, kLastLights, lightChoice);
  const int32_t texture = config.getConfigInt(cfg::kTextureQuality);
  // The setting is used directly as the place in the group, so it is tested first; an unknown
  // value presses nothing instead of reaching another group's id.
  pressInGroup(kFirstTexture, kLastTexture, texture >= 0 && texture <= 3 ? kFirstTexture + texture : -1);
  const int32_t terrain = config.getConfigInt(cfg::kTerrainQuality);
  pressInGroup(kFirstEnvironment, kLastEnvironment, terrain >= 0 && terrain <= 2 ? kFirstEnvironment + terrain : -1);

  // The setting says "force software" while the button says "use hardware", so the sense is turned
  // round here and turned back in applyChanges.
  if (Button* b = button(kSoundHardware)) b->pressed = config.getConfigInt(cfg::kForceSoftwareSound) == 0;
  if (Button* b = button(kSound3d)) b->pressed = config.getConfigInt(cfg::k3dSound) != 0;
  if (Button* b = button(kVsync)) b->pressed = config.getConfigInt(cfg::kVsync) != 0;
  showMultisample();
}

// Reduces the renderer's modes to distinct sizes and distinct rates, each in order of first
// appearance. For example, 800x600 at 60, 1024x768 at 60 and 1024x768 at 75 give two sizes and the
// rates 60 and 75. The two lists are independent: which rate came with which size is not kept.
void OptionsScreen::listDisplayModes() {
  // Emptied first, because the screen can be opened repeatedly and old entries would otherwise
  // stay in the lists.
  resolutions.count = 0;
  refreshRates.count = 0;
  for (uint32_t i = 0; i < displayModes.count; ++i) {
    const render::DisplayMode& mode = displayModes[i];
    // A driver without a display reports a 0 x 0 mode: nothing to offer.
    if (mode.width == 0 || mode.height == 0) continue;
    bool known = false;
    for (uint32_t k = 0; k < resolutions.count && !known; ++k)
      known = resolutions[k].width == mode.width && resolutions[k].height == mode.height;
    if (!known) resolutions.append({mode.width, mode.height});
    // Tested after the size has been added, so a slow mode still offers its resolution and only
    // its rate is left out.
    if (mode.refreshRate < kMinimumRefresh) continue;
    known = false;
    for (uint32_t k = 0; k < refreshRates.count && !known; ++k) known = refreshRates[k] == mode.refreshRate;
    if (!known) refreshRates.append(mode.refreshRate);
  }
}

void OptionsScreen::showResolutions() {
  const auto& config = core::gConfig();
  // Beyond 28 sizes, only the first 28 found get a button.
  const uint32_t n = std::min(resolutions.count, kMaxResolutionChoices);
  const auto width = static_cast<uint32_t>(config.getConfigInt(cfg::kWidth));
  const auto height = static_cast<uint32_t>(config.getConfigInt(cfg::kHeight));
  for (uint32_t k = 0; k < kMaxResolutionChoices; ++k) {
    Button* b = button(static_cast<uint16_t>(kFirstResolution + k));
    if (!b) continue;
    b->pressed = 0;
    // Clears the red that an earlier opening or click may have left on this button.
    std::copy(kWhite, kWhite + 4, b->textColour);
    if (k >= n) {
      // Buttons without an entry are both hidden and disabled; the other branch undoes this, since
      // the list may be longer at the next opening.
      b->setHiddenDisabled(true, true);
      continue;
    }
    b->setHiddenDisabled(false, false);
    // The list runs backwards over the buttons.
    const Resolution& r = resolutions[n - 1 - k];
    char text[32];
    std::snprintf(text, sizeof text, "%ldx%ld", static_cast<long>(r.width), static_cast<long>(r.height));
    setWide(b, text);
    // Both sides must match. When the configured size is not among the modes, as a free window
    // size may be, no button is pressed and applyChanges then keeps the configured width and
    // height.
    if (r.width == width && r.height == height) {
      b->pressed = 1;
      std::copy(kRed, kRed + 4, b->textColour);
    }
  }
}

// Works like showResolutions, except that the list runs forwards: button k shows entry k.
void OptionsScreen::showRefreshRates() {
  const int32_t refresh = core::gConfig().getConfigInt(cfg::kRefresh);
  // A configured 0 is shown as 60 Hz, if that rate is on offer.
  const auto current = static_cast<uint32_t>(refresh == 0 ? static_cast<int32_t>(kMinimumRefresh) : refresh);
  const uint32_t m = std::min(refreshRates.count, kMaxRefreshChoices);
  for (uint32_t k = 0; k < kMaxRefreshChoices; ++k) {
    Button* b = button(static_cast<uint16_t>(kFirstRefresh + k));
    if (!b) continue;
    b->pressed = 0;
    std::copy(kWhite, kWhite + 4, b->textColour);
    if (k >= m) {
      b->setHiddenDisabled(true, true);
      continue;
    }
    b->setHiddenDisabled(false, false);
    char text[32];
    std::snprintf(text, sizeof text, "%ld Hz", static_cast<long>(refreshRates[k]));
    setWide(b, text);
    if (refreshRates[k] == current) {
      b->pressed = 1;
      std::copy(kRed, kRed + 4, b->textColour);
    }
  }
}

// Uses the renderer without a test, so it may be called only once the renderer is known to exist,
// as open does after its early return.
void OptionsScreen::showMultisample() {
  const int32_t samples = core::gConfig().getConfigInt(cfg::kMultisample);
  // Settles the setting 0 and otherwise releases all three; the loop then presses the button for 2
  // or 4. Any other value leaves the group released.
  pressInGroup(kNoSamples, kFourSamples, samples == 0 ? kNoSamples : -1);
  const struct {
    uint32_t type;
    uint16_t toggle, name;
  } offers[] = {{2, kTwoSamples, kTwoSamplesName}, {4, kFourSamples, kFourSamplesName}};
  for (const auto& offer : offers) {
    const bool supported = render::gRenderer->supportsMultisample(offer.type);
    // The toggle and its label are hidden together, so no lone "Two" or "Four" remains. "None" is
    // left out of the table because it needs no support from the device.
    for (uint16_t id : {offer.toggle, offer.name})
      if (Control* c = findControl(id)) c->setHiddenDisabled(!supported, !supported);
    // With 4 configured, the first offer stops here and the second presses id 137 if the device
    // supports it, or id 135 if not.
    if (samples != static_cast<int32_t>(offer.type)) continue;
    // A value the device cannot give shows as none.
    pressInGroup(kNoSamples, kFourSamples, supported ? offer.toggle : kNoSamples);
  }
}

bool OptionsScreen::draw() {
  const auto& config = core::gConfig();
  const int32_t w = config.getConfigInt(cfg::kWidth), h = config.getConfigInt(cfg::kHeight);
  const float veil[4] = {0, 0, 0, 0.7f};
  // The dark veil spans the configured width and height and comes before Screen::draw; the other
  // way round it would lie over what that call paints.
  drawControlQuad({0, 0, w, h}, 0, nullptr, tooltipTexture, 0, kWhite, 1.0f, 1.0f, veil, false);
  return Screen::draw();
}

bool OptionsScreen::onKey(void*, uint32_t message, uintptr_t wParam, intptr_t) {
  // Character 27 is Escape. It closes without the question that Cancel asks, and the choices still
  // held by the buttons are not written.
  if (message == platform::WM_CHAR && wParam == 27) gScreenManager().closeScreenWithFade(id);
  return true;
}

// Called for each setting that takes effect only at the next start. The message appears for the
// first such choice after opening; later ones only mark the screen as changed.
void OptionsScreen::restartChoiceMade() {
  changed = 1;
  if (restartNoticed) return;
  restartNoticed = 1;
  core::showErrorBox(u"This change will take effect when you restart the game");
}

bool OptionsScreen::onMouse(uint32_t event, ControlPoint p) {
  hoverTime = 0.0f;
  // Only event 0 acts, and nothing does once the screen is fading out, so a late click cannot
  // change a setting.
  if (fadeMode == kFadingOut || event != 0) return true;
  Control* hit = nullptr;
  // The first control in list order that accepts the point wins. An id without a branch below,
  // such as a label's, has no effect.
  for (auto& c : controls) {
    if (c->clickTest(p, false)) {
      hit = c.get();
      break;
    }
  }
  if (!hit) return true;
  const uint16_t which = hit->id;
  auto& config = core::gConfig();
  if (inRange(which, kFirstVolume, kLastVolume) || inRange(which, kFirstMusic, kLastMusic)) {
    // Volume ids all lie below the music ids, so one comparison tells the two apart once the range
    // test has passed.
    const bool music = which >= kFirstMusic;
    const uint16_t first = music ? kFirstMusic : kFirstVolume;
    const int32_t step = which - first;
    pressInGroup(first, static_cast<uint16_t>(first + 9), which);
    config.setConfigInt(music ? cfg::kMusicVolume : cfg::kVolume, step);
    // Maps steps 0 to 9 onto 0.0 to 1.0: music id 16 is step 2, which gives about 0.22, and the
    // last button gives exactly 1.0.
    const float volume = static_cast<float>(step) / 9.0f;
    if (music) audio::gSoundManager().setMusicMasterVolume(volume);
    else audio::gSoundManager().setSoundMasterVolume(volume);
    changed = 1;
  } else if (inRange(which, kFirstGamma, kLastGamma)) {
    pressInGroup(kFirstGamma, kLastGamma, which);
    const int32_t level = which - kFirstGamma;
    // The level is stored even without a renderer; only the immediate effect is skipped.
    if (render::gRenderer) render::gRenderer->applyGamma(static_cast<uint32_t>(level));
    config.setConfigInt(cfg::kGammaLevel, level);
    changed = 1;
  } else if (which == kCancel) {
    pressButton(button(kCancel));
    // Closes at once when nothing was touched. Otherwise the screen stays open under the question,
    // and the answer comes back through dialogResult.
    if (!changed && !restartNoticed) gScreenManager().popScreen(id, false);
    else showQuestionDialog(this, kIgnoreChangesQuestion, u"Ignore the changes you've made?");
  } else if (which == kApply) {
    pressButton(button(kApply));
    // Writes only when something was changed, and the screen closes whatever the write returned.
    if (changed) applyChanges();
    gScreenManager().popScreen(id, false);
    if (restartNoticed) core::showErrorBox(u"The changes you've made will take effect when you restart the game");
  } else if (which == kSoundHardware || which == kSound3d || which == kVsync) {
    Button* b = button(which);
    // These three are independent switches, so a click flips the button instead of moving a press
    // within a group.
    b->pressed = b->pressed ? 0 : 1;
    restartChoiceMade();
  } else {
    // The groups in which a click only moves the press; applyChanges reads the result later. A new
    // group of this kind needs a row here as well as its part in open and applyChanges.
    static constexpr struct {
      uint16_t first, last;
      bool marked;  // the chosen one's text shows red
    } kGroups[] = {
        {kNoSamples, kFourSamples, false},         {kColour16, kColour32, false},
        {kWindowed, kFullscreen, false},           {kFirstLights, kLastLights, false},
        {kFirstTexture, kLastTexture, false},      {kFirstEnvironment, kLastEnvironment, false},
        {kFirstResolution, kLastResolution, true}, {kFirstRefresh, kLastRefresh, true},
    };
    for (const auto& group : kGroups) {
      if (!inRange(which, group.first, group.last)) continue;
      // Pressing the choice that is already down also counts as a change, because the old state is
      // not compared.
      pressInGroup(group.first, group.last, which);
      if (group.marked) {
        // Repaints the whole group, since the earlier choice has to go back to white.
        for (uint16_t i = group.first; i <= group.last; ++i)
          if (Button* b = button(i))
            std::copy(i == which ? kRed : kWhite, (i == which ? kRed : kWhite) + 4, b->textColour);
      }
      restartChoiceMade();
      break;
    }
  }
  return true;
}

void OptionsScreen::dialogResult(int32_t kind, uint32_t value, int32_t result) {
  // Only result 1 to this screen's own question closes it; any other answer leaves the screen open
  // with its choices as they were.
  if (kind == 1 && value == kIgnoreChangesQuestion && result == 1) gScreenManager().closeScreenWithFade(id);
}

bool OptionsScreen::applyChanges() {
  auto scratch = std::make_unique<core::ConfigTable>();
  // Starting from a full copy carries over settings that have no control here, and also the volume
  // and gamma, which onMouse has already put into the running table. Each call below then replaces
  // one value in the copy.
  scratch->copyConfigTable(core::gConfig());
  // Turns the pressed button's place into a value: id 117 in the lights group is place 2, and
  // kLightCounts[2] is 8. With nothing pressed it returns none.
  auto pick = [this](uint16_t first, const int32_t* values, uint16_t count, int32_t none) {
    for (uint16_t i = 0; i < count; ++i)
      if (isPressed(static_cast<uint16_t>(first + i))) return values[i];
    return none;
  };
  static constexpr int32_t kSteps[] = {0, 1, 2, 3};
  scratch->setConfigInt(cfg::kForceSoftwareSound, isPressed(kSoundHardware) ? 0 : 1);
  scratch->setConfigInt(cfg::k3dSound, isPressed(kSound3d) ? 1 : 0);
  scratch->setConfigInt(cfg::kVsync, isPressed(kVsync) ? 1 : 0);
  scratch->setConfigInt(cfg::kMultisample, pick(kNoSamples, kSampleCounts, 3, 0));
  long width = 0, height = 0, rate = 0;
  const int32_t resolution = chosenInGroup(kFirstResolution, kLastResolution);
  // The size is read back from the button's text, because the button's place alone does not give
  // it. With no choice or an unreadable text, the copied width and height stay.
  if (resolution >= 0 && scanChoice(findControl(static_cast<uint16_t>(resolution)), &width, &height)) {
    scratch->setConfigInt(cfg::kWidth, static_cast<int32_t>(width));
    scratch->setConfigInt(cfg::kHeight, static_cast<int32_t>(height));
    // The main window's height is kept equal to the chosen height.
    scratch->setConfigInt(cfg::kMainWindowHeight, static_cast<int32_t>(height));
  }
  // Only the 16 bit button is tested, so with neither pressed the 32 bit format is written.
  scratch->setConfigInt(cfg::kD3DFormat, static_cast<int32_t>(isPressed(kColour16) ? kFormat16 : kFormat32));
  scratch->setConfigInt(cfg::kWindow, isPressed(kWindowed) ? 1 : 0);
  const int32_t refresh = chosenInGroup(kFirstRefresh, kLastRefresh);
  if (refresh >= 0 && scanChoice(findControl(static_cast<uint16_t>(refresh)), &rate, nullptr))
    scratch->setConfigInt(cfg::kRefresh, static_cast<int32_t>(rate));
  // The last argument is what gets written when a group has nothing pressed: one light, "Medium"
  // textures and "Low" environment.
  scratch->setConfigInt(cfg::kLightCount, pick(kFirstLights, kLightCounts, 5, 1));
  scratch->setConfigInt(cfg::kTextureQuality, pick(kFirstTexture, kSteps, 4, 2));
  scratch->setConfigInt(cfg::kTerrainQuality, pick(kFirstEnvironment, kSteps, 3, 0));
  // Errors are reported by the writer itself.
  return scratch->writeUserConfig(u"game.cfg");
}

}  // namespace ui
