/*
 * Holds unit type and spell records in arrays indexed by their id and answers lookups from them.
 * loadDatabase empties the database, reserves the id slots, then reads two list files and loads
 * each file they name, units before spells. storeUnitType and storeSpell hand a record over to the
 * database, which keeps it until freeDatabase runs or, for a spell, until another takes its id.
 * The lookups return pointers to these records or their texts, so callers must not hold them
 * longer than that.
 */
#include "database/dbase.h"

#include "core/error_report.h"
#include "core/game_file_system.h"
#include "core/log.h"
#include "core/text_helpers.h"
#include "database/database_errors.h"
#include "database/display_names.h"
#include "database/file_parsing.h"

namespace database {

namespace {

constexpr uint32_t kListLineUnits = 1024;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

// The file name a list-file line holds, or null for a blank or comment
// line. Inner blanks belong to the name.
const char16_t* listedFileName(char16_t* line) {
  size_t n = core::textLength(line);
  while (n > 0 && (line[n - 1] == u'\r' || line[n - 1] == u'\n' || isBlank(line[n - 1]))) --n;
  // Trimmed in the caller's buffer: the returned name points into it and lasts only until the next
  // line is read.
  line[n] = 0;
  const char16_t* name = line;
  while (isBlank(*name)) ++name;
  if (*name == 0 || (name[0] == u'/' && name[1] == u'/')) return nullptr;
  return name;
}

// Counts filled slots, since count also covers ids that were reserved but never stored.
template <class T>
uint32_t storedCount(const core::PtrArray<T>& table) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < table.count; ++i) n += table.items[i] != nullptr;
  return n;
}

}  // namespace

Dbase& gDatabase() {
  static Dbase database;
  return database;
}

Dbase::Dbase() = default;

Dbase::~Dbase() { freeDatabase(); }

// Stops at the first file that fails. Records loaded before it stay in place until the next
// freeDatabase, which a repeated call runs first.
bool Dbase::loadDatabase() {
  freeDatabase();
  reserveIdSlots();
  auto& files = core::gGameFileSystem();
  char16_t line[kListLineUnits];

  core::TextStream* list = files.openDatabaseFile(u"directory.txt");
  if (!list) {
    writeDatabaseError(kMissingDirectoryPosition);
    core::showErrorBox(u"Error - missing database directory file");
    return false;
  }
  uint32_t unitFiles = 0;
  while (list->readFileStreamLine(line, kListLineUnits)) {
    const char16_t* name = listedFileName(line);
    if (!name) continue;
    if (!loadUnitFile(name)) {
      writeDatabaseError(kFailedUnitFilePosition);
      core::showErrorBox(u"Failed to load database file '%s", name);
      // The list is still open while the files it names are loaded, so this early way out must
      // close it too.
      list->closeFileStream();
      return false;
    }
    ++unitFiles;
  }
  list->closeFileStream();

  list = files.openDatabaseFile(u"spells.txt");
  if (!list) {
    writeDatabaseError(kMissingSpellListPosition);
    return false;
  }
  uint32_t spellFiles = 0;
  while (list->readFileStreamLine(line, kListLineUnits)) {
    const char16_t* name = listedFileName(line);
    if (!name) continue;
    if (!loadSpellFile(name)) {
      writeDatabaseError(kFailedSpellFilePosition);
      core::showErrorBox(u"Failed to load spell file '%s", name);
      list->closeFileStream();
      return false;
    }
    ++spellFiles;
  }
  list->closeFileStream();

  auto& log = core::gLog();
  log.selectLog(0);
  log.logWrite(u"Database loaded: %lu unit types from %lu files, %lu spells from %lu files", storedCount(unitTypes),
               unitFiles, storedCount(spells), spellFiles);
  return true;
}

void Dbase::freeDatabase() {
  for (core::PtrArray<UnitTypeRecord>* table : {&unitTypes, &replacedUnitTypes_}) {
    for (uint32_t i = 0; i < table->count; ++i) {
      if (UnitTypeRecord* record = table->items[i]) {
        record->releaseTexts();
        delete record;
      }
    }
    core::freeArrayStorage(*table);
  }
  // The category lists only borrow records from the two tables above, so just their storage goes.
  for (auto& category : categories) core::freeArrayStorage(category);
  for (uint32_t i = 0; i < spells.count; ++i) {
    if (SpellRecord* record = spells.items[i]) {
      record->release();
      delete record;
    }
  }
  core::freeArrayStorage(spells);
}

void Dbase::reserveIdSlots() {
  if (unitTypes.count < static_cast<uint32_t>(kUnitTypeIdCount)) {
    // The last slot gets its own value back: the write is there to stretch the table to its full
    // id range, and a record already there is kept.
    core::setPtrArrayAt(unitTypes, kUnitTypeIdCount - 1, core::ptrArrayAt(unitTypes, kUnitTypeIdCount - 1));
  }
  if (spells.count < static_cast<uint32_t>(kSpellIdCount)) {
    core::setPtrArrayAt(spells, kSpellIdCount - 1, core::ptrArrayAt(spells, kSpellIdCount - 1));
  }
}

// The database takes the record over. Its id must have been checked: a negative one turns into a
// huge index, -1 into 4294967295. A record may be stored only once, since freeDatabase deletes
// whatever stands in either table.
void Dbase::storeUnitType(UnitTypeRecord* record) {
  const uint32_t id = static_cast<uint32_t>(record->id);
  // The record it replaces may stand in a category list: keep it until the
  // database is freed.
  if (UnitTypeRecord* old = core::ptrArrayAt(unitTypes, id)) core::appendToPtrArray(replacedUnitTypes_, old);
  core::setPtrArrayAt(unitTypes, id, record);
}

// The new record must not be the one already stored, which is deleted before the slot is set.
void Dbase::storeSpell(SpellRecord* record) {
  const uint32_t id = static_cast<uint32_t>(record->id);
  // Spells stand in no other list: the replaced record goes at once.
  if (SpellRecord* old = core::ptrArrayAt(spells, id)) {
    old->release();
    delete old;
  }
  core::setPtrArrayAt(spells, id, record);
}

// A failure is logged here, and the name, kind and visual lookups below add a line with their own
// position, so one bad id leaves two lines. spellById fails silently.
UnitTypeRecord* Dbase::unitTypeById(int32_t id) const {
  UnitTypeRecord* record = id >= 0 && id < kUnitTypeIdCount ? core::ptrArrayAt(unitTypes, id) : nullptr;
  if (!record) writeDatabaseError(kUnitTypeByIdPosition);
  return record;
}

const char16_t* Dbase::unitTypeNameById(int32_t id) const {
  const UnitTypeRecord* record = unitTypeById(id);
  if (!record) {
    writeDatabaseError(kUnitTypeNamePosition);
    return nullptr;
  }
  return record->engineName.get();
}

// out is always written, with UnitKind::kNone for an unknown id, so the caller needs no start
// value.
UnitKind& Dbase::unitKindById(UnitKind& out, int32_t id) const {
  const UnitTypeRecord* record = unitTypeById(id);
  if (!record) {
    writeDatabaseError(kUnitKindPosition);
    return out = UnitKind::kNone;
  }
  return out = record->baseunittype;
}

const char16_t* Dbase::visualNameById(int32_t id) const {
  const UnitTypeRecord* record = unitTypeById(id);
  if (!record) {
    writeDatabaseError(kVisualNamePosition);
    return nullptr;
  }
  return record->visual.get();
}

const char16_t* Dbase::brokenVisualNameById(int32_t id) const {
  const UnitTypeRecord* record = unitTypeById(id);
  if (!record) {
    writeDatabaseError(kBrokenVisualNamePosition);
    return nullptr;
  }
  return record->brokenvisual.get();
}

const char16_t* Dbase::unitKindNameById(int32_t id) const {
  const UnitTypeRecord* record = unitTypeById(id);
  if (!record) {
    writeDatabaseError(kUnitKindNamePosition);
    return nullptr;
  }
  return unitKindName(static_cast<int32_t>(record->baseunittype));
}

// Scans in id order, so of several records with equal names the lowest id wins. A miss is not
// logged.
UnitTypeRecord* Dbase::unitTypeByName(const char16_t* name) const {
  if (!name) return nullptr;
  for (uint32_t i = 0; i < unitTypes.count; ++i) {
    UnitTypeRecord* record = unitTypes.items[i];
    if (record && record->engineName && core::equalNoCase(record->engineName.get(), name)) return record;
  }
  return nullptr;
}

void Dbase::unitTypeIdsInCategory(SortType sortType, int32_t*& ids, uint32_t& count) const {
  count = 0;
  for (uint32_t i = 0; i < unitTypes.count; ++i) {
    if (unitTypes.items[i] && unitTypes.items[i]->sorttype == sortType) ++count;
  }
  // With no match ids keeps the caller's value; read it only when count is above 0.
  if (count == 0) return;
  // The caller owns this array and must release it with delete[].
  ids = new int32_t[count];
  uint32_t n = 0;
  for (uint32_t i = 0; i < unitTypes.count; ++i) {
    // The slot index serves as the id, because storeUnitType files each record under its own.
    if (unitTypes.items[i] && unitTypes.items[i]->sorttype == sortType) ids[n++] = static_cast<int32_t>(i);
  }
}

SpellRecord* Dbase::spellById(int32_t id) const {
  return id >= 0 && id < kSpellIdCount ? core::ptrArrayAt(spells, id) : nullptr;
}

}  // namespace database
