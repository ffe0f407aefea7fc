/*
 * Runs a function or a program in a forked child and hands back how it ended and what it wrote to
 * standard error. Both entry points make a temporary file, fork with the child's errors sent
 * there, and let the parent wait in collect, which reads the file and deletes it. The folder and
 * file helpers below serve the tests' own set-up and clean-up.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testing_support {

namespace {
ChildResult collect(pid_t pid, const std::string& errFile, int timeoutSeconds) {
  ChildResult result;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    // Polls without blocking so the deadline can be checked every 5 ms; after a kill, the blocking
    // wait reaps the child and fills status.
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.errorOutput = readWholeFile(errFile);
  std::remove(errFile.c_str());
  return result;
}

std::string tempErrFile() {
  char name[] = "/tmp/velmorrow-child-XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  return name;
}

// Forks; the child's standard error goes to errFile.
pid_t forkWithErrorsTo(const std::string& errFile) {
  // Output still buffered at the fork would be copied into the child and could be written twice.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(errFile.c_str(), O_WRONLY | O_TRUNC);
    dup2(fd, 2);
    close(fd);
  }
  return pid;
}
}  // namespace

ChildResult runInChild(const std::function<int()>& body) {
  const std::string errFile = tempErrFile();
  const pid_t pid = forkWithErrorsTo(errFile);
  if (pid == 0) {
    const int code = body();
    std::fflush(stderr);
    // Leaves without running the exit handlers inherited from the parent, hence the flush by hand.
    // The mask keeps the low byte: -1 becomes 255.
    _exit(code & 0xFF);
  }
  return collect(pid, errFile, 120);
}

ChildResult runProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& environment, int timeoutSeconds) {
  const std::string errFile = tempErrFile();
  const pid_t pid = forkWithErrorsTo(errFile);
  if (pid == 0) {
    const int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, 0);
    // putenv keeps the pointer rather than a copy; the strings stay alive until execv replaces the
    // process.
    for (const auto& e : environment) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails, so a program that cannot be started shows as exit code 127.
    _exit(127);
  }
  return collect(pid, errFile, timeoutSeconds);
}

std::string makeTempFolder(const std::string& tag) {
  std::string pattern = "/tmp/velmorrow-" + tag + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  const char* made = mkdtemp(name.data());
  return made ? made : "";
}

void removeFolder(const std::string& path) {
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeWholeFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string builtGameFolder() {
  const char* folder = std::getenv("VELMORROW_GAME_DIR");
  return folder ? folder : ".";
}

}  // namespace testing_support
