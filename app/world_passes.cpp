// The passes the frame driver runs over the world each frame: the unit
// passes over the active units of the current dungeon instance, the aiming
// mark, the cursor pick and the cursor drawing; and the item drop and the
// preen camera. A pass without a current instance does nothing.
#include <cfloat>
#include <cmath>
#include <vector>

#include "app/game_client.h"
#include "core/config_table.h"
#include "core/error_report.h"
#include "core/process_globals.h"
#include "core/random_channels.h"
#include "flow/local_client.h"
#include "platform/d3dx/d3dx_math.h"
#include "render/renderer_base.h"
#include "render/texture_manager.h"
#include "render/window_queries.h"
#include "ui/hud_screen.h"
#include "ui/screen_manager.h"
#include "units/unit_seams.h"
#include "units/unit_table.h"
#include "world/collision/room_heights.h"
#include "world/instances/dungeon_instance.h"

namespace app {

namespace d3dx = platform::d3dx;

namespace {

constexpr uint32_t kMsgEngagingEnemies = 104;
constexpr float kAudibleCheckInterval = 0.25f;
// The float epsilon. A drop point below it on an axis counts as lying on or outside the room's
// lower wall.
constexpr float kTolerance = 1.1920929e-7f;
constexpr float kDropDistance = 1.5f;
constexpr float kDropInset = 0.05f;
constexpr float kPi = 3.14159265f;
constexpr int32_t kDropSoundSlot = 3;

d3dx::Vector3 vec(const float* p) { return {p[0], p[1], p[2]}; }
d3dx::Vector3 vec(const core::Vector3& p) { return {p.x, p.y, p.z}; }

float distance(const d3dx::Vector3& a, const d3dx::Vector3& b) {
  d3dx::Vector3 d;
  d3dx::vec3Subtract(&d, &a, &b);
  return d3dx::vec3Length(&d);
}

// The active units of the instance, each id resolved once; ids that name no
// unit are left out. The storage is kept from frame to frame.
const std::vector<units::Unit*>& activeUnits(const world::DungeonInstance& instance) {
  // One vector serves all the passes, and the returned reference points to it. The next call
  // refills it, so a pass must not start another pass that calls this while it is still going
  // through the list.
  static std::vector<units::Unit*> resolved;
  resolved.clear();
  const auto& table = units::gUnitTable();
  for (int32_t id : instance.activeUnitIds) {
    // An id listed twice gives the same pointer twice; the pair pass checks for that.
    if (units::Unit* unit = table.unitAt(id)) resolved.push_back(unit);
  }
  return resolved;
}

// What stays the same for all candidates of one pick, read once so that the configuration is not
// asked again for each unit.
struct PickState {
  const units::Unit* player;
  bool shelvesPickable;
};

// The candidate rules of the cursor pick; the hit point when the ray hits.
bool pickCandidate(const PickState& state, const units::Unit* unit, const float origin[3], const float direction[3],
                   float hit[3]) {
  // The cheap tests come first and the ray test last, since it matters only for units that may be
  // picked at all. The hit point has a meaning only when the result is true.
  if (unit == state.player) return false;
  if (unit->baseKind == units::kShelfKind && !state.shelvesPickable) return false;
  if (unit->ai.aiState == units::kAiStateHidden || !unit->cursorTarget || units::isUnitDead(unit)) return false;
  return units::pickUnitByRay(unit, origin, direction, hit);
}

// Where the cursor is, in the coordinates the interface draws in.
void cursorPosition(int32_t* x, int32_t* y) {
  render::WindowQueries& window = render::windowQueries();
  render::CursorPoint cursor;
  window.getCursorPos(&cursor);
  // In a window the system's position is relative to the screen and must be made relative to the
  // window's client area; in full screen it is used as it is.
  if (core::gConfig().getConfigInt(cfg::kWindow) != 0) window.screenToClient(core::gMainWindow, &cursor);
  // The renderer's correction works on rectangles, so the point goes in as an empty rectangle and
  // comes back as its upper left corner.
  int32_t rect[4] = {cursor.x, cursor.y, cursor.x, cursor.y};
  if (render::gRenderer) render::gRenderer->offsetRectForScreenHeight(rect);
  *x = rect[0];
  *y = rect[1];
}

// Uses the renderer without checking it; drawCursor has made sure there is one.
void drawCursorQuad(const int32_t rect[4], render::TextureHandle texture) {
  static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const float* identity = &core::IdentityMatrix[0][0];
  render::gRenderer->drawScreenQuad(rect, 0, nullptr, texture, 0, kWhite, 1.0f, 1.0f, kWhite, false, identity,
                                    identity);
}

}  // namespace

// Works in two rounds. The first counts for each target how many active units are engaging it, the
// second runs the AI, so no unit thinks while the counts are half done. If three units engage the
// player, engagedCount is 3 before the first of them thinks.
void GameClient::thinkUnits() {
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  if (!instance) return;
  const auto& table = units::gUnitTable();
  units::Unit* player = localPlayerUnit();
  const auto& active = activeUnits(*instance);
  if (player) player->engagedCount = 0;
  for (const units::Unit* unit : active) {
    // A target id of -1 means no target, even for a unit in the engaging state.
    if (unit->ai.aiState != units::kAiEngage || unit->spawn.targetUnitId == -1) continue;
    if (units::Unit* target = table.unitAt(unit->spawn.targetUnitId)) ++target->engagedCount;
  }
  // Sent after the counting loop, so the message carries the finished number.
  if (player && flow::gLocalClient) {
    flow::gLocalClient->sendValueCommand(kMsgEngagingEnemies, player->unitId,
                                         static_cast<int32_t>(player->engagedCount));
  }
  for (units::Unit* unit : active) {
    // Resources are loaded for the player's side too; only the AI update below leaves those units
    // out.
    unit->loadUnitResources();
    bool playerSide = false;
    for (int32_t id : playerUnits) playerSide = playerSide || id == unit->unitId;
    if (!playerSide) units::updateUnitAi(unit);
  }
}

// The first unit that fails ends the pass, so the units after it in the list are not updated in
// this frame. One error box is shown, not one for each of them.
void GameClient::updateUnits() {
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  if (!instance) return;
  for (units::Unit* unit : activeUnits(*instance)) {
    if (!unit->updateUnit()) {
      core::showErrorBox(u"Update unit failed");
      return;
    }
  }
}

void GameClient::collideAllUnitPairs() {
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  if (!instance) return;
  const auto& active = activeUnits(*instance);
  const size_t n = active.size();
  for (size_t i = 0; i < n; ++i) {
    // Starting at i + 1 visits each pair of list places once: 4 units give 6 calls, not 12. The
    // cost grows with the square of the number of active units.
    for (size_t j = i + 1; j < n; ++j) {
      // Two places can hold the same unit when its id is listed twice, and a unit must not collide
      // with itself.
      if (active[i] != active[j]) units::collideUnits(active[i], active[j]);
    }
  }
}

void GameClient::collideAllWithEnvironment() {
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  if (!instance) return;
  for (units::Unit* unit : activeUnits(*instance)) {
    // Static units are left out here, but they still take part in the pair pass as obstacles for
    // the others.
    if (!unit->flags.isStatic) units::collideUnitWithEnvironment(unit);
  }
}

void GameClient::stopFarUnitAudibles() {
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  if (!instance) return;
  // The check runs when the countdown has used up 0.25 of frame time. At 0.1 a frame it goes 0.15,
  // 0.05, then below zero on the third frame. It restarts from the full interval, and before the
  // player is looked up, so a missing player also waits for the next turn.
  audibleCheckCountdown -= frameDelta;
  if (audibleCheckCountdown > 0.0f) return;
  audibleCheckCountdown = kAudibleCheckInterval;
  units::Unit* player = localPlayerUnit();
  world::Room* room = player ? world::roomAt(instance, player->spawn.roomIndex) : nullptr;
  if (!room) return;
  const auto& table = units::gUnitTable();
  // Shared by the player's room and its neighbours. Only static units marked for the world sound
  // check are treated, with the player passed along as the listener's side of the check.
  auto treat = [&](const world::Room& r) {
    for (int32_t id : r.unitIds) {
      units::Unit* unit = table.unitAt(id);
      if (unit && unit->flags.isStatic && unit->flags.worldSoundCheck) units::updateUnitAmbientAudible(unit, player);
    }
  };
  treat(*room);
  // Goes one portal deep: rooms behind the neighbours are not visited. A room reached through two
  // portals is treated twice.
  for (int32_t portalId : room->portalIds) {
    const world::Portal* portal = world::portalAt(instance, portalId);
    if (!portal || portal->internal) continue;
    if (const world::Room* far = world::roomAcrossPortal(portal, room->id())) treat(*far);
  }
}

// Draws the mark without depth test, culling or wireframe, and puts the renderer's state back
// afterwards. Cull mode and wireframe are read first and touched only when they differ from what
// the mark needs. Depth is switched on again whatever it was before, so this pass expects it to be
// on.
void GameClient::drawAimingMarkPass() {
  render::RendererBase* renderer = render::gRenderer;
  if (!renderer || isFrontEndScreenOpen() || preenMode) return;
  renderer->setDepthEnabled(0);
  const int32_t cullMode = renderer->cullMode;
  if (cullMode != 0) renderer->setCullMode(0);
  const bool wireframe = renderer->wireframe != 0;
  if (wireframe) renderer->setWireframe(false);
  renderer->drawAimingMark();
  renderer->setDepthEnabled(1);
  if (cullMode != 0) renderer->setCullMode(cullMode);
  if (wireframe) renderer->setWireframe(true);
}

// Looks for a target in a fixed order: units in the player's room, units in the rooms behind its
// portals, then the geometry of those rooms, and last the geometry of the player's own room. A
// unit in the own room wins over any unit beyond a portal, however close that one is. Units set
// the ids and the cursor point; geometry sets only the point and its room.
void GameClient::pickHoverTarget() {
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  if (!instance || !render::gRenderer) return;
  float direction[3] = {0.0f, 0.0f, 1.0f};
  float origin[3] = {0.0f, 0.0f, 0.0f};
  render::gRenderer->pickRayFromCursor(direction, origin);
  // Both ids are cleared before the search, so a pick that finds no unit leaves none from the
  // frame before. Without an instance or a renderer the method has already returned and the old
  // ids stay.
  highlightUnit = -1;
  hoverUnit = -1;

  const auto& table = units::gUnitTable();
  const units::Unit* player = localPlayerUnit();
  world::Room* playerRoom = player ? world::roomAt(instance, player->spawn.roomIndex) : nullptr;
  // Shelves can be picked only when the editor start mode is configured.
  const PickState state{player, core::gConfig().getConfigInt(cfg::kEditorModeStart) != 0};
  units::Unit* found = nullptr;
  bool castHit = false;
  float hit[3];

  if (playerRoom) {
    const d3dx::Vector3 rayOrigin = vec(origin);
    float best = FLT_MAX;
    for (int32_t id : playerRoom->unitIds) {
      units::Unit* unit = table.unitAt(id);
      if (!unit || !pickCandidate(state, unit, origin, direction, hit)) continue;
      // Units are ranked by the distance to their position, not to the hit point. Of two units hit
      // at positions 4 and 6 away, the one at 4 is taken even if the ray enters the other first. A
      // distance of exactly 0 is refused.
      const float d = distance(rayOrigin, vec(unit->spawn.position));
      if (d > 0.0f && d < best) {
        best = d;
        found = unit;
        for (int i = 0; i < 3; ++i) cursorPoint[i] = hit[i];
        cursorRoom = playerRoom->id();
      }
    }
    if (found) {
      hoverUnit = highlightUnit = found->unitId;
    } else {
      // Through the portals: the ray carried into each far room, distances
      // measured from the eye to the units carried back into this room.
      const core::Vector3& at = player->spawn.position;
      // The eye is raised above the player's position by height less halfHeight: with 2.0 and 0.5
      // it lies 1.5 above.
      const d3dx::Vector3 eye{at.x, at.y + player->motion.height - player->motion.halfHeight, at.z};
      for (int32_t portalId : playerRoom->portalIds) {
        const world::Portal* portal = world::portalAt(instance, portalId);
        // Sealed portals let no pick through.
        if (!portal || portal->sealed) continue;
        const world::PortalSide* nearSide = world::nearPortalSide(portal, playerRoom->id());
        const world::PortalSide* farSide = world::farPortalSide(portal, playerRoom->id());
        world::Room* farRoom = world::roomAcrossPortal(portal, playerRoom->id());
        if (!nearSide || !farRoom) continue;
        const d3dx::Vector3 o = vec(origin), dir = vec(direction);
        d3dx::Vector3 farOrigin, farDirection;
        // Each room has its own coordinates, so the ray is moved into the far room's before
        // testing. The origin is a point and takes the matrix's translation; the direction must be
        // turned only, which is why it goes through the normal transform.
        d3dx::vec3TransformCoord(&farOrigin, &o, d3dx::asMatrix(&nearSide->toFarRoom.m[0][0]));
        d3dx::vec3TransformNormal(&farDirection, &dir, d3dx::asMatrix(&nearSide->toFarRoom.m[0][0]));
        const float fo[3] = {farOrigin.x, farOrigin.y, farOrigin.z};
        const float fd[3] = {farDirection.x, farDirection.y, farDirection.z};
        for (int32_t id : farRoom->unitIds) {
          units::Unit* unit = table.unitAt(id);
          if (!unit || !pickCandidate(state, unit, fo, fd, hit)) continue;
          const d3dx::Vector3 position = vec(unit->spawn.position);
          d3dx::Vector3 back;
          // The far side's matrix leads the other way, back into the player's room. Carrying the
          // position back makes the distances of units in different far rooms comparable, as all
          // are measured from the same eye.
          d3dx::vec3TransformCoord(&back, &position, d3dx::asMatrix(&farSide->toFarRoom.m[0][0]));
          const float d = distance(eye, back);
          if (d > 0.0f && d < best) {
            best = d;
            found = unit;
            hoverUnit = unit->unitId;
            for (int i = 0; i < 3; ++i) cursorPoint[i] = hit[i];
            // The point is in the far room's coordinates, so the room id has to change together
            // with it.
            cursorRoom = farRoom->id();
          }
        }
        // The first far room whose geometry is hit supplies the point, and only while no unit has
        // been found. A unit found behind a later portal still replaces that point. The flag also
        // keeps the own room's geometry from being tried below.
        if (!found && !castHit && world::castRayInRoom(farRoom, fo, fd, hit)) {
          castHit = true;
          for (int i = 0; i < 3; ++i) cursorPoint[i] = hit[i];
          cursorRoom = farRoom->id();
        }
      }
      if (found) highlightUnit = hoverUnit;
    }
    // The last resort: the ray met neither a unit nor anything beyond a portal, so the point is
    // taken from the room the player stands in.
    if (!found && !castHit && world::castRayInRoom(playerRoom, origin, direction, hit)) {
      for (int i = 0; i < 3; ++i) cursorPoint[i] = hit[i];
      cursorRoom = playerRoom->id();
    }
  }

  // No unit under the cursor clears the display, whatever the ray met, so it
  // never keeps the name of a unit the cursor has left.
  ui::HudScreen& hud = ui::gHudScreen();
  if (!found) {
    hud.showHoverTargetName(u"");
    hud.showHoverTargetHealth(0.0f);
    return;
  }
  // Static because of its size. It is emptied each time, so a unit that cannot be selected shows a
  // blank name and not the one before, while its health is still passed on.
  static char16_t nameBuffer[4096];
  nameBuffer[0] = 0;
  if (units::isUnitSelectable(found)) units::itemName(found, nameBuffer, 4096);
  hud.showHoverTargetName(nameBuffer);
  // A unit without a maximum has no bar to fill.
  const bool hasBar = (found->unitClass == 2 || found->unitClass == 3) && found->current.healthMax > 0.0f;
  hud.showHoverTargetHealth(hasBar ? found->current.health / found->current.healthMax : 0.0f);
}

// Draws up to three independent pictures beside the cursor: the no-drop sign, the identify sign
// and the icon of the item being carried. They can appear together, and later ones cover earlier
// ones. The textures of the two signs are acquired on first use and kept in the client.
void GameClient::drawCursor() {
  render::RendererBase* renderer = render::gRenderer;
  if (!renderer) return;
  int32_t x = 0, y = 0;
  if (noDropCursor) {
    cursorPosition(&x, &y);
    if (noDropCursorTexture == render::kNoTexture) noDropCursorTexture = render::acquireTexture(u"ui-nodrop.tex");
    // A picture 24 wide and 32 high, below the cursor: at (100, 100) it covers (92, 124) to (116,
    // 156).
    const int32_t rect[4] = {x - 8, y + 24, x + 16, y + 56};
    drawCursorQuad(rect, noDropCursorTexture);
  }
  if (identifyCursor) {
    cursorPosition(&x, &y);
    if (identifyCursorTexture == render::kNoTexture) {
      identifyCursorTexture = render::acquireTexture(u"ui-identify.tex");
    }
    // The same size, but to the right and centred in height: at (100, 100) it covers (120, 84) to
    // (144, 116).
    const int32_t rect[4] = {x + 20, y - 16, x + 44, y + 16};
    drawCursorQuad(rect, identifyCursorTexture);
  }
  // An id that no longer names a unit draws nothing.
  if (units::Unit* item = units::gUnitTable().unitAt(pendingItem)) {
    cursorPosition(&x, &y);
    render::TextureHandle icon = render::kNoTexture;
    units::unitIconTexture(item, &icon);
    int32_t rect[4] = {x + 16, y + 16, x + 64, y + 64};
    const auto& config = core::gConfig();
    const int32_t width = config.getConfigInt(cfg::kWidth);
    const int32_t height = config.getConfigInt(cfg::kHeight);
    // Pushes the icon back inside the screen with 2 to spare. At width 1024 and x = 1000 it would
    // span 1016 to 1064; the shift is 42 and it is drawn from 974 to 1022. The lower edge is
    // handled in the same way.
    if (rect[2] > width) {
      const int32_t shift = rect[2] - width + 2;
      rect[0] -= shift;
      rect[2] -= shift;
    }
    if (rect[3] > height) {
      const int32_t shift = rect[3] - height + 2;
      rect[1] -= shift;
      rect[3] -= shift;
    }
    drawCursorQuad(rect, icon);
  }
}

// Puts the carried item down in front of the player: finds a point, keeps it inside the room,
// gives the item a small toss, sends the drop through the local client and plays the sound. All
// checks come before the first change, so an early return leaves the item as it was.
void GameClient::dropPendingItem() {
  if (core::gConfig().getConfigInt(cfg::kAttractMode) != 0 || pendingItem == -1) return;
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  units::Unit* player = localPlayerUnit();
  units::Unit* item = units::gUnitTable().unitAt(pendingItem);
  // Without a room to drop into, the item stays on the cursor.
  const world::Room* room = player ? world::roomAt(instance, player->spawn.roomIndex) : nullptr;
  if (!player || !item || !room) return;

  float facing[3];
  units::unitFacingDirection(player, facing);
  float point[3];
  const core::Vector3& at = player->spawn.position;
  const float from[3] = {at.x, at.y, at.z};
  for (int i = 0; i < 3; ++i) point[i] = from[i] + kDropDistance * facing[i];
  // The room's own coordinates start at 0 on X and Z, so the box's size is also the upper limit.
  // In a room 10 wide, a player at 9.5 facing the wall gives 11, which becomes 9.95; one at 0.4
  // facing the other way gives -1.1, which becomes 0.05. The height is not limited.
  for (int axis : {0, 2}) {
    const float extent =
        axis == 0 ? room->plan.box.max.x - room->plan.box.min.x : room->plan.box.max.z - room->plan.box.min.z;
    if (point[axis] < kTolerance) {
      point[axis] = kDropInset;
    } else if (point[axis] >= extent) {
      point[axis] = extent - kDropInset;
    }
  }

  auto& channels = core::gRandomChannels();
  float d[3];
  channels.randomDirectionXZ(d, core::kRandomUnit);
  item->spawn.velocity.x = 0.3f * d[0];
  // The constant throws the item upwards, while the random direction, scaled down to 0.3, scatters
  // it a little.
  item->spawn.velocity.y = 0.3f * d[1] + 2.5f;
  item->spawn.velocity.z = 0.3f * d[2];
  // Only the turn about the vertical axis is random, over a full circle, so the item does not
  // start tilted.
  const float rotation[3] = {0.0f, channels.randomFloat(core::kRandomUnit, -kPi, kPi), 0.0f};

  if (flow::gLocalClient) flow::gLocalClient->sendTwoPointCommand(item->unitId, room->id(), point, rotation);
  units::playUnitAudible(item, kDropSoundSlot, 1);
  // Clearing the id takes the item off the cursor, since drawCursor draws whatever it names, and
  // makes a second call return at once.
  pendingItem = -1;
}

// Searches all units of the instance, not just the active ones or those in the player's room, and
// gives the id of the nearest one hit, or -1. The player's own unit is left out. A baseKind of -1
// accepts units of any kind.
void GameClient::pickUnitAlongRay(int32_t* outId, const float origin[3], const float direction[3], int32_t baseKind) {
  *outId = -1;
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  if (!instance) return;
  const auto& table = units::gUnitTable();
  const units::Unit* player = localPlayerUnit();
  const d3dx::Vector3 o = vec(origin);
  float best = FLT_MAX;
  for (int32_t id : instance->unitIds) {
    const units::Unit* unit = table.unitAt(id);
    if (!unit || unit == player) continue;
    if (baseKind != -1 && unit->baseKind != baseKind) continue;
    // The direction comes before the origin here, the reverse of this method's own parameters.
    // Hits are looked for from 0 to 1000 along the ray.
    if (!units::rayHitsUnit(unit, direction, origin, 0.0f, 1000.0f)) continue;
    d3dx::Vector3 d;
    const d3dx::Vector3 position = vec(unit->spawn.position);
    d3dx::vec3Subtract(&d, &position, &o);
    // The squared distance is enough to find the nearest and saves a square root: 3 and 4 compare
    // like 9 and 16.
    const float squared = d3dx::vec3LengthSq(&d);
    if (squared < best) {
      best = squared;
      *outId = unit->unitId;
    }
  }
}

// Circles the camera around the player and replaces the renderer's view matrix. The angle is kept
// in the client between calls, so the circling goes on from where it was.
void GameClient::updatePreenCamera() {
  const units::Unit* player = localPlayerUnit();
  if (!player || !render::gRenderer) return;
  constexpr float kTwoPi = 2.0f * kPi;
  // An eighth of pi for each unit of step, so 16 units make a full turn.
  preenAngle += step * 0.3926991f;
  // One subtraction is enough to bring the angle back into range as long as a single step stays
  // below a full turn.
  if (preenAngle > kTwoPi) preenAngle -= kTwoPi;
  d3dx::Matrix rotation;
  d3dx::matrixRotationY(&rotation, preenAngle);
  // Turned about the vertical axis, this offset keeps the camera 1.5 above the player's position
  // and about 2.69 away horizontally, which is 1.9 times the square root of 2.
  const d3dx::Vector3 offset{1.9f, 1.5f, 1.9f};
  d3dx::Vector3 rotated;
  d3dx::vec3TransformCoord(&rotated, &offset, &rotation);
  const d3dx::Vector3 at = vec(player->spawn.position);
  d3dx::Vector3 eye;
  d3dx::vec3Add(&eye, &at, &rotated);
  const d3dx::Vector3 up{0.0f, 1.0f, 0.0f};
  d3dx::Matrix view;
  // The camera looks at the unit's position itself, and the fixed up vector keeps the picture
  // level.
  d3dx::matrixLookAtLH(&view, &eye, &at, &up);
  render::gRenderer->setViewMatrix(view.data());
}

}  // namespace app
