// Starts the real program from the game folder, headless, and checks what it
// logged on its way through start-up and shutdown. Each run is driven by an
// event script and ends at the frame of the script's close.
#include <gtest/gtest.h>

#include <signal.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/smoke/frame_pixels.h"
#include "tests/support/child_process.h"
#include "tests/support/output_checks.h"

namespace {

std::string programPath() { return testing_support::builtGameFolder() + "/velmorrow"; }

// The notice list's rows in the upper left (the calendar line of the game
// start): 20 pixels a line from row 128, six lines at most.
bool inNoticeRows(int y) { return y >= 128 && y < 128 + 6 * 20; }

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A temporary user folder and event script for one run.
struct ScriptedRun {
  std::string docs = testing_support::makeTempFolder("smoke");
  std::string script = docs + "/events.txt";
  explicit ScriptedRun(const std::string& events) { testing_support::writeWholeFile(script, events); }
  ~ScriptedRun() { testing_support::removeFolder(docs); }
  std::string log() const { return testing_support::readWholeFile(docs + "/Velmorrow/system0.txt"); }
  std::vector<std::string> environment(const std::string& driver = "offscreen") const {
    return {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=" + driver,
            "ALSOFT_DRIVERS=null", "VELMORROW_EVENTS=" + script};
  }
};

}  // namespace

TEST(ProgramSmoke, StartsRunsAndShutsDownCleanly) {
  const std::string program = programPath();
  ASSERT_TRUE(std::filesystem::exists(program)) << program;
  ScriptedRun run("# the user closes the window during play\n30 close\n31 key Escape down\n");
  const auto r = testing_support::runProgram(program, {"Window=1", "Width=800", "Height=600"}, run.environment());
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  // Once the log is open its lines go to the user folder, one a line, LF ends.
  const std::string logFile = run.docs + "/Velmorrow/system0.txt";
  ASSERT_TRUE(std::filesystem::exists(logFile)) << r.errorOutput;
  const std::string log = testing_support::readWholeFile(logFile);
  const char* lines[] = {"Velmorrow startup", "version Version 0.1.1.0", "Creating renderer", "Initializing database",
                         // the sample database: every unit and spell file of the game folder
                         "Database loaded: 252 unit types from 5 files, 217 spells from 7 files",
                         "Initialization complete.  Entering main game loop", "Shutting down"};
  std::vector<std::string> ended;
  for (const char* line : lines) ended.push_back(std::string(line) + "\n");
  EXPECT_TRUE(testing_support::inThisOrder(log, ended));
  EXPECT_EQ(log.rfind("Velmorrow startup\n", 0), 0u) << "the first line written after the log opened\n" << log;
  EXPECT_EQ(log.find('\r'), std::string::npos);
  EXPECT_EQ(log.find("Dbase("), std::string::npos) << "the sample database loads without an error line\n" << log;
  EXPECT_EQ(r.errorOutput.find("Velmorrow startup"), std::string::npos) << r.errorOutput;
  EXPECT_EQ(r.errorOutput.find("message box"), std::string::npos) << r.errorOutput;
  EXPECT_TRUE(std::filesystem::is_directory(run.docs + "/Velmorrow")) << "the user folder is created";
}

// Whether every pixel of the PNG is opaque and of that colour (0xRRGGBB), and its size.
::testing::AssertionResult pngIsOneColour(const std::string& file, int width, int height, uint32_t rgb) {
  int w = 0, h = 0, n = 0;
  unsigned char* image = stbi_load(file.c_str(), &w, &h, &n, 4);
  if (!image) return ::testing::AssertionFailure() << "no image in " << file;
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  if (w != width || h != height) {
    result = ::testing::AssertionFailure() << w << " x " << h;
  } else {
    for (int i = 0; i < w * h; ++i) {
      const unsigned char* p = image + i * 4;
      const uint32_t c = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
      if (c != rgb || p[3] != 0xFF) {
        result = ::testing::AssertionFailure() << "pixel " << i << " is " << std::hex << c;
        break;
      }
    }
  }
  stbi_image_free(image);
  return result;
}

// The pixels of the PNG that are not black; -1 for no image or another size.
int litPixels(const std::string& file, int width, int height) {
  int w = 0, h = 0, n = 0;
  unsigned char* image = stbi_load(file.c_str(), &w, &h, &n, 4);
  int lit = -1;
  if (image && w == width && h == height) {
    lit = 0;
    for (int i = 0; i < w * h; ++i) lit += image[i * 4] || image[i * 4 + 1] || image[i * 4 + 2];
  }
  stbi_image_free(image);
  return lit;
}

TEST(ProgramSmoke, CreatesItsDeviceAndPresentsFramesOfTheClearColour) {
  ScriptedRun run("60 close\n61 key Escape down\n");
  const std::string frame = run.docs + "/frame20.png";
  auto environment = run.environment();
  environment.push_back("VELMORROW_CAPTURE=20:" + frame);
  const auto r = testing_support::runProgram(programPath(), {"Window=1", "Width=800", "Height=600"}, environment);
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  const std::string log = run.log();
  const std::vector<std::string> lines = {"Initializing main game loop",
                                          "d3d initializing device. d3d9_renderer.cpp(4)",
                                          "window mode",
                                          "desktop matches game bpp",
                                          "md3dpp.Windowed = 0x1",
                                          "md3dpp.hDeviceWindow = 0x",
                                          "md3dpp.BackBufferWidth = 0x320",
                                          "md3dpp.BackBufferHeight = 0x258",
                                          "new backbuffer size and format: 800 x 600, 0x16",
                                          "md3dpp.BackBufferFormat = 0x16",
                                          "md3dpp.AutoDepthStencilFormat = 0x4B",
                                          "shader version 0xFFFE0300 - hardware shader support",
                                          "Initialization complete.  Entering main game loop",
                                          "Shutting down"};
  EXPECT_TRUE(testing_support::inThisOrder(log, lines));
  EXPECT_EQ(log.find("d3d error"), std::string::npos) << log;
  EXPECT_EQ(log.find("failed"), std::string::npos) << log;
  EXPECT_EQ(r.errorOutput.find("message box"), std::string::npos) << r.errorOutput;
  // The attract start's hall is drawn over the clear colour.
  EXPECT_GT(litPixels(frame, 800, 600), 1000);
}

TEST(ProgramSmoke, AMinimisedEditorStartSaysPausedInItsBanner) {
  // Minimised at frame 10, the game pauses; the banner is drawn every frame.
  ScriptedRun run("10 minimize\n50 close\n51 key Escape down\n");
  const std::string frame = run.docs + "/frame30.png";
  auto environment = run.environment();
  environment.push_back("VELMORROW_CAPTURE=30:" + frame);
  const auto r = testing_support::runProgram(programPath(),
                                             {"Window=1", "Width=800", "Height=600", "EditorModeStart=1"}, environment);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(run.log().find("d3d error"), std::string::npos) << run.log();
  int w = 0, h = 0, n = 0;
  unsigned char* image = stbi_load(frame.c_str(), &w, &h, &n, 4);
  ASSERT_NE(image, nullptr) << r.errorOutput;
  ASSERT_EQ(w, 800);
  ASSERT_EQ(h, 600);
  // Red text centred in the banner (the top 100 rows), its blue shadow one
  // pixel right and down; nothing below the banner.
  int red = 0, blue = 0, below = 0, shadowBeside = 0;
  int left = w, right = -1, top = h, bottom = -1;
  auto at = [&](int x, int y) { return image + (static_cast<size_t>(y) * w + x) * 4; };
  // The heads-up display along the bottom sixth is left out.
  const int aboveHud = h * 5 / 6;
  for (int y = 0; y < aboveHud; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = at(x, y);
      const bool isRed = p[0] > 128 && p[1] < 64 && p[2] < 128;
      const bool isBlue = p[2] > 128 && p[0] < 64 && p[1] < 64;
      if (y >= 100 && !inNoticeRows(y) && (p[0] | p[1] | p[2])) ++below;
      if (isRed) {
        ++red;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        if (x + 1 < w && y + 1 < h) {
          const unsigned char* d = at(x + 1, y + 1);
          if (d[2] > 128 && d[0] < 128) ++shadowBeside;
        }
      }
      if (isBlue) ++blue;
    }
  }
  stbi_image_free(image);
  EXPECT_GT(red, 150);
  EXPECT_GT(blue, 50);
  EXPECT_EQ(below, 0);
  EXPECT_GT(shadowBeside, 10) << "some red pixels have the shadow at their lower right";
  EXPECT_LT(bottom, 100);
  EXPECT_GT(top, 20);
  EXPECT_NEAR((left + right) / 2, 400, 6) << "centred across the screen";
  EXPECT_NEAR((top + bottom) / 2, 50, 6) << "centred in the banner";
  EXPECT_GT(right - left, 60) << "six capitals wide";
}

TEST(ProgramSmoke, SurvivesAForcedDeviceLossAndReset) {
  ScriptedRun run("50 close\n51 key Escape down\n");
  const std::string frame = run.docs + "/frame30.png";
  auto environment = run.environment();
  environment.push_back("VELMORROW_DEVICE_LOSS=5");
  environment.push_back("VELMORROW_CAPTURE=30:" + frame);
  const auto r = testing_support::runProgram(programPath(), {"Window=1", "Width=640", "Height=480"}, environment);
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  const std::string log = run.log();
  // Lost at the fifth present: one frame skipped, then the device is reset and frames go on.
  EXPECT_EQ(count(log, "device already exists\n"), 1u) << log;
  EXPECT_EQ(count(log, "md3dpp.BackBufferWidth = 0x280\n"), 2u) << log;
  EXPECT_EQ(log.find("d3d error"), std::string::npos) << log;
  EXPECT_NE(log.find("Shutting down"), std::string::npos) << log;
  EXPECT_GT(litPixels(frame, 640, 480), 1000) << "the hall's geometry is rebuilt and drawn after the reset";
}

TEST(ProgramSmoke, StartsTheAttractGameWithTenSeededChannelsAfterRunningGameCon) {
  ScriptedRun run("40 close\n41 key Escape down\n");
  // The user folder's script runs after the game folder's; no command exists
  // yet, so its line is reported and start-up goes on.
  std::filesystem::create_directories(run.docs + "/Velmorrow");
  testing_support::writeWholeFile(run.docs + "/Velmorrow/game.con", "// the user's lines\nnoSuchCommand(1)\n");
  const auto r = testing_support::runProgram(programPath(), {"Window=1"}, run.environment());
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  const std::string log = run.log();
  const size_t console = log.find("Initializing console system\n");
  const size_t notFound = log.find("Error - console function <noSuchCommand> not found\n");
  const size_t start = log.find("Initializing UI\nStarting local game\n");
  ASSERT_NE(console, std::string::npos) << log;
  EXPECT_NE(notFound, std::string::npos) << log;
  ASSERT_NE(start, std::string::npos) << log;
  EXPECT_LT(console, notFound);
  EXPECT_LT(notFound, start);

  // The ten channels in their order, each seeded once, then the start completes.
  const char* names[] = {"Combat",   "Unit",  "Terrain", "Script", "Items",
                         "Graphics", "Sound", "Weather", "Quests", "World"};
  size_t at = start;
  for (const char* name : names) {
    const std::string head = std::string("\nRandom channel '") + name + "' seed(";
    const size_t found = log.find(head, at);
    ASSERT_NE(found, std::string::npos) << name << "\n" << log;
    const size_t close = log.find(") initialized\n", found);
    ASSERT_NE(close, std::string::npos) << log;
    const std::string seed = log.substr(found + head.size(), close - found - head.size());
    EXPECT_FALSE(seed.empty()) << name;
    EXPECT_EQ(seed.find_first_not_of("-0123456789"), std::string::npos) << seed;
    at = close;
  }
  EXPECT_EQ(count(log, "Random channel '"), 10u) << log;
  const size_t complete = log.find("Completing local game start\n", at);
  EXPECT_NE(complete, std::string::npos) << log;
  EXPECT_LT(complete, log.find("Initialization complete.  Entering main game loop\n")) << log;
  EXPECT_EQ(log.find("Initializing sound failed"), std::string::npos) << log;
}

TEST(ProgramSmoke, RunsOnPastTheScriptsInputUntilItsCloseAndReportsABadLineOnce) {
  ScriptedRun run("5 move 10 10\n6 key NoSuchKey down\n7 char a\n60 close\n61 key Escape down\n");
  // A frame long after the last input is still presented: input alone never
  // ends the run.
  const std::string frame = run.docs + "/frame50.png";
  auto environment = run.environment();
  environment.push_back("VELMORROW_CAPTURE=50:" + frame);
  const auto r = testing_support::runProgram(programPath(), {"Window=1", "Width=800", "Height=600"}, environment);
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_TRUE(std::filesystem::exists(frame)) << r.errorOutput;
  EXPECT_TRUE(testing_support::inThisOrder(run.log(), {"Entering main game loop", "Shutting down"})) << run.log();
  EXPECT_EQ(count(r.errorOutput, "line 2 skipped: 6 key NoSuchKey down"), 1u) << r.errorOutput;
}

TEST(ProgramSmoke, AltF4AsksAndAnswerNoKeepsPlaying) {
  // Alt+F4 asks "Exit?" in the dialog screen; "no" (Cancel) keeps the game
  // running until the later close.
  ScriptedRun run("5 key alt down\n6 key f4 down\n7 key f4 up\n8 key alt up\n40 close\n41 key Escape down\n");
  auto environment = run.environment();
  environment.push_back("VELMORROW_BOX_ANSWERS=no");
  const auto r = testing_support::runProgram(programPath(), {"Window=1", "Width=800", "Height=600"}, environment);
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(count(r.errorOutput, "dialog answered: Exit? [cancel]"), 1u) << r.errorOutput;
  EXPECT_NE(run.log().find("Shutting down"), std::string::npos) << run.log();
}

TEST(ProgramSmoke, TheCommandLineWinsAndTheUsersSettingsAreKept) {
  const std::string docs = testing_support::makeTempFolder("smoke");
  testing_support::writeWholeFile(docs + "/events.txt", "10 close\n11 key Escape down\n");
  const std::vector<std::string> environment = {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1",
                                                "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
                                                "VELMORROW_EVENTS=" + docs + "/events.txt"};
  const std::string settings = docs + "/Velmorrow/game.cfg";
  auto guidOf = [](const std::string& text) {
    const size_t at = text.find("\nGameGuid=");
    return at == std::string::npos ? std::string() : text.substr(at + 10, text.find('\n', at + 1) - at - 10);
  };

  auto r = testing_support::runProgram(programPath(), {"Width=800"}, environment);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const std::string first = testing_support::readWholeFile(settings);
  // The game folder's file says 1024: the command line won, and the first
  // run wrote the persistent keys with a new id.
  EXPECT_NE(first.find("\nWidth=800\n"), std::string::npos) << first;
  EXPECT_NE(first.find("\nHeight=768\n"), std::string::npos) << first;
  EXPECT_EQ(first.rfind("PerfInitialized=2\n", 0), 0u) << first;
  const std::string guid = guidOf(first);
  EXPECT_EQ(guid.size(), 36u) << first;

  r = testing_support::runProgram(programPath(), {}, environment);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(r.errorOutput.find("message box"), std::string::npos) << r.errorOutput;
  const std::string second = testing_support::readWholeFile(settings);
  EXPECT_EQ(guidOf(second), guid) << "a later run keeps the id";
  EXPECT_NE(second.find("\nWidth=800\n"), std::string::npos) << "nothing overwrote the user's settings";
  EXPECT_FALSE(std::filesystem::exists(settings + ".tmp"));
  testing_support::removeFolder(docs);
}

TEST(ProgramSmoke, AFailedCheckEndsWithItsTextAndExitCode) {
  const std::string docs = testing_support::makeTempFolder("smoke");
  const auto r = testing_support::runProgram(programPath(), {"Software3D=1", "NoSuchKey=1"},
                                             {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1"});
  EXPECT_EQ(r.exitCode, 255) << r.errorOutput;
  EXPECT_NE(r.errorOutput.find("message box \"Velmorrow\": Create renderer failed [ok]"), std::string::npos)
      << r.errorOutput;
  // The configuration is read before the log opens: its error is on standard
  // error only; the renderer's failure comes after and is in the log as well.
  const std::string configError = "Error - config <NoSuchKey> not found in table\n";
  EXPECT_NE(r.errorOutput.find(configError), std::string::npos) << r.errorOutput;
  const std::string log = testing_support::readWholeFile(docs + "/Velmorrow/system0.txt");
  EXPECT_EQ(log.find(configError), std::string::npos) << log;
  EXPECT_NE(log.find("Creating renderer\nCreate renderer failed\n"), std::string::npos) << log;
  testing_support::removeFolder(docs);
}

namespace {

// An X server of our own on a display it chooses; absent when Xvfb is not installed.
class OwnXvfb {
 public:
  // Xvfb picks a free display and reports it on a pipe. Under a loaded
  // machine a server can still die right after reporting; then it is tried again.
  OwnXvfb() {
    for (int attempt = 0; attempt < 3 && display_.empty(); ++attempt) {
      if (!start()) return;  // no Xvfb at all
      if (!alive()) stop();
    }
  }
  ~OwnXvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  bool start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buffer[16] = {};
    const ssize_t n = pid_ > 0 ? read(fds[0], buffer, sizeof buffer - 1) : 0;
    close(fds[0]);
    if (n <= 0) {
      stop();
      return false;
    }
    display_ = ":" + std::to_string(std::atoi(buffer));
    return true;
  }
  // Xvfb reports its display once it accepts connections; a server that
  // is still running a little later has not died right after reporting.
  bool alive() {
    for (int i = 0; i < 5; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      usleep(20000);
    }
    return true;
  }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    display_.clear();
  }

  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace

TEST(ProgramSmoke, OpensItsWindowUnderXvfbAndClosesFromTheScript) {
  OwnXvfb x;
  if (x.display().empty()) {
    // A CI machine is set up with Xvfb: its absence there is a failure.
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") FAIL() << "Xvfb is not available under CI=true";
    GTEST_SKIP() << "Xvfb is not available";
  }
  ScriptedRun run("20 move 50 40\n21 mouse 50 40 left down\n22 mouse 50 40 left up\n30 close\n31 key Escape down\n");
  auto environment = run.environment("x11");
  environment.push_back("DISPLAY=" + x.display());
  const auto r = testing_support::runProgram(programPath(), {"Window=1", "Width=800", "Height=600"}, environment);
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_NE(run.log().find("Shutting down"), std::string::npos) << run.log();
  EXPECT_EQ(r.errorOutput.find("SDL "), std::string::npos) << r.errorOutput;
  // The device is made on the X window and its frames are presented.
  EXPECT_NE(run.log().find("md3dpp.BackBufferWidth = 0x320\n"), std::string::npos) << run.log();
  EXPECT_EQ(run.log().find("d3d error"), std::string::npos) << run.log();
  EXPECT_EQ(run.log().find("failed"), std::string::npos) << run.log();
}

// The player's unit of the start is asked for through the message layer and
// arrives with the next frame's pump: the client's records carry the frame
// of the start, the server's answers the next one.
TEST(ProgramSmoke, TheMessageTraceShowsThePlayersUnitArrivingInTheNextPump) {
  const std::string program = programPath();
  ScriptedRun run("20 close\n21 key Escape down\n");
  const std::string trace = run.docs + "/messages.txt";
  auto environment = run.environment();
  environment.push_back("VELMORROW_MESSAGE_TRACE=" + trace);
  const auto r = testing_support::runProgram(program, {"Window=1", "Width=640", "Height=480"}, environment);
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  const std::string lines = testing_support::readWholeFile(trace);
  const size_t sent = lines.find(" client type=90 size=52 sub=0 ");
  const size_t answered = lines.find(" server type=90 size=52 sub=0 sender=ffffffff ");
  ASSERT_NE(sent, std::string::npos) << lines;
  ASSERT_NE(answered, std::string::npos) << lines;
  auto frameOf = [&](size_t at) {
    const size_t start = lines.rfind('\n', at);
    return std::stoul(lines.substr(start == std::string::npos ? 0 : start + 1));
  };
  EXPECT_EQ(frameOf(answered), frameOf(sent) + 1) << lines;
  EXPECT_NE(lines.find(" client type=91 size=52 ", sent), std::string::npos) << "the group's second record";
  EXPECT_NE(lines.find(" server type=91 size=52 ", answered), std::string::npos);
  EXPECT_NE(lines.find(" client type=104 size=28 "), std::string::npos) << "the think pass reports every frame";
}

namespace {

// Each file is a picture of the 640 x 480 back buffer.
void expectScreenshots(const std::string& user, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    SCOPED_TRACE(name);
    int w = 0, h = 0, n = 0;
    unsigned char* image = stbi_load((user + name).c_str(), &w, &h, &n, 3);
    ASSERT_NE(image, nullptr) << stbi_failure_reason();
    stbi_image_free(image);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
  }
}

}  // namespace

TEST(ProgramSmoke, WritesNumberedScreenshotsOfTheBackBufferWhenAsked) {
  ScriptedRun run("40 close\n41 key Escape down\n");
  auto environment = run.environment();
  environment.push_back("VELMORROW_SCREENSHOT=10,12:jpg,14,16:jpg");
  const auto r = testing_support::runProgram(programPath(), {"Window=1", "Width=640", "Height=480"}, environment);
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(r.errorOutput.find("message box"), std::string::npos) << r.errorOutput;
  const std::string user = run.docs + "/Velmorrow/";
  expectScreenshots(user, {"screenshot0.bmp", "screenshot1.bmp", "screenshot0.jpg", "screenshot1.jpg"});
  EXPECT_FALSE(std::filesystem::exists(user + "screenshot2.bmp"));
  EXPECT_EQ(run.log().find("d3d error"), std::string::npos) << run.log();
}

TEST(ProgramSmoke, PrintScreenTakesABitmapAndWithShiftAJpeg) {
  ScriptedRun run(
      "10 key PRINTSCREEN down\n11 key PRINTSCREEN up\n"
      "14 key LSHIFT down\n15 key PRINTSCREEN down\n16 key PRINTSCREEN up\n17 key LSHIFT up\n30 close\n31 key Escape "
      "down\n");
  const auto r = testing_support::runProgram(programPath(), {"Window=1", "Width=640", "Height=480"}, run.environment());
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  const std::string user = run.docs + "/Velmorrow/";
  expectScreenshots(user, {"screenshot0.bmp", "screenshot0.jpg"});
  EXPECT_FALSE(std::filesystem::exists(user + "screenshot1.bmp")) << "one press, one screenshot";
  EXPECT_FALSE(std::filesystem::exists(user + "screenshot1.jpg"));
}

namespace {

// A copy of the game folder whose loose materials lack one file: the
// program beside it finds its game there.
struct GameFolderWithout {
  std::string folder = testing_support::makeTempFolder("errgame");
  explicit GameFolderWithout(const std::string& material) {
    namespace fs = std::filesystem;
    const fs::path game = testing_support::builtGameFolder();
    for (const auto& entry : fs::directory_iterator(game)) {
      const std::string name = entry.path().filename().string();
      if (name == "materials" || name == "materials.tmb" || name == "velmorrow" || name == "Velmorrow") continue;
      fs::create_symlink(entry.path(), fs::path(folder) / name);
    }
    fs::copy_file(game / "velmorrow", fs::path(folder) / "velmorrow");
    fs::create_directories(fs::path(folder) / "materials");
    for (const auto& entry : fs::directory_iterator(game / "materials")) {
      if (entry.path().filename() != material)
        fs::copy_file(entry.path(), fs::path(folder) / "materials" / entry.path().filename());
    }
  }
  ~GameFolderWithout() { testing_support::removeFolder(folder); }
};

}  // namespace

TEST(ProgramSmoke, AnErrorAfterStartUpShowsItsDialogUntilEscape) {
  // The hall's ceiling material is missing: the start reports it, and so does
  // the reload after the device loss at frame 5, over the running game.
  GameFolderWithout game("stoneceiling.tex");
  const std::string events = "40 key escape down\n41 key escape up\n60 close\n61 key Escape down\n";
  auto run = [&](int captureFrame, ScriptedRun& scripted) {
    auto environment = scripted.environment();
    environment.push_back("VELMORROW_DEVICE_LOSS=5");
    environment.push_back("VELMORROW_CAPTURE=" + std::to_string(captureFrame) + ":" + scripted.docs + "/frame.png");
    return testing_support::runProgram(game.folder + "/velmorrow", {"Window=1", "Width=640", "Height=480"},
                                       environment);
  };
  ScriptedRun open(events);
  const auto before = run(30, open);
  ASSERT_EQ(before.exitCode, 0) << before.errorOutput;
  EXPECT_GE(count(before.errorOutput, "dialog: Can't find texture info <stoneceiling.tex> - using default instead"), 2u)
      << before.errorOutput;
  // The dialog opens in the middle of the floor's build; the reset under it
  // must still succeed, not fall back to a new device.
  EXPECT_EQ(count(before.errorOutput, "Device Reset error"), 0u) << before.errorOutput;
  int w = 0, h = 0, n = 0;
  unsigned char* image = stbi_load((open.docs + "/frame.png").c_str(), &w, &h, &n, 4);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(w, 640);
  auto pixel = [&](int x, int y) { return image + (static_cast<size_t>(y) * w + x) * 4; };
  // The panel of the dialog: a bright frame around a dark blue inside,
  // centred on the screen.
  const unsigned char* inside = pixel(320, 200);
  EXPECT_GT(inside[2], inside[0]) << "blue over red inside the panel";
  auto panelEdge = [](const unsigned char* image, int width) {
    int bright = 0;
    for (int y = 140; y < 420; ++y) {
      const unsigned char* p = image + (static_cast<size_t>(y) * width + 73) * 4;
      bright += p[0] > 150 && p[1] > 100 && p[2] < 120;
    }
    return bright;
  };
  EXPECT_GT(panelEdge(image, w), 200) << "the panel's left edge runs down the screen";
  stbi_image_free(image);

  // Escape closes it: the game shows again, without the panel.
  ScriptedRun closed(events);
  const auto after = run(50, closed);
  ASSERT_EQ(after.exitCode, 0) << after.errorOutput;
  image = stbi_load((closed.docs + "/frame.png").c_str(), &w, &h, &n, 4);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(w, 640);
  EXPECT_LT(panelEdge(image, w), 20);
  stbi_image_free(image);
}

namespace {

// Every line of the log that reports an error or a failure.
std::vector<std::string> errorLines(const std::string& log) {
  std::vector<std::string> found;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    at = end + 1;
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.find("error") != std::string::npos || lower.find("fail") != std::string::npos ||
        lower.find("can't find") != std::string::npos) {
      found.push_back(line);
    }
  }
  return found;
}

// A fixed step of a sixteenth of a second: 8 s of game time, past the room
// lights' 7 s fade, are 128 frames; the capture leaves room for the presents
// of the loading screen before the first game frame.
constexpr const char* kFrameStep = "VELMORROW_FRAME_STEP=0.0625";
// With the frame step, a fixed seed makes each run build the same rooms.
constexpr const char* kSeed = "VELMORROW_SEED=1";
constexpr int kCaptureFrame = 150;
constexpr uint32_t kClearColour = 0x000000;

// The regions of the third-person view from behind and above the player,
// who stands in the middle of the frame: the floor just below the feet
// (between the heads-up display's slots and clear of the body), the middle
// of the frame across the room, and its top, farthest from the player.
constexpr smoke::Region kTopBand{0.0, 0.0, 1.0, 0.15};
constexpr smoke::Region kMiddleBand{0.0, 0.35, 1.0, 0.65};
constexpr smoke::Region kAroundPlayer{0.4, 0.4, 0.6, 0.6};
constexpr smoke::Region kFeetFloor{0.5, 0.58, 0.62, 0.66};

struct LocaleFrame {
  const char* locale;
  // The materials of the start room's floor and walls.
  const char* floor;
  const char* wall;
  // The most of the frame the clear colour may take: the view from above
  // passes over the walls, out of the rooms drawn.
  double clearShare;
};

// One row a locale of the sample set.
constexpr LocaleFrame kLocaleFrames[] = {
    {"mainmenu", "stonefloor.tex", "stonewall.tex", 0.3},
    {"wizardkeep", "stonefloor.tex", "stonewall.tex", 0.4},
    {"annex", "timberfloor.tex", "timberwall.tex", 0.55},
};

smoke::Rgb meanOf(const smoke::FramePixels& frame, const smoke::Region& band) { return frame.regionMean(band); }

// The locale started in the editor, seen from the third-person camera,
// seeded and stepped, its frame captured to the file.
testing_support::ChildResult runLocaleCapture(const ScriptedRun& run, const std::string& locale,
                                              const std::string& file, const char* seed = kSeed) {
  auto environment = run.environment();
  environment.push_back(kFrameStep);
  environment.push_back(seed);
  environment.push_back("VELMORROW_CAPTURE=" + std::to_string(kCaptureFrame) + ":" + file);
  return testing_support::runProgram(
      programPath(), {"EditorModeStart=1", "localeStart=" + locale, "Window=1", "Width=1024", "Height=768"},
      environment);
}

// The floor and wall materials of a generated locale's first room as its
// generator chose them (by site kind, over the culture): levelgen builds the
// room and lists what its surfaces took.
bool startRoomMaterials(const std::string& locale, const std::string& docs, std::string* floor, std::string* wall) {
  const std::string listing = docs + "/materials.txt";
  const std::string command = std::string("exec '") + LEVELGEN_PROGRAM + "' --game '" +
                              testing_support::builtGameFolder() + "' --locale '" + locale +
                              "' --seed 1 --rooms 1 --materials > '" + listing + "'";
  if (testing_support::runProgram("/bin/sh", {"-c", command}, {"TMPDIR=" + docs}).exitCode != 0) return false;
  std::istringstream in(testing_support::readWholeFile(listing));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string tag, room, floorTag, wallTag;
    if (words >> tag >> room >> floorTag >> *floor >> wallTag >> *wall && tag == "materials" && room == "R0")
      return true;
  }
  return false;
}

// The floor at the player's feet nearer the floor material the generator
// chose than the room's wall material and any floor material of the sample
// set whose hue differs from it: a floor drawn with another material, or
// none, moves it away.
void expectFloorInItsMaterialsHue(const smoke::FramePixels& frame, const std::string& locale, const std::string& docs) {
  namespace fs = std::filesystem;
  const std::string game = testing_support::builtGameFolder();
  std::string floorName, wallName, error;
  ASSERT_TRUE(startRoomMaterials(locale, docs, &floorName, &wallName));
  smoke::Rgb floor{};
  ASSERT_TRUE(smoke::materialTextureMean(game, floorName, &floor, &error)) << error;
  const smoke::Rgb seen = meanOf(frame, kFeetFloor);
  size_t rivals = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(game) / "materials")) {
    const std::string name = entry.path().filename().string();
    const bool aFloor = name.find("floor") != std::string::npos || name.rfind("forest", 0) == 0;
    if (name == floorName || (!aFloor && name != wallName)) continue;
    smoke::Rgb other{};
    if (!smoke::materialTextureMean(game, name, &other, &error)) continue;
    if (smoke::chromaticityDistance(other, floor) < 0.08) continue;
    ++rivals;
    EXPECT_LT(smoke::chromaticityDistance(seen, floor), smoke::chromaticityDistance(seen, other))
        << floorName << " against " << name << ": seen " << seen[0] << " " << seen[1] << " " << seen[2];
  }
  EXPECT_GT(rivals, 0u);
}

}  // namespace

// The crypt laid out at start: its entry room drawn whole around the
// player, lit, its floor in the hue of the crypt's own floor material. (Its
// grey walls under the blue ceiling are too dark for the floor-against-wall
// comparison of the hand-made locales.)
TEST(ProgramSmoke, TheCryptLocaleIsLaidOutAndDrawn) {
  ScriptedRun run("200 close\n201 key Escape down\n");
  const std::string file = run.docs + "/crypt.png";
  const auto r = runLocaleCapture(run, "raskoCrypt", file);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(errorLines(run.log()), std::vector<std::string>{}) << run.log();
  const smoke::FramePixels frame(file);
  ASSERT_EQ(frame.width(), 1024) << r.errorOutput;
  ASSERT_EQ(frame.height(), 768);
  EXPECT_LE(static_cast<double>(frame.pixelsOf(kClearColour)) / (1024.0 * 768.0), 0.05);
  EXPECT_GE(frame.distinctColours(), 32u);
  for (const smoke::Region& band : {kFeetFloor, kMiddleBand, kTopBand}) {
    EXPECT_GT(smoke::luminance(meanOf(frame, band)), 5.0) << "a band is black";
  }
  EXPECT_EQ(frame.pixelsOf(kClearColour, kAroundPlayer), 0);
  expectFloorInItsMaterialsHue(frame, "raskoCrypt", run.docs);
}

// The heads-up display over the keep: each orb filled with its pool's
// colour below a dark rim (a full pool still covers its top 6%), and the
// experience bar empty at the start.
TEST(ProgramSmoke, TheHeadsUpDisplayShowsItsOrbsOverTheKeep) {
  ScriptedRun run("200 close\n201 key Escape down\n");
  const std::string file = run.docs + "/hud.png";
  const auto r = runLocaleCapture(run, "wizardkeep", file);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(errorLines(run.log()), std::vector<std::string>{}) << run.log();
  const smoke::FramePixels frame(file);
  ASSERT_EQ(frame.width(), 1024) << r.errorOutput;
  const auto at = [&](int32_t l, int32_t t, int32_t rt, int32_t b) {
    return frame.regionMean({l / 1024.0, t / 768.0, rt / 1024.0, b / 768.0});
  };
  struct Orb {
    const char* name;
    int32_t left;
    int channel;
  };
  for (const Orb& o : {Orb{"life", 0, 0}, Orb{"stamina", 72, 1}, Orb{"mana", 144, 2}}) {
    SCOPED_TRACE(o.name);
    const smoke::Rgb fill = at(o.left + 8, 690, o.left + 56, 730);
    for (int ch = 0; ch < 3; ++ch) {
      if (ch != o.channel) EXPECT_GT(fill[o.channel], fill[ch] + 80.0) << "the orb's own colour leads";
    }
    EXPECT_LT(smoke::luminance(at(o.left + 8, 672, o.left + 56, 676)), 40.0) << "the rim is covered";
  }
  const smoke::Rgb bar = at(8, 744, 292, 764);
  EXPECT_LT(smoke::luminance(bar), 80.0) << "no experience yet";
  // The fill is yellow (red far above blue); the empty bar lets the scene show through.
  EXPECT_LT(bar[0] - bar[2], 60.0) << "the empty bar is grey, not the fill's yellow";
}

// The dungeon laid out at start: its entry room drawn with no error logged,
// its floor in its material's hue.
TEST(ProgramSmoke, TheDungeonLocaleIsLaidOutAndDrawn) {
  ScriptedRun run("200 close\n201 key Escape down\n");
  const std::string file = run.docs + "/dungeon.png";
  const auto r = runLocaleCapture(run, "raskodungeon", file);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(errorLines(run.log()), std::vector<std::string>{}) << run.log();
  const smoke::FramePixels frame(file);
  ASSERT_EQ(frame.width(), 1024) << r.errorOutput;
  ASSERT_EQ(frame.height(), 768);
  EXPECT_LE(static_cast<double>(frame.pixelsOf(kClearColour)) / (1024.0 * 768.0), 0.05);
  EXPECT_GE(frame.distinctColours(), 32u);
  expectFloorInItsMaterialsHue(frame, "raskodungeon", run.docs);
}

// The mine laid out whole and the stronghold's entry room built at start,
// each drawn with no error logged. The view from above passes over the
// mine's corridor walls into the dark beyond.
TEST(ProgramSmoke, TheMineAndStrongholdLocalesAreBuiltAndDrawn) {
  const struct {
    const char* locale;
    double clearShare;
  } cases[] = {{"oldmine", 0.4}, {"blackkeep", 0.05}};
  for (const auto& c : cases) {
    const char* locale = c.locale;
    SCOPED_TRACE(locale);
    ScriptedRun run("200 close\n201 key Escape down\n");
    const std::string file = run.docs + "/" + locale + ".png";
    const auto r = runLocaleCapture(run, locale, file);
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    EXPECT_EQ(errorLines(run.log()), std::vector<std::string>{}) << run.log();
    const smoke::FramePixels frame(file);
    ASSERT_EQ(frame.width(), 1024) << r.errorOutput;
    ASSERT_EQ(frame.height(), 768);
    EXPECT_LE(static_cast<double>(frame.pixelsOf(kClearColour)) / (1024.0 * 768.0), c.clearShare);
    EXPECT_EQ(frame.pixelsOf(kClearColour, kAroundPlayer), 0) << "the floor around the player";
    EXPECT_GE(frame.distinctColours(), 32u);
    expectFloorInItsMaterialsHue(frame, locale, run.docs);
  }
}

// The forest laid out at start: its arrival room drawn with no error
// logged. Open to the sky, its ground fills the whole view from above.
TEST(ProgramSmoke, TheForestLocaleIsLaidOutAndDrawn) {
  ScriptedRun run("200 close\n201 key Escape down\n");
  const std::string file = run.docs + "/forest.png";
  const auto r = runLocaleCapture(run, "raskoforest", file);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_EQ(errorLines(run.log()), std::vector<std::string>{}) << run.log();
  const smoke::FramePixels frame(file);
  ASSERT_EQ(frame.width(), 1024) << r.errorOutput;
  ASSERT_EQ(frame.height(), 768);
  EXPECT_GE(frame.distinctColours(), 32u);
  EXPECT_LE(static_cast<double>(frame.pixelsOf(kClearColour)) / (1024.0 * 768.0), 0.01);
  for (const smoke::Region& band : {kFeetFloor, kMiddleBand, kTopBand}) {
    EXPECT_GT(smoke::luminance(meanOf(frame, band)), 40.0) << "the ground is dark";
  }
}

// The second locale of each generator, with a culture, rooms and doorways
// of its own: entered at start, its first room drawn lit around the player
// with no error logged, its floor in its material's hue.
TEST(ProgramSmoke, EachGeneratorsSecondLocaleIsBuiltAndDrawn) {
  struct SecondLocale {
    const char* locale;
    const char* seed;
    double clearShare;  // the view from above passes over the walls, out of the rooms drawn
    bool floorInView;   // the floor at the player's feet shows its own hue
  };
  // The forest's sunlight warms its sand past the sand's hue; in the mine a
  // crossbeam lies over the player's feet.
  const SecondLocale cases[] = {
      {"deepcrypt", kSeed, 0.5, true},   {"barreldungeon", kSeed, 0.5, true},         {"greywoods", kSeed, 0.75, false},
      {"coppermine", kSeed, 0.5, false}, {"greykeep", "VELMORROW_SEED=2", 0.5, true},
  };
  for (const SecondLocale& c : cases) {
    SCOPED_TRACE(c.locale);
    ScriptedRun run("200 close\n201 key Escape down\n");
    const std::string file = run.docs + "/" + c.locale + ".png";
    const auto r = runLocaleCapture(run, c.locale, file, c.seed);
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    EXPECT_EQ(errorLines(run.log()), std::vector<std::string>{}) << run.log();
    const smoke::FramePixels frame(file);
    ASSERT_EQ(frame.width(), 1024) << r.errorOutput;
    ASSERT_EQ(frame.height(), 768);
    EXPECT_GE(frame.distinctColours(), 32u);
    EXPECT_LE(static_cast<double>(frame.pixelsOf(kClearColour)) / (1024.0 * 768.0), c.clearShare);
    EXPECT_EQ(frame.pixelsOf(kClearColour, kAroundPlayer), 0) << "the room is drawn around the player";
    EXPECT_GT(smoke::luminance(meanOf(frame, kFeetFloor)), 5.0) << "the floor is black";
    EXPECT_GT(smoke::luminance(meanOf(frame, kMiddleBand)), 5.0) << "the room is black";

    if (c.floorInView) expectFloorInItsMaterialsHue(frame, c.locale, run.docs);
  }
}

// Each locale started in the editor, seen from behind the player after 8 s
// of game time: the start room drawn around the player, lit and textured.
TEST(ProgramSmoke, EachLocaleDrawsItsStartRoomLitAndTexturedAroundThePlayer) {
  const std::string game = testing_support::builtGameFolder();
  for (const LocaleFrame& c : kLocaleFrames) {
    SCOPED_TRACE(c.locale);
    ScriptedRun run("200 close\n201 key Escape down\n");
    const std::string file = run.docs + "/" + c.locale + ".png";
    const auto r = runLocaleCapture(run, c.locale, file);
    ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
    EXPECT_EQ(errorLines(run.log()), std::vector<std::string>{}) << run.log();
    const smoke::FramePixels frame(file);
    ASSERT_EQ(frame.width(), 1024) << r.errorOutput;
    ASSERT_EQ(frame.height(), 768);

    const double pixels = 1024.0 * 768.0;
    EXPECT_LE(static_cast<double>(frame.pixelsOf(kClearColour)) / pixels, c.clearShare)
        << "the clear colour shows where no room surface was drawn";
    EXPECT_EQ(frame.pixelsOf(kClearColour, kAroundPlayer), 0) << "the room's floor fills the view around the player";
    EXPECT_GE(frame.distinctColours(), 32u) << "textures and light give a spread of colours; a flat fill does not";

    // The floor at the player's feet has its texture's hue rather than the
    // walls': a swapped, missing or untextured floor moves it away.
    smoke::Rgb floor{}, wall{};
    std::string error;
    ASSERT_TRUE(smoke::materialTextureMean(game, c.floor, &floor, &error)) << error;
    ASSERT_TRUE(smoke::materialTextureMean(game, c.wall, &wall, &error)) << error;
    const smoke::Rgb seen = meanOf(frame, kFeetFloor);
    if (smoke::chromaticityDistance(floor, wall) >= 0.08) {
      EXPECT_LT(smoke::chromaticityDistance(seen, floor), smoke::chromaticityDistance(seen, wall))
          << "seen " << seen[0] << " " << seen[1] << " " << seen[2];
    }

    // The lights around the player: the floor at its feet is brighter than
    // the top of the frame, farthest from it.
    const double nearFloor = smoke::luminance(seen);
    const double far = smoke::luminance(meanOf(frame, kTopBand));
    EXPECT_GT(nearFloor, 40.0);
    EXPECT_GT(nearFloor, far * 2.0) << "near " << nearFloor << ", far " << far;
  }
}

// The attract start, in the default third-person view, draws the main
// menu's room around the player, who stands in the middle of the view.
TEST(ProgramSmoke, TheAttractStartShowsTheMainMenuRoom) {
  ScriptedRun run("200 close\n201 key Escape down\n");
  const std::string file = run.docs + "/attract.png";
  auto environment = run.environment();
  environment.push_back(kFrameStep);
  environment.push_back(kSeed);
  environment.push_back("VELMORROW_CAPTURE=" + std::to_string(kCaptureFrame) + ":" + file);
  const auto r = testing_support::runProgram(programPath(), {"Window=1", "Width=1024", "Height=768"}, environment);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const std::string log = run.log();
  EXPECT_EQ(errorLines(log), std::vector<std::string>{}) << log;
  EXPECT_TRUE(testing_support::inThisOrder(log, {"Completing local game start", "Entering main game loop"})) << log;
  const smoke::FramePixels frame(file);
  ASSERT_EQ(frame.width(), 1024) << r.errorOutput;
  ASSERT_EQ(frame.height(), 768);
  const smoke::Region centre{0.4, 0.4, 0.6, 0.6};
  EXPECT_EQ(frame.pixelsOf(kClearColour, centre), 0) << "the room's floor fills the view around the player";
  // The view from above passes over the walls into the dark beyond.
  EXPECT_LT(static_cast<double>(frame.pixelsOf(kClearColour)) / (1024.0 * 768.0), 0.3);
  EXPECT_GE(frame.distinctColours(), 32u);
}

// Entering the keep's first room shows its entry text at the lower centre
// (the top of its line at 0.8 of the height); the message fades in, holds
// and fades out within 5.6 s of entering.
TEST(ProgramSmoke, TheKeepsEntryTextShowsAtTheLowerCentreAndGoes) {
  ScriptedRun run("130 close\n131 key Escape down\n");
  const std::string shown = run.docs + "/shown.png", gone = run.docs + "/gone.png";
  auto environment = run.environment();
  environment.push_back(kFrameStep);
  environment.push_back(kSeed);
  // 16 frames a second: 1.9 s and 7.5 s of the run.
  environment.push_back("VELMORROW_CAPTURE=30:" + shown + ",120:" + gone);
  const auto r = testing_support::runProgram(
      programPath(), {"EditorModeStart=1", "localeStart=wizardkeep", "Window=1", "Width=1024", "Height=768"},
      environment);
  ASSERT_EQ(r.exitCode, 0) << r.errorOutput;
  const smoke::FramePixels during(shown), after(gone);
  ASSERT_EQ(during.width(), 1024) << r.errorOutput;
  ASSERT_EQ(after.width(), 1024);
  const smoke::Region line{0.3, 0.79, 0.7, 0.84};
  constexpr uint32_t kWhite = 0xFFFFFF;
  EXPECT_GT(during.pixelsOf(kWhite, line), 50) << "the text in full white";
  // Nowhere else but in the notice rows (128 to 248 of 768).
  EXPECT_EQ(during.pixelsOf(kWhite, {0.0, 0.0, 1.0, 128.0 / 768}), 0) << "nowhere else";
  EXPECT_EQ(during.pixelsOf(kWhite, {0.0, 248.0 / 768, 1.0, 0.75}), 0) << "nowhere else";
  EXPECT_EQ(after.pixelsOf(kWhite, line), 0) << "faded out and removed";
}

// The console script drives the game as typed commands would: each pause
// asks the server to flip the pause flag the client holds at that frame.
TEST(ProgramSmoke, TheConsoleScriptSendsPauseTwice) {
  ScriptedRun run("40 close\n41 key Escape down\n");
  const std::string console = run.docs + "/console.txt";
  testing_support::writeWholeFile(console, "# pause, then resume\n10 pause\n20 pause\n");
  const std::string trace = run.docs + "/messages.txt";
  auto environment = run.environment();
  environment.push_back("VELMORROW_MESSAGE_TRACE=" + trace);
  environment.push_back("VELMORROW_CONSOLE=" + console);
  const auto r = testing_support::runProgram(programPath(), {"Window=1", "Width=640", "Height=480"}, environment);
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  const std::string lines = testing_support::readWholeFile(trace);
  std::vector<std::string> pauses;
  for (size_t at = lines.find(" client type=37 "); at != std::string::npos;
       at = lines.find(" client type=37 ", at + 1)) {
    const size_t start = lines.rfind('\n', at);
    pauses.push_back(lines.substr(start == std::string::npos ? 0 : start + 1,
                                  lines.find('\n', at) - (start == std::string::npos ? 0 : start + 1)));
  }
  ASSERT_EQ(pauses.size(), 2u) << lines;
  EXPECT_EQ(pauses[0].substr(0, 3), "10 ");
  EXPECT_EQ(pauses[1].substr(0, 3), "20 ");
  EXPECT_NE(pauses[0].find(" size=28 "), std::string::npos) << pauses[0];
  // The first asks for the pause (1), the second, sent while paused, for play (0).
  const auto payload = [](const std::string& line) { return line.substr(line.find("payload=") + 8, 2); };
  EXPECT_EQ(payload(pauses[0]), "01") << pauses[0];
  EXPECT_EQ(payload(pauses[1]), "00") << pauses[1];
}

// The map test asked for by the script takes its screenshot in the next frame.
TEST(ProgramSmoke, TheConsoleScriptsMaptestTakesAScreenshot) {
  ScriptedRun run("40 close\n41 key Escape down\n");
  const std::string console = run.docs + "/console.txt";
  testing_support::writeWholeFile(console, "20 maptest(0)\n");
  auto environment = run.environment();
  environment.push_back("VELMORROW_CONSOLE=" + console);
  const auto r = testing_support::runProgram(programPath(), {"Window=1", "Width=640", "Height=480"}, environment);
  EXPECT_EQ(r.exitCode, 0) << r.errorOutput;
  EXPECT_TRUE(std::filesystem::exists(run.docs + "/Velmorrow/screenshot0.bmp")) << run.log() << r.errorOutput;
  EXPECT_FALSE(std::filesystem::exists(run.docs + "/Velmorrow/screenshot1.bmp")) << "one shot";
}
