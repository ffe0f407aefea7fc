/*
 * Gives file parsers their error recovery: report with the current line, then go on after the next
 * ";". In the skipping and text methods, false means the tokens ran out, so a caller should stop
 * there; bad input alone is reported and passed over.
 */
#include "flow/script_file_reader.h"

#include "core/error_report.h"

namespace flow {

void ScriptFileReader::error(const char16_t* format) { core::showErrorBox(format, static_cast<long>(tokens_.line())); }

void ScriptFileReader::error(const char16_t* format, const std::u16string& name) {
  core::showErrorBox(format, name.c_str(), static_cast<long>(tokens_.line()));
}

bool ScriptFileReader::skipToSemicolon() {
  ScriptToken token;
  while (tokens_.next(token)) {
    if (token.isKeyword(kWordSemicolon)) return true;
    generalError();
  }
  return false;
}

bool ScriptFileReader::skipPast(const ScriptToken& offending) {
  return offending.isKeyword(kWordSemicolon) || skipToSemicolon();
}

bool ScriptFileReader::readAssignedText(const char16_t* equalsError, const char16_t* textError, std::u16string& text) {
  ScriptToken token;
  // An error restarts the search at "=". For the tokens x ; = y the x is reported, the ";" is
  // taken, and y becomes the text.
  for (;;) {
    if (!tokens_.next(token)) return false;
    if (!token.isKeyword(kWordAssign)) {
      error(equalsError);
      if (!skipPast(token)) return false;
      continue;
    }
    if (!tokens_.next(token)) return false;
    if (!isScriptText(token)) {
      error(textError);
      if (!skipPast(token)) return false;
      continue;
    }
    text = token.text;
    return true;
  }
}

void ScriptFileReader::compileStatement(core::ByteBuffer& buffer, const ScriptToken& first) {
  const uint32_t start = buffer.size;
  ScriptToken next;
  // The token after the call is read only when the call compiled.
  if (first.type == core::kTokenWord && compileBuiltinCall(buffer, tokens_, first) && tokens_.next(next) &&
      next.isKeyword(kWordSemicolon))
    return;
  // compileBuiltinCall removes the bytes of its own failures; this also drops a good call that
  // lacks its ";".
  buffer.size = start;
  generalError();
  if (!next.isKeyword(kWordSemicolon)) skipToSemicolon();
}

ScriptStream takeScriptStream(core::ByteBuffer& buffer) {
  ScriptStream stream;
  stream.data = core::takeByteBufferData(buffer, &stream.size);
  return stream;
}

}  // namespace flow
