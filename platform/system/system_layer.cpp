/*
 * Carries out Windows-style calls on Linux: registry, module and version queries are answered from
 * tables in answers_, while clocks, files, memory and boxes go to POSIX, procfs and SDL. Callers
 * come in through sys(), which gives the installed layer or else one shared real one. Loading a
 * library yields a record pointing into those tables, and its exports are built-in functions that
 * may call back into sys() or on to a handler set beforehand. Text arrives as UTF-16 and becomes
 * UTF-8 where it meets the system.
 */
#include "platform/system/system_layer.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

#include "platform/system/builtin_exports.h"
#include "platform/system/ddraw_shim.h"
#include "platform/system/environment_hooks.h"
#include "platform/system/utf8.h"

extern char** environ;

namespace platform {

// What a ModuleHandle points to. The record belongs to loaded_, while module points into
// answers_.modules, so that entry must stay in place as long as the record does.
struct ModuleRecord {
  std::u16string name;
  const BuiltInModule* module = nullptr;
};

// An open key holds just its lower-cased path. Each query looks the path up again in
// answers_.registry, so a key taken out after opening reads as not found.
struct SystemLayer::RegistryKey {
  std::u16string path;
};

namespace {

// Folds A to Z alone; other letters must match exactly in the lookups built on this.
std::u16string lower(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  return out;
}

std::u16string fileNameOf(std::u16string_view path) {
  const size_t cut = path.find_last_of(u"\\/");
  return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

// Cuts the text to size - 1 units so that the terminator fits, and returns the units written
// without it. Ten units copied into a size of 4 leave three units and a zero, and give 3.
uint32_t copyOut(const std::u16string& text, char16_t* out, uint32_t size) {
  if (!out || size == 0) return 0;
  const uint32_t n = static_cast<uint32_t>(std::min<size_t>(text.size(), size - 1));
  std::copy_n(text.data(), n, out);
  out[n] = 0;
  return n;
}

HResult builtinSHGetFolderPathW(WindowHandle, int csidl, void*, uint32_t, char16_t* path) {
  if (!path) return E_FAIL;
  if (csidl != CSIDL_PERSONAL) {
    path[0] = 0;
    return E_FAIL;
  }
  // No size is passed in, so the caller's buffer must hold 260 units, which is MAX_PATH. Going
  // through sys() lets an installed layer choose the folder.
  copyOut(sys().personalFolder(), path, 260);
  return S_OK;
}

int builtinSHCreateDirectory(WindowHandle, const char16_t* path) { return sys().shCreateDirectory(path); }

const char16_t* builtinGetString(int) { return u""; }

// Stays null until setDirect3DCreate9Handler is called; until then creation gives null.
Direct3DCreate9ExportFn gDirect3DCreate9Handler = nullptr;

d3d9::Direct3D9* builtinDirect3DCreate9(uint32_t sdkVersion) {
  return gDirect3DCreate9Handler ? gDirect3DCreate9Handler(sdkVersion) : nullptr;
}

DirectSoundCreate8ExportFn gDirectSoundCreate8Handler = nullptr;

HResult builtinDirectSoundCreate8(const void* deviceId, dsound::DirectSound8** out, void* outer) {
  // Cleared first, so a failed creation leaves no stale pointer with the caller.
  if (out) *out = nullptr;
  // DSERR_NODRIVER
  return gDirectSoundCreate8Handler ? gDirectSoundCreate8Handler(deviceId, out, outer)
                                    : static_cast<HResult>(0x88780078u);
}

uint32_t cpuMhzFromProc() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("cpu MHz", 0) == 0) {
      const size_t colon = line.find(':');
      if (colon != std::string::npos) return static_cast<uint32_t>(std::atof(line.c_str() + colon + 1) + 0.5);
    }
  }
  return 0;
}

// Reads the XDG_DOCUMENTS_DIR entry of user-dirs.dirs; "$HOME" is expanded.
std::string documentsFromUserDirs(const std::string& home) {
  const char* configHome = std::getenv("XDG_CONFIG_HOME");
  // An empty XDG_CONFIG_HOME counts as unset.
  std::string file = (configHome && *configHome) ? std::string(configHome) : home + "/.config";
  file += "/user-dirs.dirs";
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    // 18 is the length of "XDG_DOCUMENTS_DIR=", and the value starts right after it.
    if (line.compare(start, 18, "XDG_DOCUMENTS_DIR=") != 0) continue;
    std::string value = line.substr(start + 18);
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // With a home of /home/a, "$HOME/Docs" becomes /home/a/Docs.
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    // Only an absolute path is taken; after any other value the search goes on to later lines.
    if (!value.empty() && value[0] == '/') return value;
  }
  return {};
}

}  // namespace

// Sets the defaults a new layer reports. They describe Windows XP, version 5.1 build 2600, and a
// test or caller with access to the answers may change them before the calls that read them.
WindowsAnswers::WindowsAnswers() {
  version.majorVersion = 5;
  version.minorVersion = 1;
  version.buildNumber = 2600;
  version.platformId = VER_PLATFORM_WIN32_NT;
  const char16_t sp[] = u"Service Pack 2";
  // std::end takes in the literal's closing zero, so servicePack ends up terminated.
  std::copy(std::begin(sp), std::end(sp), version.servicePack);

  // Keys and value names are stored in lower case because the registry calls lower-case what they
  // are asked for. An entry with capitals A to Z would never be found.
  registry[lower(u"SOFTWARE\\Microsoft\\Direct3D")][lower(u"LoadDebugRuntime")] = 0u;
  const uint32_t mhz = cpuMhzFromProc();
  auto& cpu = registry[lower(u"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0")];
  // Where procfs tells no clock the value reads 0, and the clock is measured.
  cpu[lower(u"~MHz")] = mhz;

  // Exports are kept as untyped pointers, so whoever takes one from getProcAddress must cast it
  // back to the exact signature of the function stored here.
  modules[u"shell32.dll"].exports = {{"SHGetFolderPathW", reinterpret_cast<void*>(&builtinSHGetFolderPathW)},
                                     {"SHCreateDirectory", reinterpret_cast<void*>(&builtinSHCreateDirectory)}};
  modules[u"strings.dll"].exports = {{"getString", reinterpret_cast<void*>(&builtinGetString)}};
  // The subscript alone creates the entry, so the module is listed without exports being added.
  modules[u"unicows.dll"];
  modules[u"d3d9.dll"].exports = {{"Direct3DCreate9", reinterpret_cast<void*>(&builtinDirect3DCreate9)}};
  modules[u"dsound.dll"].exports = {{"DirectSoundCreate8", reinterpret_cast<void*>(&builtinDirectSoundCreate8)}};
  modules[u"ddraw.dll"].exports = {{"DirectDrawCreateEx", reinterpret_cast<void*>(&builtinDirectDrawCreateEx)}};
  localVideoMemory = detectedLocalVideoMemory();
  // Listed but not present: loadLibrary returns null, as it does for a name that is not listed.
  modules[u"dsetup.dll"].present = false;
  modules[u"nvcpl.dll"].present = false;

  // Written relative to the Windows folder, in lower case and with backslashes, the form
  // probeFileForRead compares against.
  windowsFiles.insert(u"system32\\d3dx9_28.dll");
  windowsFiles.insert(u"system\\d3dx9_28.dll");
}

// The handler is shared by all layers and read at each creation call, so it may be set even after
// d3d9.dll was loaded.
void setDirect3DCreate9Handler(Direct3DCreate9ExportFn handler) { gDirect3DCreate9Handler = handler; }
void setDirectSoundCreate8Handler(DirectSoundCreate8ExportFn handler) { gDirectSoundCreate8Handler = handler; }
DirectSoundCreate8ExportFn directSoundCreate8Handler() { return gDirectSoundCreate8Handler; }

SystemLayer::SystemLayer() = default;
SystemLayer::~SystemLayer() = default;

bool SystemLayer::getVersionEx(OsVersionInfo& info) {
  // The caller must fill in structSize first. The two sizes are those of the wide Windows
  // structure, 5 * 4 + 128 * 2 = 276, and of the narrow one, 5 * 4 + 128 = 148.
  if (info.structSize != 276 && info.structSize != 148) return false;
  // The assignment below overwrites the whole structure, so the caller's size is set aside and put
  // back.
  const uint32_t size = info.structSize;
  info = answers_.version;
  info.structSize = size;
  return true;
}

// Only keys under LocalMachine exist. On success the caller owns the key and must hand it to
// regCloseKey; a failed lookup leaves a null in out.
long SystemLayer::regOpenKeyEx(RegistryRoot root, const char16_t* path, RegistryKey** out) {
  if (!out || !path) return ERROR_FILE_NOT_FOUND;
  *out = nullptr;
  if (root != RegistryRoot::LocalMachine) return ERROR_FILE_NOT_FOUND;
  const std::u16string key = lower(path);
  if (!answers_.registry.count(key)) return ERROR_FILE_NOT_FOUND;
  *out = new RegistryKey{key};
  return ERROR_SUCCESS;
}

long SystemLayer::regQueryDword(RegistryKey* key, const char16_t* valueName, uint32_t* out) {
  if (!key || !valueName) return ERROR_FILE_NOT_FOUND;
  const auto k = answers_.registry.find(key->path);
  if (k == answers_.registry.end()) return ERROR_FILE_NOT_FOUND;
  const auto v = k->second.find(lower(valueName));
  if (v == k->second.end()) return ERROR_FILE_NOT_FOUND;
  // An entry may exist without a number, which callers can tell from a missing one by this code. A
  // stored 0 is a number and is returned with success.
  if (!v->second) return ERROR_MORE_DATA;
  if (out) *out = *v->second;
  return ERROR_SUCCESS;
}

// Deleting null does nothing, so closing a null key also succeeds.
long SystemLayer::regCloseKey(RegistryKey* key) {
  delete key;
  return ERROR_SUCCESS;
}

// Only the file name counts and its case is ignored, so "C:\Game\D3D9.DLL" and "d3d9.dll" find the
// same entry. Every successful call makes a record of its own, which needs its own freeLibrary.
// Handles stay valid while loaded_ grows because it holds pointers to the records.
ModuleHandle SystemLayer::loadLibrary(const char16_t* path) {
  if (!path) return nullptr;
  const std::u16string name = lower(fileNameOf(path));
  const auto it = answers_.modules.find(name);
  if (it == answers_.modules.end() || !it->second.present) return nullptr;
  loaded_.push_back(std::make_unique<ModuleRecord>(ModuleRecord{name, &it->second}));
  return loaded_.back().get();
}

// The handle is read directly, not looked up in loaded_, so it must not have been freed. Unlike
// module names, export names must match in case.
void* SystemLayer::getProcAddress(ModuleHandle module, const char* name) {
  if (!module || !name) return nullptr;
  const auto it = module->module->exports.find(name);
  return it == module->module->exports.end() ? nullptr : it->second;
}

// Searches by address without reading the handle, so null or a handle of another layer just gives
// false.
bool SystemLayer::freeLibrary(ModuleHandle module) {
  const auto it = std::find_if(loaded_.begin(), loaded_.end(), [module](const auto& m) { return m.get() == module; });
  if (it == loaded_.end()) return false;
  loaded_.erase(it);
  return true;
}

bool SystemLayer::queryPerformanceFrequency(int64_t* frequency) {
  if (!frequency) return false;
  *frequency = 1000000000;
  return true;
}

// Counts nanoseconds, to match the frequency of one billion: 3 seconds and 5 nanoseconds read as
// 3000000005.
bool SystemLayer::queryPerformanceCounter(int64_t* counter) {
  if (!counter) return false;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  *counter = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  return true;
}

// The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days of monotonic time.
// Differences should be taken in unsigned arithmetic, which survives one wrap.
uint32_t SystemLayer::getTickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

uint64_t SystemLayer::readTimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  // Other processors use the performance counter instead. The call is virtual, so a derived
  // layer's counter is used if it overrides that one.
  int64_t c = 0;
  queryPerformanceCounter(&c);
  return static_cast<uint64_t>(c);
#endif
}

void SystemLayer::sleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Remembers the mask without binding the thread to any processor. The previous mask is returned so
// a caller can restore it, and 0 is refused with the stored mask unchanged.
uintptr_t SystemLayer::setThreadAffinityMask(uintptr_t mask) {
  if (mask == 0) return 0;
  const uintptr_t previous = affinityMask_;
  affinityMask_ = mask;
  return previous;
}

void SystemLayer::globalMemoryStatus(MemoryStatus* status) {
  if (!status) return;
  struct sysinfo info {};
  // On failure the caller's structure stays as it was. On success the counts are in blocks of
  // mem_unit bytes and are multiplied out below.
  if (sysinfo(&info) != 0) return;
  status->totalPhysical = static_cast<uint64_t>(info.totalram) * info.mem_unit;
  status->availablePhysical = static_cast<uint64_t>(info.freeram) * info.mem_unit;
  status->totalPageFile = static_cast<uint64_t>(info.totalswap) * info.mem_unit;
  status->availablePageFile = static_cast<uint64_t>(info.freeswap) * info.mem_unit;
  // A fixed 128 TiB, not a measurement; all of it is reported as available.
  status->totalVirtual = uint64_t(1) << 47;
  status->availableVirtual = status->totalVirtual;
  // Guards the division. With 16 GiB in total and 4 GiB free the load is 100 - 25 = 75 percent.
  if (status->totalPhysical)
    status->memoryLoad = static_cast<uint32_t>(100 - (status->availablePhysical * 100) / status->totalPhysical);
}

uint32_t SystemLayer::getModuleFileName(char16_t* out, uint32_t size) {
  char buffer[4096];
  // readlink adds no terminator, so one byte is held back for the zero written below.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return 0;
  buffer[n] = 0;
  return copyOut(utf8ToUtf16(buffer), out, size);
}

uint32_t SystemLayer::getWindowsDirectory(char16_t* out, uint32_t size) {
  return copyOut(answers_.windowsFolder, out, size);
}

std::u16string SystemLayer::personalFolder() { return documentsFolderFromEnvironment(); }

// Makes a single level: a missing parent or an existing folder gives false. shCreateDirectory
// makes the parents too.
bool SystemLayer::createDirectory(const char16_t* path) {
  if (!path) return false;
  return mkdir(nativePath(path).c_str(), 0755) == 0;
}

int SystemLayer::shCreateDirectory(const char16_t* path) {
  if (!path || !*path) return ERROR_FILE_NOT_FOUND;
  std::string native = nativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  struct stat st {};
  // An existing folder is reported by its own code, not by 0, so callers that only need the folder
  // to be there must accept 183 as well.
  if (stat(native.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 183 /* already exists */ : ERROR_ACCESS_DENIED;
  // Creates each prefix in turn: for "/a/b" it makes "/a" at i = 2 and "/a/b" at i = 4. Starting
  // at 1 skips the empty prefix before a leading slash.
  for (size_t i = 1; i <= native.size(); ++i) {
    if (i == native.size() || native[i] == '/') {
      const std::string part = native.substr(0, i);
      // Parents that are already there report EEXIST and are passed over.
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return ERROR_ACCESS_DENIED;
    }
  }
  return 0;
}

bool SystemLayer::deleteFile(const char16_t* path) {
  if (!path) return false;
  return unlink(nativePath(path).c_str()) == 0;
}

bool SystemLayer::probeFileForRead(const char16_t* path) {
  if (!path) return false;
  const std::u16string wanted = lower(path);
  const std::u16string root = lower(answers_.windowsFolder);
  // Paths below the Windows folder are answered from windowsFiles and never touch the disk. A
  // slash must follow the prefix, so if the folder were C:\Windows, "C:\WindowsOld\a.dll" would
  // still go to the disk. The length test keeps that index inside the text.
  if (wanted.size() > root.size() && wanted.compare(0, root.size(), root) == 0 &&
      (wanted[root.size()] == u'\\' || wanted[root.size()] == u'/')) {
    std::u16string rest = wanted.substr(root.size() + 1);
    std::replace(rest.begin(), rest.end(), u'/', u'\\');
    return answers_.windowsFiles.count(rest) != 0;
  }
  const int fd = open(nativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Linux lets a directory be opened for reading, so a successful open is not enough and
  // directories are ruled out here.
  const bool regular = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  close(fd);
  return regular;
}

bool SystemLayer::uuidCreate(Uuid* out) {
  if (!out) return false;
  uint8_t bytes[16];
  size_t got = 0;
  // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // until all 16 are filled.
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<size_t>(n);
  }
  // The top four bits are replaced and the rest stay random: 0xAB becomes 0x4B. In the next line
  // the top two bits are replaced, so 0xFF becomes 0xBF.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  // Bytes are joined with the highest first, so uuidToString prints them in the order they were
  // drawn.
  out->data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
  out->data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  out->data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  std::copy_n(bytes + 8, 8, out->data4);
  return true;
}

// Gives 36 lower-case characters without braces, which with the terminator fit the 40 bytes.
std::u16string SystemLayer::uuidToString(const Uuid& id) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", id.data1, id.data2, id.data3,
                id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5], id.data4[6], id.data4[7]);
  return utf8ToUtf16(text);
}

// Takes exactly 36 characters, in groups of 8, 4, 4, 4 and 12 hex digits of either case, without
// braces. On failure out is left unchanged; a null out makes this a plain check of the text.
bool SystemLayer::uuidFromString(const char16_t* text, Uuid* out) {
  if (!text) return false;
  uint8_t nibbles[32];
  size_t n = 0;
  for (size_t i = 0; i < 36; ++i) {
    const char16_t c = text[i];
    // Stops at an early end, so nothing past the terminator is read.
    if (c == 0) return false;
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != u'-') return false;
      continue;
    }
    int v;
    if (c >= u'0' && c <= u'9') v = c - u'0';
    else if (c >= u'a' && c <= u'f') v = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') v = c - u'A' + 10;
    else return false;
    // 36 positions less 4 dashes fill the 32 nibbles exactly.
    nibbles[n++] = static_cast<uint8_t>(v);
  }
  if (text[36] != 0) return false;
  // Joins two digits, the first as the high half: "4b" gives 0x4B.
  auto byteAt = [&](size_t i) { return static_cast<uint8_t>((nibbles[2 * i] << 4) | nibbles[2 * i + 1]); };
  Uuid id;
  id.data1 = (uint32_t(byteAt(0)) << 24) | (uint32_t(byteAt(1)) << 16) | (uint32_t(byteAt(2)) << 8) | byteAt(3);
  id.data2 = static_cast<uint16_t>((byteAt(4) << 8) | byteAt(5));
  id.data3 = static_cast<uint16_t>((byteAt(6) << 8) | byteAt(7));
  for (size_t i = 0; i < 8; ++i) id.data4[i] = byteAt(8 + i);
  if (out) *out = id;
  return true;
}

bool SystemLayer::isDebuggerPresent() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    // The kernel gives the process id of the tracer here, and 0 when there is none.
    if (line.rfind("TracerPid:", 0) == 0) return std::atol(line.c_str() + 10) != 0;
  }
  return false;
}

// With no debugger attached and no handler set, SIGTRAP ends the process.
void SystemLayer::debugBreak() { std::raise(SIGTRAP); }

HResult SystemLayer::coInitializeEx() { return answers_.coInitializeResult; }
HResult SystemLayer::coInitialize() { return answers_.coInitializeResult; }
void SystemLayer::coUninitialize() {}

HResult SystemLayer::coCreateDxDiagProvider(DxDiagProvider** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (answers_.dxDiag.createFails) return static_cast<HResult>(0x80040154u);  // REGDB_E_CLASSNOTREG
  *out = new DxDiagProvider(&answers_.dxDiag);
  return S_OK;
}

uint32_t SystemLayer::getSystemDirectory(char16_t* out, uint32_t size) {
  return copyOut(answers_.systemFolder, out, size);
}

namespace {
// The version block handed out: a header naming the root block, then the
// fixed file information.
struct VersionBlock {
  // The 15 letters and the closing zero fill the array exactly.
  char16_t key[16] = u"VS_VERSION_INFO";
  FixedFileInfo fixed;
};

// Entries in answers_.fileVersions must use this form, lower case with backslashes, to be found.
std::u16string versionKey(const char16_t* path) {
  std::u16string key = lower(path);
  std::replace(key.begin(), key.end(), u'/', u'\\');
  return key;
}
}  // namespace

// The size is the same for every known file, and getFileVersionInfo refuses a smaller buffer. 0
// means the file has no version entry.
uint32_t SystemLayer::getFileVersionInfoSize(const char16_t* path) {
  if (!path || !answers_.fileVersions.count(versionKey(path))) return 0;
  return sizeof(VersionBlock);
}

bool SystemLayer::getFileVersionInfo(const char16_t* path, uint32_t size, void* data) {
  if (!path || !data || size < sizeof(VersionBlock)) return false;
  const auto it = answers_.fileVersions.find(versionKey(path));
  if (it == answers_.fileVersions.end()) return false;
  VersionBlock block;
  const auto& v = it->second;
  block.fixed.fileVersionMS = (uint32_t(v[0]) << 16) | v[1];
  block.fixed.fileVersionLS = (uint32_t(v[2]) << 16) | v[3];
  block.fixed.productVersionMS = block.fixed.fileVersionMS;
  block.fixed.productVersionLS = block.fixed.fileVersionLS;
  std::memcpy(data, &block, sizeof block);
  return true;
}

// The result points into the caller's block, so it lasts only as long as that buffer. The block
// must have been filled by getFileVersionInfo, since its layout is assumed before the signature is
// compared.
bool SystemLayer::verQueryValue(const void* block, const char16_t* subBlock, const void** out, uint32_t* length) {
  if (!block || !subBlock || !out) return false;
  if (subBlock[0] != u'\\' || subBlock[1] != 0) return false;  // only the root block is kept
  const auto* b = static_cast<const VersionBlock*>(block);
  if (b->fixed.signature != 0xFEEF04BDu) return false;
  *out = &b->fixed;
  if (length) *length = sizeof(FixedFileInfo);
  return true;
}

// Matches the first button showSdlBox offers for each type, the one the Return key picks. The mask
// drops icon and other flags before the comparison.
int SystemLayer::defaultAnswer(uint32_t type) {
  switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

// Blanks are dropped and case is ignored, so " Yes " means yes. An empty or unknown word takes the
// default, which lets a list such as "no,,ok" leave its second box at the default.
int SystemLayer::answerFromWord(const std::string& word, uint32_t type) {
  static const std::pair<const char*, int> words[] = {{"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT},
                                                      {"retry", IDRETRY}, {"ignore", IDIGNORE}, {"yes", IDYES},
                                                      {"no", IDNO}};
  std::string w;
  for (char c : word) {
    // tolower is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
    if (c != ' ' && c != '\t') w.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  for (const auto& [name, id] : words) {
    if (w == name) return id;
  }
  return defaultAnswer(type);
}

namespace {
const char* answerName(int id) {
  switch (id) {
    case IDOK: return "ok";
    case IDCANCEL: return "cancel";
    case IDABORT: return "abort";
    case IDRETRY: return "retry";
    case IDIGNORE: return "ignore";
    case IDYES: return "yes";
    case IDNO: return "no";
    default: return "?";
  }
}

bool nonInteractive() { return nonInteractiveRun(); }

int showSdlBox(const std::string& text, const std::string& caption, uint32_t type) {
  struct Button {
    int id;
    const char* label;
  };
  std::vector<Button> buttons;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}; break;
    case MB_ABORTRETRYIGNORE: buttons = {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}}; break;
    case MB_YESNOCANCEL: buttons = {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}; break;
    case MB_YESNO: buttons = {{IDYES, "Yes"}, {IDNO, "No"}}; break;
    case MB_RETRYCANCEL: buttons = {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}}; break;
    default: buttons = {{IDOK, "OK"}}; break;
  }
  std::vector<SDL_MessageBoxButtonData> data;
  for (size_t i = 0; i < buttons.size(); ++i) {
    SDL_MessageBoxButtonData b{};
    b.buttonid = buttons[i].id;
    b.text = buttons[i].label;
    if (i == 0) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    data.push_back(b);
  }
  SDL_MessageBoxData box{};
  const uint32_t icon = type & MB_ICONMASK;
  // A box with no icon, or with one not named here, appears as a warning.
  box.flags = icon == MB_ICONERROR         ? SDL_MESSAGEBOX_ERROR
              : icon == MB_ICONINFORMATION ? SDL_MESSAGEBOX_INFORMATION
                                           : SDL_MESSAGEBOX_WARNING;
  box.title = caption.c_str();
  box.message = text.c_str();
  box.numbuttons = static_cast<int>(data.size());
  box.buttons = data.data();
  int chosen = -1;
  // 0 is not the id of any button, so messageBox can tell that no box was shown and use the
  // default.
  if (SDL_ShowMessageBox(&box, &chosen) != 0) return 0;
  // SDL gives -1 when the box is closed without a button. That counts as Cancel where Cancel is
  // the last button, and otherwise as the first one, so closing a Yes/No box means yes.
  return chosen < 0 ? (buttons.back().id == IDCANCEL ? IDCANCEL : buttons.front().id) : chosen;
}
}  // namespace

int SystemLayer::nextScriptedAnswer(uint32_t type) {
  if (!envAnswersRead_) {
    // Set before the list is looked at, so the variable is read once per layer even if it is
    // empty. Later changes to it have no effect on this layer.
    envAnswersRead_ = true;
    if (const std::string list = environmentHook(EnvironmentHook::BoxAnswers); !list.empty()) {
      std::stringstream in(list);
      std::string word;
      while (std::getline(in, word, ',')) envBoxAnswers_.push_back(word);
    }
  }
  // Each word answers one request and is then used up; after the last one the defaults apply.
  return envBoxAnswerNext_ < envBoxAnswers_.size() ? answerFromWord(envBoxAnswers_[envBoxAnswerNext_++], type)
                                                   : defaultAnswer(type);
}

int SystemLayer::messageBox(WindowHandle, const char16_t* text, const char16_t* caption, uint32_t type) {
  const std::string t = utf16ToUtf8(text ? text : u"");
  const std::string c = utf16ToUtf8(caption ? caption : u"");
  int answer = 0;
  // The call is virtual, so a derived layer may supply the answers. Without a display wait, the
  // box is still written to stderr below.
  if (nonInteractive()) {
    answer = nextScriptedAnswer(type);
  } else {
    answer = showSdlBox(t, c, type);
  }
  if (answer == 0) answer = defaultAnswer(type);  // no display: answered with the default
  std::fprintf(stderr, "message box \"%s\": %s [%s]\n", c.c_str(), t.c_str(), answerName(answer));
  std::fflush(stderr);
  return answer;
}

// Follows the ShellExecute convention that values above 32 mean success. Only the "open" verb, or
// none, is carried out, and the show command is ignored.
intptr_t SystemLayer::shellExecute(const char16_t* verb, const char16_t* file, int) {
  if (!file || !*file) return 2;                  // ERROR_FILE_NOT_FOUND
  if (verb && lower(verb) != u"open") return 31;  // SE_ERR_NOASSOC
  const std::string target = utf16ToUtf8(file);
  char program[] = "xdg-open";
  // argv takes pointers to writable characters, so the text is copied and terminated here.
  std::vector<char> arg(target.begin(), target.end());
  arg.push_back(0);
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child gets an empty standard input and cannot take input meant for this process.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The program is found through PATH and gets the target as one argument. No shell is involved,
  // so spaces and quotes in it need no escaping.
  const int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return 2;
  int status = 0;
  waitpid(pid, &status, 0);  // xdg-open hands the address on and returns
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 42 : 2;
}

void SystemLayer::outputDebugString(const char16_t* text) {
  if (!text) return;
  std::string t = utf16ToUtf8(text);
  // Lines end with LF here; the CR of "\r\n" is dropped.
  t.erase(std::remove(t.begin(), t.end(), '\r'), t.end());
  std::fwrite(t.data(), 1, t.size(), stderr);
  std::fflush(stderr);
}

void SystemLayer::outputDebugStringNarrow(const char* text) {
  if (!text) return;
  // Narrow text is in the system code page, which maps bytes to units one to one.
  std::u16string wide;
  // Going through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
  // U+00E9, not U+FFE9.
  for (const char* p = text; *p; ++p) wide.push_back(static_cast<unsigned char>(*p));
  // The call is virtual, so a layer that records wide output receives narrow text too.
  outputDebugString(wide.c_str());
}

// A null path gives an empty string, on which the file calls fail. Drive letters and case are left
// as they are.
std::string nativePath(const char16_t* path) {
  std::string out = utf16ToUtf8(path ? path : u"");
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// Tries the XDG_DOCUMENTS_DIR variable, then user-dirs.dirs, then Documents under the home folder.
// Empty variables count as unset, so with neither HOME nor a documents folder given the result is
// /tmp/Documents. Trailing slashes are removed, except from "/" itself.
std::u16string documentsFolderFromEnvironment() {
  std::string folder;
  if (const char* d = std::getenv("XDG_DOCUMENTS_DIR"); d && *d) folder = d;
  const char* homeEnv = std::getenv("HOME");
  const std::string home = homeEnv && *homeEnv ? homeEnv : "/tmp";
  if (folder.empty()) folder = documentsFromUserDirs(home);
  if (folder.empty()) folder = home + "/Documents";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return utf8ToUtf16(folder);
}

namespace {
// Not owned; whoever installs a layer keeps it alive.
SystemLayer* installedLayer = nullptr;
}

// The choice is made on every call, so a reference kept across installSystemLayer may still lead
// to the former layer. The real layer is built on the first call and keeps its state, such as
// loaded modules, while another is installed.
SystemLayer& sys() {
  static SystemLayer real;
  return installedLayer ? *installedLayer : real;
}

// Null brings the real layer back. A layer must be uninstalled before it is destroyed, or sys()
// would return a dangling reference.
void installSystemLayer(SystemLayer* layer) { installedLayer = layer; }

}  // namespace platform
