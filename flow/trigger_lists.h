#pragma once
// Trigger lists: delayed actions of the game flow. A room hook's builder
// queues a list; one unpaused frame later it performs its triggers.
#include <cstdint>
#include <memory>
#include <vector>

namespace flow {

inline constexpr int32_t kTriggerAncientTomb = 9;
inline constexpr int32_t kTriggerSecretArea = 10;
inline constexpr int32_t kTriggerSecretAreaToo = 11;
inline constexpr int32_t kTriggerCloseGate = 12;
inline constexpr float kTriggerRetrySeconds = 5.0f;

struct TriggerRecord {
  int32_t unitId = 0;
  int32_t argument = 0;
  int32_t third = -1;
  int32_t kind = 0;
};

struct TriggerList {
  std::vector<std::unique_ptr<TriggerRecord>> triggers;
  float countdown = 0.0f;
};

struct TriggerListOwner {
  std::vector<std::unique_ptr<TriggerList>> active;
  std::vector<std::unique_ptr<TriggerList>> pending;
};

TriggerListOwner& gTriggerLists();

// What the triggers do to the game; the default reaches the game client,
// the unit table and the current dungeon instance.
class TriggerWorld {
 public:
  virtual ~TriggerWorld();
  virtual float frameDelta();
  virtual int32_t playerUnitId();
  virtual void showText(const char16_t* text);
  virtual void sendExperience(int32_t unitId, int32_t points);
  // Audible event 36 and one more secret area found.
  virtual void foundSecret(int32_t unitId, bool countArea);
  // Pulls the first lever of the first "basementWestHall" room; nothing when either is missing.
  virtual void closeGate();
};

TriggerWorld& triggerWorld();
// Null restores the default.
void setTriggerWorld(TriggerWorld* world);

// A new list of one trigger of the kind, pending until the frame's update ends.
void queueTriggerList(int32_t kind);
// Counts every active list down by the frame time and performs those due;
// then the pending lists become active.
void updateTriggerLists();
// Game start hook.
void startTriggerLists();
// Game reset: deletes every trigger list and clears the ran-flags of the named room hooks.
void resetTriggerLists();

}  // namespace flow
