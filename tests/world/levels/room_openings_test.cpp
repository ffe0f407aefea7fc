// The openings and portals of a generated room: entries through portals
// that lead in, on the facing wall, with their companions mirrored, and
// exits asked for by PortalSpecs, styled and then overridden by the spec.
#include <gtest/gtest.h>

#include <vector>

#include "tests/world/levels/recording_generator.h"
#include "tests/world/support/room_world.h"
#include "tests/world/support/style_text.h"
#include "world/levels/level_generator.h"
#include "world/plan/room_plan_builder.h"
#include "world/portals/portal.h"
#include "world/registry/dungeon_registry.h"
#include "world/registry/locale_description.h"
#include "world/rooms/room.h"

namespace {

using world::Portal;
using world::Room;
using world::WallOpening;

// ASSERT_TRUE needs a function that returns void, so the result comes back through the reference.
// A failed parse ends this helper but not the calling test, which goes on with whatever the block
// then holds.
void parse(const std::string& text, world::StyleBlock& block) {
  world_testing::StyleText style(text);
  ASSERT_TRUE(style.parseInto(block));
}

class RoomOpenings : public testing::Test {
 protected:
  void SetUp() override {
    // The source: 10 m by 10 m, 2 m panels, five to a wall.
    source = instance.createRoom();
    source->plan.box = {{0, 0, 0}, {10, 3, 10}};
    world::buildRoomOutline(nullptr, source->plan, 2.0f, source->wallSegments);
    // The new room: 8 m along x, 6 m along z: walls 0 and 2 of three
    // panels, 1 and 3 of four.
    room = instance.createRoom();
    room->plan.box = {{0, 0, 0}, {8, 3, 6}};
    world::buildRoomOutline(nullptr, room->plan, 2.0f, walls);
  }
  // A portal of the source's wall 1 (z = 10) at the slot; its far side free.
  Portal& leading(int32_t slot, int32_t openingKey = 0) {
    // Tests keep the returned reference while they create further portals, so a portal has to stay
    // at its address when the instance gains another.
    Portal& p = *instance.portalAt(instance.createPortal());
    world::PortalSide& s = p.sides[0];
    s.roomId = source->id();
    s.wallIndex = 1;
    s.slotIndex = slot;
    s.openingKey = openingKey;
    s.width = 1.6f;
    s.roomHeight = 2.4f;
    s.sill = 0.3f;
    s.trims[0].sizes[0] = 0.12f;
    s.trims[2].profile = 8;
    WallOpening o;
    world::initWallOpening(o);
    o.wallIndex = 1;
    o.slotIndex = slot;
    // The opening clamps the key: -1 gives storey 0 and 2 gives storey 2. The portal's side keeps
    // the raw -1.
    o.storey = std::max(openingKey, 0);
    o.archWidth = 1.6f;
    o.archHeight = 2.4f;
    world::appendWallOpening(source->exitOpenings, o);
    return p;
  }
  // Runs the generator on the fixture's own lists. Nothing is cleared here, so a test that
  // assembles more than once must reset the counts itself.
  void assemble(float heightOffset = 0.0f, const world::CultureRecord* culture = nullptr,
                const world::LocaleDescription* locale = nullptr) {
    generator.assembleRoomOpenings(*room, specs, pairs, portalIds, openings, walls, culture, locale, heightOffset);
  }
  // Finds the entry by its flag and not by its position. When there is none the failure is
  // non-fatal and the static blank keeps the returned reference valid, so the caller's next checks
  // can still run.
  const WallOpening& entryOpening() const {
    for (uint32_t k = 0; k < openings.count; ++k) {
      if (openings.items[k].isEntry) return openings.items[k];
    }
    static WallOpening none;
    ADD_FAILURE() << "no entry opening";
    return none;
  }

  // Must stay ahead of instance: members are initialised in the order they are declared, and
  // instance is made from w.
  world_testing::RoomWorld w;
  world::DungeonInstance& instance = w.addInstance();
  Room* source = nullptr;
  Room* room = nullptr;
  world::WallSegmentList walls{16};
  levels_testing::RecordingGenerator generator;
  world::PortalSpecList specs{16};
  world::EntryPairList pairs{16};
  std::vector<int32_t> portalIds;
  world::WallOpeningList openings{16};
};

TEST_F(RoomOpenings, AnEntryLiesOnTheFacingWallAtTheSidesSlotOrTheMiddle) {
  // Wall 3 of the new room is 8 m long, four panels of 2 m, so a side with no slot (-1) lands on 4
  // / 2 = 2. Zero is a real slot and must not be taken for a missing one.
  struct Case {
    int32_t newSideSlot, slot;
  } cases[] = {{-1, 2}, {1, 1}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.newSideSlot);
    // The cases share one room and one set of lists, and the checks below expect exactly one
    // opening and one portal id, so what the last case left has to go first.
    openings.count = 0;
    portalIds.clear();
    pairs.count = 0;
    Portal& p = leading(2, -1);
    p.sides[1].slotIndex = c.newSideSlot;
    world::addEntryPair(pairs, source, &p);
    assemble();
    ASSERT_EQ(openings.count, 1u);
    const WallOpening& o = openings.items[0];
    EXPECT_EQ(o.wallIndex, 3) << "the wall at the least z faces the source's wall at its greatest";
    EXPECT_EQ(o.slotIndex, c.slot);
    EXPECT_EQ(o.storey, 0) << "a negative key counts as the ground";
    EXPECT_EQ(o.isEntry, 1);
    EXPECT_EQ(o.used, 1);
    EXPECT_FLOAT_EQ(o.archWidth, 1.6f);
    EXPECT_FLOAT_EQ(o.archHeight, 2.4f);
    EXPECT_FLOAT_EQ(o.sill, 0.3f);
    EXPECT_EQ(o.doorId, -1);
    EXPECT_FLOAT_EQ(o.trims[0].sizes[0], 0.12f);
    EXPECT_EQ(o.trims[2].profile, 8);
    EXPECT_EQ(p.sides[1].roomId, room->id());
    EXPECT_EQ(p.sides[1].wallIndex, 3);
    EXPECT_EQ(p.sides[1].slotIndex, c.slot);
    EXPECT_EQ(portalIds, std::vector<int32_t>{p.id});
  }
}

TEST_F(RoomOpenings, EntryFloorOffsetsFollowTheHeightOffsetThenThePlan) {
  // A height offset other than zero decides alone: -1.5 puts the entry 1.5 up and +1.5 leaves it
  // at 0, whatever the plan says. With a height offset of zero the plan's offset is negated, so
  // 0.5 gives -0.5.
  struct Case {
    float heightOffset, planOffset, floorOffset;
  } cases[] = {{-1.5f, 0.0f, 1.5f}, {1.5f, 0.0f, 0.0f},  {0.0f, 0.0f, 0.0f},
               {0.0f, 0.5f, -0.5f}, {-1.5f, 0.5f, 1.5f}, {1.5f, 0.5f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.heightOffset << " " << c.planOffset);
    openings.count = 0;
    pairs.count = 0;
    room->plan.roomHeightOffset = c.planOffset;
    room->plan.entryDoor = 1;
    world::addEntryPair(pairs, source, &leading(1));
    assemble(c.heightOffset);
    EXPECT_FLOAT_EQ(entryOpening().floorOffset, c.floorOffset);
    EXPECT_EQ(entryOpening().physicalDoor, 1) << "the plan's entry door";
  }
}

TEST_F(RoomOpenings, CompanionsTakeTheMirroredSlot) {
  Portal& main = leading(2);
  Portal& companion = leading(3);
  // The link is made in both directions, but only main goes into the pairs below, so the companion
  // can reach the new room solely through main's list.
  companion.companion = 1;
  companion.mainPortalId = main.id;
  main.companionIds.push_back(companion.id);
  world::addEntryPair(pairs, source, &main);
  assemble();
  // Slots run the other way on the facing wall: 5 - 3 - 1.
  EXPECT_EQ(companion.sides[1].roomId, room->id());
  EXPECT_EQ(companion.sides[1].wallIndex, 3);
  // The 5 is the panel count of the source's wall, 10 m / 2 m, and not the four panels of the new
  // room's wall, which would give 4 - 3 - 1 = 0.
  EXPECT_EQ(companion.sides[1].slotIndex, 1);
  EXPECT_EQ(portalIds, (std::vector<int32_t>{main.id, companion.id}));
}

TEST_F(RoomOpenings, APortalWithoutAFreeSideIsSkippedWithALogLine) {
  Portal& full = leading(2);
  // Any id other than -1 marks the far side as taken. The number has to survive the call, which
  // the check below confirms.
  full.sides[1].roomId = 77;
  world::addEntryPair(pairs, source, &full);
  Portal& open = leading(4);
  world::addEntryPair(pairs, source, &open);
  assemble();
  EXPECT_EQ(full.sides[1].roomId, 77);
  EXPECT_EQ(portalIds, std::vector<int32_t>{open.id}) << "the next pair still goes in";
  EXPECT_NE(w.logText().find("has no free side"), std::string::npos);
}

TEST_F(RoomOpenings, ExitsAreStyledThenTakeTheSpecsValues) {
  world::CultureRecord culture;
  // Three style blocks name three different tops, so the top that comes out tells which was
  // applied last. The arch width of 0.5 must also give way to the spec's 1.2.
  parse("portalStyle = lintel ; archwidth = 0.5 ; ", culture.doors);
  world::LocaleDescription locale;
  parse("portalStyle = bevel ; ", locale.portalParams);
  parse("portalStyle = barrel ; ", generator.portalStyles);
  // After the list come wall, slot, storey, width, height, sill, top kind and trim size, as the
  // checks on the opening show.
  world::addPortalSpec(specs, 1, 2, 0, 1.2f, 2.2f, 0.25f, 8, 0.15f);
  world::addPortalSpec(specs, 0, 1, 2, 1.0f, 2.0f, 0.1f, 1, -1.0f);
  room->plan.wallStyle = 2;
  assemble(0.75f, &culture, &locale);
  ASSERT_EQ(openings.count, 2u);
  ASSERT_EQ(portalIds.size(), 2u);

  const WallOpening& first = openings.items[0];
  EXPECT_EQ(first.wallIndex, 1);
  EXPECT_EQ(first.slotIndex, 2);
  EXPECT_EQ(first.storey, 0);
  EXPECT_FLOAT_EQ(first.archWidth, 1.2f);
  EXPECT_FLOAT_EQ(first.archHeight, 2.2f);
  EXPECT_FLOAT_EQ(first.sill, 0.25f);
  EXPECT_EQ(first.openingTopKind, 8) << "the spec's kind";
  EXPECT_FLOAT_EQ(first.storeyValue, 0.25f);
  EXPECT_FLOAT_EQ(first.floorOffset, 0.75f);
  EXPECT_EQ(first.physicalDoor, 0);
  for (const auto& trim : first.trims) EXPECT_FLOAT_EQ(trim.sizes[0], 0.15f);

  const WallOpening& second = openings.items[1];
  EXPECT_EQ(second.openingTopKind, 0x10) << "bit 0 keeps the styles: the generator's came last";
  EXPECT_EQ(second.storey, 2);
  // The value is storey times box height plus sill: 2 * 3 + 0.1 = 6.1 here, and 0 * 3 + 0.25 =
  // 0.25 for the first exit.
  EXPECT_FLOAT_EQ(second.storeyValue, 2 * 3.0f + 0.1f) << "storeys of the box height";
  for (const auto& trim : second.trims) EXPECT_FLOAT_EQ(trim.sizes[0], -1.0f);
  EXPECT_EQ(room->plan.storeys, 2);

  // The specs are written back to: they receive the room's id and the new portal's id, in the same
  // order as portalIds. The room that makes an exit holds side 0, and side 1 stays at -1 until
  // something is built there.
  for (uint32_t k = 0; k < 2; ++k) {
    const world::PortalSpec& s = specs.items[k];
    EXPECT_EQ(s.roomId, room->id());
    EXPECT_EQ(s.portalId, portalIds[k]);
    const Portal* p = instance.portalAt(s.portalId);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->sides[0].roomId, room->id());
    EXPECT_EQ(p->sides[0].wallIndex, s.wall);
    EXPECT_EQ(p->sides[0].slotIndex, s.slot);
    EXPECT_EQ(p->sides[1].roomId, -1) << "leads nowhere yet";
  }
}

TEST_F(RoomOpenings, WithoutCultureOrLocaleOnlyTheGeneratorStyles) {
  parse("portalStyle = lintel ; ", generator.portalStyles);
  world::addPortalSpec(specs, 3, 1, 0, 1.0f, 2.0f, 0.1f, 1, -1.0f);
  // The same sign that raises an entry leaves an exit at 0, while the +0.75 of the test before
  // went to the exits unchanged.
  assemble(-2.0f);
  ASSERT_EQ(openings.count, 1u);
  EXPECT_EQ(openings.items[0].openingTopKind, 4);
  EXPECT_FLOAT_EQ(openings.items[0].floorOffset, 0.0f) << "a negative offset gives exits none";
}

TEST_F(RoomOpenings, AnExitOffTheFourWallsGetsItsOpeningButNoPortal) {
  // Wall 6 is outside 0 to 3. The bad spec comes first so that the good one on wall 2 shows the
  // loop carries on after it.
  world::addPortalSpec(specs, 6, 1, 0, 1.0f, 2.0f, 0.1f, 1, -1.0f);
  world::addPortalSpec(specs, 2, 1, 0, 1.0f, 2.0f, 0.1f, 1, -1.0f);
  assemble();
  ASSERT_EQ(openings.count, 2u);
  EXPECT_EQ(openings.items[0].wallIndex, 0) << "the code falls back to wall 0";
  EXPECT_EQ(specs.items[0].portalId, -1);
  EXPECT_EQ(specs.items[0].roomId, room->id());
  EXPECT_NE(specs.items[1].portalId, -1) << "the next exit still gets its portal";
  EXPECT_EQ(portalIds.size(), 1u);
  EXPECT_NE(w.logText().find("has no wall"), std::string::npos);
}

TEST_F(RoomOpenings, EntriesComeBeforeExits) {
  Portal& p = leading(2);
  world::addEntryPair(pairs, source, &p);
  world::addPortalSpec(specs, 1, 2, 0, 1.0f, 2.0f, 0.1f, 1, -1.0f);
  assemble();
  ASSERT_EQ(openings.count, 2u);
  EXPECT_EQ(openings.items[0].isEntry, 1);
  EXPECT_EQ(openings.items[1].isEntry, 0);
  // The ids keep the order of the openings, so the entry's portal is at the front and the exit's
  // follows.
  EXPECT_EQ(portalIds.front(), p.id);
  EXPECT_EQ(portalIds.size(), 2u);
}

}  // namespace
