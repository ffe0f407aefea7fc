#pragma once
// The rooms of a stronghold group are built one piece at a time: each asks
// for its open ends and doors, takes the portals leading in, and is then
// built as any stronghold room. The next piece goes on through one of the
// open ends the piece before made.
#include <cstdint>

#include "core/math_types.h"
#include "world/levels/portal_spec.h"

namespace world {

class StrongholdGenerator;
struct Portal;
struct Room;

// The size class's row in the group tables: 0 to 4 for classes 1 to 16.
int32_t sizeClassRow(uint32_t sizeClass);

struct PieceBody {
  int32_t roomType = 0;
  core::Vector3 size{0.0f, 0.0f, 0.0f};
  bool randomDoors = false;
  float wallThickness = 0.0f;
  float heightOffset = 0.0f;
  bool mainPath = false;
  bool follow = false;
};

class GroupPieces {
 public:
  GroupPieces(StrongholdGenerator& generator, int32_t culture, float cellSize, float height);
  ~GroupPieces();
  GroupPieces(const GroupPieces&) = delete;
  GroupPieces& operator=(const GroupPieces&) = delete;

  // Empties the requests and entries of the next piece.
  void begin();
  // An opening over the corridor's whole cross-section.
  void openEnd(int32_t wall, int32_t slot);
  void door(int32_t wall, int32_t slot);
  // Nothing without a room or a portal.
  void enterFrom(Room* room, Portal* portal);
  // Enters through a built piece's open end; a slot of 0 or more puts the
  // entry at that slot of the facing wall, else in its middle.
  void enterThrough(int32_t pieceId, int32_t wall, int32_t slot, int32_t farSlot = -1);
  // Builds the piece: its room id, -1 when none was made. A main-path piece
  // whose mark fell on an open end into the group has it moved to its door,
  // so that the main path leaves the group.
  int32_t build(const PieceBody& body);

  float cell() const { return c_; }
  float height() const { return h_; }
  int32_t built() const { return built_; }

 private:
  void keepMainPathOnDoor();

  StrongholdGenerator& gen_;
  int32_t culture_;
  float c_;
  float h_;
  int32_t built_ = 0;
  int32_t doorIndex_ = -1;  // the piece's first door request
  PortalSpecList exits_{8};
  EntryPairList pairs_{4};
};

}  // namespace world
