// The gate hall and its neighbours drawn at 1024 x 768: the game itself,
// started in the keep in the editor start and seen from the third-person
// camera behind the player, on the offscreen driver with eight rasteriser threads, run for two
// numbers of frames; the difference of the two run times over the
// difference of the frame counts leaves out start-up and shut-down. The
// view is whatever the game's camera gives at the player start. The aim:
// 60 frames a second or more. gateHallFramesWithoutUnits runs the same with
// VELMORROW_HIDE_UNITS: the hall's units (the player, the golem, the chest,
// the torch and the columns) should cost under a tenth of the frame rate.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef VELMORROW_GAME_DIR
#define VELMORROW_GAME_DIR "game"
#endif

extern char** environ;

namespace {

// Seconds the game took to run `frames` frames and close; negative when it
// did not end well.
double runGame(const std::string& folder, int frames, bool hideUnits) {
  const std::string docs = folder + "/docs", events = folder + "/events.txt";
  std::filesystem::remove_all(docs);
  std::filesystem::create_directories(docs);
  std::ofstream(events) << frames << " close\n" << frames + 1 << " key Escape down\n";
  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
                                  "LP_NUM_THREADS=8",          "VELMORROW_NONINTERACTIVE=1",
                                  "XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_EVENTS=" + events};
  if (hideUnits) env.push_back("VELMORROW_HIDE_UNITS=1");
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("HOME=", 0) == 0 || entry.rfind("PATH=", 0) == 0) env.push_back(entry);
  }
  std::vector<std::string> args = {std::string(VELMORROW_GAME_DIR) + "/velmorrow",
                                   "EditorModeStart=1",
                                   "localeStart=wizardkeep",
                                   "Window=1",
                                   "Width=1024",
                                   "Height=768"};
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1.0;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void runGateHall(benchmark::State& state, bool hideUnits) {
  char folder[] = "/tmp/roomframeXXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  constexpr int kShort = 40, kLong = 280;
  double fps = 0.0;
  for (auto _ : state) {
    const double shortRun = runGame(folder, kShort, hideUnits);
    const double longRun = runGame(folder, kLong, hideUnits);
    if (shortRun < 0.0 || longRun < 0.0 || longRun <= shortRun) {
      state.SkipWithError("the game did not run to its end");
      break;
    }
    fps = (kLong - kShort) / (longRun - shortRun);
  }
  state.counters["frames a second"] = fps;
  std::filesystem::remove_all(folder);
}

void gateHallFrames(benchmark::State& state) { runGateHall(state, false); }
void gateHallFramesWithoutUnits(benchmark::State& state) { runGateHall(state, true); }

}  // namespace

BENCHMARK(gateHallFrames)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(gateHallFramesWithoutUnits)->Iterations(1)->Unit(benchmark::kSecond);
