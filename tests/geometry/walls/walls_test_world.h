#pragma once
// A geometry world for the wall builds: fixture rooms with textures made in
// memory, a recording opening builder that keeps every panel it is handed
// (optionally laying a quad for it, so the panels hold indices), wall pieces
// built in memory, and the room's ranges read back.
#include <cstdint>
#include <string>
#include <vector>

#include "core/math_types.h"
#include "tests/geometry/support/geometry_world.h"
#include "tests/geometry/support/mesh_check.h"
#include "world/rooms/room.h"

namespace geometry_testing {

struct RecordedPanel {
  world::WallOpening panel;
  core::Matrix placement;
  core::Vector3 span;
  float wallU;
};

class WallsWorld {
 public:
  WallsWorld();
  ~WallsWorld();

  // A room of the fixture text (its walls taken over, its surfaces pending)
  // with a wall, a cap and a trim texture; null when the text does not apply.
  world::Room* room(const std::string& text);
  // The room's walls alone, as the surface entry builds them.
  bool buildWalls(world::Room& room);

  // The inner-face panels (back faces excluded) of the last build, in order.
  std::vector<RecordedPanel> innerPanels() const;
  std::vector<RecordedPanel> backPanels() const;

  SurfaceData kind(const world::Room& room, uint32_t surfaceKind) { return world.surfaceData(room, surfaceKind); }

  GeometryWorld world;
  std::vector<RecordedPanel> panels;  // every panel handed to the opening builder, in order
  std::vector<bool> panelIsBack;
  bool layQuads = false;  // the recorder lays a 4-vertex, 6-index quad per panel
  render::TextureHandle wallTexture = render::kNoTexture;
  render::TextureHandle capTexture = render::kNoTexture;
  render::TextureHandle trimTexture = render::kNoTexture;
};

// A box-shaped stone of the given size, 24 vertices (four a face, u and v
// 0..1 over each face) and 36 indices, its box starting at (0, 0, 0).
void addWallPiece(float width, float height, float depth);
// The construction table loaded with no pieces at all.
void clearWallPieces();

}  // namespace geometry_testing
