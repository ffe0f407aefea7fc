#pragma once
// What every harness shares: one temporary game folder for the whole run,
// the recording system layer, and a reset of every process-wide table so
// that each input starts from the same state.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// Counts the error boxes of the current input (the text is dropped).
void noteReport(const char16_t* text);
// Every report of the run goes to noteReport.
void installDroppingReporter();
uint32_t reportCount();

// The game folder ("<tmp>/velmorrow-fuzz-<pid>/game/", <tmp> being
// $VELMORROW_FUZZ_TMP, else /dev/shm when writable, else /tmp) with its config,
// database and dungeon folders, and a user folder beside it. Made on first
// use, removed at exit.
const std::string& gameFolder();
const std::string& userFolder();
// Writes (or with empty bytes still writes) a file below the game folder.
void writeGameFile(const std::string& relative, std::string_view bytes);
// Writes a file below the game folder that stays for the whole run (the
// fixed files a harness's input refers to).
void writeLastingGameFile(const std::string& relative, std::string_view bytes);
// Writes a file into the file system's user folder.
void writeUserFile(const std::string& name, std::string_view bytes);
// Removes every file the last input wrote below either folder.
void removeWrittenFiles();

// Back to the starting state: archives closed, configuration at its
// defaults, database, random channels and sound sets empty, recorded output
// dropped, written files removed.
void resetProcessState();

// The input cut at every "\n%%\n" line; the first part comes first.
std::vector<std::string_view> splitSections(const uint8_t* data, size_t size);

// A plain file name from a section's first line: letters, digits, ".", "_"
// and "-" only, at most 40 characters, not starting with "."; empty when the
// line is not one.
std::string plainFileName(std::string_view line);

// Bytes as UTF-16 units, each byte its own unit, as the loose readers widen.
std::u16string widenBytes(std::string_view bytes);

}  // namespace fuzz
