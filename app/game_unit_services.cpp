/*
 * Answers the unit code's questions from the game client's flags and ids, and passes its requests
 * on to the client, the interface screens, the dungeon registry and the sound listener. No state
 * is kept here: a read gives the value at the moment of the call. Unit ids use -1 for none, which
 * is why the methods that compare ids rule it out first.
 */
#include "app/game_unit_services.h"

#include "audio/sound_listener.h"
#include "audio/sound_manager.h"
#include "ui/hud_screen.h"
#include "ui/input_map.h"
#include "ui/journal_screen.h"
#include "ui/message_list.h"
#include "ui/screen_manager.h"
#include "ui/shop_screen.h"
#include "units/ai_machine.h"
#include "world/instances/dungeon_instance.h"
#include "world/registry/dungeon_registry.h"

namespace app {

namespace {
constexpr int32_t kInventoryScreen = 16;
}  // namespace

bool GameUnitServices::shuttingDown() const { return client_.shuttingDown != 0; }

bool GameUnitServices::editorContext() const { return ui::editorMode; }

bool GameUnitServices::isPlayerSlot(int32_t id) const {
  // -1 marks a free player slot, so without this test the id -1 would match the first free one and
  // count as a player.
  if (id == -1) return false;
  for (int32_t slot : client_.playerUnits) {
    if (slot == id) return true;
  }
  return false;
}

void GameUnitServices::addPlayerUnitSlot(int32_t id) { client_.addPlayerUnitSlot(id); }

// The client sets up the unit in player slot 0, the local player's.
void GameUnitServices::setUpPlayerUnit(int32_t) { client_.setUpPlayerUnit(); }

// A deleted unit leaves the selection, the cursor, the hover ids and the player slots.
void GameUnitServices::forgetUnitReferences(int32_t id) {
  // The id -1 names no unit, and would otherwise match an empty selection and the free slots.
  if (id == -1) return;
  // Compared before the client's own forgetUnitReferences runs, while selectedUnit still holds
  // what it held at entry; a later test could miss the unit if the id had been reset by then.
  if (client_.selectedUnit == id) client_.selectedUnitObject = nullptr;
  client_.forgetUnitReferences(id);
  // Every matching slot is freed, so an id held twice leaves no trace.
  for (int32_t& slot : client_.playerUnits) {
    if (slot == id) slot = -1;
  }
  if (client_.petUnit == id) client_.petUnit = -1;
}

void GameUnitServices::setPetUnit(int32_t id) { client_.petUnit = id; }

float GameUnitServices::tickStep() const { return client_.step; }
float GameUnitServices::frameDelta() const { return client_.frameDelta; }
bool GameUnitServices::gamePaused() const { return client_.paused != 0; }
bool GameUnitServices::effectPass() const { return client_.secondUnitPass != 0; }
float GameUnitServices::gameTime() const { return client_.gameTime; }
int32_t GameUnitServices::localPlayerId() const { return client_.playerUnits[0]; }

// Texts from data files are never a format.
int32_t GameUnitServices::playerSlot(int32_t slot) const {
  // Slots 0 to 7 are read; 8 or -1 gives -1, the same answer as a free slot, so a caller cannot
  // tell the two apart.
  return slot >= 0 && slot < 8 ? client_.playerUnits[slot] : -1;
}
core::Vector3 GameUnitServices::cursorPoint() const {
  return {client_.cursorPoint[0], client_.cursorPoint[1], client_.cursorPoint[2]};
}
int32_t GameUnitServices::cursorRoom() const { return client_.cursorRoom; }
// The text goes in as the argument of "%s", so a percent sign in it is shown as written; null
// becomes an empty message.
void GameUnitServices::addMessage(const char16_t* text) { ui::addMessage(u"%s", text ? text : u""); }

void GameUnitServices::addHudAnnouncement(const char16_t* text) { ui::gHudScreen().addHudAnnouncement(text); }

// A level-up makes the monsters met before match the player's level anew.
void GameUnitServices::forgetMonsterLevels() {
  // Acts on the current dungeon instance alone; without one nothing happens.
  if (world::DungeonInstance* instance = world::gDungeonRegistry().current()) units::clearLevelMemory(*instance);
}

void GameUnitServices::clearSelectedUnitIf(int32_t id) {
  // Id and object are cleared together, so no pointer stays behind for a selection that is gone;
  // another unit's selection is left alone.
  if (id == -1 || client_.selectedUnit != id) return;
  client_.selectedUnit = -1;
  client_.selectedUnitObject = nullptr;
}

uint32_t GameUnitServices::sellToShop(int32_t itemId) { return ui::gShopScreen().addItemToShopStock(itemId); }
bool GameUnitServices::takeFromShop(int32_t itemId) { return ui::gShopScreen().removeItemFromShopStock(itemId); }

void GameUnitServices::noteHudUnit(int32_t id) { ui::gHudScreen().noteHudUnit(ui::kCompassNeedleReason, id); }

int32_t GameUnitServices::quickItemChoice() const { return ui::gHudScreen().quickSlot; }
void GameUnitServices::setQuickItemChoice(int32_t slot) { ui::gHudScreen().quickSlot = slot; }

void GameUnitServices::requestPlayerPlacement(int32_t fromRoom, int32_t toRoom, int32_t portal) {
  client_.requestRoomChange(fromRoom, toRoom, portal);
}

bool GameUnitServices::frontEndScreenOpen() const { return client_.isFrontEndScreenOpen(); }
bool GameUnitServices::roomPrepass() const { return client_.roomPrepass != 0; }
float GameUnitServices::realFrameDelta() const { return client_.realDelta; }
void GameUnitServices::cursorAtScreenEdge(bool* left, bool* right) const {
  ui::gInputMap().cursorAtScreenEdge(left, right);
}
int32_t GameUnitServices::unitUnderCursor() const { return client_.hoverUnit; }
bool GameUnitServices::inventoryScreenOpen() const { return ui::gScreenManager().isScreenOpen(kInventoryScreen); }
void GameUnitServices::requestLevelMove(int32_t kind, int32_t argument) { client_.requestLevelMove(kind, argument); }
void GameUnitServices::setQuestComplete() { ui::gHudScreen().questComplete = 1; }
void GameUnitServices::addJournalEntry(const char16_t* text) { ui::addJournalEntry(text); }

void GameUnitServices::placeListener(const core::Vector3& position, const core::Vector3& front,
                                     const core::Vector3& top) {
  audio::SoundListener* listener = audio::gSoundManager().getSoundListener();
  if (!listener) return;
  // The listener is given plain float triples, so the vectors are copied into arrays first.
  const float at[3] = {position.x, position.y, position.z};
  const float f[3] = {front.x, front.y, front.z};
  const float t[3] = {top.x, top.y, top.z};
  listener->setPosition(at);
  listener->setOrientation(f, t);
}

}  // namespace app
