/*
 * Holds the running game's state and turns calls from the other subsystems into changes of it. The
 * constructor pauses the game and installs the seam objects through which units, rooms, panels and
 * messages reach this client; the destructor withdraws them. Unit ids are looked up in the unit
 * table when the unit is needed, with -1 for none. Locale, level and room changes are only
 * recorded here, while a saved game passes from setResumeSave to setUpPlayerUnit, which loads it
 * once.
 */
#include "app/game_client.h"

#include "app/frame_clock.h"
#include "app/game_flow_seams.h"
#include "app/game_panel_seams.h"
#include "app/game_save_loader.h"
#include "app/game_shop_screens.h"
#include "app/game_skill_seams.h"
#include "app/game_unit_services.h"
#include "app/game_world_seams.h"
#include "app/save_game.h"
#include "core/config_table.h"
#include "core/console_commands.h"
#include "core/error_report.h"
#include "core/format_string.h"
#include "core/text_helpers.h"
#include "flow/local_client.h"
#include "flow/local_server.h"
#include "flow/message_clock.h"
#include "render/client_pass_flags.h"
#include "ui/journal_screen.h"
#include "ui/notice_record.h"
#include "ui/panel_client_seams.h"
#include "ui/screen_manager.h"
#include "ui/shop_screen.h"
#include "units/unit_services.h"
#include "units/unit_table.h"
#include "world/instances/dungeon_instance.h"
#include "world/rooms/room_units.h"
#include "world/worldmap/world_map_data.h"

namespace app {

GameClient* gGameClient = nullptr;

GameClient::GameClient()
    : unitServices_(std::make_unique<GameUnitServices>(*this)),
      worldSeams_(std::make_unique<GameWorldSeams>(*this)),
      flowSeams_(std::make_unique<GameFlowSeams>(*this)),
      skillSeams_(std::make_unique<GameSkillSeams>(*this)),
      panelSeams_(std::make_unique<GamePanelSeams>(*this)),
      saveLoader_(std::make_unique<GameSaveLoader>(*this)) {
  setPaused(true);
  units::setUnitServices(unitServices_.get());
  world::setWorldSeams(worldSeams_.get());
  flow::setGameClientSeams(flowSeams_.get());
  units::setSkillCastSeams(skillSeams_.get());
  ui::setPanelClientSeams(panelSeams_.get());
  ui::setSavedGameLoader(saveLoader_.get());
  units::setShopScreens(&gameShopScreens());
  // The renderer and the message clock get the addresses of these fields, not their values, so
  // they see each change at once and must let go before the client is gone.
  render::setClientPassFlags({&roomPrepass, &drawingInterface, &gameTime});
  flow::setMessageClock({&playerUnits[0], &gameTime, &frameCount});
}

GameClient::~GameClient() {
  render::setClientPassFlags({});
  if (flow::messageClock().playerUnit == &playerUnits[0]) flow::setMessageClock({});
  // A seam is withdrawn only if it is still this client's own, so one installed later by another
  // client stays. This body runs before the unique_ptr members free the seam objects, so the
  // compared objects still exist.
  if (&units::unitServices() == unitServices_.get()) units::setUnitServices(nullptr);
  if (&world::worldSeams() == worldSeams_.get()) world::setWorldSeams(nullptr);
  if (&flow::gameClientSeams() == flowSeams_.get()) flow::setGameClientSeams(nullptr);
  if (&units::skillCastSeams() == skillSeams_.get()) units::setSkillCastSeams(nullptr);
  if (&ui::panelClientSeams() == panelSeams_.get()) ui::setPanelClientSeams(nullptr);
  if (&ui::savedGameLoader() == saveLoader_.get()) ui::setSavedGameLoader(nullptr);
  if (&units::shopScreens() == &gameShopScreens()) units::setShopScreens(nullptr);
}

units::Unit* GameClient::localPlayerUnit() const { return units::gUnitTable().unitAt(playerUnits[0]); }

void GameClient::setPaused(bool flag) {
  // The clock is touched only when the flag changes; the real-time clock runs on through a pause.
  if (paused && !flag) resumeClock(gGameClock());
  if (!paused && flag) stopClock(gGameClock());
  paused = flag ? 1 : 0;
}

bool GameClient::isFrontEndScreenOpen() const { return ui::frontEndScreenOpen(); }

void GameClient::pumpSessionMessages() {
  if (flow::gLocalServer) flow::processServerMessages(flow::gLocalServer);
  if (flow::gLocalClient) flow::gLocalClient->processClientMessages();
}

void GameClient::addPlayerUnitSlot(int32_t id) {
  // Takes the first free slot. Slot 0 is the local player, so the first id added to an empty list
  // becomes that player; with all eight slots taken the id is dropped.
  for (int32_t& slot : playerUnits) {
    if (slot == -1) {
      slot = id;
      return;
    }
  }
}

void GameClient::forgetUnitReferences(int32_t id) {
  for (int32_t* field : {&selectedUnit, &pendingItem, &hoverUnit, &highlightUnit}) {
    if (*field == id) *field = -1;
  }
}

void GameClient::clearSelectedUnitIf(int32_t id) {
  if (selectedUnit == id) selectedUnit = -1;
}

void GameClient::releaseSelectedUnit() {
  if (selectedUnit != -1 && units::gUnitTable().unitAt(selectedUnit)) {
    int32_t id = selectedUnit;
    units::gUnitTable().releaseUnit(id);
  }
  selectedUnit = -1;
}

void GameClient::selectUnit(int32_t id) {
  auto& table = units::gUnitTable();
  // The old mark goes first, so selecting the same unit again still ends with it marked.
  if (units::Unit* previous = table.unitAt(selectedUnit)) previous->selectedMark = 0;
  selectedUnit = id;
  // A selection that names no unit keeps no object, so nothing points at a
  // unit that is gone.
  selectedUnitObject = nullptr;
  if (units::Unit* unit = id != -1 ? table.unitAt(id) : nullptr) {
    unit->selectedMark = 1;
    selectedUnitObject = unit;
  }
}

void GameClient::selectHoverUnit() {
  if (active) selectUnit(hoverUnit);
}

void GameClient::setPlayerClassAndName(int32_t unitType, const char16_t* name) {
  playerClass = unitType;
  core::copyText(playerName, 260, name ? name : u"");
}

void GameClient::requestLocaleSwitch(const char16_t* name) {
  localeSwitchRequested = 1;
  core::copyText(localeSwitchName, 128, name ? name : u"");
}

void GameClient::requestLevelMove(int32_t kind, int32_t argument) {
  // Only one request is held: a second one made before the first is carried out replaces its kind
  // and argument.
  levelMoveRequested = 1;
  levelMoveKind = kind;
  levelMoveArgument = argument;
}

void GameClient::requestRoomChange(int32_t fromRoom, int32_t toRoom, int32_t portal) {
  roomChangeRequested = 1;
  roomChangeFrom = fromRoom;
  roomChangeTo = toRoom;
  roomChangePortal = portal;
}

void GameClient::setResumeSave(const char16_t* name, uint32_t level) {
  if (name && *name) {
    resumeSaveSet = 1;
    resumeLevel = static_cast<int32_t>(level);
    core::copyText(resumeSaveName, 260, name);
  } else {
    // A null or empty name clears the resume save, and the level passed with it is ignored in
    // favour of 1.
    resumeSaveSet = 0;
    resumeLevel = 1;
    resumeSaveName[0] = 0;
  }
}

void GameClient::saveCurrentGame() {
  units::Unit* player = localPlayerUnit();
  if (!player) return;
  char16_t name[512];
  units::itemName(player, name, 512);
  saveGame(name, player);
  // The save just written becomes the one to resume, so the next setUpPlayerUnit loads it instead
  // of giving starting items.
  setResumeSave(name, static_cast<uint32_t>(player->spawn.level));
}

void GameClient::setUpPlayerUnit() {
  units::Unit* player = localPlayerUnit();
  if (resumeSaveSet) {
    if (player) loadGame(resumeSaveName, player);
    // The resume save is good for one start; it is dropped even when there is no player unit to
    // load it into.
    resumeSaveSet = 0;
    resumeLevel = 1;
  } else {
    giveStartingItems(playerClass);
    if (player) units::setUnitDisplayName(player, playerName);
  }
  if (const world::WorldSite* site = world::gWorldMapData().chosen()) {
    char16_t intro[2048];
    core::formatString(intro, 2048, u"%s\n%s\n<color:1,1,0>Reward : %s hidden in a magical chest</color>",
                       site->placeName.c_str(), site->storyText.c_str(), site->goalText.c_str());
    ui::addJournalEntry(intro);
  }
}

bool GameClient::giveStartingItems(int32_t unitType) {
  units::Unit* player = localPlayerUnit();
  if (!player) return false;
  // Whatever the player carried is removed first, so the starting set replaces it rather than
  // adding to it.
  units::clearInventory(player);
  // A class never chosen is still -1 and lands here too, so it gets the warrior's items after the
  // error box.
  if (unitType != kWarriorClass && unitType != kWizardClass) {
    core::showErrorBox(u"invalid class - defaulting to warrior");
    unitType = kWarriorClass;
  }
  static constexpr int32_t kPlain[8] = {0, -1, -1, -1, -1, -1, -1, -1};
  static constexpr int32_t kWarriorItem[8] = {0, -1, 172, -1, -1, -1, -1, -1};
  if (unitType == kWarriorClass) {
    units::requestItemForUnit(player, 99, kWarriorItem);
  } else {
    units::requestItemForUnit(player, 98, kPlain);
  }
  for (int32_t item : {71, 73, 72}) units::requestItemForUnit(player, item, kPlain);
  return true;
}

void GameClient::takeItemOnCursor(int32_t id) {
  units::Unit* unit = units::gUnitTable().unitAt(id);
  if (!unit) return;
  pendingItem = id;
  unit->spawn.holderId = -1;
  world::DungeonInstance* instance = world::gDungeonRegistry().current();
  if (instance) instance->forgetDungeonUnit(id);
  if (unit->spawn.roomIndex != -1) {
    // The room has to be left while roomIndex still names it; the index is cleared afterwards.
    if (world::Room* room = world::roomAt(instance, unit->spawn.roomIndex)) world::unitLeavesRoom(room, id, -1);
    unit->spawn.roomIndex = -1;
  }
  static constexpr float kOrigin[3] = {0.0f, 0.0f, 0.0f};
  units::placeUnit(unit, kOrigin, 0, 1, kOrigin, 0);
  identifyCursor = 0;
}

void GameClient::sellPendingItem() {
  if (pendingItem == -1) return;
  const uint32_t price = ui::gShopScreen().addItemToShopStock(pendingItem);
  // A price of 0 counts as no sale: the item stays on the cursor and no gold is paid.
  if (price == 0) return;
  pendingItem = -1;
  if (units::Unit* player = localPlayerUnit()) units::addGold(player, static_cast<int32_t>(price));
}

void GameClient::setPreenMode(bool on) {
  auto& config = core::gConfig();
  // The shadow setting is read only on the way in; a repeated call with on would otherwise find
  // the 0 set here and forget that shadows were on. Just on or off is remembered, so leaving sets
  // 1 pass or 0.
  if (on && !preenMode) {
    preenShadowsWereOn = config.getConfigInt(cfg::kMaxShadowPasses) > 0 ? 1 : 0;
    config.setConfigInt(cfg::kMaxShadowPasses, 0);
  } else if (!on && preenMode) {
    config.setConfigInt(cfg::kMaxShadowPasses, preenShadowsWereOn ? 1 : 0);
  }
  preenMode = on ? 1 : 0;
  preenAngle = 0.0f;
}

void GameClient::moveSelectedUnit(const float position[3], const float orientation[3]) {
  if (selectedUnit != -1) requestUnitMove(position, orientation, selectedUnit);
}

void GameClient::requestUnitMove(const float position[3], const float orientation[3], int32_t id) {
  const units::Unit* unit = units::gUnitTable().unitAt(id);
  if (!unit) return;
  units::UnitSpawnRecord values;
  values.unitTypeId = unit->spawn.unitTypeId;
  values.dungeonIndex = unit->spawn.dungeonIndex;
  values.roomIndex = unit->spawn.roomIndex;
  values.settle = unit->spawn.roomIndex != -1 ? 1 : 0;
  values.position = {position[0], position[1], position[2]};
  values.rotation = {orientation[0], orientation[1], orientation[2]};
  values.scale = unit->spawn.scale;
  // The move goes out as a request to create a copy, and nothing changes on the unit here.
  // holderId carries the id of the unit being moved, not that of a holder.
  values.holderId = id;
  units::gUnitTable().requestCreateUnit(values, units::kReasonCopy);
}

void GameClient::releaseClientTextures() {
  for (render::TextureHandle* texture : {&noDropCursorTexture, &identifyCursorTexture}) {
    render::releaseTexture(texture);
  }
}

// The client owns no storage beyond its own fields.
void GameClient::destroyGameClient() {}

}  // namespace app
