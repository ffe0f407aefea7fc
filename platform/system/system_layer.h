#pragma once
// The system layer: the operating-system services the game asks for, shaped
// like the Windows calls it was written against (same meanings, result codes
// and numbers), answered on Linux. Questions that only make sense on Windows
// (version record, registry, DirectX files, libraries) are answered from the
// built-in `WindowsAnswers`, which pass by default and which a test can change.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/system/dxdiag.h"
#include "platform/system/win_types.h"

namespace platform {

// A built-in library: whether it can be loaded and what it exports.
struct BuiltInModule {
  bool present = true;
  std::map<std::string, void*> exports;
};

struct WindowsAnswers {
  OsVersionInfo version;
  // Registry: key path (compared without regard to case) -> value name -> 4-byte value.
  // A value mapped to nullopt exists but is not a 4-byte value.
  std::map<std::u16string, std::map<std::u16string, std::optional<uint32_t>>> registry;
  // Libraries by file name (lower case).
  std::map<std::u16string, BuiltInModule> modules;
  // The Windows folder and the files that exist below it.
  std::u16string windowsFolder = u"C:\\WINDOWS";
  std::set<std::u16string> windowsFiles;  // lower case, below windowsFolder
  HResult coInitializeResult = S_OK;
  // The system folder; empty when it cannot be found.
  std::u16string systemFolder = u"C:\\WINDOWS\\system32";
  // Version information of files: lower-case path with "\\" separators ->
  // the four parts a.b.c.d. A file not listed has none.
  std::map<std::u16string, std::array<uint16_t, 4>> fileVersions;
  DxDiagAnswers dxDiag;
  // ddraw.dll's DirectDraw object: its creation, the video-memory question
  // and the local video memory it reports (bytes).
  HResult directDrawCreateResult = S_OK;
  HResult availableVidMemResult = S_OK;
  uint32_t localVideoMemory = 0;

  WindowsAnswers();  // the defaults that pass
};

// What the loader finds: a handle to a built-in module record.
struct ModuleRecord;
using ModuleHandle = ModuleRecord*;

struct BoxRecord {
  WindowHandle owner = nullptr;
  std::u16string text;
  std::u16string caption;
  uint32_t type = 0;
  int answer = 0;
};

class SystemLayer {
 public:
  SystemLayer();
  virtual ~SystemLayer();
  SystemLayer(const SystemLayer&) = delete;
  SystemLayer& operator=(const SystemLayer&) = delete;

  WindowsAnswers& answers() { return answers_; }

  // Version (GetVersionEx): false when the record's size field is not 276 or 148.
  virtual bool getVersionEx(OsVersionInfo& info);

  // Registry (RegOpenKeyEx, RegQueryValueEx of a 4-byte value, RegCloseKey).
  struct RegistryKey;
  virtual long regOpenKeyEx(RegistryRoot root, const char16_t* path, RegistryKey** out);
  virtual long regQueryDword(RegistryKey* key, const char16_t* valueName, uint32_t* out);
  virtual long regCloseKey(RegistryKey* key);

  // Libraries (LoadLibrary, GetProcAddress, FreeLibrary), by file name.
  virtual ModuleHandle loadLibrary(const char16_t* path);
  virtual void* getProcAddress(ModuleHandle module, const char* name);
  virtual bool freeLibrary(ModuleHandle module);

  // Clocks.
  virtual bool queryPerformanceFrequency(int64_t* frequency);
  virtual bool queryPerformanceCounter(int64_t* counter);
  virtual uint32_t getTickCount();
  virtual uint64_t readTimeStampCounter();
  virtual void sleep(uint32_t milliseconds);

  // Threads: the affinity mask is recorded, not applied (threads started
  // later would inherit it). Returns the previous mask, as Windows does.
  virtual uintptr_t setThreadAffinityMask(uintptr_t mask);
  uintptr_t threadAffinityMask() const { return affinityMask_; }

  virtual void globalMemoryStatus(MemoryStatus* status);

  // Folders and files. Paths are Windows-shaped wide text; both separators work.
  virtual uint32_t getModuleFileName(char16_t* out, uint32_t size);
  virtual uint32_t getWindowsDirectory(char16_t* out, uint32_t size);
  virtual std::u16string personalFolder();  // the documents folder, no trailing separator
  virtual bool createDirectory(const char16_t* path);
  virtual int shCreateDirectory(const char16_t* path);  // 0 on success, like SHCreateDirectory
  virtual bool deleteFile(const char16_t* path);
  // CreateFile for reading with shared read on an existing file, closed at once.
  virtual bool probeFileForRead(const char16_t* path);

  // UUIDs (UuidCreate, UuidToString, UuidFromString); strings without braces.
  virtual bool uuidCreate(Uuid* out);
  static std::u16string uuidToString(const Uuid& id);
  static bool uuidFromString(const char16_t* text, Uuid* out);

  virtual bool isDebuggerPresent();
  // DebugBreak: a breakpoint trap (without a debugger it ends the program).
  virtual void debugBreak();

  virtual HResult coInitializeEx();
  virtual HResult coInitialize();
  virtual void coUninitialize();
  // CoCreateInstance of the DirectX diagnostic provider, in-process.
  virtual HResult coCreateDxDiagProvider(DxDiagProvider** out);

  // GetSystemDirectory: the length written, 0 when there is none.
  virtual uint32_t getSystemDirectory(char16_t* out, uint32_t size);
  // Version information (GetFileVersionInfoSize, GetFileVersionInfo,
  // VerQueryValue of the root block "\\" for the fixed file information).
  virtual uint32_t getFileVersionInfoSize(const char16_t* path);
  virtual bool getFileVersionInfo(const char16_t* path, uint32_t size, void* data);
  static bool verQueryValue(const void* block, const char16_t* subBlock, const void** out, uint32_t* length);

  // MessageBox: shows the box and returns the button chosen (IDOK ...).
  virtual int messageBox(WindowHandle owner, const char16_t* text, const char16_t* caption, uint32_t type);
  // The next answer of the box-answer script, or the type's default when it
  // has none left. Boxes and the interface's dialogs take turns on one script.
  virtual int nextScriptedAnswer(uint32_t type);

  // ShellExecute with a verb; a value above 32 is success. Started with an
  // argument vector through xdg-open, never a shell.
  virtual intptr_t shellExecute(const char16_t* verb, const char16_t* file, int showCommand);

  // OutputDebugString.
  virtual void outputDebugString(const char16_t* text);
  void outputDebugStringNarrow(const char* text);

  // The default button of a box type, and the answer named by a word
  // ("ok", "cancel", "yes", ...). Used by both backings.
  static int defaultAnswer(uint32_t type);
  static int answerFromWord(const std::string& word, uint32_t type);

 protected:
  WindowsAnswers answers_;
  uintptr_t affinityMask_ = ~uintptr_t(0);
  std::vector<std::unique_ptr<ModuleRecord>> loaded_;
  std::vector<std::string> envBoxAnswers_;
  size_t envBoxAnswerNext_ = 0;
  bool envAnswersRead_ = false;
};

// The layer in use: the real one unless a test installed another.
SystemLayer& sys();
void installSystemLayer(SystemLayer* layer);  // null restores the real one

// Linux path of a Windows-shaped wide path.
std::string nativePath(const char16_t* path);
// The documents folder by the XDG rules.
std::u16string documentsFolderFromEnvironment();

}  // namespace platform
