/*
 * Works out for each frame what can be seen from the player's room: its units, effects and lights,
 * and those of the rooms one portal away. updateRoomVisibility refreshes the joined portals first,
 * since gatherRoomView follows them into the neighbours. Plain units go to a room's unitViewList,
 * while blended units, second models, shadows and effects go to its portalViews, which are sorted
 * farthest first for drawing. Both lists, the lights and the light fade belong to the room and are
 * renewed on each gathering, so a room should be gathered once a frame.
 */
#include "world/drawing/room_view.h"

#include <algorithm>
#include <cmath>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "render/light_set.h"
#include "render/renderer_base.h"
#include "world/collision/box_tests.h"
#include "world/instances/dungeon_instance.h"
#include "world/seams/world_seams.h"
#include "world/seams/world_units.h"

namespace world {

namespace {

constexpr core::Matrix kIdentity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

core::Vector3 transformPoint(const core::Vector3& p, const core::Matrix& m) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// Looks in both lists because gatherUnit puts a plain unit in one and a blended unit in the other.
// This keeps a unit that is entered in several cells from being drawn twice.
bool listed(const Room& room, int32_t unitId) {
  if (std::find(room.unitViewList.begin(), room.unitViewList.end(), unitId) != room.unitViewList.end()) return true;
  return std::any_of(room.portalViews.begin(), room.portalViews.end(),
                     [&](const PortalView& v) { return v.unitId == unitId; });
}

PortalView unitView(int32_t unitId, int32_t kind, uint8_t blend) {
  PortalView view;
  view.blend = blend;
  view.kind = 1;
  view.unitId = unitId;
  view.words[0] = -1;
  view.words[1] = kind;
  return view;
}

// Strictly inside the opening's rectangle: within its extent on each axis
// the face spans (a face is flat across the wall).
bool insideOpening(const core::BoundingBox& face, const core::Vector3& p) {
  const float lo[3] = {face.min.x, face.min.y, face.min.z};
  const float hi[3] = {face.max.x, face.max.y, face.max.z};
  const float v[3] = {p.x, p.y, p.z};
  bool spansAny = false;
  for (int i = 0; i < 3; ++i) {
    // The flat axis is left out, since nothing lies strictly between equal bounds. For a face with
    // x 2 to 4, y 0 to 3 and z 5 to 5, the point (3, 1, 5) is inside and (4, 1, 5) is not. A face
    // flat on all axes holds no point.
    if (hi[i] - lo[i] <= core::kFloatTolerance) continue;
    spansAny = true;
    if (!(v[i] > lo[i] && v[i] < hi[i])) return false;
  }
  return spansAny;
}

// A hostile unit beyond a portal is seen only when part of its box shows
// through the opening from where the player stands: rays from the player to
// the box's eight corners that pass the opening, or a corner standing in it.
bool seenThroughOpening(const core::BoundingBox& face, const core::Vector3& eye, const core::BoundingBox& box) {
  // The bits of k choose the corner: k = 5 takes max x, min y and max z. The direction d runs the
  // full way from eye to corner, so t = 1 is the corner itself and a hit beyond it means that the
  // opening lies behind the unit.
  for (int k = 0; k < 8; ++k) {
    const core::Vector3 corner{(k & 1) ? box.max.x : box.min.x, (k & 2) ? box.max.y : box.min.y,
                               (k & 4) ? box.max.z : box.min.z};
    const core::Vector3 d{corner.x - eye.x, corner.y - eye.y, corner.z - eye.z};
    float t = 0.0f;
    if (rayEntersBox(face, d, eye, t) && t <= 1.0f) return true;
    if (insideOpening(face, corner)) return true;
  }
  return false;
}

// viewTime counts down while the intensity climbs: with half of kViewFadeSeconds left after the
// subtraction, the level is 0.5. The room must have a light set, as it is used without a test.
void fadeLights(Room& room, float frameTime) {
  render::LightSet& lights = *room.lights;
  if (room.viewTime <= core::kFloatTolerance) {
    room.viewTime = 0.0f;
    lights.intensity = 1.0f;
    return;
  }
  room.viewTime -= frameTime;
  // Once run out the level keeps its last value for this frame; the next
  // frame finds the time at its end and sets the full level.
  if (room.viewTime > core::kFloatTolerance) lights.intensity = 1.0f - room.viewTime * (1.0f / kViewFadeSeconds);
}

void gatherUnit(DungeonInstance& instance, Room& room, int32_t portalId, const core::Matrix& matrix,
                bool everyUnitLight, const core::Vector3& eye, const units::Unit* player, int32_t unitId,
                bool lightsAllowed) {
  WorldUnits& units = worldUnits();
  units::Unit* unit = units.unitAt(unitId);
  if (!unit) return;  // a stale id in a cell
  units.setUnitVisible(*unit, true);
  // Only an unseen hostile unit in a room beyond a portal has to pass the opening test; once
  // marked seen it skips the test on later frames. The face, the eye and the unit's box are all in
  // this room's frame. A unit that fails is marked not visible but is still listed below.
  if (portalId != -1 && player && units.isHostileTo(*unit, *player) && !units.unitSeen(*unit)) {
    const PortalSide* side = nearPortalSide(instance.portalAt(portalId), room.id());
    if (side && seenThroughOpening(side->innerFace, eye, units.worldBox(*unit))) {
      units.setUnitSeen(*unit, true);
      units.setUnitVisible(*unit, true);
    } else {
      units.setUnitVisible(*unit, false);
    }
  }
  units.flagForDrawing(*unit);
  if (units.isUnitBlended(*unit)) {
    pushPortalView(room.portalViews, unitView(unitId, kViewModel, units.blendByte(*unit)));
  } else {
    room.unitViewList.push_back(unitId);
  }
  if (units.hasSecondModel(*unit)) pushPortalView(room.portalViews, unitView(unitId, kViewSecondModel, 1));
  if (units.unitHasShadow(*unit)) pushPortalView(room.portalViews, unitView(unitId, kViewShadow, 1));
  if ((units.carriesLight(*unit) || everyUnitLight) && lightsAllowed) {
    units.drawUnitModelInRoom(*unit, *room.lights, false, matrix);
  }
}

// Takes only the model entries, so a unit is not repeated for its second model or shadow. Effects
// share the model kind but carry unit id -1, which keeps them out.
void appendKindZeroUnits(const Room& room, std::vector<int32_t>& out) {
  out.insert(out.end(), room.unitViewList.begin(), room.unitViewList.end());
  for (const PortalView& v : room.portalViews) {
    if (v.unitId != -1 && viewKind(v) == kViewModel) out.push_back(v.unitId);
  }
}

}  // namespace

void updateRoomVisibility(DungeonInstance& instance, Room& playerRoom, std::vector<int32_t>& visibleRooms,
                          std::vector<int32_t>& unitsToDraw) {
  worldSeams().rebuildJoinedPortals(playerRoom);
  gatherRoomView(instance, playerRoom, -1, kIdentity, false, true);
  unitsToDraw.clear();
  appendKindZeroUnits(playerRoom, unitsToDraw);
  // visibleRooms is only added to, unlike unitsToDraw, which is cleared above; the caller has to
  // empty it between frames.
  visibleRooms.push_back(playerRoom.id());
  for (int32_t portalId : playerRoom.joinedPortalIds) {
    const PortalSide* side = farPortalSide(instance.portalAt(portalId), playerRoom.id());
    const Room* far = side ? instance.roomAt(side->roomId) : nullptr;
    if (!far) continue;
    visibleRooms.push_back(far->id());
    appendKindZeroUnits(*far, unitsToDraw);
  }
}

void gatherRoomView(DungeonInstance& instance, Room& room, int32_t portalId, const core::Matrix& matrix,
                    bool everyUnitLight, bool withPlayerLight) {
  WorldSeams& seams = worldSeams();
  WorldUnits& units = worldUnits();
  // 1. Neighbours are gathered and drawn only one portal deep.
  if (portalId != -1) room.joinedPortalIds.clear();
  // 2.
  room.blendReady = 0;
  room.plan.blendFactor = 0.0f;
  // The lists must be empty before the cells are read: listed() searches them, and entries left
  // from the last frame would keep those units from being gathered again.
  room.unitViewList.clear();
  room.portalViews.clear();
  room.lights->clearLights();
  // 3.
  fadeLights(room, seams.frameTime());

  // 4. Where the player stands, seen from this room.
  units::Unit* player = units.unitAt(seams.playerUnitId());
  // Without a player the eye stays at the origin, so the cells around the first corner of the grid
  // are gathered.
  core::Vector3 eye{0.0f, 0.0f, 0.0f};
  if (player) {
    const int32_t playerRoomId = units.roomOf(*player);
    eye = units.position(*player);
    if (playerRoomId == room.id()) {
      units.flagForDrawing(*player);
    } else if (const PortalSide* side = nearPortalSide(instance.portalAt(portalId), playerRoomId)) {
      eye = transformPoint(eye, side->toFarRoom);
    }
    // The identity is enough here even for a room beyond, because the player already stands in the
    // frame that matrix carries the neighbour's units into.
    if (withPlayerLight) units.drawUnitModelInRoom(*player, *room.lights, true, kIdentity);
  }

  // 5. The room's visual effects.
  for (const RoomEffect& effect : room.effects) {
    if (effect.effect == -1) continue;
    PortalView view;
    std::copy(std::begin(effect.transform), std::end(effect.transform), view.transform);
    view.kind = 0;
    view.unitId = -1;
    view.words[0] = effect.effect;
    view.words[1] = kViewModel;
    pushPortalView(room.portalViews, view);
  }

  // 6. The units in the cells of the lowest layer around the player.
  const int32_t countX = room.voxelCounts[0];
  const int32_t countZ = room.voxelCounts[1];
  // The cells are stored row by row with x running fastest, and the lowest layer comes first, so
  // countX * countZ cells are all that is needed; more layers may follow.
  if (countX > 0 && countZ > 0 && room.voxels.size() >= static_cast<size_t>(countX) * static_cast<size_t>(countZ)) {
    const int32_t px = static_cast<int32_t>(std::floor(eye.x + 0.5f));
    const int32_t pz = static_cast<int32_t>(std::floor(eye.z + 0.5f));
    // Both ends are clamped, so an eye far outside the grid still gathers the nearest edge cells
    // instead of none: far to the left, x0 and x1 both become 0.
    const int32_t x0 = std::clamp(px - kGatherReach, 0, countX - 1), x1 = std::clamp(px + kGatherReach, 0, countX - 1);
    const int32_t z0 = std::clamp(pz - kGatherReach, 0, countZ - 1), z1 = std::clamp(pz + kGatherReach, 0, countZ - 1);
    const bool lightsAllowed = core::gConfig().getConfigInt(cfg::kLightCount) != 1;
    for (int32_t z = z0; z <= z1; ++z) {
      for (int32_t x = x0; x <= x1; ++x) {
        const Voxel& cell = room.voxels[static_cast<size_t>(z) * static_cast<size_t>(countX) + static_cast<size_t>(x)];
        for (const std::vector<int32_t>* list : {&cell.units, &cell.secondUnits}) {
          for (int32_t unitId : *list) {
            if (listed(room, unitId)) continue;
            gatherUnit(instance, room, portalId, matrix, everyUnitLight, eye, player, unitId, lightsAllowed);
          }
        }
      }
    }
  }

  // 7.
  sortPortalViews(room);

  // 8. The rooms beyond, carried into this room's frame.
  for (int32_t joinedId : std::vector<int32_t>(room.joinedPortalIds)) {
    const Portal* portal = instance.portalAt(joinedId);
    if (!portal || portal->sealed) continue;
    const PortalSide* far = farPortalSide(portal, room.id());
    Room* beyond = far ? instance.roomAt(far->roomId) : nullptr;
    if (!beyond) continue;  // a joined portal whose far room is gone
    // The nested call clears the neighbour's joined list before reaching its own loop, which is
    // what stops the recursion and keeps two rooms from gathering each other without end.
    gatherRoomView(instance, *beyond, joinedId, far->toFarRoom, everyUnitLight, withPlayerLight);
  }

  // 9.
  room.lights->transformLightsToView();
}

void sortPortalViews(Room& room) {
  WorldUnits& units = worldUnits();
  const render::RendererBase* renderer = render::gRenderer;
  for (PortalView& view : room.portalViews) {
    // Effects keep the translation of their transform; units use their current position. Without a
    // renderer all distances are 0.
    core::Vector3 p{view.transform[12], view.transform[13], view.transform[14]};
    if (view.unitId != -1) {
      if (const units::Unit* unit = units.unitAt(view.unitId)) p = units.position(*unit);
    }
    float depth = 0.0f;
    if (renderer) {
      const auto& m = renderer->viewMatrix.m;
      const float vx = p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0];
      const float vy = p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1];
      const float vz = p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2];
      const bool atEye = std::fabs(vx) < core::kFloatTolerance && std::fabs(vy) < core::kFloatTolerance &&
                         std::fabs(vz) < core::kFloatTolerance;
      depth = atEye ? 0.0f : std::sqrt(vx * vx + vy * vy + vz * vz);
    }
    view.distance = depth;
  }
  // A unit's model, second model and shadow share one position and so tie, and std::sort promises
  // no order among ties.
  std::sort(room.portalViews.begin(), room.portalViews.end(),
            [](const PortalView& a, const PortalView& b) { return a.distance > b.distance; });
}

}  // namespace world
