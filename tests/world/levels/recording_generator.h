#pragma once
// A level generator with nothing of its own: it builds no rooms and keeps
// every level move it is asked for, so the base's parts can be tested.
#include <string>
#include <vector>

#include "world/levels/level_generator.h"

namespace levels_testing {

struct RecordingGenerator : world::LevelGenerator {
  std::vector<std::string> calls;
  void buildRoom(int32_t& out, world::Room*, world::Portal*, int32_t, int32_t) override { out = -1; }
  void displayName(char16_t* buffer, uint32_t capacity) override {
    if (capacity) buffer[0] = 0;
  }
  void goUp(int32_t&) override { calls.push_back("up"); }
  void goDown(int32_t&) override { calls.push_back("down"); }
  void useDungeonEntrance(int32_t&) override { calls.push_back("dungeon"); }
  void useCryptEntrance(int32_t&) override { calls.push_back("crypt"); }
};

}  // namespace levels_testing
