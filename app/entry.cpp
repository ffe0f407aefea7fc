/*
 * Takes the program from process start to exit: it checks the system, brings the subsystems up one
 * by one, runs the message loop and tears everything down again. winMain drives the sequence and
 * the other functions are mostly its single steps, which report failure by their return value so
 * that winMain can stop. The order matters, because later steps use what earlier ones leave in
 * globals such as core::isWin9x, the configuration, the log, the main window and
 * render::gRenderer. Boxes shown before the file system and configuration steps go through
 * earlyBox, later ones through core::showErrorBox.
 */
#include "app/entry.h"

#include <cstring>

#include "app/crash_handler.h"
#include "app/directx_version.h"
#include "app/frame_clock.h"
#include "app/game_client.h"
#include "app/install_settings.h"
#include "app/main_window.h"
#include "app/performance_detection.h"
#include "app/subsystem_links.h"
#include "audio/sound_manager.h"
#include "core/config_table.h"
#include "core/console.h"
#include "core/debug_stats.h"
#include "core/error_report.h"
#include "core/format_string.h"
#include "core/game_file_system.h"
#include "core/log.h"
#include "core/process_globals.h"
#include "core/text_helpers.h"
#include "database/dbase.h"
#include "platform/system/builtin_exports.h"
#include "platform/system/system_layer.h"
#include "platform/window/window_layer.h"
#include "render/d3d9_renderer.h"
#include "render/model_system.h"
#include "render/texture_manager.h"
#include "ui/input_map.h"
#include "ui/screen_manager.h"
#include "units/effect_pool.h"
#include "world/levels/area_connections.h"

namespace app {

using platform::sys;

// Stays null until winMain has passed its system checks.
void* gProgramInstance = nullptr;

namespace {

platform::GetStringFn gStringGetter = nullptr;

constexpr char16_t kHidClassText[] = u"4D1E55B2-F16F-11CF-88CB-001111000030";

// Boxes of the first steps need no subsystem: no owner, the product caption.
int earlyBox(const char16_t* text, uint32_t buttons = platform::MB_OK) {
  return sys().messageBox(nullptr, text, core::kProductName, buttons | platform::MB_ICONEXCLAMATION);
}

// Callers append a file name straight to the result, so it has to end in a separator. It is taken
// from the executable's path and not from the current directory, which may differ.
std::u16string programFolder() {
  char16_t exe[core::kPathSize];
  sys().getModuleFileName(exe, core::kPathSize);
  char16_t folder[core::kPathSize];
  core::splitPath(exe, folder, core::kPathSize, nullptr, 0, nullptr, 0);
  return folder;
}

// Covers the nonzero results of DirectXSetupW; checkDirectX handles 0 before calling. A code
// without a case gives an empty text, not null.
const char16_t* directXSetupMessage(int result) {
  switch (result) {
    case 1: return u"Setup was successfully completed.  Please restart your computer before attempting to run the game";
    case -1:
      return u"Error - DirectX Setup could not be completed.\nMicrosoft DirectX does not support the Microsoft Windows "
             u"version on the system";
    case -2:
      return u"Error - DirectX Setup could not be completed.\nOne of the required source files could not be found. ";
    case -5:
      return u"Error - DirectX Setup could not be completed.\nA file's version could not be verified or was "
             u"incorrect. ";
    case -6:
      return u"Error - DirectX Setup could not be completed.\nThe setup program ran out of disk space during "
             u"installation";
    case -7: return u"Error - DirectX Setup could not be completed.\nA required .inf file could not be found";
    case -8:
      return u"Error - DirectX Setup could not be completed.\nThe setup program could not find the working directory";
    case -9: return u"Error - DirectX Setup could not be completed.\nAn internal error occurred";
    case -11: return u"Error - DirectX Setup could not be completed.\nThe operating system is unknown";
    case -15:
      return u"Error - DirectX Setup could not be completed.\nThe current user does not have administrative "
             u"privileges. On Windows 2000 systems, the user may need administrative privileges for some setup "
             u"operations";
    case -16:
      return u"Error - DirectX Setup could not be completed.\nThe processor type is unsupported. DirectX supports only "
             u"Pentium or K6-compatible or higher processors";
    case -19: return u"Error - DirectX Setup could not be completed.\nThe cabinet (.cab) file failed to load";
    case -20: return u"Error - DirectX Setup could not be completed.\nThe cabinet (.cab) file was in use";
    case -21: return u"Error - DirectX Setup could not be completed.\nThe cabinet (.cab) file is not signed";
    default: return u"";
  }
}

// Selects log 0 before each write, so a line lands there whichever log was selected last. The text
// goes in as an argument, so a percent sign in it is not read as a format.
void logLine(const char16_t* text) {
  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"%s", text);
}

}  // namespace

// Has to run before the other steps: it sets core::isWin9x, which checkDirectX, readCpuSpeed,
// loadUnicodeLayer, createGameGuid and buildCrashDumpPath read.
bool checkWindowsVersion() {
  platform::OsVersionInfo info;
  // GetVersionEx expects the structure's size to be filled in before the call.
  info.structSize = 276;
  sys().getVersionEx(info);
  if (info.platformId == platform::VER_PLATFORM_WIN32_NT) {
    if (info.majorVersion < 5) {
      earlyBox(u"Microsoft Windows 2000 or later is required");
      return false;
    }
    return true;
  }
  core::isWin9x = 1;
  // Version 4.0 on this branch is Windows 95; Windows 98 reports 4.10 and passes.
  if (info.majorVersion == 4 && info.minorVersion == 0) {
    earlyBox(u"Microsoft Windows 98, 2000, XP or later is required");
    return false;
  }
  return true;
}

// Returns true when the game may go on, either because the version is high enough or because the
// bundled setup reported 0. Refusal by the user, a missing setup library or function, and other
// setup results all return false, and winMain then exits.
bool checkDirectX() {
  auto& s = sys();
  uint32_t version = 0;
  if (getDirectXVersion(&version, nullptr, 0) < 0) {
    version = 0;
  } else {
    char16_t windows[core::kPathSize];
    s.getWindowsDirectory(windows, core::kPathSize);
    char16_t path[core::kPathSize];
    core::formatString(path, core::kPathSize,
                       core::isWin9x ? u"%s\\system\\d3dx9_28.dll" : u"%s\\system32\\d3dx9_28.dll", windows);
    // The runtime version alone is not enough: without this helper library the version is forced
    // to 0, so even an installed 9.0c leads to the setup offer below.
    if (!s.probeFileForRead(path)) {
      s.outputDebugString(u"info: d3dx9_28.dll not found");
      version = 0;
    }
  }
  // 9.0c is 0x90003, so 9.0b at 0x90002 is still sent to the setup.
  if (version >= 0x90003) return true;

  constexpr uint32_t okCancel = platform::MB_OKCANCEL;
  if (earlyBox(u"This application requires the December 2005 DirectX 9.0c or later.\n Press OK to install "
               u"December 2005 DirectX 9.0c, or Cancel to exit.",
               okCancel) == platform::IDCANCEL) {
    return false;
  }
  const std::u16string folder = programFolder();
  platform::ModuleHandle setup = s.loadLibrary((folder + u"dxsetup/dsetup.dll").c_str());
  if (!setup) {
    earlyBox(u"Error - Can't find DX setup file (dxsetup\\dsetup.dll)", okCancel);
    return false;
  }
  auto run = reinterpret_cast<platform::DirectXSetupWFn>(s.getProcAddress(setup, "DirectXSetupW"));
  if (!run) {
    earlyBox(u"Error - Unable to find DirectXSetupW function in installer", okCancel);
    // run points into the library, so the library is released only once the function is known to
    // be missing or, further down, has returned.
    s.freeLibrary(setup);
    return false;
  }
  const int result = run(nullptr, (folder + u"dxsetup").c_str(), 0);
  s.freeLibrary(setup);
  // Only 0 lets the start continue. A result of 1 is also a success, but it needs a restart first,
  // so its message is shown and the program ends.
  if (result == 0) return true;
  earlyBox(directXSetupMessage(result), okCancel);
  return false;
}

// True means the start must be refused. A missing key, an unreadable value and a value of 0 all
// count as the retail runtime and return false. winMain skips this test under a debugger, so
// developers can still use the debug runtime.
bool refuseDebugRuntime() {
  auto& s = sys();
  platform::SystemLayer::RegistryKey* key = nullptr;
  if (s.regOpenKeyEx(platform::RegistryRoot::LocalMachine, u"SOFTWARE\\Microsoft\\Direct3D", &key) !=
      platform::ERROR_SUCCESS) {
    return false;
  }
  uint32_t value = 0;
  const bool read = s.regQueryDword(key, u"LoadDebugRuntime", &value) == platform::ERROR_SUCCESS;
  s.regCloseKey(key);
  if (!read || value == 0) return false;
  earlyBox(
      u"Cannot run with Direct3D Debug Mode enabled.\nPlease change Direct3D back to Retail Mode before "
      u"running.\nIt's not our fault.  No, really.  It isn't");
  return true;
}

void readCpuSpeed() {
  auto& s = sys();
  platform::SystemLayer::RegistryKey* key = nullptr;
  if (s.regOpenKeyEx(platform::RegistryRoot::LocalMachine, u"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                     &key) != platform::ERROR_SUCCESS) {
    return;
  }
  // Widened to 64 bits before the multiplication below: 5000 MHz makes 5,000,000,000 ticks, more
  // than 32 bits can hold.
  uint32_t mhz = 0;
  bool have = true;
  if (core::isWin9x) {
    s.outputDebugString(u"warning - win9x doesn't have CPU speed in registry");
  } else {
    have = s.regQueryDword(key, u"~MHz", &mhz) == platform::ERROR_SUCCESS;
  }
  s.regCloseKey(key);
  // A megahertz is a million ticks a second.
  if (have) core::gDebugStats().ticksPerSecond = static_cast<uint64_t>(mhz) * 1000000u;
}

// The overlay divides time-stamp ticks by this rate; the nominal clock is
// not the counter's rate under frequency scaling, so it is measured.
void measureCounterRate() {
  // A measured rate of 0 keeps the value readCpuSpeed stored, so this has to run after that
  // function or the registry figure would overwrite the measured one.
  if (const uint64_t rate = core::measureTimeStampRate()) core::gDebugStats().ticksPerSecond = rate;
}

// Needed on Windows 9x alone; elsewhere it succeeds without loading anything. The handle is not
// released, so the library stays loaded for the life of the process.
bool loadUnicodeLayer() {
  if (!core::isWin9x) return true;
  return sys().loadLibrary((programFolder() + u"unicows.dll").c_str()) != nullptr;
}

// A missing library and a missing getString export both return false, and winMain shows the same
// message for either. The library stays loaded because gStringGetter points into it.
bool loadStringTable() {
  auto& s = sys();
  platform::ModuleHandle strings = s.loadLibrary((programFolder() + u"strings.dll").c_str());
  if (!strings) return false;
  gStringGetter = reinterpret_cast<platform::GetStringFn>(s.getProcAddress(strings, "getString"));
  return gStringGetter != nullptr;
}

bool initGlobalDefaults() {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) core::IdentityMatrix[r][c] = r == c ? 1.0f : 0.0f;
  }
  return true;
}

// Gives the installation an id that stays the same between runs. An id that parses is kept, while
// a missing or malformed one is replaced and written to game.cfg. The configuration must already
// be loaded, or a stored id would not be seen.
void createGameGuid() {
  auto& config = core::gConfig();
  const char16_t* current = config.getConfigString(cfg::kGameGuid);
  if (current && platform::SystemLayer::uuidFromString(current, nullptr)) return;
  platform::Uuid id;
  sys().uuidCreate(&id);
  const std::u16string text = platform::SystemLayer::uuidToString(id);
  if (core::isWin9x) {
    // Copying character by character loses nothing, since a UUID's text is plain ASCII hex digits
    // and hyphens.
    std::string narrow(text.begin(), text.end());
    config.setConfigStringNarrow(cfg::kGameGuid, narrow.c_str());
  } else {
    config.setConfigString(cfg::kGameGuid, text.c_str());
  }
  config.writeUserConfig(u"game.cfg");
}

// Needs the renderer that winMain has created and on which loadDirect3D has succeeded.
void initMainLoop() { render::gRenderer->createDevice(); }

// Chooses where a crash dump goes, shows the report of the last run and arms the handler for this
// one. The folder is the user's personal one where it can be found, else "player/" beside the
// program.
void buildCrashDumpPath() {
  auto& s = sys();
  std::u16string path;
  if (!core::isWin9x) {
    // The function is looked up at run time, so a system without it takes the fallback folder
    // instead of failing to start the program.
    if (platform::ModuleHandle shell = s.loadLibrary(u"shell32.dll")) {
      auto getFolder = reinterpret_cast<platform::SHGetFolderPathWFn>(s.getProcAddress(shell, "SHGetFolderPathW"));
      char16_t personal[core::kPathSize] = {};
      // A failing folder query falls back like a missing one: the dump never
      // goes to the root of the file system.
      if (getFolder && getFolder(nullptr, platform::CSIDL_PERSONAL, nullptr, 0, personal) == platform::S_OK &&
          personal[0]) {
        path = std::u16string(personal) + u"/" + core::kProductName + u"/";
      }
      s.freeLibrary(shell);
    }
  }
  if (path.empty()) path = programFolder() + u"player/";
  path += u"crash.mdmp";
  core::copyText(gCrashDumpPath, 260, path.c_str());
  showPreviousCrashReport(gCrashDumpPath);  // the last run's crash, told once
  // Deleted only after the report was shown, and before the handler is armed, so a dump found at
  // the next start comes from this run.
  s.deleteFile(gCrashDumpPath);
  installCrashHandler();
}

// ExitAction 0 opens the web page and 1 the feedback address; other values open nothing. The
// addresses are read afresh from the install settings, so this still works after winMain has freed
// the configuration.
void performExitAction() {
  if (core::ExitAction != 0 && core::ExitAction != 1) return;
  const InstallSettings settings = readInstallSettings(programFolder());
  const std::u16string& address = core::ExitAction == 0 ? settings.webPage : settings.feedbackAddress;
  if (!isOpenableAddress(address)) return;  // a missing or refused setting turns the link off
  sys().shellExecute(u"open", address.c_str(), platform::SW_SHOWNORMAL);
}

// Joins the arguments after the program name with single spaces, cuts off what does not fit and
// still ends the text with a zero. With a size of 8, "-a" and "+map1" give "-a +map": seven
// characters and the terminator. Quotes are not restored, so an argument containing a space looks
// like two.
void buildCommandLine(int argc, char** argv, char* out, size_t size) {
  if (!out || size == 0) return;
  size_t n = 0;
  for (int i = 1; i < argc; ++i) {
    if (i > 1 && n + 1 < size) out[n++] = ' ';
    for (const char* p = argv[i]; *p && n + 1 < size; ++p) out[n++] = *p;
  }
  out[n] = 0;
}

// Returns -1 when a check or start step fails, 0 when COM can't be started, and otherwise the
// message loop's exit code. The teardown at the bottom is reached only after the loop has ended,
// so a failing step leaves cleanup to the end of the process.
int winMain(void* instance, void*, const char* commandLine, int) {
  auto& s = sys();
  auto& log = core::gLog();
  auto& config = core::gConfig();
  auto& files = core::gGameFileSystem();
  // Error reports and device events reach the interface and the world.
  linkSubsystems();

  // Refuse to run where the game cannot: too old a system, no DirectX 9.0c,
  // or the Direct3D debug runtime.
  if (!checkWindowsVersion()) return -1;
  if (!checkDirectX()) return -1;
  if (!s.isDebuggerPresent() && refuseDebugRuntime()) return -1;
  // The processor speed for the debug statistics, and every thread on one
  // processor.
  readCpuSpeed();
  measureCounterRate();
  s.setThreadAffinityMask(1);
  gProgramInstance = instance;
  // COM, where a crash dump goes, and the libraries the texts need.
  if (s.coInitializeEx() < 0) return 0;
  // Comes early so that a crash in the later start steps is already caught.
  buildCrashDumpPath();
  if (!loadUnicodeLayer()) {
    earlyBox(u"Failed to load unicows.dll!\nPlease reinstall");
    return -1;
  }
  if (!loadStringTable()) {
    earlyBox(u"Failed to load strings.dll!\nPlease reinstall");
    return -1;
  }
  // The counter frequency both frame clocks count in.
  queryTimerFrequency(gGameClock());
  queryTimerFrequency(gRealTimeClock());

  // What every later step reports and reads through: the global defaults,
  // the user folder, the configuration, the log and the data archives.
  if (!initGlobalDefaults()) {
    core::showErrorBox(u"Global initialization failed");
    return -1;
  }
  if (!files.findUserFolder(core::kProductName)) {
    core::showErrorBox(u"File system initialization failed");
    return -1;
  }
  if (!config.loadConfig(commandLine, u"game.cfg")) {
    core::showErrorBox(
        u"Config system initialization failed due to missing files\nWas this installed correctly?  Does the "
        u"config\\ directory exist?");
    return -1;
  }
  if (!log.openSystemLog()) {
    core::showErrorBox(u"Log system initialization failed");
    return -1;
  }
  files.setSupportAddress(readInstallSettings(programFolder()).supportAddress);
  if (!files.openArchives()) {
    core::showErrorBox(u"Game file system initialization failed");
    return -1;
  }
  // The installation's own id, and the performance settings measured once.
  createGameGuid();
  // Any stored value but 2 runs the detection, so settings marked with another number are measured
  // again.
  if (config.getConfigInt(cfg::kPerfInitialized) != 2) detectPerformanceSettings();

  // Which program and version wrote the log.
  log.selectLog(0);
  log.logWrite(u"%s startup", core::kProductName);
  log.selectLog(0);
  log.logWrite(u"version %s", core::kVersionText);

  // The window, the renderer on it, and the subsystems a game needs.
  if (!createMainWindow()) {
    core::showErrorBox(u"Create window failed");
    return -1;
  }
  logLine(u"Creating renderer");
  // With kSoftware3D set no renderer is created here, and the start ends at the next test unless
  // gRenderer already holds one.
  if (config.getConfigInt(cfg::kSoftware3D) == 0) render::gRenderer = render::createRenderer();
  if (!render::gRenderer) {
    core::showErrorBox(u"Create renderer failed");
    return -1;
  }
  logLine(u"Initializing renderer");
  // Only the first half of the renderer's start: the device itself is made later, in initMainLoop.
  if (!render::gRenderer->loadDirect3D()) {
    core::showErrorBox(u"Initialize renderer failed");
    return -1;
  }
  // The window shows and takes the focus before the slower steps.
  platform::win().setFocus(core::gMainWindow);
  platform::win().showWindow(core::gMainWindow, platform::SW_SHOWNORMAL);
  logLine(u"Initializing animation system");
  if (!render::initModelSystem()) {
    core::showErrorBox(u"Initialize animation system failed");
    return -1;
  }
  logLine(u"Initializing input system");
  if (!ui::initInput()) {
    core::showErrorBox(u"Create input system failed");
    return -1;
  }
  logLine(u"Initializing database");
  if (!database::gDatabase().loadDatabase()) {
    core::showErrorBox(u"Database initialization failed");
    return -1;
  }
  logLine(u"Creating game client");
  // Owned through this global until the shutdown below deletes it.
  gGameClient = new GameClient();
  // A first paint while the device is made.
  platform::win().sendMessage(core::gMainWindow, platform::WM_PAINT, 0, 0);
  logLine(u"Initializing main game loop");
  initMainLoop();
  logLine(u"Initializing console system");
  if (!core::runConsoleFile(u"game.con")) {
    core::showErrorBox(
        u"Initializing console system failed due to missing files\nWas this installed correctly?  Does the "
        u"config\\ directory exist?");
    return -1;
  }
  world::buildAreaConnectionList();
  // The default texture, then the start mode: the editor or the attract game.
  render::createDefaultTexture();
  logLine(u"Initializing UI");
  // Both branches go on to start a local game. The settings must be in place before
  // startLocalGame, as they are what tells the editor start from the attract game.
  if (config.getConfigInt(cfg::kEditorModeStart) != 0) {
    ui::editorMode = true;
    config.setConfigInt(cfg::kNoAI, 1);
    config.setConfigInt(cfg::kAttractMode, 0);
  } else {
    config.setConfigInt(cfg::kUserCamera, 0);
    config.setConfigInt(cfg::kAttractMode, 1);
  }
  // The attract game behind the main menu.
  gGameClient->setPlayerClassAndName(kWarriorClass, u"noplayer");
  gGameClient->startLocalGame();
  ui::gScreenManager().refreshCursorMode(-1);
  // Input devices plugged in later are announced to the window.
  platform::DevBroadcastDeviceInterface filter;
  // The text is parsed into gHidClassGuid first, since the filter takes a copy of it on the next
  // line.
  platform::SystemLayer::uuidFromString(kHidClassText, &gHidClassGuid);
  filter.classGuid = gHidClassGuid;
  platform::win().registerDeviceNotification(core::gMainWindow, &filter, platform::DEVICE_NOTIFY_WINDOW_HANDLE);
  logLine(u"Initialization complete.  Entering main game loop");
  // Blocks until the game is left; the code is kept through the whole shutdown and returned at the
  // end.
  const int exitCode = gGameClient->runMessageLoop();

  // Shutdown: the game, what it drew with, then the subsystems, the
  // configuration and the archives last, and the exit link once all is closed.
  logLine(u"Shutting down");
  gGameClient->resetGame();
  units::destroyEffectPool();
  database::gDatabase().freeDatabase();
  render::releaseSharedGrannyPose();
  render::clearDebugDrawList();
  audio::clearAudibleRegistry();
  audio::shutdownSoundManager();
  // The last log line has to be written before this, so steps added further down cannot report
  // through logLine.
  log.closeLogs();
  render::clearVisualManager();
  render::releaseDefaultTexture();
  // The client gives up its textures and is destroyed while the renderer still exists; the
  // renderer goes only after that.
  gGameClient->releaseClientTextures();
  gGameClient->destroyGameClient();
  delete gGameClient;
  gGameClient = nullptr;
  render::gRenderer->shutdownRenderer();
  delete render::gRenderer;
  render::gRenderer = nullptr;
  render::clearTextureManager();
  ui::clearInputBindings();
  config.freeConfigStrings();
  world::freeAreaConnectionList();
  files.closeArchives();
  // Balances the successful coInitializeEx near the start.
  s.coUninitialize();
  performExitAction();
  return exitCode;
}

}  // namespace app
