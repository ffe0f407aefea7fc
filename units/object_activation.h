#pragma once
// What using an object the player reached means: talk, levers, doors,
// chests, shrines and pools, level transitions, torches and items.
#include <cstdint>

namespace units {

class Unit;

inline constexpr int32_t kDungeonExitType = 427;
inline constexpr int32_t kDungeonNextLevelType = 428;
inline constexpr int32_t kDungeonEntryType = 429;
inline constexpr int32_t kCryptEntryType = 430;

// The door's state as the door code keeps it.
struct DoorState {
  bool locked = false;
  bool open = false;
  bool moving = false;
};

// What the doors, shrines, pools and the trade cabinet do when used; tests
// install their own.
class ObjectUseSeams {
 public:
  virtual ~ObjectUseSeams();
  virtual DoorState doorState(const Unit& door) const;
  virtual void openTradeCabinet(Unit& cabinet);
  virtual void useShrine(Unit& shrine);
  virtual void useIdentifyShrine(Unit& shrine);
  virtual void usePool(Unit& pool);
};

ObjectUseSeams& objectUseSeams();
// Null restores the default.
void setObjectUseSeams(ObjectUseSeams* seams);

bool isDoorOpenIdle(const Unit& door);
bool isDoorClosedIdle(const Unit& door);
// The player uses the unit; an id naming no unit does nothing.
void activateObject(int32_t unitId);

}  // namespace units
