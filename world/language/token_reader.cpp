/*
 * Hands out tokens one at a time and reports errors with the file name and the stream's current
 * line; skipStatement uses both to bring a parser back to a ";" after an error.
 */
#include "world/language/token_reader.h"

#include <cstdarg>

#include "core/error_report.h"
#include "core/format_string.h"
#include "world/language/keyword_table.h"

namespace world {

namespace {

void reportAt(const char16_t* fileName, uint32_t lineNumber, const char16_t* format, va_list args) {
  char16_t line[2048];
  const size_t n =
      core::formatString(line, 2048, u"%s(%ld): error - ", fileName ? fileName : u"", static_cast<int32_t>(lineNumber));
  // A prefix that fills the buffer leaves no room for the message, which is then dropped.
  if (n + 1 < 2048) core::formatStringV(line + n, 2048 - n, format, args);
  // Data text never becomes a format.
  core::showErrorBox(u"%s", line);
}

void reportAt(const char16_t* fileName, uint32_t lineNumber, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  reportAt(fileName, lineNumber, format, args);
  va_end(args);
}

}  // namespace

bool TokenReader::next() {
  if (!stream.nextToken(&type, &id, text, kTextUnits)) return false;
  const uint32_t startLine = stream.textLineNumber();
  if (stream.tokenRunsOn() && stream.skipTokenRest()) {
    // Named at the line the token starts on.
    reportAt(fileName, startLine, u"token longer than %ld characters", static_cast<int32_t>(kTextUnits - 1));
    // As a symbol it fails isKeyword, isWord and isNumber alike, so the cut text is not taken for
    // a name.
    type = core::kTokenSymbol;
    id = -1;
    text[0] = 0;
  }
  return true;
}

void TokenReader::error(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  reportAt(fileName, stream.textLineNumber(), format, args);
  va_end(args);
}

void TokenReader::skipStatement() {
  // Reading on from here would swallow the next statement.
  if (isKeyword(kKwSemicolon)) return;
  while (next()) {
    if (isKeyword(kKwSemicolon)) return;
    invalidLine();
  }
}

}  // namespace world
