#include "world/plan/floor_height_field.h"

namespace world {

FloorHeightFieldSource::~FloorHeightFieldSource() = default;

void FloorHeightFieldSource::prepareFloorHeightField(RoomPlan&, Room&) {}

namespace {
FloorHeightFieldSource gDefaultSource;
FloorHeightFieldSource* gSource = &gDefaultSource;
}  // namespace

FloorHeightFieldSource& floorHeightFieldSource() { return *gSource; }
void setFloorHeightFieldSource(FloorHeightFieldSource* source) { gSource = source ? source : &gDefaultSource; }

}  // namespace world
