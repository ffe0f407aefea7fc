#pragma once
// The walls.txt construction table: for each wall construction style the
// mesh files of its prefabricated pieces, in three lists (standard, broken,
// missing). The file is read at the first wall construction of a game, each
// piece's mesh at its first pick.
#include <cstdint>
#include <span>

#include "core/ptr_array.h"
#include "core/text_stream.h"
#include "render/vertex_formats.h"

namespace world {

struct WallPiece {
  static constexpr uint32_t kNameUnits = 260;

  WallPiece() = default;
  WallPiece(const WallPiece&) = delete;
  WallPiece& operator=(const WallPiece&) = delete;
  ~WallPiece();

  uint8_t prepared = 0;  // the mesh was loaded (once, whether or not that succeeded)
  uint32_t vertexCount = 0;
  uint32_t indexCount = 0;
  float boxMin[3] = {};  // (0, 0, 0) after preparation
  float boxMax[3] = {};  // the mesh's extent after preparation
  render::EntityVertex* vertices = nullptr;
  uint16_t* indices = nullptr;
  char16_t name[kNameUnits] = {};  // the mesh file (mesh folder)
};

struct WallConstruction {
  int32_t lastPick = -1;  // index in standard of the piece picked last
  core::PtrArray<WallPiece> standard{16};
  core::PtrArray<WallPiece> broken{16};
  core::PtrArray<WallPiece> missing{16};
};

inline constexpr uint32_t kWallConstructionStyles = 2;

struct WallConstructionTable {
  uint8_t loaded = 0;
  WallConstruction entries[kWallConstructionStyles];
};

WallConstructionTable& gWallConstructionTable();

// Game start hooks; neither has anything to do.
void onGameStartWallTable();
void onGameStartWallPieces();

// The entry of a style (0 or 1; any other style gives 0), after reading
// walls.txt when the table is not loaded yet.
WallConstruction& getWallConstruction(int32_t style);
void resetWallPieceChoice(WallConstruction& entry);
// The next piece of the entry's standard list, prepared; null for an empty
// list. Never the piece picked last while there is another.
WallPiece* pickWallPiece(WallConstruction& entry);
// Loads the piece's mesh once and moves it so that its box starts at
// (0, 0, 0). A piece whose mesh is missing stays empty and is not retried.
void prepareWallPiece(WallPiece& piece);
// Game reset: every piece is freed and the table is not loaded again.
void clearWallConstructionTable();

// walls.txt's own seven keywords (the fuzzing dictionary is written from them).
std::span<const core::KeywordEntry> wallsFileKeywords();

}  // namespace world
