/*
 * Collects axis-aligned boxes in lists that own their storage and works out one overall box for a
 * list. Both append functions end in the same helper, which grows the array when it is full; only
 * the path that takes a finished box checks its bounds. The overall box and centre do not follow
 * an append or an assignment, so updateExtentBounds has to run after the last change.
 */
#include "render/extent_box.h"

#include <cfloat>
#include <new>

namespace render {

namespace {
// Growth replaces the array, so pointers from extentBoxAt go stale. A failed allocation leaves the
// old array and count as they were.
void appendUnchecked(ExtentBoxList& list, const ExtentBox& box) {
  if (list.count >= list.capacity) {
    const uint32_t capacity = list.capacity + ExtentBoxList::kGrowStep;
    ExtentBox* storage = new (std::nothrow) ExtentBox[capacity];
    if (!storage) return;
    for (uint32_t i = 0; i < list.count; ++i) storage[i] = list.items[i];
    delete[] list.items;
    list.items = storage;
    list.capacity = capacity;
  }
  list.items[list.count++] = box;
}
}  // namespace

void appendExtentBox(ExtentBoxList& list, const ExtentBox& box) {
  for (int a = 0; a < 3; ++a) {
    if (box.min[a] > box.max[a]) return;
  }
  const ExtentBox copy = box;  // the box may live in the storage about to be replaced
  appendUnchecked(list, copy);
}

void appendExtentBoxFromCorners(ExtentBoxList& list, const float* p, const float* q, int32_t tag) {
  ExtentBox box;
  for (int a = 0; a < 3; ++a) {
    box.min[a] = p[a] < q[a] ? p[a] : q[a];
    box.max[a] = p[a] < q[a] ? q[a] : p[a];
  }
  box.tag = tag;
  // The corners were just sorted on each axis, so the bounds test is not needed.
  appendUnchecked(list, box);
}

ExtentBox* extentBoxAt(ExtentBoxList& list, uint32_t index) {
  return index < list.count ? &list.items[index] : nullptr;
}

void assignExtentBoxList(ExtentBoxList& target, const ExtentBoxList& source) {
  if (&target == &source) return;
  target.count = 0;
  for (uint32_t i = 0; i < source.count; ++i) appendExtentBox(target, source.items[i]);
}

void updateExtentBounds(ExtentBoxList& list) {
  for (int a = 0; a < 3; ++a) {
    list.overallMin[a] = FLT_MAX;
    list.overallMax[a] = -FLT_MAX;
    list.centre[a] = 0.0f;
  }
  if (list.count == 0) return;
  for (uint32_t i = 0; i < list.count; ++i) {
    for (int a = 0; a < 3; ++a) {
      if (list.items[i].min[a] < list.overallMin[a]) list.overallMin[a] = list.items[i].min[a];
      if (list.items[i].max[a] > list.overallMax[a]) list.overallMax[a] = list.items[i].max[a];
    }
  }
  for (int a = 0; a < 3; ++a) list.centre[a] = (list.overallMin[a] + list.overallMax[a]) * 0.5f;
}

}  // namespace render
