#pragma once
// Small records the renderer interface passes around.
#include <cstdint>
#include <memory>
#include <utility>

namespace core {
struct DataFileRef;
}

namespace render {

// A texture of the texture manager; -1 is none.
using TextureHandle = int32_t;
// A texture of the renderer's device-texture table; -1 is none.
using DeviceTextureId = int32_t;

struct TextureRecord;
class LightSet;
struct GlyphRecord;
class VertexBatchWriter;
struct RoomGeometrySlot;
struct Particle;

struct Point3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  friend bool operator==(const Point3&, const Point3&) = default;
};

struct Segment {
  Point3 first, second;
};

// The renderer's current viewport.
struct Viewport {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 0.0f;
};

struct DisplayMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t refreshRate = 0;
  uint32_t format = 0;  // Direct3D format number
  uint8_t bitsPerPixel = 0;
};

// A growable array of records stored in place: {count, items, capacity,
// grow step}; a full array grows its storage by its own grow step.
template <class T>
class GrowableArray {
 public:
  explicit GrowableArray(uint32_t growStep = 16) : growStep_(growStep == 0 ? 1 : growStep) {}
  GrowableArray(const GrowableArray&) = delete;
  GrowableArray& operator=(const GrowableArray&) = delete;

  uint32_t count = 0;

  const T* items() const { return items_.get(); }
  T* items() { return items_.get(); }
  uint32_t capacity() const { return capacity_; }
  uint32_t growStep() const { return growStep_; }
  const T& operator[](uint32_t i) const { return items_[i]; }
  T& operator[](uint32_t i) { return items_[i]; }

  void append(const T& item) {
    if (count >= capacity_) {
      const uint32_t capacity = capacity_ + growStep_;
      std::unique_ptr<T[]> storage(new T[capacity]);
      for (uint32_t i = 0; i < count; ++i) storage[i] = std::move(items_[i]);
      items_ = std::move(storage);
      capacity_ = capacity;
    }
    items_[count++] = item;
  }
  // Frees the storage; the grow step stays.
  void release() {
    items_.reset();
    count = capacity_ = 0;
  }

 private:
  std::unique_ptr<T[]> items_;
  uint32_t capacity_ = 0;
  uint32_t growStep_;
};

using PointArray = GrowableArray<Point3>;
using SegmentArray = GrowableArray<Segment>;
using DisplayModeList = GrowableArray<DisplayMode>;

// Appends a point of three floats to a point array.
inline void appendPoint3(PointArray& array, const float* point) { array.append({point[0], point[1], point[2]}); }

}  // namespace render
