#pragma once
// The pair of global object lists that game start creates and reset empties.

namespace app {

struct ObjectListPair {
  // Called each frame with the frame time; the objects have no behaviour.
  bool updateObjectLists(float frameTime);
};

ObjectListPair& gObjectLists();

}  // namespace app
