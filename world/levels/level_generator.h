#pragma once
// The builder of a generated area's levels. An instance of a generated area
// owns one; an instance of a zone has none.
#include <cstdint>

namespace world {

struct AreaRecord;

class LevelGenerator {
 public:
  virtual ~LevelGenerator();
  virtual void goUp() = 0;
  virtual void goDown() = 0;
  virtual void useDungeonEntrance(int32_t argument) = 0;
  virtual void useCryptEntrance(int32_t argument) = 0;
  virtual int32_t currentLevelIndex() const = 0;
};

// The generator for the area's kind flags, its level description read into
// it; none when the kind has no generator. No generator is built yet, so
// every kind gets none.
LevelGenerator* createLevelGenerator(const AreaRecord& area);

}  // namespace world
