// The statements of room and portal sections that name units, controls,
// room hooks and help entries: what each stores, and which errors end the
// room section.
#include "world/zones/zone_statements.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/world/zones/zone_world.h"
#include "world/zones/room_definition.h"

namespace {

using Lines = std::vector<std::string>;
using world_testing::kChestType;
using world_testing::kTorchType;

constexpr uint32_t kPanelsXCode = 13;

class ZoneStatements : public world_testing::ZoneStatementTest {
 protected:
  // The statement alone on line 2 of a room section whose line 3 sets
  // panelsX: the room it made, and whether its section read on past it.
  const world::RoomDefinition& readRoom(const std::string& statement, bool& readOn) {
    // The cases of a test run in one loop, so each begins with a restart: room(0) and the error
    // list have to belong to this statement alone.
    restart();
    load("room \"hall\" house GENERAL {\n" + statement + "\npanelsX = 2 ;\n}\n");
    const world::RoomDefinition& hall = room(0);
    readOn = hall.findStyleParam(kPanelsXCode) != nullptr;
    return hall;
  }
  // The reports of one line, without the line number; at most the first
  // count of them when given.
  Lines errorsOn(int line, size_t count = SIZE_MAX) const {
    Lines out;
    const std::string head = std::to_string(line) + ": ";
    for (const std::string& e : errors()) {
      if (e.rfind(head, 0) == 0 && out.size() < count) out.push_back(e.substr(head.size()));
    }
    return out;
  }
  // What the statement reported. After a section that ended, the rest of the
  // line is read by the top level, whose reports are not the statement's.
  Lines statementErrors(bool readOn, const Lines& expected) const {
    // A section that read on must have reported exactly the expected lines, so nothing is cut off.
    // For one that ended, the list is cut to the expected length, which means a case has to name
    // the statement's own reports first and in order.
    return errorsOn(2, readOn ? SIZE_MAX : expected.size());
  }
};

// Flattens an entry into one string, so that a single comparison covers its fields and a failure
// prints both sides whole. A chest on the floor with nothing optional written gives "unit 10 at
// 0x2 chance 1 pos 0 0 0 rot 0 0 0 script -1".
std::string describeEntry(const world::PlacementEntry& e) {
  char text[256];
  std::snprintf(text, sizeof text, "unit %d at %#x chance %g%s pos %g %g %g rot %g %g %g script %d", e.unitType,
                e.placement, static_cast<double>(e.chance), e.external ? " external" : "",
                static_cast<double>(e.position[0]), static_cast<double>(e.position[1]),
                static_cast<double>(e.position[2]), static_cast<double>(e.rotation[0]),
                static_cast<double>(e.rotation[1]), static_cast<double>(e.rotation[2]), e.scriptId);
  return std::string(text) + (e.hasPosition ? " placed" : "");
}

// The entry is made first and filled as the words are read, so a failing case shows how far
// reading got: what was not reached keeps its default of unit -1, placement 0x1, chance 1 and
// script -1. With kDragon the unit fails first, and the floor after it is not stored either.
TEST_F(ZoneStatements, PlaceStatementsStoreWhatTheyWrite) {
  struct Case {
    const char* statement;
    std::string entry;  // describeEntry of the one entry made
    bool readOn;        // the room section went on
    Lines errors;
  };
  const std::string chest = "unit " + std::to_string(kChestType);
  const std::string torch = "unit " + std::to_string(kTorchType);
  // The cases that read on also fix some leniencies: unit names match in either case, a chance of
  // -0.5 is stored as 0.5, one of 3 is kept above 1, and a stray word after the closing
  // parenthesis is reported without ending the section.
  const Case cases[] = {
      {"place ( \"kChest\" , floor , 1.0 ) ;", chest + " at 0x2 chance 1 pos 0 0 0 rot 0 0 0 script -1", true, {}},
      {"place ( \"KCHEST\" , wall , 0.25 , vector ( 1 , 2 , 3 ) ) ;",
       chest + " at 0x20 chance 0.25 pos 1 2 3 rot 0 0 0 script -1 placed",
       true,
       {}},
      {"place ( \"kChest\" , floor , -0.5 ) ;", chest + " at 0x2 chance 0.5 pos 0 0 0 rot 0 0 0 script -1", true, {}},
      {"place ( \"kTorch\" , ceiling , 1 , vector ( 1 , 0 , 1 ) , vector ( 0 , 1.5 , 0 ) , 7 ) ;",
       torch + " at 0x8 chance 1 pos 1 0 1 rot 0 1.5 0 script 7 placed",
       true,
       {}},
      {"externalPlace ( \"kTorch\" , any , 3 ) ;",
       torch + " at 0x10000000 chance 3 external pos 0 0 0 rot 0 0 0 script -1",
       true,
       {}},
      {"place ( \"kChest\" , floor , 1 ) extra ;",
       chest + " at 0x2 chance 1 pos 0 0 0 rot 0 0 0 script -1",
       true,
       {"invalid line"}},
      // Errors end the room section; the entry made for the statement stays.
      {"place ( \"kDragon\" , floor , 1 ) ;",
       "unit -1 at 0x1 chance 1 pos 0 0 0 rot 0 0 0 script -1",
       false,
       {"invalid unit 'kDragon'"}},
      {"place ( \"kChest\" , sideways , 1 ) ;",
       chest + " at 0x1 chance 1 pos 0 0 0 rot 0 0 0 script -1",
       false,
       {"invalid line"}},
      {"place ( \"kChest\" , floor , 1 , vector ( 1 , 0 , 1 ) , vector ( 0 , 0 , 0 ) , first ) ;",
       chest + " at 0x2 chance 1 pos 1 0 1 rot 0 0 0 script -1 placed",
       false,
       {"expected script id"}},
      {"place ( \"kChest\" , floor , 1 , 5 ) ;",
       chest + " at 0x2 chance 1 pos 0 0 0 rot 0 0 0 script -1",
       false,
       {"invalid line"}},
      {"place \"kChest\" , floor , 1 ) ;",
       "unit -1 at 0x1 chance 1 pos 0 0 0 rot 0 0 0 script -1",
       false,
       {"invalid line"}},
      {"place ( \"kChest\" , floor , high ) ;",
       chest + " at 0x2 chance 1 pos 0 0 0 rot 0 0 0 script -1",
       false,
       {"invalid line"}},
      {"place ( \"kChest\" , floor , 1 , vector ( 1 , 0 , 1 ) 8 ) ;",
       chest + " at 0x2 chance 1 pos 1 0 1 rot 0 0 0 script -1 placed",
       false,
       {"invalid line"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    bool readOn = false;
    const world::RoomDefinition& hall = readRoom(c.statement, readOn);
    // An assertion, because items[0] is read next. The count is one for failing statements too,
    // since their entry stays in the room.
    ASSERT_EQ(hall.placements.count, 1u);
    EXPECT_EQ(describeEntry(*hall.placements.items[0]), c.entry);
    EXPECT_EQ(readOn, c.readOn);
    EXPECT_EQ(statementErrors(c.readOn, c.errors), c.errors);
  }
}

TEST_F(ZoneStatements, AnUnknownPlacementWordIsReportedByTheConverterFirst) {
  // Starts as true so that the final check can pass only if readRoom cleared it.
  bool readOn = true;
  readRoom("place ( \"kChest\" , sideways , 1 ) ;", readOn);
  EXPECT_NE(logText().find("Dbase(1010)"), std::string::npos) << logText();
  EXPECT_EQ(errorsOn(2, 1), Lines{"invalid line"});
  EXPECT_FALSE(readOn);
}

TEST_F(ZoneStatements, APortalSectionTakesPlacementsAndEndsAtAFalseOne) {
  load(
      "room \"hall\" house GENERAL {\n"
      "portal 1 { place ( \"kTorch\" , portalleft , 1 ) ; direction = north ; }\n"
      "portal 2 { place ( \"kNothing\" , portalright , 1 ) ; direction = south ; }\n"
      "panelsX = 2 ;\n"
      "}\n");
  // The room section reads on after the portal section that ended.
  EXPECT_EQ(errorsOn(3, 2), (Lines{"invalid unit 'kNothing'", "invalid line:,"}));
  const world::RoomDefinition& hall = room(0);
  // Both portals are counted: the one that ended early keeps its definition, without the direction
  // that followed the false placement.
  ASSERT_EQ(hall.portalDefinitions.count, 2u);
  const world::StyleBlock& first = *hall.portalDefinitions.items[0];
  ASSERT_EQ(first.placements.count, 1u);
  EXPECT_EQ(first.placements.items[0]->unitType, kTorchType);
  EXPECT_EQ(first.placements.items[0]->placement, 0x40u);
  EXPECT_EQ(first.params.count, 1u) << "the direction after the placement is read";
  EXPECT_EQ(hall.portalDefinitions.items[1]->params.count, 0u) << "the second portal section ended";
}

// The triple is stored once its numbers are read and before the closing parenthesis is checked. So
// "control ( 4 , 5 ;" ends the section yet leaves 4, 5, -1 behind, while a missing or non-numeric
// target stores nothing. A plain control has -1 as its second target.
TEST_F(ZoneStatements, ControlsKeepTheirTripleEvenWithoutTheClosingParenthesis) {
  struct Case {
    const char* statement;
    std::vector<std::vector<int32_t>> triples;
    bool readOn;
    Lines errors;
  };
  const Case cases[] = {
      {"control ( 1 , 2 ) ;", {{1, 2, -1}}, true, {}},
      {"dualcontrol ( 1 , 2 , 3 ) ;", {{1, 2, 3}}, true, {}},
      {"control ( 4 , 5 ;", {{4, 5, -1}}, false, {"invalid line"}},
      {"dualcontrol ( 4 , 5 , 6 ;", {{4, 5, 6}}, false, {"invalid line"}},
      {"dualcontrol ( 4 , 5 ) ;", {}, false, {"invalid line"}},
      {"control 1 , 2 ;", {}, false, {"invalid control association"}},
      {"control ( lever , 2 ) ;", {}, false, {"expected control name"}},
      {"control ( 1 2 ) ;", {}, false, {"invalid line"}},
      {"control ( 1 , gate ) ;", {}, false, {"invalid line"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    bool readOn = false;
    const world::RoomDefinition& hall = readRoom(c.statement, readOn);
    // Copied into plain vectors so that one comparison checks the number of triples, their order
    // and their values.
    std::vector<std::vector<int32_t>> triples;
    for (uint32_t k = 0; k < hall.controls.count; ++k) {
      const world::ControlTriple& t = hall.controls.items[k];
      triples.push_back({t.control, t.firstTarget, t.secondTarget});
    }
    EXPECT_EQ(triples, c.triples);
    EXPECT_EQ(readOn, c.readOn);
    EXPECT_EQ(statementErrors(c.readOn, c.errors), c.errors);
  }
}

// What is stored is the index that the lookups of the fixture return: 1 and 3 for the hooks, 0 for
// the help entry. Names may be quoted or bare and in either case. Unlike a control, a trigger
// without its closing parenthesis stores nothing.
TEST_F(ZoneStatements, TriggersAndHelpTextsKeepTheIndexOfTheirName) {
  struct Case {
    const char* statement;
    std::vector<int32_t> hooks, helps;
    bool readOn;
    Lines errors;
  };
  const Case cases[] = {
      {"trigger ( SECRETBONUS ) ; trigger ( \"closeGate\" ) ;", {1, 3}, {}, true, {}},
      {"signalHelpText ( \"doors\" ) ;", {}, {0}, true, {}},
      {"trigger ( ancientVault ) ;", {}, {}, false, {"trigger 'ancientVault' not defined"}},
      {"signalHelpText ( \"windows\" ) ;", {}, {}, false, {"help 'windows' not defined"}},
      {"trigger closeGate ;", {}, {}, false, {"invalid line"}},
      {"trigger ( 3 ) ;", {}, {}, false, {"invalid line"}},
      {"trigger ( closeGate ;", {}, {}, false, {"invalid line"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    bool readOn = false;
    const world::RoomDefinition& hall = readRoom(c.statement, readOn);
    // Index 0 is a valid help entry, so the length of the list, not the value, tells a stored
    // entry from none.
    std::vector<int32_t> hooks, helps;
    for (uint32_t k = 0; k < hall.listedParams46.count; ++k) hooks.push_back(hall.listedParams46.items[k]->paramInt());
    for (uint32_t k = 0; k < hall.listedParams47.count; ++k) helps.push_back(hall.listedParams47.items[k]->paramInt());
    EXPECT_EQ(hooks, c.hooks);
    EXPECT_EQ(helps, c.helps);
    EXPECT_EQ(readOn, c.readOn);
    EXPECT_EQ(statementErrors(c.readOn, c.errors), c.errors);
  }
}

// The cuts fall inside a nested vector, after a name, after a comma and before a closing
// parenthesis. With a semicolon in its place a missing parenthesis is an error, as the cases above
// show; at the end of the file it must pass without a report.
TEST_F(ZoneStatements, TheEndOfTheFileInsideAStatementEndsItAndTheFileLoads) {
  expectCutFilesLoad({"place ( \"kChest\" , floor , 1 , vector ( 1 ,", "place ( \"kChest\"", "control ( 1 ,",
                      "dualcontrol ( 1 , 2 , 3", "trigger ( closeGate", "signalHelpText ("},
                     "room \"hall\" house GENERAL {\n");
}

}  // namespace
