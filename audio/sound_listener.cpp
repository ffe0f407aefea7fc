/*
 * Drives the DirectSound 3D listener and keeps a copy of its parameters. Setters store the value
 * first and then pass it to the device, so the getters answer from the copy even when there is no
 * device listener. A setter's false can therefore mean that the value was stored but did not reach
 * the device. init() needs the manager's device and primary buffer; release() undoes it and puts
 * the parameters back to their defaults.
 */
#include "audio/sound_listener.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "core/config_ids.h"
#include "core/config_table.h"

namespace audio {

namespace ds = platform::dsound;

// Returns false when the device is not ready or gives no listener interface. Failure to make the
// carrier buffer still returns true: the listener stays, and the configuration turns sound and
// music off.
bool SoundListener::init(const ListenerParameters& given) {
  auto& manager = gSoundManager();
  if (!manager.isSoundDeviceReady()) return false;
  parameters = given;
  void* out = nullptr;
  if (manager.primaryBuffer->queryInterface(ds::Iid::DirectSound3DListener, &out) != ds::DS_OK || !out) return false;
  listener = static_cast<ds::DirectSound3DListener*>(out);
  // Sent as deferred settings, so the device does not use them until the first commit().
  setAll(parameters);
  // Mono 16-bit samples take 2 bytes a frame, and 22050 frames of 2 bytes give the 44100 bytes a
  // second.
  platform::WaveFormatEx format;
  format.wFormatTag = platform::WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = 22050;
  format.nAvgBytesPerSec = 44100;
  format.nBlockAlign = 2;
  format.wBitsPerSample = 16;
  ds::DsBufferDesc desc;
  desc.dwFlags = ds::DSBCAPS_CTRL3D | ds::DSBCAPS_LOCHARDWARE;
  desc.dwBufferBytes = 1024;
  desc.lpwfxFormat = &format;
  ds::DirectSoundBuffer8* first = nullptr;
  platform::HResult result = manager.device->createSoundBuffer(&desc, &first, nullptr);
  // A hardware buffer is tried first. The software one is tried only if the manager has already
  // chosen software mixing.
  if (result != ds::DS_OK && (manager.software2D || manager.software3D)) {
    desc.dwFlags = ds::DSBCAPS_CTRL3D | ds::DSBCAPS_LOCSOFTWARE;
    result = manager.device->createSoundBuffer(&desc, &first, nullptr);
  }
  if (result != ds::DS_OK || !first) {
    // A silent game.
    auto& config = core::gConfig();
    config.setConfigInt(cfg::kNoMusic, 1);
    config.setConfigInt(cfg::kNoSound, 1);
    return true;
  }
  // Cleared because it still holds the listener pointer. If the query fails, carrier is then null
  // and no property set is attached.
  out = nullptr;
  first->queryInterface(ds::Iid::DirectSoundBuffer8, &out);
  // The query result has a reference of its own, so the first one is dropped and carrier's is the
  // only one left to release.
  first->release();
  carrier = static_cast<ds::DirectSoundBuffer8*>(out);
  if (carrier) {
    properties.attach(carrier);
    zoomFx.attach(properties);
    eax.attach(properties);
  }
  return true;
}

// The effect sets go before the property list they were attached to, and the list before its
// buffer. Pointers are nulled, so a second call, such as the destructor's after an explicit
// release, does nothing to the device.
void SoundListener::release() {
  eax.detach();
  zoomFx.detach();
  properties.detach();
  if (carrier) carrier->release();
  carrier = nullptr;
  if (listener) listener->release();
  listener = nullptr;
  parameters = ListenerParameters{};
}

// Safe to call with this object's own parameters, as init() does: the copy is then onto itself.
bool SoundListener::setAll(const ListenerParameters& given) {
  parameters = given;
  if (!listener) return false;
  ds::Ds3DListener all;
  all.vPosition = {given.position[0], given.position[1], given.position[2]};
  all.vVelocity = {given.velocity[0], given.velocity[1], given.velocity[2]};
  all.vOrientFront = {given.front[0], given.front[1], given.front[2]};
  all.vOrientTop = {given.top[0], given.top[1], given.top[2]};
  all.flDistanceFactor = given.distanceFactor;
  all.flRolloffFactor = given.rolloffFactor;
  all.flDopplerFactor = given.dopplerFactor;
  return listener->setAllParameters(&all, ds::DS3D_DEFERRED) == ds::DS_OK;
}

bool SoundListener::getAll(ListenerParameters* out) {
  if (!out) return false;
  *out = parameters;
  return true;
}

// Null is refused before anything is stored, so the old position stays.
bool SoundListener::setPosition(const float* p) {
  if (!p) return false;
  std::copy(p, p + 3, parameters.position);
  return listener && listener->setPosition(p[0], p[1], p[2], ds::DS3D_DEFERRED) == ds::DS_OK;
}

bool SoundListener::getPosition(float* p) {
  if (!p) return false;
  std::copy(parameters.position, parameters.position + 3, p);
  return true;
}

bool SoundListener::setVelocity(const float* v) {
  if (!v) return false;
  std::copy(v, v + 3, parameters.velocity);
  return listener && listener->setVelocity(v[0], v[1], v[2], ds::DS3D_DEFERRED) == ds::DS_OK;
}

bool SoundListener::getVelocity(float* v) {
  if (!v) return false;
  std::copy(parameters.velocity, parameters.velocity + 3, v);
  return true;
}

// Both vectors are needed; if either is null, neither is stored.
bool SoundListener::setOrientation(const float* front, const float* top) {
  if (!front || !top) return false;
  std::copy(front, front + 3, parameters.front);
  std::copy(top, top + 3, parameters.top);
  return listener &&
         listener->setOrientation(front[0], front[1], front[2], top[0], top[1], top[2], ds::DS3D_DEFERRED) == ds::DS_OK;
}

bool SoundListener::getOrientation(float* front, float* top) {
  if (!front || !top) return false;
  std::copy(parameters.front, parameters.front + 3, front);
  std::copy(parameters.top, parameters.top + 3, top);
  return true;
}

bool SoundListener::setDistanceFactor(float factor) {
  parameters.distanceFactor = factor;
  return listener && listener->setDistanceFactor(factor, ds::DS3D_DEFERRED) == ds::DS_OK;
}

bool SoundListener::getDistanceFactor(float* factor) {
  if (factor) *factor = parameters.distanceFactor;
  return factor != nullptr;
}

bool SoundListener::setDopplerFactor(float factor) {
  parameters.dopplerFactor = factor;
  return listener && listener->setDopplerFactor(factor, ds::DS3D_DEFERRED) == ds::DS_OK;
}

bool SoundListener::getDopplerFactor(float* factor) {
  if (factor) *factor = parameters.dopplerFactor;
  return factor != nullptr;
}

bool SoundListener::setRolloffFactor(float factor) {
  parameters.rolloffFactor = factor;
  return listener && listener->setRolloffFactor(factor, ds::DS3D_DEFERRED) == ds::DS_OK;
}

bool SoundListener::getRolloffFactor(float* factor) {
  if (factor) *factor = parameters.rolloffFactor;
  return factor != nullptr;
}

// False without a listener as well as when DirectSound refuses.
bool SoundListener::commit() { return listener && listener->commitDeferredSettings() == ds::DS_OK; }

}  // namespace audio
