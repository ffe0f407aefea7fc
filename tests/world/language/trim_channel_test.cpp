// Trim and channel blocks read from text: the codes by placement and
// attribute, the values each attribute takes, and where the block parsers
// give up.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "tests/world/support/describe_value.h"
#include "tests/world/support/error_sink.h"
#include "tests/world/support/style_text.h"

using world_testing::describe;
using world_testing::ErrorSink;
using world_testing::StyleText;

namespace {

// "code value" for each value of params, in file order.
std::vector<std::string> stored(const world::StyleBlock& block) {
  // Also used after a block parser has given up, to show what was already stored by then.
  std::vector<std::string> out;
  for (uint32_t k = 0; k < block.params.count; ++k) {
    out.push_back(std::to_string(block.params.items[k]->code) + " " + describe(block.params.items[k]));
  }
  return out;
}

// Every block compared through this helper is written on a single line, so the line number is
// fixed at 1. A case with a line break in its text would need another number.
std::vector<std::string> onLine1(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts) out.push_back("style.txt(1): error - " + t);
  return out;
}

// One source text with the outcome of reading it. Unlike a plain statement, a block can make the
// whole parse fail, so the result is part of the row.
struct Block {
  const char* text;
  bool result;
  // Expected even when the result is false: values stored before the parser gave up stay in the
  // block.
  std::vector<std::string> stored;
  std::vector<std::string> errors;
};

TEST(TrimBlock, CodesFollowPlacementAndAttribute) {
  // The codes fit 81 + 6 * placement + attribute, with width 0, depth 1, thickness 2, bevel 3,
  // material 4 and profile 5. For vault, placement 5, the profile gets 81 + 30 + 5 = 116; for
  // flooredge, placement 7, it gets 81 + 42 + 5 = 128. The value is stored before its "=" is
  // checked, so { width 0.2 ; } leaves "81 unset" behind.
  const Block cases[] = {
      {"trim walltop { width = 0.2 ; }", true, {"81 float 0.2"}, {}},
      {"trim flooredge { profile = round ; }", true, {"128 int 8"}, {}},
      {"trim wallbase { depth = -0.5 ; thickness = range ( 0.1 , 0.2 ) ; }",
       true,
       {"88 float -0.5", "89 range 0.1 0.2"},
       {}},
      {"trim archvertical { material = \"arch.tex\" ; bevel = random ( 0.1 , 2.0 ) ; }",
       true,
       {"97 string arch.tex", "96 list float 0.1@0.5 float 1@0.5"},
       {"value 2.0 is outside valid range [-1.000,  1.000]"}},
      {"trim vault { profile = random ( slope , gable ) ; material = random ( a , b ) ; }",
       true,
       {"116 list int 4@0.5 int 64@0.5", "115 list string a@0.5 string b@0.5"},
       {}},
      {"trim Unknownplace { width = 0.1 ; }", true, {"81 float 0.1"}, {}},  // counts as walltop
      {"trim walltop { width = 0.2 0.3 ; depth = 0.1 ; }", true, {"81 float 0.2", "82 float 0.1"}, {"invalid line"}},
      {"trim walltop { width = 0.2 ;", true, {"81 float 0.2"}, {}},  // the file ends
      // where the block gives up
      {"trim { width = 0.2 ; }", false, {}, {"invalid trim style"}},
      {"trim walltop width = 0.2 ;", false, {}, {"expected '{'"}},
      {"trim walltop { length = 1 ; }", false, {}, {"invalid trim parameter"}},
      {"trim walltop { ; }", false, {}, {"invalid trim parameter"}},
      {"trim walltop { width 0.2 ; }", false, {"81 unset"}, {"invalid trim parameter"}},
      {"trim walltop { width = thick ; }", false, {"81 unset"}, {"invalid trim parameter"}},
      {"trim walltop { profile = 3 ; } panelsX = 2 ;", false, {"86 unset"}, {"invalid trim parameter"}},
  };
  for (const Block& c : cases) {
    SCOPED_TRACE(c.text);
    ErrorSink sink;
    world::StyleBlock block;
    StyleText text(c.text);
    // False means that reading stopped for good: in the last row the panelsX statement after the
    // block is not stored either.
    EXPECT_EQ(text.parseInto(block), c.result);
    EXPECT_EQ(stored(block), c.stored);
    EXPECT_EQ(sink.lines(), onLine1(c.errors));
  }
}

// The channel codes run from 129 to 136, right after the highest trim code above. Both channel
// blocks add to the same list.
TEST(ChannelBlock, EachAttributeStoresItsCodeAndValue) {
  ErrorSink sink;
  world::StyleBlock block;
  StyleText text(
      "channel { sidewallmaterial = \"side.tex\" ; endcapmaterial = cap ; floormaterial = random ( c , d ) ;\n"
      "waterstyle = none ; widthpercent = 0.33 ; alignment = left ; style = farend ; depth = 0.4 ; }\n"
      "channel { style = random ( nearend , endtoend ) ; widthpercent = range ( 0.2 , 0.3 ) ; }");
  ASSERT_TRUE(text.parseInto(block));
  // File order, with repeats kept: style and widthpercent of the second channel stand as further
  // values 135 and 133 and do not replace the earlier ones.
  EXPECT_EQ(stored(block),
            (std::vector<std::string>{"129 string side.tex", "130 string cap", "131 list string c@0.5 string d@0.5",
                                      "132 int 1", "133 float 0.33", "134 int 2", "135 int 4", "136 float 0.4",
                                      "135 list int 2@0.5 int 1@0.5", "133 range 0.2 0.3"}));
  EXPECT_TRUE(sink.lines().empty());
}

TEST(ChannelBlock, RefusedValuesAndWhereTheBlockGivesUp) {
  // Channels give up under other conditions than trims. A missing "{" or "=" is reported and
  // reading goes on with a true result, where a trim returns false. An unknown attribute returns
  // false without any error line. The text of the last error also depends on the attribute: style
  // and depth report a trim parameter, floormaterial and waterstyle a channel parameter.
  const Block cases[] = {
      {"channel { widthpercent = 1.5 ; }", true, {"133 float 0"}, {"expected value in range [0,1]"}},
      {"channel { widthpercent = random ( 0.5 , -2 ) ; }",
       true,
       {"133 list float 0.5@0.5 float 1@0.5"},
       {"value -2 is outside valid range [-1.000,  1.000]"}},
      {"channel { waterstyle 3 ; depth = 0.5 ; }", true, {"132 unset", "136 float 0.5"}, {"invalid line"}},
      {"channel waterstyle = none ; }", true, {}, {"invalid line", "invalid line", "invalid line"}},
      {"channel { bogus = 1 ; }", false, {}, {}},
      {"channel { style = 3 ; }", false, {"135 unset"}, {"invalid trim parameter"}},
      {"channel { depth = left ; }", false, {"136 unset"}, {"invalid trim parameter"}},
      {"channel { floormaterial = 3 ; }", false, {"131 unset"}, {"invalid channel parameter"}},
      {"channel { waterstyle = range ( 1 , 2 ) ; }", false, {"132 unset"}, {"invalid channel parameter"}},
  };
  for (const Block& c : cases) {
    SCOPED_TRACE(c.text);
    ErrorSink sink;
    world::StyleBlock block;
    StyleText text(c.text);
    EXPECT_EQ(text.parseInto(block), c.result);
    EXPECT_EQ(stored(block), c.stored);
    EXPECT_EQ(sink.lines(), onLine1(c.errors));
  }
}

// Both bounds change in turn. The low bound -1 is under the limit 0 and is replaced by the upper
// limit, FLT_MAX; the high bound 2 is then smaller than the low one and is raised to FLT_MAX as
// well.
TEST(ChannelBlock, ADepthBelowItsRangeBecomesTheUpperBound) {
  ErrorSink sink;
  world::StyleBlock block;
  StyleText text("channel { depth = range ( -1 , 2 ) ; }");
  ASSERT_TRUE(text.parseInto(block));
  ASSERT_EQ(block.params.count, 1u);
  const world::ParamValue& depth = *block.params.items[0];
  // Fatal, because the two numbers below are the low and high bounds only in a value of this kind.
  ASSERT_EQ(depth.kind, world::kParamRange);
  EXPECT_EQ(depth.value.v[0], FLT_MAX);
  EXPECT_EQ(depth.value.v[1], FLT_MAX) << "the high bound is raised to the replaced low one";
  const auto lines = sink.lines();
  ASSERT_EQ(lines.size(), 2u);
  // Only the beginning is compared, since FLT_MAX written out in full has 39 digits before the
  // point.
  EXPECT_EQ(lines[0].rfind("style.txt(1): error - value -1 is outside valid range [ 0.000, 3402823466", 0), 0u)
      << lines[0];
  EXPECT_EQ(lines[1], "style.txt(1): error - second range value larger than first");
}

}  // namespace
