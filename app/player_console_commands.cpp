/*
 * Implements the player's console commands and registers them as one table that pairs each name
 * with a handler and its parameter kinds. Most handlers find their unit through the game client
 * and quietly do nothing when the client or unit is absent. Moves, skills and animation write
 * straight into the unit, while pausing and moving a selected unit send commands through the local
 * client and leave the state here unchanged.
 */
#include "app/player_console_commands.h"

#include <csignal>

#include "app/game_client.h"
#include "app/save_game.h"
#include "app/stack_dump.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/console_commands.h"
#include "core/log.h"
#include "flow/local_client.h"
#include "render/renderer_base.h"
#include "ui/console_targets.h"
#include "units/command_history.h"
#include "units/skill_aim.h"
#include "units/unit.h"
#include "units/unit_operations.h"
#include "units/unit_seams.h"
#include "units/unit_table.h"
#include "world/collision/room_heights.h"
#include "world/console/room_console_commands.h"
#include "world/instances/dungeon_instance.h"
#include "world/population/room_unit_placement.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace app {

namespace {
units::Unit* player() { return gGameClient ? gGameClient->localPlayerUnit() : nullptr; }

// The moves and turns need a dungeon instance; the pans do not.
template <uint32_t kCommand, uint16_t kBit, bool kNeedsInstance>
void move(core::ConsoleParam*, uint32_t) {
  if (!gGameClient || !gGameClient->playerControl) return;
  // Recorded before the instance test, so a move refused for lack of a dungeon instance still
  // enters the history.
  units::recordCommand(kCommand);
  if (kNeedsInstance && !world::gDungeonRegistry().current()) return;
  // The bit is added to those already set, so forward (1) and turn left (4) combine to 5.
  if (units::Unit* unit = player()) unit->intent.flags |= kBit;
}

void pause(core::ConsoleParam*, uint32_t) {
  // Sends the state wanted, the opposite of the current one: 1 while running, 0 while paused.
  if (gGameClient && flow::gLocalClient) flow::gLocalClient->sendByteCommand(37, gGameClient->paused ? 0 : 1);
}

void doSelectUnit(core::ConsoleParam*, uint32_t) {
  if (gGameClient) gGameClient->selectHoverUnit();
}

void cycleAnimation(core::ConsoleParam*, uint32_t) {
  if (!gGameClient) return;
  // The selected unit comes first; the player's own is used only when nothing is selected.
  units::Unit* unit = gGameClient->selectedUnitObject ? gGameClient->selectedUnitObject : player();
  if (!unit) return;
  units::UnitAnimationState& a = unit->animation;
  // Repeated calls step from off through variants 1 to 9 and back to off, so the tenth call ends
  // the override.
  if (!a.overrideOn) {
    a.overrideOn = 1;
    a.overrideVariant = 1;
  } else if (a.overrideVariant == 9) {
    a.overrideOn = 0;
  } else {
    ++a.overrideVariant;
  }
}

void giveGold(core::ConsoleParam* p, uint32_t) {
  // The amount is passed on unchanged, negative values included, whereas giveXP accepts only
  // positive ones.
  if (units::Unit* unit = player()) units::addGold(unit, p[0].intValue);
}

void giveXP(core::ConsoleParam* p, uint32_t) {
  units::Unit* unit = player();
  if (unit && p[0].intValue > 0) units::addExperience(*unit, p[0].intValue);
}

void doMoveTo(core::ConsoleParam*, uint32_t) {
  if (!gGameClient || !render::gRenderer || !flow::gLocalClient) return;
  units::Unit* unit = gGameClient->selectedUnitObject;
  if (!unit) return;
  // The ray is tested against the room the unit stands in, not the room under the cursor. When it
  // finds no place there, no command is sent.
  const world::Room* room = world::roomAt(world::gDungeonRegistry().current(), unit->spawn.roomIndex);
  if (!room) return;
  float direction[3], origin[3];
  render::gRenderer->pickRayFromCursor(direction, origin);
  core::Vector3 position{}, rotation{};
  if (!world::placeOnRoomSurface(*room, {origin[0], origin[1], origin[2]}, {direction[0], direction[1], direction[2]},
                                 unit->unitId, position, rotation)) {
    return;
  }
  flow::gLocalClient->sendPointCommand(79, unit->unitId, position, rotation);
}

// The unit's height offset and database id land with the unit's full
// record; until then a placement carries 0 and the unit type id.
float unitHeightOffset(const units::Unit&) { return 0.0f; }
int32_t unitDatabaseId(const units::Unit& unit) { return unit.spawn.unitTypeId; }

// The player's click with a skill button: 0 primary, 1 secondary, 2 the quick item.
void playerAct(core::ConsoleParam* p, uint32_t) {
  if (!gGameClient || !gGameClient->active) return;
  units::Unit* unit = player();
  if (!unit) return;
  // While an item is pending, the click is spent on command 62 and no skill is chosen.
  if (gGameClient->pendingItem != -1) {
    if (flow::gLocalClient) flow::gLocalClient->sendCommand(62);
    return;
  }
  int32_t skill;
  switch (p[0].intValue) {
    case 0: skill = unit->primaryAttackSkill(); break;
    case 1: skill = unit->secondaryAttackSkill(); break;
    case 2: skill = units::kQuickItemSkill; break;
    default: return;
  }
  // Taken from the second parameter on each click, before the skill's range is known, so it
  // applies to both paths below.
  unit->flags.attackInPlace = p[1].intValue != 0 ? 1 : 0;
  float range = 0.0f, arc = 0.0f;
  // A skill with a range and arc is left pending with actionPending set and the cursor as its
  // target. Any other skill is requested at once, and actionPending is cleared.
  if (units::findSkillRangeAndArc(*unit, skill, &range, &arc)) {
    units::setUnitPendingSkill(*unit, skill);
    unit->flags.actionPending = 1;
    const float* c = gGameClient->cursorPoint;
    // Without a room under the cursor the action still stays pending, but the unit keeps its
    // earlier target.
    if (const world::Room* room = world::roomAt(world::gDungeonRegistry().current(), gGameClient->cursorRoom)) {
      unit->spawn.targetRoomId = gGameClient->cursorRoom;
      const float floor = world::floorHeightAt(*room, c[0], c[2], 0.0f, nullptr, false);
      // The height comes from the room's floor, not from the cursor point: a cursor at (4, 9, 7)
      // over a floor at 2 gives the target (4, 2, 7).
      unit->spawn.targetPoint = {c[0], floor + unitHeightOffset(*unit), c[2]};
      unit->spawn.targetUnitId = gGameClient->highlightUnit;
    }
    return;
  }
  units::setUnitPendingSkill(*unit, skill);
  units::requestSkillUse(*unit, skill);
  unit->flags.actionPending = 0;
}

// A level-description placement line for every unit of the player's room.
void dump(core::ConsoleParam*, uint32_t) {
  const world::Room* room = world::currentPlayerRoom();
  if (!room) return;
  for (int32_t id : room->unitIds) {
    const units::Unit* unit = units::gUnitTable().unitAt(id);
    // The room's list may name an id that has no unit in the table; such ids are skipped.
    if (!unit) continue;
    const core::Vector3& p = unit->spawn.position;
    const core::Vector3& r = unit->spawn.rotation;
    core::gLog().debugPrint(
        u"place(\"%s\", floor, 1, vector(%f,%f,%f,0), vector(%f,%f,%f,0)); // dbid: %ld, dbg unit id:%lu",
        unit->typeName.c_str(), p.x, p.y + unitHeightOffset(*unit), p.z, r.x, r.y, r.z, unitDatabaseId(*unit),
        static_cast<uint32_t>(unit->unitId));
  }
}

void doPreenMode(core::ConsoleParam*, uint32_t) {
  if (gGameClient) stepCameraDistance(*gGameClient, -900.0f);
}

void saveGameCommandLine(core::ConsoleParam* p, uint32_t) { saveGameCommand(p[0].text.c_str()); }
void loadGameCommandLine(core::ConsoleParam* p, uint32_t) { loadGameCommand(p[0].text.c_str()); }

// Exercises the installed crash handler with a real fault; no save stream
// is open while a console line runs.
void crash(core::ConsoleParam*, uint32_t) { std::raise(SIGSEGV); }

void stackDump(core::ConsoleParam*, uint32_t) {
  char16_t text[4096];
  // Ends the text up front, so an empty line is printed if the dump writes nothing.
  text[0] = 0;
  dumpStack(text, 4096, 1, 0, nullptr, 0);
  core::gLog().debugPrint(u"%s", text);
}

// Only the sign counts: -1 and -5 do the same, and 0 does nothing. In third person a configuration
// flag is raised for the chosen side; otherwise the call becomes a pan and so also needs player
// control and enters the command history.
void cameraRotate(core::ConsoleParam* p, uint32_t) {
  const int32_t v = p[0].intValue;
  if (v == 0) return;
  core::ConfigTable& config = core::gConfig();
  if (config.getConfigInt(cfg::k3rdPersonCamera) != 0) {
    config.setConfigInt(v < 0 ? cfg::kCameraRotateLeft : cfg::kCameraRotateRight, 1);
  } else if (v < 0) {
    // The same command number and bit as doPanLeft in the table, with doPanRight's below; change
    // them together.
    move<7, 256, false>(nullptr, 0);
  } else {
    move<8, 512, false>(nullptr, 0);
  }
}

void doRunWalk(core::ConsoleParam*, uint32_t) {
  core::ConfigTable& config = core::gConfig();
  config.setConfigInt(cfg::kPlayerRun, config.getConfigInt(cfg::kPlayerRun) == 0 ? 1 : 0);
  // Comes after the setting is flipped, so the button is refreshed with the new value in place.
  ui::refreshRunWalkButton();
}

constexpr uint32_t I = core::kConsoleInteger, S = core::kConsoleString, E = core::kConsoleEnd;

// In the first eight rows the leading number is also the one move records, and each has its own
// intent bit. The parameter kinds must cover what the handler reads: playerAct uses p[0] and p[1],
// hence two integers before the end mark.
const core::PlacedConsoleCommand kCommands[] = {
    {1, {u"doForward", move<1, 1, true>, {0}}},
    {2, {u"doBack", move<2, 2, true>, {0}}},
    {3, {u"doTurnLeft", move<3, 4, true>, {0}}},
    {4, {u"doTurnRight", move<4, 8, true>, {0}}},
    {5, {u"doPanUp", move<5, 64, false>, {0}}},
    {6, {u"doPanDown", move<6, 128, false>, {0}}},
    {7, {u"doPanLeft", move<7, 256, false>, {0}}},
    {8, {u"doPanRight", move<8, 512, false>, {0}}},
    {25, {u"pause", pause, {0}}},
    {34, {u"doSelectUnit", doSelectUnit, {0}}},
    {35, {u"doMoveTo", doMoveTo, {0}}},
    {43, {u"cycleAnimation", cycleAnimation, {0}}},
    {55, {u"giveGold", giveGold, {I, E}}},
    {57, {u"doPreenMode", doPreenMode, {0}}},
    {59, {u"dump", dump, {0}}},
    {70, {u"playerAct", playerAct, {I, I, E}}},
    {76, {u"saveGame", saveGameCommandLine, {S, E}}},
    {77, {u"loadGame", loadGameCommandLine, {S, E}}},
    {78, {u"crash", crash, {0}}},
    {84, {u"giveXP", giveXP, {I, E}}},
    {85, {u"stackDump", stackDump, {0}}},
    {88, {u"cameraRotate", cameraRotate, {I, E}}},
    {91, {u"doRunWalk", doRunWalk, {0}}},
};
}  // namespace

void registerPlayerConsoleCommands() { core::registerConsoleCommands(kCommands); }

}  // namespace app
