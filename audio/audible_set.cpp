/*
 * Plays the sounds of a unit's events through sets of slots that are looked up by id in one
 * registry. A set starts with file names only; playAudible loads a slot's sound on first use and
 * keeps the handle for later plays, moves and stops. Releasing the sounds empties the handles but
 * keeps the names, so a later play loads them again. Functions given an unknown id do nothing or
 * return an empty result. Removing a set from the registry does not release its sounds, so that
 * has to come first.
 */
#include "audio/audible_set.h"

#include "audio/sound_base.h"
#include "audio/sound_manager.h"
#include "core/game_file_system.h"
#include "core/text_helpers.h"
#include "core/text_stream.h"
#include "database/dbase.h"
#include "database/unit_type_record.h"

namespace audio {

// A word's position here is its event number and slot index. isAudibleSetBusy relies on fixed
// positions (1 use, 3 equip, 27 death), so inserting or reordering words would change what it
// tests.
const char16_t* const kAudibleEventNames[kAudibleEventCount] = {
    u"idle",
    u"use",
    u"warning",
    u"equip",
    u"leftfootStone",
    u"rightfootStone",
    u"leftfootDirt",
    u"rightfootDirt",
    u"leftfootWood",
    u"rightfootWood",
    u"leftfootMetal",
    u"rightfootMetal",
    u"leftfootWater",
    u"rightfootWater",
    u"CrouchleftfootStone",
    u"CrouchrightfootStone",
    u"CrouchleftfootDirt",
    u"CrouchrightfootDirt",
    u"CrouchleftfootWood",
    u"CrouchrightfootWood",
    u"CrouchleftfootMetal",
    u"CrouchrightfootMetal",
    u"CrouchleftfootWater",
    u"CrouchrightfootWater",
    u"collide",
    u"hit",
    u"poisoned",
    u"death",
    u"attack",
    u"swing",
    u"retreat",
    u"flee",
    u"bored",
    u"staggered",
    u"attackStart",
    u"attackMiss",
    u"foundSecret",
    u"blockedHit",
    u"unblockedHit",
    u"armorHit",
    u"skinHit",
    u"growl",
    u"monsterHowl",
    u"softCollision",
    u"hardCollision",
    u"thrown",
    u"howl",
};

namespace {

uint32_t lastAudibleSetId = 0;

// Null stands for both an event out of range and an unknown set, so callers need just one check.
AudibleSlot* slotOf(int32_t id, int32_t event) {
  if (event < 0 || event >= kAudibleEventCount) return nullptr;
  AudibleSet* set = gAudibleRegistry().setById(id);
  return set ? &set->slots[event] : nullptr;
}

bool slotPlaying(const AudibleSlot& slot) {
  SoundBase* sound = soundByHandle(slot.handle);
  return sound && sound->isPlaying();
}

}  // namespace

int32_t audibleEventFromName(const char16_t* word) {
  if (!word) return -1;
  for (int32_t e = 0; e < kAudibleEventCount; ++e) {
    if (core::equalNoCase(kAudibleEventNames[e], word)) return e;
  }
  return -1;
}

AudibleSet* AudibleRegistry::setById(int32_t id) const {
  // Without this check kNoAudibleSet, -1, would turn into the key 4294967295 in the cast below.
  if (id < 0) return nullptr;
  return core::hashTableGetPointer<AudibleSet>(table, static_cast<uint32_t>(id));
}

AudibleSet* AudibleRegistry::add() {
  auto* set = new AudibleSet();
  set->id = ++lastAudibleSetId;
  core::hashTableInsert(table, set->id, set);
  return set;
}

void AudibleRegistry::remove(int32_t id) {
  AudibleSet* set = setById(id);
  if (!set) return;
  // The table entry goes before the set is deleted, so no lookup can return a freed pointer.
  core::hashTableRemove(table, static_cast<uint32_t>(id));
  delete set;
}

void AudibleRegistry::clear() {
  // The visitor deletes the sets but not the table's nodes, so the walk can continue; the nodes
  // are cleared afterwards.
  forEach([](AudibleSet& set) { delete &set; });
  core::hashTableClear(table, true);
}

AudibleRegistry& gAudibleRegistry() {
  static AudibleRegistry registry;
  return registry;
}

const AudibleSet* audibleSetById(int32_t id) { return gAudibleRegistry().setById(id); }

int32_t createAudibleSet() { return static_cast<int32_t>(gAudibleRegistry().add()->id); }

// A file that opens yields a valid id even if none of its words is known; the slots then simply
// stay empty.
int32_t loadAudibleSetFromFile(const char16_t* fileName) {
  if (!fileName || !*fileName) return kNoAudibleSet;
  core::TextStream* stream = core::gGameFileSystem().openAudibleFile(fileName);
  if (!stream) return kNoAudibleSet;
  AudibleSet* set = gAudibleRegistry().add();
  stream->beginTokens(nullptr, 0);
  char16_t word[256];
  char16_t file[256];
  uint32_t type = 0;
  int32_t keyword = 0;
  int32_t event = -1;
  while (stream->nextToken(&type, &keyword, word, 256)) {
    // A last word without a file name ends the reading, and the pairs read so far are kept.
    if (!stream->nextToken(&type, &keyword, file, 256)) break;
    // An unknown word leaves the previous pair's event in force.
    if (const int32_t named = audibleEventFromName(word); named >= 0) event = named;
    // For example, "use a.aud" followed by an unknown word with "b.aud" leaves b.aud in slot 1.
    // Pairs before the first known word are dropped, as event is still -1.
    if (event >= 0) set->slots[event].fileName = file;
  }
  stream->closeFileStream();
  return static_cast<int32_t>(set->id);
}

int32_t loadAudibleSet(int32_t unitTypeId) {
  const database::UnitTypeRecord* type = database::gDatabase().unitTypeById(unitTypeId);
  if (!type || !type->audible.get()) return kNoAudibleSet;
  return loadAudibleSetFromFile(type->audible.get());
}

int32_t playAudible(int32_t id, int32_t event, const float* position, const float* offset) {
  AudibleSlot* slot = slotOf(id, event);
  if (!slot) return kNoSound;
  const float zero[3] = {0.0f, 0.0f, 0.0f};
  const float* p = position ? position : zero;
  const float* o = offset ? offset : zero;
  bool loadedNow = false;
  // A failed load leaves the handle at kNoSound, so the next play of this event tries the file
  // again.
  if (slot->handle == kNoSound && !slot->fileName.empty()) {
    slot->handle = loadSoundInfo(slot->fileName.c_str(), p);
    loadedNow = slot->handle != kNoSound;
  }
  // Remembered so that moveAudibleSet can keep the sound at the same distance from the unit; a
  // null offset resets it to zero.
  for (int k = 0; k < 3; ++k) slot->offset[k] = o[k];
  SoundBase* sound = soundByHandle(slot->handle);
  if (sound && sound->is3D) {
    // The load above used the position without the offset, so even a new sound is placed again:
    // (10, 0, 5) with offset (0, 2, 0) gives (10, 2, 5).
    const float at[3] = {p[0] + o[0], p[1] + o[1], p[2] + o[2]};
    sound->setPosition(at, loadedNow);
  }
  playSound(slot->handle, 1.0f);
  return slot->handle;
}

void moveAudibleSet(int32_t id, const float* position) {
  AudibleSet* set = gAudibleRegistry().setById(id);
  if (!set || !position) return;
  for (AudibleSlot& slot : set->slots) {
    if (slot.handle == kNoSound) continue;
    SoundBase* sound = soundByHandle(slot.handle);
    if (!sound || !sound->is3D) continue;
    const float at[3] = {position[0] + slot.offset[0], position[1] + slot.offset[1], position[2] + slot.offset[2]};
    sound->setPosition(at, false);
  }
}

void setAudiblePitch(int32_t id, int32_t event, float ratio) {
  if (AudibleSlot* slot = slotOf(id, event)) setSoundPitch(slot->handle, ratio);
}

// The handles stay in their slots, so the next play reuses the loaded sounds.
void stopAudibleSet(int32_t id) {
  AudibleSet* set = gAudibleRegistry().setById(id);
  if (!set) return;
  for (AudibleSlot& slot : set->slots) stopSound(slot.handle);
}

void stopAudibleSlot(int32_t id, int32_t event) {
  if (AudibleSlot* slot = slotOf(id, event)) stopSound(slot->handle);
}

void releaseAudibleSounds(int32_t id) {
  AudibleSet* set = gAudibleRegistry().setById(id);
  if (!set) return;
  for (AudibleSlot& slot : set->slots) {
    releaseSound(slot.handle);
    // An emptied handle is what makes playAudible load the file again instead of using a released
    // sound.
    slot.handle = kNoSound;
  }
}

bool hasAudibleSounds(int32_t id) {
  const AudibleSet* set = gAudibleRegistry().setById(id);
  if (!set) return false;
  for (const AudibleSlot& slot : set->slots) {
    if (slot.handle != kNoSound) return true;
  }
  return false;
}

bool isAudibleSetBusy(int32_t id) {
  const AudibleSet* set = gAudibleRegistry().setById(id);
  if (!set) return false;
  return slotPlaying(set->slots[3]) || slotPlaying(set->slots[1]) || slotPlaying(set->slots[27]);
}

// True means the set was busy and stays alive, its id passed to a non-empty attach. False means
// nothing was done, and releasing the set is still up to the caller.
bool deferAudibleRelease(const std::function<void(int32_t)>& attach, int32_t id) {
  if (!isAudibleSetBusy(id)) return false;
  if (attach) attach(id);
  return true;
}

void releaseAudibleSet(int32_t& id) {
  // Must precede the removal, because the handles are found through the set that remove deletes.
  releaseAudibleSounds(id);
  gAudibleRegistry().remove(id);
  id = kNoAudibleSet;
}

// Clears the handle in every set that holds it, so those slots load a new sound at their next
// play.
void forgetSoundInAudibleSets(int32_t handle) {
  if (handle == kNoSound) return;
  gAudibleRegistry().forEach([handle](AudibleSet& set) {
    for (AudibleSlot& slot : set.slots) {
      if (slot.handle == handle) slot.handle = kNoSound;
    }
  });
}

void clearAudibleRegistry() { gAudibleRegistry().clear(); }

int32_t copyAudibleSet(int32_t sourceId) {
  const AudibleSet* source = gAudibleRegistry().setById(sourceId);
  if (!source) return kNoAudibleSet;
  // Adding to the registry does not move existing sets, which are allocated one by one, so source
  // stays valid.
  AudibleSet* copy = gAudibleRegistry().add();
  for (int32_t e = 0; e < kAudibleEventCount; ++e) {
    // Handles are not copied: each set loads its own sounds, and releasing one set leaves the
    // other's alone.
    copy->slots[e].fileName = source->slots[e].fileName;
    for (int k = 0; k < 3; ++k) copy->slots[e].offset[k] = source->slots[e].offset[k];
  }
  return static_cast<int32_t>(copy->id);
}

void setAudibleSlotFile(int32_t id, int32_t event, const char16_t* fileName) {
  AudibleSlot* slot = slotOf(id, event);
  if (!slot) return;
  slot->fileName.clear();
  if (!fileName || !*fileName) return;
  // playAudible loads only when the handle is kNoSound, so without this release the slot would go
  // on playing the old file.
  releaseSound(slot->handle);
  slot->handle = kNoSound;
  slot->fileName = fileName;
}

}  // namespace audio
