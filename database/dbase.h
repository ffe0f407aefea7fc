#pragma once
// The game database: every unit type and every spell record, loaded once at
// start-up from the two list files of the database folder ("directory.txt"
// names the unit files, "spells.txt" the spell files) and freed at shutdown.
// Read by id, by unit type name and by category.
#include <cstdint>
#include <span>

#include "core/ptr_array.h"
#include "core/text_stream.h"
#include "database/spell_record.h"
#include "database/spell_vocabulary.h"
#include "database/unit_type_record.h"
#include "database/unit_vocabulary.h"

namespace database {

class Dbase {
 public:
  Dbase();
  // Releases the tables' storage; the records are freed by freeDatabase.
  ~Dbase();
  Dbase(const Dbase&) = delete;
  Dbase& operator=(const Dbase&) = delete;

  // Loads every unit file, then every spell file; the first file that fails
  // ends the load with its message. Starts from an empty database.
  bool loadDatabase();
  // Frees every record and empties every table.
  void freeDatabase();

  // One file of each kind, by its name in the database folder; false (with
  // the error lines) when it cannot be opened or holds a syntax error.
  bool loadUnitFile(const char16_t* fileName);
  bool loadSpellFile(const char16_t* fileName);

  // Null (and the database error line) for an id without a record.
  UnitTypeRecord* unitTypeById(int32_t id) const;
  const char16_t* unitTypeNameById(int32_t id) const;
  UnitKind& unitKindById(UnitKind& out, int32_t id) const;  // -1 without a record
  const char16_t* visualNameById(int32_t id) const;
  const char16_t* brokenVisualNameById(int32_t id) const;
  const char16_t* unitKindNameById(int32_t id) const;
  // The first record in id order whose engine name equals the text without
  // regard to case; null, and no error line, when none does.
  UnitTypeRecord* unitTypeByName(const char16_t* name) const;
  // The ids of the table's records of one sort type, in id order, in a new
  // array the caller frees (freeAndClear). With none, count is 0 and the
  // array argument is left as it was.
  void unitTypeIdsInCategory(SortType sortType, int32_t*& ids, uint32_t& count) const;
  // The spell record of a spell id; null, without a line, when there is none.
  SpellRecord* spellById(int32_t id) const;
  // The model-space box of the type's visual (min xyz, max xyz) from its
  // ".inf" file, written first when missing or not newer than the mesh.
  // False, with the box at zeros, when any step fails (database/visual_extents.h).
  bool unitTypeExtent(int32_t unitTypeId, float box[6]) const;

  // After a load both tables hold a slot (null or not) for every valid id,
  // so readers may index them directly by a valid id.
  core::PtrArray<UnitTypeRecord> unitTypes{16};  // by unit type id, owns its records
  core::PtrArray<SpellRecord> spells{16};        // by spell id, owns its records
  // By sort type, in load order; the lists only point at the records.
  core::PtrArray<UnitTypeRecord> categories[kSortTypeCount];

 private:
  void storeUnitType(UnitTypeRecord* record);
  void storeSpell(SpellRecord* record);
  void reserveIdSlots();

  // Records that a later block of the same name took the table slot of. A
  // category list may still point at them, so they live until freeDatabase.
  core::PtrArray<UnitTypeRecord> replacedUnitTypes_{16};
};

// The program's one database.
Dbase& gDatabase();

// Frees an array the database handed out (new[]) and sets the variable to
// null; a null variable stays null.
template <class T>
void freeAndClear(T*& block) {
  delete[] block;
  block = nullptr;
}

// The statement parsers of the two file kinds, each given the stream after
// a block's "{" and the loader's token variables (a text buffer of at least
// 1024 units). They write the database parse error line for a syntax error
// and return false; the end of the file inside a block is no error. The unit
// parser stops at its first error; the spell parser reads on to the end of
// its block, dropping an effect block that holds an error.
bool parseUnitRecord(UnitTypeRecord& record, core::TextStream& stream, uint32_t& type, int32_t& id, char16_t* text,
                     uint32_t size, const char16_t* fileName);
bool parseSpellRecord(SpellRecord& record, core::TextStream& stream, uint32_t& type, int32_t& id, char16_t* text,
                      uint32_t size, const char16_t* fileName);

// The keyword tables of the two file kinds: the unit files' 144 words (the
// symbols, "base", "unit", "vector", then the statement keywords) and the
// spell files' 35.
std::span<const core::KeywordEntry> unitFileKeywords();
std::span<const core::KeywordEntry> spellFileKeywords();

}  // namespace database
