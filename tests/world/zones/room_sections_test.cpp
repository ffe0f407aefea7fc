// Room, portal and panel sections of a dungeon file: the header, the two
// parameter tables with their odd spots, door ids, and what a refused
// section leaves for the top level to read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/model_system.h"
#include "tests/world/support/describe_value.h"
#include "tests/world/support/zone_file.h"
#include "world/zones/zone_room_builder.h"

namespace {

using world_testing::describe;
using Lines = std::vector<std::string>;

// The errors are written without a line number, since checkParameters adds the "3: ". The code is
// compared only when a value was made, so cases that expect "(none)" just carry 0.
struct Parameter {
  const char* text;  // one statement of the section
  uint32_t code;
  const char* stored;  // describe() of the section's first value; "(none)" when none was made
  Lines errors;        // on line 3
};

class RoomSections : public world_testing::ZoneFileTest {
 protected:
  // Each statement alone in a section of its own, on line 3.
  void checkParameters(const char* open, const Parameter* cases, size_t count, bool portal);
};

void RoomSections::checkParameters(const char* open, const Parameter* cases, size_t count, bool portal) {
  for (size_t k = 0; k < count; ++k) {
    const Parameter& c = cases[k];
    SCOPED_TRACE(c.text);
    restart();
    world::DungeonDefinition& zone =
        load(std::string("room \"hall\" house GENERAL {\n") + open + "\n" + c.text + "\n} }\n");
    // Both count checks are ASSERTs because items[0] is used right after them. A failure leaves
    // the function, so the remaining cases of the table are not run.
    ASSERT_EQ(zone.roomDefinitions.count, 1u);
    const auto& sections =
        portal ? zone.roomDefinitions.items[0]->portalDefinitions : zone.roomDefinitions.items[0]->panelDefinitions;
    ASSERT_EQ(sections.count, 1u);
    const world::StyleBlock& block = *sections.items[0];
    // A refused statement can still leave a value, described as "unset", while an unknown
    // parameter leaves none. The null pointer stands for the second case and has no code to
    // compare.
    const world::ParamValue* value = block.params.count ? block.params.items[0] : nullptr;
    EXPECT_EQ(describe(value), c.stored);
    if (value) {
      EXPECT_EQ(value->code, c.code);
    }
    Lines expected;
    for (const std::string& e : c.errors) expected.push_back("3: " + e);
    EXPECT_EQ(errors(), expected);
  }
}

const std::string kInvalid = "invalid line";
// The numbers in this message are padded, so the spaces before 0.000 and 1.000 belong to the text
// and must match exactly.
const std::string kOutside0 = "value 0 is outside valid range [ 0.000,  1.000]";

TEST_F(RoomSections, PortalParametersTakeTheirValueForms) {
  // The parameter is added before its value is checked, so a refused value leaves it "unset", or
  // at 1 where a number was out of range. In "range ( 0 , 0.5 )" the 0 is refused and becomes 1,
  // then 0.5 is below that first value, so a second message follows and the range ends as 1 to 1.
  // "range ( 0 , 1 )" ends the same with one message, since 1 is not below 1. Choices without
  // weights share evenly, 0.5 each for two.
  const Parameter cases[] = {
      {"direction = north ;", 51, "int -3", {}},
      {"direction = outgoing ;", 51, "int -5", {}},
      {"direction = random ( north , east ) ;", 51, "list int -3@0.5 int -2@0.5", {}},
      {"direction = 5 ;", 51, "unset", {kInvalid}},
      {"loopExitID = 4 ;", 52, "int 4", {}},
      {"loopExitID = 4.5 ;", 52, "unset", {"invalid loop exit id"}},
      {"loopEntranceID = north ;", 53, "unset", {"invalid loop entrance id"}},
      {"percent = 0 ;", 54, "float 1", {"'0' must be between (0, 1]"}},
      {"percent = 1 ;", 54, "float 1", {}},
      {"percent = 0.25 ;", 54, "float 0.25", {}},
      {"physicalDoor = -0.5 ;", 55, "float 1", {"'-0.5' must be between (0, 1]"}},
      {"percent = range ( 0 , 0.5 ) ;", 54, "range 1 1", {kOutside0, "second range value larger than first"}},
      {"position = vector ( 0.5 , 1 , 0 ) ;", 56, "vector 0.5 1 0 0", {}},
      {"position = 0.5 ;", 56, "unset", {"invalid 'position'"}},
      {"multiportal = 3 ;", 58, "int 3", {}},
      {"multiportal = 0 ;", 58, "int 1", {"multiPortal must be at least 1"}},
      // "internal" reads like "multiportal", its message and checked range included
      {"internal = 0 ;", 57, "int 1", {"multiPortal must be at least 1"}},
      {"internal = 2.5 ;", 57, "unset", {kInvalid}},
      {"internal = range ( 0 , 1 ) ;", 57, "range 1 1", {kOutside0}},
      {"portalStyle = barrel ;", 1, "int 16", {}},
      {"portalStyle = \"x.tex\" ;", 1, "int 2", {}},  // the converter's fallback, with its database line
      // arch sizes: a number as written, ranges and lists checked
      {"archwidth = 2.5 ;", 23, "float 2.5", {}},
      {"archheight = random ( 0.5 , 2 ) ;",
       24,
       "list float 0.5@0.5 float 1@0.5",
       {"value 2 is outside valid range [ 0.000,  1.000]"}},
      {"archBaseHeight = range ( 0 , 0.5 ) ;", 25, "range 0 0.5", {}},
      // not a portal parameter: every token up to the ";" is reported
      {"floormaterial = \"x.tex\" ;", 0, "(none)", {kInvalid, kInvalid, kInvalid}},
      {"direction north ;", 51, "unset", {kInvalid}},
  };
  // The id after "portal" is part of the opening text. It can be the same in every case because
  // each case loads a room of its own, and ids need only differ within one room.
  checkParameters("portal 1 {", cases, std::size(cases), true);
}

TEST_F(RoomSections, PanelParametersTakeTheirValueForms) {
  // The table marks where a panel parts from a portal: "outgoing" is no direction for a panel, and
  // "internal = 0" is stored as 0 instead of being raised to 1. "panel = 4" is refused because a
  // prop model has to be named in quotes. The unknown "multiportal" makes no value, and each of
  // its three tokens before the ";" is reported.
  const Parameter cases[] = {
      {"type = niche ;", 49, "int 16", {}},
      {"type = random ( niche , window ) ;", 49, "list int 16@0.5 int 32@0.5", {}},
      {"style = ogive ;", 50, "int 32", {}},
      {"direction = east ;", 51, "int -2", {}},
      {"direction = outgoing ;", 51, "unset", {kInvalid}},
      {"percent = 0 ;", 54, "float 1", {"'0' must be between (0, 1]"}},
      {"position = vector ( 0.25 , 0 , 0 ) ;", 56, "vector 0.25 0 0 0", {}},
      // the integer part of any number token
      {"internal = 1.5 ;", 57, "int 1", {}},
      {"internal = 0 ;", 57, "int 0", {}},
      {"internal = north ;", 57, "unset", {kInvalid}},
      {"archdepth = 3 ;", 22, "float 3", {}},
      // unlike a portal's, a panel's base height is checked from the least size
      {"archBaseHeight = range ( 0 , 0.5 ) ;", 25, "range 1 1", {kOutside0, "second range value larger than first"}},
      {"panel = 4 ;", 68, "unset", {kInvalid}},
      {"multiportal = 2 ;", 0, "(none)", {kInvalid, kInvalid, kInvalid}},
  };
  checkParameters("panel {", cases, std::size(cases), false);
}

TEST_F(RoomSections, PanelPropModelsAreNamedByIdWithoutRegardToCase) {
  // The same id is written in three spellings, under two parameters and inside a random list, so
  // that plain values and list choices are both shown to resolve to one model.
  world::DungeonDefinition& zone = load(
      "room \"hall\" house GENERAL {\n"
      "  panel { panel = \"DoorFrame\" ; crenellation = \"doorframe\" ; }\n"
      "  panel { panel = random ( \"crenel\" , \"DOORFRAME\" ) ; }\n"
      "}\n");
  EXPECT_TRUE(errors().empty());
  const auto& panels = zone.roomDefinitions.items[0]->panelDefinitions;
  ASSERT_EQ(panels.count, 2u);
  const world::ParamValue* frame = panels.items[0]->params.items[0];
  const world::ParamValue* crenel = panels.items[0]->params.items[1];
  const world::ParamValue* list = panels.items[1]->params.items[0];
  EXPECT_EQ(frame->code, 68u);
  EXPECT_EQ(crenel->code, 69u);
  ASSERT_EQ(frame->kind, world::kParamName);
  EXPECT_EQ(describe(crenel), describe(frame)) << "one prop model";
  // Looking the model up from the test, in yet another spelling, must find the entry the reader
  // made and not add a second one.
  EXPECT_EQ(frame->name, render::findOrAddPropModel(u"DOORFRAME"));
  ASSERT_EQ(list->choices.count, 2u);
  // "crenel" has to differ from the door frame. Without this check a lookup that gave every id the
  // same model would pass.
  EXPECT_NE(list->choices.items[0]->name, frame->name);
  EXPECT_EQ(list->choices.items[1]->name, frame->name);
}

TEST_F(RoomSections, ARangeOrListValueEndsAtItsSemicolonAndTheNextStatementIsRead) {
  // A range or list has its own closing parenthesis and then the ";" of the statement. If reading
  // the value ran past that ";", the direction or multiportal statement behind it would be lost
  // and the count would fall below four.
  world::DungeonDefinition& zone = load(
      "room \"hall\" house GENERAL {\n"
      "  portal 1 { percent = range ( 0.2 , 0.6 ) ; direction = north ;\n"
      "             physicalDoor = random ( 0.5 , 0.25 ) ; multiportal = 2 ; }\n"
      "  panel { percent = random ( 0.5 ) ; type = niche ; }\n"
      "}\n");
  EXPECT_TRUE(errors().empty());
  const world::StyleBlock& portal = *zone.roomDefinitions.items[0]->portalDefinitions.items[0];
  ASSERT_EQ(portal.params.count, 4u);
  EXPECT_EQ(describe(portal.params.items[0]), "range 0.2 0.6");
  EXPECT_EQ(describe(portal.params.items[1]), "int -3");
  EXPECT_EQ(describe(portal.params.items[2]), "list float 0.5@0.5 float 0.25@0.5");
  EXPECT_EQ(describe(portal.params.items[3]), "int 2");
  const world::StyleBlock& panel = *zone.roomDefinitions.items[0]->panelDefinitions.items[0];
  // The one-choice list counts as a single parameter, which puts the type statement in second
  // place.
  ASSERT_EQ(panel.params.count, 2u);
  EXPECT_EQ(describe(panel.params.items[1]), "int 16");
}

TEST_F(RoomSections, DoorIdsAreAbsoluteAndUniqueWithinARoom) {
  world::DungeonDefinition& zone = load(
      "room \"hall\" house GENERAL {\n"
      "  portal -3 { direction = north ; }\n"
      "  portal 2 { direction = east ; }\n"
      "  portal 3 { direction = west ;\n"
      "  }\n"
      "  panelsX = 9 ;\n"
      "} ;\n"
      "room \"side\" house GENERAL { portal 3 { direction = south ; } }\n");
  // The repeated id ends its section; its body is read as room statements
  // and its "}" closes the room, so the room's own statement after it goes
  // to the top level.
  EXPECT_EQ(errors(),
            (Lines{"4: door id 3 already used in this room", "4: invalid line:{", "4: invalid line", "4: invalid line",
                   "4: invalid line", "6: invalid line", "6: invalid line", "6: invalid line", "7: invalid line"}));
  ASSERT_EQ(zone.roomDefinitions.count, 2u);
  const world::RoomDefinition& hall = room(0);
  // The refused section joined the room before its id was checked. Code that walks
  // portalDefinitions must therefore expect entries whose tag is -1.
  ASSERT_EQ(hall.portalDefinitions.count, 3u) << "the refused section stays, without a door id";
  EXPECT_EQ(hall.portalDefinitions.items[0]->tag, 3);
  EXPECT_EQ(hall.portalDefinitions.items[1]->tag, 2);
  EXPECT_EQ(hall.portalDefinitions.items[2]->tag, -1);
  // The first section keeps the id: a lookup of 3 gives the one written as -3, not the refused
  // repeat.
  EXPECT_EQ(hall.findPortalDefinition(3), hall.portalDefinitions.items[0]);
  EXPECT_EQ(hall.findPortalDefinition(2), hall.portalDefinitions.items[1]);
  EXPECT_EQ(hall.findPortalDefinition(5), nullptr);
  EXPECT_EQ(hall.params.count, 0u) << "panelsX was read at the top level";
  EXPECT_EQ(room(1).findPortalDefinition(3), room(1).portalDefinitions.items[0]) << "another room may reuse it";
}

TEST_F(RoomSections, TheHeaderGivesNameAreaFlagsAndRoomType) {
  world::DungeonDefinition& zone = load(
      "room \"Hall\" house GREATROOM { }\n"
      "room \"crypt\" cellar STAIRS { }\n");
  EXPECT_TRUE(errors().empty());
  ASSERT_EQ(zone.roomDefinitions.count, 2u);
  // The name keeps its case as written, although a repeated room name is found without regard to
  // case.
  EXPECT_EQ(room(0).name, u"Hall");
  EXPECT_EQ(room(0).tag, 0x4);
  EXPECT_EQ(room(0).roomType, 3);
  EXPECT_EQ(room(1).tag, 0x2000);
  EXPECT_EQ(room(1).roomType, 19);

  // A definition made without any header shows the starting values that a refused header leaves in
  // place.
  const world::RoomDefinition fresh;
  EXPECT_EQ(fresh.tag, 0x400000) << "the stronghold flag until a header names the area";
  EXPECT_EQ(fresh.roomType, 1);
  EXPECT_FALSE(fresh.hasName());
}

TEST_F(RoomSections, ARefusedHeaderEndsTheSectionAndTheTopLevelReadsOn) {
  // The room joins the zone once its name has been read, so a missing name leaves 0 definitions,
  // while a bad type or a missing brace leaves 1. In the first case "5" takes the name message,
  // and the seven that follow are for "house", "GENERAL", "{", "panelsX", "=", "3" and the final
  // "}".
  struct Case {
    const char* text;
    uint32_t definitions;  // kept in the zone
    Lines errors;
  } cases[] = {
      {"room 5 house GENERAL { panelsX = 3 ; }",
       0,
       {"1: expected room name", "1: invalid line", "1: invalid line", "1: invalid line", "1: invalid line",
        "1: invalid line", "1: invalid line", "1: invalid line"}},
      {"room \"a\" house 7 { }", 1, {"1: expected room type", "1: invalid line", "1: invalid line"}},
      {"room \"a\" { }", 1, {"1: expected room type", "1: invalid line"}},
      {"room \"a\" house GENERAL { } room \"A\" house GENERAL { } ;",
       1,
       {"1: room 'A' already defined", "1: invalid line", "1: invalid line", "1: invalid line", "1: invalid line"}},
      {"room \"a\" house GENERAL panelsX = 2 ; }", 1, {"1: expected open brace", "1: invalid line", "1: invalid line"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    restart();
    world::DungeonDefinition& zone = load(c.text);
    EXPECT_EQ(zone.roomDefinitions.count, c.definitions);
    EXPECT_EQ(errors(), c.errors);
  }
}

TEST_F(RoomSections, RoomStatementsStoreStylesTrimsAndChannels) {
  // The text mixes plain parameters, nested trim and channel blocks, a portal and an unknown word,
  // with a lone ";" that is accepted. The unknown "zone" must not stop the room from being read to
  // its end.
  load(
      "room \"hall\" house GENERAL {\n"
      "  panelsX = 6 ; ;\n"
      "  trim walltop { width = 0.25 ; }\n"
      "  channel { depth = 0.4 ; }\n"
      "  portal 1 { direction = north ; }\n"
      "  floormaterial = \"hall.tex\" ;\n"
      "  zone ;\n"
      "}\n");
  EXPECT_EQ(errors(), (Lines{"7: invalid line:zone"}));
  const world::RoomDefinition& hall = room(0);
  std::vector<uint32_t> codes;
  for (uint32_t k = 0; k < hall.params.count; ++k) codes.push_back(hall.params.items[k]->code);
  // Trim and channel values go into the room's own list in file order, between panelsX and
  // floormaterial. The portal's direction is missing here because a portal section keeps its own
  // parameters.
  EXPECT_EQ(codes, (std::vector<uint32_t>{13, 81, 136, 35}));
  ASSERT_EQ(hall.portalDefinitions.count, 1u);
  EXPECT_EQ(describe(hall.portalDefinitions.items[0]->params.items[0]), "int -3");
}

}  // namespace
