#include "tests/fuzz/support/fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>

#include "audio/sound_set_registry.h"
#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/random_channels.h"
#include "database/dbase.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"

namespace fuzz {

namespace {

uint32_t gReports = 0;

constexpr std::string_view kFolderPrefix = "velmorrow-fuzz-";

// A run that crashed or timed out never removed its folder: remove those
// whose process has ended.
void removeFoldersOfEndedRuns(const std::string& folder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kFolderPrefix, 0) != 0) continue;
    const std::string pid = name.substr(kFolderPrefix.size());
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (std::filesystem::exists("/proc/" + pid, ec)) continue;
    std::filesystem::remove_all(entry.path(), ec);
  }
}

struct Folders {
  std::string base, game, user;
  platform::HeadlessSystem system;
  std::set<std::string> written;

  Folders() {
    // Memory-backed when there is such a folder: every input rewrites files.
    // A folder of the run's own: the same names each run, so that file names
    // do not steer a repeatable run apart.
    const char* own = std::getenv("VELMORROW_FUZZ_FOLDER");
    if (own && *own) {
      base = own;
    } else {
      const char* tmp = std::getenv("VELMORROW_FUZZ_TMP");
      std::string folder = tmp && *tmp ? tmp : "/tmp";
      if (!(tmp && *tmp) && access("/dev/shm", W_OK) == 0) folder = "/dev/shm";
      removeFoldersOfEndedRuns(folder);
      base = folder + "/velmorrow-fuzz-" + std::to_string(getpid());
    }
    game = base + "/game/";
    user = base + "/user/";
    for (const char* sub : {"config", "database", "dungeon", "materials", "mesh", "particles", "texturesEntity",
                            "texturesEnv", "visuals"})
      std::filesystem::create_directories(game + sub);
    std::filesystem::create_directories(user);
    system.moduleFileName = platform::utf8ToUtf16(game + "velmorrow");
    system.documentsFolder = platform::utf8ToUtf16(user);
    system.install();
    core::gGameFileSystem().findUserFolder(u"Velmorrow");
  }
  ~Folders() {
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
  }
};

Folders& folders() {
  static Folders f;
  return f;
}

// The folder cache trusts a listing only once its folder is older than a
// tick of the wall clock, so how fast an input ran would decide whether a
// folder is listed again. A folder the harness changed is dated in the past
// instead, a second later at each change, so that every run lists alike.
void settleFolder(const std::string& path) {
  static int64_t changes = 0;
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const timespec when{static_cast<time_t>(1000000000 + ++changes), 0};
  const timespec times[2] = {when, when};
  utimensat(AT_FDCWD, folder.c_str(), times, 0);
}

}  // namespace

void noteReport(const char16_t*) { ++gReports; }
uint32_t reportCount() { return gReports; }

const std::string& gameFolder() { return folders().game; }
const std::string& userFolder() { return folders().user; }

void writeGameFile(const std::string& relative, std::string_view bytes) {
  Folders& f = folders();
  const std::string path = f.game + relative;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  f.written.insert(path);
  settleFolder(path);
}

void writeLastingGameFile(const std::string& relative, std::string_view bytes) {
  const std::string path = folders().game + relative;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  settleFolder(path);
}

void writeUserFile(const std::string& name, std::string_view bytes) {
  Folders& f = folders();
  const std::string path = platform::utf16ToUtf8(core::gGameFileSystem().userFolder()) + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  f.written.insert(path);
  settleFolder(path);
}

void removeWrittenFiles() {
  Folders& f = folders();
  for (const std::string& path : f.written) {
    std::remove(path.c_str());
    settleFolder(path);
  }
  f.written.clear();
}

void resetProcessState() {
  installDroppingReporter();
  Folders& f = folders();
  // The archives one by one: closeArchives would also free the lookup-record
  // pool, and growing it again costs more than most inputs. Every record
  // must be back in it by now; one still out is a leak the pool would hide.
  core::GameFileSystem& files = core::gGameFileSystem();
  for (uint32_t slot = 0; slot < core::kArchiveSlots; ++slot) files.archive(slot).closeArchive();
  if (files.dataFileRefsOut() != 0) {
    std::fprintf(stderr, "fuzz: %u file lookup records were never released\n", files.dataFileRefsOut());
    std::abort();
  }
  // Also forgets what was listed of the folders the last input wrote into.
  files.findUserFolder(u"Velmorrow");
  database::gDatabase().freeDatabase();
  static const core::ConfigTable pristine;
  core::gConfig().copyConfigTable(pristine);
  core::gRandomChannels().clearRandomChannels();
  // Sound-set ids keep counting across clears, as they do across game resets.
  audio::gSoundSetRegistry().clearSoundSets();
  audio::gSoundSetRegistry().reopenSoundSetRegistry();
  removeWrittenFiles();
  f.system.debugOutput.clear();
  f.system.debugOutput.shrink_to_fit();
  f.system.boxes.clear();
  f.system.boxes.shrink_to_fit();
  f.system.librariesLoaded.clear();
  f.system.librariesLoaded.shrink_to_fit();
  gReports = 0;
}

std::vector<std::string_view> splitSections(const uint8_t* data, size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view cut = "\n%%\n";
  std::vector<std::string_view> out;
  size_t at = 0;
  for (;;) {
    const size_t end = all.find(cut, at);
    if (end == std::string_view::npos) {
      out.push_back(all.substr(at));
      return out;
    }
    out.push_back(all.substr(at, end - at));
    at = end + cut.size();
  }
}

std::string plainFileName(std::string_view line) {
  if (line.empty() || line.size() > 40 || line[0] == '.') return {};
  for (char c : line) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!ok) return {};
  }
  return std::string(line);
}

std::u16string widenBytes(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char c : bytes) out.push_back(static_cast<unsigned char>(c));
  return out;
}

}  // namespace fuzz
