/*
 * Keeps one process-wide list of debug-draw records and hands the visible ones to the renderer as
 * line strips and crosses. The list owns its records, and callers hold plain pointers to them.
 * Such a pointer survives growth of the list, because only the owning pointers move, but it
 * dangles once its record is removed or the list is cleared.
 */
#include "render/debug_draw.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "core/config_table.h"
#include "render/renderer_base.h"

namespace render {

namespace {
// In creation order; removing a record closes the gap.
std::vector<std::unique_ptr<DebugDraw>>& debugDraws() {
  // Built on the first call, so it does not depend on the order in which other statics are set up.
  static std::vector<std::unique_ptr<DebugDraw>> list;
  return list;
}
}  // namespace

// Copies four floats; null keeps the present colour.
void DebugDraw::setLineColour(const float* colour) {
  if (colour) std::copy(colour, colour + 4, lineColour_);
}

void DebugDraw::setStripColour(const float* colour) {
  if (colour) std::copy(colour, colour + 4, stripColour_);
}

DebugDraw* createDebugDraw() {
  debugDraws().push_back(std::make_unique<DebugDraw>());
  return debugDraws().back().get();
}

void removeDebugDraw(DebugDraw* record) {
  auto& list = debugDraws();
  const auto it = std::find_if(list.begin(), list.end(), [record](const auto& r) { return r.get() == record; });
  if (it != list.end()) list.erase(it);
}

void drawDebugDraws() { drawDebugDraws(gRenderer); }

void drawDebugDraws(RendererBase* renderer) {
  if (!renderer) return;
  if (renderer->screenshotRequested && core::gConfig().getConfigInt(cfg::kNoscreenshotclutter) != 0) return;
  for (const auto& record : debugDraws()) {
    if (!record->visible()) continue;
    // The line colour goes to the strip and the strip colour to the crosses, by default red and
    // green.
    renderer->drawDebugLineStrip(record->points(), record->lineColour());
    renderer->drawDebugCrosses(record->points(), record->stripColour());
  }
}

void clearDebugDrawList() {
  auto& list = debugDraws();
  list.clear();
  // clear() alone keeps the vector's capacity, so this asks for that memory back too.
  list.shrink_to_fit();
}

uint32_t debugDrawCount() { return static_cast<uint32_t>(debugDraws().size()); }

DebugDraw* debugDrawAt(uint32_t index) { return index < debugDraws().size() ? debugDraws()[index].get() : nullptr; }

}  // namespace render
