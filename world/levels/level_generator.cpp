#include "world/levels/level_generator.h"

namespace world {

LevelGenerator::~LevelGenerator() = default;

void LevelGenerator::buildRoom(int32_t& outRoomId, Room*, Portal*, int32_t, int32_t) { outRoomId = -1; }

void LevelGenerator::displayName(char16_t*, uint32_t) const {}

LevelGenerator* createLevelGenerator(const AreaRecord&) { return nullptr; }

}  // namespace world
