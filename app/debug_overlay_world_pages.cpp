// The overlay's world pages: the player's physics, one unit, the character
// sheets and the player's room with the renderer's geometry slots.
#include <cmath>

#include "app/debug_overlay.h"
#include "app/game_client.h"
#include "core/config_table.h"
#include "core/format_string.h"
#include "database/display_names.h"
#include "render/model.h"
#include "render/renderer_base.h"
#include "units/ai_state.h"
#include "units/stat_displays.h"
#include "units/unit.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/portal_queries.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room_debug_counts.h"
#include "world/rooms/voxel_grid.h"

namespace app {

namespace {

// Degrees per radian, 180 / pi, good to five decimals. Half a turn of 3.14159 radians prints as
// 180.00 in the headings' two decimals.
constexpr double kDegrees = 57.2957763671875;
// The last count that still shows green: 30 units are green, 31 are red.
constexpr int32_t kTooManyRoomUnits = 30;

double deg(float radians) { return static_cast<double>(radians) * kDegrees; }
double d(float v) { return static_cast<double>(v); }

// What a page reports on. The pointers are borrowed for the drawing of one page, and each of them
// can be null.
struct Subjects {
  world::DungeonInstance* instance = nullptr;
  units::Unit* player = nullptr;
  int32_t playerId = -1;
};

// Looked up anew on each call, so nothing is kept between frames. Without a client the id stays
// -1, which overlayUnit turns into null. The player can be found while no dungeon is current, so
// pages that need both must test both.
Subjects subjects() {
  Subjects s;
  s.instance = world::gDungeonRegistry().current();
  if (gGameClient) s.playerId = gGameClient->playerUnits[0];
  s.player = overlayUnit(s.playerId);
  return s;
}

// An override wins over the base animation, even while that one is set.
const char16_t* shownAnimationName(const units::Unit& u) {
  return render::animationName(u.animation.overrideOn ? u.animation.overrideAnimation : u.animation.animation);
}

// A negative index means no base animation, but an override counts by itself.
bool isAnimated(const units::Unit& u) { return u.animation.animation >= 0 || u.animation.overrideOn; }

// "Last Bumped: <id> " then the bumped unit's name, or "Walls" for -1.
void lastBumpedText(OverlayLines& lines, int32_t bumped) {
  // Only fills the shared buffer; the caller draws it with putBuffer, because the two pages that
  // use it have different left edges. Unit 57 gives "Last Bumped: 57 " and its name, or just the
  // id when 57 names no unit.
  core::formatString(lines.text, kOverlayTextSize, u"Last Bumped: %d ", bumped);
  char16_t name[256] = {};
  if (bumped == -1) {
    lines.append(u"Walls");
  } else {
    overlayUnitName(overlayUnit(bumped), name, 256);
    lines.append(name);
  }
}

// Fills the buffer for the caller to draw, like the bumped text. Without an attacker the label
// stands alone.
void lastAttackerText(OverlayLines& lines, int32_t attacker) {
  core::formatString(lines.text, kOverlayTextSize, u"Last Attacker: ");
  if (const units::Unit* a = overlayUnit(attacker)) {
    char16_t name[256] = {};
    overlayUnitName(a, name, 256);
    lines.append(name);
  }
}

// The unit's debug displays draw themselves from this line down, in their
// own line spacing; the page goes on below their last line.
void drawBelow(OverlayLines& lines, int32_t left, const units::Unit& unit,
               void (*draw)(const units::Unit&, render::TextRect&)) {
  // The rectangle is passed by reference and rect.top brings back where the drawing ended. A
  // display that left it unchanged would have the next line drawn over its own first one.
  render::TextRect rect{left, lines.top, lines.width, lines.top + lines.lineHeight};
  draw(unit, rect);
  lines.top = rect.top;
}

// The flags start where the sheet ended, as the first call has already moved top.
void drawSheetAndFlags(const units::Unit& unit, OverlayLines& lines, int32_t left) {
  drawBelow(lines, left, unit, units::drawStatSheet);
  drawBelow(lines, left, unit, units::drawStatusFlags);
}

}  // namespace

// Page 5, and also the left column of page 6, which calls it first. A player without a current
// dungeon is treated as no player, so one null test covers both below. Most rows then show zeros
// or "None"; the voxel and effect rows are left out.
void drawPhysicsStatsScreen(OverlayLines& lines, const core::DebugStats& stats) {
  const Subjects s = subjects();
  units::Unit* player = s.instance ? s.player : nullptr;
  const GameClient* client = gGameClient;
  const float step = client ? client->step : 0.0f;
  lines.top = 10;
  // The rate comes from the client's step and not from the stats: 0.02 prints 50.000. A step of 0,
  // or no client, prints 0 and avoids the division.
  lines.line(false, u"Physics stats FPS:%8.3f", step == 0.0f ? 0.0 : 1.0 / d(step));
  // These five categories, 3 and 24 to 27, are the ones the frame timing page omits.
  lines.line(false, u"PlayerCmds:  %8.4f ms", core::debugTimingMs(stats, 3));
  lines.line(false, u"UnitAI:      %8.4f ms", core::debugTimingMs(stats, 24));
  lines.line(false, u"UnitPhysics: %8.4f ms", core::debugTimingMs(stats, 25));
  lines.line(false, u"UnitCollision:%7.4f ms", core::debugTimingMs(stats, 27));
  lines.line(false, u"CollideEnvt: %8.4f ms", core::debugTimingMs(stats, 26));

  // References cannot be null, so they bind to this vector when there is no player. It has to be a
  // named object that lives as long as they do.
  const core::Vector3 zero{};
  const core::Vector3& pos = player ? player->spawn.position : zero;
  const core::Vector3& vel = player ? player->spawn.velocity : zero;
  const core::Vector3& cmd = player ? player->motion.command : zero;
  const core::Vector3& thrust = player ? player->motion.thrust : zero;
  const core::Vector3& rot = player ? player->spawn.rotation : zero;
  const core::Vector3& facing = player ? player->spawn.facing : zero;
  lines.line(false, u"Player ContactType: %s",
             player ? database::movementModeName(player->motion.contactType) : u"None");
  lines.line(false, u"Player Position: (%7.3f %7.3f %7.3f )", d(pos.x), d(pos.y), d(pos.z));
  lines.line(false, u"Player Velocity: (%7.3f %7.3f %7.3f )", d(vel.x), d(vel.y), d(vel.z));
  lines.line(false, u"Player Command:  (%7.3f %7.3f %7.3f )", d(cmd.x), d(cmd.y), d(cmd.z));
  lines.line(false, u"Player Thrust:   (%7.1f %7.1f %7.1f )", d(thrust.x), d(thrust.y), d(thrust.z));
  // Rotation and facing are kept in radians and shown in degrees, so 1.5708 prints as 90.00.
  lines.line(false, u"Player Heading: ( %7.2f %7.2f %7.2f )", deg(rot.x), deg(rot.y), deg(rot.z));
  // The unit keeps no separate head heading: its value shows as 0.
  lines.line(false, u"Head's Heading: ( %7.2f %7.2f %7.2f )", deg(facing.x), deg(facing.y), 0.0);
  lines.line(false, u"Player Health:  (%6.2f ) Stamina: (%6.2f) %d", player ? d(player->current.health) : 0.0,
             player ? d(player->current.stamina) : 0.0, player ? static_cast<int32_t>(player->lifeState) : 0);
  lines.line(false, u"Animation: %-5s (%7.3f )", player ? shownAnimationName(*player) : u"None",
             player ? d(player->animation.time) : 0.0);
  lastBumpedText(lines, player ? player->refs.lastBumped : -1);
  // Draws what the helper left in the buffer. This must happen before the next line, which formats
  // into the same buffer.
  lines.putBuffer(10, false);
  lines.next();
  lines.line(false, u"Mobs Engaged: %2d", player ? static_cast<int32_t>(player->engagedCount) : 0);
  lastAttackerText(lines, player ? player->refs.lastAttacker : -1);
  lines.putBuffer(10, false);
  lines.next();
  if (player) {
    // The dungeon is not null here, because the player was dropped above when there was none. If
    // the room is not found the voxel line is left out and the rows below move up.
    if (const world::Room* room = world::roomAt(s.instance, player->spawn.roomIndex)) {
      world::describeUnitVoxel(*room, lines.text, kOverlayTextSize, s.playerId);
      lines.putBuffer(10, false);
      lines.next();
    }
  }
  const int32_t cursorRoom = client ? client->cursorRoom : -1;
  // The id appears in decimal and as unsigned hexadecimal: 26 is also 0x1A, and -1, used for no
  // room or no client, is 0xFFFFFFFF.
  lines.line(false, u"Room:%ld (0x%X) contains ", cursorRoom, static_cast<uint32_t>(cursorRoom));
  // Points to the three coordinates, or is null without a client, which is why each of them is
  // tested.
  const float* cp = client ? client->cursorPoint : nullptr;
  lines.line(false, u"Crosshair Point: (%7.3f %7.3f %7.3f )", cp ? d(cp[0]) : 0.0, cp ? d(cp[1]) : 0.0,
             cp ? d(cp[2]) : 0.0);
  const int32_t hover = client ? client->hoverUnit : -1;
  if (const units::Unit* h = overlayUnit(hover)) {
    // The id goes to 10 and the name to 210 on the same row. The name may overwrite the buffer
    // because put has already drawn the id from it.
    lines.put(10, false, u"CrosshairUnit: (%ld), 0x%X", hover, static_cast<uint32_t>(hover));
    overlayUnitName(h, lines.text, kOverlayTextSize);
    lines.putBuffer(210, false);
    lines.next();
  }
  // Placed last, since the display decides for itself how far down it goes.
  if (player) drawBelow(lines, 10, *player, units::drawActiveEffects);
}

// Draws the physics page on the left, then returns to the top for a second column about one unit.
// The two columns use the same OverlayLines, so the order matters: top is set back to 10 only
// after the left column is finished.
void drawUnitStatsScreen(OverlayLines& lines, const core::DebugStats& stats) {
  drawPhysicsStatsScreen(lines, stats);
  const Subjects s = subjects();
  const GameClient* client = gGameClient;
  // A selected unit comes first; with none selected the page describes the player.
  const int32_t id = client && client->selectedUnit != -1 ? client->selectedUnit : s.playerId;
  const units::Unit* u = overlayUnit(id);
  // An id that names no unit ends the page here, with the physics column already drawn.
  if (!u) return;
  // The column starts 360 from the right edge: at a width of 1280 that is 920.
  const int32_t left = lines.width - 360;
  // Does for this column what lines.line does for the left one, whose position is fixed at 10.
  auto row = [&](bool red, const char16_t* format, auto... args) {
    lines.put(left, red, format, args...);
    lines.next();
  };
  lines.top = 10;
  char16_t name[256] = {};
  overlayUnitName(u, name, 256);
  row(false, u"Unit: %s", name);
  row(false, u"Animation: %-5s.  %s", isAnimated(*u) ? shownAnimationName(*u) : u"Not Animated",
      u->animation.overrideOn ? u"OVERRIDE ANIMATION" : u"Normal animation");
  row(false, u"ID:%ld (0x%X)  Collides?%s  Wear:%s", id, static_cast<uint32_t>(id), u->flags.collides ? u"Y" : u"N",
      database::wearName(static_cast<int32_t>(u->item.wearFlags)));
  // The unit may have no first world box; a default box is then shown, while the local box is part
  // of the unit itself.
  const core::BoundingBox* world = core::ptrArrayAt(u->bounds.worldBoxes, 0);
  const core::BoundingBox& local = u->bounds.mainLocalBox;
  const core::BoundingBox worldBox = world ? *world : core::BoundingBox{};
  row(false, u"WorldMax: (%7.3f,%7.3f,%7.3f)", d(worldBox.max.x), d(worldBox.max.y), d(worldBox.max.z));
  row(false, u"WorldMin: (%7.3f,%7.3f,%7.3f)", d(worldBox.min.x), d(worldBox.min.y), d(worldBox.min.z));
  row(false, u"LocalMax: (%7.3f,%7.3f,%7.3f)", d(local.max.x), d(local.max.y), d(local.max.z));
  row(false, u"LocalMin: (%7.3f,%7.3f,%7.3f)", d(local.min.x), d(local.min.y), d(local.min.z));
  row(false, u"Size: (%7.3f,%7.3f,%7.3f)", d(local.max.x - local.min.x), d(local.max.y - local.min.y),
      d(local.max.z - local.min.z));
  const core::Vector3& sc = u->spawn.scale;
  row(false, u"Scale:(%7.3f,%7.3f,%7.3f)", d(sc.x), d(sc.y), d(sc.z));
  row(false, u"ContactType: %s", database::movementModeName(u->motion.contactType));
  const core::Vector3& p = u->spawn.position;
  // Subtracts the stored positions without regard to rooms, and stays at its default without a
  // player. An offset of (3, 0, 4) prints 5.00m. When the rooms differ, the RPos row below gives
  // the offset by way of a portal.
  const core::Vector3 toPlayer = s.player
                                     ? core::Vector3{p.x - s.player->spawn.position.x, p.y - s.player->spawn.position.y,
                                                     p.z - s.player->spawn.position.z}
                                     : core::Vector3{};
  row(false, u"Pos: (%7.3f %7.3f %7.3f ) %7.2fm", d(p.x), d(p.y), d(p.z),
      std::sqrt(d(toPlayer.x) * d(toPlayer.x) + d(toPlayer.y) * d(toPlayer.y) + d(toPlayer.z) * d(toPlayer.z)));
  const int32_t playerRoomId = s.player ? s.player->spawn.roomIndex : -1;
  // A room index of -1 means the unit is in no room, and the row names its holder if it has one. A
  // unit in another room than the player's gets the RPos row. In the same room neither is drawn,
  // so the rows below sit one line higher.
  if (u->spawn.roomIndex == -1) {
    core::formatString(lines.text, kOverlayTextSize, u"Contained in:  ");
    if (u->spawn.holderId != -1) {
      char16_t holder[256] = {};
      overlayUnitName(overlayUnit(u->spawn.holderId), holder, 256);
      lines.append(holder);
    }
    lines.putBuffer(left, false);
    lines.next();
  } else if (u->spawn.roomIndex != playerRoomId) {
    // Remains zero, and prints 0.00m, when there is no player or no portal was found from the
    // player's room to the unit's. A zero here therefore does not mean that the unit is close.
    core::Vector3 r{};
    const world::Room* playerRoom = world::roomAt(s.instance, playerRoomId);
    const int32_t portalId = playerRoom ? world::portalToRoom(*playerRoom, u->spawn.roomIndex) : -1;
    if (const world::Portal* portal = world::portalAt(s.instance, portalId); portal && s.player) {
      // The transform changes its argument in place, so it works on a copy and the unit keeps its
      // position.
      core::Vector3 carried = p;
      world::transformThroughPortal(*playerRoom, *portal, carried);
      const core::Vector3& pp = s.player->spawn.position;
      r = {carried.x - pp.x, carried.y - pp.y, carried.z - pp.z};
    }
    row(false, u"RPos:(%7.3f %7.3f %7.3f ) %7.2fm", d(r.x), d(r.y), d(r.z),
        std::sqrt(d(r.x) * d(r.x) + d(r.y) * d(r.y) + d(r.z) * d(r.z)));
  }
  const core::Vector3& v = u->spawn.velocity;
  // The last number is the length of the velocity, so (0, 3, 4) prints 5.00m/s.
  row(false, u"Vel: (%7.3f %7.3f %7.3f ) %7.2fm/s", d(v.x), d(v.y), d(v.z),
      std::sqrt(d(v.x) * d(v.x) + d(v.y) * d(v.y) + d(v.z) * d(v.z)));
  const core::Vector3& c = u->motion.command;
  const core::Vector3& t = u->motion.thrust;
  row(false, u"Cmd:    (%7.3f %7.3f %7.3f )", d(c.x), d(c.y), d(c.z));
  row(false, u"Thrust: (%7.1f %7.1f %7.1f )", d(t.x), d(t.y), d(t.z));
  const core::Vector3& rot = u->spawn.rotation;
  const core::Vector3& f = u->spawn.facing;
  row(false, u"Heading: (%7.2f %7.2f %7.2f )", deg(rot.x), deg(rot.y), deg(rot.z));
  row(false, u"Facing:  (%7.2f %7.2f %7.2f )", deg(f.x), deg(f.y), deg(f.z));
  // The line is put together in the shared buffer from a label, a name or "None", and the seen
  // mark, then drawn once. With no target and targetSeen off it reads "Target:  None -Unseen".
  core::formatString(lines.text, kOverlayTextSize, u"Target:  ");
  if (const units::Unit* target = overlayUnit(u->spawn.targetUnitId)) {
    char16_t targetName[256] = {};
    overlayUnitName(target, targetName, 256);
    lines.append(targetName);
  } else {
    lines.append(u"None");
  }
  lines.append(u->ai.targetSeen ? u" -Seen" : u" -Unseen");
  lines.putBuffer(left, false);
  lines.next();
  row(false, u"HEALTH: (%6.2f ) Stamina: (%6.2f) %d", d(u->current.health), d(u->current.stamina),
      static_cast<int32_t>(u->lifeState));
  // %hs takes narrow text, unlike the %s of the other rows, which takes char16_t.
  row(false, u"Behavior: %hs (%7.3f )", units::aiStateName(u->ai.aiState), d(u->ai.behaviorTimer));
  const core::Vector3& g = u->spawn.goalPoint;
  const core::Vector3& l = u->motion.lookPoint;
  row(false, u"GoalPoint:(%7.3f %7.3f %7.3f )", d(g.x), d(g.y), d(g.z));
  row(false, u"LookPoint:(%7.3f %7.3f %7.3f )", d(l.x), d(l.y), d(l.z));
  // Without an override a negative index has no name to look up, so the test comes before the
  // lookup.
  if (isAnimated(*u)) {
    row(false, u"Animation: %-5s (%7.3f )", shownAnimationName(*u), d(u->animation.time));
  } else {
    row(false, u"Not Animated.");
  }
  row(false, u"ALevel: (%7.3f )", d(u->ai.alertnessLevel));
  lastBumpedText(lines, u->refs.lastBumped);
  lines.putBuffer(left, false);
  lines.next();
  lastAttackerText(lines, u->refs.lastAttacker);
  lines.putBuffer(left, false);
  lines.next();
  // A contained unit has no room to look in. For the others the voxel row appears only if the room
  // is found in the current dungeon.
  if (u->spawn.roomIndex == -1) {
    row(false, u"Contained.");
  } else if (const world::Room* room = world::roomAt(s.instance, u->spawn.roomIndex)) {
    world::describeUnitVoxel(*room, lines.text, kOverlayTextSize, id);
    lines.putBuffer(left, false);
    lines.next();
  }
  // The unit keeps no stuck flag yet: "STUCK OBSTRUCTION" never shows.
  drawBelow(lines, left, *u, units::drawActiveEffects);
}

// Shows two sheets side by side, the player's at 10 and the selected unit's near the right edge.
// Unlike the unit page it does not fall back to the player, so with nothing selected the right
// side stays empty.
void drawCharacterStatsScreen(OverlayLines& lines, const core::DebugStats&) {
  const Subjects s = subjects();
  const GameClient* client = gGameClient;
  const float delta = client ? client->frameDelta : 0.0f;
  lines.top = 10;
  // Uses the client's frameDelta, where the physics page uses step: 0.025 prints 40.000, and 0
  // prints 0.
  lines.line(false, u"Character Stats FPS:%8.3f", delta == 0.0f ? 0.0 : 1.0 / d(delta));
  if (s.instance && s.player) {
    drawSheetAndFlags(*s.player, lines, 10);
  }
  const int32_t selected = client ? client->selectedUnit : -1;
  if (const units::Unit* u = overlayUnit(selected)) {
    // Back to the top for the second column, as the player's sheet has moved top down by its own
    // height.
    lines.top = 10;
    char16_t name[256] = {};
    overlayUnitName(u, name, 256);
    // Uses put and next because line draws at 10. At a width of 1280 the column begins at 980.
    lines.put(lines.width - 300, false, u"Unit: %d %s", selected, name);
    lines.next();
    drawSheetAndFlags(*u, lines, lines.width - 300);
  }
}

void drawRoomStatsScreen(OverlayLines& lines, const core::DebugStats& stats) {
  drawBasicStatsScreen(lines, stats);
  lines.line(false, u"Room stats");
  const Subjects s = subjects();
  // Without a dungeon, a player or, just below, a room, the page ends after its heading.
  if (!s.instance || !s.player) return;
  const world::Room* room = world::roomAt(s.instance, s.player->spawn.roomIndex);
  if (!room) return;
  const world::RoomBuildStats& b = room->stats;
  const std::u16string definition = s.instance->roomDefinitionTypeName(room->plan.roomDefinitionIndex);
  // The extra value is printed as hexadecimal and as a signed number, so 0xFFFFFFFF also reads -1.
  lines.line(false, u"Room ID: 0x%X   '%s'  '%s'  Extra:0x%X(%ld)", static_cast<uint32_t>(room->id()),
             database::roomTypeName(room->plan.roomType), definition.c_str(), b.extraValue,
             static_cast<int32_t>(b.extraValue));
  const core::BoundingBox& in = room->plan.box;
  const core::BoundingBox& out = room->plan.outerBox;
  lines.line(false, u"Local Inner: (%7.2f,%7.2f,%7.2f) (%7.2f,%7.2f,%7.2f)", d(in.min.x), d(in.min.y), d(in.min.z),
             d(in.max.x), d(in.max.y), d(in.max.z));
  lines.line(false, u"Local Outer: (%7.2f,%7.2f,%7.2f) (%7.2f,%7.2f,%7.2f)", d(out.min.x), d(out.min.y), d(out.min.z),
             d(out.max.x), d(out.max.y), d(out.max.z));
  // Taken from the inner box, with x as length, y as height and z as width: from -4 to 6 along x
  // is a length of 10.00.
  lines.line(false, u"Length, Height, Width: %7.2f, %7.2f, %7.2f", d(in.max.x - in.min.x), d(in.max.y - in.min.y),
             d(in.max.z - in.min.z));
  lines.line(false, u"Portals: %ld", static_cast<int32_t>(room->portalIds.size()));
  // The order of the eight counts is shared by the call below and the Trim line further down, so a
  // change to one needs the same change in the other. Index 5 is the vault and index 7 the floor
  // trim.
  uint32_t trim[8] = {};
  uint32_t floors = 0, walls = 0, ceilings = 0;
  world::roomDebugCounts(*room, &trim[0], &trim[1], &trim[2], &trim[3], &trim[4], &trim[5], &trim[6], &trim[7], &floors,
                         &walls, &ceilings);
  lines.line(false, u"Ceiling:  %7.3f  %6d", d(b.ceilingMs), static_cast<int32_t>(ceilings));
  lines.line(false, u"Walls:    %7.3f  %6d", d(b.wallsMs), static_cast<int32_t>(walls));
  lines.line(false, u"Floor:    %7.3f  %6d", d(b.floorMs), static_cast<int32_t>(floors));
  // Adds up ceiling, walls and floor, in time and in count. The neighbour and placement times are
  // shown on their own and are not part of it.
  lines.line(false, u"Total:    %7.3f  %6d", d(b.ceilingMs + b.wallsMs + b.floorMs),
             static_cast<int32_t>(ceilings + walls + floors));
  lines.line(false, u"Neighbors:%7.3f ms", d(b.neighbourMs));
  const int32_t unitCount = static_cast<int32_t>(room->unitIds.size());
  lines.put(10, false, u"Placement:%7.3f ms", d(b.placementMs));
  // Shares the row with the placement time and turns red above kTooManyRoomUnits.
  lines.put(210, unitCount > kTooManyRoomUnits, u"Current Units:%ld", unitCount);
  lines.next();
  lines.line(false, u" Trim wTop:%ld  wBase:%ld  dVert:%ld  dHorz:%ld  dThresh:%ld  Vault:%ld  Arch:%ld  Floor:%ld",
             trim[0], trim[1], trim[2], trim[3], trim[4], trim[5], trim[6], trim[7]);
  // Each of these points to four floats, printed in the order the RGBk label gives.
  const float* ra = b.roomAmbient;
  const float* sky = room->ambientColor;
  const float* ll = b.averageLightLevel;
  const float* lu = b.averageLuminance;
  const float* fog = room->fogColor;
  lines.line(false, u"RGBk  Room Ambient(%6.4f,%6.4f,%6.4f,%6.4f)  SkyAmbient(%6.4f,%6.4f,%6.4f,%6.4f)  ", d(ra[0]),
             d(ra[1]), d(ra[2]), d(ra[3]), d(sky[0]), d(sky[1]), d(sky[2]), d(sky[3]));
  lines.line(false, u"RGBk AvgLightLevel(%6.4f,%6.4f,%6.4f,%6.4f)", d(ll[0]), d(ll[1]), d(ll[2]), d(ll[3]));
  lines.line(false, u"RGBk AvgLuminance (%6.4f,%6.4f,%6.4f,%6.4f)", d(lu[0]), d(lu[1]), d(lu[2]), d(lu[3]));
  lines.line(false, u"Fog(%6.4f,%6.4f,%6.4f,%6.4f)  FogMul(%6.4f)", d(fog[0]), d(fog[1]), d(fog[2]), d(fog[3]),
             d(room->fogMultiplier));
  // The same flag picks the colour and the words in each of these three columns, so a red text and
  // its message cannot disagree.
  lines.put(10, stats.tooFewPixelLights != 0,
            stats.tooFewPixelLights ? u"TOO FEW PIXEL LIGHTS" : u"MIN PIXEL LIGHTS OK");
  lines.put(210, stats.tooManyPixelLights != 0,
            stats.tooManyPixelLights ? u"TOO MANY PIXEL LIGHTS" : u"MAX PIXEL LIGHTS OK");
  lines.put(410, stats.tooManyVertexLights != 0,
            stats.tooManyVertexLights ? u"TOO MANY VERTEX LIGHTS" : u"MAX VERTEX LIGHTS OK");
  lines.next();
  render::RendererBase* r = render::gRenderer;
  // The rows below come from the renderer; without one the page is complete at this point.
  if (!r) return;
  for (int32_t slot = 0; slot < 15; ++slot) {
    // The owner and the counters are set before the call, so a slot that getGeometrySlotStats
    // leaves untouched prints as room -1 with zeros.
    int32_t owner = -1;
    uint32_t c[12] = {};
    r->getGeometrySlotStats(slot, &owner, c);
    // The first counter is the vertex figure after "V:", and the other eleven follow the labels in
    // order. The owner is repeated as eight hexadecimal digits: 26 prints as 0x0000001a.
    lines.line(false,
               u"Room %2ld: Room:%ld (0x%8.8x)  V:%6.6ldTrim wTop:%ld  wBase:%ld  dVert:%ld  dHorz:%ld  dThresh:%ld  "
               u"Vault:%ld  Ceil:%ld  Floor:%ld  Sidewall:%ld  Endcap:%ld  ChanBott:%ld",
               slot, owner, static_cast<uint32_t>(owner), c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9],
               c[10], c[11]);
  }
}

}  // namespace app
