/*
 * Opens the sound device, keeps the table of loaded sounds and runs their timed upkeep.
 * loadSoundInfo reads a description, makes a 2D or 3D sound and stores it in the table at the
 * index that is its handle; the free functions look it up there and do nothing when the entry is
 * null. When the device runs out of buffers, createSoundBuffer discards sounds from the same table
 * until one can be made. startAudio has to come before loading, and updateSoundManager once a
 * frame keeps streams filled and listener changes applied. The functions at the end record the
 * call and pass it on to the manager or the sound set registry.
 */
#include "audio/sound_manager.h"

#include <algorithm>
#include <string>
#include <vector>

#include "audio/ambient_sound_set.h"
#include "audio/audible_set.h"
#include "audio/sound_2d.h"
#include "audio/sound_3d.h"
#include "audio/sound_capture.h"
#include "audio/sound_info.h"
#include "audio/sound_listener.h"
#include "audio/sound_set_registry.h"
#include "audio/ui_sound_table.h"
#include "audio/wav_stream.h"
#include "core/call_trace.h"
#include "core/config_ids.h"
#include "core/config_table.h"
#include "core/error_report.h"
#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "platform/dsound/openal_direct_sound.h"
#include "platform/system/builtin_exports.h"
#include "platform/system/system_layer.h"
#include "platform/system/utf8.h"

namespace audio {

namespace ds = platform::dsound;

// While set, the free startAudio() records its call and returns false without touching the device.
bool forceAudioStartFailure = false;

namespace {

// Raised before use, so the first handle is 1. It is not set back by a reset or shutdown, so an
// old handle cannot come to name a newer sound.
int32_t nextSoundHandle = 0;

bool configSet(uint32_t id) { return core::gConfig().getConfigInt(id) != 0; }

// With both settings on, loadSoundInfo returns kNoSound for every sound, so the rest of the game
// needs no test for a missing device.
void silenceTheGame() {
  core::gConfig().setConfigInt(cfg::kNoMusic, 1);
  core::gConfig().setConfigInt(cfg::kNoSound, 1);
}

// The file layer's WAV stream on a full path.
core::FileStream* makeWavStream(const char16_t* path) {
  std::FILE* file = core::openFile(path, "rb");
  if (!file) return nullptr;
  auto* stream = new WavStream();
  stream->initLooseFileStream(file, false);
  if (!stream->open(path)) {
    stream->closeFileStream();
    return nullptr;
  }
  return stream;
}

}  // namespace

uint32_t soundClockMs() { return platform::sys().getTickCount(); }

// The reset releases whatever the device, primary buffer and listener pointers hold, so they must
// already be null here.
SoundManager::SoundManager() { resetSoundManager(false); }

SoundManager::~SoundManager() {
  core::freeArrayStorage(sounds);
  core::freeArrayStorage(ambientSets);
  core::freeArrayStorage(streaming);
  core::freeArrayStorage(streamRemovals);
  delete listener;
  if (primaryBuffer) primaryBuffer->release();
  if (device) device->release();
}

// Brings device state, timers and volumes back to their start values. The sounds and ambientSets
// tables are left as they are; full also frees the storage of the two streaming lists, which are
// otherwise only emptied.
void SoundManager::resetSoundManager(bool full) {
  streamTimer = 0.2f;
  listenerTimer = 0.1f;
  currentAmbientSet = nullptr;
  // Cleared pointers would leave the device open behind a later start.
  if (primaryBuffer) primaryBuffer->release();
  primaryBuffer = nullptr;
  if (device) device->release();
  device = nullptr;
  if (listener) listener->destroy();
  listener = nullptr;
  caps = ds::DsCaps{};
  deviceReady = 0;
  settings = SoundDeviceSettings{};
  software2D = software3D = 0;
  soundMasterVolume = musicMasterVolume = 1.0f;
  streaming.count = 0;
  streamRemovals.count = 0;
  if (full) {
    core::freeArrayStorage(streaming);
    core::freeArrayStorage(streamRemovals);
  }
}

// True does not mean that there is sound: a missing library, entry point or device is reported,
// silences the game and still returns true. False means a device that is already open, or one that
// refused its cooperative level, its caps or the primary buffer. deviceReady is set only at the
// very end.
bool SoundManager::initDirectSound(const SoundDeviceSettings& given) {
  if (deviceReady) return false;
  settings = given;
  auto& system = platform::sys();
  platform::ModuleHandle library = system.loadLibrary(u"dsound.dll");
  if (!library) {
    core::showErrorBox(u"DirectSound is not installed.\nNo sound for you unless you install it");
    silenceTheGame();
    return true;
  }
  auto create = reinterpret_cast<ds::DirectSoundCreate8Fn>(system.getProcAddress(library, "DirectSoundCreate8"));
  if (!create) {
    core::showErrorBox(u"DirectSound appears corrupted.\nNo sound for you unless you reinstall it");
    silenceTheGame();
    return true;
  }
  if (create(nullptr, &device, nullptr) != ds::DS_OK || !device) {
    device = nullptr;
    core::showErrorBox(u"Can't create DirectSound device.\nNo sound for you unless you reinstall it");
    silenceTheGame();
    return true;
  }
  caps = ds::DsCaps{};
  if (device->setCooperativeLevel(settings.window, ds::DSSCL_PRIORITY) != ds::DS_OK ||
      device->getCaps(&caps) != ds::DS_OK) {
    return false;
  }
  // Too few free hardware buffers of either kind moves both kinds to software: 64 mixing buffers
  // but only 16 for 3D still set both flags.
  if (settings.forceSoftware || caps.dwFreeHwMixingAllBuffers < 32 || caps.dwFreeHw3DAllBuffers < 32) {
    software2D = software3D = 1;
    settings.forceSoftware = 1;
  }
  ds::DsBufferDesc primary;
  // The 3D control flag is what lets SoundListener::init get the listener interface from this
  // buffer.
  primary.dwFlags = ds::DSBCAPS_PRIMARYBUFFER | ds::DSBCAPS_CTRL3D;
  if (device->createSoundBuffer(&primary, &primaryBuffer, nullptr) != ds::DS_OK || !primaryBuffer) {
    primaryBuffer = nullptr;
    return false;
  }
  platform::WaveFormatEx format;
  format.wFormatTag = platform::WAVE_FORMAT_PCM;
  format.nChannels = 2;
  format.nSamplesPerSec = settings.primaryRate;
  format.wBitsPerSample = settings.primaryBits;
  // Derived from the fields above, so these must be set first: 2 channels of 8 bits give 2 bytes a
  // frame, and at 22050 Hz 44100 bytes a second.
  format.nBlockAlign = static_cast<uint16_t>(format.nChannels * format.wBitsPerSample / 8);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  primaryBuffer->setFormat(&format);
  // A playing primary buffer keeps the mixer running between sounds. DirectSound accepts play on
  // it only with the looping flag.
  primaryBuffer->play(0, 0, ds::DSBPLAY_LOOPING);
  deviceReady = 1;
  return true;
}

bool SoundManager::startAudio() {
  auto& config = core::gConfig();
  // Installed only if no handler is set yet, and before initDirectSound looks up the create
  // function.
  if (!platform::directSoundCreate8Handler()) ds::installOpenAlDirectSound();
  // Must come before the device is created, because a capture switches to the loopback device.
  gSoundCapture().begin();
  core::GameFileSystem::setWavStreamFactory(&makeWavStream);
  SoundDeviceSettings start;
  start.window = nullptr;
  start.forceSoftware = configSet(cfg::kForceSoftwareSound) ? 1 : 0;
  start.eaxListener = 1;
  start.zoomFx = 1;
  start.primaryBits = 8;
  start.primaryRate = 22050;
  initDirectSound(start);
  // The setting counts in tenths: 7 gives 0.7, and anything above 10 is clamped to 1.
  setSoundMasterVolume(static_cast<float>(config.getConfigInt(cfg::kVolume)) * 0.1f);
  setMusicMasterVolume(static_cast<float>(config.getConfigInt(cfg::kMusicVolume)) * 0.1f);
  // getSoundListener() makes the object if needed, so listener is not null on the next line even
  // when init() fails for lack of a device.
  getSoundListener()->init(ListenerParameters{});
  listener->eaxProperties().setEnvironment(5);
  return true;
}

bool SoundManager::setSoundMasterVolume(float volume) {
  // With sound switched off the call succeeds, but the stored master volume stays unchanged.
  if (configSet(cfg::kNoSound)) return true;
  soundMasterVolume = std::clamp(volume, 0.0f, 1.0f);
  for (uint32_t k = 0; k < sounds.count; ++k) {
    SoundBase* sound = sounds.items[k];
    if (!sound || sound->isMusic()) continue;
    float own = 1.0f;
    // Each sound is handed its own volume again, so that its setVolume runs once more now that the
    // new master volume is stored.
    sound->getVolume(&own);
    sound->setVolume(own);
  }
  return true;
}

bool SoundManager::setMusicMasterVolume(float volume) {
  if (configSet(cfg::kNoMusic)) return true;
  musicMasterVolume = std::clamp(volume, 0.0f, 1.0f);
  for (uint32_t k = 0; k < sounds.count; ++k) {
    SoundBase* sound = sounds.items[k];
    if (!sound || !sound->isMusic()) continue;
    float own = 1.0f;
    sound->getVolume(&own);
    sound->setVolume(own);
  }
  return true;
}

// Creates the object only; init() must follow once the device is ready. The manager owns it.
SoundListener* SoundManager::getSoundListener() {
  if (!listener) listener = new SoundListener();
  return listener;
}

void SoundManager::setListenerPosition(const float* position) {
  if (listener) listener->setPosition(position);
}

void SoundManager::setListenerOrientation(const float* front, const float* top) {
  if (listener) listener->setOrientation(front, top);
}

// Streams are serviced about every 0.2 s, or on every call while paused; the listener about every
// 0.1 s. Time past zero is dropped when a timer restarts. With frames of 0.0625 s, streams are
// serviced on the fourth call and the listener is committed on the second.
void SoundManager::updateSoundManager(float realDelta, bool gamePaused) {
  streamTimer -= realDelta;
  listenerTimer -= realDelta;
  if (streamTimer < 0.0f || gamePaused) {
    serviceSoundStreams();
    streamTimer = 0.2f;
  }
  if (listenerTimer < 0.0f) {
    // One frame's time per update: the sets' clocks run on it.
    if (currentAmbientSet) updateAmbientSet(*currentAmbientSet, realDelta);
    if (listener) listener->commit();
    listenerTimer = 0.1f;
  }
}

// Removals wait in their own list until the first loop is over, because taking a sound out of
// streaming during it would shift the entries under the index.
void SoundManager::serviceSoundStreams() {
  for (uint32_t k = 0; k < streaming.count; ++k) {
    if (streaming.items[k]) streaming.items[k]->serviceStream();
  }
  for (uint32_t r = 0; r < streamRemovals.count; ++r) removeStreamingSound(streamRemovals.items[r]);
  streamRemovals.count = 0;
}

// On success the caller owns the one reference in out. On failure out is null, except that the
// call leaves it untouched when there is no device.
bool SoundManager::createSoundBuffer(const ds::DsBufferDesc& description, ds::DirectSoundBuffer8** out) {
  if (!out || !device) return false;
  *out = nullptr;
  ds::DirectSoundBuffer8* first = nullptr;
  while (device->createSoundBuffer(&description, &first, nullptr) != ds::DS_OK || !first) {
    first = nullptr;
    platform::sys().outputDebugString(
        (description.dwFlags & ds::DSBCAPS_CTRL3D)
            ? u"WARNING: out of 3D sound buffers - reducing max number of loaded sounds and discarding LRU"
            : u"WARNING: out of 2D sound buffers - reducing max number of loaded sounds and discarding LRU");
    // discardLruSound() returns nothing, so the count of filled entries before and after shows
    // whether it freed a sound.
    const uint32_t before = [&] {
      uint32_t n = 0;
      for (uint32_t k = 0; k < sounds.count; ++k) n += sounds.items[k] != nullptr;
      return n;
    }();
    discardLruSound();
    uint32_t after = 0;
    for (uint32_t k = 0; k < sounds.count; ++k) after += sounds.items[k] != nullptr;
    // Nothing left to discard: the load fails instead of trying forever.
    if (after == before) return false;
  }
  void* buffer8 = nullptr;
  const platform::HResult result = first->queryInterface(ds::Iid::DirectSoundBuffer8, &buffer8);
  // Dropped whether or not the query worked; on success the queried interface holds its own
  // reference.
  first->release();
  if (result != ds::DS_OK || !buffer8) return false;
  *out = static_cast<ds::DirectSoundBuffer8*>(buffer8);
  return true;
}

void SoundManager::addStreamingSound(SoundBase* sound) {
  // Adding a sound twice has no effect, so it is serviced once a pass.
  for (uint32_t k = 0; k < streaming.count; ++k) {
    if (streaming.items[k] == sound) return;
  }
  core::appendToPtrArray(streaming, sound);
}

// Duplicates do no harm: removing the first one nulls the others in the list.
void SoundManager::queueStreamRemoval(SoundBase* sound) { core::appendToPtrArray(streamRemovals, sound); }

void SoundManager::removeStreamingSound(SoundBase* sound) {
  for (uint32_t k = 0; k < streaming.count; ++k) {
    if (streaming.items[k] == sound) {
      core::removePtrArrayAt(streaming, k);
      break;
    }
  }
  // A sound that goes away mid-pass is not serviced later in the pass either.
  for (uint32_t r = 0; r < streamRemovals.count; ++r) {
    // The entry is nulled, not taken out, since serviceSoundStreams may be walking this list by
    // index.
    if (streamRemovals.items[r] == sound && sound != nullptr) streamRemovals.items[r] = nullptr;
  }
}

void SoundManager::discardLruSound() {
  int32_t chosen = -1;
  uint32_t best = 0;
  for (uint32_t k = 0; k < sounds.count; ++k) {
    SoundBase* sound = sounds.items[k];
    // A sound without a buffer frees none, and the sound whose buffer is
    // being made must not be destroyed under its own load.
    if (!sound || sound->pinned || !sound->isLoaded()) continue;
    // A playing sound gets the highest key, so it goes only when no idle one is left. With idle
    // sounds last used at 500 and 300 and a playing one at 100, the one at 300 is discarded. The
    // first in the table wins a tie.
    const uint32_t key = sound->isPlaying() ? 0xFFFFFFFFu : sound->lastUse;
    if (chosen < 0 || key < best) {
      chosen = static_cast<int32_t>(k);
      best = key;
    }
  }
  if (chosen < 0) return;
  SoundBase* sound = sounds.items[chosen];
  // The table entry and the handles kept elsewhere are cleared before the object is deleted, so no
  // lookup can reach a dead sound.
  sounds.items[chosen] = nullptr;
  forgetSoundHandle(chosen);
  sound->unload();
  sound->destroy();
}

void SoundManager::stopAllSounds() {
  for (uint32_t k = 0; k < sounds.count; ++k) {
    if (sounds.items[k]) sounds.items[k]->stop();
  }
}

void SoundManager::pauseAllSounds() {
  for (uint32_t k = 0; k < sounds.count; ++k) {
    if (sounds.items[k]) sounds.items[k]->pause();
  }
}

// Calls play() on the whole table, not just on the sounds that pauseAllSounds stopped.
void SoundManager::playAllSounds() {
  for (uint32_t k = 0; k < sounds.count; ++k) {
    if (sounds.items[k]) sounds.items[k]->play();
  }
}

void SoundManager::shutdownSoundManager() {
  // An ambient set still held (its owner never reset) goes with its sounds.
  for (uint32_t k = 0; k < ambientSets.count; ++k) {
    int32_t id = static_cast<int32_t>(k);
    if (ambientSets.items[k]) releaseAmbientSet(id);
  }
  // The owners of the other sounds release them; only the tables go here.
  core::freeArrayStorage(sounds);
  core::freeArrayStorage(ambientSets);
  streaming.count = 0;
  streamRemovals.count = 0;
  // The listener goes first, then the primary buffer, then the device that made it. With the
  // pointers nulled, the reset below has nothing left to release.
  if (listener) listener->destroy();
  listener = nullptr;
  if (primaryBuffer) primaryBuffer->release();
  primaryBuffer = nullptr;
  if (device) device->release();
  device = nullptr;
  resetSoundManager(true);
}

SoundManager& gSoundManager() {
  static SoundManager manager;
  return manager;
}

SoundBase* soundByHandle(int32_t handle) {
  // Tested before the cast, which would turn a negative handle into a huge index.
  if (handle < 0) return nullptr;
  return core::ptrArrayAt(gSoundManager().sounds, static_cast<uint32_t>(handle));
}

int32_t loadSoundInfo(const char16_t* name, const float* position) {
  auto& files = core::gGameFileSystem();
  const char16_t* fileName = name ? name : u"";
  core::FileStream* stream = files.openAudioFile(fileName);
  if (!stream) {
    core::showErrorBox(u"Can't find audio info <%s> - using default instead", fileName);
    // The name changes with the stream, so errors in the default file are reported under its own
    // name.
    fileName = u"default.aud";
    stream = files.openAudioFile(fileName);
    if (!stream) return kNoSound;
  }
  SoundInfo info;
  bool is3D = false;
  readSoundInfo(*stream, fileName, info, is3D);
  stream->closeFileStream();
  // Only the file says whether this is music, so the test has to wait until it is read. It comes
  // before a handle is used up.
  if (info.music ? configSet(cfg::kNoMusic) : configSet(cfg::kNoSound)) return kNoSound;
  const int32_t handle = ++nextSoundHandle;
  SoundBase* sound = nullptr;
  // A 3D description is played as a plain 2D sound when the 3D setting is off.
  if (is3D && configSet(cfg::k3dSound)) {
    sound = new Sound3D();
  } else {
    sound = new Sound2D();
  }
  sound->handle = handle;
  auto& manager = gSoundManager();
  // In the table before it has a buffer. If acquiring one leads to a discard, this sound is not
  // chosen, as it is not loaded yet.
  if (!core::setPtrArrayAt(manager.sounds, static_cast<uint32_t>(handle), sound)) {
    delete sound;
    return kNoSound;
  }
  // Set after the file is read and before setUp takes the description; without a position the
  // sound stays at the origin.
  if (position) std::copy(position, position + 3, info.position);
  if (!sound->setUp(info)) return kNoSound;
  sound->acquireBuffer();
  return handle;
}

void playSound(int32_t handle, float volume) {
  SoundBase* sound = soundByHandle(handle);
  if (!sound) return;
  // Applied before the playing test, so playing a running sound again still changes its volume
  // even if it does not restart.
  sound->setVolume(volume);
  if (sound->isPlaying()) {
    if (!sound->restartsWhenPlayedAgain()) return;
    sound->stop();
  }
  sound->play();
}

void stopSound(int32_t handle) {
  if (SoundBase* sound = soundByHandle(handle); sound && sound->isPlaying()) sound->stop();
}

void setSoundVolume(int32_t handle, float volume) {
  if (SoundBase* sound = soundByHandle(handle)) sound->setVolume(volume);
}

void setSoundPitch(int32_t handle, float ratio) {
  if (SoundBase* sound = soundByHandle(handle)) sound->setPitch(ratio);
}

void pauseSound(int32_t handle) {
  if (SoundBase* sound = soundByHandle(handle)) sound->pause();
}

// Clears the caller's handle along with the table entry. A handle with no sound behind it is left
// as it is.
void releaseSound(int32_t& handle) {
  SoundBase* sound = soundByHandle(handle);
  if (!sound) return;
  // Indexing directly is fine here, since the lookup has just found a sound at this handle.
  gSoundManager().sounds.items[handle] = nullptr;
  sound->unload();
  sound->destroy();
  handle = kNoSound;
}

// The background sounds too: a discarded ambience would otherwise keep its
// stale handle and never load again.
void forgetSoundHandle(int32_t handle) {
  forgetUiSoundHandle(handle);
  forgetSoundInAudibleSets(handle);
  gSoundSetRegistry().forgetSoundSetHandle(handle);
}

bool startAudio() {
  core::recordCall("startAudio");
  if (forceAudioStartFailure) return false;
  return gSoundManager().startAudio();
}

void updateSoundManager(float realDelta, bool gamePaused) {
  core::recordCall("updateSoundManager");
  gSoundManager().updateSoundManager(realDelta, gamePaused);
  // After the manager's update, so this frame's stream and listener changes are in the mix.
  gSoundCapture().captureFrame(realDelta);
}

void shutdownSoundManager() {
  core::recordCall("shutdownSoundManager");
  // Writes the capture file if the run ends before all the requested frames were mixed.
  gSoundCapture().finish();
  gSoundManager().shutdownSoundManager();
}

void resetSoundManager(bool flag) {
  core::recordCallf("resetSoundManager %d", flag ? 1 : 0);
  gSoundManager().resetSoundManager(flag);
}

void reopenSoundSetRegistry() {
  core::recordCall("reopenSoundSetRegistry");
  gSoundSetRegistry().reopenSoundSetRegistry();
}

void clearSoundSets() {
  core::recordCall("clearSoundSets");
  gSoundSetRegistry().clearSoundSets();
}

void soundSetIdFromName(int32_t* outId, const char16_t* name) {
  // Looked up first because the call record includes the id; a null name is recorded as empty
  // text.
  const int32_t id = gSoundSetRegistry().findOrAddSoundSet(name);
  core::recordCallf("soundSetIdFromName %s %d", platform::utf16ToUtf8(name ? name : u"").c_str(), id);
  if (outId) *outId = id;
}

void selectBackgroundSounds(int32_t musicId, float musicVolume, int32_t ambienceId, float ambienceVolume) {
  core::recordCallf("selectBackgroundSounds %d %g %d %g", musicId, musicVolume, ambienceId, ambienceVolume);
  gSoundSetRegistry().selectBackgroundSounds(musicId, musicVolume, ambienceId, ambienceVolume);
}

}  // namespace audio
