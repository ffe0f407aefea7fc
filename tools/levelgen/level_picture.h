#pragma once
// A generated locale's plan from above: each level's rooms placed through
// the portal transforms from its entry, outlined and numbered, its portals
// as ticks across their walls, a colour a level.
#include <cstdint>
#include <string>
#include <vector>

namespace levelgen {

struct PlanRoom {
  int number = 0;  // as the listing names it
  int level = 0;
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0;  // in the level entry's frame
};

struct PlanTick {
  int level = 0;
  float x = 0, z = 0;    // the opening's floor point
  float nx = 0, nz = 0;  // the wall's inward normal
};

struct LevelPlan {
  std::vector<PlanRoom> rooms;
  std::vector<PlanTick> ticks;
};

// Writes a PNG of the plan, size pixels a side; false when it cannot.
bool writePlanPicture(const LevelPlan& plan, const std::string& path, int size = 768);

}  // namespace levelgen
