// The unit passes run every frame over the active units of the visible
// rooms; the pair collision is quadratic in their number.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/game_client.h"
#include "app/game_unit_services.h"
#include "database/dbase.h"
#include "platform/d3dx/d3dx_math.h"
#include "units/engage.h"
#include "units/steering.h"
#include "units/unit_routes.h"
#include "units/unit_seams.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"

namespace {

// Fills the global unit table and dungeon registry that the game's passes read, and empties both
// again on destruction, so that the next benchmark or argument starts from nothing. Only one such
// world may exist at a time.
struct PassWorld {
  app::GameClient game;

  explicit PassWorld(int count) {
    auto instance = std::make_unique<world::DungeonInstance>();
    for (int id = 0; id < count; ++id) {
      auto* unit = new units::Unit(id, -1, -1);
      // Units 0, 3, 6 and so on get state 8 and unit 0 as their target; the others get state 0 and
      // no target. Every fourth unit is static, so the two patterns overlap at 0, 12, 24.
      unit->ai.aiState = id % 3 == 0 ? 8 : 0;
      unit->spawn.targetUnitId = id % 3 == 0 ? 0 : -1;
      unit->flags.isStatic = id % 4 == 0;
      units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
      instance->activeUnitIds.push_back(id);
    }
    // The registry takes over the raw instance pointer here, so everything that needs the local
    // instance has to come before this line.
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(instance.release());
    game.playerUnits[0] = 0;
  }
  ~PassWorld() {
    world::clearDungeonRegistry();
    units::gUnitTable().clearUnitTable();
  }
};

void BM_CollideAllUnitPairs(benchmark::State& state) {
  PassWorld w(static_cast<int>(state.range(0)));
  // The world is built once and not reset between iterations, so each pass works on whatever the
  // one before it left behind.
  for (auto _ : state) w.game.collideAllUnitPairs();
  // Gives the library the unit count for its complexity fit over the four sizes; 16 units form 120
  // pairs, 256 units form 32,640.
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CollideAllUnitPairs)->Arg(16)->Arg(64)->Arg(200)->Arg(256)->Complexity();

void BM_UnitPassesOfAFrame(benchmark::State& state) {
  PassWorld w(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    w.game.thinkUnits();
    w.game.updateUnits();
    w.game.collideAllWithEnvironment();
  }
}
BENCHMARK(BM_UnitPassesOfAFrame)->Arg(64)->Arg(256);

// A walker of mass 100, 1.8 tall, whose legs carry it at 4.
units::Unit* walker(int id, int kind, int type) {
  auto* unit = new units::Unit(id, kind, type);
  units::UnitMotion& m = unit->motion;
  m.mass = 100.0f;
  m.radius = 0.4f;
  // The half and quarter heights below are written out by hand from this value (1.8 / 2 and 1.8 /
  // 4), so all three must change together. The worlds that use this walker spawn it at y = 0.9,
  // its half height.
  m.height = 1.8f;
  m.halfHeight = 0.9f;
  m.quarterHeight = 0.45f;
  m.driveForces[0] = 320.0f;
  m.speedDamping = 20.0f;
  m.airDrag = 0.05f;
  unit->flags.selfPropelled = 1;
  unit->flags.rigidBody = 0;
  unit->current.dirty = 0;
  return unit;
}

// Walkers that keep walking in a 40 x 4 x 40 room with a door into a
// second room: the per-tick update and the environment step of each.
struct MovingWorld {
  app::GameClient game;

  explicit MovingWorld(int count) {
    namespace d3dx = platform::d3dx;
    auto instance = std::make_unique<world::DungeonInstance>();
    // Both rooms use the same box because each has its own coordinates; only the door's matrices
    // relate them. Both list portal 0.
    for (int id = 0; id < 2; ++id) {
      auto* room = new world::Room(-1, id);
      room->plan.box = {{0.0f, 0.0f, 0.0f}, {40.0f, 4.0f, 40.0f}};
      room->plan.outerBox = {{-0.2f, 0.0f, -0.2f}, {40.2f, 4.0f, 40.2f}};
      room->portalIds = {0};
      instance->storeRoom(room);
    }
    auto* door = new world::Portal(0);
    door->sides[0].roomId = 0;
    door->sides[0].openingBox.box = {{18.0f, 0.0f, 39.5f}, {22.0f, 3.0f, 40.5f}};
    // Carries a point of room 0 into room 1's coordinates: the doorway at z = 40 becomes z = 0, so
    // (20, 1, 40.2) turns into (20, 1, 0.2). Side 1 holds the opposite shift, and the two must
    // stay inverse to each other.
    d3dx::matrixTranslation(d3dx::asMatrix(&door->sides[0].toFarRoom.m[0][0]), 0.0f, 0.0f, -40.0f);
    door->sides[1].roomId = 1;
    door->sides[1].openingBox.box = {{18.0f, 0.0f, -0.5f}, {22.0f, 3.0f, 0.5f}};
    d3dx::matrixTranslation(d3dx::asMatrix(&door->sides[1].toFarRoom.m[0][0]), 0.0f, 0.0f, 40.0f);
    instance->storePortal(0, door);
    for (int id = 0; id < count; ++id) {
      units::Unit* unit = walker(id, 39, -1);
      units::UnitMotion& m = unit->motion;
      const float a = 0.7f * static_cast<float>(id);
      // Sine and cosine of one angle give a level direction of length 1; the 0.7 radian step
      // between ids spreads the walkers over all headings.
      m.command = {std::sin(a), 0.0f, std::cos(a)};
      // Lays the units out one apart in rows of 38, so they start inside the walls: id 40 stands
      // at x = 3, z = 2, and 500 units fill 14 rows up to z = 14.
      unit->spawn.position = {1.0f + static_cast<float>(id % 38), 0.9f, 1.0f + static_cast<float>((id / 38) % 38)};
      unit->spawn.roomIndex = 0;
      // A unit must be entered in three places: its room's list, the unit table that maps the id
      // to the object, and the instance's active list.
      instance->roomAt(0)->unitIds.push_back(id);
      units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
      instance->activeUnitIds.push_back(id);
    }
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(instance.release());
    game.step = 0.016f;
  }
  ~MovingWorld() {
    world::clearDungeonRegistry();
    units::gUnitTable().clearUnitTable();
  }
};

void BM_UpdateAndEnvironmentOfMovingUnits(benchmark::State& state) {
  MovingWorld w(static_cast<int>(state.range(0)));
  // Positions carry over from one iteration to the next, so the walkers really travel, and meet
  // walls and the door, as the run goes on.
  for (auto _ : state) {
    w.game.updateUnits();
    w.game.collideAllWithEnvironment();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateAndEnvironmentOfMovingUnits)->Arg(500);

// Monsters engaging the player (unit 0) in the first of two 40 x 4 x 40
// rooms joined by a door; a quarter of them wait in the second room.
struct EngagingWorld {
  app::GameClient game;
  // Borrowed pointers to units held by the global table; they are not to be used once the table
  // has been cleared.
  std::vector<units::Unit*> monsters;

  explicit EngagingWorld(int count) {
    namespace d3dx = platform::d3dx;
    auto instance = std::make_unique<world::DungeonInstance>();
    for (int id = 0; id < 2; ++id) {
      auto* room = new world::Room(-1, id);
      room->plan.box = {{0.0f, 0.0f, 0.0f}, {40.0f, 4.0f, 40.0f}};
      room->plan.outerBox = {{-0.2f, 0.0f, -0.2f}, {40.2f, 4.0f, 40.2f}};
      room->portalIds = {0};
      instance->storeRoom(room);
    }
    auto* door = new world::Portal(0);
    // Both sides come from one z, 40 in room 0 and 0 in room 1. For side 0 the opening box spans z
    // 39.5 to 40.5 and the approach box 38.5 to 41.5; wallAcross points out of the room on either
    // side, and width repeats the x span 18 to 22.
    for (int i = 0; i < 2; ++i) {
      world::PortalSide& side = door->sides[i];
      const float z = i == 0 ? 40.0f : 0.0f;
      side.roomId = i;
      side.portalId = 0;
      side.width = 4.0f;
      side.openingBox.box = {{18.0f, 0.0f, z - 0.5f}, {22.0f, 3.0f, z + 0.5f}};
      side.innerFace = {{18.0f, 0.0f, z}, {22.0f, 3.0f, z}};
      side.approachBox.box = {{18.0f, 0.0f, z - 1.5f}, {22.0f, 3.0f, z + 1.5f}};
      side.wallAcross = {0.0f, 0.0f, i == 0 ? 1.0f : -1.0f};
      side.wallDirection = {1.0f, 0.0f, 0.0f};
      d3dx::matrixTranslation(d3dx::asMatrix(&side.toFarRoom.m[0][0]), 0.0f, 0.0f, i == 0 ? -40.0f : 40.0f);
    }
    instance->storePortal(0, door);
    // These are the two types given to the player and the monsters below. Each record is stored at
    // the index equal to its id, and the destructor frees the database that holds them.
    for (int type : {335, 339}) {
      auto* record = new database::UnitTypeRecord;
      record->id = type;
      record->animated = true;
      core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(type), record);
    }
    // The bound is inclusive: unit 0 is the player and ids 1 to count are monsters, so the world
    // holds count + 1 units.
    for (int id = 0; id <= count; ++id) {
      units::Unit* unit = walker(id, id == 0 ? 35 : 39, id == 0 ? 335 : 339);
      unit->unitClass = units::kClassActor;
      unit->item.faction = id == 0 ? 0 : 2;
      // Every fourth monster goes to room 1. The player's id 0 also divides by four and has to be
      // excluded to stay in room 0.
      const int room = id != 0 && id % 4 == 0 ? 1 : 0;
      unit->spawn.position = {1.0f + static_cast<float>(id % 38), 0.9f, 1.0f + static_cast<float>((id / 38) % 38)};
      unit->spawn.roomIndex = room;
      d3dx::matrixIdentity(&unit->worldMatrix);
      if (id != 0) {
        unit->ai.aiState = units::kAiEngage;
        unit->spawn.targetUnitId = 0;
        unit->current.attackReach = 2.0f;
        unit->current.attackArc = 1.5f;
        unit->current.attackDelay = 1.5f;
        unit->ai.alertnessLevel = 0.8f;
      }
      instance->roomAt(room)->unitIds.push_back(id);
      units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
      instance->activeUnitIds.push_back(id);
      if (id != 0) monsters.push_back(unit);
    }
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(instance.release());
    game.playerUnits[0] = 0;
    game.step = 0.016f;
    // Runs after the loop, when the player is in the table. The monsters of room 1 get the same
    // numbers, which are in room 0's coordinates.
    for (units::Unit* u : monsters) u->aiExtra.lastTargetPosition = units::gUnitTable().unitAt(0)->spawn.position;
  }
  ~EngagingWorld() {
    database::gDatabase().freeDatabase();
    world::clearDungeonRegistry();
    units::gUnitTable().clearUnitTable();
  }
};

void BM_CollideEngagingPairs(benchmark::State& state) {
  // One less than the argument, because the world adds the player: 200 gives 199 monsters and 200
  // units in all.
  EngagingWorld w(static_cast<int>(state.range(0)) - 1);
  for (auto _ : state) w.game.collideAllUnitPairs();
}
BENCHMARK(BM_CollideEngagingPairs)->Arg(200);

void BM_SteeringAndRoutes(benchmark::State& state) {
  EngagingWorld w(static_cast<int>(state.range(0)));
  const units::Unit& player = *units::gUnitTable().unitAt(0);
  for (auto _ : state) {
    for (units::Unit* u : w.monsters) {
      core::Vector3 waypoint;
      // The route's waypoint becomes the goal that computeSteering works from, so the two calls
      // have to stay in this order for each monster.
      benchmark::DoNotOptimize(units::routeToUnit(*u, player, waypoint));
      u->spawn.goalPoint = waypoint;
      units::computeSteering(*u);
    }
  }
}
BENCHMARK(BM_SteeringAndRoutes)->Arg(200);

// Think (with Engage), update, pairs, environment.
void BM_FrameOfEngagingMonsters(benchmark::State& state) {
  EngagingWorld w(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    w.game.thinkUnits();
    w.game.updateUnits();
    w.game.collideAllUnitPairs();
    w.game.collideAllWithEnvironment();
  }
}
BENCHMARK(BM_FrameOfEngagingMonsters)->Arg(200);

// 200 monsters in four rooms around the player, a row of 30 blockers
// between the player and the monsters of its room: the think pass with its perception, sight lines, decision
// and handlers (Engage as it stands).
struct ThinkWorld {
  app::GameClient game;
  // Built from game, so it must be declared after it. The constructor publishes its address
  // globally, and the destructor withdraws it before either member is destroyed.
  app::GameUnitServices services{game};
  std::vector<units::Unit*> monsters;

  ThinkWorld() {
    namespace d3dx = platform::d3dx;
    auto instance = std::make_unique<world::DungeonInstance>();
    for (int id = 0; id < 4; ++id) {
      auto* room = new world::Room(-1, id);
      room->plan.box = {{0.0f, 0.0f, 0.0f}, {40.0f, 4.0f, 40.0f}};
      instance->storeRoom(room);
    }
    // Rooms 1 .. 3 open off room 0's walls.
    const float offsets[3][2] = {{0.0f, 40.0f}, {40.0f, 0.0f}, {0.0f, -40.0f}};
    // Portal p joins room 0 to room p + 1, with opposite shifts on its two sides. For p = 1 the
    // offset is (40, 0), so x = 40 in room 0 is x = 0 in room 2, and side 1 adds the 40 back.
    for (int p = 0; p < 3; ++p) {
      auto* door = new world::Portal(p);
      door->sides[0].roomId = 0;
      d3dx::matrixTranslation(d3dx::asMatrix(&door->sides[0].toFarRoom.m[0][0]), -offsets[p][0], 0.0f, -offsets[p][1]);
      door->sides[1].roomId = p + 1;
      d3dx::matrixTranslation(d3dx::asMatrix(&door->sides[1].toFarRoom.m[0][0]), offsets[p][0], 0.0f, offsets[p][1]);
      instance->roomAt(0)->portalIds.push_back(p);
      instance->roomAt(p + 1)->portalIds.push_back(p);
      instance->storePortal(p, door);
    }
    int id = 0;
    // Ids follow the order of the calls because the lambda advances the shared counter: the player
    // gets 0, the blockers 1 to 30 and the monsters 31 to 230. The player must be added first,
    // since the targets below and playerUnits name unit 0.
    auto add = [&](int kind, int room, core::Vector3 at) {
      auto* unit = new units::Unit(id, kind, -1);
      unit->spawn.roomIndex = room;
      unit->spawn.position = at;
      unit->unitClass = units::kClassActor;
      unit->current.dirty = 0;
      unit->current.health = unit->current.healthMax = 10.0f;
      unit->motion.radius = 0.4f;
      units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
      instance->roomAt(room)->unitIds.push_back(id);
      instance->activeUnitIds.push_back(id);
      ++id;
      return unit;
    };
    add(35, 0, {20.0f, 0.9f, 20.0f});
    for (int b = 0; b < 30; ++b) {
      // The row runs from x = 4 to x = 33 at z = 26, between the player at z = 20 and the monsters
      // at z = 30 to 36. With a radius of 0.4 and a spacing of 1, the gaps are 0.2 wide.
      units::Unit* blocker = add(49, 0, {4.0f + static_cast<float>(b), 0.9f, 26.0f});
      blocker->unitClass = units::kClassNone;
      blocker->ai.aiState = 1;
      blocker->flags.cylindrical = 1;
      blocker->item.overlappingObstruction = 1;
    }
    for (int m = 0; m < 200; ++m) {
      // Deals the monsters out evenly, 50 to each room. Their positions are in their own room's
      // coordinates: z = 30 in room 3 is z = -10 seen from room 0.
      const int room = m % 4;
      units::Unit* monster =
          add(39, room, {1.0f + static_cast<float>(m % 37), 0.9f, 30.0f + static_cast<float>(m % 7)});
      monster->item.faction = 2;
      monster->spawn.targetUnitId = 0;  // met before: no level matching on a type-less unit
      monster->ai.visualPerceptionRadius = 60.0f;
      monster->ai.aggroRadius = 30.0f;
      monster->ai.arousalLevel = 0.05f;
      monsters.push_back(monster);
    }
    world::gDungeonRegistry().currentIndex = world::storeDungeonInstance(instance.release());
    game.playerUnits[0] = 0;
    game.step = 0.016f;
    units::setUnitServices(&services);
  }
  ~ThinkWorld() {
    units::setUnitServices(nullptr);
    world::clearDungeonRegistry();
    units::gUnitTable().clearUnitTable();
  }
};

// The AI of the think pass: without visuals, the pass's resource loading
// would only measure the database's complaints about the missing types.
void BM_ThinkPassOfTwoHundredMonsters(benchmark::State& state) {
  ThinkWorld w;
  units::UnitTable& table = units::gUnitTable();
  for (auto _ : state) {
    // Every monster looks again, so each frame pays for its sight line.
    for (units::Unit* m : w.monsters) m->ai.targetSeen = 0;
    // Starts at 1 to leave out the player. The blockers with ids 1 to 30 are updated too, so their
    // cost is in the time although the item count covers only the 200 monsters.
    for (uint32_t id = 1; id < table.count(); ++id) units::updateUnitAi(table.unitAt(static_cast<int32_t>(id)));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.monsters.size()));
  // Counted once after the last iteration, as a sign of whether the scene led the monsters to
  // engage at all.
  int64_t engaging = 0;
  for (const units::Unit* m : w.monsters) engaging += m->ai.aiState == units::kAiEngage;
  state.counters["engaging"] = static_cast<double>(engaging);
}
BENCHMARK(BM_ThinkPassOfTwoHundredMonsters)->Unit(benchmark::kMicrosecond);

}  // namespace
