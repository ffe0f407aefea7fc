/*
 * Checks the console: one line of text is looked up in a command table, its parameters are parsed
 * by their declared types, and the command's handler is called. Handlers here append to one shared
 * list, so a test runs lines and then inspects that list and the recorded message boxes. The
 * fixture installs a test table for each case and puts the previous one back. Later tests cover
 * command registration, script files that feed lines to the same parser, and actions that wait a
 * number of frames.
 */
#include "core/console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/console_commands.h"
#include "core/console_deferred.h"
#include "core/console_file.h"
#include "core/game_file_system.h"
#include "platform/system/headless_system.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"
#include "tests/support/headless_world.h"
#include "tests/support/output_checks.h"

using core::ConsoleCommand;
using core::ConsoleParam;

namespace {

// What one handler run received. The null flag is kept apart from the count, because a command
// without parameters gets a null pointer and not an empty array.
struct Call {
  std::string command;
  bool nullParams = false;
  uint32_t count = 0;
  std::vector<ConsoleParam> params;
};
// Global because handlers are plain function pointers with no context argument; SetUp empties it
// for each test.
std::vector<Call> calls;

// Each table entry needs its own function to tell which command ran, so the name is a template
// argument and every name yields a separate handler.
template <const char* Name>
void record(ConsoleParam* params, uint32_t count) {
  Call c{Name, params == nullptr, count, {}};
  // Copied, because the tests look at the values after the console call has returned.
  for (uint32_t i = 0; i < count; ++i) c.params.push_back(params[i]);
  calls.push_back(std::move(c));
}

// Named arrays are needed here, since a string literal cannot be a template argument.
constexpr char kNoArgs[] = "noArgs";
constexpr char kTwoInts[] = "twoInts";
constexpr char kMixed[] = "mixed";
constexpr char kStr[] = "str";
constexpr char kSixteen[] = "sixteen";
constexpr char kBadVoid[] = "badVoid";

// The numbers declare parameter types: 1 integer, 2 float, 3 string, 0 no parameters, and 4 ends
// the list. A list that fills all 16 places, as in sixteen, has no end mark. badVoid has a 0 in a
// place where it is not allowed, and quiet has no handler.
const ConsoleCommand kTable[] = {
    {u"noArgs", &record<kNoArgs>, {0}},
    {u"twoInts", &record<kTwoInts>, {1, 1, 4}},
    {u"mixed", &record<kMixed>, {3, 2, 1, 4}},
    {u"str", &record<kStr>, {3, 4}},
    {u"sixteen", &record<kSixteen>, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {u"badVoid", &record<kBadVoid>, {1, 0, 4}},
    {u"quiet", nullptr, {1, 4}},
};

// A recording system layer and the test table for each case.
class Console : public testing_support::HeadlessTest {
 protected:
  // Swapping the table returns the old one, which TearDown restores even when a test has installed
  // another table in between.
  void SetUp() override {
    calls.clear();
    previous = core::setConsoleCommandTable(kTable);
  }
  void TearDown() override { core::setConsoleCommandTable(previous); }

  std::vector<std::string> boxes() const { return testing_support::boxTexts(s); }
  static std::string text(const ConsoleParam& p) { return platform::utf16ToUtf8(p.text); }

  platform::HeadlessSystem& s = system;
  // A span does not own its entries, so the table it refers to must outlive the test.
  std::span<const ConsoleCommand> previous;
};

}  // namespace

TEST_F(Console, ParsesEveryParameterType) {
  // The name is written in capitals to show that lookup ignores case.
  ASSERT_TRUE(core::executeConsoleLine(u"MIXED(\"hello world\", 2.5, -7)", nullptr, 0));
  // Blanks are allowed before the name, around the parentheses and between parameters, with or
  // without a comma.
  ASSERT_TRUE(core::executeConsoleLine(u"  mixed ( \"\" , -.5 12.7 )  ", nullptr, 0));
  ASSERT_TRUE(core::executeConsoleLine(u"mixed(\"x\" 3 0)", nullptr, 0));
  // The float stops at its second point, giving 1.2, and the integer is too large for 32 bits.
  // Neither counts as an error.
  ASSERT_TRUE(core::executeConsoleLine(u"mixed(\"x\",1.2.3,99999999999)", nullptr, 0));
  EXPECT_TRUE(boxes().empty());
  ASSERT_EQ(calls.size(), 4u);

  const Call& a = calls[0];
  EXPECT_EQ(a.command, "mixed");
  ASSERT_EQ(a.count, 3u);
  EXPECT_EQ(a.params[0].type, core::kConsoleString);
  EXPECT_EQ(text(a.params[0]), "hello world");
  EXPECT_EQ(a.params[1].type, core::kConsoleFloat);
  EXPECT_FLOAT_EQ(a.params[1].floatValue, 2.5f);
  EXPECT_EQ(a.params[2].type, core::kConsoleInteger);
  EXPECT_EQ(a.params[2].intValue, -7);

  const Call& b = calls[1];
  EXPECT_EQ(b.params[0].type, core::kConsoleString);
  EXPECT_TRUE(b.params[0].text.empty()) << "an empty string has no text";
  EXPECT_FLOAT_EQ(b.params[1].floatValue, -0.5f);
  EXPECT_EQ(b.params[2].intValue, 12) << "an integer is cut at the point";

  EXPECT_EQ(calls[2].params[1].type, core::kConsoleFloat) << "the declared type decides: 3 is a float here";
  EXPECT_FLOAT_EQ(calls[2].params[1].floatValue, 3.0f);
  EXPECT_FLOAT_EQ(calls[3].params[1].floatValue, 1.2f);
  EXPECT_EQ(calls[3].params[2].intValue, 2147483647) << "saturates";

  // Blanks instead of commas give the same call.
  ASSERT_TRUE(core::executeConsoleLine(u"twoInts(3 4)", nullptr, 0));
  ASSERT_TRUE(core::executeConsoleLine(u"twoInts(3,4)", nullptr, 0));
  ASSERT_EQ(calls.size(), 6u);
  for (int i = 4; i < 6; ++i) {
    ASSERT_EQ(calls[i].count, 2u);
    EXPECT_EQ(calls[i].params[0].intValue, 3);
    EXPECT_EQ(calls[i].params[1].intValue, 4);
  }
}

// Commas and parentheses inside quotes belong to the text, and a backslash takes the next unit
// literally, except that \t becomes a tab.
TEST_F(Console, QuotedStringsAndEscapes) {
  struct Case {
    const char16_t* line;
    std::string expected;
  } cases[] = {
      {u"str(\"a\\\"b\")", "a\"b"},           // a backslash keeps the quote
      {u"str(\"tab\\there\")", "tab\there"},  // \t is a tab
      {u"str(\"back\\\\slash\")", "back\\slash"},
      {u"str(\"new\\nline\")", "newnline"},  // any other escaped unit is taken as it is
      {u"str(\"a, (b)\")", "a, (b)"},
  };
  for (const Case& c : cases) {
    calls.clear();
    ASSERT_TRUE(core::executeConsoleLine(c.line, nullptr, 0)) << platform::utf16ToUtf8(c.line);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(text(calls[0].params[0]), c.expected);
  }
  // A string is cut at 1023 units; what follows is not taken as the same parameter.
  calls.clear();
  // The closing quote lies beyond the 1023-unit limit, so the line is refused instead of running
  // with a shortened text.
  const std::u16string longLine = u"str(\"" + std::u16string(1500, u'x') + u"\")";
  EXPECT_FALSE(core::executeConsoleLine(longLine.c_str(), nullptr, 0));
  EXPECT_TRUE(calls.empty());
}

// A bad line returns false, runs no handler and gives one message. Where it goes depends on who
// finds the fault: errors about the command itself use the caller's buffer if there is one, while
// those met during parsing go to a box in either case.
TEST_F(Console, BadLinesGetTheirMessageAndRunNothing) {
  struct Case {
    const char16_t* line;
    std::string message;
    bool inBuffer;  // false: the parser's messages always go to the error box
  } cases[] = {
      {u"nothing(1)", "Error - console function <nothing> not found", true},
      {u"twoInts", "Error - expected a parameter list for twoInts", true},
      {u"twoInts(1)", "Error - incorrect number of parameters for twoInts(1)", true},
      {u"twoInts()", "Error - incorrect number of parameters for twoInts()", true},
      {u"twoInts(1,2,3)", "Error - unexpected or too many parameters 2: twoInts(1,2,3)", false},
      {u"twoInts(\"a\", 2)", "Error - expected a string for parameter 0: twoInts(\"a\", 2)", false},
      {u"str(abc)", "Error - expected a float or int for parameter 0: str(abc)", false},
      {u"str(\"abc", "Error - exceeded max parameter count: 1, str(\"abc", false},
      {u"str(\"abc\\", "Error - exceeded max parameter count: 1, str(\"abc\\", false},
      {u"twoInts(1,2", "Error - exceeded max parameter count: 2, twoInts(1,2", false},
      {u"twoInts(1,", "Error - exceeded max parameter count: 1, twoInts(1,", false},
      {u"twoInts x", "Error parsing <twoInts x>", false},
      {u"noArgs(1)", "Error - unexpected or too many parameters 0: noArgs(1)", false},
      {u"twoInts(1 x)", "Error - unexpected or too many parameters 2: twoInts(1 x)", false},
      {u"  // indented", "Error - console function <//> not found", true},
      {u"sixteen(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)",
       "Error - exceeded max parameter count: sixteen(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)", false},
  };
  for (const Case& c : cases) {
    for (bool withBuffer : {false, true}) {
      SCOPED_TRACE(platform::utf16ToUtf8(c.line) + (withBuffer ? " (buffer)" : " (box)"));
      s.boxes.clear();
      calls.clear();
      // Filled beforehand so that the check below can tell an emptied buffer from one that was
      // never touched.
      char16_t buffer[512] = u"old";
      EXPECT_FALSE(core::executeConsoleLine(c.line, withBuffer ? buffer : nullptr, withBuffer ? 512 : 0));
      EXPECT_TRUE(calls.empty());
      if (withBuffer && c.inBuffer) {
        EXPECT_EQ(platform::utf16ToUtf8(buffer), c.message);
        EXPECT_TRUE(boxes().empty());
      } else {
        ASSERT_EQ(boxes().size(), 1u);
        EXPECT_EQ(boxes()[0], c.message);
        if (withBuffer) {
          EXPECT_EQ(buffer[0], 0) << "the answer buffer is emptied";
        }
      }
    }
  }

  // A 0 after the first place is reported and counts as no parameters.
  s.boxes.clear();
  // The misplaced 0 makes the declared count 0, so the one parameter given no longer fits and a
  // second message follows.
  EXPECT_FALSE(core::executeConsoleLine(u"badVoid(1)", nullptr, 0));
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Error - void can only be used as the first parameter",
                                               "Error - incorrect number of parameters for badVoid(1)"}));
  EXPECT_TRUE(calls.empty());

  // The message is cut to the buffer's size; an over-long name is bounded.
  char16_t small[10];
  // Ten units hold nine characters and the terminator, which leaves "Error - c".
  core::executeConsoleLine(u"nothing", small, 10);
  EXPECT_EQ(platform::utf16ToUtf8(small), "Error - c");
  s.boxes.clear();
  const std::u16string longName(1500, u'n');
  EXPECT_FALSE(core::executeConsoleLine(longName.c_str(), nullptr, 0));
  ASSERT_EQ(boxes().size(), 1u);
  // The name is cut at 1023 of its 1500 units before it goes into the message.
  EXPECT_EQ(boxes()[0], "Error - console function <" + std::string(1023, 'n') + "> not found");
}

TEST_F(Console, CommentsCommandsWithoutParametersAndLimits) {
  // These lines return false because nothing ran, yet they show no message, so false alone does
  // not mean an error. The cast gives the null the same type as the texts, which the braced list
  // needs to deduce its element type.
  for (const char16_t* line : {u"// comment", u"//noArgs", u"", u"   \t ", static_cast<const char16_t*>(nullptr)}) {
    EXPECT_FALSE(core::executeConsoleLine(line, nullptr, 0));
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(boxes().empty());

  // Parentheses are optional for a command that takes no parameters; twoInts without them is an
  // error.
  EXPECT_TRUE(core::executeConsoleLine(u"noargs", nullptr, 0));
  EXPECT_TRUE(core::executeConsoleLine(u"noArgs ( )", nullptr, 0));
  EXPECT_TRUE(core::executeConsoleLine(u"quiet(4)", nullptr, 0))
      << "a command without a handler parses and does nothing";
  // Three lines succeeded but two calls were recorded, as quiet has no handler to record anything.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[0].nullParams);
  EXPECT_EQ(calls[0].count, 0u);
  EXPECT_EQ(calls[1].count, 0u);

  std::u16string sixteen = u"sixteen(";
  // Builds sixteen(1,2,...,16), the largest parameter list allowed; a seventeenth parameter is
  // refused in the bad-line cases above.
  for (int i = 1; i <= 16; ++i)
    sixteen += std::u16string(i > 1 ? u"," : u"") + platform::utf8ToUtf16(std::to_string(i));
  sixteen += u")";
  ASSERT_TRUE(core::executeConsoleLine(sixteen.c_str(), nullptr, 0));
  ASSERT_EQ(calls.size(), 3u);
  ASSERT_EQ(calls[2].count, 16u);
  EXPECT_EQ(calls[2].params[15].intValue, 16);

  const uint32_t none[16] = {0};
  const uint32_t two[16] = {1, 3, 4};
  // No end mark anywhere, so counting has to stop at the sixteenth place by itself. In the list
  // before it, the 4 at index 2 gives a count of 2.
  uint32_t full[16];
  for (uint32_t& t : full) t = 2;
  EXPECT_EQ(core::countDeclaredParams(none), 0u);
  EXPECT_EQ(core::countDeclaredParams(two), 2u);
  EXPECT_EQ(core::countDeclaredParams(full), 16u);
}

// With the flag set, the line is parsed and checked but the handler is not called. The command,
// the count and the parameters go to the caller, who can call the handler later.
TEST_F(Console, ValidateModeParsesWithoutRunning) {
  ConsoleParam params[core::kConsoleMaxParams];
  const ConsoleCommand* command = nullptr;
  // Starts at a value no parse can give, so a count that was not written would show up.
  uint32_t count = 99;
  ASSERT_TRUE(core::executeConsoleLine(u"mixed(\"kept\", 1.5, 2)", nullptr, 0, &command, true, &count, params));
  EXPECT_TRUE(calls.empty());
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(std::u16string(command->name), u"mixed");
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(text(params[0]), "kept") << "the caller owns the parsed parameters";
  EXPECT_EQ(params[2].intValue, 2);
  EXPECT_EQ(params[3].type, core::kConsoleNone);

  // Calling the handler later with what was kept, as a key binding does.
  command->handler(params, count);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(text(calls[0].params[0]), "kept");

  // Reuses the array that still holds the text from the first parse, so stale values would be
  // noticed.
  ASSERT_TRUE(core::executeConsoleLine(u"noArgs", nullptr, 0, &command, true, &count, params));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(params[0].type, core::kConsoleNone) << "every parse starts from empty slots";

  // A line that fails leaves no command and no parameters behind.
  EXPECT_FALSE(core::executeConsoleLine(u"mixed(\"x\", 1)", nullptr, 0, &command, true, &count, params));
  EXPECT_EQ(command, nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(params[0].text.empty());
  EXPECT_FALSE(core::executeConsoleLine(u"unknown(1)", nullptr, 0, &command, true, &count, params));
  EXPECT_EQ(command, nullptr);
  // The single call is the one made directly through the handler above; validation added none.
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Console, TheProgramsTableIsEmptyForNow) {
  // Passing an empty table selects the program's own one, which holds nothing unless commands have
  // been registered. This test therefore depends on others clearing what they register.
  core::setConsoleCommandTable({});
  EXPECT_TRUE(core::consoleCommandTable().empty());
  EXPECT_FALSE(core::executeConsoleLine(u"twoInts(1,2)", nullptr, 0));
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error - console function <twoInts> not found"});
  EXPECT_TRUE(calls.empty());
}

// Registration appends, so the duplicate name stays in the table and the count is 3. Lookup takes
// the first match, which is why noArgs still runs its original handler.
TEST_F(Console, OwnersRegisterTheirCommandsIntoTheProgramsTable) {
  core::setConsoleCommandTable({});
  const ConsoleCommand first[] = {{u"noArgs", &record<kNoArgs>, {0}}};
  const ConsoleCommand second[] = {{u"twoInts", &record<kTwoInts>, {1, 1, 4}},
                                   {u"noArgs", &record<kMixed>, {0}}};  // the first registration wins
  core::registerConsoleCommands(first);
  core::registerConsoleCommands(second);
  EXPECT_EQ(core::programConsoleCommands().size(), 3u);
  EXPECT_TRUE(core::executeConsoleLine(u"TWOINTS(1, 2)", nullptr, 0));
  EXPECT_TRUE(core::executeConsoleLine(u"noArgs", nullptr, 0));
  // Registered commands live outside the fixture, and TearDown does not remove them.
  core::clearConsoleCommands();
  EXPECT_FALSE(core::executeConsoleLine(u"noArgs", nullptr, 0));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].command, "twoInts");
  EXPECT_EQ(calls[0].params[1].intValue, 2);
  EXPECT_EQ(calls[1].command, "noArgs");
}

// A command can carry a fixed place, and the final order follows the places and not the order of
// registration. Here places 0, 2 and 7 end up next to each other with no gaps. The second claim on
// place 2, again, is dropped, and extra follows at the end although it was registered first.
TEST_F(Console, PlacedCommandsKeepTheirPlacesWhateverTheRegistrationOrder) {
  core::setConsoleCommandTable({});
  const core::PlacedConsoleCommand late[] = {{7, {u"seventh", &record<kNoArgs>, {0}}},
                                             {2, {u"second", &record<kNoArgs>, {0}}}};
  const core::PlacedConsoleCommand early[] = {{0, {u"first", &record<kNoArgs>, {0}}},
                                              {2, {u"again", &record<kNoArgs>, {0}}}};
  const ConsoleCommand unplaced[] = {{u"extra", &record<kNoArgs>, {0}}};
  core::registerConsoleCommands(unplaced);
  core::registerConsoleCommands(late);
  core::registerConsoleCommands(early);
  std::vector<std::string> names;
  for (const ConsoleCommand& c : core::programConsoleCommands()) names.push_back(platform::utf16ToUtf8(c.name));
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "seventh", "extra"}))
      << "a taken place keeps its command; unplaced ones come last";
  core::clearConsoleCommands();
}

// Carriage returns and trailing blanks are removed, and comment and blank lines pass without a
// message. A line that fails does not stop the script.
TEST_F(Console, ReadsScriptLines) {
  std::string script =
      "// a comment\r\n"
      "twoInts(1, 2)   \t\r\n"
      "\r\n"
      "   \n"
      "  // indented comments are lines like any other\n"
      "str(\"crlf\")\r\n"
      "noArgs\n";
  script += "str(\"" + std::string(1100, 'y') + "\")\n";  // continues as a second line
  script += "twoInts(3 4)";                               // the last line has no line feed
  auto reader = core::makeConsoleTextReader(script);
  // True although three lines fail below: the result tells that the script was read, not that each
  // line worked.
  EXPECT_TRUE(core::readConsoleFile(*reader));
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].command, "twoInts");
  EXPECT_EQ(calls[1].command, "str");
  EXPECT_EQ(text(calls[1].params[0]), "crlf");
  EXPECT_EQ(calls[2].command, "noArgs");
  EXPECT_EQ(calls[3].command, "twoInts");
  EXPECT_EQ(calls[3].params[1].intValue, 4);
  const std::vector<std::string> b = boxes();
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0], "Error - console function <//> not found");
  // A read takes at most 1023 units: the 5 of str(" and 1018 of the y characters. The quote is
  // never closed in this piece, hence the error.
  EXPECT_EQ(b[1], "Error - exceeded max parameter count: 1, str(\"" + std::string(1018, 'y'));
  // The other 82 of the 1100 characters, with the closing quote and parenthesis, are taken as a
  // new line and so as a command name.
  EXPECT_EQ(b[2], "Error - console function <" + std::string(82, 'y') + "\")> not found");
}

// Follows the same rule as the config files: the game folder's script is required, and the user's
// copy is optional and runs after it.
TEST_F(Console, RunsTheGameFoldersScriptThenTheUsersCopy) {
  const std::string& game = gameFolder;
  const std::string& docs = documentsFolder;
  ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));

  // The config folder does not exist yet, so the required script cannot be opened.
  EXPECT_FALSE(core::runConsoleFile(u"game.con"));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0],
            "Error - Unable to open game console file 'game.con'\nThis file should be located in the config\\ "
            "directory inside the game folder.\n\nDoes the directory exist?  Is the game installed correctly?");

  std::filesystem::create_directories(game + "/config");
  testing_support::writeWholeFile(game + "/config/game.con", "// only comments\n");
  s.boxes.clear();
  EXPECT_TRUE(core::runConsoleFile(u"game.con")) << "a missing user copy is no error";
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(calls.empty());

  testing_support::writeWholeFile(game + "/config/game.con", "twoInts(1,1)\r\n");
  // The second line names an unknown command. It gives a message, but runConsoleFile still returns
  // true.
  testing_support::writeWholeFile(docs + "/Velmorrow/game.con", "twoInts(2,2)\nmissing()\n");
  const uint32_t streams = core::gGameFileSystem().openStreamCount();
  EXPECT_TRUE(core::runConsoleFile(u"game.con"));
  EXPECT_EQ(core::gGameFileSystem().openStreamCount(), streams) << "both files are closed";
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].params[0].intValue, 1) << "the game folder's copy first";
  EXPECT_EQ(calls[1].params[0].intValue, 2);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Error - console function <missing> not found"});
}

// Deferred actions wait in two queues: single ones that run at the next call, and groups that
// count down one step per call. Kind 0 runs the first target and kind 1 the second; other kinds do
// nothing.
TEST(DeferredConsoleActions, GroupsRunAfterTheirDelay) {
  // Static, so the target functions can reach it without capturing anything. It is cleared next
  // because it keeps its contents if the test runs again in the same process.
  static std::vector<std::string> ran;
  ran.clear();
  core::DeferredConsoleActions d;
  d.setTargets({[] { ran.push_back("map"); }, [] { ran.push_back("shot"); }});

  // Builds a group and hands its ownership to the queue, so a test must look it up through group()
  // afterwards.
  auto queue = [&](uint32_t delay, std::vector<uint8_t> kinds) {
    auto g = std::make_unique<core::DeferredActionGroup>();
    g->delay = delay;
    for (uint8_t k : kinds) core::DeferredConsoleActions::addGroupAction(*g, k);
    d.queueDeferredGroup(std::move(g));
  };
  queue(3, {0, 1, 2});  // as the map test builds it: kind 2 does nothing
  queue(0, {1});
  d.queueImmediateAction(0);
  EXPECT_EQ(d.groupCount(), 2u);

  d.runDeferredActions();  // frame 1: the immediate action and the delay-0 group
  // Immediate actions come before groups: map is the immediate one and shot comes from the group
  // with delay 0. The other group drops from 3 to 2 in the same call.
  EXPECT_EQ(ran, (std::vector<std::string>{"map", "shot"}));
  EXPECT_EQ(d.immediateCount(), 0u);
  ASSERT_EQ(d.groupCount(), 1u);
  EXPECT_EQ(d.group(0)->delay, 2u);
  d.runDeferredActions();  // frame 2
  EXPECT_EQ(ran.size(), 2u);
  d.runDeferredActions();  // frame 3: the delay reaches 0
  EXPECT_EQ(ran, (std::vector<std::string>{"map", "shot", "map", "shot"}));
  EXPECT_EQ(d.groupCount(), 0u);
  d.runDeferredActions();
  EXPECT_EQ(ran.size(), 4u);

  // The result tells whether the kind is known, not whether anything visible happened.
  EXPECT_TRUE(d.runDeferredAction({0}));
  EXPECT_TRUE(d.runDeferredAction({1}));
  EXPECT_FALSE(d.runDeferredAction({2}));
  EXPECT_FALSE(d.runDeferredAction({255}));

  // Game reset drops everything still waiting.
  queue(5, {0});
  d.queueImmediateAction(1);
  d.clearDeferredConsoleActions();
  EXPECT_EQ(d.groupCount(), 0u);
  EXPECT_EQ(d.immediateCount(), 0u);
  ran.clear();
  // Seven calls are more than the delay of 5, so a group that survived the clearing would have run
  // by now.
  for (int i = 0; i < 7; ++i) d.runDeferredActions();
  EXPECT_TRUE(ran.empty());

  // Without targets the two kinds do nothing but still count as known.
  core::DeferredConsoleActions bare;
  EXPECT_TRUE(bare.runDeferredAction({1}));
}
