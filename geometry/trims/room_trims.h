#pragma once
// The room's mouldings as the wall build uses them: each trim's cross-section
// (a short polyline with normals and a length parameter per point, in the
// trim's own plane: x out of the surface it sits on, y along its height),
// and the geometry batches, one per trim in use, that the walls and openings
// loft those cross-sections into.
#include <cstdint>

#include "world/rooms/room.h"

namespace geometry {

// Profile words of the trim statement.
inline constexpr uint32_t kTrimProfileNone = 1;
inline constexpr uint32_t kTrimProfileSquare = 2;
inline constexpr uint32_t kTrimProfileSlope = 4;
inline constexpr uint32_t kTrimProfileRound = 8;
inline constexpr uint32_t kTrimProfileSmooth = 16;
inline constexpr uint32_t kTrimProfileDiamond = 32;
inline constexpr uint32_t kTrimProfileGable = 64;

// The trim's points, normals and length parameters by its placement: walltop
// and wallbase the wall family, the three arch trims the arch family, vault
// the vault family. Returns the point count (also stored): 0 for a trim of
// no height, a placement outside 1..6 or a profile word the family lacks.
uint32_t buildTrimProfile(world::RoomTrim& trim);

// Gives the six profiled trims their placements and prepares their profiles.
bool setupRoomShapes(world::Room& room);

// Opens a batch of its own surface kind for every trim in use, keeps the
// writer in the room's trim batch slot and starts the trim's range at the
// batch's first vertex and index. A trim not in use keeps no range. False
// when a trim in use got no writer (the others stay open).
bool allocateRoomShapeMeshes(world::Room& room);
// Nothing to do between the lofting and the commit.
bool beginRoomShapeMeshes(world::Room& room);
// Closes every open trim batch and records its range.
bool meshRoomShapes(world::Room& room);
// The trim's counts from what the writer appended (a trim of no vertex gets
// -1 throughout), then the batch is closed.
bool commitTrimMesh(world::RoomTrim& trim, uint32_t surfaceKind, render::VertexBatchWriter* writer, int32_t roomId);

// The writers of a wall build's trims: opened on construction, closed on
// every way out of the build.
class RoomShapeMeshes {
 public:
  explicit RoomShapeMeshes(world::Room& room) : room_(room) { allOpen_ = allocateRoomShapeMeshes(room); }
  ~RoomShapeMeshes() { meshRoomShapes(room_); }
  RoomShapeMeshes(const RoomShapeMeshes&) = delete;
  RoomShapeMeshes& operator=(const RoomShapeMeshes&) = delete;
  bool allOpen() const { return allOpen_; }

 private:
  world::Room& room_;
  bool allOpen_ = true;
};

}  // namespace geometry
