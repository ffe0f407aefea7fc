// Room-style statements read from text: the code and kind each statement
// stores, the error lines of refused values, resynchronisation at ";", and
// evaluation of what was parsed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/sound_set_registry.h"
#include "tests/world/support/describe_value.h"
#include "tests/world/support/error_sink.h"
#include "tests/world/support/style_text.h"
#include "tests/world/support/terrain_channel.h"

using world_testing::describe;
using world_testing::ErrorSink;
using world_testing::StyleText;

namespace {

// Builds the lines an ErrorSink should hold when each of the texts is reported for the same source
// line, so onLine(2, {"x"}) gives "style.txt(2): error - x". The order and the repeats of texts
// are kept, and an empty list gives an empty result, which makes the comparison a check that
// nothing was reported.
std::vector<std::string> onLine(int line, const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts) out.push_back("style.txt(" + std::to_string(line) + "): error - " + t);
  return out;
}

// One row of the tables: a source text and everything its parsing should leave behind. Rows are
// independent of each other, since the test gives each one its own block and error sink.
struct Statement {
  const char* text;
  // Compared only when a value was made, so in rows that store "(none)" this number has no effect.
  uint32_t code;
  const char* stored;  // as written by describe(); "(none)" when no value was made
  // Error texts without the file and line prefix, in the order reported. A text that stands
  // several times must be reported that many times.
  std::vector<std::string> errors;
};

// The tables below copy this string while they are being initialised, so it has to stay defined
// above them in this file.
const std::string kInvalid = "invalid line";

// Percentages are the least obvious part. For a ( 0.5 ) , b , c the shares 0.4286, 0.2857 and
// 0.2857 equal 0.5, 1/3 and 1/3 divided by their sum of 7/6. Two vectors at 0.3 each keep 0.3,
// while two words at 0.25 each become 0.5. Bounds are repaired in steps: in range ( -2.0 , 0.5 )
// for wallSlope, -2.0 is replaced by the upper limit 1, then 0.5 is smaller than 1 and is raised
// to it, giving "range 1 1" and two errors. A lone value outside its limits becomes 0 instead.
const Statement kStatements[] = {
    // counts: integers only, without sign; a range keeps float bounds; no lists
    {"panelsX = -4 ;", 13, "int 4", {}},
    {"panelsX = 3.5 ;", 13, "unset", {kInvalid}},
    {"panelsZ = range ( 2 , 5 ) ;", 12, "range 2 5", {}},
    {"stories = random ( 2 , 3 ) ;", 80, "unset", {kInvalid, kInvalid, kInvalid, kInvalid, kInvalid, kInvalid}},
    // sizes lose their sign, signed values keep it
    {"wallThickness = -0.3 ;", 10, "float 0.3", {}},
    {"stairtrend = -0.3 ;", 8, "float -0.3", {}},
    {"ceilingSpanAngle = range ( -1 , 2.5 ) ;", 3, "range -1 2.5", {}},
    {"panelwidth = random ( 1 ( 0 ) , 2 ) ;",
     19,
     "list float 1@0.5 float 2@0.5",
     {"percentage 0 outside valid range (0, 1]"}},
    {"archheight = range ( 3 , 2 ) ;", 24, "range 3 3", {"second range value larger than first"}},
    // fractions and slopes
    {"clutter = 1.5 ;", 64, "float 0", {"expected value in range [0,1]"}},
    {"wallCoarseness = 0.25 ;", 44, "float 0.25", {}},
    {"wallSlope = range ( -2.0 , 0.5 ) ;",
     11,
     "range 1 1",
     {"value -2.0 is outside valid range [-1.000,  1.000]", "second range value larger than first"}},
    {"wallSlope = random ( 0.5 , -3 ) ;",
     11,
     "list float 0.5@0.5 float 1@0.5",
     {"value -3 is outside valid range [-1.000,  1.000]"}},
    {"tidiness = range ( -2.0 , 0.5 ) ;", 65, "range -2 0.5", {}},
    // texts, flags, and words that are text alone but flags in a list
    {"floormaterial = \"stone floor\" ;", 35, "string stone floor", {}},
    {"wallTopmaterial = random ( a , b ) ;", 36, "list string a@0.5 string b@0.5", {}},
    {"floormaterial = random ( a ( 0.5 ) , b , c ) ;", 35, "list string a@0.4286 string b@0.2857 string c@0.2857", {}},
    {"quality = hewn ;", 62, "string hewn", {}},
    {"quality = random ( hewn , dressed ) ;", 62, "list int 2@0.5 int 4@0.5", {}},
    {"ceilingstyle = CrossBarrel ;", 2, "int 128", {}},
    {"portalStyle = random ( flat ( 0.25 ) , ogive ( 0.25 ) ) ;", 1, "list int 2@0.5 int 32@0.5", {}},
    {"columnLayout = tworows ;", 30, "int 4", {}},
    {"sky = 12 ;", 4, "unset", {kInvalid}},
    // vectors
    {"fogcolor = vector ( 0.1 , 0.2 , 0.3 ) ;", 26, "vector 0.1 0.2 0.3 0", {}},
    {"playerStart = range ( vector ( 0 , 0 , 0 ) , vector ( 1 , 2 , 3 , 4 ) ) ;", 74, "vrange 0 0 0 0 1 2 3 4", {}},
    {"fogcolor = random ( vector ( 1 , 0 , 0 ) ( 0.3 ) , vector ( 0 , 1 , 0 ) ( 0.3 ) ) ;",
     26,
     "list vector 1 0 0 0@0.3 vector 0 1 0 0@0.3",
     {}},
    {"roomcolor = random ( vector ( 1 ) , vector ( 2 ) ) ;", 28, "list vector 1 0 0 0@0.5 vector 2 0 0 0@0.5", {}},
    {"roomcolor = random ( vector ( 1 ) ( 0.7 ) , vector ( 2 ) ( 0.6 ) ) ;",
     28,
     "list vector 1 0 0 0@0.7 vector 2 0 0 0@0.6",
     {"percentages add up to more than 1"}},
    {"globalAmbient = vector ( 1 , 2 , 3 , 4 , 5 ) ;", 71, "unset", {"invalid vector declaration", kInvalid}},
    {"skyAmbient = range ( 1 , 2 ) ;", 72, "unset", {"expected 'vector'", kInvalid, kInvalid, kInvalid}},
    {"fogcolor = 0.5 ;", 26, "unset", {kInvalid}},
    // keywords without a statement
    {"winding = 0.5 ;", 0, "float 0.5", {"expected statement: 0.5"}},
    {"culdesac = 3 ;", 0, "int 3", {"expected statement: 3"}},
    {"width = 2 ;", 0, "unset", {"expected statement: 2", kInvalid}},
    {"room = \"x\" ;", 0, "unset", {"expected statement: x", kInvalid}},
    // form errors and resynchronisation
    {"wallThickness 0.3 ;", 0, "(none)", {kInvalid}},
    {"wallThickness = 0.3 0.4 ;", 10, "float 0.3", {kInvalid}},
    {"wallThickness = .5 ;", 10, "unset", {kInvalid, kInvalid}},  // "." is a symbol, then 5
    {"floormaterial = random ( a , b 7 ) ;", 35, "list string a@1 string b@1", {kInvalid, kInvalid}},
    // the file ends inside a statement: nothing reported
    {"panelsX = range ( 2 ,", 13, "unset", {}},
    {"panelsX =", 0, "(none)", {}},
};

// Every statement keyword once, with a value its form takes: the code it
// stores under and the kind and value stored. "name *" is any sound set.
const Statement kEveryKeyword[] = {
    {"startStory = cellar ;", 59, "string cellar", {}},
    {"area = rAskoDungeon ;", 60, "string rAskoDungeon", {}},
    {"wear = old ;", 61, "int 8", {}},
    {"quality = hewn ;", 62, "string hewn", {}},
    {"alignment = evil ;", 63, "string evil", {}},
    {"wallThickness = 0.5 ;", 10, "float 0.5", {}},
    {"panelsX = 4 ;", 13, "int 4", {}},
    {"panelsZ = 3 ;", 12, "int 3", {}},
    {"stories = 2 ;", 80, "int 2", {}},
    {"stairtrend = -0.25 ;", 8, "float -0.25", {}},
    {"roomHeightOffset = -1.5 ;", 9, "float -1.5", {}},
    {"wallstyle = ogive ;", 1, "int 32", {}},
    {"portalStyle = flat ;", 1, "int 2", {}},
    {"ceilingstyle = Barrel ;", 2, "int 64", {}},
    {"ceilingSpanAngle = -0.5 ;", 3, "float -0.5", {}},
    {"sky = night ;", 4, "int 4", {}},
    {"globalAmbient = vector ( 0.1 , 0.2 , 0.3 ) ;", 71, "vector 0.1 0.2 0.3 0", {}},
    {"skyAmbient = vector ( 1 , 2 , 3 , 4 ) ;", 72, "vector 1 2 3 4", {}},
    {"music = \"Halls\" ;", 73, "name *", {}},
    {"floorstyle = heightmap ;", 5, "int 16", {}},
    {"panelwidth = 2.5 ;", 19, "float 2.5", {}},
    {"panelheight = -3 ;", 20, "float 3", {}},
    {"floortilesperpanel = 4 ;", 21, "int 4", {}},
    {"archdepth = 0.4 ;", 22, "float 0.4", {}},
    {"archwidth = 1.2 ;", 23, "float 1.2", {}},
    {"archheight = 2.1 ;", 24, "float 2.1", {}},
    {"archBaseHeight = 0.3 ;", 25, "float 0.3", {}},
    {"fogcolor = vector ( 0.5 , 0.5 , 0.5 ) ;", 26, "vector 0.5 0.5 0.5 0", {}},
    {"fogmultiplier = 1.5 ;", 27, "float 1.5", {}},
    {"roomcolor = vector ( 1 , 0 , 0 ) ;", 28, "vector 1 0 0 0", {}},
    {"columnRadius = 0.35 ;", 29, "float 0.35", {}},
    {"columnLayout = ring ;", 30, "int 8", {}},
    {"columnStyle = octagon ;", 31, "int 8", {}},
    {"columnCapitalStyle = ionic ;", 32, "int 16", {}},
    {"columnBaseStyle = round ;", 33, "int 8", {}},
    {"wallmaterial = brick ;", 37, "string brick", {}},
    {"wallCapMaterial = slate ;", 38, "string slate", {}},
    {"ceilingmaterial = plaster ;", 34, "string plaster", {}},
    {"floormaterial = flags ;", 35, "string flags", {}},
    {"ornamentmaterial = gilt ;", 39, "string gilt", {}},
    {"floorHeightField = dunes ;", 40, "string dunes", {}},
    {"ceilingHeightField = cave ;", 41, "string cave", {}},
    {"wallTopmaterial = moss ;", 36, "string moss", {}},
    {"floorCoarseness = 0.2 ;", 42, "float 0.2", {}},
    {"wallCoarseness = 0.3 ;", 44, "float 0.3", {}},
    {"columnCoarseness = 0.4 ;", 45, "float 0.4", {}},
    {"ceilingCoarseness = 1.5 ;", 43, "float 1.5", {}},
    {"clutter = 0.6 ;", 64, "float 0.6", {}},
    {"tidiness = 0.7 ;", 65, "float 0.7", {}},
    {"noRandomDrops = 1 ;", 66, "int 1", {}},
    {"noRandomObstructions = 2 ;", 67, "int 2", {}},
    {"physicalDoor = 1.0 ;", 55, "float 1", {}},
    {"entryText = \"Cold air\" ;", 48, "string Cold air", {}},
    {"floorWear = worn ;", 7, "int 16", {}},
    {"wallSlope = -0.5 ;", 11, "float 0", {"expected value in range [0,1]"}},
    {"entryAlignment = left ;", 15, "int 2", {}},
    {"entryDoor = 2 ;", 16, "int 2", {}},
    {"orientation = perpendicular ;", 17, "int 4", {}},
    {"shape = hexagon ;", 18, "int 2", {}},
    {"playerStart = vector ( 1 , 0 , 2 ) ;", 74, "vector 1 0 2 0", {}},
    {"playerStartAngle = vector ( 0 , 90 , 0 ) ;", 75, "vector 0 90 0 0", {}},
    {"crenellation = none ;", 70, "int 2", {}},
    {"quad = 1 ;", 76, "float 1", {}},
    {"panelWidthTess = 4 ;", 77, "int 4", {}},
    {"panelHeightTess = 5 ;", 78, "int 5", {}},
    {"buildOutside = 1 ;", 79, "int 1", {}},
    // without a code: reported, read into a value of code 0 or not at all
    {"winding = 0.5 ;", 0, "float 0.5", {"expected statement: 0.5"}},
    {"culdesac = 3 ;", 0, "int 3", {"expected statement: 3"}},
    {"width = 2 ;", 0, "unset", {"expected statement: 2", kInvalid}},
    {"depth = 2 ;", 0, "unset", {"expected statement: 2", kInvalid}},
    {"thickness = 2 ;", 0, "unset", {"expected statement: 2", kInvalid}},
    {"profile = 2 ;", 0, "unset", {"expected statement: 2", kInvalid}},
    {"bevel = 2 ;", 0, "unset", {"expected statement: 2", kInvalid}},
    {"material = 2 ;", 0, "unset", {"expected statement: 2", kInvalid}},
    {"length = 2 ;", 0, "unset", {"expected statement: 2", kInvalid}},
};

// Runs both tables through the same checks. A refused value is not a failed parse here: the result
// stays true for every row, and the refusal shows in the stored value and in the error lines.
TEST(RoomStyle, EachStatementStoresItsCodeKindAndValue) {
  std::vector<Statement> all(std::begin(kStatements), std::end(kStatements));
  all.insert(all.end(), std::begin(kEveryKeyword), std::end(kEveryKeyword));
  for (const Statement& s : all) {
    SCOPED_TRACE(s.text);
    // Made anew for each row, before the parse, so that the comparison at the end of the loop
    // concerns this row's errors alone.
    ErrorSink sink;
    world::StyleBlock block;
    StyleText text(s.text);
    EXPECT_TRUE(text.parseInto(block));
    // A fatal check, because the next line looks at the first item only. When it fails the whole
    // test function returns and the remaining rows are not run; the EXPECT checks below let the
    // loop go on.
    ASSERT_LE(block.params.count, 1u);
    // Null stands for "the statement made no value", which describe() is expected to write as
    // "(none)". An "unset" value is different: it exists and has its code, but nothing readable
    // was stored in it.
    const world::ParamValue* value = block.params.count ? block.params.items[0] : nullptr;
    if (value) {
      EXPECT_EQ(value->code, s.code);
    }
    if (std::string(s.stored) == "name *") {
      // The part after "name " is not fixed by the table, so only the start is compared. With a
      // start position of 0, rfind can match nowhere but at the beginning of the text.
      EXPECT_EQ(describe(value).rfind("name ", 0), 0u) << describe(value);
    } else {
      EXPECT_EQ(describe(value), s.stored);
    }
    EXPECT_EQ(sink.lines(), onLine(1, s.errors));
  }
}

// One written percentage is enough to mark a list: a has 0.5 and b has none, yet the first list is
// marked. The mark cannot be read back from the shares, since a list with no percentages also ends
// up with a share for each choice.
TEST(RoomStyle, PercentagesMarkTheList) {
  world::StyleBlock block;
  StyleText text("floormaterial = random ( a ( 0.5 ) , b ) ; wallmaterial = random ( a , b ) ;");
  ASSERT_TRUE(text.parseInto(block));
  ASSERT_EQ(block.params.count, 2u);
  EXPECT_EQ(block.params.items[0]->explicitPercent, 1);
  EXPECT_EQ(block.params.items[1]->explicitPercent, 0);
}

TEST(RoomStyle, AStatementWithoutItsSemicolonSwallowsTheNextOne) {
  ErrorSink sink;
  world::StyleBlock block;
  StyleText text("panelsX = 4\npanelsZ = 3 ;\nstories = 2 ;");
  ASSERT_TRUE(text.parseInto(block));
  ASSERT_EQ(block.params.count, 2u);
  EXPECT_EQ(describe(block.params.items[0]), "int 4");
  // Code 80 is stories. The value for panelsZ, which would have code 12, was never made.
  EXPECT_EQ(block.params.items[1]->code, 80u);
  EXPECT_EQ(sink.lines(), onLine(2, {kInvalid, kInvalid, kInvalid}));
}

// The error here falls on the ";" itself. If that token were used up by the refusal, the search
// for the end of the statement would run on and swallow the following good statement.
TEST(RoomStyle, ARefusedSemicolonStillEndsItsStatement) {
  ErrorSink sink;
  world::StyleBlock block;
  // Three statements break off at different points: after "=", before "=", and inside a list. Each
  // is followed by a good statement on the next line, which shows that the damage stays within the
  // broken one.
  StyleText text(
      "panelsX = ;\npanelsZ = 3 ;\nwallThickness ;\nstories = 2 ;\nfloormaterial = random ( a , ;\nquad = 1 ;");
  ASSERT_TRUE(text.parseInto(block));
  // Code and value are joined into one text each, so that a single comparison covers the number of
  // values, their order and their contents.
  std::vector<std::string> stored;
  for (uint32_t k = 0; k < block.params.count; ++k) {
    stored.push_back(std::to_string(block.params.items[k]->code) + " " + describe(block.params.items[k]));
  }
  // Nothing is listed for wallThickness, because no value is made for a statement that lacks its
  // "=". panelsX got past "=" and so leaves an unset value. The broken list keeps the choice
  // already read, with a share of 1.
  EXPECT_EQ(stored, (std::vector<std::string>{"13 unset", "12 int 3", "80 int 2", "35 list string a@1", "76 float 1"}));
  std::vector<std::string> expected = onLine(1, {kInvalid});
  for (int line : {3, 5}) expected.push_back(onLine(line, {kInvalid})[0]);
  EXPECT_EQ(sink.lines(), expected);
}

TEST(RoomStyle, TokensUpToTheLineBufferAreWholeAndLongerOnesAreRefused) {
  // A long text is kept whole.
  {
    ErrorSink sink;
    world::StyleBlock block;
    // The whole source line comes to 1016 characters: 13 up to and including the opening quote,
    // the 1000 letters, and 3 for the closing quote, the space and the ";". That stays below the
    // limit of 1023, so a longer text here would change what is tested.
    const std::string words(1000, 'w');
    StyleText text("entryText = \"" + words + "\" ;");
    ASSERT_TRUE(text.parseInto(block));
    ASSERT_EQ(block.params.count, 1u);
    EXPECT_EQ(describe(block.params.items[0]), "string " + words);
    EXPECT_TRUE(sink.lines().empty());
  }
  // Longer than a line: the physical line goes on as the next one, the
  // token is refused where it starts and the next statement reads.
  for (const std::string& value : {"\"" + std::string(1100, 'q') + " and more\"", std::string(1500, 'z')}) {
    // The same outcome is expected for a quoted text with spaces and for a bare word, both well
    // over the limit.
    ErrorSink sink;
    world::StyleBlock block;
    StyleText text("entryText = " + value + " ;\nwallThickness = 0.3 ;");
    ASSERT_TRUE(text.parseInto(block));
    ASSERT_EQ(block.params.count, 2u);
    // The statement had its "=", so its value exists, but the refused token left nothing in it.
    EXPECT_EQ(describe(block.params.items[0]), "unset");
    EXPECT_EQ(block.params.items[1]->code, 10u);
    EXPECT_EQ(describe(block.params.items[1]), "float 0.3");
    std::vector<std::string> expected = onLine(1, {"token longer than 1023 characters"});
    expected.push_back(onLine(2, {kInvalid})[0]);
    EXPECT_EQ(sink.lines(), expected);
  }
}

// A music value holds a number from the sound set registry instead of the text, so the test looks
// the numbers up again to see which sets they stand for.
TEST(RoomStyle, MusicNamesBecomeSoundSets) {
  world::StyleBlock block;
  StyleText text("music = \"DeepHalls\" ; music = random ( deephalls , \"Windy Pass\" ) ;");
  ASSERT_TRUE(text.parseInto(block));
  ASSERT_EQ(block.params.count, 2u);
  const world::ParamValue& single = *block.params.items[0];
  // Fatal, because the name field is read below and has meaning only for a value of this kind.
  ASSERT_EQ(single.kind, world::kParamName);
  EXPECT_EQ(single.code, 73u);
  const audio::SoundSetEntry* entry = audio::gSoundSetRegistry().soundSetEntry(single.name);
  ASSERT_NE(entry, nullptr);
  // The second statement has already been read with the spelling deephalls, and the entry still
  // has the spelling that came first.
  EXPECT_EQ(entry->name, u"DeepHalls");

  const world::ParamValue& list = *block.params.items[1];
  // Fatal, since both choices are indexed below.
  ASSERT_EQ(list.choices.count, 2u);
  EXPECT_EQ(list.choices.items[0]->kind, world::kParamName);
  EXPECT_EQ(list.choices.items[0]->name, single.name) << "names match without regard to case";
  const audio::SoundSetEntry* windy = audio::gSoundSetRegistry().soundSetEntry(list.choices.items[1]->name);
  ASSERT_NE(windy, nullptr);
  EXPECT_EQ(windy->name, u"Windy Pass");
}

// Draws come from the terrain channel, so the test sets or saves the channel's state around each
// evaluation and can then tell how many draws were made and what they gave.
TEST(RoomStyle, ParsedValuesEvaluateOnTheTerrainChannel) {
  world::StyleBlock block;
  StyleText text(
      "floormaterial = random ( flags , cobbles ) ;\n"
      "panelsX = range ( 2 , 5 ) ;\n"
      "wallstyle = random ( lintel ) ;\n"
      "fogcolor = range ( vector ( 0 , 0 , 0 , 0 ) , vector ( 1 , 2 , 3 , 4 ) ) ;");
  ASSERT_TRUE(text.parseInto(block));
  world::ParamValue* material = block.findStyleParam(35);
  world::ParamValue* panels = block.findStyleParam(13);
  world::ParamValue* style = block.findStyleParam(1);
  world::ParamValue* fog = block.findStyleParam(26);
  ASSERT_TRUE(material && panels && style && fog);

  // A fixed starting state makes the evaluations repeatable and is the reference point for the
  // count of draws after the loop.
  world_testing::setTerrainState(99);
  std::string previous;
  for (int k = 0; k < 20; ++k) {
    const std::string next = platform::utf16ToUtf8(material->paramString());
    EXPECT_NE(next, previous) << "a list without percentages never repeats";
    previous = next;
  }
  // At least one draw for each of the 20 evaluations. The bound is a lower one, so an evaluation
  // may draw more than once.
  EXPECT_GE(world_testing::terrainDrawsSince(99), 20);

  const uint32_t before = world_testing::terrainState();
  EXPECT_EQ(style->paramInt(), 4);
  EXPECT_EQ(world_testing::terrainState(), before) << "one choice, no draw";

  for (int k = 0; k < 200; ++k) {
    // The upper bound is not reached when a range is read as an integer: range ( 2 , 5 ) gives 2,
    // 3 or 4.
    const int32_t n = panels->paramInt();
    EXPECT_TRUE(n >= 2 && n <= 4) << n;
  }
  // Saved right before the evaluation, so that the draw it makes can be worked out again
  // afterwards from the same state.
  const uint32_t at = world_testing::terrainState();
  float out[4];
  fog->paramVector(out);
  // The draw counts down from the high bound: a draw of 0.25 gives t = 0.75 and a fourth component
  // of 0 + 4 * 0.75 = 3. It must be the first draw after the saved state, so any draw made earlier
  // in paramVector would break the match.
  const float t = 1.0f - world_testing::terrainDrawsFrom(at, 1)[0];
  EXPECT_FLOAT_EQ(out[3], 4 * t);
}

}  // namespace
