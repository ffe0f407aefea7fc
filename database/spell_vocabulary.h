#pragma once
// Words of the spell files and of everything else that names spells: spell
// ids, stat kinds, effect usages, spell kinds, damage kinds, player classes,
// triggers and delivery kinds. The spell names fix the numbering of spell
// ids (talents, masteries, skills, feats and item prefixes and suffixes
// included). Case is ignored and the first listed match wins; each converter
// writes its value through out and returns out.
#include <cstdint>
#include <span>

#include "database/vocabulary.h"

namespace database {

// Spell ids run from 0 to 309; 271 to 276 have no name.
inline constexpr int32_t kSpellIdCount = 310;

// -1 for "kNone" and for an unknown name, with no error line.
int32_t& spellIdFromName(int32_t& out, const char16_t* name);
// The stat an effect changes; -1 for an unknown word, with no error line.
int32_t& statKindFromName(int32_t& out, const char16_t* name);
// The rest write the database error line for an unknown word.
int32_t& effectTriggerFromName(int32_t& out, const char16_t* name);  // -1
int32_t& spellKindFromName(int32_t& out, const char16_t* name);      // -1
int32_t& damageKindFromName(int32_t& out, const char16_t* name);     // 0
// The unit type id of a player class (136 to 139); 136 when unknown.
int32_t& playerClassFromName(int32_t& out, const char16_t* name);
int32_t& spellTriggerFromName(int32_t& out, const char16_t* name);  // -1
// How a spell is delivered.
int32_t& spellPropFromName(int32_t& out, const char16_t* name);  // -1

// The spell names in lookup order, "kNone" first: for tools that write
// spell files and for tests.
std::span<const VocabularyWord> spellNameTable();

}  // namespace database
