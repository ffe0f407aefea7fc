/*
 * Runs the probe lines that rename a unit, save or load a game, build an extra dungeon instance
 * and move a unit between instances. Names take up the rest of the line, so they may contain
 * spaces, and are converted from UTF-8 to UTF-16 for the game's calls. Bad arguments set ok to
 * false but still return true, because the command word was recognised.
 */
#include "tools/unitprobe/save_commands.h"

#include <cstdio>

#include "app/save_game.h"
#include "platform/system/utf8.h"
#include "units/item_names.h"
#include "units/unit.h"
#include "units/unit_table.h"
#include "units/unit_travel.h"
#include "world/instances/dungeon_instance.h"
#include "world/portals/plan_portals.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace unitprobe {

namespace {

units::Unit* readUnit(std::istringstream& in) {
  int32_t id = -1;
  return in >> id ? units::gUnitTable().unitAt(id) : nullptr;
}

// The rest of the line without its leading blank.
std::string rest(std::istringstream& in) {
  std::string text;
  std::getline(in, text);
  // Drops every leading space but keeps tabs and trailing spaces; a line with nothing but spaces
  // gives an empty string.
  const size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

}  // namespace

bool runSaveCommand(const std::string& command, std::istringstream& in, bool& ok) {
  if (command == "rename") {
    // rename <id> <name>
    units::Unit* unit = readUnit(in);
    // If the id could not be read, the stream stays failed and this name comes back empty.
    const std::string name = rest(in);
    ok = unit && !name.empty();
    if (ok) unit->setUnitDisplayName(platform::utf8ToUtf16(name).c_str());
  } else if (command == "save" || command == "load") {
    // save <id> [name]: by default the unit's display name, as the game saves.
    units::Unit* unit = readUnit(in);
    std::string name = rest(in);
    // Only save may omit the name; load has no default.
    ok = unit != nullptr && (command == "save" || !name.empty());
    if (!ok) return true;
    if (name.empty()) {
      char16_t shown[512];
      units::itemName(unit, shown, 512);
      name = platform::utf16ToUtf8(shown);
    }
    const std::u16string wide = platform::utf8ToUtf16(name);
    // A failed save or load leaves ok true and shows only in the printed line.
    const bool done = command == "save" ? app::saveGame(wide.c_str(), unit) : app::loadGame(wide.c_str(), unit);
    std::printf("%s %s %s\n", command == "save" ? "saved" : "loaded", name.c_str(), done ? "ok" : "failed");
  } else if (command == "instance") {
    // instance <x> <y> <z>: a second instance with one box room.
    float x = 0.0f, y = 0.0f, z = 0.0f;
    ok = static_cast<bool>(in >> x >> y >> z) && x > 0.0f && y > 0.0f && z > 0.0f;
    if (!ok) return true;
    auto* instance = new world::DungeonInstance();
    auto* room = new world::Room(-1, 0);
    room->plan.storeys = 1;
    // The depth z is passed before the height y: "instance 10 4 20" passes 10, 20, 4.
    world::sizeRoomPlan(room->plan, x, z, y, 0.0f);
    instance->storeRoom(room);
    std::printf("instance=%d room=0\n", world::storeDungeonInstance(instance));
  } else if (command == "movedungeon") {
    // movedungeon <id> <from> <to> <room>
    units::Unit* unit = readUnit(in);
    int32_t from = -1, to = -1, room = -1;
    ok = unit && static_cast<bool>(in >> from >> to >> room);
    if (!ok) return true;
    units::moveUnitToDungeon(*unit, from, to, room);
    units::refreshUnitAudible(*unit);
    // The current dungeon follows the unit only if the move really put it in an existing instance;
    // otherwise the index stays, and the line below prints where the unit actually is.
    if (unit->spawn.dungeonIndex == to && world::dungeonAt(to)) world::gDungeonRegistry().currentIndex = to;
    const core::Vector3& p = unit->spawn.position;
    std::printf("moved %d dungeon=%d room=%d at=%g,%g,%g\n", unit->unitId, unit->spawn.dungeonIndex,
                unit->spawn.roomIndex, static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z));
  } else {
    return false;
  }
  return true;
}

}  // namespace unitprobe
