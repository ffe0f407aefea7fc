#pragma once
// Finding files without regard to letter case, as the data was written for a
// file system that ignores case: "Wall.TEX" opens "wall.tex". Each folder's
// listing is read once and kept until the folder changes (its modification
// time), so repeated lookups cost one stat of the folder.
#include <cstdint>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

namespace core {

// A name that may be joined below a folder: not empty, not absolute, no drive,
// no "." or ".." part, no control characters. Both separators count.
bool isSafeRelativeName(const char16_t* name);

class FolderCache {
 public:
  // The real path of base + relative, each part of `relative` matched
  // without regard to case (an exact match wins over others). `base` is
  // taken as it is and ends with a separator. For a file about to be written
  // the last part may be missing: it then keeps the spelling asked for. False
  // when a part cannot be found or the name is not safe.
  bool resolve(const std::u16string& base, const char16_t* relative, bool forWriting, std::u16string& out);

  // Drops what is known of a folder (after a file was made in it).
  void forgetFolder(const std::u16string& folder);
  void clear() { folders_.clear(); }

  // Every entry of a folder (files and folders, "." and ".." left out), by
  // real name; empty when the folder cannot be read.
  const std::vector<std::u16string>* listFolder(const std::u16string& folder);

 private:
  struct Listing {
    timespec modified{};
    bool readable = false;
    std::vector<std::u16string> names;  // sorted, so equal folded names resolve the same way every run
    std::unordered_map<std::u16string, uint32_t> byFolded;  // first index of each folded name
  };
  Listing* listing(const std::u16string& folder);

  std::unordered_map<std::string, Listing> folders_;  // by native path
};

}  // namespace core
