#pragma once
// The head of a save game as the load screen lists it: the character's
// name, class and base level from the file's first four lines.
#include <cstdint>

namespace ui {

constexpr uint32_t kSaveNameLength = 256;
// A save line is read into a buffer of this many characters.
constexpr uint32_t kSaveLineLength = 1024;

struct SaveHeader {
  char16_t playerName[kSaveNameLength] = {};
  int32_t playerClass = -1;
  uint32_t levelBase = 1;
};

// True when the head of the save could be read. A missing file, a version
// above 2 and a version-2 name line without "=" are reported; a version
// below 1 and an unknown class word are not.
bool readSaveHeader(const char16_t* saveName, SaveHeader& header);

// The unit type of a class word in any letter case, -1 for another word.
int32_t classFromWord(const char16_t* word);

}  // namespace ui
