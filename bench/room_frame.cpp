// The gate hall and its neighbours drawn at 1024 x 768: the game itself,
// started in the keep in the editor start, on the offscreen driver with
// eight rasteriser threads, run for two numbers of frames; the difference of
// the two run times over the difference of the frame counts leaves out
// start-up and shut-down. The view is whatever the game's camera gives at
// the player start: third person (the default) and first person. The aim:
// 60 frames a second or more. The WithoutUnits case runs first person with
// VELMORROW_HIDE_UNITS: the hall's units (the player, the golem, the chest,
// the torch and the columns) should cost under a tenth of the frame rate.
// The TenMonsters case adds ten skeleton swordsmen before the player in
// third person through VELMORROW_SPAWN (the keep's data stays as its
// captures know it); the aim is 60 frames a second with them too.
//
// A third, untimed run with VELMORROW_FRAME_STATS gives the medians over the
// long run's frames past the short one of each frame's draws, triangles,
// state changes, OpenGL state calls and depth complexity (fragments that
// passed the depth test over the screen's pixels), in all and in each pass
// the room drawing names. The aim for depth complexity: at most 2.5.
//
// The outdoor case starts on the generated outdoor level, third person;
// its aim is 30 frames a second or more.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifndef VELMORROW_GAME_DIR
#define VELMORROW_GAME_DIR "game"
#endif

extern char** environ;

namespace {

constexpr int kShort = 40, kLong = 280;

struct View {
  bool thirdPerson = true;
  bool hideUnits = false;
  int monsters = 0;  // skeletons put before the player at the second frame
  const char* locale = "wizardkeep";
};

// Seconds the game took to run `frames` frames and close; negative when it
// did not end well. With statsFile the frame counts go there.
double runGame(const std::string& folder, int frames, const View& view, const std::string& statsFile = "") {
  const std::string docs = folder + "/docs", events = folder + "/events.txt";
  std::filesystem::remove_all(docs);
  std::filesystem::create_directories(docs);
  std::ofstream(events) << frames << " close\n" << frames + 1 << " key Escape down\n";
  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "LP_NUM_THREADS=8",
                                  "VELMORROW_NONINTERACTIVE=1", "XDG_DOCUMENTS_DIR=" + docs,
                                  "VELMORROW_EVENTS=" + events,
                                  // The same frames every run: the third-person camera settles
                                  // by the game clock, and what it shows sets the cost.
                                  "VELMORROW_SEED=1", "VELMORROW_FRAME_STEP=0.0625"};
  if (view.hideUnits) env.push_back("VELMORROW_HIDE_UNITS=1");
  if (view.monsters > 0) env.push_back("VELMORROW_SPAWN=2:kSkeletonSword:" + std::to_string(view.monsters));
  if (!statsFile.empty()) env.push_back("VELMORROW_FRAME_STATS=" + statsFile);
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (entry.rfind("HOME=", 0) == 0 || entry.rfind("PATH=", 0) == 0) env.push_back(entry);
  }
  std::vector<std::string> args = {std::string(VELMORROW_GAME_DIR) + "/velmorrow",
                                   "EditorModeStart=1",
                                   std::string("localeStart=") + view.locale,
                                   "Window=1",
                                   "Width=1024",
                                   "Height=768"};
  if (view.thirdPerson) {
    args.push_back("3rdPersonCamera=1");
  } else {
    args.push_back("3rdPersonCamera=0");
    args.push_back("DebugCameraDistance=0");
  }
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

// The medians of the stats file's figures over frames past kShort, keyed
// "<figure>" for the frame and "<pass> <figure>" for each pass.
std::map<std::string, double> frameStatMedians(const std::string& file) {
  std::map<std::string, std::vector<double>> values;
  std::ifstream in(file);
  std::string line;
  int frame = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string head, name, figure;
    words >> head;
    if (head == "frame") {
      words >> frame >> figure;
    } else if (head == "pass") {
      // The pass name runs up to the first figure's name.
      while (words >> figure && figure != "draws") name += (name.empty() ? "" : " ") + figure;
    } else {
      continue;
    }
    if (frame <= kShort) continue;
    double value = 0.0;
    while (words >> value) {
      values[name.empty() ? figure : name + " " + figure].push_back(value);
      if (!(words >> figure)) break;
    }
  }
  std::map<std::string, double> medians;
  for (auto& [key, v] : values) {
    std::sort(v.begin(), v.end());
    medians[key] = v[v.size() / 2];
  }
  return medians;
}

void runGateHall(benchmark::State& state, const View& view) {
  char folder[] = "/tmp/roomframeXXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  double fps = 0.0;
  for (auto _ : state) {
    const double shortRun = runGame(folder, kShort, view);
    const double longRun = runGame(folder, kLong, view);
    if (shortRun < 0.0 || longRun < 0.0 || longRun <= shortRun) {
      state.SkipWithError("the game did not run to its end");
      break;
    }
    fps = (kLong - kShort) / (longRun - shortRun);
  }
  state.counters["frames a second"] = fps;
  const std::string stats = std::string(folder) + "/stats.txt";
  if (runGame(folder, kLong, view, stats) >= 0.0) {
    for (const auto& [key, median] : frameStatMedians(stats)) state.counters[key] = median;
  }
  std::filesystem::remove_all(folder);
}

void gateHallThirdPerson(benchmark::State& state) { runGateHall(state, {true, false}); }
void gateHallThirdPersonTenMonsters(benchmark::State& state) { runGateHall(state, {true, false, 10}); }
void gateHallFirstPerson(benchmark::State& state) { runGateHall(state, {false, false}); }
void gateHallFirstPersonWithoutUnits(benchmark::State& state) { runGateHall(state, {false, true}); }
// The generated outdoor level: its ground is most of the frame's triangles.
void outdoorLevelThirdPerson(benchmark::State& state) { runGateHall(state, {true, false, 0, "raskoforest"}); }

}  // namespace

BENCHMARK(gateHallThirdPerson)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(gateHallThirdPersonTenMonsters)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(gateHallFirstPerson)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(gateHallFirstPersonWithoutUnits)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(outdoorLevelThirdPerson)->Iterations(1)->Unit(benchmark::kSecond);
