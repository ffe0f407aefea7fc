// The roomtransitions section and how a new room of a zone is chosen and
// tied to the room it is entered from: the reader's states and messages,
// the weighted pick, rule matching, zone hops, and the portals of a whole
// zone built room by room.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/world/support/zone_world.h"
#include "world/zones/transition_rule.h"

namespace {

using Lines = std::vector<std::string>;

// Most tests here load rules into the keep zone, then make a portal in a source room and build the
// room behind it, so that reading a rule and using it are checked together.
class RoomTransitions : public world_testing::ZoneWorldTest {
 protected:
  // Rooms "a", "b", "c" and "d" and the given section.
  world::DungeonDefinition& withRules(const std::string& section) {
    return load(
        "room \"a\" house GENERAL { }\nroom \"b\" house GENERAL { }\n"
        "room \"c\" house GENERAL { }\nroom \"d\" house GENERAL { }\n"
        "roomtransitions {\n" +
        section + "}\n");
  }
  static const world::TransitionRule& rule(uint32_t k) { return *keep().transitionRules.items[k]; }
  // Gives the targets as pairs of index and weight, in file order. The index is a room of the zone
  // or, when the rule's zoneTarget is set, a zone.
  static std::vector<std::pair<int32_t, float>> targets(const world::TransitionRule& r) {
    std::vector<std::pair<int32_t, float>> out;
    for (uint32_t k = 0; k < r.targets.count; ++k)
      out.push_back({r.targets.items[k]->value.i, r.targets.items[k]->weight});
    return out;
  }
  // The definition built behind a portal of a room of definition `from`
  // leaving through `wall`, with the given door id; -1 when the build failed.
  int32_t builtBehind(int32_t from, int32_t wall, int32_t doorId = -1) {
    // Walls are given by number: judging by the rules they match in these tests, 0 is west, 1
    // north, 2 east and 3 south. The door id defaults to -1, which stands for an exit without one.
    world::Portal& portal = sourcePortal(from, wall, doorId);
    Build b;
    build(b, &portal);
    return b.ok ? b.room->plan.roomDefinitionIndex : -1;
  }
};

TEST_F(RoomTransitions, RulesAreStoredInFileOrder) {
  // The weights cover three forms: 0.25 is kept, a missing weight counts as 1, and 50 is stored as
  // 1 as well. "keep" and "annex" are zones 0 and 1, so the last rule's targets 0 and 1 are zones,
  // not the rooms "a" and "b".
  withRules(
      "startroom \"c\" ;\n"
      "\"a\" north \"b\" ;\n"
      "\"a\" 4 south random ( \"b\" ( 0.25 ) , \"c\" , \"d\" ( 50 ) ) ;\n"
      "\"b\" -2 east zone \"annex\" ;\n"
      "\"b\" up zone random ( \"keep\" ( 0.5 ) , \"annex\" ) ;\n");
  EXPECT_TRUE(errors().empty()) << errors()[0];
  EXPECT_EQ(keep().startRoom, 2);
  // This has to be an ASSERT, because the loop below reads exactly four rules and rule() does not
  // check its index.
  ASSERT_EQ(keep().transitionRules.count, 4u);
  struct Expected {
    int32_t source, door, direction;
    uint8_t zone;
    std::vector<std::pair<int32_t, float>> targets;
  } expected[] = {{0, -1, -3, 0, {{1, 1.0f}}},
                  {0, 4, -1, 0, {{1, 0.25f}, {2, 1.0f}, {3, 1.0f}}},
                  {1, -2, -2, 1, {{1, 1.0f}}},
                  {1, -1, -7, 1, {{0, 0.5f}, {1, 1.0f}}}};
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(rule(k).sourceRoom, expected[k].source);
    EXPECT_EQ(rule(k).doorId, expected[k].door) << "as written";
    EXPECT_EQ(rule(k).direction, expected[k].direction);
    EXPECT_EQ(rule(k).zoneTarget, expected[k].zone);
    EXPECT_EQ(targets(rule(k)), expected[k].targets);
  }
}

TEST_F(RoomTransitions, ErrorsGoBackToTheTopLevel) {
  // A rule joins the zone once its source room is known, so a bad direction, target or zone still
  // counts as 1, while an unknown source or start room leaves 0. A repeat is refused as soon as
  // its direction has been read, so its target is left over as an "invalid line". A door id may be
  // used once per room whatever the direction, but it does not clash with a rule that has none.
  struct Case {
    const char* name;
    const char* section;
    Lines errors;
    uint32_t rules;
  } cases[] = {
      // The section's "}" is then a stray top-level token.
      {"a repeated source without door id",
       "\"a\" north \"b\" ;\n\"a\" north \"c\" ;\n",
       {"7: room and direction are already a transition source", "7: invalid line", "8: invalid line"},
       2},
      {"a repeated door id in another direction",
       "\"a\" 3 north \"b\" ;\n\"a\" 3 south \"c\" ;\n",
       {"7: room and direction are already a transition source", "7: invalid line", "8: invalid line"},
       2},
      {"a door id beside a rule without", "\"a\" north \"b\" ;\n\"a\" 3 north \"c\" ;\n", {}, 2},
      // The rules after a broken one are read as top-level statements.
      {"an unknown target",
       "\"a\" north \"x\" ;\n\"b\" north \"c\" ;\n",
       {"6: invalid line", "7: invalid line", "7: invalid line", "7: invalid line", "8: invalid line"},
       1},
      {"an unknown direction",
       "\"a\" sideways \"b\" ;\n",
       {"6: invalid line", "6: invalid line", "7: invalid line"},
       1},
      // A ";" in place of the direction ends the rule there.
      {"a missing direction",
       "\"a\" ; \"b\" north \"c\" ;\n",
       {"6: expected direction (north, south, east, west)", "6: invalid line", "6: invalid line", "6: invalid line",
        "7: invalid line"},
       1},
      {"an undeclared zone", "\"a\" north zone \"elsewhere\" ;\n", {"6: zone not declared", "7: invalid line"}, 1},
      {"an unknown start room", "startroom \"x\" ;\n", {"6: room 'x' not defined", "7: invalid line"}, 0},
      {"an unknown source room",
       "\"x\" north \"b\" ;\n",
       {"6: invalid line", "6: invalid line", "6: invalid line", "7: invalid line"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh zone for each case keeps rules and messages of the case before out of the counts.
    freshZone();
    withRules(c.section);
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(keep().transitionRules.count, c.rules);
    // These errors do not fail the load: the zone counts as loaded, with the broken rules in it.
    // Only a malformed random list, tested below, makes the load fail.
    EXPECT_EQ(keep().loaded, 1);
  }
  // The repeated rule stays, its direction unset.
  freshZone();
  withRules("\"a\" north \"b\" ;\n\"a\" north \"c\" ;\n");
  // Code that reads the rules must expect such a leftover entry: it has a source room but neither
  // a usable direction nor a target.
  EXPECT_EQ(rule(1).direction, -8);
  EXPECT_EQ(rule(1).targets.count, 0u);
}

TEST_F(RoomTransitions, ARandomListWithoutParenthesisFailsTheLoadUntilFixed) {
  // The file is written and loaded by hand so that the false result can be checked. Unlike the
  // errors above, this one leaves loaded at 0, and nothing after the broken list is reported.
  write("dungeon", "keep.dun",
        "room \"a\" house GENERAL { }\nroomtransitions { startroom \"a\" ;\n\"a\" north random \"a\" ;\n}\n");
  EXPECT_FALSE(world::loadDungeonFile(keep()));
  EXPECT_EQ(errors(), Lines{"3: invalid line"});
  EXPECT_EQ(keep().loaded, 0);
  // A trailing comma, a room the file does not define and a weight that is no number each spoil
  // the list in the same way, with one message.
  for (const char* list : {"random ( \"a\" , )", "random ( \"b\" )", "random ( \"a\" ( x ) )"}) {
    SCOPED_TRACE(list);
    clearLines();
    write("dungeon", "keep.dun",
          std::string("room \"a\" house GENERAL { }\nroomtransitions { \"a\" north ") + list + " ; }\n");
    EXPECT_FALSE(world::loadDungeonFile(keep()));
    EXPECT_EQ(errors().size(), 1u);
  }
  clearLines();
  // With the parentheses in place the same zone loads, so a failed read does not block a later
  // one.
  load("room \"a\" house GENERAL { }\nroomtransitions { startroom \"a\" ;\n\"a\" north random ( \"a\" ) ;\n}\n");
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(keep().transitionRules.count, 1u) << "the earlier reads' rules are gone";
}

TEST_F(RoomTransitions, TheWeightedPickUsesWeightsAsWritten) {
  // All weights are stored as written and never scaled to a sum of 1, which the draws below make
  // visible. "d" is the only target of the last rule.
  withRules(
      "\"a\" north random ( \"b\" ( 0.25 ) , \"c\" ( 0.75 ) ) ;\n"
      "\"a\" south random ( \"b\" , \"c\" ) ;\n"
      "\"a\" east random ( \"b\" ( 0.2 ) , \"c\" ( 0.3 ) ) ;\n"
      "\"a\" west random ( \"c\" ( 50 ) , \"b\" ) ;\n"
      "\"b\" north \"d\" ;\n");
  ASSERT_TRUE(errors().empty()) << errors()[0];
  // A draw is held against the running sum of the weights. For rule 0 a draw of 0.26 passes 0.25
  // and falls to "c". In rule 1 "b" weighs 1 and takes every draw, so "c" is never reached. In
  // rule 2 the sum ends at 0.5, and a draw above it, such as 0.51, goes back to the first target.
  // In rule 3 the 50 counts as 1, so "c" takes even the highest draws.
  struct Case {
    uint32_t rule;
    float low, high;
    int32_t target;
  } cases[] = {
      {0, 0.0f, 0.24f, 1},  {0, 0.26f, 0.99f, 2}, {1, 0.0f, 0.1f, 1}, {1, 0.9f, 1.0f, 1}, {2, 0.0f, 0.19f, 1},
      {2, 0.21f, 0.49f, 2}, {2, 0.51f, 1.0f, 1},  {3, 0.9f, 1.0f, 2}, {4, 0.0f, 1.0f, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rule) + " from " + std::to_string(c.low));
    // Gives a generator state whose next draw lies between low and high, so that the pick can be
    // foreseen. A result of 0 means that none was found.
    const uint32_t state = world_testing::stateDrawing({{c.low, c.high}});
    ASSERT_NE(state, 0u);
    world_testing::setTerrainState(state);
    EXPECT_EQ(world::pickTransitionTarget(rule(c.rule)), c.target);
    // The number of draws matters as much as the result: one draw more or less would shift every
    // later value taken from the same generator.
    EXPECT_EQ(world_testing::terrainDrawsSince(state), c.rule == 4 ? 0 : 1) << "one target needs no draw";
  }
}

TEST_F(RoomTransitions, TheExitsDirectionAndDoorChooseTheRule) {
  // "a" has two rules for east, one bound to door 5 and one without a door id, while its west rule
  // is bound to door 6 alone. The cases can so tell a matching door from a fallback.
  withRules(
      "startroom \"a\" ;\n"
      "\"a\" north \"b\" ;\n"
      "\"a\" south \"c\" ;\n"
      "\"a\" 5 east \"d\" ;\n"
      "\"a\" east \"c\" ;\n"
      "\"a\" 6 west \"b\" ;\n"
      "\"b\" up \"d\" ;\n");
  ASSERT_TRUE(errors().empty()) << errors()[0];
  // Door 5 takes its own rule to "d", and door 4 falls to the rule without an id and reaches "c".
  // Where nothing matches, the build does not fail but uses the source room of the zone's first
  // rule, here "a". The up rule can never match because an exit's direction comes from its wall.
  struct Case {
    const char* name;
    int32_t from, wall, door, built;
  } cases[] = {
      {"north", 0, 1, -1, 1},
      {"south", 0, 3, -1, 2},
      {"east through door 5", 0, 2, 5, 3},
      {"east through another door", 0, 2, 4, 2},
      {"west through another door: no rule, the first rule's source", 0, 0, 4, 0},
      {"west through door 6", 0, 0, 6, 1},
      {"an up rule never matches", 1, 1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(builtBehind(c.from, c.wall, c.door), c.built);
  }
  EXPECT_EQ(keep().cultureIndex, -1) << "set only while a room is built";
}

TEST_F(RoomTransitions, ZoneRulesFollowOneHopIntoTheOtherZonesRules) {
  // In annex "x" is index 0 and "y" is index 1. Its rules are matched against the index of the
  // room in keep, so leaving keep's "a" looks for rules of annex's "x".
  write("dungeon", "annex.dun",
        "room \"x\" house GENERAL { }\nroom \"y\" house GENERAL { }\n"
        "roomtransitions { \"y\" north \"x\" ; \"x\" south zone \"keep\" ; }\n");
  withRules(
      "startroom \"a\" ;\n"
      "\"a\" north zone \"annex\" ;\n"
      "\"a\" south zone \"annex\" ;\n");
  ASSERT_TRUE(errors().empty()) << errors()[0];
  // Index 0 north: annex has no such rule, so its first rule's source "y".
  world::Portal& north = sourcePortal(0, 1);
  // The north exit leads to annex, which has a north rule for index 1 but not for index 0. The
  // choice falls to the source of annex's first rule, "y", and the room is built from annex.
  Build b;
  build(b, &north);
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.room->plan.zoneIndex, 1);
  EXPECT_EQ(b.room->plan.roomDefinitionIndex, 1);
  EXPECT_EQ(keep().cultureIndex, -1);
  // Both zones must have their culture index reset, not just the one the player came from, since
  // the hop brings the second zone into the build.
  EXPECT_EQ(world::gDungeonRegistry().zones.items[1]->cultureIndex, -1);
  // Index 0 south leads to annex, whose rule for index 0 south leads back.
  clearLines();
  world::Portal& south = sourcePortal(0, 3);
  // This second build starts in keep, goes to annex and would have to go on to keep. Two hops are
  // refused with a message, which also keeps zones that point at each other from looping.
  Build again;
  build(again, &south);
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(lines(), Lines{"more than one zone transition from annex.dun"});
}

TEST_F(RoomTransitions, AZoneThatCannotChooseARoomFailsWithOneMessage) {
  // The entered flag chooses between building the zone's first room, which needs a startroom, and
  // building behind a portal, which needs the rules. Each case breaks just the part its own way in
  // depends on.
  struct Case {
    const char* name;
    const char* file;
    bool entered;
    Lines lines;
  } cases[] = {
      {"no start room",
       "room \"a\" house GENERAL { }\nroomtransitions { \"a\" north \"a\" ; }\n",
       false,
       {"no startroom in keep.dun"}},
      {"no rules",
       "room \"a\" house GENERAL { }\nroomtransitions { startroom \"a\" ; }\n",
       true,
       {"no room transitions in keep.dun"}},
      {"a rule without target",
       "room \"a\" house GENERAL { }\nroomtransitions { startroom \"a\" ;\n\"a\" north \"x\" ;\n}\n",
       true,
       {"a room transition without target in keep.dun"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshZone();
    load(c.file);
    // Loading the third file reports its unknown target, and those lines must go before the build,
    // because the comparison below covers every line written.
    clearLines();
    Build b;
    if (c.entered) {
      // The portal leaves room 0 through the north wall, which is the exit the third file's rule
      // is written for. The rule is therefore found, and its missing target is what stops the
      // build.
      world::Portal& portal = sourcePortal(0, 1);
      build(b, &portal);
    } else {
      build(b);
    }
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(lines(), c.lines);
  }
}

TEST_F(RoomTransitions, BadBuildsFailWithoutAMessage) {
  // The rules are complete here, so each failure below comes from the arguments of the build and
  // not from the zone.
  withRules("startroom \"a\" ;\n\"a\" north \"b\" ;\n");
  clearLines();
  Build noCulture;
  build(noCulture, nullptr, 7);
  EXPECT_FALSE(noCulture.ok);
  // A wall at 45 degrees faces no compass direction.
  world::Portal& portal = sourcePortal(0, 1);
  // The portal was made in wall 1, so this turns the very wall it leaves through. Both parts are
  // the root of one half, which keeps the normal at length 1 and changes nothing but its
  // direction.
  source_->wallSegments.items[1].outwardNormal = {std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)};
  Build diagonal;
  build(diagonal, &portal);
  EXPECT_FALSE(diagonal.ok);
  // This covers both builds: neither may write a line, unlike the failures for a zone's own rules.
  EXPECT_TRUE(lines().empty());
}

// A zone of six rooms of different sizes, heights and entry alignments,
// reached through axis and outgoing exits and a door-id rule.
constexpr const char* kSixRooms =
    "room \"hall\" house GENERAL { panelwidth = 2 ; panelsX = 7 ; panelsZ = 5 ;\n"
    "  portal 1 { direction = north ; position = vector ( 0.5 , 0 , 0 ) ; }\n"
    "  portal 2 { direction = east ; position = vector ( 0.2 , 0 , 0 ) ; }\n"
    "  portal 3 { direction = west ; position = vector ( 0.8 , 0 , 0 ) ; }\n"
    "  portal 4 { direction = south ; position = vector ( 0.5 , 0 , 0 ) ; }\n}\n"
    "room \"gallery\" house GENERAL { panelsX = 3 ; panelsZ = 6 ; entryAlignment = left ;\n"
    "  portal 1 { direction = outgoing ; position = vector ( 0.5 , 0 , 0 ) ; archBaseHeight = 0.3 ; }\n}\n"
    "room \"tower\" house GENERAL { panelsX = 3 ; panelsZ = 3 ; roomHeightOffset = -0.75 ; }\n"
    "room \"cellar\" house GENERAL { panelwidth = 3 ; panelsX = 2 ; panelsZ = 4 ; entryAlignment = right ; }\n"
    "room \"vestry\" house GENERAL { panelsX = 2 ; panelsZ = 2 ; wallthickness = 0.25 ; }\n"
    "room \"porch\" house GENERAL { panelsX = 4 ; panelsZ = 2 ; }\n"
    "roomtransitions { startroom \"hall\" ;\n"
    "  \"hall\" north \"gallery\" ; \"hall\" east \"cellar\" ; \"hall\" 3 west \"vestry\" ;\n"
    "  \"hall\" south \"porch\" ; \"gallery\" north \"tower\" ; }\n";

TEST_F(RoomTransitions, EveryPortalOfABuiltZoneCarriesEachSideOntoTheOther) {
  load(kSixRooms);
  ASSERT_TRUE(errors().empty()) << errors()[0];
  // The culture has to be set before the entry room is asked for, since building that room already
  // uses it.
  instance_->cultureIndex = culture_;
  const int32_t entry = instance_->entryRoomOfDungeon(-1);
  ASSERT_GE(entry, 0);
  // Open every portal whose far side is not built, room after room.
  std::vector<int32_t> rooms{entry};
  // The list is both the queue and the result: each opened room is appended and visited later. It
  // grows inside the loop, so the loop runs by index, as iterators could become invalid.
  for (size_t k = 0; k < rooms.size(); ++k) {
    // The ids are copied, so that the inner loop does not depend on the room's own list while
    // opening a portal adds rooms to the instance.
    const std::vector<int32_t> portals = instance_->roomAt(rooms[k])->portalIds;
    for (int32_t portalId : portals) {
      const world::Portal* portal = instance_->portalAt(portalId);
      // This also skips the portal a room was entered by, since both of its sides already have a
      // room. Without it the walk would open known rooms again.
      if (portal->sides[1].roomId != -1) continue;
      instance_->openRoomBeyondPortal(rooms[k], portalId);
      // An ASSERT is needed, as a far room of -1 would otherwise be appended and then looked up as
      // a room. Reading through the same pointer relies on the portal staying in place while rooms
      // are added.
      ASSERT_NE(portal->sides[1].roomId, -1) << "portal " << portalId;
      rooms.push_back(portal->sides[1].roomId);
    }
  }
  // The hall opens into gallery, cellar, vestry and porch, and the gallery into the tower: five
  // openings and the entry room make six.
  EXPECT_EQ(rooms.size(), 6u);
  EXPECT_TRUE(lines().empty()) << lines()[0];
  int checked = 0;
  std::vector<float> heights;
  for (int32_t roomId : rooms) {
    for (int32_t portalId : instance_->roomAt(roomId)->portalIds) {
      const world::Portal& portal = *instance_->portalAt(portalId);
      // Both rooms list the portal between them. Taking it only from the room on side 0 checks
      // each one once, which gives the count of 5 below.
      if (portal.sides[0].roomId != roomId) continue;
      SCOPED_TRACE("portal " + std::to_string(portalId));
      const core::Matrix& there = portal.sides[0].toFarRoom;
      const core::Matrix& back = portal.sides[1].toFarRoom;
      // The first three rows must be those of the identity matrix, fourth column included: rooms
      // are joined by moving them, never by turning or scaling. The shift itself stands in row 3.
      for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 4; ++col) {
          EXPECT_EQ(there.m[r][col], r == col ? 1.0f : 0.0f);
          EXPECT_EQ(back.m[r][col], r == col ? 1.0f : 0.0f);
        }
      }
      // Going there and back has to cancel out, so each part of the return shift is the negative
      // of the other.
      for (int col = 0; col < 3; ++col) EXPECT_FLOAT_EQ(back.m[3][col], -there.m[3][col]);
      const world::BoundingBox& near = portal.sides[0].outerFace;
      const world::BoundingBox& far = portal.sides[1].outerFace;
      // Moved by the shift, the middle of the near opening must land on the middle of the far one.
      // This is checked along x and z here, while the height is compared by the floors of the two
      // boxes below.
      EXPECT_NEAR((near.min.x + near.max.x) * 0.5f + there.m[3][0], (far.min.x + far.max.x) * 0.5f, 1e-4f);
      EXPECT_NEAR((near.min.z + near.max.z) * 0.5f + there.m[3][2], (far.min.z + far.max.z) * 0.5f, 1e-4f);
      EXPECT_NEAR(portal.sides[0].ownBox.box.min.y + there.m[3][1], portal.sides[1].ownBox.box.min.y, 1e-5f);
      heights.push_back(there.m[3][1]);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 5);
  // The tower's roomHeightOffset of -0.75 shows up as a shift of +0.75 on the way into it. An
  // exact search works because 0.75 has an exact float value.
  EXPECT_NE(std::find(heights.begin(), heights.end(), 0.75f), heights.end()) << "the tower's floor lies higher";
}

TEST_F(RoomTransitions, TheEntrysCompanionsTakeTheMirroredSlotsOfTheNewRoom) {
  // Both rooms are nine panels wide, so that slots can be compared one to one across the shared
  // wall. "multiportal = 3" turns the one portal section into three portals.
  load(
      "room \"hall\" house GENERAL { panelwidth = 2 ; panelsX = 9 ; panelsZ = 4 ;\n"
      "  portal 1 { direction = north ; position = vector ( 0.5 , 0 , 0 ) ; multiportal = 3 ; }\n}\n"
      "room \"nave\" house GENERAL { panelwidth = 2 ; panelsX = 9 ; panelsZ = 3 ; }\n"
      "roomtransitions { startroom \"hall\" ; \"hall\" north \"nave\" ; }\n");
  ASSERT_TRUE(errors().empty()) << errors()[0];
  instance_->cultureIndex = culture_;
  const int32_t hall = instance_->entryRoomOfDungeon(-1);
  ASSERT_GE(hall, 0);
  const std::vector<int32_t> portals = instance_->roomAt(hall)->portalIds;
  ASSERT_EQ(portals.size(), 3u);
  // The first id belongs to the main portal, which lists the other two as its companions. The
  // reference is read again after the opening, so it relies on the portal staying in place.
  const world::Portal& main = *instance_->portalAt(portals[0]);
  ASSERT_EQ(main.companionIds.size(), 2u);
  // Only the main portal is opened. The companions must be joined to the same new room by that one
  // call, with no opening of their own.
  instance_->openRoomBeyondPortal(hall, main.id);
  const int32_t nave = main.sides[1].roomId;
  ASSERT_NE(nave, -1);
  // The middle of nine slots is its own mirror image: 9 - 4 - 1 = 4.
  EXPECT_EQ(main.sides[1].slotIndex, 4);
  for (int32_t id : main.companionIds) {
    const world::Portal& companion = *instance_->portalAt(id);
    SCOPED_TRACE(companion.sides[0].slotIndex);
    EXPECT_EQ(companion.sides[1].roomId, nave);
    EXPECT_EQ(companion.sides[1].wallIndex, main.sides[1].wallIndex);
    // The two rooms face each other, so left and right change places across the wall. A companion
    // in slot 3 of the hall, for example, would come out in slot 9 - 3 - 1 = 5 of the nave.
    EXPECT_EQ(companion.sides[1].slotIndex, 9 - companion.sides[0].slotIndex - 1);
  }
}

}  // namespace
