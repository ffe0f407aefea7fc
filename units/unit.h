#pragma once
// A unit, as far as the application frame reads and writes it, and the unit
// operations the frame and the game client call. Units land with their own
// subsystem; until then the operations record the call and change only the
// fields they name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "render/texture_manager.h"

namespace units {

constexpr int32_t kShelfKind = 48;      // base kind of shelves
constexpr int32_t kAiEngage = 8;        // AI state: engaging its target
constexpr int32_t kAiStateHidden = 28;  // AI state forced for unit type 155

class Unit {
 public:
  virtual ~Unit();
  // The per-tick update: moves, steers and collides the unit for one step;
  // false reports a failure.
  virtual bool updateUnit();
  // Acquires the unit's visual again when it has none, and those of what it carries.
  virtual void loadUnitResources();

  int32_t id = -1;
  int32_t unitTypeId = 0;
  int32_t dungeonIndex = -1;
  int32_t roomId = -1;    // -1 in no room or held
  int32_t holderId = -1;  // -1 none
  uint32_t level = 1;
  float position[3] = {0, 0, 0};
  float orientation[3] = {0, 0, 0};
  float scale = 1.0f;
  float facing[3] = {0, 0, 1};
  float velocity[3] = {0, 0, 0};
  float eyeHeight = 0.0f;
  float footHeight = 0.0f;
  int32_t baseKind = 0;
  int32_t aiState = 0;
  int32_t targetId = -1;
  uint32_t engagingEnemies = 0;  // units engaging this one, counted each frame for the player
  bool cursorPickable = true;
  bool fixedObject = false;   // furniture, props, doors and the like: they never move
  bool ambientSound = false;  // a fixed object with an ambient sound
  int32_t lifeKind = 0;       // 2 and 3 have a health bar
  bool dead = false;
  float life = 0.0f;
  float maxLife = 0.0f;
  bool selectedMark = false;
  uint32_t gold = 0;
  std::u16string displayName;
  // Until unit types land: whether the cursor may select the unit's type, and
  // the box the ray picks test, relative to the unit's position.
  bool typeSelectable = true;
  float localBoxMin[3] = {-0.5f, 0.0f, -0.5f};
  float localBoxMax[3] = {0.5f, 2.0f, 0.5f};
  render::TextureHandle iconTexture = render::kNoTexture;
};

// Per-frame AI decision of the unit.
void updateUnitAi(Unit* unit);
// Collision test and response between two units.
void collideUnits(Unit* unit, Unit* other);
// The unit's environment step: portals, room geometry and props.
void collideUnitWithEnvironment(Unit* unit);
// Plays or stops the unit's ambient sounds by the listener's distance.
void updateUnitAmbientAudible(Unit* unit, Unit* listener);
// True when the ray hits the unit's box; the hit point.
bool pickUnitByRay(const Unit* unit, const float origin[3], const float direction[3], float outPoint[3]);
// True when the ray hits the unit within the parameter range.
bool rayHitsUnit(const Unit* unit, const float direction[3], const float origin[3], float from, float to);
bool isUnitDead(const Unit* unit);
// Selectable by the cursor: by its type, or always in editor mode.
bool isUnitSelectable(const Unit* unit);
// The unit-length forward vector.
void unitFacingDirection(const Unit* unit, float out[3]);
// The texture of the unit's inventory icon.
void unitIconTexture(Unit* unit, render::TextureHandle* out);
// Plays an event slot of the unit's sound set at its position.
void playUnitAudible(Unit* unit, int32_t slot, int32_t flag);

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
