/*
 * Finds the real path of a file whose name may differ in letter case from the one on disk. resolve
 * checks the name, then walks it part by part: listing supplies each folder's entries, and the
 * spelling found there joins the path before the next folder is looked up. Listings stay in
 * folders_ under the native path and are read again when the folder's time differs from the stored
 * one. Pointers from listing and listFolder point into that map, so use them before the next
 * lookup, forgetFolder or clear.
 */
#include "core/folder_cache.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "core/file_stream.h"
#include "platform/system/utf8.h"

namespace core {

namespace {

// Only A to Z are lowered, so names that differ in the case of an accented letter stay different.
std::u16string folded(const std::u16string& name) {
  std::u16string out = name;
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  return out;
}

bool isSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

int64_t nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; }

// A folder changed this close to when it was listed may have changed again
// within the same tick of the file system's clock without a new time.
constexpr int64_t kRacyNanoseconds = 50'000'000;

}  // namespace

bool isSafeRelativeName(const char16_t* name) {
  if (!name || !*name || isSeparator(name[0])) return false;
  size_t partStart = 0;
  size_t i = 0;
  for (;; ++i) {
    const char16_t c = name[i];
    if (c == 0 || isSeparator(c)) {
      const size_t n = i - partStart;
      if (n == 0) return false;  // "a//b" or a trailing separator
      // Only a part of exactly two dots is refused here: "a/..b" passes, while "a/../b" would
      // climb back up the path.
      if (n == 2 && name[partStart] == u'.' && name[partStart + 1] == u'.') return false;
      if (c == 0) return true;
      partStart = i + 1;
      continue;
    }
    if (c < 0x20 || c == 0x7F || c == u':') return false;
  }
}

FolderCache::Listing* FolderCache::listing(const std::u16string& folder) {
  std::string native = nativeFilePath(folder.c_str());
  if (native.empty()) native = ".";
  struct stat st {};
  if (stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    folders_.erase(native);
    return nullptr;
  }
  Listing& l = folders_[native];
  if (l.readable && nanoseconds(l.modified) == nanoseconds(st.st_mtim)) return &l;

  l = Listing{};
  // A change made while the entries are being read gives the folder a newer time than the one from
  // the stat above, so a later lookup lists it again.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (DIR* dir = opendir(native.c_str())) {
    while (const dirent* e = readdir(dir)) {
      const std::string n = e->d_name;
      if (n == "." || n == "..") continue;
      l.names.push_back(platform::utf8ToUtf16(n));
    }
    closedir(dir);
    l.readable = true;
  }
  std::sort(l.names.begin(), l.names.end());
  // emplace leaves an existing key alone: with "Wall.tex" and "wall.tex" sorted in that order, the
  // key "wall.tex" maps to index 0.
  for (uint32_t i = 0; i < l.names.size(); ++i) l.byFolded.emplace(folded(l.names[i]), i);
  // Trusted only once the folder is older than a tick of its clock: until
  // then the next lookup lists it again.
  l.modified = nanoseconds(now) - nanoseconds(st.st_mtim) > kRacyNanoseconds ? st.st_mtim : timespec{};
  return &l;
}

const std::vector<std::u16string>* FolderCache::listFolder(const std::u16string& folder) {
  Listing* l = listing(folder);
  return l && l->readable ? &l->names : nullptr;
}

bool FolderCache::resolve(const std::u16string& base, const char16_t* relative, bool forWriting, std::u16string& out) {
  out.clear();
  if (!isSafeRelativeName(relative)) return false;
  std::u16string current = base;
  const char16_t* part = relative;
  while (*part) {
    const char16_t* end = part;
    while (*end && !isSeparator(*end)) ++end;
    const bool last = *end == 0;
    const std::u16string wanted(part, end);
    Listing* l = listing(current);
    const std::u16string* real = nullptr;
    if (l) {
      if (std::binary_search(l->names.begin(), l->names.end(), wanted)) {
        real = &wanted;
      } else if (auto at = l->byFolded.find(folded(wanted)); at != l->byFolded.end()) {
        real = &l->names[at->second];
      }
    }
    if (!real) {
      if (!(last && forWriting && l)) return false;
      real = &wanted;
    }
    current += *real;
    if (last) break;
    current += u'/';
    part = end + 1;
  }
  out = current;
  return true;
}

void FolderCache::forgetFolder(const std::u16string& folder) {
  std::string native = nativeFilePath(folder.c_str());
  if (native.empty()) native = ".";
  folders_.erase(native);
  // The same folder may be stored with and without its final slash, so both keys go; "/" itself is
  // left whole.
  if (native.size() > 1 && native.back() == '/') {
    native.pop_back();
    folders_.erase(native);
  }
}

}  // namespace core
