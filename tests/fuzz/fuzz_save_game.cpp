// A save game: the player's record read by loadGame into a fresh warrior in
// a one-room instance, then a pump that makes the carried items. A record
// that reads is written again and must read back the same.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/save_game.h"
#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "database/dbase.h"
#include "flow/local_client.h"
#include "flow/local_server.h"
#include "platform/system/utf8.h"
#include "tests/fuzz/support/assets/asset_support.h"
#include "tests/fuzz/support/fuzz_support.h"
#include "units/effect_pool.h"
#include "units/player_data.h"
#include "units/unit_kinds.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"
#include "world/rooms/room.h"

namespace {

// The player unit is created with this id, stored in the unit table under it, and reported by the
// services as the local player; the three must agree.
constexpr int32_t kPlayerId = 1;

// Stands in for the game around the units. The quick item choice is kept rather than dropped, so a
// value set while a record is read can be asked for again when it is written.
struct LocalPlayer : units::UnitServices {
  int32_t quick = -1;
  bool shuttingDown() const override { return true; }
  int32_t localPlayerId() const override { return kPlayerId; }
  int32_t quickItemChoice() const override { return quick; }
  void setQuickItemChoice(int32_t slot) override { quick = slot; }
};

// The journal is the quest log's; a save here holds only the record.
bool noJournal(core::FileStream&) { return true; }
// The journal parts report success without touching the stream, so a load or save succeeds or
// fails by the record alone.
const app::SaveGameParts kRecordOnly = {units::writePlayerData, units::readPlayerData, noJournal, noJournal};

// Places the record at the index equal to its id. It is allocated anew for each run, after
// freeDatabase has ended the one before.
void addType(int32_t id, int32_t kind) {
  auto* record = new database::UnitTypeRecord;
  record->id = id;
  record->baseunittype = static_cast<database::UnitKind>(kind);
  core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(id), record);
}

// Each base kind under 300 + kind, the four classes, and spells 0..88.
void makeDatabase() {
  // Kind 0 becomes type 300 and kind 57 type 357. Types 136 to 139 are all of kind 35, the pair
  // freshPlayer uses being 136 and 35.
  for (int32_t kind = 0; kind < 58; ++kind) addType(300 + kind, kind);
  for (int32_t type = 136; type <= 139; ++type) addType(type, 35);
  for (int32_t id = 0; id < 89; ++id) {
    auto* spell = new database::SpellRecord;
    spell->id = id;
    core::setPtrArrayAt(database::gDatabase().spells, static_cast<uint32_t>(id), spell);
  }
}

// Empties the unit table before storing a new player, so nothing an earlier load made is left to
// be saved again. Pointers to units from before the call must not be used after it.
units::PlayerUnit* freshPlayer(int32_t dungeon) {
  units::gUnitTable().clearUnitTable();
  auto* player = new units::PlayerUnit(kPlayerId, 35, 136);
  player->spawn.unitTypeId = 136;
  player->spawn.dungeonIndex = dungeon;
  player->spawn.roomIndex = 0;
  player->flags.hasInventory = 1;
  units::gUnitTable().storeUnit(kPlayerId, player);
  return player;
}

// Gives the whole saved file as bytes, or an empty string if it can't be opened, has no content or
// fails to read.
std::string fileText(const char16_t* name) {
  core::FileStream* stream = core::gGameFileSystem().openSavedGame(name);
  std::string text;
  if (!stream) return text;
  text.resize(stream->fileStreamSize());
  if (!text.empty() && !stream->readFileStreamBlock(text.data(), static_cast<uint32_t>(text.size()))) text.clear();
  stream->closeFileStream();
  return text;
}

}  // namespace

// The quest log's operations are not compiled here; the harness installs its
// own parts, so these are never called.
namespace ui {
bool writeJournal(core::FileStream&) { return true; }
bool readJournal(core::FileStream&) { return true; }
}  // namespace ui

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetAssetState();
  static LocalPlayer services;
  static flow::LocalServer server;
  static flow::LocalClient client;
  // Services, server and client are installed before the first unit is made, as loading and the
  // message pumps work through them.
  units::setUnitServices(&services);
  flow::gLocalServer = &server;
  flow::gLocalClient = &client;
  units::setUnitClientSlots(&client);
  app::setSaveGameParts(&kRecordOnly);
  makeDatabase();
  auto* instance = new world::DungeonInstance();
  // This room is stored first and matches the room index 0 that freshPlayer gives the player; the
  // index of the stored instance becomes both the player's dungeon and the current one.
  instance->storeRoom(new world::Room(-1, 0));
  const int32_t dungeon = world::storeDungeonInstance(instance);
  world::gDungeonRegistry().currentIndex = dungeon;

  fuzz::writeUserFile("fuzzed.velmorrow", std::string_view(reinterpret_cast<const char*>(data), size));
  units::PlayerUnit* player = freshPlayer(dungeon);
  if (app::loadGame(u"fuzzed", player)) {
    // The server goes first, so that what it sends reaches the client in the same pump. Saving
    // before this would leave out the items still waiting to be made.
    server.processServerMessages();
    client.processClientMessages();
    if (app::saveGame(u"again", player)) {
      // The text is taken now because the second save writes to the same name and replaces it.
      const std::string first = fileText(u"again");
      units::PlayerUnit* second = freshPlayer(dungeon);
      // The input itself may be refused, but a file saveGame has just written must load.
      if (!app::loadGame(u"again", second)) __builtin_trap();
      server.processServerMessages();
      client.processClientMessages();
      // The two saves are compared byte for byte, so a field lost or changed on the way through
      // load and save shows up here.
      if (!app::saveGame(u"again", second) || fileText(u"again") != first) __builtin_trap();
    }
  }

  // Units are cleared while the database and services they were made with are still in place; the
  // pointers to the static objects are reset last.
  units::gUnitTable().clearUnitTable();
  units::resetEffectPool();
  world::clearDungeonRegistry();
  database::gDatabase().freeDatabase();
  app::setSaveGameParts(nullptr);
  units::setUnitClientSlots(nullptr);
  flow::gLocalClient = nullptr;
  flow::gLocalServer = nullptr;
  units::setUnitServices(nullptr);
  return 0;
}
