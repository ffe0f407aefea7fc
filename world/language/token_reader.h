#pragma once
// The current token of a level-description reader and the error line every
// parser of the language reports through. Readers and the statement parsers
// share one TokenReader, so after a parser returns the reader sees the last
// token it took.
#include <cstdint>

#include "core/text_stream.h"

namespace world {

struct TokenReader {
  TokenReader(core::TextStream& stream, const char16_t* fileName) : stream(stream), fileName(fileName) {}

  static constexpr uint32_t kTextUnits = 1024;

  // The next token into type, id and text; false at the end of the file.
  // A token too long for the text is reported and handed on as an empty
  // symbol, which no statement accepts.
  bool next();

  bool isKeyword(int32_t keyword) const { return type == core::kTokenKeyword && id == keyword; }
  bool isWord() const { return type == core::kTokenWord; }
  // Floats and decimal integers both count as numbers.
  bool isNumber() const { return type == core::kTokenFloat || type == core::kTokenInteger; }
  float number() const { return core::decimalTextToFloat(text); }

  // "<file>(<line>): error - " and the formatted text, through the error box.
  void error(const char16_t* format, ...);
  void invalidLine() { error(u"invalid line"); }
  // Reads up to the ";" that ends the statement, reporting each other token.
  // A statement that already stopped at its ";" reads nothing more.
  void skipStatement();

  core::TextStream& stream;
  const char16_t* fileName;
  uint32_t type = core::kTokenWord;
  int32_t id = -1;
  char16_t text[kTextUnits] = {};
};

}  // namespace world
