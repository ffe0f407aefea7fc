#pragma once
// A unit's sound events: 47 slots, each the ".aud" file of one event and,
// once the event has played, the sound playing it. Sets live in a registry
// by id; a slot's sound loads the first time its event plays.
#include <cstdint>
#include <functional>
#include <string>

#include "core/hash_table.h"

namespace audio {

constexpr int32_t kAudibleEventCount = 47;
constexpr int32_t kNoAudibleSet = -1;

// The event words of an audible file by slot.
extern const char16_t* const kAudibleEventNames[kAudibleEventCount];
// The slot of an event word (letter case ignored), -1 when unknown.
int32_t audibleEventFromName(const char16_t* word);

struct AudibleSlot {
  std::u16string fileName;  // empty: the event plays nothing
  int32_t handle = -1;
  float offset[3] = {0.0f, 0.0f, 0.0f};
};

struct AudibleSet {
  uint32_t id = 0;
  AudibleSlot slots[kAudibleEventCount];
};

class AudibleRegistry {
 public:
  AudibleRegistry() = default;
  AudibleRegistry(const AudibleRegistry&) = delete;
  AudibleRegistry& operator=(const AudibleRegistry&) = delete;
  ~AudibleRegistry() { clear(); }

  AudibleSet* setById(int32_t id) const;
  AudibleSet* add();
  void remove(int32_t id);
  // Frees every set without releasing its sounds (program exit).
  void clear();
  template <class F>
  void forEach(F&& visit) {
    for (core::HashTableCursor* c = core::hashTableFirst(table); c; c = core::hashTableNext(table)) {
      visit(*reinterpret_cast<AudibleSet*>(c->iterNode->value));
    }
    core::endHashTableIteration(table);
  }

  core::HashTable table;
};

AudibleRegistry& gAudibleRegistry();

int32_t createAudibleSet();
// Reads the unit type's audible file; -1 without a name or a readable file.
int32_t loadAudibleSet(int32_t unitTypeId);
// Fills a set from an audible file's text stream (event, file name pairs).
int32_t loadAudibleSetFromFile(const char16_t* fileName);
int32_t playAudible(int32_t id, int32_t event, const float* position, const float* offset);
void moveAudibleSet(int32_t id, const float* position);
void setAudiblePitch(int32_t id, int32_t event, float ratio);
void stopAudibleSet(int32_t id);
void stopAudibleSlot(int32_t id, int32_t event);
void releaseAudibleSounds(int32_t id);
bool hasAudibleSounds(int32_t id);
// Hands a busy set to a room's sound list through `attach`; false when quiet.
bool deferAudibleRelease(const std::function<void(int32_t)>& attach, int32_t id);
bool isAudibleSetBusy(int32_t id);
// Releases the set's sounds and the set; the caller's id becomes -1.
void releaseAudibleSet(int32_t& id);
void forgetSoundInAudibleSets(int32_t handle);
// Frees every set at program exit.
void clearAudibleRegistry();
int32_t copyAudibleSet(int32_t sourceId);
void setAudibleSlotFile(int32_t id, int32_t event, const char16_t* fileName);
const AudibleSet* audibleSetById(int32_t id);

}  // namespace audio
