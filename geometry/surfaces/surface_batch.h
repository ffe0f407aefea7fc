#pragma once
// How every surface builder writes into its room's geometry slot. A batch
// makes sure the room holds a slot, opens a writer on one surface kind of
// it, and on commit (or when it goes out of scope on any early return)
// records what was appended in one of the room's draw ranges and closes the
// writer, so that no writer is ever left locked.
#include <cstdint>
#include <memory>

#include "render/vertex_batch_writer.h"
#include "world/rooms/room.h"

namespace geometry {

// Surface kinds of a room's geometry slot.
inline constexpr uint32_t kSurfaceMain = 0;  // floors, ceilings, walls
inline constexpr uint32_t kSurfaceChannelWall = 1;
inline constexpr uint32_t kSurfaceChannelFloor = 3;
inline constexpr uint32_t kSurfaceFirstTrim = 4;  // walltop 4 ... vault 9: trim placement + 3

class SurfaceBatch {
 public:
  // Acquires the room's slot and opens the kind's writer. isOpen() is false
  // when the room gets no slot or the renderer gives no writer; the builder
  // then fails.
  SurfaceBatch(world::Room& room, uint32_t surfaceKind, world::DrawRange& range, bool indexed);
  ~SurfaceBatch() { commit(); }
  SurfaceBatch(const SurfaceBatch&) = delete;
  SurfaceBatch& operator=(const SurfaceBatch&) = delete;

  bool isOpen() const { return writer_ != nullptr; }
  // Only while open.
  render::VertexBatchWriter& writer() { return *writer_; }
  render::VertexBatchWriter* writerOrNull() { return writer_; }

  // Writes the range and closes the writer. The range keeps its values when
  // nothing was appended; first index and triangle count stay as they are
  // when no index was. False when no batch was open or the renderer refuses
  // the commit. A second call does nothing and answers false.
  bool commit();

 private:
  world::Room& room_;
  uint32_t kind_;
  world::DrawRange& range_;
  bool indexed_;
  render::VertexBatchWriter* writer_ = nullptr;
};

// The writers of the room's trims during a wall build: one batch per trim
// placement in use (walltop to vault), each kept in the room's trim batch
// slots and written into its trim's mesh range. Every batch is committed and
// its slot cleared when this goes out of scope, whatever the build did.
class TrimBatches {
 public:
  explicit TrimBatches(world::Room& room);
  ~TrimBatches();
  TrimBatches(const TrimBatches&) = delete;
  TrimBatches& operator=(const TrimBatches&) = delete;

  // False when a trim in use got no writer.
  bool allOpen() const { return allOpen_; }

 private:
  world::Room& room_;
  std::unique_ptr<SurfaceBatch> batches_[world::kTrimBatchSlots];
  bool allOpen_ = true;
};

// A trim is in use when its first size exceeds this.
inline constexpr float kTrimInUse = 1.1920929e-7f;

}  // namespace geometry
