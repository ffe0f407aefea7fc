// unitprobe --game <folder> --script <file>
//
// Loads the game folder's database and runs the script's lines against the
// unit table, one command a line:
//   create <type name> [level L] [reason R] [holder ID]
//   pump | release <id> | flush | reset | print
// The client and server answer at each pump, as in a frame. print writes
// the table's count and one line per slot below it. Log lines and refused
// lines go to stderr; a refused line makes the exit code 1.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_file_system.h"
#include "database/dbase.h"
#include "flow/local_client.h"
#include "flow/local_server.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "units/unit_table.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: unitprobe --game <folder> --script <file>\n");
  return 2;
}

bool equalsNoCase(const std::u16string& a, const char16_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return i == a.size() && !b[i];
}

// A unit type by its type name (kChest), its engine name, or its number; -1 when none.
int32_t findUnitType(const std::string& name) {
  const std::u16string wide = platform::utf8ToUtf16(name);
  for (const database::VocabularyWord& word : database::unitTypeNameTable()) {
    if (word.value >= 0 && equalsNoCase(wide, word.word)) return word.value;
  }
  if (const database::UnitTypeRecord* type = database::gDatabase().unitTypeByName(wide.c_str())) return type->id;
  char* end = nullptr;
  const long number = std::strtol(name.c_str(), &end, 10);
  if (!name.empty() && *end == 0 && number >= 0 && number < 100000) return static_cast<int32_t>(number);
  return -1;
}

bool readInt(std::istringstream& in, int32_t& out) {
  long value = 0;
  if (!(in >> value) || value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int32_t>(value);
  return true;
}

void print(const units::UnitTable& table) {
  std::printf("count=%u\n", table.count());
  for (uint32_t id = 0; id < table.count(); ++id) {
    const units::Unit* unit = table.units.items[id];
    if (!unit) {
      std::printf("id=%u class=none\n", id);
      continue;
    }
    std::printf("id=%u class=%s kind=%d type=%d\n", id, unit->className(), unit->baseKind, unit->spawn.unitTypeId);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string game, scriptPath;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--game") {
      game = argv[i + 1];
    } else if (option == "--script") {
      scriptPath = argv[i + 1];
    } else {
      return usage();
    }
  }
  if (game.empty() || scriptPath.empty() || argc % 2 == 0) return usage();
  std::ifstream script(scriptPath);
  if (!script) {
    std::fprintf(stderr, "unitprobe: cannot read %s\n", scriptPath.c_str());
    return 2;
  }

  // The game folder is where the program would run from; the user folder a
  // scratch folder of the probe's own.
  platform::HeadlessSystem system;
  std::error_code error;
  const std::filesystem::path scratch = std::filesystem::temp_directory_path(error) / "unitprobe";
  std::filesystem::create_directories(scratch, error);
  system.moduleFileName = platform::utf8ToUtf16((std::filesystem::path(game) / "velmorrow").string());
  system.documentsFolder = platform::utf8ToUtf16(scratch.string());
  system.install();
  auto flushLog = [&] {
    if (!system.debugOutput.empty()) std::cerr << platform::utf16ToUtf8(system.debugOutput);
    system.debugOutput.clear();
  };
  if (!core::gGameFileSystem().findUserFolder(u"Velmorrow") || !database::gDatabase().loadDatabase()) {
    flushLog();
    std::fprintf(stderr, "unitprobe: the database of %s did not load\n", game.c_str());
    return 2;
  }
  system.debugOutput.clear();  // the load's summary

  flow::LocalServer server;
  flow::LocalClient client;
  flow::gLocalServer = &server;
  flow::gLocalClient = &client;
  units::setUnitClientSlots(&client);
  units::UnitTable& table = units::gUnitTable();
  int status = 0;
  std::string line;
  for (int number = 1; std::getline(script, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::string command;
    if (!(in >> command) || command[0] == '#') continue;
    bool ok = true;
    if (command == "create") {
      std::string name;
      units::UnitSpawnRecord values;
      int32_t reason = 0;
      ok = static_cast<bool>(in >> name);
      values.unitTypeId = ok ? findUnitType(name) : -1;
      std::string key;
      while (ok && in >> key) {
        if (key == "level") {
          ok = readInt(in, values.level);
        } else if (key == "reason") {
          ok = readInt(in, reason);
        } else if (key == "holder") {
          ok = readInt(in, values.holderId);
        } else {
          ok = false;
        }
      }
      if (ok) table.requestCreateUnit(values, reason);
    } else if (command == "pump") {
      server.processServerMessages();
      client.processClientMessages();
    } else if (command == "release") {
      int32_t id = -1;
      ok = readInt(in, id);
      if (ok) table.releaseUnit(id);
    } else if (command == "flush") {
      table.flushUnitDeletions(false);
    } else if (command == "reset") {
      table.clearUnitTable();
    } else if (command == "print") {
      print(table);
    } else {
      ok = false;
    }
    std::fflush(stdout);
    flushLog();
    if (!ok) {
      std::fprintf(stderr, "unitprobe: line %d not understood: %s\n", number, line.c_str());
      status = 1;
    }
  }
  table.clearUnitTable();
  units::setUnitClientSlots(nullptr);
  database::gDatabase().freeDatabase();
  flushLog();
  return status;
}
