/*
 * Turns each operation on an open file into a message to one callback. mmioOpen chooses that
 * callback, either given directly in the caller's record or looked up by code in a process-wide
 * table, and sends it the open message. Later reads, seeks and the close go to the same callback
 * with the file's own copy of the record. A procedure that is to be found by code must therefore
 * be installed before the open.
 */
#include "platform/mmio/mmio_file.h"

#include <string>
#include <vector>

namespace platform {

struct MmioFile {
  MmioInfo info;
};

namespace {

struct InstalledProc {
  FourCC code;
  MmioProc proc;
};

std::vector<InstalledProc>& installedProcs() {
  static std::vector<InstalledProc> procs;
  return procs;
}

FourCC codeOfExtension(const std::u16string& name) {
  const size_t dot = name.find_last_of(u'.');
  if (dot == std::u16string::npos) return 0;
  char c[4] = {' ', ' ', ' ', ' '};
  // Short extensions stay padded with blanks and long ones are cut to four: "x.wav" gives "WAV ",
  // "x.jpeg2" gives "JPEG".
  for (size_t k = 0; k < 4 && dot + 1 + k < name.size(); ++k) {
    char16_t ch = name[dot + 1 + k];
    if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
    c[k] = ch < 128 ? static_cast<char>(ch) : '?';
  }
  return makeFourCC(c[0], c[1], c[2], c[3]);
}

}  // namespace

MmioProc mmioInstallIOProc(FourCC code, MmioProc proc, uint32_t flags) {
  auto& procs = installedProcs();
  if (flags & MMIO_INSTALLPROC) {
    if (!proc) return nullptr;
    procs.push_back({code, proc});
    return proc;
  }
  // The newest installation of a code answers first.
  for (size_t k = procs.size(); k-- > 0;) {
    // A null proc matches whatever is installed under the code; a non-null one must match as well.
    if (procs[k].code != code || (proc && procs[k].proc != proc)) continue;
    MmioProc found = procs[k].proc;
    // One entry goes per call, so an older installation of the same code answers again afterwards.
    if (flags & MMIO_REMOVEPROC) procs.erase(procs.begin() + static_cast<std::ptrdiff_t>(k));
    return found;
  }
  return nullptr;
}

MmioFile* mmioOpen(const char16_t* path, const MmioInfo* info, uint32_t) {
  if (!path) return nullptr;
  std::u16string name(path);
  if (name.empty() || name.back() != u'+') return nullptr;
  name.pop_back();
  const FourCC code = info && info->ioProcCode ? info->ioProcCode : codeOfExtension(name);
  MmioProc proc = info && info->ioProc ? info->ioProc : mmioInstallIOProc(code, nullptr, MMIO_FINDPROC);
  if (!proc) return nullptr;
  auto* file = new MmioFile;
  // The copy comes first because the three assignments below must override what the caller's
  // record holds.
  if (info) file->info = *info;
  file->info.ioProc = proc;
  file->info.ioProcCode = code;
  file->info.diskOffset = 0;
  // The procedure gets the name without its "+", and the pointer dies with this call, so a
  // procedure that needs the name later must copy it.
  if (proc(&file->info, MMIOM_OPEN, reinterpret_cast<intptr_t>(name.c_str()), 0) != 0) {
    delete file;
    return nullptr;
  }
  return file;
}

uint32_t mmioClose(MmioFile* file, uint32_t flags) {
  if (!file) return 0;
  const auto result = file->info.ioProc(&file->info, MMIOM_CLOSE, static_cast<intptr_t>(flags), 0);
  // The record is freed whatever the procedure answered, so the handle is dead even after a failed
  // close.
  delete file;
  return static_cast<uint32_t>(result);
}

int32_t mmioRead(MmioFile* file, void* buffer, int32_t bytes) {
  if (!file || !buffer || bytes < 0) return -1;
  return static_cast<int32_t>(
      file->info.ioProc(&file->info, MMIOM_READ, reinterpret_cast<intptr_t>(buffer), static_cast<intptr_t>(bytes)));
}

int32_t mmioSeek(MmioFile* file, int32_t offset, int32_t origin) {
  if (!file) return -1;
  return static_cast<int32_t>(
      file->info.ioProc(&file->info, MMIOM_SEEK, static_cast<intptr_t>(offset), static_cast<intptr_t>(origin)));
}

}  // namespace platform
