/*
 * Turns the spawn requests due on the current frame into creation requests for the unit table.
 * Each request's type name is resolved to an id, then its units are laid out in a grid measured
 * from the player's position and facing. Level, dungeon and room are copied from the player, so
 * the units are asked for where the player stands at that moment.
 */
#include "app/spawn_script.h"

#include "core/log.h"
#include "database/unit_vocabulary.h"
#include "platform/system/environment_hooks.h"
#include "platform/system/utf8.h"
#include "units/unit.h"
#include "units/unit_services.h"
#include "units/unit_table.h"

namespace app {

namespace {

// Rows of five, 1.5 apart across, the first 3 ahead of the player and each
// next one 1.5 further.
constexpr uint32_t kPerRow = 5;
constexpr float kSpacing = 1.5f, kFirstRow = 3.0f;

}  // namespace

void runSpawnRequests(uint32_t frame) {
  if (frame == 0) return;
  for (const platform::SpawnRequest& r : platform::spawnRequests()) {
    if (r.frame != frame) continue;
    units::Unit* player = units::gUnitTable().unitAt(units::unitServices().localPlayerId());
    // Ends the whole pass, not just this request: without a player the others have no place
    // either.
    if (!player) return;
    const std::u16string name = platform::utf8ToUtf16(r.unitType);
    int32_t type = -1;
    database::unitTypeFromName(type, name.c_str());
    if (type < 0) {
      core::gLog().logWrite(u"VELMORROW_SPAWN: no unit type %s", name.c_str());
      continue;
    }
    core::Vector3 ahead = player->unitFacingDirection();
    ahead.y = 0.0f;
    const core::Vector3 across{-ahead.z, 0.0f, ahead.x};
    const core::Vector3& p = player->spawn.position;
    for (uint32_t i = 0; i < r.count; ++i) {
      const float forward = kFirstRow + kSpacing * static_cast<float>(i / kPerRow);
      // The index within the row is centred on the middle unit: 0 to 4 give -3, -1.5, 0, 1.5 and
      // 3. Unit 7 is in the second row, at forward 4.5 and side 0.
      const float side = kSpacing * (static_cast<float>(i % kPerRow) - static_cast<float>(kPerRow - 1) / 2.0f);
      units::UnitSpawnRecord spawn;
      spawn.unitTypeId = type;
      spawn.level = player->spawn.level;
      spawn.dungeonIndex = player->spawn.dungeonIndex;
      spawn.roomIndex = player->spawn.roomIndex;
      spawn.position = {p.x + forward * ahead.x + side * across.x, p.y, p.z + forward * ahead.z + side * across.z};
      units::gUnitTable().requestCreateUnit(spawn, 0);
    }
  }
}

}  // namespace app
