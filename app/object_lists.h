#pragma once
// The pair of global object lists that game start creates and reset empties.
// The lists own their objects; nothing in the program appends to them yet.
#include <memory>

#include "core/ptr_array.h"

namespace app {

class ListedObject {
 public:
  virtual ~ListedObject();
};

class ObjectListPair {
 public:
  ObjectListPair() = default;
  ~ObjectListPair();  // frees the storage and whatever a missing reset left in it
  ObjectListPair(const ObjectListPair&) = delete;
  ObjectListPair& operator=(const ObjectListPair&) = delete;

  // Game start: both lists, each growing by 16.
  void createObjectLists();
  // Appended to the first list when it exists, which then owns the object;
  // otherwise the caller keeps it.
  void appendObject(ListedObject* object);
  // Called each frame with the frame time; the objects have no behaviour.
  bool updateObjectLists(float frameTime);
  // Game reset, only when both lists exist: every object deleted, both counts 0.
  void clearObjectLists();
  // Game reset: every object deleted and both lists freed.
  void freeObjectLists();

  const core::PtrArray<ListedObject>* firstList() const { return first_.get(); }
  const core::PtrArray<ListedObject>* secondList() const { return second_.get(); }

 private:
  std::unique_ptr<core::PtrArray<ListedObject>> first_;
  std::unique_ptr<core::PtrArray<ListedObject>> second_;
};

ObjectListPair& gObjectLists();

}  // namespace app
