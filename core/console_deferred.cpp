/*
 * Holds two lists of work and takes them down in runDeferredActions: first the whole immediate
 * list, then the groups, each counted down by one and run when its delay reaches zero. An action's
 * effect is a function pointer in the installed targets, so new kinds need a target and a case in
 * runDeferredAction. One shared instance serves the program.
 */
#include "core/console_deferred.h"

#include "core/call_trace.h"

namespace core {

namespace {
constexpr size_t kGrowStep = 16;

template <class T>
void growByStep(std::vector<T>& list) {
  // Reserving just before the push makes storage grow by 16 entries rather than by the library's
  // own factor.
  if (list.size() == list.capacity()) list.reserve(list.capacity() + kGrowStep);
}
}  // namespace

void DeferredConsoleActions::queueImmediateAction(uint8_t kind) {
  growByStep(immediate_);
  immediate_.push_back(DeferredAction{kind});
}

void DeferredConsoleActions::queueDeferredGroup(std::unique_ptr<DeferredActionGroup> group) {
  if (!group) return;
  growByStep(groups_);
  groups_.push_back(std::move(group));
}

void DeferredConsoleActions::addGroupAction(DeferredActionGroup& group, uint8_t kind) {
  growByStep(group.actions);
  group.actions.push_back(DeferredAction{kind});
}

void DeferredConsoleActions::runDeferredActions() {
  recordCall("runDeferredActions");  // the frame order is checked against this trace
  // By index: an action may queue more work while the lists are walked.
  for (size_t i = 0; i < immediate_.size(); ++i) runDeferredAction(immediate_[i]);
  immediate_.clear();
  for (size_t i = 0; i < groups_.size();) {
    DeferredActionGroup& g = *groups_[i];
    // Delays 0 and 1 both run at the first call. A delay of 3 waits through two calls (3 to 2, 2
    // to 1) and runs at the third.
    if (g.delay > 0) --g.delay;
    if (g.delay != 0) {
      ++i;
      continue;
    }
    // Taken off the list before its actions run, so an action that queues another group cannot
    // disturb the one being walked. The index stays, because the next group has moved into this
    // place.
    std::unique_ptr<DeferredActionGroup> done = std::move(groups_[i]);
    groups_.erase(groups_.begin() + static_cast<std::ptrdiff_t>(i));
    for (const DeferredAction& a : done->actions) runDeferredAction(a);
  }
}

bool DeferredConsoleActions::runDeferredAction(const DeferredAction& action) {
  switch (action.kind) {
    case kDeferredRefreshMap:
      if (targets_.refreshWorldMap) targets_.refreshWorldMap();
      return true;
    case kDeferredScreenshot:
      if (targets_.requestScreenshot) targets_.requestScreenshot();
      return true;
    default: return false;
  }
}

void DeferredConsoleActions::clearDeferredConsoleActions() {
  immediate_.clear();  // storage kept
  groups_.clear();
  // clear destroys the groups but keeps the pointer array; this asks for that storage back too.
  groups_.shrink_to_fit();
}

DeferredConsoleActions& gDeferredConsoleActions() {
  static DeferredConsoleActions actions;
  return actions;
}

}  // namespace core
