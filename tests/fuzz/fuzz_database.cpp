// The game database loaded from its database folder: "directory.txt" names
// the unit files, "spells.txt" the spell files, then the lookups.
// Sections: directory.txt, spells.txt, then files, each led by its name line.
#include <cstdint>
#include <string>

#include "database/dbase.h"
#include "tests/fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetProcessState();
  const auto sections = fuzz::splitSections(data, size);
  fuzz::writeGameFile("database/directory.txt", sections[0]);
  if (sections.size() > 1) fuzz::writeGameFile("database/spells.txt", sections[1]);
  for (size_t i = 2; i < sections.size(); ++i) {
    const std::string_view section = sections[i];
    const size_t end = section.find('\n');
    const std::string name = fuzz::plainFileName(section.substr(0, end));
    if (name.empty() || name == "directory.txt" || name == "spells.txt") continue;
    fuzz::writeGameFile("database/" + name, end == std::string_view::npos ? "" : section.substr(end + 1));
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
