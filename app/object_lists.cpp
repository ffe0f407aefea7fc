#include "app/object_lists.h"

#include "core/call_trace.h"

namespace app {

ObjectListPair& gObjectLists() {
  static ObjectListPair lists;
  return lists;
}

// The lists land with game start and reset.
bool ObjectListPair::updateObjectLists(float frameTime) {
  core::recordCallf("updateObjectLists %g", frameTime);
  return true;
}

}  // namespace app
