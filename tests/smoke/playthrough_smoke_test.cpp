// The game played through from a fresh user folder by the scripts of
// tests/smoke/playthrough: a new warrior, the world map, the outdoor site,
// the trade cabinet, a fight to the second level and a dropped mace picked
// up, Save & Exit and Quit; then, in the same folder, the
// character loaded again and taken back to the site. Every step is checked
// by what it leaves: its capture, the log, the message trace and the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/smoke/frame_pixels.h"
#include "tests/support/child_process.h"
#include "tests/support/output_checks.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildResult;

// The folder comes from a macro that the build must define, and both the run settings and the
// event scripts are read from it.
const std::string kScripts = PLAYTHROUGH_DIR;
// The slowest draw rate a run is allowed: a sanitizer build on a loaded
// machine stays above it; a step that misses ends the run there instead.
constexpr double kFramesPerSecondFloor = 2.0;
// Frames allowed after the script's last event, for the program to finish before the time limit
// ends the run.
constexpr uint32_t kFramesPastTheScript = 600;

// The seed and frame step stay text because they are passed on unchanged as environment values;
// args become the program's command line.
struct RunSettings {
  std::string seed, frameStep;
  std::vector<std::string> args;
};

// run.env: NAME=value lines, ARGS in double quotes and split at blanks.
RunSettings readRunSettings() {
  RunSettings s;
  std::istringstream in(testing_support::readWholeFile(kScripts + "/run.env"));
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    // Lines without an equals sign, such as blank ones, are passed over, and names other than the
    // three below have no effect.
    if (eq == std::string::npos) continue;
    const std::string name = line.substr(0, eq);
    std::string value = line.substr(eq + 1);
    // The length test keeps a lone quote from being taken as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (name == "VELMORROW_SEED") s.seed = value;
    if (name == "VELMORROW_FRAME_STEP") s.frameStep = value;
    if (name == "ARGS") {
      std::istringstream words(value);
      // Blanks always separate here, even inside inner quotes, so a single argument cannot contain
      // one.
      for (std::string w; words >> w;) s.args.push_back(w);
    }
  }
  return s;
}

struct Script {
  std::string path;
  // Stays 0 when the script has no event line, which the test checks for before it starts a run.
  uint32_t lastFrame = 0;
  std::vector<std::string> steps;  // the "# step:" names in script order
};

// Reads an event script for two things: the names of its steps, which stepsPass compares with the
// checks, and the frame of its last event, from which play works out the time limit.
Script readScript(const std::string& name) {
  Script s;
  s.path = kScripts + "/" + name;
  std::istringstream in(testing_support::readWholeFile(s.path));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# step: ", 0) == 0) s.steps.push_back(line.substr(8));
    if (line.empty() || line[0] == '#') continue;
    // The number at the start of the line is the frame: "30 mouse 512 440 left down" gives 30. A
    // line that is neither blank nor a comment and starts with no number makes stoul throw. Taking
    // the maximum means the lines need not be in order.
    s.lastFrame = std::max(s.lastFrame, static_cast<uint32_t>(std::stoul(line)));
  }
  return s;
}

// A capture taken at a frame of a step; the file is named after the step.
struct Capture {
  std::string step;
  // Must fall after the event whose effect it shows and before the next one that changes the
  // screen, so it moves with the script.
  uint32_t frame;
};

// One finished run with the places of its files. Captures are named by step alone, so a second run
// in the same folder overwrites those of the same name, such as menu.png; a run has to be checked
// before the next one starts there. Traces are named after the script and stay apart.
struct GameRun {
  ChildResult result;
  std::string docs, trace;
  double seconds = 0.0;
  std::string capture(const std::string& step) const { return docs + "/" + step + ".png"; }
  std::string userFile(const std::string& name) const { return docs + "/Velmorrow/" + name; }
};

// Runs the program once through a script and returns when it has ended, so every check works on
// finished files. Seed and frame step come from run.env for each run, which is what lets two runs
// of one script be compared.
GameRun play(const std::string& docs, const Script& script, const std::vector<Capture>& captures) {
  const RunSettings settings = readRunSettings();
  GameRun run;
  run.docs = docs;
  run.trace = docs + "/" + fs::path(script.path).stem().string() + ".trace";
  std::string captureList;
  for (const Capture& c : captures) {
    // Builds the list as frame:file pairs, for example
    // "25:<docs>/menu.png,45:<docs>/creation.png", with a comma only from the second pair on.
    captureList += (captureList.empty() ? "" : ",") + std::to_string(c.frame) + ":" + run.capture(c.step);
  }
  // Frames divided by the lowest allowed rate give seconds: a script ending at frame 1200 gets
  // (1200 + 600) / 2 = 900 s. Adding steps to a script lengthens the limit by itself.
  const int limit = static_cast<int>(std::ceil((script.lastFrame + kFramesPastTheScript) / kFramesPerSecondFloor));
  const auto start = std::chrono::steady_clock::now();
  run.result = testing_support::runProgram(
      testing_support::builtGameFolder() + "/velmorrow", settings.args,
      {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_NONINTERACTIVE=1", "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
       "VELMORROW_SEED=" + settings.seed, "VELMORROW_FRAME_STEP=" + settings.frameStep,
       "VELMORROW_EVENTS=" + script.path, "VELMORROW_CAPTURE=" + captureList, "VELMORROW_MESSAGE_TRACE=" + run.trace},
      limit);
  // Wall time, for the printed summary and failure messages only; the game's own time advances by
  // the fixed frame step.
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

// ---- what the frames show ----

constexpr uint32_t kTitleInside = 0x5A1A10, kWarriorInside = 0x803020;
// Regions are fractions worked out from 1024 x 768 positions, so they hold only for captures of
// that shape; frameOf checks the width.
const smoke::Region kTitle{10 / 1024.0, 50 / 768.0, 1014 / 1024.0, 306 / 768.0};
const smoke::Region kWarriorPicture{150 / 1024.0, 90 / 768.0, 480 / 1024.0, 490 / 768.0};
const smoke::Region kLifeOrb{8 / 1024.0, 690 / 768.0, 56 / 1024.0, 730 / 768.0};

// dx and dy are half sizes: around(169, 150, 4, 10) spans 8 columns, 165 to 172, and about 20
// rows.
smoke::Region around(int x, int y, int dx, int dy) {
  return {(x - dx) / 1024.0, (y - dy) / 768.0, (x + dx) / 1024.0, (y + dy) / 768.0};
}

// Loads a step's capture and, like the other checks, returns an empty string for success or the
// reason for failure. A missing or unreadable file has width 0 and so fails here, before its lack
// of pixels could be taken for an answer.
std::string frameOf(const GameRun& run, const std::string& step, smoke::FramePixels* frame) {
  *frame = smoke::FramePixels(run.capture(step));
  return frame->width() == 1024 ? "" : "no 1024-wide capture " + run.capture(step);
}

std::string showsMainMenu(const GameRun& run, const std::string& step) {
  // FramePixels has no default constructor, so an object is built first and frameOf then replaces
  // it whole.
  smoke::FramePixels f("");
  if (auto e = frameOf(run, step, &f); !e.empty()) return e;
  return f.pixelsOf(kTitleInside, kTitle) > 100000 ? "" : "the main menu's title does not show";
}

// The site's dagger: red over the map's blue, at the point the script presses.
std::string showsDagger(const GameRun& run, const std::string& step, int x, int y) {
  smoke::FramePixels f("");
  if (auto e = frameOf(run, step, &f); !e.empty()) return e;
  // A mean over a small patch is used because the dagger need not fill it; red has to lead blue by
  // more than 40 of 255.
  const smoke::Rgb dagger = f.regionMean(around(x, y, 4, 10));
  return dagger[0] > dagger[2] + 40.0 ? "" : "no dagger at the pressed point";
}

// Takes the life orb as the sign that the game itself is on screen: red must exceed green by more
// than 80 in the mean of its area.
std::string inPlay(const GameRun& run, const std::string& step) {
  smoke::FramePixels f("");
  if (auto e = frameOf(run, step, &f); !e.empty()) return e;
  const smoke::Rgb life = f.regionMean(kLifeOrb);
  return life[0] > life[1] + 80.0 ? "" : "the heads-up display's life orb does not show";
}

// The region shows the colour of the material's texture.
std::string showsTexture(const smoke::FramePixels& f, const smoke::Region& r, const std::string& material) {
  smoke::Rgb mean{};
  std::string error;
  if (!smoke::materialTextureMean(testing_support::builtGameFolder(), material, &mean, &error)) return error;
  // Comparing shares of the channels lets a texture pass when it is drawn evenly darker or
  // brighter. chromaticityDistance normalizes again, which changes shares that already add up to 1
  // by no more than rounding.
  const double d = smoke::chromaticityDistance(smoke::chromaticity(f.regionMean(r)), smoke::chromaticity(mean));
  return d < 0.03 ? "" : material + " does not show (chromaticity distance " + std::to_string(d) + ")";
}

// ---- what the files hold ----

std::vector<std::string> linesOf(const std::string& text) {
  // Both kinds of line end give the same lines: "a\r\nb\n" becomes "a" and "b", with no empty line
  // for the final line end.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A save as text: UTF-16 little-endian when it starts with its mark, else bytes.
std::string saveText(const std::string& path) {
  const std::string bytes = testing_support::readWholeFile(path);
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      static_cast<unsigned char>(bytes[1]) != 0xFE) {
    return bytes;
  }
  std::string text;
  // Starts after the two-byte mark and takes whole pairs, so an odd byte at the end is dropped.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    // The low byte comes first: 41 00 gives 0x41, the letter A. Units from 0x80 up become a
    // question mark, so E9 00 turns into one and a surrogate pair into two. The keys and numbers
    // that the checks look for are plain ASCII and come through unchanged.
    const unsigned unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
    text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  }
  return text;
}

// The player record runs to the journal's length line; the journal follows it.
std::vector<std::string> playerRecord(const std::vector<std::string>& save) {
  // The length line itself is left out, because it may change as the journal grows while the
  // player stays the same. Without such a line the whole save counts as the record.
  std::vector<std::string> record;
  for (const std::string& line : save) {
    if (line.rfind("JournalLength=", 0) == 0) break;
    record.push_back(line);
  }
  return record;
}

std::vector<std::string> journal(const std::vector<std::string>& save) {
  auto at =
      std::find_if(save.begin(), save.end(), [](const std::string& l) { return l.rfind("JournalLength=", 0) == 0; });
  // Starts one past the length line; a save without that line gives an empty journal, which the
  // test refuses before comparing.
  return at == save.end() ? std::vector<std::string>{} : std::vector<std::string>(at + 1, save.end());
}

// The first line with the key wins. The equals sign is part of the match, so "gold" does not find
// a longer key that begins with it. A missing key and an empty value both give an empty string.
std::string valueOf(const std::vector<std::string>& save, const std::string& key) {
  for (const std::string& line : save) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

std::vector<int> itemTypes(const std::vector<std::string>& save) {
  std::vector<int> types;
  for (const std::string& line : save) {
    int container = 0, position = 0, type = 0;
    // Only lines with all three numbers count, so "invslot=0,6,34" adds 34. Two items of one type
    // add it twice.
    if (std::sscanf(line.c_str(), "invslot=%d,%d,%d", &container, &position, &type) == 3) types.push_back(type);
  }
  return types;
}

// The client's own records of a message type, in trace order.
std::vector<std::string> clientRecords(const std::string& trace, int type) {
  std::vector<std::string> records;
  // The blanks at both ends make the number match whole: type 70 does not find type=700.
  const std::string tag = " client type=" + std::to_string(type) + " ";
  for (const std::string& line : linesOf(trace)) {
    if (line.find(tag) != std::string::npos) records.push_back(line);
  }
  return records;
}

std::string logText(const GameRun& run) {
  std::string text;
  // With an error code, a folder that was never made gives an empty log instead of an exception,
  // and the step's own check then reports what is missing.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(run.docs + "/Velmorrow", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("system", 0) == 0 && entry.path().extension() == ".txt") {
      // The files are joined in whatever order the directory lists them, so the text suits
      // searches for a line but not checks of order between files.
      text += testing_support::readWholeFile(entry.path().string());
    }
  }
  return text;
}

std::string lineHoldingError(const std::string& log) {
  for (std::string line : linesOf(log)) {
    std::string lower = line;
    // Lower-casing a copy finds "Error" and "ERROR" alike while the original line is returned for
    // the message. Taking each character as unsigned char matters, since tolower is undefined for
    // negative values other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.find("error") != std::string::npos) return line;
  }
  return "";
}

// A log line that reports a failed save or load ("... save game '<name>'").
std::string saveGameError(const GameRun& run) {
  const std::string line = lineHoldingError(logText(run));
  return line.find("save game") == std::string::npos ? "" : line;
}

// The "dialog:" lines of standard error that are not among the expected questions.
std::vector<std::string> unexpectedDialogs(const std::string& errors, const std::vector<std::string>& questions) {
  std::vector<std::string> unexpected;
  for (const std::string& line : linesOf(errors)) {
    // The colon and blank belong to the prefix, so "dialog answered: ..." lines are passed over.
    // What follows the eight characters is the question: "dialog: Exit?" is compared as "Exit?".
    if (line.rfind("dialog: ", 0) != 0) continue;
    if (std::find(questions.begin(), questions.end(), line.substr(8)) == questions.end()) unexpected.push_back(line);
  }
  return unexpected;
}

// ---- the steps ----

struct Step {
  std::string name;
  // Called after the whole run has ended, so it may look at any capture, the full trace and the
  // exit code, not just what existed at its own step.
  std::function<std::string(const GameRun&)> check;  // empty when the step was done
};

// Checks the steps in order; the first that misses fails the case by name,
// with the last one that passed.
bool stepsPass(const char* runName, const Script& script, const GameRun& run, const std::vector<Step>& steps) {
  std::string passed = "(none)";
  for (const Step& step : steps) {
    // Ties the checks to the script: a step renamed in only one of the two places is reported
    // here. The check still runs afterwards, so this alone does not stop the list.
    EXPECT_NE(std::find(script.steps.begin(), script.steps.end(), step.name), script.steps.end())
        << script.path << " names no step '" << step.name << "'";
    const std::string why = step.check(run);
    if (!why.empty()) {
      ADD_FAILURE() << runName << " failed at step '" << step.name << "': " << why << "; the last step passed: '"
                    << passed << "'; exit " << run.result.exitCode << " signal " << run.result.signal << " after "
                    << run.seconds << " s\n"
                    << run.result.errorOutput.substr(0, 4000);
      // Stopping at the first miss is something later checks rely on: some take the first or last
      // record of a list that an earlier step has shown not to be empty.
      return false;
    }
    passed = step.name;
  }
  return true;
}

// Site 0's dagger for the scripts' seed, where both scripts press it.
constexpr int kDaggerX = 169, kDaggerY = 150;
// The first script buys the item of stock slot 6 (unit type 34) and picks
// up a mace (unit type 66) that a kill dropped.
constexpr int kBoughtType = 34, kLootedType = 66;

// The names are those the steps ask for through capture, and the frames follow the first script's
// events. One step may use several captures, as "kill" does, and "save and exit" looks at "saved".
const std::vector<Capture> kFirstCaptures = {{"menu", 25},    {"creation", 45}, {"worldmap", 110}, {"arrival", 170},
                                             {"shop", 420},   {"kill", 560},    {"levelup", 895},  {"loot", 990},
                                             {"saved", 1065}, {"quit", 1130}};

// The heads-up display's experience bar, filled from its left end, and the
// talent upgrade notice that a new level raises.
const smoke::Region kExperienceStart{2 / 1024.0, 742 / 768.0, 60 / 1024.0, 766 / 768.0};
// A square of about 24 x 24 pixels, read by its mean colour.
const smoke::Region kTalentNotice{932 / 1024.0, 388 / 768.0, 956 / 1024.0, 412 / 768.0};

// Red and green high with blue low: (200, 180, 40) passes, while white fails on its blue.
bool yellow(const smoke::Rgb& c) { return c[0] > 150.0 && c[1] > 130.0 && c[2] < 90.0; }
const std::vector<Capture> kSecondCaptures = {{"menu", 25},     {"load", 45},   {"reload", 90},
                                              {"arrival", 190}, {"saved", 270}, {"quit", 320}};

// The checks of the first run in the order of play. The order must be kept: "kill" uses the sales
// that "shop" has proved to exist, and "loot" uses the experience awards that "kill" has proved.
std::vector<Step> firstRunSteps() {
  return {
      {"menu", [](const GameRun& r) { return showsMainMenu(r, "menu"); }},
      {"creation",
       [](const GameRun& r) -> std::string {
         smoke::FramePixels f("");
         if (auto e = frameOf(r, "creation", &f); !e.empty()) return e;
         return f.pixelsOf(kWarriorInside, kWarriorPicture) > 100000 ? "" : "the warrior picture does not show";
       }},
      {"worldmap", [](const GameRun& r) { return showsDagger(r, "worldmap", kDaggerX, kDaggerY); }},
      {"arrival",
       [](const GameRun& r) -> std::string {
         // The log tells which site was entered and the capture tells that play began there; each
         // is checked, as either could fail alone.
         if (logText(r).find("Entering raskoforest for site 0: ") == std::string::npos) return "no site was entered";
         return inPlay(r, "arrival");
       }},
      {"shop",
       [](const GameRun& r) -> std::string {
         smoke::FramePixels f("");
         if (auto e = frameOf(r, "shop", &f); !e.empty()) return e;
         if (auto e = showsTexture(f, {40 / 1024.0, 20 / 768.0, 500 / 1024.0, 140 / 768.0}, "ui-buysell.tex");
             !e.empty())
           return "the shop: " + e;
         if (auto e = showsTexture(f, {600 / 1024.0, 480 / 768.0, 1000 / 1024.0, 660 / 768.0}, "ui-inventory.tex");
             !e.empty())
           return "the inventory beside it: " + e;
         const std::string trace = testing_support::readWholeFile(r.trace);
         if (clientRecords(trace, 107).empty()) return "no purchase (107) in the trace";
         const std::string purchase = clientRecords(trace, 107).front();
         const auto sales = clientRecords(trace, 106);
         // Order in time is read from the place of a record in the trace text, where a later
         // position means a later message. Since find gives the first place of a text, a sale
         // worded exactly like an earlier one counts at the earlier place.
         const bool soldAfter = std::any_of(sales.begin(), sales.end(),
                                            [&](const std::string& s) { return trace.find(s) > trace.find(purchase); });
         return soldAfter ? "" : "no sale (106) after the purchase";
       }},
      {"kill",
       [](const GameRun& r) -> std::string {
         smoke::FramePixels before(""), after("");
         if (auto e = frameOf(r, "arrival", &before); !e.empty()) return e;
         if (auto e = frameOf(r, "kill", &after); !e.empty()) return e;
         // The same patch is compared in two frames: it must not be yellow on arrival and must be
         // after the kill. Without the first half, a bar that is always filled would pass.
         if (yellow(before.regionMean(kExperienceStart))) return "experience before the first kill";
         if (!yellow(after.regionMean(kExperienceStart))) return "the experience bar did not fill";
         // Makes the notice in the "levelup" capture mean something, by showing that it was absent
         // at this earlier frame.
         if (yellow(after.regionMean(kTalentNotice))) return "a talent notice before the new level";
         const std::string trace = testing_support::readWholeFile(r.trace);
         const auto awards = clientRecords(trace, 70), sales = clientRecords(trace, 106);
         if (awards.empty()) return "no experience (70) in the trace";
         // back() needs at least one sale, which the "shop" step has made sure of.
         if (trace.find(awards.front()) < trace.find(sales.back())) return "experience before the trading";
         return "";
       }},
      {"levelup",
       [](const GameRun& r) -> std::string {
         smoke::FramePixels f("");
         if (auto e = frameOf(r, "levelup", &f); !e.empty()) return e;
         if (!yellow(f.regionMean(kTalentNotice))) return "no talent upgrade notice";
         // The capture shows the notice, and the trace must also hold a second award, so the level
         // did not come from the first kill alone.
         return clientRecords(testing_support::readWholeFile(r.trace), 70).size() >= 2 ? ""
                                                                                       : "a single experience award";
       }},
      {"loot",
       [](const GameRun& r) -> std::string {
         const std::string trace = testing_support::readWholeFile(r.trace);
         const auto pickUps = clientRecords(trace, 63), awards = clientRecords(trace, 70);
         if (pickUps.empty()) return "no pick-up (63) in the trace";
         // front() of the awards relies on the "kill" step having passed. The earliest pick-up
         // must stand after the earliest award in the trace.
         if (trace.find(pickUps.front()) < trace.find(awards.front())) return "a pick-up before the first kill";
         return inPlay(r, "loot");
       }},
      {"save and exit",
       [](const GameRun& r) -> std::string {
         if (auto e = saveGameError(r); !e.empty()) return "the save failed: " + e;
         if (!fs::is_regular_file(r.userFile("Tester.velmorrow"))) return "no save of Tester";
         // After Save & Exit the program returns to the main menu, so the file and the picture
         // together show that the step was finished.
         return showsMainMenu(r, "saved");
       }},
      {"quit",
       [](const GameRun& r) -> std::string {
         smoke::FramePixels f("");
         if (auto e = frameOf(r, "quit", &f); !e.empty()) return e;
         if (auto e = showsTexture(f, {300 / 1024.0, 200 / 768.0, 720 / 1024.0, 550 / 768.0}, "ui-exitscreen.tex");
             !e.empty())
           return "the exit screen: " + e;
         // The exit code belongs to the whole run, so it is checked in the last step, after the
         // exit screen has been seen.
         return r.result.exitCode == 0 ? "" : "the program did not end with 0";
       }},
  };
}

// The checks of the reload run. Its captures share names with the first run's, so these functions
// read the new files only once the second play has returned.
std::vector<Step> secondRunSteps() {
  return {
      {"menu", [](const GameRun& r) { return showsMainMenu(r, "menu"); }},
      {"load",
       [](const GameRun& r) -> std::string {
         if (auto e = saveGameError(r); !e.empty()) return "the load failed: " + e;
         smoke::FramePixels f("");
         if (auto e = frameOf(r, "load", &f); !e.empty()) return e;
         if (auto e = showsTexture(f, {560 / 1024.0, 700 / 768.0, 840 / 1024.0, 760 / 768.0}, "ui-worldmapcloudy.tex");
             !e.empty())
           return "the load screen: " + e;
         // The first entry: the warrior's picture on its button.
         return f.pixelsOf(kWarriorInside, {100 / 1024.0, 0.0, 260 / 1024.0, 196 / 768.0}) > 5000
                    ? ""
                    : "no saved warrior listed";
       }},
      {"reload",
       [](const GameRun& r) -> std::string {
         // Covers two moments: the world map in the "reload" capture at frame 90, then play at the
         // site in "arrival" at frame 190.
         if (auto e = showsDagger(r, "reload", kDaggerX, kDaggerY); !e.empty()) return e;
         if (logText(r).find("Entering raskoforest for site 0: ") == std::string::npos) return "no site was entered";
         return inPlay(r, "arrival");
       }},
      {"save and exit", [](const GameRun& r) { return showsMainMenu(r, "saved"); }},
      {"quit",
       [](const GameRun& r) { return r.result.exitCode == 0 ? "" : std::string("the program did not end with 0"); }},
  };
}

// Applied to the scripted runs whether or not their steps passed. A single log line with "error"
// in any case fails it, and so does a dialog other than the two questions that the scripts answer.
void expectCleanOutput(const char* runName, const GameRun& run) {
  EXPECT_EQ(lineHoldingError(logText(run)), "") << runName << ": a log line holds \"error\"";
  EXPECT_EQ(unexpectedDialogs(run.result.errorOutput, {"Save and exit?", "Exit?"}), std::vector<std::string>{})
      << runName;
}

TEST(PlaythroughSmoke, AFirstRunAndAReloadPlayTheScriptsThroughAndRepeatThemselves) {
  const Script first = readScript("first.events"), second = readScript("second.events");
  // A script without events would leave lastFrame at 0 and give the program nothing to do until
  // its time limit.
  ASSERT_GT(first.lastFrame, 0u);
  ASSERT_GT(second.lastFrame, 0u);
  const std::string docs = testing_support::makeTempFolder("playthrough");
  const GameRun one = play(docs, first, kFirstCaptures);
  std::printf("first run: %u frames in %.1f s\n", first.lastFrame, one.seconds);
  // Kept as a result instead of ending the test, so the log and the save are still checked after a
  // missed step.
  const bool firstDone = stepsPass("the first run", first, one, firstRunSteps());
  expectCleanOutput("the first run", one);
  // Read before the second run, which saves the same character to the same path; the text is also
  // needed at the end for the comparison with the repeated run.
  const std::string saved1 = saveText(one.userFile("Tester.velmorrow"));
  const std::vector<std::string> save1 = linesOf(saved1);
  EXPECT_NE(valueOf(save1, "gold"), "0") << "a new character's purse is empty; trading changed it";
  // A missing key reads as an empty string, which atoi turns into 0, so it fails here too.
  EXPECT_GE(std::atoi(valueOf(save1, "levelBase").c_str()), 2);
  const std::vector<int> types = itemTypes(save1);
  EXPECT_NE(std::find(types.begin(), types.end(), kBoughtType), types.end()) << "the bought item is carried";
  EXPECT_NE(std::find(types.begin(), types.end(), kLootedType), types.end()) << "the looted mace is carried";
  // The second run loads the character the first one saved, so it is left out when the first run
  // did not reach its end.
  if (!firstDone) {
    testing_support::removeFolder(docs);
    return;
  }

  // The same folder: the character loaded again.
  const GameRun two = play(docs, second, kSecondCaptures);
  std::printf("second run: %u frames in %.1f s\n", second.lastFrame, two.seconds);
  stepsPass("the second run", second, two, secondRunSteps());
  expectCleanOutput("the second run", two);
  const std::vector<std::string> save2 = linesOf(saveText(two.userFile("Tester.velmorrow")));
  // Compares line by line up to the journal, so an item, a number or a line order that changes
  // through load and save shows up as a difference.
  EXPECT_EQ(playerRecord(save2), playerRecord(save1)) << "the reloaded character is saved as it was loaded";
  std::string journal2;
  // Joined back into one text because inThisOrder searches a text for a list of pieces.
  for (const std::string& line : journal(save2)) journal2 += line + "\n";
  // With an empty journal the comparison that follows would have nothing to look for and would
  // prove nothing.
  ASSERT_FALSE(journal(save1).empty());
  EXPECT_TRUE(testing_support::inThisOrder(journal2, journal(save1)))
      << "the second save keeps the first one's journal";

  // A first run again from a fresh folder repeats the trace and the save.
  const std::string again = testing_support::makeTempFolder("playthrough-again");
  // No captures are asked for, as only the trace and the save are compared. The new folder
  // matters: the old one already holds a saved character and settings from the earlier runs.
  const GameRun three = play(again, first, {});
  EXPECT_EQ(three.result.exitCode, 0) << three.result.errorOutput.substr(0, 4000);
  // The first run's trace is still there, because the second run wrote to a file named after its
  // own script. EXPECT_EQ would print both traces in full on a mismatch; this form prints just the
  // message.
  EXPECT_TRUE(testing_support::readWholeFile(three.trace) == testing_support::readWholeFile(one.trace))
      << "the two first runs' message traces differ";
  EXPECT_EQ(saveText(three.userFile("Tester.velmorrow")), saved1) << "the two first runs' saves differ";
  testing_support::removeFolder(again);
  testing_support::removeFolder(docs);
}

}  // namespace
