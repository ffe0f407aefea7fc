#pragma once
// What the client's message processor asks of the game client: the pause
// flag, the item on the cursor, the shop, the heads-up display's quick bar
// and the selection. The application installs its own at start; until then,
// and in tools and tests that install none, each request is recorded as
// "<operation> <name>=<value>" and changes nothing.
#include <cstdint>

namespace flow {

class GameClientSeams {
 public:
  virtual ~GameClientSeams();
  virtual void setPaused(bool paused);
  // The unit leaves its room and the instance and becomes the cursor item.
  virtual void takeItemOnCursor(int32_t unitId);
  virtual void dropPendingItem();
  // The cursor item goes to the shop.
  virtual void sellPendingItem();
  // The cursor holds no item.
  virtual void clearCursorItem();
  // The heads-up display's pending quick-bar slot.
  virtual void setPendingQuickSlot(int32_t slot);
  virtual void releaseSelectedUnit();
};

GameClientSeams& gameClientSeams();
// Null restores the default.
void setGameClientSeams(GameClientSeams* seams);

}  // namespace flow
