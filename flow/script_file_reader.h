#pragma once
// What the quest and story files share: errors with the file's line, the
// skip to the next ";" after an error, "= text" entries and compiled blocks.
#include <cstdint>
#include <string>

#include "core/byte_buffer.h"
#include "flow/script_language.h"
#include "flow/script_manager.h"

namespace flow {

class ScriptFileReader {
 public:
  // `generalError` is the file's "Invalid line %ld" format.
  ScriptFileReader(ScriptTokenSource& tokens, const char16_t* generalError)
      : tokens_(tokens), generalError_(generalError) {}

  bool next(ScriptToken& token) { return tokens_.next(token); }
  void error(const char16_t* format);
  void error(const char16_t* format, const std::u16string& name);
  void generalError() { error(generalError_); }
  // Every token before the next ";" is reported; the ";" is taken. False at the end of the file.
  bool skipToSemicolon();
  // The same, unless the offending token is the ";" itself.
  bool skipPast(const ScriptToken& offending);
  // "=" and a text, errors skipping to ";" and starting over; false at the end of the file.
  bool readAssignedText(const char16_t* equalsError, const char16_t* textError, std::u16string& text);
  // A builtin call and its ";" into the buffer; a failure is reported and
  // skipped, and leaves the buffer as it was.
  void compileStatement(core::ByteBuffer& buffer, const ScriptToken& first);
  ScriptTokenSource& tokens() { return tokens_; }

 private:
  ScriptTokenSource& tokens_;
  const char16_t* generalError_;
};

inline bool isScriptText(const ScriptToken& token) { return token.type == core::kTokenWord; }

ScriptStream takeScriptStream(core::ByteBuffer& buffer);

}  // namespace flow
