/*
 * Places a sound in space by wrapping an inner Sound2D, which owns the stream and the device
 * buffer. Setters store their value in info first and pass it on only when the 3D interface
 * exists, so acquireBuffer() can send everything set earlier in one block. Apart from an immediate
 * setPosition(), 3D changes are deferred: DirectSound applies them when the listener's deferred
 * settings are committed.
 */
#include "audio/sound_3d.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "core/text_helpers.h"

namespace audio {

namespace ds = platform::dsound;

Sound3DInfo::Sound3DInfo(const SoundInfo& from) {
  core::copyText(filename, 260, from.filename);
  std::copy(from.position, from.position + 3, position);
  stream = from.stream;
  loop = from.loop;
  music = from.music;
  infoMinDistance = from.minDistance;
  infoMaxDistance = from.maxDistance;
  restartIfPlayedAgain = from.restartIfPlayedAgain;
}

Sound3D::~Sound3D() { release(); }

bool Sound3D::setUp(const SoundInfo& description) { return setUp3D(Sound3DInfo(description)); }

bool Sound3D::setUp3D(const Sound3DInfo& description) {
  if (setUpFlag) return false;
  info = description;
  // The working distances and position start from the description and change through the setters,
  // while the described values stay as given.
  info.minDistance = info.infoMinDistance;
  info.maxDistance = info.infoMaxDistance;
  std::copy(info.position, info.position + 3, info.blockPosition);
  SoundInfo innerInfo;
  core::copyText(innerInfo.filename, 260, info.filename);
  innerInfo.stream = info.stream;
  innerInfo.loop = info.loop;
  innerInfo.volume = info.volume;
  innerInfo.pitch = info.pitch;
  inner.handle = -1;
  // Set before the inner sound can load, so that it creates a mono 3D buffer and leaves the
  // property sets to this object.
  inner.partOf3D = 1;
  // The result is not needed: a missing file shows up later, when acquireBuffer() fails.
  inner.setUp(innerInfo);
  setUpFlag = 1;
  return true;
}

// Needs a valid buffer3D. One call carries all 3D parameters, so the device never holds a partly
// updated set.
void Sound3D::applyBlock() {
  inner.setVolume(info.volume);
  inner.setPitch(info.pitch);
  inner.setCursor(info.cursor);
  ds::Ds3DBuffer block;
  block.vPosition = {info.blockPosition[0], info.blockPosition[1], info.blockPosition[2]};
  block.vVelocity = {info.velocity[0], info.velocity[1], info.velocity[2]};
  block.dwInsideConeAngle = info.insideConeAngle;
  block.dwOutsideConeAngle = info.outsideConeAngle;
  block.vConeOrientation = {info.coneOrientation[0], info.coneOrientation[1], info.coneOrientation[2]};
  block.lConeOutsideVolume = volumeToHundredthsOfDb(info.coneOutsideVolume);
  block.flMinDistance = info.minDistance;
  block.flMaxDistance = info.maxDistance;
  block.dwMode = info.mode;
  buffer3D->setAllParameters(&block, ds::DS3D_DEFERRED);
}

bool Sound3D::acquireBuffer() {
  lastUse = soundClockMs();
  if (!loaded) {
    if (!inner.acquireBuffer()) return false;
    void* out = nullptr;
    // Without the 3D interface the inner buffer is given back, so no half-loaded sound remains.
    if (inner.buffer->queryInterface(ds::Iid::DirectSound3DBuffer, &out) != ds::DS_OK || !out) {
      inner.unload();
      return false;
    }
    buffer3D = static_cast<ds::DirectSound3DBuffer*>(out);
    // The list must come first, since both effect wrappers query through it. Their failures are
    // ignored and the sound plays without those effects.
    properties.attach(inner.buffer);
    eax.attach(properties);
    zoomFx.attach(properties);
    applyBlock();
    // Set before the pending play, because play() on an unloaded sound would call this method
    // again.
    loaded = 1;
  }
  if (playRequested) {
    playRequested = 0;
    play();
  }
  return true;
}

bool Sound3D::play() {
  lastUse = soundClockMs();
  if (!loaded) {
    // Kept if loading fails, so the next successful acquireBuffer() starts the sound.
    playRequested = 1;
    return acquireBuffer();
  }
  return inner.play();
}

bool Sound3D::pause() { return inner.pause(); }

bool Sound3D::stop() {
  playRequested = 0;
  info.cursor = 0;
  return inner.stop();
}

// A play still waiting for its buffer counts as playing.
bool Sound3D::isPlaying() { return playRequested || inner.isPlaying(); }

bool Sound3D::setVolume(float volume) {
  info.volume = std::clamp(volume, 0.0f, 1.0f);
  // The inner sound multiplies in the master volume.
  return inner.setVolume(info.volume);
}

bool Sound3D::getVolume(float* volume) {
  if (volume) *volume = info.volume;
  return true;
}

bool Sound3D::setPitch(float ratio) {
  info.pitch = ratio;
  return inner.setPitch(ratio);
}

bool Sound3D::setPosition(const float* position, bool immediate) {
  if (!position) return false;
  std::copy(position, position + 3, info.blockPosition);
  // Before loading, storing the position is enough and counts as success; applyBlock() sends it
  // later.
  if (!buffer3D) return true;
  return buffer3D->setPosition(position[0], position[1], position[2],
                               immediate ? ds::DS3D_IMMEDIATE : ds::DS3D_DEFERRED) == ds::DS_OK;
}

bool Sound3D::getPosition(float* position) {
  if (!position) return false;
  std::copy(info.blockPosition, info.blockPosition + 3, position);
  return true;
}

bool Sound3D::setMaxDistance(float distance) {
  info.maxDistance = distance;
  return !buffer3D || buffer3D->setMaxDistance(distance, ds::DS3D_DEFERRED) == ds::DS_OK;
}

bool Sound3D::getMaxDistance(float* distance) {
  if (distance) *distance = info.maxDistance;
  return true;
}

bool Sound3D::setMinDistance(float distance) {
  info.minDistance = distance;
  return !buffer3D || buffer3D->setMinDistance(distance, ds::DS3D_DEFERRED) == ds::DS_OK;
}

bool Sound3D::getMinDistance(float* distance) {
  if (distance) *distance = info.minDistance;
  return true;
}

bool Sound3D::setVelocity(const float* velocity) {
  if (!velocity) return false;
  std::copy(velocity, velocity + 3, info.velocity);
  return !buffer3D || buffer3D->setVelocity(velocity[0], velocity[1], velocity[2], ds::DS3D_DEFERRED) == ds::DS_OK;
}

bool Sound3D::setConeAngles(uint32_t inside, uint32_t outside) {
  info.insideConeAngle = inside;
  info.outsideConeAngle = outside;
  return !buffer3D || buffer3D->setConeAngles(inside, outside, ds::DS3D_DEFERRED) == ds::DS_OK;
}

bool Sound3D::setConeOrientation(const float* orientation) {
  if (!orientation) return false;
  std::copy(orientation, orientation + 3, info.coneOrientation);
  return !buffer3D ||
         buffer3D->setConeOrientation(orientation[0], orientation[1], orientation[2], ds::DS3D_DEFERRED) == ds::DS_OK;
}

bool Sound3D::setConeOutsideVolume(float volume) {
  info.coneOutsideVolume = std::clamp(volume, 0.0f, 1.0f);
  return !buffer3D ||
         buffer3D->setConeOutsideVolume(volumeToHundredthsOfDb(info.coneOutsideVolume), ds::DS3D_DEFERRED) == ds::DS_OK;
}

bool Sound3D::setMode(uint32_t mode) {
  info.mode = mode;
  return !buffer3D || buffer3D->setMode(mode, ds::DS3D_DEFERRED) == ds::DS_OK;
}

// Order matters: the effect wrappers read their records back through the property list, so they
// detach before it lets go of its interface, and the inner buffer goes last. Each step tolerates a
// sound that never loaded. Calling stop() also cancels a pending play and resets the stored
// cursor.
void Sound3D::unload() {
  stop();
  zoomFx.detach();
  eax.detach();
  properties.detach();
  if (buffer3D) buffer3D->release();
  buffer3D = nullptr;
  inner.unload();
  loaded = 0;
}

void Sound3D::release() {
  unload();
  // Closes the stream too, which unload() leaves open if the sound never loaded.
  inner.release();
  setUpFlag = 0;
  playRequested = 0;
  info = Sound3DInfo{};
}

}  // namespace audio
