/*
 * Draws the room the player stands in and, one portal deep, the rooms joined to it. drawPlayerRoom
 * chooses the passes from the lighting configuration; the shadow and colour passes run the same
 * steps: surfaces with plain units, then sealed quads and the surfaces across open portals, then
 * grass and the sorted views. The depth pre-pass takes only the first two steps. Lighting and fog
 * live on the shared renderer, so a step that returns to a room after drawing another must set
 * them again. The view lists and joined portals have to be gathered beforehand. drawRoomView is a
 * separate, simpler path for the inset.
 */
#include "world/drawing/room_draw.h"

#include <algorithm>
#include <cmath>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "render/light_set.h"
#include "render/renderer_base.h"
#include "world/drawing/floor_culling.h"
#include "world/drawing/room_view.h"
#include "world/instances/dungeon_instance.h"
#include "world/seams/world_seams.h"
#include "world/seams/world_units.h"

namespace world {

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kInsetSceneColour[4] = {30.0f, 30.0f, 30.0f, 1.0f};
constexpr float kCrossfadeReach = 8.0f;
constexpr int32_t kOutdoorRoomType = 27;
constexpr int32_t kDepthLessEqual = 3;
constexpr float kIndoorLightingFactor = 0.18f;
constexpr float kOutdoorLightingFactor = 0.24f;

// The shadow pre-pass is running: plain units far from the player, shadows
// and effects stay out of it.
bool gShadowPass = false;

// This renderer keeps no shadow target of its own; lighting model 2 draws
// the grass, the rooms beyond and the portal views only inside the shadow pass.
bool rendererHasShadowTarget() { return false; }

int32_t configInt(int32_t key) { return core::gConfig().getConfigInt(key); }

// Points are row vectors, so the translation sits in m[12] to m[14]: an otherwise identity matrix
// with m[12] = 5 takes (1, 0, 0) to (6, 0, 0). A null matrix means the point is already in the
// wanted frame.
core::Vector3 transformPoint(const core::Vector3& p, const float* m) {
  if (!m) return p;
  return {p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12], p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13],
          p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]};
}

float distanceBetween(const core::Vector3& a, const core::Vector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

core::Vector3 faceCentre(const core::BoundingBox& box) {
  return {(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, (box.min.z + box.max.z) * 0.5f};
}

// The fog the room is drawn with: the blend with its neighbour's when it took one.
void applyRoomFog(render::RendererBase& renderer, const Room& room) {
  // One flag chooses both colour and multiplier, so a blended colour is not paired with the plan's
  // own value. The same pair goes to the fog fields and the current-room fields below.
  const bool blended = room.plan.neighbourFogSet != 0;
  const float* colour = blended ? room.blendedColor : room.plan.fogColor;
  const float value = blended ? room.blendedValue : room.plan.fogMultiplier;
  std::copy(colour, colour + 4, renderer.fogColour);
  renderer.fogInverseMultiplier = value;
  std::copy(colour, colour + 4, renderer.currentRoomColour);
  renderer.currentRoomValue = value;
}

void lightRoom(render::RendererBase& renderer, Room& room) {
  renderer.setSceneLighting(room.lights, room.sceneColor, room.ambientColor, room.floorColor, room.ceilingColor);
}

void resetLighting(render::RendererBase& renderer) {
  renderer.setSceneLighting(nullptr, kWhite, kWhite, nullptr, nullptr);
}

// A -1 in either field marks a range that was not laid, which is different from a range laid
// empty; drawsNothing tests for the latter.
bool hasRange(const DrawRange& r) { return r.firstVertex != -1 && r.vertexCount != -1; }

// A range that holds vertices but no triangles (a wall whose openings laid
// nothing) is not a draw: the device refuses a call of no primitives.
bool drawsNothing(const DrawRange& r) { return r.vertexCount <= 0 || (r.firstIndex >= 0 && r.triangleCount <= 0); }

// An absent or empty range counts as success, so false means that the renderer refused a real
// draw. The renderer gets the identity in place of a null side matrix.
bool drawRange(render::RendererBase& renderer, const Room& room, uint32_t index, uint32_t surfaceKind,
               render::TextureHandle texture, const float* sideMatrix) {
  const DrawRange& r = room.drawRanges[index];
  if (!hasRange(r) || drawsNothing(r)) return true;
  return renderer.drawGeometryBatch(surfaceKind, room.renderCacheId, r.firstVertex, r.vertexCount, r.firstIndex,
                                    r.triangleCount, texture, sideMatrix ? sideMatrix : kIdentity, room.plan.roomColor,
                                    kWhite);
}

// Sets *farSide before looking up the room, so a caller may use the far side whenever the returned
// room is not null.
Room* roomBeyond(DungeonInstance& instance, const Portal& portal, int32_t roomId, const PortalSide** farSide) {
  const PortalSide* far = farPortalSide(&portal, roomId);
  *farSide = far;
  return far ? instance.roomAt(far->roomId) : nullptr;
}

// The local flag and the seams' flag change together here, so units drawn through the seams and
// the tests in this code agree on which pass is running.
void setShadowPass(bool on) {
  gShadowPass = on;
  worldSeams().setRoomPrepass(on);
}

// Weighs the room's own sounds against the previous set by the player's distance from
// portalCentre. The reach is half the longer horizontal side, capped at 8: a room 20 by 12 has a
// reach of 8, and a player 2 from the centre of the portal gets f = 0.25, so 0.25 of the new set
// and 0.75 of the previous one.
void crossfadeBackground(Room& room) {
  const units::Unit* player = worldUnits().unitAt(worldSeams().playerUnitId());
  if (!player) return;
  const RoomPlan& plan = room.plan;
  const float reach = std::min(
      std::max((plan.box.max.x - plan.box.min.x) * 0.5f, (plan.box.max.z - plan.box.min.z) * 0.5f), kCrossfadeReach);
  // A room without extent has no way across it: the player is all the way in.
  float f = 1.0f;
  if (reach > core::kFloatTolerance) {
    f = std::clamp(distanceBetween(worldUnits().position(*player), plan.portalCentre), 0.0f, reach) / reach;
  }
  // With no previous set to fade from, the room's own set plays at full weight whatever the
  // distance; otherwise the two weights add up to 1.
  if (plan.musicSet != -1 && plan.previousSoundSet == -1) {
    worldSeams().selectBackgroundSounds(plan.musicSet, 1.0f, -1, 0.0f);
  } else {
    worldSeams().selectBackgroundSounds(plan.musicSet, f, plan.previousSoundSet, 1.0f - f);
  }
}

}  // namespace

RoomLightingState& roomLightingState() {
  static RoomLightingState state;
  return state;
}

// The type range decides first, so types 22 to 27 are outdoors even when areaType is null. Other
// types depend on the area's own flag, and a null area makes them indoors.
bool isOutdoorRoomType(const AreaType* areaType, int32_t roomType) {
  if (roomType >= 22 && roomType <= 27) return true;
  return areaType && areaType->outdoor != 0;
}

// The sounds are mixed before the renderer is tested, so they follow the player even when nothing
// can be drawn. Lighting models 0 and 3 take the single-pass branch and the others the multi-pass
// one, where a surface may be submitted up to three times: for shadows, for depth and for colour.
bool drawPlayerRoom(DungeonInstance& instance, Room& room) {
  render::RendererBase* renderer = render::gRenderer;
  crossfadeBackground(room);
  if (!renderer) return true;
  const int32_t model = configInt(cfg::kLightingModel);
  if (model != 0 && model != 3) {
    if (configInt(cfg::kMaxShadowPasses) != 0) {
      renderer->beginRoomPrepass();
      renderer->markFramePass("shadow prepass");
      // The flag must cover exactly the three draws below: left on, it would drop distant units,
      // shadows and effects from the colour pass as well. The main target is restored only after
      // it is cleared.
      setShadowPass(true);
      drawRoomSurfaces(instance, room, kIdentity);
      drawSealedPortals(instance, room);
      drawRoomThroughPortals(instance, room, kIdentity);
      setShadowPass(false);
      renderer->restoreMainTarget();
    } else {
      renderer->beginRoomMainPass();
    }
    if (configInt(cfg::kZOnlyPass) != 0) {
      renderer->beginDepthPrepass();
      renderer->markFramePass("depth prepass");
      drawRoomSurfaces(instance, room, kIdentity);
      drawSealedPortals(instance, room);
      renderer->beginColorPass();
    } else {
      renderer->setDepthFunction(kDepthLessEqual);
    }
    applyRoomFog(*renderer, room);
    renderer->markFramePass("room");
    drawRoomSurfaces(instance, room, kIdentity);
    drawSealedPortals(instance, room);
    renderer->setDepthFunction(kDepthLessEqual);
    renderer->markFramePass("beyond portals");
    drawRoomThroughPortals(instance, room, kIdentity);
    renderer->markFramePass("after rooms");
    const AreaType* area = areaTypeOfFlags(room.plan.roomFlags);
    RoomLightingState& state = roomLightingState();
    state.areaClass = area ? area->areaClass : 0;
    // Any one of the three tests makes the room outdoors. A room of type 25 with no area and flat
    // terrain still gets 0.24, while a type 5 room with no area and flat terrain gets 0.18.
    const bool outdoors = room.curvedTerrain || (area && area->outdoor) || isOutdoorRoomType(area, room.plan.roomType);
    renderer->greyLevel = outdoors ? kOutdoorLightingFactor : kIndoorLightingFactor;
  } else {
    renderer->markFramePass("room");
    drawRoomSurfaces(instance, room, kIdentity);
    drawSealedPortals(instance, room);
    renderer->markFramePass("beyond portals");
    drawRoomThroughPortals(instance, room, kIdentity);
    renderer->markFramePass("after rooms");
    // Leaves the room's scene and ambient colours set without its lights, in place of the white
    // that drawRoomSurfaces resets to, for whatever is drawn after the rooms.
    renderer->setSceneLighting(nullptr, room.sceneColor, room.ambientColor, nullptr, nullptr);
  }
  return true;
}

// The preparation at the top runs only for what is out of date, so the first pass of a frame pays
// for the lights and the geometry and later passes reuse them. It comes before the renderer test,
// so a room is brought up to date even when there is nothing to draw with.
bool drawRoomSurfaces(DungeonInstance& instance, Room& room, const float* sideMatrix) {
  render::RendererBase* renderer = render::gRenderer;
  WorldSeams& seams = worldSeams();
  WorldUnits& units = worldUnits();
  // 1. The render state.
  if (!room.blendReady) seams.blendRoomColour(room);
  if (!room.lightsValid) {
    const float* ambient = refreshRoomLights(instance, room);
    std::copy(ambient, ambient + 4, room.sceneColor);
  }
  // A rebuild may lay the ranges anew, so it has to come before any of the drawRange calls below
  // read them.
  if (room.plan.geometryPending) rebuildRoomSurfaces(room, true);
  // 2.
  room.lastPreparedTime = seams.gameTime();
  if (!renderer) return false;
  // 3.
  lightRoom(*renderer, room);
  applyRoomFog(*renderer, room);
  // 4. The plain units; the shadow pass takes only those near the player.
  const units::Unit* player = units.unitAt(seams.playerUnitId());
  for (int32_t unitId : room.unitViewList) {
    units::Unit* unit = units.unitAt(unitId);
    if (!unit) continue;
    if (gShadowPass) {
      if (!player) continue;
      // The player's position is in the frame of the player's own room, so a unit of a
      // neighbouring room is carried there by the side matrix before the distance is measured.
      // Without a player no plain unit casts into the shadow pass.
      const core::Vector3 at = transformPoint(units.position(*unit), sideMatrix);
      if (distanceBetween(at, units.position(*player)) > kShadowUnitReach) continue;
    }
    units.drawUnitInRoom(*unit, sideMatrix, -2);
  }
  // 5.
  drawRoomTerrainWalls(room, sideMatrix);
  // 6. The ranges in their order.
  const RoomPlan& plan = room.plan;
  // The results of the wall cap and the trims are not looked at; a failed draw of the walls,
  // ceiling, floor or channels ends the function with false.
  drawRange(*renderer, room, kWallCapRange, 0, plan.wallCapTexture, sideMatrix);
  if (!drawRange(*renderer, room, kWallRange, 0, plan.wallTexture, sideMatrix)) return false;
  for (uint32_t t = 0; t < kTrimBatchSlots; ++t) {
    drawRoomTrim(plan.trims[t], renderer, kTrimSurfaceKindFirst + t, room.renderCacheId,
                 sideMatrix ? sideMatrix : kIdentity, kWhite);
  }
  // The ceiling is left out when the third-person setting is on; the short circuit then counts as
  // success and the floor is still drawn.
  if (configInt(cfg::k3rdPersonCamera) == 0 &&
      !drawRange(*renderer, room, kCeilingRange, 0, plan.ceilingTexture, sideMatrix)) {
    return false;
  }
  if (hasRange(room.drawRanges[kFloorRange])) {
    renderer->beginShadowReceivers();
    bool drawn = true;
    // A false answer means that nothing was drawn by runs and the whole range is still to be
    // drawn; a true answer leaves the outcome in drawn. The result is tested only after
    // endShadowReceivers, so a failed draw cannot leave the receiver state open.
    if (!drawVisibleHeightmapFloor(*renderer, room, plan.floorTexture, sideMatrix, &drawn)) {
      drawn = drawRange(*renderer, room, kFloorRange, 0, plan.floorTexture, sideMatrix);
    }
    renderer->endShadowReceivers();
    if (!drawn) return false;
  }
  if (!drawRange(*renderer, room, kChannelWallRange, 1, plan.channelSideWallTexture, sideMatrix)) return false;
  if (!drawRange(*renderer, room, kChannelFloorRange, 3, plan.channelFloorTexture, sideMatrix)) return false;
  // 7.
  resetLighting(*renderer);
  return true;
}

// The returned pointer is the room's own ambientColor, so it lasts as long as the room does and
// changes with the next refresh.
const float* refreshRoomLights(DungeonInstance& instance, Room& room) {
  room.lightsValid = 1;
  computeOpeningLight(instance, room);
  worldSeams().outdoorAmbientColor(room.plan.roomType, room.plan.climate, room.ambientColor);
  return room.ambientColor;
}

void computeOpeningLight(DungeonInstance& instance, Room& room) {
  WorldUnits& units = worldUnits();
  const int32_t id = room.id();
  for (int32_t portalId : room.portalIds) {
    PortalSide* side = nearPortalSide(instance.portalAt(portalId), id);
    if (!side) continue;
    const core::Vector3 c = faceCentre(side->innerFace);
    // Light arrives from inside the room, the side the wall's inward normal
    // faces; the opposite normal would turn every light of the room away.
    const core::Vector3 n = side->wallNormal;
    // A light of colour l adds colour * l.a * s * s, where s = k / q, so it falls off faster than
    // the inverse square. A light straight ahead at distance 2 has q = 4, k = 1 and s = 0.25, and
    // adds 0.0625 of its colour when l.a is 1.
    float sum[3] = {0.0f, 0.0f, 0.0f};
    // Adds a light of colour l seen along v at squared distance q.
    auto add = [&](const core::Color4& l, const core::Vector3& v, float q) {
      const float length = std::sqrt(q);
      const float k = std::max(0.0f, (v.x * n.x + v.y * n.y + v.z * n.z) / length);
      const float s = k / q;
      const float alpha = l.a * s;
      sum[0] += l.r * s * alpha;
      sum[1] += l.g * s * alpha;
      sum[2] += l.b * s * alpha;
    };
    for (int32_t unitId : room.unitIds) {
      const units::Unit* unit = units.unitAt(unitId);
      if (!unit || !units.carriesLight(*unit) || units.keepsRoomLightsValid(*unit)) continue;
      const core::Vector3 p = units.position(*unit);
      const core::Vector3 v{p.x - c.x, p.y - c.y, p.z - c.z};
      // The squared distance is held at no less than (radius + 1) squared, so a light standing in
      // the opening neither divides by zero nor blows up. With radius 1 the floor is 4: a light 1
      // straight ahead gets k = 0.5 and s = 0.125.
      const float least = (units.lightRadius(*unit) + 1.0f) * (units.lightRadius(*unit) + 1.0f);
      add(units.lightBlock(*unit), v, std::max(v.x * v.x + v.y * v.y + v.z * v.z, least));
    }
    for (int32_t otherId : room.portalIds) {
      // An opening is not lit by what comes through itself. The others pass on the light last
      // stored on their far sides, which is how light travels from room to room over successive
      // refreshes.
      if (otherId == portalId) continue;
      const Portal* other = instance.portalAt(otherId);
      const PortalSide* facing = nearPortalSide(other, id);
      const PortalSide* across = farPortalSide(other, id);
      if (!facing || !across) continue;
      const core::Vector3 o = faceCentre(facing->innerFace);
      const core::Vector3 v{o.x - c.x, o.y - c.y, o.z - c.z};
      const float q = v.x * v.x + v.y * v.y + v.z * v.z;
      // Two openings at one place would pass on an infinite light.
      if (q <= core::kFloatTolerance) continue;
      const float* l = across->openingLight;
      add({l[0], l[1], l[2], l[3]}, v, q);
    }
    // The alpha is stored as 1, so when the neighbouring room takes this value as a light, only
    // distance and angle weaken it.
    side->openingLight[0] = sum[0];
    side->openingLight[1] = sum[1];
    side->openingLight[2] = sum[2];
    side->openingLight[3] = 1.0f;
  }
}

// Expects to be called for the player's room: the quads are drawn with the identity, and the rooms
// across get a matrix that leads into this room's frame.
void drawSealedPortals(DungeonInstance& instance, Room& room) {
  render::RendererBase* renderer = render::gRenderer;
  if (!renderer) return;
  for (int32_t portalId : room.joinedPortalIds) {
    const Portal* portal = instance.portalAt(portalId);
    if (!portal) continue;
    if (portal->sealed) {
      const PortalSide* side = nearPortalSide(portal, room.id());
      if (!side) continue;
      lightRoom(*renderer, room);
      const core::BoundingBox& face = side->outerFace;
      const float lo[3] = {face.min.x, face.min.y, face.min.z};
      const float hi[3] = {face.max.x, face.max.y, face.max.z};
      const float normal[3] = {side->wallNormal.x, side->wallNormal.y, side->wallNormal.z};
      const float along[3] = {side->wallDirection.x, side->wallDirection.y, side->wallDirection.z};
      renderer->drawTexturedQuad(kIdentity, room.plan.wallTexture, lo, hi, kWhite, normal, along, 1.0f, 1.0f);
      resetLighting(*renderer);
      continue;
    }
    const PortalSide* far = nullptr;
    if (Room* across = roomBeyond(instance, *portal, room.id(), &far)) {
      across->frameMark = 0;
      // A side's toFarRoom leads from its own room to the opposite one, so the far side's matrix
      // brings the room across into this room's frame.
      drawRoomSurfaces(instance, *across, far->toFarRoom.m[0]);
    }
  }
}

// Works from far to near: the rooms beyond are finished before this room's own views, so that
// blended views are laid over what lies behind them. The recursion ends after one step because
// gatherRoomView empties joinedPortalIds of the rooms it reaches through a portal.
void drawRoomThroughPortals(DungeonInstance& instance, Room& room, const float* sideMatrix) {
  render::RendererBase* renderer = render::gRenderer;
  if (!renderer) return;
  // 1.
  if (configInt(cfg::kLightingModel) == 2 && !gShadowPass && !rendererHasShadowTarget()) return;
  // 2.
  drawRoomMesh(room, sideMatrix);
  // 3.
  for (int32_t portalId : room.joinedPortalIds) {
    const Portal* portal = instance.portalAt(portalId);
    if (!portal || portal->sealed) continue;
    const PortalSide* far = nullptr;
    if (Room* across = roomBeyond(instance, *portal, room.id(), &far)) {
      drawRoomThroughPortals(instance, *across, far->toFarRoom.m[0]);
    }
  }
  // 4.
  WorldSeams& seams = worldSeams();
  WorldUnits& units = worldUnits();
  // The recursion above left another room's lights and fog on the renderer and lowered the
  // second-pass flag on its way out, so all three are set here and not at the top.
  lightRoom(*renderer, room);
  seams.setSecondUnitPass(true);
  applyRoomFog(*renderer, room);
  // 5. Farthest first. The renderer sets up no shadow distance, so the
  // shadow pass keeps every unit entry but the shadows.
  for (const PortalView& view : room.portalViews) {
    if (isUnitView(view)) {
      units::Unit* unit = units.unitAt(view.unitId);
      if (!unit) continue;
      if (viewKind(view) == kViewShadow) {
        if (!gShadowPass) units.drawUnitShadowInRoom(*unit, sideMatrix, -2);
      } else {
        units.drawUnitInRoom(*unit, sideMatrix, -2);
      }
    } else if (!gShadowPass) {
      seams.drawRoomEffect(viewEffect(view), view, sideMatrix);
    }
  }
  seams.setSecondUnitPass(false);
}

void drawRoomMesh(Room& room, const float* sideMatrix) {
  render::RendererBase* renderer = render::gRenderer;
  // This also catches the -1 of a range that was not laid, and returns before the renderer's
  // lighting is touched.
  if (!renderer || room.drawRanges[kGrassRange].vertexCount <= 0) return;
  lightRoom(*renderer, room);
  drawRange(*renderer, room, kGrassRange, 0, room.plan.grassTexture, sideMatrix);
}

bool drawRoomTerrainWalls(Room& room, const float* sideMatrix) {
  render::RendererBase* renderer = render::gRenderer;
  if (!room.hasTerrainWalls) return true;
  if (!renderer) return false;
  return drawRange(*renderer, room, kThirdWallRange, 0, room.plan.wallTexture, sideMatrix);
}

// Draws walls and floor with the one inset texture under a fixed scene colour, then a few chosen
// units. It walks portalIds, not the joined list, so it does not depend on the view having been
// gathered.
void drawRoomView(DungeonInstance& instance, Room& room, const float* sideMatrix, bool throughPortals) {
  render::RendererBase* renderer = render::gRenderer;
  if (room.plan.geometryPending) rebuildRoomSurfaces(room, true);
  if (!renderer) return;
  renderer->beginMinimapBlend();
  renderer->setSceneLighting(room.lights, kInsetSceneColour, room.ambientColor, room.floorColor, room.ceilingColor);
  drawRange(*renderer, room, kWallRange, 0, room.plan.floorSnowTexture, sideMatrix);
  if (room.plan.roomType != kOutdoorRoomType) {
    drawRange(*renderer, room, kFloorRange, 0, room.plan.floorSnowTexture, sideMatrix);
  }
  WorldUnits& units = worldUnits();
  WorldSeams& seams = worldSeams();
  for (int32_t unitId : room.unitIds) {
    units::Unit* unit = units.unitAt(unitId);
    if (!unit) continue;
    const int32_t kind = units.unitKind(*unit);
    const int32_t type = units.unitTypeId(*unit);
    // These kinds are drawn twice, the second time with the second-pass flag raised; the types in
    // the next branch are drawn once, and other units do not appear in the inset.
    if (kind == 41 || kind == 42 || kind == 43 || kind == 50) {
      units.drawUnitInRoom(*unit, sideMatrix, -2);
      seams.setSecondUnitPass(true);
      units.drawUnitInRoom(*unit, sideMatrix, -2);
      seams.setSecondUnitPass(false);
    } else if (type == 249 || type == 256 || (type >= 427 && type <= 430)) {
      units.drawUnitInRoom(*unit, sideMatrix, -2);
    }
  }
  // The blend is closed before the neighbours are visited, because the nested call opens and
  // closes its own. That call passes false for throughPortals, so the inset reaches one portal
  // deep.
  renderer->endMinimapBlend();
  if (!throughPortals) return;
  for (int32_t portalId : room.portalIds) {
    const Portal* portal = instance.portalAt(portalId);
    if (!portal || portal->companion || portal->sealed) continue;
    const PortalSide* far = nullptr;
    if (Room* across = roomBeyond(instance, *portal, room.id(), &far)) {
      drawRoomView(instance, *across, far->toFarRoom.m[0], false);
    }
  }
}

}  // namespace world
