/*
 * Lets unit code read and change the game client's state through the units::UnitServices
 * interface, without knowing GameClient. Plain reads and writes of a few client fields are inline
 * here; the methods that need the screens, the sound manager or the dungeon registry have their
 * bodies in the source file, which keeps those headers out of this one.
 */
#pragma once
// The game client's answers to the unit table: its flags, its unit slots and
// the interface's notices.
#include "app/game_client.h"
#include "units/unit_services.h"

namespace app {

class GameUnitServices : public units::UnitServices {
 public:
  explicit GameUnitServices(GameClient& client) : client_(client) {}
  bool shuttingDown() const override;
  bool editorContext() const override;
  bool isPlayerSlot(int32_t id) const override;
  void addPlayerUnitSlot(int32_t id) override;
  // The id is not used: the client sets up its own player unit whatever is passed.
  void setUpPlayerUnit(int32_t id) override;
  void forgetUnitReferences(int32_t id) override;
  void setPetUnit(int32_t id) override;
  float tickStep() const override;
  float frameDelta() const override;
  bool gamePaused() const override;
  bool effectPass() const override;
  float gameTime() const override;
  int32_t localPlayerId() const override;
  void requestPlayerPlacement(int32_t fromRoom, int32_t toRoom, int32_t portal) override;
  void addMessage(const char16_t* text) override;
  int32_t playerSlot(int32_t slot) const override;
  core::Vector3 cursorPoint() const override;
  int32_t cursorRoom() const override;
  // The heads-up display keeps the choice.
  int32_t quickItemChoice() const override;
  void setQuickItemChoice(int32_t slot) override;
  // -1 means nothing is held; GameClient::resetGame() puts pendingItem back to it.
  int32_t heldItem() const override { return client_.pendingItem; }
  void setHeldItem(int32_t id) override { client_.pendingItem = id; }
  bool identifyMode() const override { return client_.identifyCursor != 0; }
  // The client keeps the mode as a number: 0 or 1 is written here, and identifyMode() takes any
  // non-zero value as on.
  void setIdentifyMode(bool on) override { client_.identifyCursor = on ? 1 : 0; }
  void addHudAnnouncement(const char16_t* text) override;
  void clearSelectedUnitIf(int32_t id) override;
  // Gives the id alone; the client keeps the matching pointer, selectedUnitObject, beside it, and
  // clearSelectedUnitIf() resets both.
  int32_t selectedUnitId() const override { return client_.selectedUnit; }
  void forgetMonsterLevels() override;
  uint32_t sellToShop(int32_t itemId) override;
  bool takeFromShop(int32_t itemId) override;
  void noteHudUnit(int32_t id) override;
  bool frontEndScreenOpen() const override;
  bool roomPrepass() const override;
  float realFrameDelta() const override;
  void cursorAtScreenEdge(bool* left, bool* right) const override;
  int32_t unitUnderCursor() const override;
  bool inventoryScreenOpen() const override;
  void requestLevelMove(int32_t kind, int32_t argument) override;
  // The heads-up display's flag and the journal's quest log.
  void setQuestComplete() override;
  void addJournalEntry(const char16_t* text) override;
  void placeListener(const core::Vector3& position, const core::Vector3& front, const core::Vector3& top) override;

 private:
  // Borrowed, not owned: the client must outlive this object.
  GameClient& client_;
  // The heads-up display's quick-inventory choice, until its tray keeps it.
};

}  // namespace app
