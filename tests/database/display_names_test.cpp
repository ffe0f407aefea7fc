// Display texts of the enumerations with their fallbacks and error lines,
// the speed delays, the unit-kind trait records and the talent and mastery
// tooltips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/display_names.h"
#include "database/talent_tooltips.h"
#include "tests/database/database_fixture.h"

namespace {

using database_testing::text;

class DisplayNames : public database_testing::DatabaseTest {};

TEST_F(DisplayNames, EachTableGivesItsTextOrItsFallbackWithOrWithoutTheLine) {
  struct Row {
    const char16_t* (*name)(int32_t);
    int32_t value;
    std::string text;
    bool line;
  };
  // The flag says whether an error line is due, because a fallback text alone does not imply one:
  // unitKindName answers -1 silently with "ERROR" but logs a line for 30. Some functions test bits
  // in a fixed order. For wearName 0x140 is cut to its low 8 bits, 0x40, and gives "New", while
  // 0x100 is cut to 0 and gives the fallback.
  const Row rows[] = {
      {database::wearName, 0x3, "Everyday", false},  // the lowest bit wins
      {database::wearName, 0x140, "New", false},     // only the low 8 bits count
      {database::wearName, 0x20, "Everyday", false},
      {database::wearName, 0, "UNKNOWN", true},
      {database::wearName, 0x100, "UNKNOWN", true},
      {database::roomTypeName, 30, "RAMP", false},
      {database::roomTypeName, 17, "CORRIDOR LOOP STRAIGHT OR up", false},
      {database::roomTypeName, 31, "ERROR", true},
      {database::statName, 0, "'UNUSED' ERROR", false},
      {database::statName, 2, "Level", false},
      {database::statName, 4, "ERROR", true},  // a stat kind without a text
      {database::statName, 45, "ERROR", true},
      {database::statName, 88, "BARRIER", false},
      {database::damageTypeName, 17, "All", false},
      {database::damageTypeName, 5, "??", true},
      {database::sortTypeName, 70, "Ring", false},
      {database::sortTypeName, 71, "UNKNOWN", true},
      {database::unitKindName, -1, "ERROR", false},
      {database::unitKindName, 35, "Player", false},
      {database::unitKindName, 30, "UNKNOWN", true},
      {database::unitKindName, 58, "UNKNOWN", true},
      {database::speedName, 5, "Very Fast", false},
      {database::speedName, 6, "Error", true},
      {database::movementModeName, 4, "Floating", false},
      {database::movementModeName, 9, "<error>", false},
      {database::aiStateName, 1, "Idle ", false},
      {database::aiStateName, 12, "<Error!>", false},
      {database::aiStateName, 28, "<Error!>", false},
      {database::roomPurposeName, 17, "VILLAGE", false},
      {database::roomPurposeName, 0, "ERROR", true},
      {database::floorStyleName, 0x6, "FLAT", false},
      {database::floorStyleName, 0x1, "UNDEFINED", true},
      {database::openingStyleName, 0xC, "Bevel", false},  // 0x8 is tested before 0x4
      {database::openingStyleName, 0x12, "Flat", false},
      {database::ceilingStyleName, 0x100040, "TILED", false},
      {database::ceilingStyleName, 0x1800, "CROSSOGIVE", false},
      {database::ceilingStyleName, 0x200, "UNDEFINED", true},
      {database::effectTriggerName, -1, "Error  ", false},
      {database::effectTriggerName, 10, "Cross  ", false},
      {database::effectTriggerName, 11, "ERROR", true},
  };
  for (const Row& row : rows) {
    clearOutput();
    EXPECT_EQ(text(row.name(row.value)), row.text) << row.text << " " << row.value;
    const std::vector<std::string> lines = errorLines();
    if (row.line) {
      // The size is asserted first because the next line reads entry 0. Only the start of the
      // number, 13, is compared, so the rows do not pin which function logged it.
      ASSERT_EQ(lines.size(), 1u) << row.text << " " << row.value;
      EXPECT_EQ(lines[0].rfind("Dbase(13", 0), 0u) << lines[0];
    } else {
      EXPECT_TRUE(lines.empty()) << row.text << " " << row.value;
    }
  }
}

TEST_F(DisplayNames, SpeedDelaysAndUnitKindTraits) {
  // The index is the speed. The delays are exact binary fractions, so comparing floats for
  // equality is sound here.
  const float delays[] = {1.5f, 1.0f, 0.75f, 0.5f, 0.25f, 0.125f};
  for (int32_t speed = 0; speed < 6; ++speed) EXPECT_EQ(database::speedDelay(speed), delays[speed]) << speed;
  EXPECT_TRUE(errorLines().empty());
  // An unknown speed gets the delay of speed 1 along with its error line, so callers can go on
  // with a usable value.
  EXPECT_EQ(database::speedDelay(9), 1.0f);
  EXPECT_EQ(errorLines().size(), 1u);

  struct Traits {
    int32_t kind;
    std::vector<int> flags;
    int32_t value;
  };
  // Nine flags and one value make up a trait record. The rows include kinds 29 and 57, which
  // border on the values 30 and 58 that are refused below.
  for (const Traits& t : {Traits{35, {0, 1, 1, 0, 1, 1, 1, 0, 0}, 3}, Traits{0, {1, 0, 0, 0, 0, 0, 0, 0, 1}, 0},
                          Traits{29, {1, 1, 0, 0, 0, 0, 0, 0, 1}, 0}, Traits{37, {0, 0, 1, 0, 0, 0, 0, 0, 0}, 1},
                          Traits{45, {0, 0, 1, 1, 1, 0, 1, 1, 1}, 3}, Traits{53, {0, 0, 0, 0, 0, 0, 0, 1, 1}, 0},
                          Traits{57, {0, 0, 0, 0, 0, 0, 0, 1, 1}, 0}}) {
    const database::UnitKindTraits* traits = database::unitKindTraits(t.kind);
    ASSERT_NE(traits, nullptr) << t.kind;
    EXPECT_EQ(std::vector<int>(traits->flags, traits->flags + 9), t.flags) << t.kind;
    EXPECT_EQ(traits->value, t.value) << t.kind;
  }
  // The pointers themselves are compared: the answer is a shared record, not a copy for each kind.
  EXPECT_EQ(database::unitKindTraits(36), database::unitKindTraits(39)) << "kinds share records";
  clearOutput();
  // -1 gives null without a line, while the other numbers without a record, tried below, give null
  // and one line each.
  EXPECT_EQ(database::unitKindTraits(-1), nullptr);
  EXPECT_TRUE(errorLines().empty());
  for (int32_t kind : {30, 58, -2}) {
    clearOutput();
    EXPECT_EQ(database::unitKindTraits(kind), nullptr) << kind;
    EXPECT_EQ(errorLines().size(), 1u) << kind;
  }
}

// A player whose level the test sets; effects name the level asked for.
struct TestSubject : database::TooltipSubject {
  bool player = true;
  int32_t level = 0;
  bool hasPlayer() const override { return player; }
  // The id is ignored, so one setting serves talents and masteries alike.
  int32_t talentLevel(int32_t) const override { return level; }
  int32_t masteryLevel(int32_t) const override { return level; }
  // Writes as much of the line as fits, ends it with a zero and returns the length without that
  // zero. The capacity counts the zero and must be at least 1, since the zero is written in any
  // case. A capacity of 5 stores "effe" and returns 4.
  size_t describeSkillEffects(int32_t spellId, int32_t at, char16_t* buffer, size_t capacity) const override {
    const std::u16string line = u"effects of " + platform::utf8ToUtf16(std::to_string(spellId)) + u" at " +
                                platform::utf8ToUtf16(std::to_string(at));
    size_t n = 0;
    for (; n < line.size() && n + 1 < capacity; ++n) buffer[n] = line[n];
    buffer[n] = 0;
    return n;
  }
};

class Tooltips : public DisplayNames {
 protected:
  void SetUp() override {
    DisplayNames::SetUp();
    // The record passes to the global database, whose freeDatabase call in TearDown releases it;
    // the test must not delete it.
    auto* spell = new database::SpellRecord;
    spell->id = 40;
    spell->minimumLevel = 6;
    // The second argument is the length without the closing zero: 6 for "Cleave", 8 for "Hits
    // two".
    spell->name.assign(u"Cleave", 6);
    spell->description.assign(u"Hits two", 8);
    core::setPtrArrayAt(database::gDatabase().spells, 40, spell);
    database::installTooltipSubject(&subject);
  }
  void TearDown() override {
    // The installed pointer leads to a member of this fixture, so it has to be withdrawn before
    // the fixture is destroyed.
    database::installTooltipSubject(nullptr);
    database::gDatabase().freeDatabase();
    DisplayNames::TearDown();
  }
  std::string talent(size_t capacity = 1024, int32_t id = 40) {
    // One extra element behind the stated capacity acts as a guard, and any write past the end
    // would change its '#'.
    std::vector<char16_t> buffer(capacity + 1, u'#');
    database::formatTalentTooltip(id, buffer.data(), capacity);
    EXPECT_EQ(buffer[capacity], u'#') << "nothing past the capacity";
    return text(buffer.data());
  }
  std::string mastery(int32_t id = 40) {
    char16_t buffer[1024];
    database::formatMasteryTooltip(id, buffer, 1024);
    return text(buffer);
  }
  TestSubject subject;
};

TEST_F(Tooltips, UnlearnedTalentShowsTheFirstLevelAndALearnedOneTheCurrentAndNext) {
  EXPECT_EQ(talent(),
            "<color:0,1,0>You have not learned this talent yet</color>\n\n"
            "<color:0,1,0>Cleave</color>\n<color:1,0,0>Hits two\nRequired level : 6</color>\n\n"
            "<color:1,0,0>First Level</color>\neffects of 40 at 1");
  // Level 0 shows one effect block, for level 1. From level 1 up there are two, the current level
  // and the one after it, so level 3 asks for the effects at 3 and at 4.
  subject.level = 3;
  EXPECT_EQ(talent(),
            "<color:0,1,0>You are level 3 in this talent</color>\n\n"
            "<color:0,1,0>Cleave</color>\n<color:1,0,0>Hits two\nRequired level : 6</color>\n\n"
            "<color:1,0,0>Current Level</color>\neffects of 40 at 3"
            "\n<color:1,0,0>Next Level</color>\neffects of 40 at 4");
}

TEST_F(Tooltips, MasteriesHaveNoRequiredLevel) {
  // The spell does have a minimum level of 6; the mastery text leaves it out by design of the
  // format, not for lack of data.
  EXPECT_EQ(mastery(),
            "<color:0,1,0>You have not learned this mastery</color>\n\n"
            "<color:0,1,0>Cleave</color>\n<color:1,0,0>Hits two</color>\n\n"
            "<color:1,0,0>First Level</color>\neffects of 40 at 1");
  subject.level = 2;
  const std::string learned = mastery();
  EXPECT_EQ(learned.rfind("<color:0,1,0>You are level 2 in this mastery</color>\n\n<color:0,1,0>Cleave", 0), 0u)
      << learned;
  EXPECT_NE(learned.find("Next Level</color>\neffects of 40 at 3"), std::string::npos) << learned;
}

TEST_F(Tooltips, ShortBufferIsCutAndMissingSpellOrPlayerGivesNothing) {
  subject.level = 3;
  const std::string full = talent();
  // The capacity includes the closing zero, so 20 leaves 19 characters and 1 leaves an empty text.
  // The cut ignores markup: 90 ends inside the colour tag before "Hits two", 140 inside the tag
  // before "Current Level", and 200 just after the first letter of "Next Level".
  for (size_t capacity : {1u, 20u, 90u, 140u, 200u}) {
    const std::string cut = talent(capacity);
    EXPECT_EQ(cut, full.substr(0, capacity - 1)) << capacity;
  }
  // Slot 41 has no spell. The buffer was filled with '#', so an empty result means that a zero was
  // written at its start.
  EXPECT_EQ(talent(1024, 41), "");
  subject.player = false;
  EXPECT_EQ(talent(), "");
  EXPECT_EQ(mastery(), "");
}

}  // namespace
