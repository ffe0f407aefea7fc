// Quest sections of a dungeon file: the records and words they keep, what
// their names resolve to, and how their errors are read past.
#include "world/zones/quest_section_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/utf8.h"
#include "tests/world/zones/zone_world.h"

namespace {

using Lines = std::vector<std::string>;
using Words = std::vector<std::string>;
using world_testing::kChestType;
using world_testing::kGolemType;
using world_testing::kSkeletonType;

// quest() does not check its index against the count, so tests that look at a second section
// assert the count first.
class QuestSections : public world_testing::ZoneStatementTest {
 protected:
  const world::QuestSection& quest(uint32_t index) { return *keep().questSections.items[index]; }
};

// Converting to UTF-8 lets the lists be compared with plain literals and printed readably when a
// check fails.
Words words(const std::vector<std::u16string>& list) {
  Words out;
  for (const std::u16string& w : list) out.push_back(platform::utf16ToUtf8(w));
  return out;
}

// Writes each pair as "word=index", so that one comparison covers the word, what its name resolved
// to and the order. An unresolved name shows as "=-1".
Words pairs(const std::vector<world::QuestNamedWord>& list) {
  Words out;
  for (const world::QuestNamedWord& p : list)
    out.push_back(platform::utf16ToUtf8(p.word) + "=" + std::to_string(p.index));
  return out;
}

TEST_F(QuestSections, ASectionKeepsItsBlocksInOrder) {
  // A list keyword followed directly by "}" is an empty list: in "preposition } }" the first brace
  // ends the list and the second the block. The flag words noDescription and noQuest stand among a
  // list's entries and are not stored as words. The inner "quest" block is a part of the section
  // and lands in phrases.
  world::DungeonDefinition& zone = load(
      "quest \"lostTome\" {\n"
      "  instigator = \"kChest\" ;\n"
      "  description { subject { tome = \"annex\" noDescription hoard = \"nowhere\" } verb { find seek }\n"
      "                object { book } preposition { in } }\n"
      "  quest { verb { fetch noQuest } object { relic = \"KGOLEM\" } preposition } }\n"
      "  caveat { verb { beware } object { guard = \"kSkeleton\" } }\n"
      "  description { preposition } }\n"
      "}\n"
      "quest \"second\" { }\n"
      "room \"hall\" house GENERAL { }\n");
  // The unknown zone "nowhere" is accepted without a message, unlike an unknown unit name, which
  // is reported.
  EXPECT_TRUE(errors().empty()) << ::testing::PrintToString(errors());
  ASSERT_EQ(zone.questSections.count, 2u);
  EXPECT_EQ(zone.roomDefinitions.count, 1u);
  const world::QuestSection& q = quest(0);
  EXPECT_EQ(q.name, u"lostTome");
  EXPECT_EQ(q.instigator, kChestType);
  ASSERT_EQ(q.descriptions.size(), 2u);
  const world::QuestDescription& d = q.descriptions[0];
  EXPECT_EQ(d.noDescription, 1);
  // A description's subjects name zones, and "annex" is the second one, hence 1. The objects of
  // phrases and caveats name unit types instead, while a description's objects are plain words.
  EXPECT_EQ(pairs(d.subjects), (Words{"tome=1", "hoard=-1"})) << "zones by index; an unknown one is -1";
  EXPECT_EQ(words(d.verbs), (Words{"find", "seek"}));
  EXPECT_EQ(words(d.objects), Words{"book"});
  EXPECT_EQ(words(d.prepositions), Words{"in"});
  // The second description holds nothing but an empty list, yet it is still kept as a record of
  // its own.
  EXPECT_EQ(q.descriptions[1].noDescription, 0);
  EXPECT_TRUE(q.descriptions[1].prepositions.empty());
  ASSERT_EQ(q.phrases.size(), 1u);
  EXPECT_EQ(q.phrases[0].noQuest, 1);
  EXPECT_EQ(words(q.phrases[0].verbs), Words{"fetch"});
  EXPECT_EQ(pairs(q.phrases[0].objects), Words{"relic=" + std::to_string(kGolemType)});
  ASSERT_EQ(q.caveats.size(), 1u);
  EXPECT_EQ(q.caveats[0].noCaveat, 0);
  EXPECT_EQ(words(q.caveats[0].verbs), Words{"beware"});
  EXPECT_EQ(pairs(q.caveats[0].objects), Words{"guard=" + std::to_string(kSkeletonType)});
  EXPECT_EQ(quest(1).name, u"second");
  // An instigator that is never given stays at -1, the same value an unknown unit leaves.
  EXPECT_EQ(quest(1).instigator, -1);
}

TEST_F(QuestSections, AnUnknownUnitIsReportedAndNamesNoUnitType) {
  load(
      "quest \"q\" {\n"
      "  instigator = \"kDragon\" ;\n"
      "  quest { object { beast = \"kWyrm\" } }\n"
      "  caveat { object { guard = \"kSkeleton\" } }\n"
      "}\n");
  // An unknown unit costs one message and no skipping. The object lists hold no ";", so a reader
  // that skipped to one after "kWyrm" would run over the caveat, which the last check finds
  // intact.
  EXPECT_EQ(errors(), (Lines{"2: invalid unit 'kDragon'", "3: invalid unit 'kWyrm'"}));
  const world::QuestSection& q = quest(0);
  EXPECT_EQ(q.instigator, -1);
  EXPECT_EQ(pairs(q.phrases[0].objects), Words{"beast=-1"});
  EXPECT_EQ(pairs(q.caveats[0].objects), Words{"guard=" + std::to_string(kSkeletonType)}) << "read on after it";
}

TEST_F(QuestSections, ErrorsAreReadPastToTheNextSemicolon) {
  // The errors lists count the tokens left before the ";". After an unknown keyword each one is
  // reported: "reward = 5 ;" gives the section message and then "invalid line" for "=" and for
  // "5". A wrong token inside a known form gives a single message, and the rest is passed over in
  // silence.
  struct Case {
    const char* body;  // inside the section's braces, on line 2
    Lines errors;
  };
  // After an error inside a list the reading goes on at the block's level,
  // so the list's own "}" then closes the block.
  const Case cases[] = {
      {"instigator \"kChest\" ;", {"2: invalid quest instigator"}},
      {"instigator = 5 ; instigator = \"kChest\" ;", {"2: invalid quest instigator"}},
      {"reward = 5 ;", {"2: invalid quest section", "2: invalid line", "2: invalid line"}},
      {"instigator = \"kChest\" extra ;", {"2: invalid line"}},
      {"description { verb { 5 ; object { gem } }", {"2: expected verb"}},
      {"description { subject { tome \"keep\" ; }", {"2: expected '='"}},
      {"description { subject { tome = 5 ; }", {"2: expected dungeon name"}},
      {"description { subject { 5 ; }", {"2: invalid quest description section"}},
      {"description { adverb { } ; }", {"2: invalid quest description section", "2: invalid line", "2: invalid line"}},
      {"description { verb 5 ; }", {"2: invalid quest description section"}},
      {"quest { object { relic \"kGolem\" ; }", {"2: expected '='"}},
      {"quest { object { 5 ; }", {"2: expected object"}},
      {"quest { subject { } ; }", {"2: invalid quest description section", "2: invalid line", "2: invalid line"}},
      {"caveat { preposition { } ; }", {"2: invalid quest description section", "2: invalid line", "2: invalid line"}},
      {"caveat { verb { noQuest ; }", {"2: expected verb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    restart();
    world::DungeonDefinition& zone =
        load(std::string("quest \"q\" {\n") + c.body + "\n}\nroom \"hall\" house GENERAL { }\n");
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(zone.roomDefinitions.count, 1u) << "the section still ends at its brace";
  }
}

TEST_F(QuestSections, ABlockEndedByAnErrorKeepsWhatItRead) {
  // The verb list stores "go" before "5" stops it, and the ";" ends the skipping. The object list
  // is then read by the description, whose own "}" is the one after "gem }", so the following
  // quest block is found at the section's level.
  load("quest \"q\" { description { verb { go 5 ; object { gem } } quest { verb { run } } }\n");
  EXPECT_EQ(errors(), Lines{"1: expected verb"});
  const world::QuestSection& q = quest(0);
  ASSERT_EQ(q.descriptions.size(), 1u);
  EXPECT_EQ(words(q.descriptions[0].verbs), Words{"go"});
  EXPECT_EQ(words(q.descriptions[0].objects), Words{"gem"}) << "the block reads on at its own level";
  ASSERT_EQ(q.phrases.size(), 1u);
  EXPECT_EQ(words(q.phrases[0].verbs), Words{"run"});
}

TEST_F(QuestSections, ASectionWithoutANameOrBraceWaitsForASemicolon) {
  // In the first section "{" stands where the name should be and takes the name message, then
  // "instigator", "=" and "kChest" are reported one by one up to the ";". The "}" after it closes
  // the section without a message. In the second section the word "instigator" stands in place of
  // the brace, and the ";" right after it ends the wait.
  world::DungeonDefinition& zone = load("quest { instigator = \"kChest\" ; }\nquest \"b\" instigator ; }\n");
  EXPECT_EQ(errors(), (Lines{"1: invalid quest name", "1: invalid line", "1: invalid line", "1: invalid line",
                             "2: expected '{'"}));
  ASSERT_EQ(zone.questSections.count, 2u) << "each section joins the zone before it is read";
  EXPECT_EQ(quest(0).name, u"");
  // The instigator statement was passed over while waiting for the ";", so the value was never
  // set.
  EXPECT_EQ(quest(0).instigator, -1);
  EXPECT_EQ(quest(1).name, u"b");
}

TEST_F(QuestSections, AReReadKeepsEachSectionOnce) {
  const std::string text = "quest \"q\" { instigator = \"kChest\" ; }\nroom \"hall\" house GENERAL { }\n";
  world::DungeonDefinition& zone = load(text);
  // Clearing loaded makes the same zone be read a second time. The second read has to replace what
  // the first one kept: sections that were merely appended would give a count of 2.
  zone.loaded = 0;
  EXPECT_TRUE(world::loadDungeonFile(zone));
  EXPECT_EQ(zone.questSections.count, 1u);
}

TEST_F(QuestSections, TheEndOfTheFileInsideASectionEndsItAndTheFileLoads) {
  // The cuts fall at each depth of nesting: before the name, in the section, in a block and inside
  // a list, both after an "=" and after a word. Every level has to notice the end of the file by
  // itself.
  expectCutFilesLoad({"quest", "quest \"q\" {", "quest \"q\" { instigator =", "quest \"q\" { description {",
                      "quest \"q\" { quest { object { relic =", "quest \"q\" { caveat { verb { run"});
}

}  // namespace
