#pragma once
// Growable arrays with a fixed growth step. Owners read `count` and `items`
// directly. Storage grows by `growBy` elements, never by doubling; owners
// that expect many elements set a larger step. The arrays never free what
// their elements point to.
#include <cstdint>
#include <type_traits>
#include <utility>

namespace core {

template <class T>
struct GrowArray {
  uint32_t count = 0;
  T* items = nullptr;  // `capacity` elements; null while nothing was ever stored
  uint32_t capacity = 0;
  uint32_t growBy = 16;

  GrowArray() = default;
  explicit GrowArray(uint32_t step) : growBy(step) {}
  GrowArray(const GrowArray&) = delete;
  GrowArray& operator=(const GrowArray&) = delete;
  GrowArray(GrowArray&& other) noexcept
      : count(std::exchange(other.count, 0)),
        items(std::exchange(other.items, nullptr)),
        capacity(std::exchange(other.capacity, 0)),
        growBy(other.growBy) {}
  GrowArray& operator=(GrowArray&& other) noexcept {
    if (this != &other) {
      delete[] items;
      count = std::exchange(other.count, 0);
      items = std::exchange(other.items, nullptr);
      capacity = std::exchange(other.capacity, 0);
      growBy = other.growBy;
    }
    return *this;
  }
  ~GrowArray() { delete[] items; }
};

// Pointer-sized values: PtrArray<> holds void*, PtrArray<Unit> holds Unit*.
template <class T = void>
using PtrArray = GrowArray<T*>;

namespace detail {
// A step of 0 would never make room.
inline uint32_t growStep(uint32_t growBy) { return growBy ? growBy : 1; }

template <class T, class Fill>
void growArrayStorage(GrowArray<T>& array, Fill fill) {
  array.capacity += growStep(array.growBy);
  T* storage = new T[array.capacity];
  fill(storage, array.capacity);
  for (uint32_t i = 0; i < array.count; ++i) storage[i] = array.items[i];
  delete[] array.items;
  array.items = storage;
}
}  // namespace detail

// Frees the storage: count and capacity 0, the step kept.
template <class T>
void freeArrayStorage(GrowArray<T>& array) {
  delete[] array.items;
  array.items = nullptr;
  array.count = 0;
  array.capacity = 0;
}

// The shared growth rule: a full array grows by one step, the element is
// copied in whole at the end.
template <class T>
void appendToArray(GrowArray<T>& array, const std::type_identity_t<T>& value) {
  const T copy = value;  // the value may live in the storage about to be replaced
  if (array.count >= array.capacity) detail::growArrayStorage(array, [](T*, uint32_t) {});
  array.items[array.count++] = copy;
}

template <class T>
void appendToPtrArray(PtrArray<T>& array, std::type_identity_t<T>* value) {
  appendToArray<T*>(array, value);
}

// Inserts at index 0, every item one place up; full storage grows by the step.
template <class T>
void insertPtrArrayFront(PtrArray<T>& array, std::type_identity_t<T>* value) {
  if (array.count >= array.capacity) detail::growArrayStorage(array, [](T**, uint32_t) {});
  for (uint32_t i = array.count; i > 0; --i) array.items[i] = array.items[i - 1];
  array.items[0] = value;
  ++array.count;
}

// Null past the end.
template <class T>
T* ptrArrayAt(const PtrArray<T>& array, uint32_t index) {
  return index < array.count ? array.items[index] : nullptr;
}

// For arrays used as tables addressed by handle. Storing below `count` into
// an array with a spare slot is a plain store; anything else rebuilds the
// storage zero-filled, and every slot up to the new end (capacity - 1) counts.
template <class T>
bool setPtrArrayAt(PtrArray<T>& array, uint32_t index, std::type_identity_t<T>* value) {
  if (index < array.count && array.count < array.capacity) {
    array.items[index] = value;
    return true;
  }
  const uint64_t step = detail::growStep(array.growBy);
  const uint64_t capacity = index < array.count ? uint64_t{array.capacity} + step : uint64_t{index} + step;
  // A handle this close to 2^32 would wrap the capacity below the index.
  if (capacity > UINT32_MAX) return false;
  T** storage = new T*[capacity]();
  for (uint32_t i = 0; i < array.count; ++i) storage[i] = array.items[i];
  delete[] array.items;
  array.items = storage;
  array.capacity = static_cast<uint32_t>(capacity);
  array.count = array.capacity - 1;
  array.items[index] = value;
  return true;
}

// Moves every later element down one place; an index not below `count` does nothing.
template <class T>
void removeArrayAt(GrowArray<T>& array, uint32_t index) {
  if (index >= array.count) return;
  for (uint32_t i = index + 1; i < array.count; ++i) array.items[i - 1] = array.items[i];
  --array.count;
}

template <class T>
void removePtrArrayAt(PtrArray<T>& array, uint32_t index) {
  removeArrayAt<T*>(array, index);
}

}  // namespace core
