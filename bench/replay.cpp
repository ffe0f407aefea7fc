// The first play-through script replayed by the built game: run.env's seed,
// frame step and window words, first.events as its only input, in a fresh
// user folder, on the offscreen driver with eight rasteriser threads. One
// run, timed whole from the spawn to the exit:
//   frames, seconds, frames_per_second  the script's frames over the run time
//                                       (aim: 30 or more)
//   first_menu_frame_seconds            spawn to the capture of frame 1, the
//                                       main menu (aim: under 2; the figure
//                                       holds the PNG write, about 70 ms)
//   peak_rss_mb                         the child's peak resident set (aim:
//                                       under 1024)
//   rss_growth_second_half_mb           the highest resident set sampled after
//                                       the script's middle frame less the one
//                                       at it (aim: under 32)
// The scripts are read from the source tree; VELMORROW_PLAYTHROUGH_DIR points
// to another folder of the same three files (to measure a script being
// re-recorded).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef VELMORROW_GAME_DIR
#define VELMORROW_GAME_DIR "game"
#endif
#ifndef VELMORROW_PLAYTHROUGH_DIR
#define VELMORROW_PLAYTHROUGH_DIR "tests/smoke/playthrough"
#endif

extern char** environ;

namespace {

struct RunSettings {
  std::vector<std::string> environment;  // NAME=value, ARGS left out
  std::vector<std::string> args;         // the ARGS line's words
};

std::string unquoted(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// run.env as the shell would read its plain NAME=value lines.
std::optional<RunSettings> readRunEnv(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  RunSettings settings;
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    const size_t eq = line.find('=');
    if (line.empty() || line[0] == '#' || eq == std::string::npos || eq == 0) continue;
    const std::string name = line.substr(0, eq), value = unquoted(line.substr(eq + 1));
    if (name == "ARGS") {
      std::istringstream words(value);
      for (std::string word; words >> word;) settings.args.push_back(word);
    } else {
      settings.environment.push_back(name + "=" + value);
    }
  }
  return settings;
}

// The highest frame number the events script names: the run ends there.
int lastScriptFrame(const std::string& path) {
  std::ifstream in(path);
  int last = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    int frame = 0;
    if (words >> frame) last = std::max(last, frame);
  }
  return last;
}

double secondsSinceEpoch(const std::chrono::system_clock::time_point& t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// When the file was last written, in seconds since the epoch; negative when
// it is missing.
double writeTime(const std::string& path) {
  struct stat s {};
  if (stat(path.c_str(), &s) != 0) return -1.0;
  return static_cast<double>(s.st_mtim.tv_sec) + static_cast<double>(s.st_mtim.tv_nsec) * 1e-9;
}

// The process's resident set in MB, from /proc; negative once it is gone.
double residentMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1.0;
}

struct Sample {
  double time;  // seconds since the epoch
  double residentMb;
};

void replayFirstRun(benchmark::State& state) {
  const char* overridden = std::getenv("VELMORROW_PLAYTHROUGH_DIR");
  const std::string scripts = overridden && *overridden ? overridden : VELMORROW_PLAYTHROUGH_DIR;
  const std::string runEnv = scripts + "/run.env", events = scripts + "/first.events";
  for (const std::string& file : {runEnv, events}) {
    if (!std::filesystem::is_regular_file(file)) {
      state.SkipWithError(("the play-through file " + file + " is missing").c_str());
      return;
    }
  }
  std::string error;
  const std::optional<RunSettings> settings = readRunEnv(runEnv, error);
  const int frames = lastScriptFrame(events);
  if (!settings || frames < 2) {
    state.SkipWithError((settings ? events + " names no frames" : error).c_str());
    return;
  }

  char folderName[] = "/tmp/velmorrow-replay-XXXXXX";
  if (!mkdtemp(folderName)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string folder = folderName, docs = folder + "/user";
  std::filesystem::create_directories(docs);
  // Frame 1 is the attract start's main menu; the middle frame's capture
  // marks when the second half of the run begins.
  const int middle = frames / 2;
  const std::string menuCapture = folder + "/frame1.png", middleCapture = folder + "/middle.png";
  std::vector<std::string> env = settings->environment;
  env.insert(env.end(), {"XDG_DOCUMENTS_DIR=" + docs, "VELMORROW_EVENTS=" + events, "LP_NUM_THREADS=8",
                         "SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null", "VELMORROW_NONINTERACTIVE=1",
                         "VELMORROW_CAPTURE=1:" + menuCapture + "," + std::to_string(middle) + ":" + middleCapture});
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    for (const char* kept : {"HOME=", "PATH=", "XDG_RUNTIME_DIR="}) {
      if (entry.rfind(kept, 0) == 0) env.push_back(entry);
    }
  }
  std::vector<std::string> args = {std::string(VELMORROW_GAME_DIR) + "/velmorrow"};
  args.insert(args.end(), settings->args.begin(), settings->args.end());
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The game's own output goes to files beside the user folder, kept when
  // the run fails.
  const std::string outFile = folder + "/stdout.txt", errFile = folder + "/stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

  double seconds = 0.0, startedAt = 0.0;
  std::vector<Sample> samples;
  rusage usage{};
  int status = 0;
  bool timedOut = false, spawned = true;
  for (auto _ : state) {
    const auto wallStart = std::chrono::system_clock::now();
    const auto start = std::chrono::steady_clock::now();
    startedAt = secondsSinceEpoch(wallStart);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
      spawned = false;
      break;
    }
    // A script that goes astray must not hang the benchmark: 600 frames past
    // its last, at well under the aimed rate, is the cap.
    const auto deadline = start + std::chrono::seconds(60 + (frames + 600) / 5);
    for (;;) {
      const pid_t done = wait4(pid, &status, WNOHANG, &usage);
      if (done == pid) break;
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
        timedOut = true;
        break;
      }
      const double resident = residentMb(pid);
      if (resident >= 0.0) samples.push_back({secondsSinceEpoch(std::chrono::system_clock::now()), resident});
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  posix_spawn_file_actions_destroy(&actions);

  const bool exitedWell = spawned && !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const double menuAt = writeTime(menuCapture), middleAt = writeTime(middleCapture);
  if (!exitedWell || menuAt < 0.0 || middleAt < 0.0) {
    std::string why = !spawned                   ? "cannot start " + args[0]
                      : timedOut                 ? "the game ran past the script's end and was stopped"
                      : !WIFEXITED(status)       ? "the game died of signal " + std::to_string(WTERMSIG(status))
                      : WEXITSTATUS(status) != 0 ? "the game exited with " + std::to_string(WEXITSTATUS(status))
                      : menuAt < 0.0             ? "frame 1 was never captured"
                                                 : "frame " + std::to_string(middle) + " was never captured";
    state.SkipWithError((why + "; its output is in " + folder).c_str());
    return;
  }

  // Growth over the second half: from the sample nearest the middle frame's
  // capture to the highest after it.
  double atMiddle = -1.0, highest = 0.0;
  for (const Sample& s : samples) {
    if (s.time < middleAt) continue;
    if (atMiddle < 0.0) atMiddle = s.residentMb;
    highest = std::max(highest, s.residentMb);
  }
  state.counters["frames"] = frames;
  state.counters["seconds"] = seconds;
  state.counters["frames_per_second"] = frames / seconds;
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["first_menu_frame_seconds"] = menuAt - startedAt;
  state.counters["rss_growth_second_half_mb"] = atMiddle < 0.0 ? 0.0 : highest - atMiddle;
  std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(replayFirstRun)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
