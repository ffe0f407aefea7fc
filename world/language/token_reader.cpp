#include "world/language/token_reader.h"

#include <cstdarg>

#include "core/error_report.h"
#include "core/format_string.h"
#include "world/language/keyword_table.h"

namespace world {

void TokenReader::error(const char16_t* format, ...) {
  char16_t line[2048];
  const size_t n = core::formatString(line, 2048, u"%s(%ld): error - ", fileName ? fileName : u"",
                                      static_cast<int32_t>(stream.textLineNumber()));
  if (n + 1 < 2048) {
    va_list args;
    va_start(args, format);
    core::formatStringV(line + n, 2048 - n, format, args);
    va_end(args);
  }
  // Data text never becomes a format.
  core::showErrorBox(u"%s", line);
}

void TokenReader::skipStatement() {
  if (isKeyword(kKwSemicolon)) return;
  while (next()) {
    if (isKeyword(kKwSemicolon)) return;
    invalidLine();
  }
}

}  // namespace world
