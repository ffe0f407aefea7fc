/*
 * Builds the module list from the text of /proc/self/maps and looks addresses up in it. read
 * collects characters into lines across read calls, and addLine turns a line into a new entry or
 * widens the last one. Storage is fixed, so entries, paths and lines have size limits.
 * ModuleMapSource offers the result as a symbol source.
 */
#include "platform/dbghelp/module_map.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::dbghelp {

namespace {

// Parses hexadecimal digits at p; moves p past them.
uint64_t parseHex(const char*& p, const char* end) {
  // Without a digit at p the result is 0 and p stays put, which is how addLine notices a malformed
  // start.
  uint64_t v = 0;
  while (p < end) {
    const char c = *p;
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    v = (v << 4) | static_cast<uint64_t>(d);
    ++p;
  }
  return v;
}

bool samePath(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// One line: "start-end perms offset dev inode path".
void addLine(ModuleMap& map, const char* line, const char* end) {
  const char* p = line;
  const uint64_t start = parseHex(p, end);
  if (p >= end || *p != '-') return;
  ++p;
  const uint64_t stop = parseHex(p, end);
  int field = 0;
  uint64_t offset = 0;
  while (p < end && field < 4) {  // perms, offset, device, inode
    while (p < end && *p == ' ') ++p;
    // The offset is the only one of the four fields that is kept.
    if (field == 1) {
      offset = parseHex(p, end);
    } else {
      while (p < end && *p != ' ') ++p;
    }
    ++field;
  }
  while (p < end && *p == ' ') ++p;
  if (p >= end || *p != '/') return;  // anonymous memory, the stack, the vdso
  char path[kModulePathSize];
  size_t n = 0;
  while (p < end && n + 1 < sizeof path) path[n++] = *p++;
  path[n] = 0;
  // A file mapped again just after its own mappings widens its entry.
  if (map.count > 0 && samePath(map.entries[map.count - 1].path, path)) {
    // Mappings 0x1000-0x2000 and 0x2000-0x5000 of one path become a single entry 0x1000-0x5000.
    // Comparing with the last entry alone relies on the kernel listing mappings by ascending
    // address.
    if (stop > map.entries[map.count - 1].end) map.entries[map.count - 1].end = stop;
    return;
  }
  // Only a mapping of the file's beginning opens an entry, so base is where the file starts in
  // memory. Once the table is full, further files are dropped.
  if (offset != 0 || map.count >= kMaxModules) return;
  ModuleEntry& e = map.entries[map.count++];
  e.base = start;
  e.end = stop;
  for (size_t i = 0; i <= n; ++i) e.path[i] = path[i];
}

}  // namespace

bool ModuleMap::read() {
  // Reset first, so a failed open leaves an empty map rather than old entries.
  count = 0;
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char chunk[4096];
  char line[512];
  // Kept outside the read loop because a line may straddle two chunks.
  size_t lineLength = 0;
  bool overlong = false;
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (chunk[i] == '\n') {
        // A line of more than 512 characters is dropped whole, not parsed from a cut path.
        if (!overlong) addLine(*this, line, line + lineLength);
        lineLength = 0;
        overlong = false;
      } else if (lineLength < sizeof line) {
        line[lineLength++] = chunk[i];
      } else {
        overlong = true;
      }
    }
  }
  close(fd);
  return true;
}

const ModuleEntry* ModuleMap::find(uint64_t address) const {
  for (size_t i = 0; i < count; ++i) {
    // The end is exclusive: it may be the base of the next module.
    if (address >= entries[i].base && address < entries[i].end) return &entries[i];
  }
  return nullptr;
}

bool ModuleMapSource::moduleInfo(uint64_t address, ModuleInfo* out) {
  const ModuleEntry* e = map_ ? map_->find(address) : nullptr;
  if (!e || !out) return false;
  out->base = e->base;
  out->size = e->end - e->base;
  size_t i = 0;
  for (; e->path[i] && i + 1 < sizeof out->imageName; ++i) out->imageName[i] = e->path[i];
  out->imageName[i] = 0;
  return true;
}

}  // namespace platform::dbghelp
