#pragma once
// A unit, as far as the application frame reads and writes it, and the unit
// operations the frame and the game client call. Units land with their own
// subsystem; until then the operations record the call and change only the
// fields they name.
#include <cstddef>
#include <cstdint>
#include <string>

namespace units {

class Unit {
 public:
  virtual ~Unit();
  // The per-tick update: moves, steers and collides the unit for one step;
  // false reports a failure.
  virtual bool updateUnit();

  int32_t id = -1;
  int32_t unitTypeId = 0;
  int32_t dungeonIndex = -1;
  int32_t roomId = -1;    // -1 in no room or held
  int32_t holderId = -1;  // -1 none
  uint32_t level = 1;
  float position[3] = {0, 0, 0};
  float orientation[3] = {0, 0, 0};
  float scale = 1.0f;
  bool selectedMark = false;
  uint32_t gold = 0;
  std::u16string displayName;
};

// Moves the unit from one room into another, through the portal or to the point.
void enterRoom(Unit* unit, int32_t fromRoom, int32_t toRoom, int32_t portal, const float point[3]);
void updatePlayerCamera(Unit* player);
void updateMerchantRestock();
// Gold 0 and every carried item removed.
void clearInventory(Unit* unit);
// Asks the server for an item of that type in the unit's inventory.
void requestItemForUnit(Unit* carrier, int32_t unitType, const int32_t values[8]);
// The unit's display name as shown to the player.
void itemName(const Unit* unit, char16_t* out, size_t capacity);
void setUnitDisplayName(Unit* unit, const char16_t* name);
void placeUnit(Unit* unit, const float position[3], int32_t a, int32_t b, const float orientation[3], int32_t c);
void addGold(Unit* unit, int32_t amount);
// Asks the server to create a unit (reason 10 re-creates an existing one at the given place).
void requestCreateUnit(int32_t unitType, int32_t dungeonIndex, int32_t roomId, bool inRoom, const float position[3],
                       const float orientation[3], float scale, int32_t reason, int32_t unitId);

}  // namespace units
