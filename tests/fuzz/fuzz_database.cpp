// The game database loaded from its database folder: "directory.txt" names
// the unit files, "spells.txt" the spell files, then the lookups.
// Sections: directory.txt, spells.txt, then files, each led by its name line.
// Led by a "%archive" line, the files are packed into database.tmb and read
// from the archive only, their line ends as CR LF.
#include <cstdint>
#include <string>
#include <vector>

#include "core/config_table.h"
#include "core/game_file_system.h"
#include "database/dbase.h"
#include "platform/system/utf8.h"
#include "tests/fuzz/support/fuzz_support.h"
#include "tools/tmbpack/tmb_writer.h"

namespace {

std::string withCrLf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetProcessState();
  auto sections = fuzz::splitSections(data, size);
  constexpr std::string_view kArchiveMark = "%archive\n";
  const bool packed = sections[0].substr(0, kArchiveMark.size()) == kArchiveMark;
  if (packed) sections[0].remove_prefix(kArchiveMark.size());

  std::vector<std::pair<std::string, std::string>> files = {{"directory.txt", std::string(sections[0])}};
  if (sections.size() > 1) files.emplace_back("spells.txt", sections[1]);
  for (size_t i = 2; i < sections.size(); ++i) {
    const std::string_view section = sections[i];
    const size_t end = section.find('\n');
    const std::string name = fuzz::plainFileName(section.substr(0, end));
    if (name.empty() || name == "directory.txt" || name == "spells.txt") continue;
    files.emplace_back(name, end == std::string_view::npos ? "" : section.substr(end + 1));
  }
  if (packed) {
    std::vector<tmbpack::Entry> entries;
    for (const auto& [name, text] : files) entries.push_back({platform::utf8ToUtf16(name), withCrLf(text)});
    std::string archive, error;
    tmbpack::buildArchive(entries, tmbpack::kDefaultEpoch, &archive, &error);
    fuzz::writeGameFile("database.tmb", archive);
    core::gConfig().setConfigInt(cfg::kArchiveOnly, 1);
    if (!core::gGameFileSystem().openArchives()) return 0;
  } else {
    for (const auto& [name, text] : files) fuzz::writeGameFile("database/" + name, text);
  }

  database::Dbase& db = database::gDatabase();
  if (db.loadDatabase()) {
    for (int32_t id = -1; id < 400; id += 7) {
      db.unitTypeNameById(id);
      db.visualNameById(id);
      db.brokenVisualNameById(id);
      db.unitKindNameById(id);
      db.spellById(id);
    }
    db.unitTypeByName(u"Warrior");
    for (uint32_t sort = 0; sort < database::kSortTypeCount; ++sort) {
      int32_t* ids = nullptr;
      uint32_t count = 0;
      db.unitTypeIdsInCategory(static_cast<database::SortType>(sort), ids, count);
      database::freeAndClear(ids);
    }
  }
  db.freeDatabase();
  return 0;
}
