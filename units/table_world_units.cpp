// The unit table's answers to what the world asks of its units.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/matrix_math.h"
#include "render/light_set.h"
#include "units/held_items.h"
#include "units/unit.h"
#include "units/unit_drawing.h"
#include "units/unit_drawing_seams.h"
#include "units/unit_kinds.h"
#include "units/unit_physics.h"
#include "units/unit_seams.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "units/unit_travel.h"
#include "world/seams/world_units.h"

namespace units {

namespace {

// Compared with a unit's baseKind, which marks doors without asking for their class.
constexpr int32_t kDoorKind = 52;
constexpr uint32_t kMonsterFaction = 2;

// Lets the world work with units through its own interface. The class holds no state: each answer
// reads or writes the unit passed in, or goes on to the unit table, the unit services or a
// function of this namespace.
class TableWorldUnits final : public world::WorldUnits {
 public:
  Unit* unitAt(int32_t unitId) const override { return gUnitTable().unitAt(unitId); }
  int32_t faction(const Unit& unit) const override { return unit.item.faction; }
  int32_t roomOf(const Unit& unit) const override { return unit.spawn.roomIndex; }
  // Writes the index and nothing else; the caller keeps any room lists in step.
  void setRoom(Unit& unit, int32_t roomId) override { unit.spawn.roomIndex = roomId; }
  int32_t holderOf(const Unit& unit) const override { return unit.holder(); }
  bool isPlayerSlot(int32_t unitId) const override { return unitServices().isPlayerSlot(unitId); }
  void clearLocation(Unit& unit) override { unit.clearUnitLocation(); }
  void releaseUnit(int32_t unitId) override { gUnitTable().releaseUnit(unitId); }
  // The same unloading as releaseRenderData, with the keep argument fixed at false.
  void unloadResources(Unit& unit) override { unit.unloadUnitResources(false); }
  core::Vector3 position(const Unit& unit) const override { return unit.spawn.position; }
  // A door counts as covering many cells even when it is not marked large.
  bool coversManyCells(const Unit& unit) const override { return unit.large || unit.baseKind == kDoorKind; }
  core::BoundingBox worldBox(const Unit& unit) const override {
    // Only the first world box is used. A unit without one answers with a box of zero size at its
    // position, so callers still get a valid place.
    const core::BoundingBox* box = core::ptrArrayAt(unit.bounds.worldBoxes, 0);
    if (box) return *box;
    const core::Vector3& p = unit.spawn.position;
    return {p, p};
  }
  // Both cell calls copy exactly three integers, so the caller's array must hold that many.
  void voxelCell(const Unit& unit, int32_t out[3]) const override { std::copy_n(unit.voxelCell, 3, out); }
  void setVoxelCell(Unit& unit, const int32_t cell[3]) override { std::copy_n(cell, 3, unit.voxelCell); }
  void setDoorPortal(Unit& door, int32_t portalId) override {
    // The portal is kept twice for a DoorUnit, on the base unit and in portalIndex, and both are
    // written here to keep them equal. Another class of unit gets only the first.
    door.doorPortalId = portalId;
    if (auto* d = dynamic_cast<DoorUnit*>(&door)) d->portalIndex = portalId;
  }
  void placeDoor(Unit& door, const world::WallSegment* placement, const core::Vector3& point) override {
    // A unit that is not a DoorUnit is left where it is.
    if (auto* d = dynamic_cast<DoorUnit*>(&door)) units::placeDoor(*d, placement, point);
  }
  bool isDoor(const Unit& unit) const override { return unit.baseKind == kDoorKind; }
  bool doorLocked(const Unit& door) const override {
    const auto* d = dynamic_cast<const DoorUnit*>(&door);
    // A unit of another class answers as unlocked. This goes by the class, whereas isDoor goes by
    // baseKind.
    return d && d->locked;
  }
  // The namespace is spelled out because the bare name would find this member first and call it
  // with itself. The same holds for the other forwards that share a name with their function.
  void openDoor(Unit& door) override { units::openDoor(door); }
  void releaseRenderData(Unit& unit, bool keep) override { unit.unloadUnitResources(keep); }
  void moveUnitToDungeon(Unit& unit, int32_t, int32_t fromInstance, int32_t toInstance, int32_t roomId) override {
    // The dungeon argument is unnamed and unused; the two instances and the room decide the move.
    // Audibility is refreshed second, so that it sees the unit in its new place.
    units::moveUnitToDungeon(unit, fromInstance, toInstance, roomId);
    units::refreshUnitAudible(unit);
  }
  int32_t requestCreateUnit(const world::UnitRequest& r) override {
    // The arguments go by position, and many neighbours are plain numbers, so a swapped pair could
    // still compile. Position, rotation and scale are passed as pointers into the request, which
    // must therefore outlive the call. The fixed values fill what a world request does not carry.
    return gUnitTable().requestCreateUnit(
        0, 0, 1, r.unitTypeId, r.dungeonIndex, r.roomId, 0, &r.position, r.mode, &r.rotation, &r.scale, r.flag,
        r.reason, r.holderId, kNoUnit, nullptr, nullptr, nullptr, kNoUnit, 0.0f, 0.0f, 0.0f, -1, -1, r.placementId, 0,
        r.affixes[0], r.affixes[1], r.affixes[2], r.affixes[3], r.affixes[4], r.affixes[5], r.affixes[6]);
  }
  int32_t unitTypeId(const Unit& unit) const override { return unit.spawn.unitTypeId; }
  // A placement hands its script id to the unit as the placement id.
  int32_t scriptId(const Unit& unit) const override { return unit.spawn.placementId; }
  int32_t unitKind(const Unit& unit) const override { return unit.baseKind; }

  // ---- the room drawing ----
  // Monsters and the players' side (players and characters) are hostile to each other.
  bool isHostileTo(const Unit& unit, const Unit& other) const override {
    // Factions 0 and 1 form the players' side. The test gives the same answer both ways round: 2
    // against 0 is hostile, while 0 against 1 and 2 against 2 are not, nor is any pairing with a
    // faction outside these three.
    const auto playerSide = [](uint32_t f) { return f == 0 || f == 1; };
    const uint32_t a = unit.item.faction, b = other.item.faction;
    return (a == kMonsterFaction && playerSide(b)) || (b == kMonsterFaction && playerSide(a));
  }
  void setUnitVisible(Unit& unit, bool visible) override { unit.flags.visible = visible ? 1 : 0; }
  void flagForDrawing(Unit& unit) override { unit.setAnimationStateFlag(); }
  // Attached effects are what the world counts as a second model.
  bool hasSecondModel(const Unit& unit) const override { return unit.hasAttachedEffects(); }
  bool unitHasShadow(const Unit& unit) const override { return unit.unitHasShadow(); }
  bool isUnitBlended(const Unit& unit) const override { return unit.isUnitBlended(); }
  bool carriesLight(const Unit& unit) const override {
    const UnitLighting& l = unit.lighting;
    // Any one of the four is enough.
    return l.lightcaster || l.diffuse || l.ambient || l.alwayscastlight;
  }
  void setFirstLightBlock(Unit& unit, const float block[4]) override {
    // Replaces the first block only; the others keep their values.
    unit.lighting.lightBlocks[0] = {block[0], block[1], block[2], block[3]};
  }
  void placeUnit(Unit& unit, const core::Vector3& position, uint8_t rotationFlag, uint32_t rotationWord) override {
    // Repacks the vector as the plain array that the placing function takes. The offset is zero,
    // so the unit lands exactly on the given position.
    const float at[3] = {position.x, position.y, position.z};
    static constexpr float kNoOffset[3] = {0.0f, 0.0f, 0.0f};
    units::placeUnit(&unit, at, rotationFlag, 0, kNoOffset, static_cast<int32_t>(rotationWord));
  }
  core::Color4 lightBlock(const Unit& unit) const override { return unit.unitLightBlock(); }
  float lightRadius(const Unit& unit) const override { return unit.lighting.emissiveRadius; }
  // The unit's light carried into the room's frame; the player's own is forced.
  void drawUnitModelInRoom(Unit& unit, render::LightSet& lights, bool force, const core::Matrix& m) override {
    // The matrix goes on as a pointer to its first element, so its rows must lie one after another
    // in memory.
    unit.addUnitLightInRoom(&lights, &m.m[0][0], force);
  }
  void drawUnitInRoom(Unit& unit, const float* sideMatrix, int32_t mode) override {
    // The hidden switch stops models and shadows alike, but the light added by drawUnitModelInRoom
    // does not consult it.
    if (!unitsHidden()) unit.drawUnit(sideMatrix, mode);
  }
  void drawUnitShadowInRoom(Unit& unit, const float* sideMatrix, int32_t mode) override {
    if (!unitsHidden()) unit.drawUnitShadow(sideMatrix, mode);
  }
  bool standOnBox(const Unit& unit, core::BoundingBox& box, core::Matrix& toRoom) const override {
    // Only a large unit marked standOn can be stood on. On false, box and toRoom keep what the
    // caller had in them, so the result must be checked before they are used.
    if (!unit.large || !unit.standOn) return false;
    box = unit.bounds.mainLocalBox;
    // Copies raw bytes, which needs both matrices to have the same size and layout.
    std::memcpy(toRoom.m, unit.worldMatrix.m, sizeof toRoom.m);
    return true;
  }
  Shape shapeOf(const Unit& unit) const override {
    // Filled by position, so the order must follow the members of Shape.
    return {unit.spawn.unitTypeId, unit.motion.height, unit.motion.halfHeight, unit.bounds.mainLocalBox};
  }
  int32_t playerLevel() const override {
    const Unit* player = gUnitTable().unitAt(unitServices().localPlayerId());
    // With no local player in the table the level is -1, which callers must tell apart from a real
    // one.
    return player ? player->current.level : -1;
  }
  int32_t nextHeldItemId() override { return static_cast<int32_t>(units::nextHeldItemId()); }
  void addHeldItem(int32_t holderId, int32_t unitTypeId, int32_t level, int32_t flags) override {
    units::addHeldItem(holderId, unitTypeId, level, flags);
  }
};

}  // namespace

// Has to run before the world first asks about a unit. The object is static, so the pointer handed
// over stays good after the return, and a repeated call passes the same one again.
void installTableWorldUnits() {
  static TableWorldUnits answers;
  world::setWorldUnits(&answers);
  installUnitAttachmentDrawer();
}

}  // namespace units
