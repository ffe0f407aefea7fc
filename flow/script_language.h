#pragma once
// The script language: the keyword table of the script files, the tokens of
// a compiled stream, the builtin table and the compiler of one builtin call.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/byte_buffer.h"
#include "core/text_stream.h"

namespace flow {

// Stream tokens besides the builtin ids 1..29.
inline constexpr uint16_t kTokenCompareEqual = 32;  // ==, !=, <, <=, >, >= follow in order
inline constexpr uint16_t kTokenCompareLast = 37;
inline constexpr uint16_t kTokenIf = 39;
inline constexpr uint16_t kTokenIntegerLiteral = 40;
inline constexpr uint16_t kTokenFloatLiteral = 41;
inline constexpr uint16_t kTokenReturn = 42;
inline constexpr uint16_t kTokenRetire = 43;
inline constexpr uint16_t kTokenEnd = 0xFFFF;
inline constexpr uint32_t kThisQuest = 0xFFFFFFFFu;

// Keyword ids of the script files.
enum ScriptKeyword : int32_t {
  kWordSemicolon = 1,
  kWordComma = 2,
  kWordAssign = 3,
  kWordOpen = 4,
  kWordClose = 5,
  kWordBraceOpen = 6,
  kWordBraceClose = 7,
  kWordPlus = 8,
  kWordEqual = 9,
  kWordNotEqual = 10,
  kWordLess = 11,
  kWordLessEqual = 12,
  kWordGreater = 13,
  kWordGreaterEqual = 14,
  kWordStory = 15,
  kWordTitle = 16,
  kWordStart = 17,
  kWordQuest = 18,
  kWordTask = 19,
  kWordGive = 20,
  kWordReward = 21,
  kWordComplete = 22,
  kWordIf = 23,
  kWordDefault = 24,
};

// Argument type codes of the builtin table.
enum ScriptArgument : int32_t {
  kArgNoMore = -1,
  kArgNone = 1,
  kArgString = 2,
  kArgInteger = 3,
  kArgFloat = 4,
  kArgQuest = 5,
  kArgStory = 6,
  kArgZone = 7,
  kArgNotifyState = 8,
  kArgUnitType = 9,
};

struct ScriptBuiltin {
  const char16_t* name;
  uint16_t id;
  int32_t arguments[4];
};

inline constexpr uint32_t kScriptBuiltinCount = 31;
extern const ScriptBuiltin kScriptBuiltins[kScriptBuiltinCount];
extern const core::KeywordEntry kScriptKeywords[];
extern const uint32_t kScriptKeywordCount;

// The first record with that name, without regard to case; null when none.
const ScriptBuiltin* findBuiltin(const char16_t* name);

// One token of a script file: its kind (core::TokenType), keyword id and text.
struct ScriptToken {
  uint32_t type = 0;
  int32_t id = -1;
  std::u16string text;
  bool isKeyword(int32_t word) const { return type == core::kTokenKeyword && id == word; }
};

// Where the compiler takes its tokens from: a script file, or a list in tests.
class ScriptTokenSource {
 public:
  virtual ~ScriptTokenSource() = default;
  virtual bool next(ScriptToken& token) = 0;
  virtual uint32_t line() const = 0;
};

// A TextStream read with the script keyword table.
class TextStreamTokens : public ScriptTokenSource {
 public:
  explicit TextStreamTokens(core::TextStream& stream);
  bool next(ScriptToken& token) override;
  uint32_t line() const override { return stream_.textLineNumber(); }

 private:
  core::TextStream& stream_;
};

// The tokens of a text held in memory, read as a script file is read.
class ScriptTextTokens : public ScriptTokenSource {
 public:
  ScriptTextTokens(const void* data, size_t size, const char16_t* path);
  ~ScriptTextTokens() override;
  bool next(ScriptToken& token) override { return tokens_ && tokens_->next(token); }
  uint32_t line() const override { return tokens_ ? tokens_->line() : 0; }

 private:
  std::unique_ptr<core::TextStream> stream_;
  std::unique_ptr<TextStreamTokens> tokens_;
};

// Decimal number texts that fit an i32 or a finite f32.
bool parseScriptInteger(const std::u16string& text, int32_t& value);
bool parseScriptFloat(const std::u16string& text, float& value);

// Compiles the call starting at `current` (a builtin's name) into the
// buffer; on return the source stands on the call's closing ")". A failure
// leaves the buffer as it was before the call.
bool compileBuiltinCall(core::ByteBuffer& buffer, ScriptTokenSource& tokens, const ScriptToken& current);

}  // namespace flow
