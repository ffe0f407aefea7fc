/*
 * Owns two pointer arrays for the whole process and releases their objects with delete. Creating
 * allocates both, appending feeds the first alone, clearing empties both but keeps the storage,
 * and freeing drops the arrays as well; destruction at program exit goes through the same freeing
 * step.
 */
#include "app/object_lists.h"

namespace app {

namespace {

constexpr uint32_t kObjectListStep = 16;

// A null list is accepted, so freeing before any creation does nothing. Zeroing the count keeps
// the deleted pointers from being reached or deleted again.
void deleteObjects(core::PtrArray<ListedObject>* list) {
  if (!list) return;
  for (uint32_t i = 0; i < list->count; ++i) delete list->items[i];
  list->count = 0;
}

}  // namespace

ListedObject::~ListedObject() = default;

ObjectListPair& gObjectLists() {
  static ObjectListPair lists;
  return lists;
}

ObjectListPair::~ObjectListPair() { freeObjectLists(); }

void ObjectListPair::createObjectLists() {
  // Lists a start made without a reset after it are emptied first, so no object is lost.
  freeObjectLists();
  first_ = std::make_unique<core::PtrArray<ListedObject>>(kObjectListStep);
  second_ = std::make_unique<core::PtrArray<ListedObject>>(kObjectListStep);
}

void ObjectListPair::appendObject(ListedObject* object) {
  if (first_) core::appendToPtrArray(*first_, object);
}

bool ObjectListPair::updateObjectLists(float) { return true; }

void ObjectListPair::clearObjectLists() {
  if (!first_ || !second_) return;
  deleteObjects(first_.get());
  deleteObjects(second_.get());
}

void ObjectListPair::freeObjectLists() {
  deleteObjects(first_.get());
  deleteObjects(second_.get());
  first_.reset();
  second_.reset();
}

}  // namespace app
