/*
 * Answers the world's questions about units as if none existed, and holds the switch by which the
 * unit layer puts its own answers in their place. Callers reach the current object through
 * worldUnits(), and setWorldUnits swaps the pointer behind it. Nearly all the defaults return an
 * empty value or do nothing; moveUnitToDungeon is the exception and works on the dungeon instances
 * themselves.
 */
#include "world/seams/world_units.h"

#include "world/instances/dungeon_instance.h"

namespace world {

WorldUnits::~WorldUnits() = default;
units::Unit* WorldUnits::unitAt(int32_t) const { return nullptr; }
int32_t WorldUnits::faction(const units::Unit&) const { return -1; }
int32_t WorldUnits::roomOf(const units::Unit&) const { return -1; }
void WorldUnits::setRoom(units::Unit&, int32_t) {}
int32_t WorldUnits::holderOf(const units::Unit&) const { return -1; }
bool WorldUnits::isPlayerSlot(int32_t) const { return false; }
void WorldUnits::clearLocation(units::Unit&) {}
void WorldUnits::releaseUnit(int32_t) {}
void WorldUnits::unloadResources(units::Unit&) {}
core::Vector3 WorldUnits::position(const units::Unit&) const { return {0.0f, 0.0f, 0.0f}; }
bool WorldUnits::coversManyCells(const units::Unit&) const { return false; }
core::BoundingBox WorldUnits::worldBox(const units::Unit&) const { return {}; }
// Writes all three entries, so a caller may pass an array it has not set.
void WorldUnits::voxelCell(const units::Unit&, int32_t out[3]) const { out[0] = out[1] = out[2] = -1; }
void WorldUnits::setVoxelCell(units::Unit&, const int32_t*) {}
void WorldUnits::setDoorPortal(units::Unit&, int32_t) {}
void WorldUnits::placeDoor(units::Unit&, const WallSegment*, const core::Vector3&) {}
int32_t WorldUnits::requestCreateUnit(const UnitRequest&) { return 0; }
int32_t WorldUnits::unitTypeId(const units::Unit&) const { return -1; }
int32_t WorldUnits::scriptId(const units::Unit&) const { return -1; }
int32_t WorldUnits::unitKind(const units::Unit&) const { return -1; }
bool WorldUnits::carriesLight(const units::Unit&) const { return false; }
bool WorldUnits::keepsRoomLightsValid(const units::Unit&) const { return false; }
void WorldUnits::setFirstLightBlock(units::Unit&, const float*) {}
void WorldUnits::placeUnit(units::Unit&, const core::Vector3&, uint8_t, uint32_t) {}
bool WorldUnits::isDoor(const units::Unit&) const { return false; }
bool WorldUnits::doorLocked(const units::Unit&) const { return false; }
void WorldUnits::openDoor(units::Unit&) {}
void WorldUnits::releaseRenderData(units::Unit&, bool) {}
bool WorldUnits::isHostileTo(const units::Unit&, const units::Unit&) const { return false; }
bool WorldUnits::unitSeen(const units::Unit&) const { return false; }
void WorldUnits::setUnitSeen(units::Unit&, bool) {}
void WorldUnits::setUnitVisible(units::Unit&, bool) {}
void WorldUnits::flagForDrawing(units::Unit&) {}
bool WorldUnits::isUnitBlended(const units::Unit&) const { return false; }
uint8_t WorldUnits::blendByte(const units::Unit&) const { return 1; }
bool WorldUnits::hasSecondModel(const units::Unit&) const { return false; }
bool WorldUnits::unitHasShadow(const units::Unit&) const { return false; }
core::Color4 WorldUnits::lightBlock(const units::Unit&) const { return {0.0f, 0.0f, 0.0f, 0.0f}; }
float WorldUnits::lightRadius(const units::Unit&) const { return 0.0f; }
void WorldUnits::drawUnitModelInRoom(units::Unit&, render::LightSet&, bool, const core::Matrix&) {}
void WorldUnits::drawUnitInRoom(units::Unit&, const float*, int32_t) {}
void WorldUnits::drawUnitShadowInRoom(units::Unit&, const float*, int32_t) {}
// The box and matrix stay unwritten here, so a caller may read them only after a true answer.
bool WorldUnits::standOnBox(const units::Unit&, core::BoundingBox&, core::Matrix&) const { return false; }
// The empty braces take Shape's member initialisers, so the type is -1 and not 0.
WorldUnits::Shape WorldUnits::shapeOf(const units::Unit&) const { return {}; }
int32_t WorldUnits::playerLevel() const { return -1; }
// Until the item table lands, containers hold nothing.
int32_t WorldUnits::nextHeldItemId() { return -1; }
void WorldUnits::addHeldItem(int32_t, int32_t, int32_t, int32_t) {}

// Leaves the old list before entering the new one, so a move within one instance ends with the
// unit listed in the new room. Each instance is looked up on its own, and an id that gives none
// skips just its half of the move.
void WorldUnits::moveUnitToDungeon(units::Unit& unit, int32_t unitId, int32_t fromInstance, int32_t toInstance,
                                   int32_t roomId) {
  if (DungeonInstance* from = dungeonAt(fromInstance)) from->removeUnitFromDungeon(unitId);
  if (DungeonInstance* to = dungeonAt(toInstance)) to->addUnitToDungeon(unitId, &unit, roomId);
}

namespace {
WorldUnits gNoUnits;
// Starts at a constant address, so it is set before the constructors of other globals can ask for
// it.
WorldUnits* gUnits = &gNoUnits;
}  // namespace

WorldUnits& worldUnits() { return *gUnits; }
// Keeps the bare pointer and takes no ownership: the installed object has to outlive its use here,
// or be replaced first. References handed out earlier still name the former object.
void setWorldUnits(WorldUnits* units) { gUnits = units ? units : &gNoUnits; }

}  // namespace world
