/*
 * Scans the list from its first entry and returns at the first match.
 */
#include "database/vocabulary.h"

#include "core/text_helpers.h"
#include "database/database_errors.h"

namespace database {

int32_t convertWord(const Vocabulary& vocabulary, const char16_t* word) {
  for (const VocabularyWord& entry : vocabulary.words) {
    if (core::equalNoCase(entry.word, word)) return entry.value;
  }
  // The fallback is returned whether or not this line is written.
  if (vocabulary.position != 0) writeDatabaseError(vocabulary.position);
  return vocabulary.fallback;
}

}  // namespace database
