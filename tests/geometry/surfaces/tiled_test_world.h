#pragma once
// A geometry world with textures made in memory for the tiled surfaces:
// each texture's settings are set on its record, which never loads files.
#include <cstdint>
#include <string>

#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "tests/geometry/support/geometry_world.h"
#include "world/rooms/room.h"

namespace geometry_testing {

struct TextureSettings {
  float umeters = 2.0f, vmeters = 2.0f;
  int32_t upack = 1, vpack = 1;
  uint8_t squareCells = 1;
  uint8_t doNotFlip = 1, doNotRotate = 0, noRandomTone = 0, wang = 0;
  int32_t dirtupack = 1, dirtvpack = 1;
};

inline render::TextureHandle makeTexture(const TextureSettings& s) {
  static int32_t counter = 0;
  const render::TextureHandle handle = render::gTextureManager().registerGeneratedTexture(u"tiled", ++counter, 1);
  render::TextureRecord* r = render::gTextureManager().textureAt(handle);
  r->metersU = s.umeters, r->metersV = s.vmeters;
  r->cellsAcross = s.upack, r->cellsDown = s.vpack;
  r->squareCells = s.squareCells;
  r->doNotFlip = s.doNotFlip, r->doNotRotate = s.doNotRotate, r->noRandomTone = s.noRandomTone;
  r->wangTileAtlas = s.wang;
  r->dirtCellsAcross = s.dirtupack, r->dirtCellsDown = s.dirtvpack;
  return handle;
}

inline world::Room* fixtureRoom(GeometryWorld& w, const std::string& text) {
  RoomFixture fixture;
  std::string error;
  if (!parseRoomFixture(text, fixture, error)) return nullptr;
  return w.addRoom(fixture, error);
}

// Draws the Terrain channel has made since the count was read.
uint32_t terrainDraws();

}  // namespace geometry_testing
