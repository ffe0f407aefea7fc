#include "world/levels/level_generator.h"

namespace world {

LevelGenerator::~LevelGenerator() = default;

LevelGenerator* createLevelGenerator(const AreaRecord&) { return nullptr; }

}  // namespace world
