#pragma once
// Work console commands schedule for later frames: immediate actions run at
// the next frame, groups after their delay in frames.
#include <cstdint>
#include <memory>
#include <vector>

namespace core {

enum DeferredActionKind : uint8_t {
  kDeferredRefreshMap = 0,  // the world map screen redraws its map picture
  kDeferredScreenshot = 1,  // the renderer takes a screenshot (BMP)
};

struct DeferredAction {
  uint8_t kind = 0;
};

struct DeferredActionGroup {
  uint32_t delay = 0;  // frames still to wait
  std::vector<DeferredAction> actions;
};

// Where the two kinds land. The world map screen and the renderer install
// their operations; a kind without one does nothing.
struct DeferredActionTargets {
  void (*refreshWorldMap)() = nullptr;
  void (*requestScreenshot)() = nullptr;  // sets the request, clears its JPEG flag
};

class DeferredConsoleActions {
 public:
  void queueImmediateAction(uint8_t kind);
  void queueDeferredGroup(std::unique_ptr<DeferredActionGroup> group);
  static void addGroupAction(DeferredActionGroup& group, uint8_t kind);

  // Once per frame.
  void runDeferredActions();
  // False for a kind other than the two above.
  bool runDeferredAction(const DeferredAction& action);

  // Game start hook: nothing to prepare.
  void startDeferredConsoleActions() {}
  // Game reset: immediate actions dropped, every group freed.
  void clearDeferredConsoleActions();

  void setTargets(const DeferredActionTargets& targets) { targets_ = targets; }
  size_t immediateCount() const { return immediate_.size(); }
  size_t groupCount() const { return groups_.size(); }
  const DeferredActionGroup* group(size_t index) const {
    return index < groups_.size() ? groups_[index].get() : nullptr;
  }

 private:
  std::vector<DeferredAction> immediate_;
  std::vector<std::unique_ptr<DeferredActionGroup>> groups_;
  DeferredActionTargets targets_;
};

DeferredConsoleActions& gDeferredConsoleActions();

}  // namespace core
