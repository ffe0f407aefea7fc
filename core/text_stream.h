#pragma once
// The tokenizer every text data file is read through: a FileStream that
// splits its lines into words, numbers, quoted strings and symbols, and
// recognises the words of the parser's keyword table. It never reports
// anything itself; parsers check what they get and report in the common
// form "<path>(<line>): error - <text>".
#include <cstdint>

#include "core/file_stream.h"

namespace core {

// A parser's table entry; symbols such as "{" or "=" may be entries too.
// Lookups ignore case and take the first matching entry.
struct KeywordEntry {
  const char16_t* word;
  uint32_t id;
};

enum TokenType : uint32_t {
  kTokenWord = 0,     // identifier or quoted string (without its quotes)
  kTokenFloat = 1,    // digits with one "."
  kTokenInteger = 2,  // digits, optionally led by "-"
  kTokenHex = 3,      // holds an "x" or "X"
  kTokenSymbol = 4,   // one character, or "==", "!=", ">=", "<="
  kTokenKeyword = 5,  // an identifier or symbol of the keyword table
};

class TextStream : public FileStream {
 public:
  static constexpr uint32_t kLineUnits = 1024;
  static constexpr uint32_t kTokenUnits = 1024;  // the typed readers' token buffer

  TextStream();

  // Must come before the first token: sets the table and starts at line 0.
  void beginTokens(const KeywordEntry* table, uint32_t count);
  // The rest of the current line unchanged (cut at its first "//"); the line
  // is used up. Type and id 0. Always true.
  bool restOfTextLine(uint32_t* type, int32_t* id, char16_t* text, uint32_t max);
  // The next token, reading lines as needed; false at the end of the file.
  // The id is the keyword's, -1 for other tokens; the text is cut to max - 1
  // units (the rest of the token is consumed all the same).
  bool nextToken(uint32_t* type, int32_t* id, char16_t* text, uint32_t max);
  // For readers that refuse tokens longer than a line: the last token ran
  // up to the end of a line that the line buffer split, without its closing
  // quote when it was a string. skipTokenRest then reads over the rest of it
  // in the lines that continue it; true when there was a rest.
  bool tokenRunsOn() const { return tokenRunsOn_; }
  // The last token was a quoted string (a word token read between quotes).
  bool lastTokenQuoted() const { return lastQuoted_; }
  bool skipTokenRest();

  bool expectToken(int32_t id);           // the next token is that keyword
  bool expectWord(const char16_t* word);  // a word (never a keyword) equal without regard to case
  bool readTokenInt(int32_t* value);      // decimal integers only; 0 and false otherwise
  bool readTokenInteger(int32_t* value);
  bool readTokenString(char16_t* text, uint32_t max);  // words only; empty and false otherwise
  bool readTokenFloat(float* value);                   // numbers with a point only
  bool readTokenVector3(float* xyz);                   // three numbers, with or without a point
  bool readTokenVector4(float* xyzw);                  // four numbers with a point
  uint32_t textLineNumber() const { return lineNumber; }

  uint32_t started = 0;
  char16_t* cursor;
  uint32_t lineNumber = 0;
  char16_t line[kLineUnits] = {};
  const KeywordEntry* keywordTable = nullptr;
  uint32_t keywordCount = 0;

 private:
  bool readNextLine();
  int32_t findKeyword(const char16_t* text, uint32_t length) const;
  void indexKeywords();

  // Open-addressed index of the table by folded word (entry + 1, 0 empty):
  // the first entry of each word, so a lookup finds what a scan in table
  // order would. Tables too large for it are scanned.
  static constexpr uint32_t kIndexSlots = 512;
  uint16_t keywordIndex_[kIndexSlots] = {};
  bool indexed_ = false;
  bool lineSplit_ = false;  // the current line filled the buffer before its end
  bool tokenRunsOn_ = false;
  bool quotedRunsOn_ = false;
  bool lastQuoted_ = false;
};

// "<path>(<line>): error - " followed by the formatted text, into out.
void formatTextStreamError(const TextStream& stream, char16_t* out, uint32_t size, const char16_t* format, ...);
// The same line through the error box.
void showTextStreamError(const TextStream& stream, const char16_t* format, ...);

// Decimal conversions as the C library's 32-bit ones: leading blanks
// skipped, whatever does not convert gives 0, out-of-range values saturate.
int32_t decimalTextToInt(const char16_t* text);
float decimalTextToFloat(const char16_t* text);

}  // namespace core
