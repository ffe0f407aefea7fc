// The spiral stair between two levels of a stronghold: flights and landings
// turning round one way, the last landing naming the level reached.
#include <string>
#include <vector>

#include "core/math_types.h"
#include "core/random_channels.h"
#include "world/instances/dungeon_instance.h"
#include "world/levels/generated_level_support.h"
#include "world/levels/stronghold_generator.h"
#include "world/levels/stronghold_group_pieces.h"
#include "world/levels/stronghold_groups.h"
#include "world/levels/stronghold_rooms.h"
#include "world/plan/room_plan.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace world {

namespace {

constexpr float kDoorChance = 0.2f;

struct Step {
  bool flight;
  bool alongX;    // flights only
  int32_t leave;  // the wall of the open end
  bool doorDraw;  // landings only
  bool doorOn1;   // the drawn door goes on wall 1; elsewhere the entry holds the only slot
};

constexpr Step kFlightX0{true, true, 0, false, false};
constexpr Step kFlightZ3{true, false, 3, false, false};
constexpr Step kFlightX2{true, true, 2, false, false};
constexpr Step kFlightZ1{true, false, 1, false, false};

}  // namespace

int32_t buildSpiralStair(StrongholdGenerator& gen, int32_t& outRoomId, Room* roomLeft, Portal* portal,
                         int32_t culture) {
  static constexpr float kFlightLength[5] = {6.0f, 6.0f, 8.0f, 12.0f, 24.0f};
  static constexpr float kDrop[5] = {-2.0f, -4.0f, -4.0f, -6.0f, -12.0f};
  outRoomId = -1;
  const int32_t w = wallInRoomLeft(roomLeft, portal);
  if (w < 0 || w > 3) return 0;
  const int32_t row = sizeClassRow(gen.sizeClass);
  GroupPieces p(gen, culture, corridorWidthOfClass(gen.sizeClass), corridorHeightOfClass(gen.sizeClass));
  const float c = p.cell();
  const float h = p.height();
  const float ls = kFlightLength[row];
  const int32_t turns = core::gRandomChannels().randomInt(core::kRandomTerrain, 1, 3);

  std::vector<Step> steps;
  auto landing = [&steps](int32_t leave, bool draw, bool on1) {
    steps.push_back(Step{false, false, leave, draw, on1});
  };
  if (w == 0) {
    steps.push_back(kFlightX0);
    landing(3, false, false);
  }
  if (w == 0 || w == 3) {
    steps.push_back(kFlightZ3);
    landing(2, false, false);
  }
  if (w != 1) {
    steps.push_back(kFlightX2);
    landing(1, false, false);
  }
  for (int32_t t = 0; t < turns; ++t) {
    steps.push_back(kFlightZ1);
    landing(0, true, true);
    steps.push_back(kFlightX0);
    landing(3, true, false);
    steps.push_back(kFlightZ3);
    landing(2, true, false);
    steps.push_back(kFlightX2);
    landing(1, false, false);
  }

  int32_t previous = -1;
  int32_t previousWall = -1;
  for (const Step& step : steps) {
    p.begin();
    p.openEnd(step.leave, 0);
    // The draw is made on every such landing to keep the sequence; only the
    // first of a turn has a free slot for the door.
    if (step.doorDraw && core::gRandomChannels().randomUniform(core::kRandomTerrain) < kDoorChance && step.doorOn1) {
      p.door(1, 0);
    }
    if (previous == -1) {
      p.enterFrom(roomLeft, portal);
    } else {
      p.enterThrough(previous, previousWall, 0);
    }
    PieceBody b;
    if (step.flight) {
      b.roomType = kKindStair;
      b.size = step.alongX ? core::Vector3{ls, h, c} : core::Vector3{c, h, ls};
      b.wallThickness = -1.0f;
      b.heightOffset = kDrop[row];
    } else {
      b.roomType = kKindStairSpiral;
      b.size = {c, h, c};
    }
    const int32_t id = p.build(b);
    if (id == -1) break;
    if (outRoomId == -1) outRoomId = id;
    previous = id;
    previousWall = step.leave;
  }

  DungeonInstance* instance = gDungeonRegistry().current();
  if (Room* last = instance ? instance->roomAt(previous) : nullptr) {
    const std::u16string caption = gen.areaName + u" LEVEL " + decimalText(gen.currentLevelIndex());
    copyAreaName(caption, last->plan.entryText, kEntryTextSize);
  }
  return p.built();
}

}  // namespace world
