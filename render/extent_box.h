#pragma once
// Boxes that visuals, units, prop meshes and particle systems hand back for
// picking and collision, and the lists that carry them with their overall box.
#include <cstdint>

namespace render {

struct ExtentBox {
  float min[3] = {0.0f, 0.0f, 0.0f};
  float max[3] = {0.0f, 0.0f, 0.0f};
  int32_t tag = 0;  // a bone or part index where the producer sets one
};

// Boxes (owned) with an overall box and centre that updateExtentBounds keeps.
struct ExtentBoxList {
  static constexpr uint32_t kGrowStep = 16;

  ExtentBox* items = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;
  float overallMin[3] = {0.0f, 0.0f, 0.0f};
  float overallMax[3] = {0.0f, 0.0f, 0.0f};
  float centre[3] = {0.0f, 0.0f, 0.0f};

  ExtentBoxList() = default;
  ExtentBoxList(const ExtentBoxList&) = delete;
  ExtentBoxList& operator=(const ExtentBoxList&) = delete;
  ~ExtentBoxList() { delete[] items; }
};

// Appends a copy unless min is above max on some axis; a full list grows by
// 16 boxes (a failed allocation drops the box).
void appendExtentBox(ExtentBoxList& list, const ExtentBox& box);
// The box with the per-axis smaller and larger coordinates of two corners.
void appendExtentBoxFromCorners(ExtentBoxList& list, const float* p, const float* q, int32_t tag);
// Null when index >= count.
ExtentBox* extentBoxAt(ExtentBoxList& list, uint32_t index);
// Empties the target and appends every source box in order; nothing when both are one list.
void assignExtentBoxList(ExtentBoxList& target, const ExtentBoxList& source);
// The count goes to 0; the storage stays.
inline void emptyExtentBoxList(ExtentBoxList& list) { list.count = 0; }
// Overall box over every box (an empty list keeps +FLT_MAX / -FLT_MAX) and its centre.
void updateExtentBounds(ExtentBoxList& list);

}  // namespace render
