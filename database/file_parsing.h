#pragma once
// What the unit-file and spell-file parsers share: the ids of the symbols
// and block words both keyword tables start with, the boolean and text value
// forms, and the error line of a syntax error.
#include <cstdint>

#include "core/text_stream.h"
#include "database/owned_text.h"

namespace database {

// The first ten entries of both keyword tables.
enum FileKeyword : int32_t {
  kSemicolonWord = 0,
  kCommaWord = 1,
  kEqualsWord = 2,
  kOpenParenWord = 3,
  kCloseParenWord = 4,
  kOpenBraceWord = 5,
  kCloseBraceWord = 6,
  kPlusWord = 7,
  kBaseWord = 8,
  kBlockWord = 9,  // "unit" or "spell"
};

inline constexpr float kFloatEpsilon = 1.1920929e-07f;
// The loaders' token buffer, in units.
inline constexpr uint32_t kTokenTextUnits = 1024;

// Error-line positions of the loaders.
enum LoaderPosition : int32_t {
  kMissingDirectoryPosition = 2001,
  kFailedUnitFilePosition = 2002,
  kMissingSpellListPosition = 2003,
  kFailedSpellFilePosition = 2004,
  kUnitTypeByIdPosition = 2010,
  kUnitTypeNamePosition = 2011,
  kUnitKindPosition = 2012,
  kVisualNamePosition = 2013,
  kBrokenVisualNamePosition = 2014,
  kUnitKindNamePosition = 2015,
  kUnitFilePosition = 2100,         // the loader's own states
  kUnitBlockPosition = 2101,        // a statement of a block
  kUnitBooleanPosition = 2102,      // a boolean that is neither true nor false
  kSpellFilePosition = 2200,        // the loader's own states
  kSpellBlockPosition = 2201,       // a statement of a spell block
  kEffectBlockPosition = 2202,      // a statement of an effect block
  kValueAndRatePosition = 2203,     // a value-and-rate form
  kMisplacedEffectPosition = 2204,  // an effect keyword outside its block, skipped
  kBoltRangePosition = 2205,        // a bolt without range, given the default
  kLingerDurationPosition = 2206,   // a cloud, bomb or mine without duration, given the default
  kUnknownSpellPosition = 2207,     // a block naming no spell, skipped
  kSpellBooleanPosition = 2208,
  kEffectDefinitionPosition = 2209,  // an effect definition mended or refused by its check
};

// True for a text starting with "true" and false for one starting with
// "false" (either in any letter case); anything else is false with the
// database error line at the position.
bool readBooleanWord(const char16_t* text, int32_t position);

// The text form: one leading double quote is dropped and the text ends
// before the next; an empty token, or one starting with the digit 0, leaves
// no text.
void storeQuotedText(OwnedText& field, const char16_t* token);

// The database parse error line for the current token; always false.
bool reportSyntaxError(int32_t position, const char16_t* fileName, const core::TextStream& stream,
                       const char16_t* token);

}  // namespace database
