#pragma once
// What units ask of the layers above them: the game client's unit slots and
// flags, and the interface's notices. The application installs its own at
// start; until then, and in tools and tests that install none, every
// request is answered by a do-nothing default.
#include <cstdint>

#include "core/math_types.h"

namespace units {

class UnitServices {
 public:
  virtual ~UnitServices();
  // While set, releases queue the unit at once instead of sending a message.
  virtual bool shuttingDown() const;
  // The input map's editor context: every unit is selectable.
  virtual bool editorContext() const;
  // The id is in one of the game client's eight player slots.
  virtual bool isPlayerSlot(int32_t id) const;
  virtual void addPlayerUnitSlot(int32_t id);
  // The local player's unit exists: restore a pending save or hand out the start.
  virtual void setUpPlayerUnit(int32_t id);
  // Selection, cursor item, hover ids and player slots drop the id.
  virtual void forgetUnitReferences(int32_t id);
  virtual void setPetUnit(int32_t id);
  // The heads-up display's compass needle.
  virtual void noteHudUnit(int32_t id);
  // A line of the on-screen message list.
  virtual void addMessage(const char16_t* text);
  // ---- the simulation's view of the game client ----
  // The tick step: the frame's game delta capped, 0 while paused.
  virtual float tickStep() const;
  // The frame's game delta: effects and regeneration run on it.
  virtual float frameDelta() const;
  virtual bool gamePaused() const;
  // Raised while the room renderer draws its units a second time: particle
  // effects, halos and flares draw only then.
  virtual bool effectPass() const;
  virtual float gameTime() const;
  // The id in player slot 0, -1 none.
  virtual int32_t localPlayerId() const;
  // Raised while the console's camera distance is below 0.
  virtual bool consoleCameraRaised() const;
  // The player's unit passed a portal: the frame driver moves it at the
  // start of the next frame.
  virtual void requestPlayerPlacement(int32_t fromRoom, int32_t toRoom, int32_t portal);
  // The id in player slot 0..7, -1 for an empty slot or one outside them.
  virtual int32_t playerSlot(int32_t slot) const;
  // The point under the cursor and its room (-1 none).
  virtual core::Vector3 cursorPoint() const;
  virtual int32_t cursorRoom() const;
  // ---- what the inventory and experience ask of the client and the screens ----
  // The heads-up display's quick-inventory choice, a pack slot 0..15; -1 none.
  virtual int32_t quickItemChoice() const;
  virtual void setQuickItemChoice(int32_t slot);
  // The item on the cursor, -1 none.
  virtual int32_t heldItem() const;
  virtual void setHeldItem(int32_t id);
  // Raised by an identify scroll, lowered by the next identification.
  virtual bool identifyMode() const;
  virtual void setIdentifyMode(bool on);
  virtual void addHudAnnouncement(const char16_t* text);
  // The current dungeon instance forgets the monster levels it matched.
  virtual void forgetMonsterLevels();
  // The selected unit becomes none when it is this one.
  virtual void clearSelectedUnitIf(int32_t id);
  // The unit selected in the world, -1 none.
  virtual int32_t selectedUnitId() const;
  // The open trade cabinet takes the item into its stock: the price paid, 0 refused.
  virtual uint32_t sellToShop(int32_t itemId);
  // The open trade cabinet gives up a ware of its stock; false when it holds none such.
  virtual bool takeFromShop(int32_t itemId);
  // A front-end screen (the main menu and its kin) is open.
  virtual bool frontEndScreenOpen() const;
  // The room renderer's depth pass is running.
  virtual bool roomPrepass() const;
  // ---- what the player's control asks of the client, the input map and sound ----
  // The frame's real delta, which runs on while the game is paused.
  virtual float realFrameDelta() const;
  // The cursor is within 2 pixels of the screen's left or right edge.
  virtual void cursorAtScreenEdge(bool* left, bool* right) const;
  // The id of the unit under the cursor, -1 none.
  virtual int32_t unitUnderCursor() const;
  // The sound listener follows the player's camera.
  virtual void placeListener(const core::Vector3& position, const core::Vector3& front, const core::Vector3& top);
  // The inventory screen (screen 16) is open.
  virtual bool inventoryScreenOpen() const;
  // A level transition was used: the frame driver moves between levels.
  virtual void requestLevelMove(int32_t kind, int32_t argument);
  // ---- what the quest reward chest asks of the heads-up display and the journal ----
  virtual void setQuestComplete();
  virtual void addJournalEntry(const char16_t* text);
};

UnitServices& unitServices();
// Null restores the default.
void setUnitServices(UnitServices* services);

}  // namespace units
