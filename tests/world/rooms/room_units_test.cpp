// Units in rooms: the player's entry, registration in the voxel grid,
// leaving, the lookups and control targets, keeping the player's units,
// admitting arrivals and releasing a room's units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/world/support/room_world.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/language/param_value.h"
#include "world/language/room_hook_runner.h"
#include "world/language/style_block.h"
#include "world/portals/portal.h"
#include "world/rooms/overlap_blocker.h"
#include "world/rooms/room.h"
#include "world/rooms/room_units.h"
#include "world/rooms/voxel_grid.h"
#include "world/zones/room_definition.h"

namespace {

using world::Room;
using world::Voxel;
using Ids = std::vector<int32_t>;

// keepPlayerUnitsOnly keeps a unit of this kind even when the seams name another unit as the
// player.
constexpr int32_t kPlayerKind = 35;
// A unit of this kind is entered by its world box, as a large unit is, even when its large flag is
// 0.
constexpr int32_t kDoorKind = 52;

// What the player's entry hands to the layers around the world.
struct EntrySeams : world_testing::RecordingSeams {
  std::vector<std::u16string> messages;
  Ids ambience, reverbs, stories, audible;
  float hold = 0.0f;
  void startRoomAmbience(Room& room) override { ambience.push_back(room.id()); }
  void applyRoomReverb(Room& room) override { reverbs.push_back(room.id()); }
  void addMessage(const char16_t* text) override { messages.emplace_back(text); }
  void startStory(Room& room) override { stories.push_back(room.id()); }
  float holdCountdown() const override { return hold; }
  void refreshUnitAudible(int32_t unitId) override { audible.push_back(unitId); }
};

// The hook runner is a plain function pointer and cannot carry a world with it, so the calls are
// collected in a global. Each UnitsWorld empties it, or one case would see the hooks of the one
// before.
Ids gHooksRun;
void recordHook(int32_t index) { gHooksRun.push_back(index); }

// A room of the current instance with a grid of one-metre cells over
// (-0.5, -0.5) .. (10.5, 6.5), two 3 m layers: cell x holds x - 0.5 .. x + 0.5.
// Units live in the unit table.
struct UnitsWorld : world_testing::RoomWorld {
  EntrySeams entry;
  world::DungeonInstance& instance = addInstance();
  Room* room = instance.createRoom();

  UnitsWorld() {
    world::setWorldSeams(&entry);
    units::installTableWorldUnits();
    room->plan.outerBox = {{-0.5f, 0.0f, -0.5f}, {10.5f, 6.0f, 6.5f}};
    room->plan.box = {{0.0f, 0.0f, 0.0f}, {10.0f, 6.0f, 6.0f}};
    room->plan.storeys = 2;
    world::WallSegment wall;
    // The grid takes its margin and layer height from the first wall, so one has to be present. It
    // stands at 100, 100, far outside the cells.
    wall.start = wall.end = {100.0f, 0.0f, 100.0f};
    world::appendWallSegment(room->wallSegments, wall);
    // This reads the boxes, the storeys and the wall, so it comes after them.
    world::buildVoxelGrid(*room);
    gHooksRun.clear();
    world::setRoomHookRunner(&recordHook);
  }
  ~UnitsWorld() {
    world::setRoomHookRunner(nullptr);
    // The registry is cleared while entry is still alive and installed, because destroying rooms
    // calls the seams. The global pointer then goes back to the base class's seams: entry is
    // destroyed before the base part, and the pointer would dangle.
    world::clearDungeonRegistry();
    world::setWorldSeams(&seams);
  }

  units::Unit& unit(int32_t id, core::Vector3 at = {1.0f, 0.5f, 1.0f}, int32_t kind = -1) {
    units::Unit& u = addUnit(id);
    u.baseKind = kind;
    u.spawn.position = at;
    return u;
  }
  units::Unit& player(int32_t id = 1) {
    // The player is known by its id in the seams and by its kind, so both are set here.
    entry.player = id;
    return unit(id, {1.0f, 0.5f, 1.0f}, kPlayerKind);
  }
  // A zone whose only room definition lists the given room hooks; the room
  // was built from it.
  void zoneWithHooks(const Ids& hooks) {
    auto* zone = new world::DungeonDefinition(0);
    auto* definition = new world::RoomDefinition;
    for (int32_t hook : hooks) {
      auto* value = new world::ParamValue;
      value->code = world::kRoomHookCode;
      world::setParamInt(*value, hook);
      definition->addStyleParam(value);
    }
    core::appendToPtrArray(zone->roomDefinitions, definition);
    core::appendToPtrArray(world::gDungeonRegistry().zones, zone);
    // Both indices are 0 because the zone and its definition are the first entries of their lists;
    // a second call in one world would add a zone the room does not point to.
    room->plan.zoneIndex = 0;
    room->plan.roomDefinitionIndex = 0;
  }
  // The arguments are x, z, layer, while a unit's voxelCell holds x, layer, z. Mixing the two up
  // names another cell.
  Voxel& at(int32_t x, int32_t z, int32_t layer = 0) { return world::voxelAt(*room, x, z, layer); }
  // "x,z,layer" of every cell whose unit list holds the id.
  std::vector<std::string> cellsHolding(int32_t id) {
    std::vector<std::string> cells;
    // The order of these loops is the order of the expected lists: layer first, then z, then x. A
    // unit held twice by one cell would appear twice.
    for (int32_t layer = 0; layer < 2; ++layer) {
      for (int32_t z = 0; z < room->voxelCounts[1]; ++z) {
        for (int32_t x = 0; x < room->voxelCounts[0]; ++x) {
          for (int32_t held : at(x, z, layer).units) {
            if (held == id) cells.push_back(std::to_string(x) + "," + std::to_string(z) + "," + std::to_string(layer));
          }
        }
      }
    }
    return cells;
  }
};

void setEntryText(Room& room, const std::u16string& text) {
  // Clearing the whole array first is what ends the text, so the text must be at least one
  // character shorter than the array.
  std::fill(std::begin(room.plan.entryText), std::end(room.plan.entryText), u'\0');
  std::copy(text.begin(), text.end(), room.plan.entryText);
}

TEST(PlayerEntry, ZoneHooksRunOnEveryEntryUntilAnEntryTextIsShown) {
  // Without a text the hooks run on each of the three entries. With one, the first entry runs the
  // hooks and shows the text, and the flag it sets keeps later entries from doing either.
  struct Case {
    std::u16string text;
    Ids hooksAfterThreeEntries;
    std::vector<std::u16string> messages;
  } cases[] = {
      {u"", {2, 0, 2, 0, 2, 0}, {}},
      {u"The air is cold.", {2, 0}, {u"The air is cold."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    UnitsWorld w;
    w.player();
    w.zoneWithHooks({2, 0});
    setEntryText(*w.room, c.text);
    for (int k = 0; k < 3; ++k) {
      world::unitEntersRoom(w.room, 1, -1);
      EXPECT_TRUE(world::unitLeavesRoom(w.room, 1, -1));
    }
    EXPECT_EQ(gHooksRun, c.hooksAfterThreeEntries);
    EXPECT_EQ(w.entry.messages, c.messages);
    EXPECT_EQ(w.room->plan.entryTextShown, c.text.empty() ? 0 : 1);
  }
}

TEST(PlayerEntry, AnEntryTextIsDataNeverAFormat) {
  const std::u16string longest(255, u'a');
  std::u16string unterminated(world::kEntryTextSize, u'b');
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> shown;
  } cases[] = {
      {"conversions stay literal", u"50%s off %d%% %", {u"50%s off %d%% %"}},
      {"255 characters fit", longest, {longest}},
      {"no terminator: too long, not added", unterminated, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnitsWorld w;
    w.player();
    // The copy adds no terminator. The shorter texts end at the zeros a new room already holds,
    // while the last one fills the array to its end.
    std::copy(c.text.begin(), c.text.end(), w.room->plan.entryText);
    world::unitEntersRoom(w.room, 1, -1);
    EXPECT_EQ(w.entry.messages, c.shown);
    EXPECT_EQ(w.room->plan.entryTextShown, 1) << "marked shown either way";
  }
}

TEST(PlayerEntry, VisitLightStoryAndSoundsOfTheRoom) {
  // The bit 0x10000000 raises the player's light from 20 to 30 in all three colours; alpha stays
  // 1.
  struct Case {
    uint32_t roomFlags;
    float light;
  } cases[] = {{1, 20.0f}, {1 | 0x10000000, 30.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.light);
    UnitsWorld w;
    units::Unit& player = w.player(1);
    w.unit(2);
    w.unit(3);
    // The walk keeps this order, leaves out the player and skips the unknown id, which gives {2,
    // 3}.
    w.instance.unitIds = {2, 1, 3, 99};  // 99 names no unit
    w.room->plan.roomFlags = c.roomFlags;
    // The entry starts the story and sets this to 0, so the second entry below starts none.
    w.room->plan.hasStartStory = 4;
    world::unitEntersRoom(w.room, 1, -1);
    EXPECT_EQ(w.room->plan.visited, 1);
    const core::Color4& block = player.lighting.lightBlocks[0];
    EXPECT_EQ((std::vector<float>{block.r, block.g, block.b, block.a}),
              (std::vector<float>{c.light, c.light, c.light, 1.0f}));
    EXPECT_EQ(w.room->plan.hasStartStory, 0u);
    EXPECT_EQ(w.entry.audible, (Ids{2, 3})) << "the instance's other units";
    world::unitLeavesRoom(w.room, 1, -1);
    world::unitEntersRoom(w.room, 1, -1);
    EXPECT_EQ(w.entry.stories, Ids{w.room->id()}) << "one story start";
    EXPECT_EQ(w.entry.ambience, (Ids{w.room->id(), w.room->id()})) << "every entry";
    EXPECT_EQ(w.entry.reverbs, (Ids{w.room->id(), w.room->id()}));
  }
  // Other units start none of it.
  UnitsWorld w;
  w.unit(2);
  w.room->plan.hasStartStory = 1;
  world::unitEntersRoom(w.room, 2, -1);
  EXPECT_EQ(w.room->plan.visited, 0);
  EXPECT_EQ(w.room->plan.hasStartStory, 1u);
  EXPECT_TRUE(w.entry.ambience.empty());
  EXPECT_EQ(w.room->unitIds, Ids{2});
}

TEST(PlayerEntry, TheBackgroundSoundSetIsHandedOverFromThePreviousRoom) {
  struct Case {
    const char* name;
    // A set of -1 means none. A room without a set takes over 7 and its previousSoundSet stays -1;
    // a room with 5 keeps it and stores 7 beside it. Equal sets leave nothing to remember.
    int32_t own, previous;
    bool fromPrevious;
    int32_t ownAfter, previousSetAfter;
  } cases[] = {
      {"none takes the previous room's", -1, 7, true, 7, -1},
      {"a different set remembers the previous one", 5, 7, true, 5, 7},
      {"equal sets change nothing", 5, 5, true, 5, -1},
      {"no previous room", -1, 7, false, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnitsWorld w;
    w.player();
    Room* previous = w.instance.createRoom();
    previous->plan.musicSet = c.previous;
    w.room->plan.musicSet = c.own;
    world::unitEntersRoom(w.room, 1, c.fromPrevious ? previous->id() : -1);
    EXPECT_EQ(w.room->plan.musicSet, c.ownAfter);
    EXPECT_EQ(w.room->plan.previousSoundSet, c.previousSetAfter);
  }
  UnitsWorld w;  // a previous room id that names no room
  w.player();
  world::unitEntersRoom(w.room, 1, 500);
  EXPECT_EQ(w.room->plan.musicSet, -1);
}

TEST(RoomUnitLights, ALightCarrierOtherThanThePlayerInvalidatesTheRoomsLights) {
  struct Case {
    const char* name;
    bool player, carries;
    uint8_t validAfterEntry, validAfterLeaving;
  } cases[] = {
      {"a torch", false, true, 0, 0},
      {"no light", false, false, 1, 1},
      {"the player's light", true, true, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnitsWorld w;
    units::Unit& u = c.player ? w.player(4) : w.unit(4);
    u.lighting.alwayscastlight = c.carries ? 1 : 0;
    w.room->lightsValid = 1;
    world::unitEntersRoom(w.room, 4, -1);
    EXPECT_EQ(w.room->lightsValid, c.validAfterEntry);
    // Set again so that entering and leaving are judged apart: a 0 left over from the entry would
    // hide a leave that invalidates nothing.
    w.room->lightsValid = 1;
    world::unitLeavesRoom(w.room, 4, -1);
    EXPECT_EQ(w.room->lightsValid, c.validAfterLeaving);
  }
}

TEST(RoomUnitVoxels, AUnitNearACellBoundaryIsInTheOneCellItsIndicesName) {
  // The boundary between cells 2 and 3 lies at x 2.5; both cells' widened
  // boxes hold points within 0.01 of it.
  struct Case {
    // The cell index is x + 0.5 rounded down, as the grid starts at -0.5: 2.495 gives 2.995 and
    // cell 2, 2.5 gives 3.0 and cell 3. A search by the widened boxes would put the three values
    // near 2.5 in two cells, while the unit records just one to leave by.
    float x;
    int32_t cell;
  } cases[] = {{2.5f, 3}, {2.495f, 2}, {2.505f, 3}, {1.0f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    UnitsWorld w;
    units::Unit& u = w.unit(6, {c.x, 0.5f, 4.0f});
    world::unitEntersRoom(w.room, 6, -1);
    EXPECT_EQ(w.cellsHolding(6), std::vector<std::string>{std::to_string(c.cell) + ",4,0"});
    EXPECT_EQ((Ids{u.voxelCell[0], u.voxelCell[1], u.voxelCell[2]}), (Ids{c.cell, 0, 4})) << "x, layer, z";
    EXPECT_TRUE(world::unitLeavesRoom(w.room, 6, -1));
    EXPECT_TRUE(w.cellsHolding(6).empty());
  }
}

TEST(RoomUnitVoxels, ThePlayerMarksItsCell) {
  UnitsWorld w;
  // At y 3.5 the player is in the upper layer, since layers are 3 m high. The position is set
  // before the entry, which reads it.
  w.player(1).spawn.position = {3.0f, 3.5f, 2.0f};
  w.unit(2, {5.0f, 0.5f, 2.0f});
  world::unitEntersRoom(w.room, 1, -1);
  world::unitEntersRoom(w.room, 2, -1);
  EXPECT_EQ(w.at(3, 2, 1).playerHere, 1);
  EXPECT_EQ(w.at(5, 2, 0).playerHere, 0);
  EXPECT_EQ(w.cellsHolding(1), std::vector<std::string>{"3,2,1"});
}

TEST(RoomUnitVoxels, ALargeUnitOrADoorStandsInEveryCellItsBoxCovers) {
  struct Case {
    const char* name;
    int32_t kind;
    uint8_t large;
  } cases[] = {{"large", -1, 1}, {"door", kDoorKind, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnitsWorld w;
    units::Unit& u = w.unit(8, {0, 0, 0}, c.kind);
    u.large = c.large;
    // The box is sampled from its minimum in steps of 0.5 m in x and z and of one layer, 3 m, in
    // y. The next samples, 2.2, 3.0 and 6.5, lie past the maximum of 2.0, 2.6 and 4.0, so 2 * 2 *
    // 2 = 8 cells hold the unit.
    core::appendToPtrArray(u.bounds.worldBoxes, new core::BoundingBox{{1.2f, 0.5f, 2.0f}, {2.0f, 4.0f, 2.6f}});
    world::unitEntersRoom(w.room, 8, -1);
    // x 1.2, 1.7 (cells 1, 2); z 2.0, 2.5 (cells 2, 3); y 0.5, 3.5 (layers 0, 1).
    EXPECT_EQ(w.cellsHolding(8),
              (std::vector<std::string>{"1,2,0", "2,2,0", "1,3,0", "2,3,0", "1,2,1", "2,2,1", "1,3,1", "2,3,1"}));
    EXPECT_EQ(u.voxelCell[0], -1) << "nothing is recorded in the unit";

    // Leaving clears every lowest cell, even one it never covered; the
    // layers above keep it.
    w.at(9, 5).units.push_back(8);
    EXPECT_TRUE(world::unitLeavesRoom(w.room, 8, -1));
    EXPECT_EQ(w.cellsHolding(8), (std::vector<std::string>{"1,2,1", "2,2,1", "1,3,1", "2,3,1"}));
    EXPECT_TRUE(w.room->unitIds.empty());
  }
}

TEST(RoomUnitLeaving, TheThirdListAndUnknownUnits) {
  UnitsWorld w;
  units::Unit& u = w.unit(5, {4.0f, 0.5f, 1.0f});
  // The unit never entered, so its cell is written by hand as x 4, layer 0, z 1. Leaving goes by
  // these numbers to find the cell and take the unit from its secondUnits.
  u.voxelCell[0] = 4;
  u.voxelCell[1] = 0;
  u.voxelCell[2] = 1;
  u.lighting.lightcaster = 1;
  w.room->thirdUnits = {7, 5, 5};
  w.at(4, 1).secondUnits = {5, 9, 5};
  w.room->lightsValid = 1;
  EXPECT_TRUE(world::unitLeavesRoom(w.room, 5, -1));
  EXPECT_EQ(w.room->thirdUnits, (Ids{7, 5})) << "the first occurrence";
  EXPECT_EQ(w.at(4, 1).secondUnits, (Ids{9, 5}));
  EXPECT_EQ(w.room->lightsValid, 0);

  // The result tells whether the id was found in a list, not whether the unit exists: 40 names
  // none and is still removed with true.
  EXPECT_FALSE(world::unitLeavesRoom(w.room, 12, -1)) << "in no list";
  w.room->unitIds = {40, 41};  // 40 names no unit
  EXPECT_TRUE(world::unitLeavesRoom(w.room, 40, -1));
  EXPECT_EQ(w.room->unitIds, Ids{41});
  EXPECT_FALSE(world::unitLeavesRoom(nullptr, 41, -1));

  world::unitEntersRoom(w.room, 40, -1);
  EXPECT_EQ(w.room->unitIds, Ids{41}) << "an unknown unit does not enter";
}

TEST(RoomUnitVoxels, ARoomWithoutGeometryKeepsItsUnitsInItsListsOnly) {
  UnitsWorld w;
  Room* bare = w.instance.createRoom();
  bare->plan.roomFlags |= world::kRoomNoGeometry;
  // No grid was built for this room, so an index worked out from a position would have no cell
  // behind it. The walker stands far off and the door has a box, so entering by position and
  // entering by box are both tried.
  units::Unit& walker = w.unit(2, {40.0f, 0.5f, -3.0f});
  units::Unit& door = w.unit(3, {0, 0, 0}, kDoorKind);
  core::appendToPtrArray(door.bounds.worldBoxes, new core::BoundingBox{{0, 0, 0}, {2, 2, 2}});
  w.player(1);
  for (int32_t id : {1, 2, 3}) world::unitEntersRoom(bare, id, -1);
  EXPECT_EQ(bare->unitIds, (Ids{1, 2, 3}));
  EXPECT_EQ(walker.voxelCell[0], -1) << "no cell is looked up";
  for (int32_t id : {2, 3, 1}) EXPECT_TRUE(world::unitLeavesRoom(bare, id, -1));
  EXPECT_TRUE(bare->unitIds.empty());
  world::keepPlayerUnitsOnly(*bare);

  // The flag alone keeps the grid out of it.
  w.room->plan.roomFlags |= world::kRoomNoGeometry;
  world::unitEntersRoom(w.room, 2, -1);
  EXPECT_TRUE(w.cellsHolding(2).empty());
}

TEST(RoomUnitLookups, ListsAreSearchedInOrderAndUnknownIdsAreSkipped) {
  UnitsWorld w;
  struct Made {
    int32_t id, type, script;
  } made[] = {{2, 30, 10}, {3, 31, 11}, {4, 30, 12}, {5, 32, 13}, {6, 33, 14}, {7, 32, 15}};
  for (const Made& m : made) {
    units::Unit& u = w.unit(m.id);
    u.spawn.unitTypeId = m.type;
    u.spawn.placementId = m.script;
  }
  // The first match in list order wins, not the lowest id: type 30 finds 4 before 2. Entered units
  // are searched first, then extraUnits, then thirdUnits, so type 32 finds 5 and not 7.
  w.room->unitIds = {90, -1, 3, 4, 2};  // 90 names no unit
  w.room->extraUnits = {5, 2};
  w.room->thirdUnits = {7, 6};

  struct TypeCase {
    int32_t type, found, count;
  } types[] = {{30, 4, 2}, {32, 5, 0}, {33, 6, 0}, {99, -1, 0}, {-1, -1, 0}};
  for (const TypeCase& c : types) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(world::findRoomUnitOfType(*w.room, c.type), c.found);
    EXPECT_EQ(world::countRoomUnitsOfType(*w.room, c.type), c.count) << "entered units only";
  }
  EXPECT_EQ(world::findUnitByScriptId(*w.room, 11), 3);
  EXPECT_EQ(world::findUnitByScriptId(*w.room, 13), -1) << "extra units are not searched by script";
  EXPECT_EQ(world::findUnitByScriptId(*w.room, -1), -1) << "the unknown id and -1 are skipped";
  // This compares ids alone, so 90 counts as present although no unit has that id.
  for (int32_t id : {3, 5, 6, 90}) EXPECT_TRUE(world::roomHasUnit(*w.room, id)) << id;
  EXPECT_FALSE(world::roomHasUnit(*w.room, 8));
}

TEST(RoomUnitLookups, ControlTargetsWriteOnlyTheTargetsTheControlHas) {
  UnitsWorld w;
  w.unit(2).spawn.placementId = 10;
  w.unit(3).spawn.placementId = 11;
  w.room->unitIds = {2, 3};
  // Each control is its id and two script ids. Control 2 has 11, carried by unit 3, and 12,
  // carried by nobody, so it gives 3 and -1.
  world::setRoomControls(*w.room, {{1, 10, -1}, {2, 11, 12}, {3, -5, 10}});
  struct Case {
    int32_t control, first, second;
  } cases[] = {
      {1, 2, 77},   // a target of -1 leaves the output as the caller set it
      {2, 3, -1},   // a target no unit carries gives -1
      {3, 66, 2},   // so does any negative target
      {4, 66, 77},  // no such control
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    int32_t first = 66, second = 77;
    world::controlTargets(*w.room, c.control, &first, &second);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
}

TEST(RoomUnitLists, KeepingThePlayersUnitsOnly) {
  UnitsWorld w;
  w.player(1);
  w.unit(2).spawn.holderId = 1;  // carried by the player
  w.unit(3);                     // a monster
  w.unit(4);                     // selected
  w.unit(5, {1, 0.5f, 1}, kPlayerKind);
  w.unit(6).spawn.holderId = 3;
  w.entry.selected = 4;
  // Unit 3 goes, and so does 6, whose holder is not the player. 2 stays through its holder, 4 as
  // the selected unit and 5 through its kind; -1 stays as it is, while 88, which names no unit, is
  // dropped.
  w.room->unitIds = {3, 1, -1, 2, 6, 4, 5, 88};
  // This list is emptied completely, the player included.
  w.room->thirdUnits = {3, 1};
  w.at(2, 2).units = {3, 1, 6, 2};
  w.at(2, 2, 1).units = {3, 1};
  world::keepPlayerUnitsOnly(*w.room);
  EXPECT_EQ(w.room->unitIds, (Ids{1, -1, 2, 4, 5}));
  EXPECT_TRUE(w.room->thirdUnits.empty());
  EXPECT_EQ(w.at(2, 2).units, (Ids{1, 2}));
  EXPECT_EQ(w.at(2, 2, 1).units, (Ids{3, 1})) << "only the lowest layer";

  // The instance's release goes through it.
  w.room->unitIds = {3, 1};
  world::worldSeams().keepPlayerUnitsOnly(*w.room);
  EXPECT_EQ(w.room->unitIds, Ids{1});
}

TEST(RoomArrivals, TheFirstArrivalEntersOnceTheHoldHasRunOut) {
  UnitsWorld w;
  units::Unit& first = w.unit(2, {4.0f, 0.5f, 3.0f});
  w.unit(3, {5.0f, 0.5f, 3.0f});
  w.room->arrivals = {{2, 0, 0}, {3, 0, 0}};
  w.instance.unitIds = {2};

  // Time left on the hold stops the queue; nothing is taken out, so the same arrival is still
  // first when the hold ends.
  w.entry.hold = 0.5f;
  world::admitArrival(*w.room);
  EXPECT_EQ(w.room->arrivals.size(), 2u) << "held";
  EXPECT_TRUE(w.room->unitIds.empty());

  w.entry.hold = 0.0f;
  // Each call admits one arrival, so unit 3 has to wait for the next call.
  world::admitArrival(*w.room);
  EXPECT_EQ(w.room->arrivals, (std::vector<world::RoomArrival>{{3, 0, 0}}));
  EXPECT_EQ(w.room->unitIds, Ids{2});
  EXPECT_EQ(first.spawn.roomIndex, w.room->id());
  EXPECT_EQ(w.instance.unitIds, Ids{2}) << "listed once";
  EXPECT_EQ(w.cellsHolding(2), std::vector<std::string>{"4,3,0"});

  world::admitArrival(*w.room);
  EXPECT_EQ(w.instance.unitIds, (Ids{2, 3}));
  EXPECT_TRUE(w.room->arrivals.empty());
  world::admitArrival(*w.room);  // nothing queued
  EXPECT_EQ(w.room->unitIds, (Ids{2, 3}));

  w.room->arrivals = {{70, 0, 0}};  // names no unit: dropped from the queue
  world::admitArrival(*w.room);
  EXPECT_TRUE(w.room->arrivals.empty());
  EXPECT_EQ(w.room->unitIds, (Ids{2, 3}));
}

TEST(RoomUnitLists, ReleasingDetachesEveryListedUnit) {
  UnitsWorld w;
  for (int32_t id : {2, 3, 4, 5}) w.unit(id).spawn.roomIndex = w.room->id();
  // 60 here and 61 below name no unit; the release has to pass over them and still empty the
  // lists.
  w.room->unitIds = {2, 60};
  w.room->arrivals = {{3, 0, 0}};
  w.room->extraUnits = {4};
  w.room->thirdUnits = {5};
  w.room->effects = {world::RoomEffect{}};
  world::addUnitToExtraList(*w.room, 61);
  world::releaseRoomUnits(*w.room);
  for (int32_t id : {2, 3, 4, 5}) EXPECT_EQ(units::gUnitTable().unitAt(id)->spawn.roomIndex, -1) << id;
  EXPECT_TRUE(w.room->unitIds.empty());
  EXPECT_TRUE(w.room->arrivals.empty());
  EXPECT_TRUE(w.room->extraUnits.empty());
  EXPECT_TRUE(w.room->thirdUnits.empty());
  EXPECT_TRUE(w.room->effects.empty());
}

TEST(OverlapBlocker, OnlyARoomStrictlyInsideInXAndZGetsABlocker) {
  // The outer room is 10 x 6; the inner one 2 x 2 x 2, carried in by a translation.
  struct Case {
    const char* name;
    float x, y, z;
    bool blocked;
  } cases[] = {
      {"inside", 4.0f, 0.0f, 2.0f, true},         {"inside, poking out above", 4.0f, 5.0f, 2.0f, true},
      {"touches min x", 0.0f, 0.0f, 2.0f, false}, {"touches max x", 8.0f, 0.0f, 2.0f, false},
      {"touches min z", 4.0f, 0.0f, 0.0f, false}, {"touches max z", 4.0f, 0.0f, 4.0f, false},
      {"outside", 12.0f, 0.0f, 2.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UnitsWorld w;
    Room* inner = w.instance.createRoom();
    inner->plan.box = {{0, 0, 0}, {2, 2, 2}};
    world::Portal& portal = *w.instance.portalAt(w.instance.createPortal());
    portal.sides[0].roomId = w.room->id();
    portal.sides[1].roomId = inner->id();
    // toFarRoom carries the inner room's box into the outer room's space; row 3 holds the
    // translation.
    portal.sides[1].toFarRoom.m[3][0] = c.x;
    portal.sides[1].toFarRoom.m[3][1] = c.y;
    portal.sides[1].toFarRoom.m[3][2] = c.z;
    world::placeOverlapBlocker(*w.room, inner->id(), portal);
    // Without an inner room nothing is requested, so the count below stays at one at most.
    world::placeOverlapBlocker(*w.room, -1, portal);
    const auto& requests = w.entry.roomUnitRequests;
    ASSERT_EQ(requests.size(), c.blocked ? 1u : 0u);
    if (!c.blocked) continue;
    EXPECT_EQ(requests[0].unitTypeId, 412);
    EXPECT_EQ(requests[0].roomId, w.room->id());
    EXPECT_EQ(requests[0].flag, 1);
    EXPECT_EQ(requests[0].otherRoomId, inner->id());
    EXPECT_EQ(requests[0].portalId, portal.id);
    const core::BoundingBox& b = requests[0].box;
    const float got[6] = {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z};
    const float want[6] = {c.x - 0.05f, c.y - 0.05f, c.z - 0.05f, c.x + 2.05f, c.y + 2.05f, c.z + 2.05f};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], 1e-5f) << "grown by 0.05, face " << k;
  }
}

}  // namespace
