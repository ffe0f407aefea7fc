// The player's save record: the golden lines of a small character, the round
// trip, what the reader tolerates, and every refusal leaving the unit as it
// was.
#include "units/player_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/file_stream.h"
#include "database/dbase.h"
#include "platform/system/utf8.h"
#include "tests/support/child_process.h"
#include "tests/support/output_checks.h"
#include "tests/units/unit_world.h"
#include "units/player_data_hud.h"
#include "units/unit.h"
#include "units/unit_kinds.h"

namespace {

using units::Unit;

// The local player's unit id, given to player_ in SetUp. Tests that read into a second unit use id
// 2, so both can stand in the unit table together.
constexpr int32_t kPlayerId = 1;
constexpr int32_t kSwordType = 300;  // kind 0
constexpr int32_t kHelmType = 315;   // kind 15
constexpr int32_t kRingType = 320;   // kind 20
constexpr int32_t kGemType = 327;    // kind 27

// Holds the quick item choice in memory, so a test can set what the writer will find and see what
// the reader stored. The value lives outside the unit, which is why tests check it separately from
// the unit's fields.
struct SaveServices : units_testing::RecordingServices {
  int32_t quick = -1;
  int32_t localPlayerId() const override { return kPlayerId; }
  int32_t quickItemChoice() const override { return quick; }
  void setQuickItemChoice(int32_t slot) override { quick = slot; }
};

// Logs calls in the order they come, each as a short string. A single comparison with the list
// therefore checks which calls were made, how often, in what order and with which skill numbers.
struct ShownHud : units::PlayerDataHud {
  std::vector<std::string> shown;
  void refreshRunWalkButton() override { shown.push_back("runwalk"); }
  void showAttackSkills(Unit&, int32_t primary, int32_t secondary) override {
    shown.push_back("attacks " + std::to_string(primary) + " " + std::to_string(secondary));
  }
  void noteWarriorClass(bool warrior) override { shown.push_back(warrior ? "warrior" : "not warrior"); }
};

// The fixture gives each test a bare player in player_, a stream onto one file in a temporary
// folder, and helpers to fill, write and read the unit. Both write and read replace that file, so
// a test that needs earlier text must keep the returned string.
class PlayerData : public units_testing::UnitWorld {
 protected:
  void SetUp() override {
    // The base world comes first: the calls below put their own services in place and add to the
    // database and unit world it prepares.
    UnitWorld::SetUp();
    units::setUnitServices(&save_);
    units::setPlayerDataHud(&hud_);
    // The four player classes, added with the same kind 35 that newPlayer gives its units. Among
    // them 136 is written as Warrior, and the reader turns WIZARD into 137 and rogue into 138.
    for (int32_t type : {136, 137, 138, 139}) addType(type, 35);
    // Item affixes in a record must name an existing spell. 5 and 9 are the sword's affixes in
    // Bo's record; 6 is left out here, which the refusal of an affix without a spell relies on.
    for (int32_t id : {5, 7, 9}) {
      auto* spell = new database::SpellRecord;
      spell->id = id;
      core::setPtrArrayAt(database::gDatabase().spells, static_cast<uint32_t>(id), spell);
    }
    // Must come before newPlayer, which takes the registry's current dungeon index for the new
    // unit.
    addInstance();
    folder_ = testing_support::makeTempFolder("player_data");
    player_ = &newPlayer(kPlayerId);
  }
  void TearDown() override {
    // The hud is a member of this fixture and dies with it, so the global pointer to it is dropped
    // first.
    units::setPlayerDataHud(nullptr);
    // The configuration is global and outlives the test; a run setting left at 1 would carry over
    // into the next one.
    core::gConfig().setConfigInt(cfg::kPlayerRun, 0);
    testing_support::removeFolder(folder_);
    UnitWorld::TearDown();
  }

  // Makes a warrior of type 136 without items and stores it in the unit table under its id. The
  // returned reference holds only as long as the table keeps the unit, so it must not be used
  // after clearUnitTable.
  units::PlayerUnit& newPlayer(int32_t id) {
    auto* player = new units::PlayerUnit(id, 35, 136);
    player->spawn.unitTypeId = 136;
    player->spawn.dungeonIndex = world::gDungeonRegistry().currentIndex;
    player->spawn.roomIndex = 0;
    player->flags.hasInventory = 1;
    table().storeUnit(static_cast<uint32_t>(id), player);
    return *player;
  }
  // An item of the type carried in the container.
  Unit& carry(int32_t id, int32_t type, uint32_t container, int32_t level, uint32_t stack = 0, int32_t affix = -1,
              int32_t lastAffix = -1) {
    // The kind follows from the type by subtracting 300: the helm's 315 gives kind 15, the gem's
    // 327 gives kind 27.
    auto* item = new Unit(id, type - 300, type);
    item->spawn.unitTypeId = type;
    // The holder is player_ whatever unit the test is about, so player_ must be current when this
    // is called.
    item->spawn.holderId = player_->unitId;
    item->spawn.level = level;
    item->spawn.stackCount = stack;
    item->spawn.affixIds[0] = affix;
    item->spawn.affixIds[6] = lastAffix;
    table().storeUnit(static_cast<uint32_t>(id), item);
    // Items are appended, so their position in the container is the order of the calls. The two
    // gems of makeBo take positions 0 and 1 of container 12, as their record lines say.
    core::appendToIdArray(player_->containers[container], id);
    return *item;
  }
  // Level 2 warrior Bo with items in the helm, weapon, ring and pack containers.
  void makeBo() {
    Unit& p = *player_;
    p.setUnitDisplayName(u"Bo");
    p.spawn.level = 2;
    p.gold = 150;
    p.stats.experience = 300;
    p.stats.attributePoints = 5;
    p.skills.masteryPoints = 1;
    p.skills.talentPoints = 2;
    // The fractions used for Bo, such as 120.5, 50.25 and 11.5, are exact in a float, so six
    // printed decimals and the value read back match without rounding.
    p.stats.health = 120.5f;
    p.stats.healthMax = 130.0f;
    p.stats.mana = 40.0f;
    p.stats.manaMax = 45.0f;
    p.stats.stamina = 50.25f;
    p.stats.staminaMax = 60.0f;
    // One level in the middle and one at 88, the last skill in the record, so a list that is
    // shifted or cut short shows up.
    p.skills.levels[3] = 2;
    p.skills.levels[88] = 1;
    const float attributes[6] = {20.0f, 15.0f, 18.0f, 10.0f, 12.0f, 11.5f};
    std::copy(attributes, attributes + 6, p.stats.attributes);
    p.setPrimaryAttackSkill(311);
    p.setSecondaryAttackSkill(7);
    carry(10, kHelmType, 1, 2);
    carry(11, kSwordType, 6, 3, 0, 5, 9);
    carry(12, kRingType, 9, 1);
    carry(13, kGemType, 12, 1, 3);
    carry(14, kGemType, 12, 1, 1);
    core::gConfig().setConfigInt(cfg::kPlayerRun, 1);
    // The run setting and the quick choice are not fields of the unit, yet the record carries
    // both. Tests that read Bo back reset them first.
    save_.quick = 0;
  }

  // The lines of Bo's record, from the table of the record's lines.
  static std::vector<std::string> boLines() {
    // Tests replace lines by 0-based index, so the order here matters: 0 to 15 are the lines
    // below, 16 to 104 the 89 skills, 105 to 110 the attributes, 111 to 115 the items, 116 is
    // inv=eof, and 117 to 120 are run, primary, secondary and quick choice. The name is a list of
    // decimal code units, each followed by a comma: 66 is B, 111 is o.
    std::vector<std::string> lines = {
        "version=2",
        "playerName=<66,111,>",
        "playerClass=Warrior",
        "levelBase=2",
        "gold=150",
        "xpCurrent=0",
        "xpTotal=300",
        "xpPointsToSpend=5",
        "masteryPointsToSpend=1",
        "talentPointsToSpend=2",
        "healthBase=120.500000",
        "healthMax=130.000000",
        "manaBase=40.000000",
        "manaMax=45.000000",
        "staminaBase=50.250000",
        "staminaMax=60.000000",
    };
    // Every skill has a line, even at level 0, so skill n is at index 16 + n: skill 88 is at 104
    // and strength follows at 105.
    for (int id = 0; id <= 88; ++id) {
      const int level = id == 3 ? 2 : id == 88 ? 1 : 0;
      lines.push_back("masteryTalent=" + std::to_string(id) + "," + std::to_string(level));
    }
    // An item line has twelve numbers: container, position, unit type, seven affixes with -1 for
    // none, stack count and level. The sword's line reads as container 6, position 0, type 300,
    // affixes 5 and 9 at the two ends, stack 0, level 3.
    for (const char* a : {"strength=20.000000", "dexterity=15.000000", "vitality=18.000000", "power=10.000000",
                          "intelligence=12.000000", "wisdom=11.500000", "invslot=1,0,315,-1,-1,-1,-1,-1,-1,-1,0,2",
                          "invslot=6,0,300,5,-1,-1,-1,-1,-1,9,0,3", "invslot=9,0,320,-1,-1,-1,-1,-1,-1,-1,0,1",
                          "invslot=12,0,327,-1,-1,-1,-1,-1,-1,-1,3,1", "invslot=12,1,327,-1,-1,-1,-1,-1,-1,-1,1,1",
                          "inv=eof", "runwalk=1", "primaryAttack=311", "secondaryAttack=7", "quickInventory=0"}) {
      lines.push_back(a);
    }
    return lines;
  }
  static std::string join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
  }

  std::string path() const { return folder_ + "/Bo.velmorrow"; }
  // Opens the test's file with a mode such as "wt" or "rt"; the second character decides the text
  // flag passed to the stream.
  core::FileStream* openStream(const char* mode) {
    auto* stream = new core::FileStream();
    stream->initLooseFileStream(std::fopen(path().c_str(), mode), mode[1] == 't');
    // The stream is opened from a C file handle, which carries no name, so the path is set
    // separately. The reader's messages quote its last part, Bo.velmorrow.
    stream->setFileStreamPath(platform::utf8ToUtf16(path()).c_str());
    return stream;
  }
  std::string write(Unit& unit, bool* ok = nullptr) {
    core::FileStream* stream = openStream("wt");
    const bool written = units::writePlayerData(unit, *stream);
    if (ok) *ok = written;
    // Closed before the file is read back, since text may still sit in the stream's buffer until
    // then.
    stream->closeFileStream();
    return testing_support::readWholeFile(path());
  }
  // Puts the text into the file first, then reads it through a real stream, so line splitting and
  // the end of the file are tested along with the values.
  bool read(Unit& unit, const std::string& text) {
    testing_support::writeWholeFile(path(), text);
    core::FileStream* stream = openStream("rt");
    const bool ok = units::readPlayerData(unit, *stream);
    stream->closeFileStream();
    pump();
    return ok;
  }
  // The carried items by container, as unit types.
  std::vector<std::pair<uint32_t, int32_t>> carried(const Unit& unit) {
    std::vector<std::pair<uint32_t, int32_t>> out;
    // Goes by ascending container and then position, so the expected lists in the tests must be in
    // that order too.
    for (uint32_t c = 0; c < units::kContainerCount; ++c) {
      for (uint32_t i = 0; i < unit.containers[c].count; ++i) {
        const Unit* item = table().unitAt(unit.containers[c].items[i]);
        // An id in a container that the unit table doesn't know appears as -1, so a dangling id
        // fails the comparison instead of crashing.
        out.emplace_back(c, item ? item->spawn.unitTypeId : -1);
      }
    }
    return out;
  }

  SaveServices save_;
  ShownHud hud_;
  std::string folder_;
  units::PlayerUnit* player_ = nullptr;
};

TEST_F(PlayerData, BoIsWrittenLineByLineAsTheRecordSays) {
  makeBo();
  bool ok = false;
  EXPECT_EQ(write(*player_, &ok), join(boLines()));
  EXPECT_TRUE(ok);
}

TEST_F(PlayerData, ARefusedClassWritesNothing) {
  // 140 lies just past the four player classes 136 to 139.
  player_->spawn.unitTypeId = 140;
  // Starts as true so that the false checked below can only come from the writer.
  bool ok = true;
  EXPECT_EQ(write(*player_, &ok), "");
  EXPECT_FALSE(ok);
}

TEST_F(PlayerData, BoComesBackWithEveryValueAndItsItems) {
  makeBo();
  const std::string text = write(*player_);
  // makeBo set the run setting to 1 and the quick choice to 0. Both are changed here, so the
  // values found after the read must come from the record.
  core::gConfig().setConfigInt(cfg::kPlayerRun, 0);
  save_.quick = -1;
  // A unit other than the local player, with a wrong class and wrong gold, so that fields the
  // reader skipped would stand out. The checks below expect the run setting, quick choice and hud
  // to be updated for it all the same.
  units::PlayerUnit& back = newPlayer(2);
  back.spawn.unitTypeId = 139;
  back.gold = 7;
  ASSERT_TRUE(read(back, text));
  EXPECT_EQ(platform::utf16ToUtf8(back.displayName), "Bo");
  EXPECT_EQ(back.spawn.unitTypeId, 136);
  EXPECT_EQ(back.spawn.level, 2);
  EXPECT_EQ(back.gold, 150u);
  EXPECT_EQ(back.stats.experience, 300u);
  EXPECT_EQ(back.stats.attributePoints, 5);
  EXPECT_EQ(back.skills.masteryPoints, 1u);
  EXPECT_EQ(back.skills.talentPoints, 2u);
  EXPECT_FLOAT_EQ(back.stats.health, 120.5f);
  EXPECT_FLOAT_EQ(back.stats.healthMax, 130.0f);
  EXPECT_FLOAT_EQ(back.stats.mana, 40.0f);
  EXPECT_FLOAT_EQ(back.stats.manaMax, 45.0f);
  EXPECT_FLOAT_EQ(back.stats.stamina, 50.25f);
  EXPECT_FLOAT_EQ(back.stats.staminaMax, 60.0f);
  EXPECT_EQ(back.skills.levels[3], 2u);
  EXPECT_EQ(back.skills.levels[88], 1u);
  EXPECT_EQ(back.skills.levels[4], 0u);
  EXPECT_FLOAT_EQ(back.stats.attributes[5], 11.5f);
  EXPECT_EQ(back.primaryAttackSkill(), 311);
  EXPECT_EQ(back.secondaryAttackSkill(), 7);
  EXPECT_EQ(core::gConfig().getConfigInt(cfg::kPlayerRun), 1);
  EXPECT_EQ(save_.quick, 0);
  // One call of each kind in exactly this order; a repeated refresh would fail as well.
  EXPECT_EQ(hud_.shown, (std::vector<std::string>{"warrior", "runwalk", "attacks 311 7"}));
  using Held = std::vector<std::pair<uint32_t, int32_t>>;
  EXPECT_EQ(carried(back), (Held{{1, kHelmType}, {6, kSwordType}, {9, kRingType}, {12, kGemType}, {12, kGemType}}));
  const Unit* sword = table().unitAt(back.containers[6].items[0]);
  ASSERT_NE(sword, nullptr);
  // The record holds no unit ids, so a loaded item gets one of its own; 11 still belongs to the
  // sword player_ carries.
  EXPECT_NE(sword->unitId, 11) << "a new unit";
  EXPECT_EQ(sword->spawn.level, 3);
  EXPECT_EQ(sword->spawn.affixIds[0], 5);
  EXPECT_EQ(sword->spawn.affixIds[6], 9);
  // The holder is the unit being read into, not the one that was written.
  EXPECT_EQ(sword->spawn.holderId, 2);
  EXPECT_EQ(sword->spawn.identified, 1);
  const Unit* firstGem = table().unitAt(back.containers[12].items[0]);
  ASSERT_NE(firstGem, nullptr);
  EXPECT_EQ(firstGem->spawn.stackCount, 3u);
  // Written again, the record is the same.
  EXPECT_EQ(write(back), text);
}

TEST_F(PlayerData, TheReaderToleratesWhatTheRecordAllows) {
  struct Case {
    const char* what;
    size_t line;  // 0-based in Bo's lines
    const char* text;
    const char* name;
    int32_t type;
  };
  // Each row replaces one line of an otherwise valid record. A new unit is already of type 136, so
  // the rows expecting 137 and 138 are those where the class word has to change it.
  const Case cases[] = {
      {"a name without the list", 1, "playerName=Bo", "Bo", 136},
      {"a name list without its closing mark", 1, "playerName=<66,111", "Bo", 136},
      {"the class in capitals", 2, "playerClass=WIZARD", "Bo", 137},
      {"the rogue in small letters", 2, "playerClass=rogue", "Bo", 138},
      {"an unknown class word", 2, "playerClass=Bard", "Bo", 136},
      {"any current experience", 5, "xpCurrent=987654", "Bo", 136},
      {"the end of the items in capitals", 116, "inv=EOF", "Bo", 136},
      {"nothing after the name's equals sign", 1, "playerName=", "", 136},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = boLines();
    lines[c.line] = c.text;
    units::PlayerUnit& unit = newPlayer(2);
    // An old name makes the empty-name row meaningful: the reader must replace "Old" with nothing,
    // not leave it.
    unit.setUnitDisplayName(u"Old");
    ASSERT_TRUE(read(unit, join(lines)));
    EXPECT_EQ(platform::utf16ToUtf8(unit.displayName), c.name);
    EXPECT_EQ(unit.spawn.unitTypeId, c.type);
    EXPECT_EQ(carried(unit).size(), 5u);
    // Each round starts with an empty table, so unit 2 and its items don't pile up. This also ends
    // the life of player_ in the table, hence the new one on the next line.
    table().clearUnitTable();
    player_ = &newPlayer(kPlayerId);
  }
  // The skill lines go by position, whatever id they name; version 1 names end at a blank.
  std::vector<std::string> lines = boLines();
  // Now the line at position 3 reads 88,1 and the one at position 88 reads 3,2. By position, skill
  // 3 gets level 1 and skill 88 gets level 2; by id the levels would be the other way round.
  std::swap(lines[16 + 3], lines[16 + 88]);
  lines[0] = "version=1";
  lines[1] = "playerName=Bo the bold";
  units::PlayerUnit& unit = newPlayer(2);
  ASSERT_TRUE(read(unit, join(lines)));
  EXPECT_EQ(unit.skills.levels[3], 1u);
  EXPECT_EQ(unit.skills.levels[88], 2u);
  EXPECT_EQ(platform::utf16ToUtf8(unit.displayName), "Bo");
}

TEST_F(PlayerData, ADamagedRecordIsRefusedAndChangesNothing) {
  struct Case {
    const char* what;
    size_t line;
    const char* text;  // null: the file ends before the line
    const char* box;   // "": none
  };
  // 5 characters of key and 1,100 digits make 1,105. The string is a named variable because the
  // table keeps only a pointer into it.
  const std::string tooLong = "gold=" + std::string(1100, '1');
  // Most rows sit just outside a limit: level 101, container 28, position 10, quick choice 16. The
  // row for two items in an equipment container replaces the ring's line, so it comes right after
  // the sword in container 6. Rows with box text concern an unknown version or a bad name; the
  // others are only logged.
  const Case cases[] = {
      {"version 0", 0, "version=0", ""},
      {"no version", 0, "Version 2", ""},
      {"version 3", 0, "version=3", "Unknown save game version 'Bo.velmorrow'"},
      {"a name line without equals sign", 1, "playerName<66,>",
       "Bad user name in save game 'Bo.velmorrow' 'playerName<66,>'"},
      {"a control character in the name", 1, "playerName=<66,9,>",
       "Bad user name in save game 'Bo.velmorrow' 'playerName=<66,9,>'"},
      {"a lone surrogate", 1, "playerName=<55296,66,>",
       "Bad user name in save game 'Bo.velmorrow' 'playerName=<55296,66,>'"},
      {"a path in the name", 1, "playerName=../Bo", "Bad user name in save game 'Bo.velmorrow' 'playerName=../Bo'"},
      {"a code unit beyond 16 bits", 1, "playerName=<70000,>",
       "Bad user name in save game 'Bo.velmorrow' 'playerName=<70000,>'"},
      {"a class line of another key", 2, "class=Warrior", ""},
      {"level 0", 3, "levelBase=0", ""},
      {"level 99", 3, "levelBase=99", ""},
      {"a line over 1,023 characters", 4, tooLong.c_str(), ""},
      {"gold that is no number", 4, "gold=lots", ""},
      {"256 attribute points", 7, "xpPointsToSpend=256", ""},
      {"a negative health", 10, "healthBase=-1.000000", ""},
      {"an endless mana", 12, "manaBase=inf", ""},
      {"not a number", 14, "staminaBase=nan", ""},
      {"a skill level of 101", 16 + 5, "masteryTalent=5,101", ""},
      {"a skill line of one number", 16 + 5, "masteryTalent=5", ""},
      {"a negative attribute", 105, "strength=-3.000000", ""},
      {"container 28", 111, "invslot=28,0,315,-1,-1,-1,-1,-1,-1,-1,0,2", ""},
      {"position 10", 111, "invslot=12,10,315,-1,-1,-1,-1,-1,-1,-1,0,2", ""},
      {"two in an equipment container", 113, "invslot=6,1,300,-1,-1,-1,-1,-1,-1,-1,0,2", ""},
      {"unit type 445", 111, "invslot=1,0,445,-1,-1,-1,-1,-1,-1,-1,0,2", ""},
      {"item level 0", 111, "invslot=1,0,315,-1,-1,-1,-1,-1,-1,-1,0,0", ""},
      {"item level 101", 111, "invslot=1,0,315,-1,-1,-1,-1,-1,-1,-1,0,101", ""},
      {"an affix that names no spell", 111, "invslot=1,0,315,6,-1,-1,-1,-1,-1,-1,0,2", ""},
      {"eleven item numbers", 111, "invslot=1,0,315,-1,-1,-1,-1,-1,-1,0,2", ""},
      {"a primary attack of 314", 118, "primaryAttack=314", ""},
      {"a secondary attack of 89", 119, "secondaryAttack=89", ""},
      {"a quick choice of 16", 120, "quickInventory=16", ""},
      {"a quick choice of -2", 120, "quickInventory=-2", ""},
      {"the end before inv=eof", 116, nullptr, ""},
      {"the end before the quick choice", 120, nullptr, ""},
  };
  // The target already has items, a name and settings, so a reader that changed anything before
  // reaching the bad line would be noticed.
  makeBo();
  const std::string before = write(*player_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = boLines();
    if (c.text) {
      lines[c.line] = c.text;
    } else {
      // Keeps the lines before the index, so the file ends where that line would have started.
      lines.resize(c.line);
    }
    // Cleared for each row, so a box or log line from the row before can't satisfy the checks.
    system_.boxes.clear();
    system_.debugOutput.clear();
    hud_.shown.clear();
    EXPECT_FALSE(read(*player_, join(lines)));
    const std::vector<std::string> boxes = testing_support::boxTexts(system_);
    // Exactly the one expected box, or none at all.
    EXPECT_EQ(boxes, *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
    const std::string logged = "Refused line " + std::to_string(c.line + 1) + " of save game 'Bo.velmorrow': ";
    EXPECT_NE(debugText().find(logged), std::string::npos) << debugText();
    EXPECT_TRUE(hud_.shown.empty());
    // Writing the unit again compares everything the record covers, including items, the run
    // setting and the quick choice.
    EXPECT_EQ(write(*player_), before) << "the unit is as it was";
  }
  // A full inventory fits; an eleventh item in a pack container does not.
  std::vector<std::string> items;
  // 16 pack containers with 10 positions each give 160 gem lines; the 12 equipment containers add
  // one line each, 172 in all.
  for (uint32_t c = 12; c < 28; ++c) {
    for (int p = 0; p < 10; ++p) {
      items.push_back("invslot=" + std::to_string(c) + "," + std::to_string(p) + ",327,-1,-1,-1,-1,-1,-1,-1,1,1");
    }
  }
  for (uint32_t c = 0; c < 12; ++c) items.push_back("invslot=" + std::to_string(c) + ",0,315,-1,-1,-1,-1,-1,-1,-1,0,1");
  const auto withItems = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> lines = boLines();
    // Removes Bo's five item lines at 111 to 115 and puts the new ones in their place, so inv=eof
    // still follows the last item.
    lines.erase(lines.begin() + 111, lines.begin() + 116);
    lines.insert(lines.begin() + 111, extra.begin(), extra.end());
    return join(lines);
  };
  // The first ten lines fill container 12. The eleventh repeats position 9, which is within range,
  // so it tests a full container and not the position limit.
  std::vector<std::string> eleven(items.begin(), items.begin() + 10);
  eleven.push_back("invslot=12,9,327,-1,-1,-1,-1,-1,-1,-1,1,1");
  EXPECT_FALSE(read(*player_, withItems(eleven)));
  EXPECT_EQ(write(*player_), before);
  EXPECT_TRUE(read(*player_, withItems(items)));
  uint32_t packed = 0;
  for (uint32_t c = 12; c < 28; ++c) packed += player_->containers[c].count;
  // Also shows that the old items were replaced: had Bo's two gems stayed in container 12, the
  // count would be 162.
  EXPECT_EQ(packed, 160u);
}

TEST_F(PlayerData, ItemsTheDatabaseLacksOrThatDoNotFitAreNotPlacedThere) {
  std::vector<std::string> lines = boLines();
  // 444 is still within the accepted range, as 445 is the type refused in the damaged records. An
  // item the database doesn't know is therefore logged and left out while the rest of the record
  // loads.
  lines[111] = "invslot=1,0,444,-1,-1,-1,-1,-1,-1,-1,0,2";  // no such type
  lines[113] = "invslot=8,0,320,-1,-1,-1,-1,-1,-1,-1,0,1";  // a ring saved in the gloves
  ASSERT_TRUE(read(*player_, join(lines)));
  EXPECT_NE(debugText().find("unknown unit type 444"), std::string::npos) << debugText();
  using Held = std::vector<std::pair<uint32_t, int32_t>>;
  // No item in container 1, whose line named the unknown type, and the ring in container 9
  // although its line said 8.
  EXPECT_EQ(carried(*player_), (Held{{6, kSwordType}, {9, kRingType}, {12, kGemType}, {12, kGemType}}))
      << "the ring goes where a found ring goes";
}

}  // namespace
