#pragma once
// The data files name numbers by words. Each converter owns one list of
// words with their values and a value for any other word; words compare
// without regard to case and the first match wins, so a later duplicate
// never changes a result.
#include <cstdint>
#include <span>

namespace database {

struct VocabularyWord {
  const char16_t* word;
  int32_t value;
};

struct Vocabulary {
  std::span<const VocabularyWord> words;
  int32_t fallback;  // the value of a word outside the list
  int32_t position;  // the error line's position; 0: an unlisted word is not reported
};

// The value of the word; a null word counts as empty. A word outside the
// list writes the database error line (unless the vocabulary is silent)
// and gives the fallback.
int32_t convertWord(const Vocabulary& vocabulary, const char16_t* word);

}  // namespace database
