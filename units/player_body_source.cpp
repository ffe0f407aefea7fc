// The renderer's way to the texture the player's model is drawn with.
#include "render/d3d9_renderer.h"
#include "units/unit.h"
#include "units/unit_table.h"
#include "world/seams/world_seams.h"

namespace units {

namespace {

bool playerModelTexture(render::TextureHandle* visualTexture) {
  Unit* player = gUnitTable().unitAt(world::worldSeams().playerUnitId());
  if (!player) return false;
  *visualTexture = player->unitVisualTexture();
  return true;
}

}  // namespace

void installPlayerBodySource() { render::installPlayerBodySource(playerModelTexture); }

}  // namespace units
