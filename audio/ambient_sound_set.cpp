/*
 * Runs background soundscapes: each set holds loops and one-shots, and its id is its index in the
 * sound manager's array. A set is created, filled through the add functions and then made current
 * by switchAmbientSet, which stops the previous set and starts the new one. While it plays,
 * updateAmbientSet advances the set's own clock, slides loop volume and pitch towards random
 * targets and fires one-shots when their time comes. Starting raises a flag that the next update
 * uses and clears. With sound switched off in the configuration, start, stop, pause and update do
 * nothing.
 */
#include "audio/ambient_sound_set.h"

#include "audio/sound_base.h"
#include "audio/sound_listener.h"
#include "audio/sound_manager.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/random_channels.h"

namespace audio {

namespace {

constexpr float kEpsilon = 1.1920929e-7f;
uint32_t lastAmbientSetId = 0;

bool soundOff() { return core::gConfig().getConfigInt(cfg::kNoSound) != 0; }

float draw(float lo, float hi) { return core::gRandomChannels().randomFloat(core::kRandomSound, lo, hi); }

// Loads at the world origin; a one-shot gets its real position from placeNearListener before it
// plays. A handle that has no sound is still returned, and the callers store it like any other.
int32_t loadPinned(const char16_t* name) {
  const float origin[3] = {0.0f, 0.0f, 0.0f};
  const int32_t handle = loadSoundInfo(name, origin);
  if (SoundBase* sound = soundByHandle(handle)) sound->pinned = 1;
  return handle;
}

void placeNearListener(int32_t handle, const float* offset) {
  SoundBase* sound = soundByHandle(handle);
  if (!sound) return;
  float at[3] = {0.0f, 0.0f, 0.0f};
  gSoundManager().getSoundListener()->getPosition(at);
  for (int k = 0; k < 3; ++k) at[k] += offset[k];
  sound->setPosition(at, false);
}

}  // namespace

// Frees the entries and the arrays but not the sounds, so releaseAmbientSet has to release the
// handles before it deletes a set.
AmbientSoundSet::~AmbientSoundSet() {
  for (uint32_t k = 0; k < loops.count; ++k) delete loops.items[k];
  for (uint32_t k = 0; k < oneShots.count; ++k) delete oneShots.items[k];
  core::freeArrayStorage(loops);
  core::freeArrayStorage(oneShots);
}

int32_t createAmbientSet() {
  auto* set = new AmbientSoundSet();
  // Counting up first makes 1 the lowest id, so ambientSetById can treat 0 and below as no set. An
  // id is not reused, even after a failed insert.
  set->id = ++lastAmbientSetId;
  if (!core::setPtrArrayAt(gSoundManager().ambientSets, set->id, set)) {
    delete set;
    return -1;
  }
  return static_cast<int32_t>(set->id);
}

AmbientSoundSet* ambientSetById(int32_t id) {
  return id > 0 ? core::ptrArrayAt(gSoundManager().ambientSets, static_cast<uint32_t>(id)) : nullptr;
}

void addAmbientLoop(int32_t id, const char16_t* name, float minVolume, float maxVolume, float minVolumeTime,
                    float maxVolumeTime) {
  AmbientSoundSet* set = ambientSetById(id);
  if (!set) return;
  auto* loop = new AmbientLoop();
  loop->handle = loadPinned(name);
  loop->minVolume = minVolume;
  loop->maxVolume = maxVolume;
  loop->minVolumeTime = minVolumeTime;
  loop->maxVolumeTime = maxVolumeTime;
  core::appendToArray(set->loops, loop);
}

void addAmbientOneShot(int32_t id, const char16_t* name, float minInterval, float maxInterval, float spreadX,
                       float spreadY, float spreadZ, float minDistance, float minPitch, float maxPitch) {
  AmbientSoundSet* set = ambientSetById(id);
  if (!set) return;
  auto* shot = new AmbientOneShot();
  shot->handle = loadPinned(name);
  shot->minInterval = minInterval;
  shot->maxInterval = maxInterval;
  shot->spread[0] = spreadX;
  shot->spread[1] = spreadY;
  shot->spread[2] = spreadZ;
  shot->minDistance = minDistance;
  shot->minPitch = minPitch;
  shot->maxPitch = maxPitch;
  core::appendToArray(set->oneShots, shot);
}

// Also resumes a paused set: paused one-shots play on, while the others wait for their time. The
// clock is not reset, so waits left over from before a stop or pause carry on.
void startAmbientSet(AmbientSoundSet& set) {
  if (soundOff()) return;
  for (uint32_t k = 0; k < set.loops.count; ++k) {
    AmbientLoop& loop = *set.loops.items[k];
    loop.volume = draw(loop.minVolume, loop.maxVolume);
    loop.pitch = draw(loop.minPitch, loop.maxPitch);
    setSoundPitch(loop.handle, loop.pitch);
    playSound(loop.handle, loop.volume);
  }
  for (uint32_t k = 0; k < set.oneShots.count; ++k) {
    SoundBase* sound = soundByHandle(set.oneShots.items[k]->handle);
    if (sound && sound->isPaused()) sound->play();
  }
  set.playing = 1;
  set.paused = 0;
  set.starting = 1;
}

void stopAmbientSet(AmbientSoundSet& set) {
  // A paused set still has sounds to stop, so only a set that is neither playing nor paused is
  // skipped.
  if (soundOff() || (!set.playing && !set.paused)) return;
  for (uint32_t k = 0; k < set.loops.count; ++k) stopSound(set.loops.items[k]->handle);
  for (uint32_t k = 0; k < set.oneShots.count; ++k) stopSound(set.oneShots.items[k]->handle);
  set.playing = 0;
  set.paused = 0;
}

void pauseAmbientSet(AmbientSoundSet& set) {
  if (soundOff()) return;
  for (uint32_t k = 0; k < set.loops.count; ++k) pauseSound(set.loops.items[k]->handle);
  for (uint32_t k = 0; k < set.oneShots.count; ++k) pauseSound(set.oneShots.items[k]->handle);
  set.playing = 0;
  set.paused = 1;
}

// An unknown id leaves the current set playing. Choosing the set that is already current stops it
// and starts it again with newly drawn volumes and pitches.
void switchAmbientSet(int32_t id) {
  AmbientSoundSet* set = ambientSetById(id);
  if (!set) return;
  auto& manager = gSoundManager();
  if (manager.currentAmbientSet) stopAmbientSet(*manager.currentAmbientSet);
  manager.currentAmbientSet = set;
  startAmbientSet(*set);
}

void releaseAmbientSet(int32_t& id) {
  AmbientSoundSet* set = ambientSetById(id);
  if (!set) return;
  for (uint32_t k = 0; k < set->loops.count; ++k) releaseSound(set->loops.items[k]->handle);
  for (uint32_t k = 0; k < set->oneShots.count; ++k) releaseSound(set->oneShots.items[k]->handle);
  auto& manager = gSoundManager();
  // The slot is emptied rather than removed, because the other sets' ids are indexes into the same
  // array.
  manager.ambientSets.items[id] = nullptr;
  if (manager.currentAmbientSet == set) manager.currentAmbientSet = nullptr;
  delete set;
  id = -1;
}

void updateAmbientSet(AmbientSoundSet& set, float frameDelta) {
  // A stopped or paused set stays silent, however it is still current.
  if (soundOff() || !set.playing) return;
  set.clock += frameDelta;
  for (uint32_t k = 0; k < set.loops.count; ++k) {
    AmbientLoop& loop = *set.loops.items[k];
    if (loop.minVolume != loop.maxVolume) {
      // A start draws a new volume, which the old slope no longer fits, so the starting flag
      // forces a new slope before the deadline.
      if (set.clock >= loop.nextVolumeChange || set.starting) {
        const float d = draw(loop.minVolumeTime, loop.maxVolumeTime);
        const float target = draw(loop.minVolume, loop.maxVolume);
        // The slope reaches the target after d seconds: going from 0.4 to 0.8 in 4 s gives 0.1 per
        // second. A d of about zero cannot be divided by, so the old slope stays and the next
        // update draws again.
        if (d > kEpsilon) {
          loop.volumeRate = (target - loop.volume) / d;
          loop.nextVolumeChange = set.clock + d;
        }
      }
      loop.volume += frameDelta * loop.volumeRate;
      setSoundVolume(loop.handle, loop.volume);
    }
    if (loop.minPitch != loop.maxPitch) {
      if (set.clock >= loop.nextPitchChange) {
        const float d = draw(loop.minPitchTime, loop.maxPitchTime);
        const float target = draw(loop.minPitch, loop.maxPitch);
        // addAmbientLoop leaves both pitch times at 0, so no slope is set for such a loop and it
        // keeps the pitch drawn at start.
        if (d > kEpsilon) {
          loop.pitchRate = (target - loop.pitch) / d;
          loop.nextPitchChange = set.clock + d;
        }
      }
      loop.pitch += frameDelta * loop.pitchRate;
      setSoundPitch(loop.handle, loop.pitch);
    }
  }
  for (uint32_t k = 0; k < set.oneShots.count; ++k) {
    AmbientOneShot& shot = *set.oneShots.items[k];
    if (shot.nextTime <= set.clock) {
      for (int a = 0; a < 3; ++a) {
        float v = draw(-shot.spread[a], shot.spread[a]);
        // Keeps each axis out of the gap around the listener without changing its side: with a
        // minDistance of 2, 0.5 becomes 2 and -0.5 becomes -2. A minDistance above the spread wins
        // over it.
        if (v >= 0.0f && v < shot.minDistance) v = shot.minDistance;
        if (v < 0.0f && v > -shot.minDistance) v = -shot.minDistance;
        shot.offset[a] = v;
      }
      placeNearListener(shot.handle, shot.offset);
      setSoundPitch(shot.handle, draw(shot.minPitch, shot.maxPitch));
      shot.nextTime = set.clock + draw(shot.minInterval, shot.maxInterval);
      // In the first update after a start, a due one-shot is only scheduled. Otherwise a new set,
      // whose nextTime values are all 0, would fire every one-shot at once.
      if (!set.starting) playSound(shot.handle, 1.0f);
    } else {
      // Between firings the sound keeps its offset from the listener, so one that is still audible
      // moves along with the player.
      placeNearListener(shot.handle, shot.offset);
    }
  }
  // Cleared only after both loops, since each of them reads it.
  set.starting = 0;
  set.refreshVolume = 0;
}

}  // namespace audio
