// The compiler of one builtin call: encodings, the keyword and builtin
// tables, and calls that must fail without leaving bytes behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/script_language.h"
#include "support/script_world.h"

namespace {

using flow_testing::ScriptTest;

struct Case {
  const char* text;
  const char* bytes;
};

class ScriptLanguage : public ScriptTest {};

TEST_F(ScriptLanguage, CallsCompileToTheirTokensAndInlineArguments) {
  const Case cases[] = {
      {"givexp(5)", "0c0005000000"},
      {"GIVEXP(5)", "0c0005000000"},
      {"givexp(-1)", "0c00ffffffff"},
      {"givexp(-2147483648)", "0c0000000080"},
      {"return()", "2a00"},
      {"retire()", "2b00"},
      {"rejuvenate()", "1100"},
      {"questAppendTask(this, \"ab\")", "1200ffffffff020061006200"},
      {"setNotifyState(questReward)", "150003"},
      {"setNotifyState(questAvailable)", "150001"},
      {"playChoose2(\"a\", \"b\")", "1a000100610001006200"},
      {"ZoneLiveMonsterCount(\"keep\")", "1d0004006b00650065007000"},
      // A string argument takes a word's text as well as a quoted string's.
      {"play(bell)", "18000400620065006c006c00"},
      {"generateRandomQuest()", "1600"},
  };
  // Strings are UTF-16: an ASCII code unit is its byte and a zero.
  for (const Case& c : cases) EXPECT_EQ(compile(c.text), c.bytes) << c.text;
}

TEST_F(ScriptLanguage, BadCallsFailAndLeaveNoBytes) {
  const char* const cases[] = {
      "return;",              // bare return
      "return",               // the file ends
      "givexp()",             // a missing argument
      "givexp(five)",         // not a number
      "givexp(1.5)",          // not an integer
      "givexp(99999999999)",  // does not fit
      "givexp(4000000000)",   // nor does this one as a signed amount
      "givexp(5, 6)",         // a surplus argument
      "playChoose2(\"a\")",   // one string of two
      "playChoose2(\"a\", \"b\", \"c\")",
      "rejuvenate(1)",  // takes nothing
      "nosuchbuiltin(1)",
      "givexp 5",                    // no "("
      "completequest(nosuchquest)",  // no quest has that name
      "giveunit(nosuchtype)",
      "setNotifyState(bogus)",
      "givexp(5",  // the file ends inside the call
  };
  for (const char* text : cases) EXPECT_EQ(compile(text), "fail") << text;
}

TEST_F(ScriptLanguage, ALongStringIsCutTo65000CodeUnits) {
  class ListTokens : public flow::ScriptTokenSource {
   public:
    std::vector<flow::ScriptToken> tokens;
    size_t next_ = 0;
    bool next(flow::ScriptToken& token) override {
      if (next_ >= tokens.size()) return false;
      token = tokens[next_++];
      return true;
    }
    uint32_t line() const override { return 1; }
  } list;
  auto keyword = [](int32_t id) {
    flow::ScriptToken t;
    t.type = core::kTokenKeyword;
    t.id = id;
    return t;
  };
  flow::ScriptToken text;
  text.text.assign(70000, u'x');
  list.tokens = {keyword(flow::kWordOpen), text, keyword(flow::kWordClose)};
  flow::ScriptToken name;
  name.text = u"journalEntry";
  core::ByteBuffer buffer(256);
  ASSERT_TRUE(flow::compileBuiltinCall(buffer, list, name));
  ASSERT_EQ(buffer.size, 2u + 2u + 65000u * 2u);
  EXPECT_EQ(flow_testing::hexBytes(buffer.data, 4), "1b00e8fd");
  EXPECT_EQ(buffer.data[buffer.size - 2], 'x');
}

TEST_F(ScriptLanguage, BuiltinsAreFoundWithoutRegardToCaseInTableOrder) {
  ASSERT_EQ(flow::kScriptBuiltinCount, 31u);
  EXPECT_EQ(flow::findBuiltin(u"RETIRE")->id, 43);
  EXPECT_EQ(flow::findBuiltin(u"zonedeadmonstercount")->id, 28);
  EXPECT_EQ(flow::findBuiltin(u"isquestretired")->id, 11);
  EXPECT_EQ(flow::findBuiltin(u"nosuch"), nullptr);
  EXPECT_EQ(flow::findBuiltin(nullptr), nullptr);
  EXPECT_EQ(std::u16string(flow::kScriptBuiltins[0].name), u"signalHelpText");
}

}  // namespace
