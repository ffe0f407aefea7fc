/*
 * Compiles script text into bytes. Tokens come from a text stream, the called name is looked up in
 * the builtin table, and the argument codes of its row decide how each argument is checked and
 * written. The output is a 16-bit id followed by the arguments, with no count or type marks, so a
 * reader of the bytes must know the same table. Names of quests, stories and unit types are
 * resolved during compilation, so those must be known beforehand. A failed call is cut from the
 * buffer as a whole.
 */
#include "flow/script_language.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/text_helpers.h"
#include "database/dbase.h"
#include "database/unit_type_record.h"
#include "database/world_vocabulary.h"
#include "flow/script_services.h"

namespace flow {

const core::KeywordEntry kScriptKeywords[] = {
    {u"==", kWordEqual},        {u"!=", kWordNotEqual},   {u"<=", kWordLessEqual},      {u">=", kWordGreaterEqual},
    {u"<", kWordLess},          {u">", kWordGreater},     {u";", kWordSemicolon},       {u",", kWordComma},
    {u"=", kWordAssign},        {u"(", kWordOpen},        {u")", kWordClose},           {u"{", kWordBraceOpen},
    {u"}", kWordBraceClose},    {u"+", kWordPlus},        {u"story", kWordStory},       {u"title", kWordTitle},
    {u"title", kWordTitle},     {u"start", kWordStart},   {u"quest", kWordQuest},       {u"task", kWordTask},
    {u"give", kWordGive},       {u"reward", kWordReward}, {u"complete", kWordComplete}, {u"if", kWordIf},
    {u"default", kWordDefault},
};
const uint32_t kScriptKeywordCount = sizeof kScriptKeywords / sizeof kScriptKeywords[0];

// The ids go into compiled scripts, so changing one also changes what those bytes mean to their
// reader. Row order is free, because rows are found by name. The row count is declared separately
// and has to be kept in step: with too few rows the array ends in zeroed entries that findBuiltin
// would still visit.
const ScriptBuiltin kScriptBuiltins[kScriptBuiltinCount] = {
    {u"signalHelpText", 19, {2, -1, -1, -1}},
    {u"retire", 43, {1, -1, -1, -1}},
    {u"createQuest", 20, {5, -1, -1, -1}},
    {u"questAppendTask", 18, {5, 2, -1, -1}},
    {u"setNotifyState", 21, {8, -1, -1, -1}},
    {u"play", 24, {2, -1, -1, -1}},
    {u"showWithWait", 23, {2, -1, -1, -1}},
    {u"playWithWait", 25, {2, -1, -1, -1}},
    {u"playChoose2", 26, {2, 2, -1, -1}},
    {u"generateRandomQuest", 22, {1, -1, -1, -1}},
    {u"givexp", 12, {3, -1, -1, -1}},
    {u"giveGold", 15, {3, -1, -1, -1}},
    {u"giveMasteryPoints", 13, {3, -1, -1, -1}},
    {u"giveTalentPoints", 14, {3, -1, -1, -1}},
    {u"giveunit", 16, {9, -1, -1, -1}},
    {u"rejuvenate", 17, {1, -1, -1, -1}},
    {u"return", 42, {1, -1, -1, -1}},
    {u"journalEntry", 27, {2, -1, -1, -1}},
    {u"ZoneDeadMonsterCount", 28, {7, -1, -1, -1}},
    {u"ZoneLiveMonsterCount", 29, {7, -1, -1, -1}},
    {u"makequestnotavailable", 1, {5, -1, -1, -1}},
    {u"makequestavailable", 2, {5, -1, -1, -1}},
    {u"makequestinprogress", 3, {5, -1, -1, -1}},
    {u"completequest", 4, {5, -1, -1, -1}},
    {u"rewardquest", 5, {5, -1, -1, -1}},
    {u"retirequest", 6, {5, -1, -1, -1}},
    {u"isquestavailable", 7, {5, -1, -1, -1}},
    {u"isquestinprogress", 8, {5, -1, -1, -1}},
    {u"isquestcompleted", 9, {5, -1, -1, -1}},
    {u"isquestrewarded", 10, {5, -1, -1, -1}},
    {u"isquestretired", 11, {5, -1, -1, -1}},
};

const ScriptBuiltin* findBuiltin(const char16_t* name) {
  if (!name) return nullptr;
  for (const ScriptBuiltin& builtin : kScriptBuiltins) {
    if (core::equalNoCase(builtin.name, name)) return &builtin;
  }
  return nullptr;
}

// The keyword table is handed over before the first token is read, since nextToken itself is given
// none.
TextStreamTokens::TextStreamTokens(core::TextStream& stream) : stream_(stream) {
  stream_.beginTokens(kScriptKeywords, kScriptKeywordCount);
}

bool TextStreamTokens::next(ScriptToken& token) {
  // The extra unit leaves room for a terminator beyond the limit passed to nextToken.
  char16_t text[core::TextStream::kTokenUnits + 1];
  text[0] = 0;
  uint32_t type = 0;
  int32_t id = -1;
  if (!stream_.nextToken(&type, &id, text, core::TextStream::kTokenUnits)) return false;
  token.type = type;
  // Other token types get -1, so an id left by the stream cannot be mistaken for a keyword.
  token.id = type == core::kTokenKeyword ? id : -1;
  token.text = text;
  return true;
}

// Text in memory goes through a temporary file so that it is read by the same stream code as a
// script file. If that file cannot be made, stream_ and tokens_ stay null.
ScriptTextTokens::ScriptTextTokens(const void* data, size_t size, const char16_t* path) {
  std::FILE* file = std::tmpfile();
  if (!file) return;
  if (size) std::fwrite(data, 1, size, file);
  // Writing left the position at the end; without this the stream would start there and find no
  // text.
  std::rewind(file);
  stream_ = std::make_unique<core::TextStream>();
  stream_->initLooseFileStream(file, true);
  stream_->setFileStreamPath(path ? path : u"");
  // Made after the stream, because its constructor already calls into it.
  tokens_ = std::make_unique<TextStreamTokens>(*stream_);
}

ScriptTextTokens::~ScriptTextTokens() = default;

namespace {

// Numbers in the text are plain ASCII; anything else is not a number.
bool asciiText(const std::u16string& text, std::string& out) {
  out.clear();
  for (char16_t c : text) {
    // A zero unit is refused as well: the C parsers stop at it, so "12", a zero and "x" would pass
    // as 12.
    if (c == 0 || c >= 0x80) return false;
    out.push_back(static_cast<char>(c));
  }
  // Empty text is refused here because strtoll would return 0 for it with nothing left over, which
  // looks like a valid number.
  return !out.empty();
}

}  // namespace

bool parseScriptInteger(const std::u16string& text, int32_t& value) {
  std::string narrow;
  if (!asciiText(text, narrow)) return false;
  // strtoll sets errno only on failure, so a value left by an earlier call would make a good
  // number fail.
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(narrow.c_str(), &end, 10);
  // Parsing in a wider type makes the range check possible: 2147483648 is read correctly and then
  // refused. For "12x", end stops at the x, so the text is refused too. value is left untouched on
  // failure.
  if (errno || *end || parsed < std::numeric_limits<int32_t>::min() || parsed > std::numeric_limits<int32_t>::max())
    return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

bool parseScriptFloat(const std::u16string& text, float& value) {
  std::string narrow;
  if (!asciiText(text, narrow)) return false;
  errno = 0;
  char* end = nullptr;
  const float parsed = std::strtof(narrow.c_str(), &end);
  // strtof accepts "inf" and "nan" without an error, so isfinite has to refuse them. A trailing
  // letter, as in "1.5f", is caught by end.
  if (errno || *end || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

namespace {

// The code decides both the check and the width written. Each case writes only after its check has
// passed, so false means this call added no bytes.
bool writeArgument(core::ByteBuffer& buffer, int32_t code, const ScriptToken& token) {
  switch (code) {
    case kArgString:
    case kArgZone: core::writeByteBufferString(buffer, token.text.c_str()); return true;
    case kArgInteger: {
      int32_t value = 0;
      if (!parseScriptInteger(token.text, value)) return false;
      core::writeByteBufferU32(buffer, static_cast<uint32_t>(value));
      return true;
    }
    case kArgFloat: {
      float value = 0.0f;
      if (!parseScriptFloat(token.text, value)) return false;
      core::writeByteBufferFloat(buffer, value);
      return true;
    }
    case kArgQuest: {
      // Tested before the name lookup, so "this" always gives the marker, even if a quest has that
      // name.
      if (core::equalNoCase(token.text.c_str(), u"this")) {
        core::writeByteBufferU32(buffer, kThisQuest);
        return true;
      }
      // The script keeps the handle, not the name, so it has to be compiled again if the quests
      // are reloaded under new handles.
      const int32_t quest = scriptQuests().findQuest(token.text.c_str());
      if (quest < 0) return false;
      core::writeByteBufferU32(buffer, static_cast<uint32_t>(quest));
      return true;
    }
    case kArgStory: {
      const int32_t story = scriptQuests().findStory(token.text.c_str());
      if (story < 0) return false;
      core::writeByteBufferU32(buffer, static_cast<uint32_t>(story));
      return true;
    }
    case kArgNotifyState: {
      const int32_t state = database::questStateFromName(token.text.c_str());
      // The state is written as one byte, so a larger value would be cut; 0 and negative results
      // are refused too.
      if (state < 1 || state > 255) return false;
      core::writeByteBufferU8(buffer, static_cast<uint8_t>(state));
      return true;
    }
    case kArgUnitType: {
      const database::UnitTypeRecord* type = database::gDatabase().unitTypeByName(token.text.c_str());
      // The id is written in 16 bits; without the upper limit 65536 would be stored as 0.
      if (!type || type->id < 0 || type->id > 0xFFFF) return false;
      core::writeByteBufferU16(buffer, static_cast<uint16_t>(type->id));
      return true;
    }
    default: return false;
  }
}

bool compileCall(core::ByteBuffer& buffer, ScriptTokenSource& tokens, const ScriptToken& current) {
  const ScriptBuiltin* builtin = findBuiltin(current.text.c_str());
  if (!builtin || current.type == core::kTokenKeyword) return false;
  // Written before the parentheses are checked, so a later failure leaves bytes that
  // compileBuiltinCall has to remove.
  core::writeByteBufferU16(buffer, builtin->id);
  ScriptToken token;
  if (!tokens.next(token) || !token.isKeyword(kWordOpen)) return false;
  uint32_t count = 0;
  bool afterArgument = false;
  // Arguments and separators alternate through afterArgument. For playChoose2(a, b) the loop
  // writes a, passes the comma, writes b and ends at ")" with count 2.
  for (;;) {
    if (!tokens.next(token)) return false;
    if (afterArgument) {
      if (token.isKeyword(kWordComma)) afterArgument = false;
      else if (token.isKeyword(kWordClose)) break;
      continue;
    }
    if (token.isKeyword(kWordClose)) {
      // An immediate ")" is valid only for a builtin whose first code is kArgNone; the others need
      // an argument.
      if (count == 0) return builtin->arguments[0] == kArgNone;
      break;
    }
    // Keeps count inside the four codes of a row before it is used as an index.
    if (count >= 4) return false;
    const int32_t code = builtin->arguments[count];
    if (code == kArgNone || code == kArgNoMore) return false;
    if (!writeArgument(buffer, code, token)) return false;
    ++count;
    afterArgument = true;
  }
  // The code after the last argument must mark the end, or too few were given. A full set of four
  // has no next code, so that case is tested first.
  return count == 4 || builtin->arguments[count] == kArgNoMore;
}

}  // namespace

bool compileBuiltinCall(core::ByteBuffer& buffer, ScriptTokenSource& tokens, const ScriptToken& current) {
  const uint32_t start = buffer.size;
  if (compileCall(buffer, tokens, current)) return true;
  buffer.size = start;  // a failed call leaves no bytes behind
  return false;
}

}  // namespace flow
