// The level-description keyword table: its size, its gaps, words against
// their ids, and matching through the tokenizer without regard to case.
#include "world/language/keyword_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "platform/system/utf8.h"
#include "tests/world/support/style_text.h"

namespace {

// Ids 0 to 166 make 167 numbers, and three gaps leave 164. Both sets must reach that size, so a
// repeated id or word would show as a smaller count.
TEST(LevelKeywords, HoldsEveryIdOnceExceptTheThreeGaps) {
  std::set<uint32_t> ids;
  std::set<std::string> words;
  for (const auto& entry : world::kLevelKeywords) {
    ids.insert(entry.id);
    std::string word = platform::utf16ToUtf8(entry.word);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF.
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    words.insert(word);
  }
  EXPECT_EQ(ids.size(), 164u);
  EXPECT_EQ(words.size(), 164u) << "no two words differ only in letter case";
  for (uint32_t id = 0; id <= 166; ++id) {
    const bool gap = id == 81 || id == 157 || id == 158;
    EXPECT_EQ(ids.count(id), gap ? 0u : 1u) << id;
  }
  EXPECT_EQ(*ids.rbegin(), 166u);
}

TEST(LevelKeywords, WordsReadAsTheirIdsInAnyLetterCase) {
  struct Case {
    const char* text;
    int32_t id;
  };
  // The samples span the table from 0 to 166 and include the neighbours of the gaps (80 and 82,
  // 156 and 159), where ids counted without the gaps would be off.
  const Case cases[] = {
      {";", 0},
      {"}", 6},
      {"+", 7},
      {"RANDOM", 8},
      {"Vector", 10},
      {"startingzone", 12},
      {"ANKLEBITER", 46},
      {"noCaveat", 72},
      {"type", 80},
      {"STARTSTORY", 82},
      {"length", 97},
      {"MUSIC", 107},
      {"floorheightfield", 129},
      {"culdesac", 136},
      {"wallTopMaterial", 156},
      {"PARENTZONE", 159},
      {"name", 163},
      {"metersz", 166},
  };
  for (const Case& c : cases) {
    world_testing::StyleText text(c.text);
    auto& reader = text.reader();
    ASSERT_TRUE(reader.next()) << c.text;
    EXPECT_EQ(reader.type, core::kTokenKeyword) << c.text;
    EXPECT_EQ(reader.id, c.id) << c.text;
  }
}

TEST(LevelKeywords, QuotedWordsAndUnlistedWordsStayWords) {
  // Unquoted, random reads as keyword 8 in any letter case, so here the quotes alone turn it into
  // a plain word with id -1.
  world_testing::StyleText text("\"random\" winds ==");
  auto& reader = text.reader();
  ASSERT_TRUE(reader.next());
  EXPECT_EQ(reader.type, core::kTokenWord);
  EXPECT_EQ(reader.id, -1);
  ASSERT_TRUE(reader.next());
  EXPECT_EQ(reader.type, core::kTokenWord);
  ASSERT_TRUE(reader.next());
  EXPECT_EQ(reader.type, core::kTokenSymbol) << "a two-character symbol the table does not hold";
}

}  // namespace
