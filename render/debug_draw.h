#pragma once
// The debug-draw list: coloured point strips that the renderer can draw, a
// line strip through each record's points and a cross at each point.
#include <cstdint>

#include "render/renderer_types.h"

namespace render {

class RendererBase;

class DebugDraw {
 public:
  void setVisible(bool visible) { visible_ = visible ? 1 : 0; }
  bool visible() const { return visible_ != 0; }
  void setLineColour(const float* colour);
  void setStripColour(const float* colour);
  const float* lineColour() const { return lineColour_; }
  const float* stripColour() const { return stripColour_; }
  uint32_t pointCount() const { return points_.count; }
  void appendPoint(const float* point) { appendPoint3(points_, point); }
  void clearPoints() { points_.count = 0; }
  const PointArray& points() const { return points_; }

 private:
  uint8_t visible_ = 1;
  PointArray points_{16};
  float lineColour_[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  float stripColour_[4] = {0.0f, 1.0f, 0.0f, 1.0f};
};

// A new record with the defaults, appended to the list.
DebugDraw* createDebugDraw();
// A record that is not in the list is ignored.
void removeDebugDraw(DebugDraw* record);
// Draws every visible record through the renderer (the one renderer when
// none is given); nothing while a screenshot is pending and the
// configuration key noscreenshotclutter is set.
void drawDebugDraws();
void drawDebugDraws(RendererBase* renderer);
// Frees every record; the entry function calls it at exit.
void clearDebugDrawList();
uint32_t debugDrawCount();
DebugDraw* debugDrawAt(uint32_t index);

}  // namespace render
