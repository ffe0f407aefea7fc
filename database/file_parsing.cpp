/*
 * Turns raw tokens into booleans and stored texts and reports syntax errors with the stream's
 * current line number.
 */
#include "database/file_parsing.h"

#include "database/database_errors.h"

namespace database {

namespace {

char16_t fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Only the text is folded, so the prefix must be given in lower case.
bool startsWithNoCase(const char16_t* text, const char16_t* prefix) {
  for (; *prefix; ++text, ++prefix) {
    if (fold(*text) != *prefix) return false;  // also stops at the end of the text
  }
  return true;
}

}  // namespace

bool readBooleanWord(const char16_t* text, int32_t position) {
  // A null token is treated as empty, which ends as false with an error line.
  if (!text) text = u"";
  if (startsWithNoCase(text, u"true")) return true;
  if (!startsWithNoCase(text, u"false")) writeDatabaseError(position);
  return false;
}

void storeQuotedText(OwnedText& field, const char16_t* token) {
  if (!token || token[0] == 0 || token[0] == u'0') {
    field.reset();
    return;
  }
  // For the token "Axe" in quotes, start skips the first quote and length stops at 3; a missing
  // closing quote is accepted.
  const char16_t* start = token[0] == u'"' ? token + 1 : token;
  size_t length = 0;
  while (start[length] && start[length] != u'"') ++length;
  field.assign(start, length);
}

bool reportSyntaxError(int32_t position, const char16_t* fileName, const core::TextStream& stream,
                       const char16_t* token) {
  writeDatabaseParseError(position, fileName, static_cast<int32_t>(stream.textLineNumber()), token);
  return false;
}

}  // namespace database
