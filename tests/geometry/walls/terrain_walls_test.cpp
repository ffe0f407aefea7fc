// The room walls: panels handed to the opening builder per slot and story
// (their fields, frames and edge bits), doors from portal sides, the second
// opening list, back faces, the wall ranges and the trim ranges, the error
// for a room without walls, and a rebuild byte for byte.
#include "geometry/walls/terrain_walls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/random_channels.h"
#include "tests/geometry/support/mesh_check.h"
#include "tests/geometry/walls/walls_test_world.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal.h"
#include "world/rooms/room_surface_support.h"

namespace {

using geometry_testing::RecordedPanel;
using geometry_testing::WallsWorld;

// 12 x 8 m, 2 m panels: walls 0 and 2 of four slots, 1 and 3 of six.
const char* kHall =
    "box 0 0 0 12 4 8\n"
    "segment 2 3 4 0.5\n"
    "ceilingstyle = flat ;\n"
    "wallstyle = barrel ;\n";

// Gives each test a world that records the panels handed to the opening builder, in the order they
// are built. Tests make a room, build its walls and then read the recorded panels, the room's
// opening list or its ranges.
struct Walls : testing::Test {
  WallsWorld w;
  // Appends further lines to the hall's text, so a test names only what differs. The result is
  // dereferenced by the callers without a check.
  world::Room* make(const std::string& extra = "") {
    world::Room* r = w.room(std::string(kHall) + extra);
    // Not an ASSERT, because that returns without a value and cannot stand in a function that
    // returns a pointer.
    EXPECT_NE(r, nullptr);
    return r;
  }
};

// Walks the recorded panels wall by wall and slot by slot, in step with the wall segments, and
// checks each one's size, edge bits and frame.
TEST_F(Walls, EachSlotOfEachWallIsOnePanelWithItsFrameAndEdges) {
  world::Room& room = *make();
  ASSERT_TRUE(w.buildWalls(room));
  const std::vector<RecordedPanel> inner = w.innerPanels();
  // Four, six, four and six slots. Fatal, because the loop below indexes the list by these counts.
  ASSERT_EQ(inner.size(), 20u);
  size_t i = 0;
  for (uint32_t s = 0; s < 4; ++s) {
    const world::WallSegment& seg = room.wallSegments.items[s];
    for (int32_t k = 0; k < seg.panelCount; ++k, ++i) {
      SCOPED_TRACE("wall " + std::to_string(s) + " slot " + std::to_string(k));
      const RecordedPanel& p = inner[i];
      EXPECT_EQ(p.panel.openingTopKind, 16);
      EXPECT_EQ(p.panel.pieceLength, 2.0f);
      EXPECT_EQ(p.panel.pieceHeight, 4.0f) << "no walltop trim: as tall as the room";
      EXPECT_EQ(p.panel.faceColumns, 4u);
      EXPECT_EQ(p.panel.faceRows, 6u);
      // Bits 4 and 8 are the lower and upper edge, both closed with a single story. Bit 1 is added
      // at the wall's start and bit 2 at its end: 13 for the first slot, 14 for the last, 12
      // between them.
      uint32_t edges = 4 | 8;
      if (k == 0) edges |= 1;
      if (k == seg.panelCount - 1) edges |= 2;
      EXPECT_EQ(p.panel.closedEdges, edges);
      // The texture runs on along the wall instead of starting again with each panel: slot 3
      // begins at 6 m.
      EXPECT_FLOAT_EQ(p.wallU, 2.0f * static_cast<float>(k));
      // Row 3 of the placement is the slot's start. Rows 0, 1 and 2 are the wall's direction, up,
      // and the outward normal, so a panel's own x runs along the wall and its z out of the room.
      EXPECT_FLOAT_EQ(p.placement.m[3][0], seg.start.x + 2.0f * k * seg.direction.x);
      EXPECT_FLOAT_EQ(p.placement.m[3][2], seg.start.z + 2.0f * k * seg.direction.z);
      EXPECT_EQ(p.placement.m[3][1], 0.0f);
      EXPECT_EQ(p.placement.m[0][0], seg.direction.x);
      EXPECT_EQ(p.placement.m[0][2], seg.direction.z);
      EXPECT_EQ(p.placement.m[1][1], 1.0f);
      EXPECT_EQ(p.placement.m[2][0], seg.outwardNormal.x);
      EXPECT_EQ(p.placement.m[2][2], seg.outwardNormal.z);
      EXPECT_FLOAT_EQ(std::hypot(p.span.x, p.span.z), 2.0f);
      // Recorded with its keys.
      const world::WallOpening* kept = geometry::findSecondaryOpening(room, seg.index, k, 0);
      // The finished panel can be found again by wall, slot and story; the tests further down rely
      // on this lookup.
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(kept->openingTopKind, 16);
    }
  }
  EXPECT_EQ(w.backPanels().size(), 20u);
  // The back does not follow the room's wall style: the inner panels are of kind 16, these of kind
  // 2.
  for (const RecordedPanel& p : w.backPanels()) EXPECT_EQ(p.panel.openingTopKind, 2) << "back faces are flat";
}

// Without columns only the first and last slot of a wall have a closed side edge. These three
// layouts close both sides of each panel, whatever its slot.
TEST_F(Walls, ColumnsAlongTheWallsShadeBothEndsOfEveryPanel) {
  for (const char* layout : {"walls", "all", "allCrossbeam"}) {
    world::Room& room = *make(std::string("columnLayout = ") + layout + " ;\n");
    ASSERT_TRUE(w.buildWalls(room));
    for (const RecordedPanel& p : w.innerPanels()) EXPECT_EQ(p.panel.closedEdges & 3u, 3u) << layout;
  }
}

// Without a walltop trim both stories are 7 m high, though the second starts at 3 m. With one, the
// first gets its 3 m and the last the remaining 7 - 3 = 4 m.
TEST_F(Walls, StoriesStackFromTheFloorAndWithoutAWalltopTrimAreAsTallAsTheRoom) {
  struct Case {
    const char* text;
    float heights[2];
  } cases[] = {
      {"box 0 0 0 12 7 8\nsegment 2 3 7 0.5\nstories = 2 ;\n", {7.0f, 7.0f}},
      // With a walltop trim the last story reaches the room's top.
      {"box 0 0 0 12 7 8\nsegment 2 3 7 0.5\nstories = 2 ;\ntrim walltop { width = 0.3 ; depth = 0.1 ; }\n",
       {3.0f, 4.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    world::Room& room = *w.room(c.text);
    ASSERT_TRUE(w.buildWalls(room));
    const std::vector<RecordedPanel> inner = w.innerPanels();
    // 20 slots of two stories each.
    ASSERT_EQ(inner.size(), 40u);
    // The stories of one slot follow each other in the record, so even entries are story 0 and odd
    // ones story 1.
    for (size_t i = 0; i < inner.size(); i += 2) {
      EXPECT_EQ(inner[i].panel.pieceHeight, c.heights[0]);
      EXPECT_EQ(inner[i + 1].panel.pieceHeight, c.heights[1]);
      EXPECT_EQ(inner[i].placement.m[3][1], 0.0f);
      EXPECT_EQ(inner[i + 1].placement.m[3][1], 3.0f) << "the second story starts one story height up";
      // The lowest story closes its lower edge but not its upper one, since another story stands
      // on it.
      EXPECT_EQ(inner[i].panel.closedEdges & 12u, 4u);
      // The slot's panel carries its story-0 bit on up.
      EXPECT_EQ(inner[i + 1].panel.closedEdges & 12u, 12u);
    }
  }
}

// Twelve stories in a small room, two slots to a wall, to show that no fixed number of stories
// cuts the build short.
TEST_F(Walls, MoreStoriesThanEightAreAllBuilt) {
  world::Room& room = *w.room("box 0 0 0 4 40 4\nsegment 2 3 40 0.5\nstories = 12 ;\n");
  ASSERT_TRUE(w.buildWalls(room));
  ASSERT_EQ(w.innerPanels().size(), 4u * 2u * 12u);
  // The last panel recorded is story 11 of its slot, and 11 * 3 m is 33 m.
  EXPECT_EQ(w.innerPanels().back().placement.m[3][1], 33.0f);
}

// Two openings with the same fields except their style show which values an opening passes to its
// panel and where the room's trim sizes take over.
TEST_F(Walls, RoomOpeningsSetTheirPanels) {
  world::Room& room = *make("trim archvertical { width = 0.2 ; depth = 0.1 ; thickness = 0.3 ; }\n");
  auto opening = [&](int32_t slot, int32_t style) {
    world::WallOpening o;
    world::initWallOpening(o);
    o.wallIndex = 1, o.slotIndex = slot, o.storey = 0;
    o.openingStyle = style;
    o.openingTopKind = 32;
    o.archWidth = 1.2f, o.archHeight = 1.4f, o.sill = 0.8f;
    o.panelModel = 7;
    // Only the second size is set, so the merge with the room's trim can be seen value by value.
    o.trims[world::kOpeningArchVertical].sizes[1] = 0.25f;
    world::appendWallOpening(room.exitOpenings, o);
  };
  opening(2, 0x2);
  opening(4, 0x20);  // a window: it passes through, and takes the room's trim sizes
  ASSERT_TRUE(w.buildWalls(room));
  const world::WallOpening* p = geometry::findSecondaryOpening(room, 1, 2, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->openingTopKind, 32);
  EXPECT_EQ(p->archWidth, 1.2f);
  EXPECT_EQ(p->archHeight, 1.4f);
  EXPECT_FLOAT_EQ(p->sill, 0.8f);
  // An opening in a plain panel does not go through the wall, so its back stays closed.
  EXPECT_EQ(p->openBack, 0);
  EXPECT_EQ(p->panelModel, 7);
  EXPECT_EQ(p->trims[world::kOpeningArchVertical].sizes[0], 0.2f) << "the room's size where the opening sets none";
  EXPECT_EQ(p->trims[world::kOpeningArchVertical].sizes[1], 0.25f) << "the opening's own size merged on";
  const world::WallOpening* window = geometry::findSecondaryOpening(room, 1, 4, 0);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->openBack, 1);
  // The window ends with the room's 0.1 although its opening asked for 0.25: the adjustment by
  // panel type writes the room's sizes over the merged ones.
  EXPECT_EQ(window->trims[world::kOpeningArchVertical].sizes[1], 0.1f);
  // Set by the window in slot 4, as a side effect of adjusting that panel.
  EXPECT_EQ(room.hasWindows, 1);
  // The neighbours keep the room's style.
  EXPECT_EQ(geometry::findSecondaryOpening(room, 1, 1, 0)->openingTopKind, 16);
  // The openings are matched by slot; slot 3 lies between the two and must not take anything from
  // either.
  EXPECT_EQ(geometry::findSecondaryOpening(room, 1, 3, 0)->openBack, 0);
}

// The room's text sets no sill, and the panels come out with the trim's width of 0.3 as theirs.
TEST_F(Walls, TheSillIsRaisedToTheTrimBelowIt) {
  world::Room& room = *make("trim walltop { width = 0.3 ; depth = 0.1 ; }\n");
  ASSERT_TRUE(w.buildWalls(room));
  for (const RecordedPanel& p : w.innerPanels()) EXPECT_FLOAT_EQ(p.panel.sill, 0.3f);
}

// Calls the adjustment directly on a bare room. The style bits decide three things: whether the
// room's trim sizes are copied and at what scale, whether the depth is held to the wall's
// thickness, and whether the room is marked as having windows.
TEST(WallPanelAdjust, ByPanelType) {
  world::Room room;
  world::RoomTrim& vertical = room.plan.trims[world::kTrimArchVertical - 1];
  world::RoomTrim& horizontal = room.plan.trims[world::kTrimArchHorizontal - 1];
  // Vertical becomes 0.2, 0.4, 0.6, 0.8 and horizontal half of that, so a mix-up of the two trims
  // or of two sizes would show.
  for (int i = 0; i < 4; ++i) vertical.sizes[i] = 0.2f * (i + 1), horizontal.sizes[i] = 0.1f * (i + 1);
  world::WallSegment segment;
  segment.thickness = 0.5f;
  struct Case {
    int32_t style;
    float thickness;
    float scale;  // of the first three trim sizes; 0: left as they were
    // The expected opening after the call. It goes in with depth 0.8, width 1 and height 2. A
    // window in a 0.5 m wall is cut to a depth of 0.5, one in a 0.9 m wall would keep 0.8, and
    // arrow slits get 0.2 by 1.5 whatever they had.
    float depth, width, height;
    uint8_t windows;
  } cases[] = {
      {0x2, 0.5f, 0.0f, 0.8f, 1.0f, 2.0f, 0},         // a plain wall panel
      {0x8, 0.5f, 0.85f, 0.5f, 1.0f, 2.0f, 0},        // alcove
      {0x10, 0.5f, 1.0f, 0.5f, 1.0f, 2.0f, 0},        // niche
      {0x20, 0.5f, 1.0f, 0.5f, 1.0f, 2.0f, 1},        // window
      {0x8 | 0x10, 0.5f, 1.0f, 0.5f, 1.0f, 2.0f, 0},  // the niche row comes after the alcove row
      {0x40, 0.5f, 0.0f, 0.5f, 0.2f, 1.5f, 0},        // arrow slits
      {0x80, 0.0f, 0.0f, 0.8f, 0.2f, 1.5f, 0},        // a wall of no thickness limits nothing
      {0x10, 0.9f, 1.0f, 0.8f, 1.0f, 2.0f, 0},        // thicker than deep: kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // Cleared for each row, since the room is shared and the window row would otherwise leave its
    // mark on the rows after it.
    room.hasWindows = 0;
    segment.thickness = c.thickness;
    world::WallOpening panel;
    world::initWallOpening(panel);
    panel.openingStyle = c.style;
    panel.archDepth = 0.8f, panel.archWidth = 1.0f, panel.archHeight = 2.0f;
    // A value no row produces, so an untouched size can be told from a copied one.
    for (auto& t : panel.trims) t.sizes[0] = t.sizes[1] = t.sizes[2] = t.sizes[3] = 9.0f;
    geometry::adjustWallPanel(room, panel, segment);
    EXPECT_FLOAT_EQ(panel.archDepth, c.depth);
    EXPECT_EQ(panel.archWidth, c.width);
    EXPECT_EQ(panel.archHeight, c.height);
    EXPECT_EQ(room.hasWindows, c.windows);
    for (int i = 0; i < 3; ++i) {
      // The alcove scales the room's sizes by 0.85, so a vertical size of 0.2 arrives as 0.17. A
      // scale of 0 in the table means the 9 must still be there.
      EXPECT_FLOAT_EQ(panel.trims[0].sizes[i], c.scale > 0 ? vertical.sizes[i] * c.scale : 9.0f);
      EXPECT_FLOAT_EQ(panel.trims[1].sizes[i], c.scale > 0 ? horizontal.sizes[i] * c.scale : 9.0f);
      EXPECT_EQ(panel.trims[2].sizes[i], 9.0f) << "the threshold trim is not touched";
    }
    // Only three of the four sizes are ever copied.
    EXPECT_EQ(panel.trims[0].sizes[3], 9.0f);
  }
}

// A portal standing in wall 1, slot 2 of the room, the room on its second side.
struct DoorFixture {
  // Both are set by addDoor.
  int32_t portalId = -1;
  world::Portal* portal = nullptr;
};

// Makes a portal with this room on the given side and gives the two sides different values
// throughout, so a test can tell which side a doorway took each value from. It must run before the
// walls are built.
DoorFixture addDoor(WallsWorld& w, world::Room& room, int side) {
  DoorFixture d;
  d.portalId = w.world.instance->createPortal();
  d.portal = w.world.instance->portalAt(d.portalId);
  world::PortalSide& near = d.portal->sides[side];
  world::PortalSide& far = d.portal->sides[1 - side];
  near.roomId = room.id();
  // The key that ties the portal to a panel: wall 1, slot 2, lowest story.
  near.wallIndex = 1, near.slotIndex = 2, near.openingKey = 0;
  near.width = 1.0f;
  // From 0.2 to 2.2 in y: a doorway 2 m high whose base lies 0.2 m above the floor.
  near.ownBox.box = {{0, 0.2f, 0}, {1, 2.2f, 1}};
  near.openingTopKind = 8;
  near.hasDoor = 1;
  // Just an id; no room is created for it here.
  far.roomId = 999;
  far.width = 1.6f;
  // 2.5 m high, at a quite different level from the near side. Using its absolute top in place of
  // its span would give a wildly wrong height.
  far.ownBox.box = {{0, 5.0f, 0}, {1, 7.5f, 1}};
  far.openingTopKind = 16;
  far.sill = 0.1f;
  far.wallThickness = 0.4f;
  // The third size is unset, while the first two differ from those the tests put in the room's own
  // text.
  far.trims[0].sizes[0] = 0.05f, far.trims[1].sizes[0] = 0.15f, far.trims[2].sizes[0] = -1.0f;
  // The room lists its portals by id, which is how the portal becomes part of this room.
  room.portalIds.push_back(d.portalId);
  return d;
}

// With this room on side 1 the doorway takes kind, width and height from side 0. Some values are
// also written back to the room's own side of the portal, and the back face is left out at that
// slot.
TEST_F(Walls, ADoorOfTheRoomAcrossBuildsADoorwayInTheInnerFaceAndNothingBehindIt) {
  world::Room& room = *make(
      "trim archvertical { thickness = 0.11 ; width = 0.1 ; }\n"
      "trim archhorizontal { thickness = 0.12 ; width = 0.1 ; }\n"
      "trim archthreshold { thickness = 0.13 ; width = 0.1 ; }\n");
  const DoorFixture door = addDoor(w, room, 1);
  ASSERT_TRUE(w.buildWalls(room));
  const world::WallOpening* p = geometry::findSecondaryOpening(room, 1, 2, 0);
  ASSERT_NE(p, nullptr);
  const world::PortalSide& near = door.portal->sides[1];
  EXPECT_EQ(p->openingTopKind, 16) << "the far side's kind";
  EXPECT_EQ(near.openingTopKind, 16);
  EXPECT_FLOAT_EQ(p->archWidth, 1.6f);
  EXPECT_FLOAT_EQ(near.width, 1.6f);
  EXPECT_FLOAT_EQ(p->archHeight, 2.5f) << "the far side's span from this side's base";
  // This wall's thickness and the far wall's, less the far side's second trim size: 0.5 + 0.4 -
  // 0.15 = 0.75.
  EXPECT_FLOAT_EQ(p->archDepth, 0.5f + 0.4f - 0.15f);
  // The base of this room's box, 0.2, plus the far side's sill of 0.1. The portal side below gets
  // the sill alone.
  EXPECT_FLOAT_EQ(p->sill, 0.2f + 0.1f);
  EXPECT_FLOAT_EQ(near.sill, 0.1f);
  // The trim sizes are not taken over from the far side: its 0.05 and 0.15 give way to the
  // thicknesses in this room's text.
  EXPECT_FLOAT_EQ(near.trims[0].sizes[0], 0.11f);
  EXPECT_FLOAT_EQ(near.trims[1].sizes[0], 0.12f);
  EXPECT_FLOAT_EQ(near.trims[2].sizes[0], 0.13f);
  EXPECT_EQ(p->openBack, 1);
  // Behind it: every slot but the door's (its slot counted from the wall's other end).
  EXPECT_EQ(w.backPanels().size(), 19u);
  const world::WallSegment& seg = room.wallSegments.items[1];
  for (const RecordedPanel& r : w.backPanels()) {
    // Back faces are laid from the wall's end backwards. The door's slot covers 4 to 6 m from the
    // start of the 12 m wall, so its back panel would start at 12 - 6 = 6 m from the end.
    const float along = (r.placement.m[3][0] - seg.end.x) * -seg.direction.x;
    // Picks out the back faces of wall 1, which lie on the line half a metre, one wall thickness,
    // outside it.
    const bool wall1 = std::fabs(r.placement.m[3][2] - (seg.end.z + 0.5f * seg.outwardNormal.z)) < 1e-4f;
    EXPECT_FALSE(wall1 && std::fabs(along - 6.0f) < 1e-4f) << "a back face behind the door";
  }
}

// The portal names story 0. Story 1 of the same slot must come out as an ordinary closed panel,
// and leaving out one back face must not make the one above it slide down.
TEST_F(Walls, ADoorOpensOnlyItsOwnStoryAndTheStoriesAboveKeepTheirHeights) {
  world::Room& room = *make("stories = 2 ;\n");
  addDoor(w, room, 1);
  ASSERT_TRUE(w.buildWalls(room));
  // The last argument is the story, so the two lookups read the same slot at story 0 and story 1.
  const world::WallOpening* doorway = geometry::findSecondaryOpening(room, 1, 2, 0);
  const world::WallOpening* above = geometry::findSecondaryOpening(room, 1, 2, 1);
  ASSERT_NE(doorway, nullptr);
  ASSERT_NE(above, nullptr);
  EXPECT_FLOAT_EQ(doorway->archWidth, 1.6f);
  EXPECT_EQ(doorway->openBack, 1);
  EXPECT_EQ(above->openBack, 0) << "no second doorway above the door";
  EXPECT_NE(above->archWidth, 1.6f);

  // Behind the door only its own story is left open; the story above it
  // stands where the same story of every other slot does.
  EXPECT_EQ(w.backPanels().size(), 39u);
  const world::WallSegment& seg = room.wallSegments.items[1];
  // The heights at which the back faces start, for the door's slot and for the slot next to it.
  std::vector<float> doorSlot, otherSlot;
  for (const RecordedPanel& r : w.backPanels()) {
    const float along = (r.placement.m[3][0] - seg.end.x) * -seg.direction.x;
    const bool wall1 = std::fabs(r.placement.m[3][2] - (seg.end.z + 0.5f * seg.outwardNormal.z)) < 1e-4f;
    if (!wall1) continue;
    if (std::fabs(along - 6.0f) < 1e-4f) doorSlot.push_back(r.placement.m[3][1]);
    // 8 m from the wall's end is the neighbouring slot, which has no door and gives the heights to
    // compare with.
    if (std::fabs(along - 8.0f) < 1e-4f) otherSlot.push_back(r.placement.m[3][1]);
  }
  ASSERT_EQ(otherSlot.size(), 2u);
  // 20 slots of two stories less one panel leaves 39 back faces, so the door's slot has a single
  // one.
  ASSERT_EQ(doorSlot.size(), 1u);
  // Stories are recorded from the bottom up, so entry 1 is the upper one; the next line relies on
  // that.
  EXPECT_GT(otherSlot[1], otherSlot[0]);
  EXPECT_FLOAT_EQ(doorSlot[0], otherSlot[1]);
}

// On side 0 the room keeps its own values: kind 8, a width of 1 and a height of 2.2 - 0.2 = 2.
// Only the depth depends on whether there is a door.
TEST_F(Walls, ADoorOfThisRoomsOwnPortalIsAsDeepAsTheWallWhenItHasADoor) {
  world::Room& room = *make();
  const DoorFixture door = addDoor(w, room, 0);
  ASSERT_TRUE(w.buildWalls(room));
  const world::WallOpening* p = geometry::findSecondaryOpening(room, 1, 2, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->archDepth, 0.5f);
  EXPECT_EQ(p->openingTopKind, 8) << "its own kind";
  EXPECT_FLOAT_EQ(p->archWidth, 1.0f);
  EXPECT_FLOAT_EQ(p->archHeight, 2.0f);
  // The same portal without its door: after a rebuild the doorway has no depth.
  door.portal->sides[0].hasDoor = 0;
  ASSERT_TRUE(w.buildWalls(room));
  EXPECT_EQ(geometry::findSecondaryOpening(room, 1, 2, 0)->archDepth, 0.0f);
}

// Under an open sky the upper edge has nothing to meet, so bit 8 is dropped. Crenels show only as
// extra vertices, so the rows are compared with each other.
TEST(WallTops, AnOpenSkyTakesTheTopEdgeAwayAndCrenellatesUnlessToldNot) {
  struct Case {
    const char* ceiling;
    const char* crenellation;
    bool crenels;
    uint32_t topEdge;
  } cases[] = {
      {"flat", "square", false, 8},
      {"none", "square", true, 0},
      {"none", "none", false, 0},
  };
  // Crenels add their faces to the wall range: the open-sky room without
  // crenellation is the measure.
  size_t plainWallVertices = 0;
  // The row without crenels has to come first, because the other open-sky row is measured against
  // its vertex count.
  for (const Case& c : {cases[2], cases[0], cases[1]}) {
    SCOPED_TRACE(std::string(c.ceiling) + " / " + c.crenellation);
    // A new world for each row, so that the vertex count holds one room's walls alone.
    WallsWorld w;
    world::Room* room = w.room(std::string("box 0 0 0 12 4 8\nsegment 2 3 4 0.5\nwallstyle = barrel ;\n") +
                               "ceilingstyle = " + c.ceiling + " ;\ncrenellation = " + c.crenellation + " ;\n");
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(w.buildWalls(*room));
    const std::vector<RecordedPanel> inner = w.innerPanels();
    ASSERT_EQ(inner.size(), 20u);
    for (const RecordedPanel& p : inner) EXPECT_EQ(p.panel.closedEdges & 8u, c.topEdge);
    const size_t wallVertices = w.kind(*room, 0).vertices.size();
    if (std::string(c.ceiling) == "none" && std::string(c.crenellation) == "none") plainWallVertices = wallVertices;
    // For the plain row this compares the count with itself, which is false as expected. The row
    // with a flat ceiling is left out of the comparison.
    if (std::string(c.ceiling) == "none") EXPECT_EQ(wallVertices > plainWallVertices, c.crenels);
  }
}

// Builds the same door on floors at 0 and 3 m, from either side of the portal. The height must
// come from the span of a box; taken from its upper edge alone it would grow with the floor.
TEST(WallDoorways, TheSameDoorIsAsTallOnAnyFloor) {
  struct Case {
    int side;  // 0: this room's own portal; 1: the room across's
    float height;
  } cases[] = {{0, 2.0f}, {1, 2.5f}};
  for (const Case& c : cases) {
    for (float floor : {0.0f, 3.0f}) {
      SCOPED_TRACE("side " + std::to_string(c.side) + " floor " + std::to_string(floor));
      WallsWorld w;
      world::Room* room = w.room("box 0 " + std::to_string(floor) + " 0 12 " + std::to_string(floor + 4.0f) +
                                 " 8\nsegment 2 3 4 0.5\nceilingstyle = flat ;\nwallstyle = barrel ;\n");
      ASSERT_NE(room, nullptr);
      const DoorFixture door = addDoor(w, *room, c.side);
      world::BoundingBox& box = door.portal->sides[c.side].ownBox.box;
      // Only this room's side moves with the floor, so its base stays 0.2 m above it. The far
      // side's box is left where it was.
      box.min.y += floor;
      box.max.y += floor;
      ASSERT_TRUE(w.buildWalls(*room));
      const world::WallOpening* p = geometry::findSecondaryOpening(*room, 1, 2, 0);
      ASSERT_NE(p, nullptr);
      EXPECT_FLOAT_EQ(p->archHeight, c.height);
    }
  }
}

// The list is rebuilt with each build. If entries were merely added, the second build would leave
// 80, and a lookup could find a panel of the first.
TEST_F(Walls, RebuildsDoNotGrowTheSecondOpeningList) {
  world::Room& room = *make();
  ASSERT_TRUE(w.buildWalls(room));
  const uint32_t first = room.terrainOpenings.count;
  // 20 slots with an inner and a back panel each.
  EXPECT_EQ(first, 40u);
  ASSERT_TRUE(w.buildWalls(room));
  EXPECT_EQ(room.terrainOpenings.count, first);
}

// The back faces stand on the reversed wall: they start at its end, run the other way and face
// away from the room.
TEST_F(Walls, BackFacesLieOneThicknessBehindTheInnerFace) {
  world::Room& room = *make();
  ASSERT_TRUE(w.buildWalls(room));
  const std::vector<RecordedPanel> back = w.backPanels();
  ASSERT_EQ(back.size(), 20u);
  size_t i = 0;
  for (uint32_t s = 0; s < 4; ++s) {
    const world::WallSegment& seg = room.wallSegments.items[s];
    for (int32_t k = 0; k < seg.panelCount; ++k, ++i) {
      const RecordedPanel& p = back[i];
      // From the wall's end backwards, moved out by the thickness.
      const float x = seg.end.x - 2.0f * k * seg.direction.x + 0.5f * seg.outwardNormal.x;
      // Slot k starts 2k metres before the wall's end and half a metre, the wall's thickness,
      // outside the inner face.
      const float z = seg.end.z - 2.0f * k * seg.direction.z + 0.5f * seg.outwardNormal.z;
      EXPECT_NEAR(p.placement.m[3][0], x, 1e-5f) << s << " " << k;
      EXPECT_NEAR(p.placement.m[3][2], z, 1e-5f) << s << " " << k;
      EXPECT_EQ(p.placement.m[0][0], -seg.direction.x);
      // The panel's third axis is the outward normal of the wall it stands on; for the reversed
      // wall that is the room's inward one.
      EXPECT_EQ(p.placement.m[2][0], seg.inwardNormal.x);
      EXPECT_EQ(p.placement.m[2][2], seg.inwardNormal.z);
    }
  }
}

// A wall 6 m long at x = 12, with made-up values that differ wherever two fields could be mixed
// up.
TEST(ReverseWallSegment, SwapsEndsAndNormalsAndMovesOut) {
  world::WallSegment s;
  s.index = 2, s.panelCount = 3, s.thickness = 0.4f;
  s.start = {12, 0, 8}, s.end = {12, 0, 2};
  s.edge = {0, 0, -6}, s.direction = {0, 0, -1};
  s.inwardNormal = {-1, 0, 0}, s.outwardNormal = {1, 0, 0};
  s.plane[0] = -1, s.plane[3] = 12;
  world::WallSegment r;
  geometry::reverseWallSegment(r, s);
  EXPECT_EQ(r.index, 2);
  EXPECT_EQ(r.panelCount, 3);
  // Moved out along the outward normal by the thickness: 12 + 0.4.
  EXPECT_FLOAT_EQ(r.start.x, 12.4f);
  // The start now has the z of the old end, and the end that of the old start.
  EXPECT_EQ(r.start.z, 2.0f);
  EXPECT_FLOAT_EQ(r.end.x, 12.4f);
  EXPECT_EQ(r.end.z, 8.0f);
  EXPECT_EQ(r.edge.z, 6.0f);
  EXPECT_EQ(r.direction.z, 1.0f);
  EXPECT_EQ(r.outwardNormal.x, -1.0f);
  EXPECT_EQ(r.inwardNormal.x, 1.0f);
  // The plane terms set above change sign, since the reversed wall faces the other way.
  EXPECT_EQ(r.plane[0], 1.0f);
  EXPECT_EQ(r.plane[3], -12.0f);
}

// The error is shown again with each failed build, unlike the log line about missing masonry
// pieces, and the build stops before any panel is handed on.
TEST_F(Walls, ARoomWithFewerThanTwoWallsIsReportedOnceEachBuild) {
  world::Room& room = *make();
  // Cut down by hand; the hall's text gives four walls.
  room.wallSegments.count = 1;
  EXPECT_FALSE(w.buildWalls(room));
  EXPECT_FALSE(w.buildWalls(room));
  const std::vector<std::string> boxes = w.world.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const std::string& b : boxes) EXPECT_EQ(b, "Error - a terrain wall requires at least two end points");
  EXPECT_TRUE(w.panels.empty());
}

// All three wall ranges lie in one buffer, in the order panels, caps, back faces. The numbers
// follow from 20 slots, 4 vertices and 6 indices to a quad, and the offset of 3 left by an earlier
// batch.
TEST_F(Walls, RangesSplitPanelsCapsAndBackFaces) {
  world::Room& room = *make("trim walltop { width = 0.3 ; depth = 0.1 ; }\n");
  // Makes the recorder lay one quad per panel; otherwise the panels would add no vertices to
  // count.
  w.layQuads = true;
  // An earlier batch of the slot's main kind already holds indices.
  ASSERT_TRUE(world::acquireRoomRenderCache(room));
  // Committed before the build, so that no range may start at zero by accident.
  render::VertexBatchWriter* earlier = w.world.renderer->lockGeometryBatch(0, room.renderCacheId, room.id());
  ASSERT_NE(earlier, nullptr);
  for (int i = 0; i < 3; ++i) earlier->appendVertex(0, 0, 0, 0, 1, 0, 0xFFFFFFFFu, 0, 0);
  for (int i = 0; i < 3; ++i) earlier->appendIndex(static_cast<uint16_t>(i));
  w.world.renderer->commitGeometryBatch(0, earlier, room.id());

  ASSERT_TRUE(w.buildWalls(room));
  const world::DrawRange& walls = room.drawRanges[world::kWallRange];
  const world::DrawRange& caps = room.drawRanges[world::kWallCapRange];
  const world::DrawRange& back = room.drawRanges[world::kThirdWallRange];
  EXPECT_EQ(walls.firstVertex, 3);
  EXPECT_EQ(walls.vertexCount, 20 * 4);
  EXPECT_EQ(walls.firstIndex, 3);
  EXPECT_EQ(walls.triangleCount, 20 * 2);
  // Caps: one a slot and one closing each wall, after the panels' indices.
  EXPECT_EQ(caps.firstVertex, 3);
  // The caps follow the 20 panels of 6 indices each, so they start at index 123.
  EXPECT_EQ(caps.firstIndex, 3 + 20 * 6);
  EXPECT_EQ(caps.triangleCount, 24 * 2);
  // The vertex span of the caps starts at 3 like that of the panels, so it covers the panels' 80
  // vertices as well as the caps' own 96, while the triangles are the caps' alone.
  EXPECT_EQ(caps.vertexCount, 20 * 4 + 24 * 4);
  // Behind both of these, at 3 + 80 + 96 = 179.
  EXPECT_EQ(back.firstVertex, 3 + 20 * 4 + 24 * 4);
  EXPECT_EQ(back.vertexCount, 20 * 4);
  EXPECT_EQ(back.triangleCount, 20 * 2);
  EXPECT_EQ(room.hasTerrainWalls, 1);

  const geometry_testing::SurfaceData main = w.kind(room, 0);
  // Checks that the indices of each range stay within the vertices it names, which the counts
  // above cannot show.
  EXPECT_TRUE(geometry_testing::MeshCheck(main, caps).rangeInBuffers().empty());
  EXPECT_TRUE(geometry_testing::MeshCheck(main, back).rangeInBuffers().empty());
  // The trim in use has its range, the others none.
  const world::DrawRange& top = room.plan.trims[world::kTrimWallTop - 1].meshRange;
  // The trim lies in another kind of the slot, which the earlier batch did not touch, so it does
  // start at zero.
  EXPECT_EQ(top.firstVertex, 0);
  EXPECT_GT(top.vertexCount, 0);
  for (uint32_t t = 1; t < world::kTrimBatchSlots; ++t) EXPECT_EQ(room.plan.trims[t].meshRange, world::DrawRange{});
  // After the build no trim batch may still be open, in use or not.
  for (uint32_t t = 0; t < world::kTrimBatchSlots; ++t) EXPECT_EQ(room.trimBatches[t], nullptr);
}

// The trim has a size and so counts as in use, but its profile comes out empty. The build must
// still succeed and leave the range at its default.
TEST_F(Walls, AWalltopTrimOfAProfileWithoutPointsLeavesItsRangeUnset) {
  world::Room& room = *make("trim walltop { width = 0.3 ; depth = 0.1 ; profile = smooth ; }\n");
  room.plan.trims[world::kTrimWallTop - 1].profile = 128;  // a word the wall family has no shape for
  ASSERT_TRUE(w.buildWalls(room));
  EXPECT_EQ(room.plan.trims[world::kTrimWallTop - 1].meshRange, world::DrawRange{});
}

// Puts the random channel back and builds again. The mesh has to depend on nothing but the room
// and that state.
TEST_F(Walls, ARebuildFromTheSavedStateIsTheSameByteForByte) {
  world::Room& room = *make(
      "trim walltop { width = 0.3 ; depth = 0.1 ; profile = round ; }\n"
      "trim wallbase { width = 0.2 ; depth = 0.1 ; }\n");
  w.layQuads = true;
  // Taken before the first build, because building moves the channel on.
  const uint32_t state = core::gRandomChannels().randomChannelState(core::kRandomTerrain);
  ASSERT_TRUE(w.buildWalls(room));
  // Copies, like the ranges below: the second build writes the room's ranges anew.
  const geometry_testing::SurfaceData main = w.kind(room, 0), top = w.kind(room, 4);
  const world::DrawRange walls = room.drawRanges[world::kWallRange], caps = room.drawRanges[world::kWallCapRange];
  const world::DrawRange trim = room.plan.trims[0].meshRange;
  const uint32_t after = core::gRandomChannels().randomChannelState(core::kRandomTerrain);
  // If the build drew nothing, putting the state back would prove nothing.
  EXPECT_NE(after, state) << "the trims draw their dirt cells";

  core::gRandomChannels().setRandomChannelState(core::kRandomTerrain, state);
  ASSERT_TRUE(w.buildWalls(room));
  // The second build must also have made the same number of draws, or whatever is built next would
  // differ.
  EXPECT_EQ(core::gRandomChannels().randomChannelState(core::kRandomTerrain), after);
  // Each side is read through its own range, so the two builds may lie at different places in the
  // buffer and still be equal.
  EXPECT_TRUE(geometry_testing::sameRangeBytes(main, walls, w.kind(room, 0), room.drawRanges[world::kWallRange]));
  EXPECT_TRUE(geometry_testing::sameRangeBytes(main, caps, w.kind(room, 0), room.drawRanges[world::kWallCapRange]));
  EXPECT_TRUE(geometry_testing::sameRangeBytes(top, trim, w.kind(room, 4), room.plan.trims[0].meshRange));
}

}  // namespace
