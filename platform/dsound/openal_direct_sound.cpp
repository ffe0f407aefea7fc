/*
 * Plays DirectSound-style buffers through OpenAL Soft. The creation function opens a device and
 * context and returns a reference-counted device object, which makes the buffers. A secondary
 * buffer owns one OpenAL source and one OpenAL buffer; it keeps the caller's bytes in memory and
 * converts them to 16-bit samples on unlock. Volume, frequency and 3D settings become source
 * properties, while pan is worked into the samples. 3D and listener settings go to a pending
 * record first and reach OpenAL at once or at the commit. Buffers hold a reference on their
 * device, so the context outlives them.
 */
#include "platform/dsound/openal_direct_sound.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx-presets.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/system/builtin_exports.h"

namespace platform::dsound {

namespace {

// Read when a device is created; a later change leaves existing devices as they are.
bool gUseLoopback = false;

// Converts hundredths of a decibel to a linear factor, 10^(v/2000): -600 gives about 0.501 and
// -2000 gives 0.1. Values above 0 count as 0, so the result never amplifies, and the minimum
// becomes exact silence instead of 0.00001.
float gainOf(int32_t hundredthsOfDb) {
  if (hundredthsOfDb <= DSBVOLUME_MIN) return 0.0f;
  return std::pow(10.0f, static_cast<float>(std::min(hundredthsOfDb, 0)) / 2000.0f);
}

// DirectSound is left-handed, OpenAL right-handed.
void toAl(const Vector3& v, float out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  // Mirroring one axis changes the handedness: (1, 2, 3) becomes (1, 2, -3).
  out[2] = -v.z;
}

float distanceBetween(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

class AlDevice;
class AlBuffer;

// Lives inside AlDevice as a member, so it has no count of its own; references are forwarded to
// the device and keep that alive. Setters write to pending, and applied holds what OpenAL was last
// given.
class AlListener final : public DirectSound3DListener {
 public:
  explicit AlListener(AlDevice* device) : device_(device) {}
  uint32_t addRef() override;
  uint32_t release() override;
  // Returns the pending values, so a deferred setting can be read back before it is committed.
  HResult getAllParameters(Ds3DListener* out) override {
    if (!out) return DSERR_INVALIDPARAM;
    *out = pending;
    return DS_OK;
  }
  HResult setAllParameters(const Ds3DListener* params, uint32_t apply) override {
    if (!params) return DSERR_INVALIDPARAM;
    pending = *params;
    return changed(apply);
  }
  HResult setPosition(float x, float y, float z, uint32_t apply) override {
    pending.vPosition = {x, y, z};
    return changed(apply);
  }
  HResult setVelocity(float x, float y, float z, uint32_t apply) override {
    pending.vVelocity = {x, y, z};
    return changed(apply);
  }
  HResult setOrientation(float fx, float fy, float fz, float tx, float ty, float tz, uint32_t apply) override {
    pending.vOrientFront = {fx, fy, fz};
    pending.vOrientTop = {tx, ty, tz};
    return changed(apply);
  }
  HResult setDistanceFactor(float factor, uint32_t apply) override {
    pending.flDistanceFactor = factor;
    return changed(apply);
  }
  HResult setRolloffFactor(float factor, uint32_t apply) override {
    pending.flRolloffFactor = factor;
    return changed(apply);
  }
  HResult setDopplerFactor(float factor, uint32_t apply) override {
    pending.flDopplerFactor = factor;
    return changed(apply);
  }
  HResult commitDeferredSettings() override;

  Ds3DListener pending;
  Ds3DListener applied;

 private:
  HResult changed(uint32_t apply);
  AlDevice* device_;
};

// Owns the ALC device and context and, where available, the reverb slot and effect. It starts with
// one reference for its creator and gains one for each live buffer and each listener reference.
// The last release deletes it, hence the private destructor.
class AlDevice final : public DirectSound8 {
 public:
  AlDevice(ALCdevice* device, ALCcontext* context, bool loopback)
      : listener(this), device_(device), context_(context), loopback_(loopback) {}

  uint32_t addRef() override { return ++refs_; }
  uint32_t release() override {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HResult createSoundBuffer(const DsBufferDesc* desc, DirectSoundBuffer8** out, void* outer) override;
  HResult getCaps(DsCaps* caps) override {
    if (!caps || caps->dwSize != 96) return DSERR_INVALIDPARAM;
    *caps = DsCaps{};
    // The count in use is limited before the subtraction, so the unsigned result cannot wrap below
    // zero.
    const uint32_t free = kMaxSoundSources - std::min<uint32_t>(sourcesInUse, kMaxSoundSources);
    caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
    caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
    caps->dwPrimaryBuffers = 1;
    caps->dwMaxHwMixingAllBuffers = kMaxSoundSources;
    caps->dwFreeHwMixingAllBuffers = free;
    caps->dwMaxHw3DAllBuffers = kMaxSoundSources;
    caps->dwFreeHw3DAllBuffers = free;
    return DS_OK;
  }
  HResult setCooperativeLevel(WindowHandle, uint32_t level) override {
    return level == DSSCL_NORMAL || level == DSSCL_PRIORITY || level == 3 ? DS_OK : DSERR_INVALIDPARAM;
  }

  // OpenAL calls carry no device argument and act on the current context; this selects the one
  // belonging to this device.
  void makeCurrent() { alcMakeContextCurrent(context_); }
  bool isLoopback() const { return loopback_; }
  ALCdevice* alcDevice() const { return device_; }
  // Listener and every 3D buffer's deferred settings in one update.
  void commit();
  void applyListener();

  // The listener's reverb: one auxiliary slot with an EAX reverb effect
  // that every 3D source sends to; none without ALC_EXT_EFX.
  void initEfx();
  void applyReverb();
  bool efx = false;
  ALuint slot = 0;
  ALuint effect = 0;
  EaxListenerRecord reverb;

  // Secondary buffers that have OpenAL names. create raises it and the buffer's destructor lowers
  // it, in step with the list below.
  uint32_t sourcesInUse = 0;
  // Holds no references: a buffer adds itself in create and removes itself in its destructor.
  std::vector<AlBuffer*> buffers;
  AlListener listener;

 private:
  ~AlDevice() override;
  ALCdevice* device_;
  ALCcontext* context_;
  bool loopback_;
  uint32_t refs_ = 1;
};

// A device enters this list when its creation succeeds and leaves it in its destructor, so the
// entries are live devices, newest last.
std::vector<AlDevice*>& loopbackDevices() {
  static std::vector<AlDevice*> devices;
  return devices;
}

class Al3DBuffer;

// A primary buffer has no OpenAL objects, only a remembered format, volume and play state, so
// methods branch on primary_ before they touch source_. A secondary buffer keeps the caller's
// bytes in data_ and a converted copy in OpenAL.
class AlBuffer final : public DirectSoundBuffer8 {
 public:
  // Keeps the device alive for the buffer's lifetime. A secondary description must already have
  // passed createSoundBuffer's checks, because lpwfxFormat is dereferenced here. 8-bit PCM is
  // unsigned, so its silence is 128 and not 0.
  AlBuffer(AlDevice* device, const DsBufferDesc& desc, bool primary) : device_(device), primary_(primary) {
    device_->addRef();
    flags_ = desc.dwFlags;
    if (!primary) {
      format_ = *desc.lpwfxFormat;
      format_.cbSize = 0;
      data_.assign(desc.dwBufferBytes, format_.wBitsPerSample == 8 ? 128 : 0);
    }
  }

  // Makes the OpenAL side of a secondary buffer. After false the caller must release the object.
  // The destructor frees OpenAL names only when source_ is non-zero, which is why the second
  // failure below clears it.
  bool create() {
    if (primary_) return true;
    device_->makeCurrent();
    // Drops an error left by earlier calls, which the checks below would otherwise take for their
    // own.
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) return false;
    alGenBuffers(1, &buffer_);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteSources(1, &source_);
      source_ = 0;
      return false;
    }
    // Counted only once both names exist, to match the destructor, which lowers the count only for
    // a buffer with a source.
    ++device_->sourcesInUse;
    device_->buffers.push_back(this);
    // Silence until the first unlock fills it.
    const std::vector<int16_t> samples(static_cast<size_t>(frames()) * (is3D() ? 1 : 2), 0);
    // This fixes the storage's format and size and has to come before the source takes the buffer,
    // since OpenAL refuses to redefine a buffer that is attached. Later writes replace samples
    // inside this storage.
    alBufferData(buffer_, is3D() ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(int16_t)), static_cast<ALsizei>(format_.nSamplesPerSec));
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
    if (is3D()) {
      alSourcei(source_, AL_SOURCE_RELATIVE, AL_FALSE);
      if (device_->efx)
        alSource3i(source_, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(device_->slot), 0, AL_FILTER_NULL);
      apply3D();
    } else {
      // Mixed as DirectSound mixes 2D buffers: channels straight to the outputs.
      alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
      // Fixed at the listener and without rolloff, the source keeps its level wherever the
      // listener goes.
      alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
      alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
      alSourcei(source_, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
    applyGain();
    return alGetError() == AL_NO_ERROR;
  }

  uint32_t addRef() override { return ++refs_; }
  uint32_t release() override {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HResult queryInterface(Iid iid, void** out) override;
  HResult getCaps(DsBCaps* caps) override {
    if (!caps || caps->dwSize != 20) return DSERR_INVALIDPARAM;
    // A secondary buffer not requested in hardware is reported as software, so the caller gets a
    // definite location.
    caps->dwFlags = primary_ ? flags_ : (flags_ | ((flags_ & DSBCAPS_LOCHARDWARE) ? 0 : DSBCAPS_LOCSOFTWARE));
    caps->dwBufferBytes = primary_ ? 4096 : static_cast<uint32_t>(data_.size());
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
  }
  // OpenAL counts sample frames and DirectSound counts bytes of the caller's format, so the offset
  // is multiplied by nBlockAlign: frame 100 of 16-bit stereo is byte 400. A source that ran to its
  // end reports 0, and one in its initial state reports the position waiting in pendingOffset_.
  HResult getCurrentPosition(uint32_t* play, uint32_t* write) override {
    uint32_t at = 0;
    if (!primary_) {
      device_->makeCurrent();
      ALint state = AL_INITIAL;
      alGetSourcei(source_, AL_SOURCE_STATE, &state);
      if (state == AL_PLAYING || state == AL_PAUSED) {
        ALint sample = 0;
        alGetSourcei(source_, AL_SAMPLE_OFFSET, &sample);
        at = static_cast<uint32_t>(sample) * format_.nBlockAlign;
      } else if (state == AL_INITIAL) {
        at = pendingOffset_;
      }
      if (!data_.empty()) at %= static_cast<uint32_t>(data_.size());
    }
    if (play) *play = at;
    // The lead is about 10 ms, rounded down to whole frames: 22050 Hz 16-bit mono has 44100 bytes
    // a second, so 441 becomes 440. The cursor wraps at the end of the buffer.
    if (write) {
      // The mixer reads a little ahead of the play cursor.
      const uint32_t ahead = format_.nAvgBytesPerSec / 100 / std::max<uint32_t>(format_.nBlockAlign, 1) *
                             std::max<uint32_t>(format_.nBlockAlign, 1);
      *write = data_.empty() ? 0 : (at + ahead) % static_cast<uint32_t>(data_.size());
    }
    return DS_OK;
  }
  HResult getFormat(WaveFormatEx* format) override {
    if (!format) return DSERR_INVALIDPARAM;
    *format = format_;
    return DS_OK;
  }
  // Only a playing source counts. A paused one, which is how stop leaves it, reports 0.
  HResult getStatus(uint32_t* status) override {
    if (!status) return DSERR_INVALIDPARAM;
    *status = 0;
    if (primary_) {
      if (primaryPlaying_) *status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
      return DS_OK;
    }
    device_->makeCurrent();
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) *status = DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
  }
  // Gives pointers straight into data_, in two parts where the range passes the end: 300 bytes
  // from 900 in a 1000-byte buffer are 100 bytes at 900 and 200 at 0. Without a wrap the second
  // part is null with length 0. OpenAL gets the new bytes only at unlock.
  HResult lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2,
               uint32_t flags) override {
    if (primary_ || !part1 || !bytes1) return DSERR_INVALIDCALL;
    const uint32_t size = static_cast<uint32_t>(data_.size());
    // The flags override the offset and length passed in, so they are resolved before the range
    // check.
    if (flags & DSBLOCK_FROMWRITECURSOR) getCurrentPosition(nullptr, &offset);
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (offset >= size || bytes > size || bytes == 0) return DSERR_INVALIDPARAM;
    const uint32_t first = std::min(bytes, size - offset);
    *part1 = data_.data() + offset;
    *bytes1 = first;
    if (part2) *part2 = bytes > first ? data_.data() : nullptr;
    if (bytes2) *bytes2 = bytes - first;
    return DS_OK;
  }
  // The pointers must be those lock returned, because subtracting the start of data_ turns them
  // into offsets. Only the lengths given here are uploaded, so a caller that wrote less may pass
  // less.
  HResult unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) override {
    if (primary_) return DSERR_INVALIDCALL;
    if (part1 && bytes1) upload(static_cast<uint8_t*>(part1) - data_.data(), bytes1);
    if (part2 && bytes2) upload(static_cast<uint8_t*>(part2) - data_.data(), bytes2);
    return DS_OK;
  }
  // On a source that is already playing this only updates looping. A paused source resumes where
  // it stood; a new or finished one starts at pendingOffset_.
  HResult play(uint32_t, uint32_t, uint32_t flags) override {
    if (primary_) {
      primaryPlaying_ = true;
      return DS_OK;
    }
    device_->makeCurrent();
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    alSourcei(source_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
      const bool fresh = state != AL_PAUSED;
      alSourcePlay(source_);
      // A resumed source keeps its own offset, so the waiting position is used only for a fresh
      // start, converted here from bytes to frames.
      if (fresh && pendingOffset_)
        alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(pendingOffset_ / format_.nBlockAlign));
      pendingOffset_ = 0;
    }
    return DS_OK;
  }
  // Pauses instead of stopping, because DirectSound keeps the play cursor on a stop and
  // alSourceStop would discard it. The next play then resumes from there.
  HResult stop() override {
    if (primary_) {
      primaryPlaying_ = false;
      return DS_OK;
    }
    device_->makeCurrent();
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) alSourcePause(source_);
    return DS_OK;
  }
  // Rounds down to a whole frame: byte 7 with 4-byte frames becomes 4. Rewinding a finished source
  // returns it to AL_INITIAL, the state in which getCurrentPosition reports the waiting offset.
  HResult setCurrentPosition(uint32_t offset) override {
    if (primary_) return DSERR_INVALIDCALL;
    if (offset >= data_.size()) return DSERR_INVALIDPARAM;
    device_->makeCurrent();
    const uint32_t align = std::max<uint32_t>(format_.nBlockAlign, 1);
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_PAUSED) {
      alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(offset / align));
    } else {
      // A stopped source starts over from its beginning; the position waits for the next play.
      if (state == AL_STOPPED) alSourceRewind(source_);
      pendingOffset_ = offset / align * align;
    }
    return DS_OK;
  }
  // Accepted for the primary buffer only, where the format is kept for getFormat and OpenAL's
  // output is left alone.
  HResult setFormat(const WaveFormatEx* format) override {
    if (!format) return DSERR_INVALIDPARAM;
    if (!primary_) return DSERR_INVALIDCALL;
    format_ = *format;
    return DS_OK;
  }
  HResult setVolume(int32_t volume) override {
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    volume_ = volume;
    if (!primary_) applyGain();
    return DS_OK;
  }
  HResult getVolume(int32_t* volume) override {
    if (!volume) return DSERR_INVALIDPARAM;
    *volume = volume_;
    return DS_OK;
  }
  // The pan is part of the uploaded stereo samples, so a change converts the whole buffer again,
  // and an unchanged value returns early to spare that work. 3D buffers are mono in OpenAL and
  // have no channels to weigh against each other.
  HResult setPan(int32_t pan) override {
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    if (primary_ || is3D() || !(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan == pan_) return DS_OK;
    pan_ = pan;
    upload(0, static_cast<uint32_t>(data_.size()));
    return DS_OK;
  }
  // OpenAL takes a pitch relative to the data's own rate: 44100 on a 22050 Hz buffer is 2.0. Zero
  // restores pitch 1, and getFrequency then reports nSamplesPerSec.
  HResult setFrequency(uint32_t hz) override {
    if (primary_) return DSERR_CONTROLUNAVAIL;
    if (hz != 0 && (hz < DSBFREQUENCY_MIN || hz > DSBFREQUENCY_MAX)) return DSERR_INVALIDPARAM;
    frequency_ = hz;
    device_->makeCurrent();
    const float rate = static_cast<float>(format_.nSamplesPerSec);
    alSourcef(source_, AL_PITCH, hz == 0 || rate <= 0.0f ? 1.0f : static_cast<float>(hz) / rate);
    return DS_OK;
  }
  HResult getFrequency(uint32_t* hz) override {
    if (!hz) return DSERR_INVALIDPARAM;
    *hz = frequency_ ? frequency_ : format_.nSamplesPerSec;
    return DS_OK;
  }

  bool is3D() const { return (flags_ & DSBCAPS_CTRL3D) != 0; }
  AlDevice* device() const { return device_; }
  // Whole frames only: 10 bytes with 4-byte frames count as 2. The lower limit of 1 prevents a
  // division by zero.
  uint32_t frames() const { return static_cast<uint32_t>(data_.size()) / std::max<uint32_t>(format_.nBlockAlign, 1); }

  // The 3D parameters: those set (pending) and those in effect.
  Ds3DBuffer pending3D;
  Ds3DBuffer applied3D;

  // Copies all of pending3D, so settings deferred earlier take effect together with the current
  // one.
  void apply3D() {
    applied3D = pending3D;
    float v[3];
    toAl(applied3D.vPosition, v);
    const bool relative = applied3D.dwMode != DS3DMODE_NORMAL;
    // A disabled 3D buffer becomes a source placed exactly on the listener's head, which has
    // neither direction nor distance.
    if (applied3D.dwMode == DS3DMODE_DISABLE) v[0] = v[1] = v[2] = 0.0f;
    alSourcei(source_, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
    alSourcefv(source_, AL_POSITION, v);
    toAl(applied3D.vVelocity, v);
    alSourcefv(source_, AL_VELOCITY, v);
    toAl(applied3D.vConeOrientation, v);
    alSourcefv(source_, AL_DIRECTION, v);
    alSourcef(source_, AL_CONE_INNER_ANGLE, static_cast<float>(applied3D.dwInsideConeAngle));
    alSourcef(source_, AL_CONE_OUTER_ANGLE, static_cast<float>(applied3D.dwOutsideConeAngle));
    alSourcef(source_, AL_CONE_OUTER_GAIN, gainOf(applied3D.lConeOutsideVolume));
    alSourcef(source_, AL_REFERENCE_DISTANCE, applied3D.flMinDistance);
    alSourcef(source_, AL_MAX_DISTANCE, applied3D.flMaxDistance);
    // DirectSound keeps one rolloff on the listener and OpenAL one on each source, so the
    // listener's applied value is written to the source here.
    alSourcef(source_, AL_ROLLOFF_FACTOR, device_->listener.applied.flRolloffFactor);
    applyGain();
  }

  // The clamped distance model stops attenuating at the maximum distance but leaves the sound
  // audible, so the mute is done through the gain. With a maximum of 100, distance 120 is silent
  // while exactly 100 still plays. A head-relative position is measured from the origin, because
  // it already is an offset from the listener.
  void applyGain() {
    float gain = gainOf(volume_);
    if (is3D() && (flags_ & DSBCAPS_MUTE3DATMAXDISTANCE) && applied3D.dwMode != DS3DMODE_DISABLE) {
      const Vector3 from = applied3D.dwMode == DS3DMODE_HEADRELATIVE ? Vector3{} : device_->listener.applied.vPosition;
      if (distanceBetween(applied3D.vPosition, from) > applied3D.flMaxDistance) gain = 0.0f;
    }
    alSourcef(source_, AL_GAIN, gain);
  }

  bool deferred3D = false;

 private:
  // The source is stopped and gives up its buffer before the deletes, since OpenAL does not delete
  // a buffer in use. Leaving the device's list keeps applyListener from following a dead pointer.
  ~AlBuffer() override {
    if (!primary_ && source_) {
      device_->makeCurrent();
      alSourceStop(source_);
      alSourcei(source_, AL_BUFFER, 0);
      alDeleteSources(1, &source_);
      alDeleteBuffers(1, &buffer_);
      --device_->sourcesInUse;
      auto& list = device_->buffers;
      list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    // Must stay last: it may destroy the device and its context, which the calls above still need.
    device_->release();
  }

  // The buffer's frames [first, last) as the samples OpenAL holds: 16-bit,
  // stereo for 2D buffers (with the pan as channel gains), mono for 3D.
  void convert(uint32_t first, uint32_t last, std::vector<int16_t>& out) const {
    const uint32_t channels = format_.nChannels;
    const uint32_t outChannels = is3D() ? 1 : 2;
    out.resize(static_cast<size_t>(last - first) * outChannels);
    // Channel gains in 1/32768; the pan lowers the far side.
    int32_t left = 32768, right = 32768;
    // Panning to the left lowers only the right channel: -600 gives lround(0.501187 * 32768) =
    // 16423. A pan of 10000 makes the left gain 0.
    if (pan_ < 0) right = static_cast<int32_t>(std::lround(gainOf(pan_) * 32768.0f));
    if (pan_ > 0) left = static_cast<int32_t>(std::lround(gainOf(-pan_) * 32768.0f));
    // At full gain on both sides samples are copied unchanged. Otherwise they are scaled in fixed
    // point, with 16384 added to round: 1000 at gain 16423 is (16423000 + 16384) >> 15 = 501. The
    // largest product, 32768 * 32768, still fits in 32 bits.
    const bool unity = left == 32768 && right == 32768;
    const bool eight = format_.wBitsPerSample == 8;
    const uint8_t* at = data_.data() + static_cast<size_t>(first) * format_.nBlockAlign;
    int16_t* o = out.data();
    for (uint32_t f = first; f < last; ++f, at += format_.nBlockAlign) {
      int32_t s0, s1;
      if (eight) {
        // Moves unsigned 8-bit samples to the signed 16-bit range: 0 becomes -32768, 128 becomes 0
        // and 255 becomes 32512. Mono input supplies both channels.
        s0 = (static_cast<int32_t>(at[0]) - 128) * 256;
        s1 = channels > 1 ? (static_cast<int32_t>(at[1]) - 128) * 256 : s0;
      } else {
        s0 = static_cast<int16_t>(at[0] | (at[1] << 8));
        s1 = channels > 1 ? static_cast<int16_t>(at[2] | (at[3] << 8)) : s0;
      }
      if (outChannels == 1) {
        *o++ = static_cast<int16_t>(s0);
      } else if (unity) {
        *o++ = static_cast<int16_t>(s0);
        *o++ = static_cast<int16_t>(s1);
      } else {
        *o++ = static_cast<int16_t>((s0 * left + 16384) >> 15);
        *o++ = static_cast<int16_t>((s1 * right + 16384) >> 15);
      }
    }
  }

  // Converts again each whole frame that the byte range touches. Offset 5 and 4 bytes with 4-byte
  // frames cover bytes 5 to 8, so first is 1 and last is 3, meaning frames 1 and 2. An incomplete
  // frame at the buffer's end is left out through frames().
  void upload(size_t offset, uint32_t bytes) {
    const uint32_t align = std::max<uint32_t>(format_.nBlockAlign, 1);
    const uint32_t first = static_cast<uint32_t>(offset) / align;
    const uint32_t last = std::min(frames(), static_cast<uint32_t>((offset + bytes + align - 1) / align));
    if (last <= first) return;
    std::vector<int16_t> samples;
    convert(first, last, samples);
    const uint32_t outFrameBytes = is3D() ? 2 : 4;
    device_->makeCurrent();
    // Replaces samples in place, which is allowed while a source uses the buffer. The offset
    // counts converted bytes, so frame 10 is at 40 for stereo and 20 for mono, whatever the
    // caller's format.
    alBufferSubDataSOFT(buffer_, is3D() ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.data(),
                        static_cast<ALsizei>(first * outFrameBytes),
                        static_cast<ALsizei>(samples.size() * sizeof(int16_t)));
  }

  AlDevice* device_;
  bool primary_;
  uint32_t flags_ = 0;
  WaveFormatEx format_;
  std::vector<uint8_t> data_;
  ALuint source_ = 0;
  ALuint buffer_ = 0;
  int32_t volume_ = 0;
  int32_t pan_ = 0;
  uint32_t frequency_ = 0;
  // Byte position for the next fresh start, held on a frame boundary and set back to 0 once play
  // has used it.
  uint32_t pendingOffset_ = 0;
  bool looping_ = false;
  bool primaryPlaying_ = false;
  uint32_t refs_ = 1;
};

// Each queryInterface call makes a new one of these with its own count and a reference on the
// buffer. The settings themselves live in the buffer, so two such objects on one buffer see the
// same values.
class Al3DBuffer final : public DirectSound3DBuffer {
 public:
  explicit Al3DBuffer(AlBuffer* buffer) : buffer_(buffer) { buffer_->addRef(); }
  uint32_t addRef() override { return ++refs_; }
  uint32_t release() override {
    const uint32_t left = --refs_;
    if (left == 0) {
      // Comes before the delete, as buffer_ is a member of the object being destroyed.
      buffer_->release();
      delete this;
    }
    return left;
  }
  HResult getAllParameters(Ds3DBuffer* out) override {
    if (!out) return DSERR_INVALIDPARAM;
    *out = buffer_->pending3D;
    return DS_OK;
  }
  HResult setAllParameters(const Ds3DBuffer* params, uint32_t apply) override {
    if (!params || params->dwSize != 64) return DSERR_INVALIDPARAM;
    buffer_->pending3D = *params;
    return changed(apply);
  }
  HResult setPosition(float x, float y, float z, uint32_t apply) override {
    buffer_->pending3D.vPosition = {x, y, z};
    return changed(apply);
  }
  HResult setVelocity(float x, float y, float z, uint32_t apply) override {
    buffer_->pending3D.vVelocity = {x, y, z};
    return changed(apply);
  }
  HResult setMinDistance(float distance, uint32_t apply) override {
    buffer_->pending3D.flMinDistance = distance;
    return changed(apply);
  }
  HResult setMaxDistance(float distance, uint32_t apply) override {
    buffer_->pending3D.flMaxDistance = distance;
    return changed(apply);
  }
  HResult setConeAngles(uint32_t inside, uint32_t outside, uint32_t apply) override {
    buffer_->pending3D.dwInsideConeAngle = inside;
    buffer_->pending3D.dwOutsideConeAngle = outside;
    return changed(apply);
  }
  HResult setConeOrientation(float x, float y, float z, uint32_t apply) override {
    buffer_->pending3D.vConeOrientation = {x, y, z};
    return changed(apply);
  }
  HResult setConeOutsideVolume(int32_t volume, uint32_t apply) override {
    buffer_->pending3D.lConeOutsideVolume = volume;
    return changed(apply);
  }
  HResult setMode(uint32_t mode, uint32_t apply) override {
    if (mode > DS3DMODE_DISABLE) return DSERR_INVALIDPARAM;
    buffer_->pending3D.dwMode = mode;
    return changed(apply);
  }

 private:
  // An immediate change reaches OpenAL now. A deferred one waits in pending3D until a later apply
  // or the listener's commit copies the record.
  HResult changed(uint32_t apply) {
    if (apply == DS3D_IMMEDIATE) {
      buffer_->apply3D();
      buffer_->deferred3D = false;
    } else {
      buffer_->deferred3D = true;
    }
    return DS_OK;
  }
  AlBuffer* buffer_;
  uint32_t refs_ = 1;
};

uint32_t AlListener::addRef() { return device_->addRef(); }
uint32_t AlListener::release() { return device_->release(); }

// A deferred value simply stays in pending. An immediate change copies the whole record, so
// earlier deferred listener settings take effect with it.
HResult AlListener::changed(uint32_t apply) {
  if (apply == DS3D_IMMEDIATE) {
    device_->makeCurrent();
    device_->applyListener();
  }
  return DS_OK;
}

HResult AlListener::commitDeferredSettings() {
  device_->commit();
  return DS_OK;
}

// Expects the device's context to be current. The applied record is filled before the buffer loop
// because apply3D and applyGain read its rolloff and position. Moving only the listener can carry
// a buffer across its mute distance, so the 3D buffers are refreshed as well.
void AlDevice::applyListener() {
  listener.applied = listener.pending;
  const Ds3DListener& l = listener.applied;
  float v[3];
  toAl(l.vPosition, v);
  alListenerfv(AL_POSITION, v);
  toAl(l.vVelocity, v);
  alListenerfv(AL_VELOCITY, v);
  // OpenAL takes both direction vectors in one array, front first and then top.
  float orientation[6];
  toAl(l.vOrientFront, orientation);
  toAl(l.vOrientTop, orientation + 3);
  alListenerfv(AL_ORIENTATION, orientation);
  alDopplerFactor(l.flDopplerFactor);
  for (AlBuffer* b : buffers) {
    if (b->is3D()) b->apply3D();
  }
}

void AlDevice::commit() {
  makeCurrent();
  // One update: the mixer never hears half of a frame's moves.
  alDeferUpdatesSOFT();
  applyListener();
  for (AlBuffer* b : buffers) b->deferred3D = false;
  alProcessUpdatesSOFT();
  alGetError();
}

// The listener set writes the device's reverb; the buffer set keeps its
// record (sources already send to the reverb); ZoomFX is unsupported.
class AlPropertySet final : public KsPropertySet {
 public:
  explicit AlPropertySet(AlBuffer* buffer) : buffer_(buffer) { buffer_->addRef(); }
  uint32_t addRef() override { return ++refs_; }
  uint32_t release() override {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HResult querySupport(PropertySet set, uint32_t id, uint32_t* support) override;
  HResult get(PropertySet set, uint32_t id, void*, uint32_t, void* data, uint32_t length, uint32_t* returned) override;
  HResult set(PropertySet set, uint32_t id, const void*, uint32_t, const void* data, uint32_t length) override;

 private:
  ~AlPropertySet() override { buffer_->release(); }
  bool supports(PropertySet set, uint32_t id) const;
  AlBuffer* buffer_;
  // 13 fields of 4 bytes, reached by ids 2 to 14, or as a whole by id 1.
  uint8_t bufferRecord_[52] = {};
  uint32_t refs_ = 1;
};

// The pointer handed out carries a reference: addRef takes it for the buffer and the listener, and
// the newly made objects start with a count of 1. The listener comes only from a primary buffer
// with CTRL3D, the 3D buffer settings only from a secondary one with it. Clearing out first leaves
// null behind each refusal.
HResult AlBuffer::queryInterface(Iid iid, void** out) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  switch (iid) {
    case Iid::DirectSoundBuffer8:
      if (primary_) return E_NOINTERFACE;
      addRef();
      *out = static_cast<DirectSoundBuffer8*>(this);
      return DS_OK;
    case Iid::DirectSound3DBuffer:
      if (primary_ || !is3D()) return E_NOINTERFACE;
      *out = static_cast<DirectSound3DBuffer*>(new Al3DBuffer(this));
      return DS_OK;
    case Iid::DirectSound3DListener:
      if (!primary_ || !is3D()) return E_NOINTERFACE;
      device_->listener.addRef();
      *out = static_cast<DirectSound3DListener*>(&device_->listener);
      return DS_OK;
    case Iid::KsPropertySet:
      if (primary_) return E_NOINTERFACE;
      *out = static_cast<KsPropertySet*>(new AlPropertySet(this));
      return DS_OK;
  }
  return E_NOINTERFACE;
}

// Reverb is optional. On a failure the names made so far are deleted and efx stays false, so sound
// continues without it. This has to run before buffers are made, because create connects a source
// to the slot only when efx is set.
void AlDevice::initEfx() {
  if (!alcIsExtensionPresent(device_, "ALC_EXT_EFX")) return;
  alGetError();
  alGenAuxiliaryEffectSlots(1, &slot);
  if (alGetError() != AL_NO_ERROR) return;
  alGenEffects(1, &effect);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteAuxiliaryEffectSlots(1, &slot);
    slot = 0;
    return;
  }
  alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteEffects(1, &effect);
    alDeleteAuxiliaryEffectSlots(1, &slot);
    effect = slot = 0;
    return;
  }
  // Set before the call below, which returns at once while it is false.
  efx = true;
  applyReverb();
}

// Starts from the preset for the record's environment, adjusts it by the record's size, lReverb
// and lRoom, and loads the result. The clamps matter because OpenAL rejects a value outside its
// range and keeps the previous one.
void AlDevice::applyReverb() {
  if (!efx) return;
  // The environments in their usual order.
  static const EFXEAXREVERBPROPERTIES kPresets[] = {
      EFX_REVERB_PRESET_GENERIC,    EFX_REVERB_PRESET_PADDEDCELL,    EFX_REVERB_PRESET_ROOM,
      EFX_REVERB_PRESET_BATHROOM,   EFX_REVERB_PRESET_LIVINGROOM,    EFX_REVERB_PRESET_STONEROOM,
      EFX_REVERB_PRESET_AUDITORIUM, EFX_REVERB_PRESET_CONCERTHALL,   EFX_REVERB_PRESET_CAVE,
      EFX_REVERB_PRESET_ARENA,      EFX_REVERB_PRESET_HANGAR,        EFX_REVERB_PRESET_CARPETEDHALLWAY,
      EFX_REVERB_PRESET_HALLWAY,    EFX_REVERB_PRESET_STONECORRIDOR, EFX_REVERB_PRESET_ALLEY,
      EFX_REVERB_PRESET_FOREST,     EFX_REVERB_PRESET_CITY,          EFX_REVERB_PRESET_MOUNTAINS,
      EFX_REVERB_PRESET_QUARRY,     EFX_REVERB_PRESET_PLAIN,         EFX_REVERB_PRESET_PARKINGLOT,
      EFX_REVERB_PRESET_SEWERPIPE,  EFX_REVERB_PRESET_UNDERWATER,    EFX_REVERB_PRESET_DRUGGED,
      EFX_REVERB_PRESET_DIZZY,      EFX_REVERB_PRESET_PSYCHOTIC};
  constexpr uint32_t kCount = sizeof(kPresets) / sizeof(kPresets[0]);
  // The 26 presets have indices 0 to 25, and a larger environment number takes the last of them.
  EFXEAXREVERBPROPERTIES p = kPresets[std::min(reverb.dwEnvironment, kCount - 1)];
  // Size 7.5 leaves the preset's times unchanged. Size 15 doubles them, so the generic decay of
  // 1.49 seconds becomes 2.98.
  const float scale = reverb.flEnvironmentSize / 7.5f;
  p.flDecayTime = std::clamp(p.flDecayTime * scale, AL_EAXREVERB_MIN_DECAY_TIME, AL_EAXREVERB_MAX_DECAY_TIME);
  p.flReflectionsDelay = std::clamp(p.flReflectionsDelay * scale, 0.0f, AL_EAXREVERB_MAX_REFLECTIONS_DELAY);
  p.flLateReverbDelay = std::clamp(p.flLateReverbDelay * scale, 0.0f, AL_EAXREVERB_MAX_LATE_REVERB_DELAY);
  // The same decibel formula as gainOf, which would not do here because it stops at 1: the default
  // lReverb of 200 gives about 1.26.
  p.flLateReverbGain = std::clamp(std::pow(10.0f, static_cast<float>(reverb.lReverb) / 2000.0f), 0.0f,
                                  AL_EAXREVERB_MAX_LATE_REVERB_GAIN);
  makeCurrent();
  alEffectf(effect, AL_EAXREVERB_DENSITY, p.flDensity);
  alEffectf(effect, AL_EAXREVERB_DIFFUSION, p.flDiffusion);
  alEffectf(effect, AL_EAXREVERB_GAIN, p.flGain);
  alEffectf(effect, AL_EAXREVERB_GAINHF, p.flGainHF);
  alEffectf(effect, AL_EAXREVERB_GAINLF, p.flGainLF);
  alEffectf(effect, AL_EAXREVERB_DECAY_TIME, p.flDecayTime);
  alEffectf(effect, AL_EAXREVERB_DECAY_HFRATIO, p.flDecayHFRatio);
  alEffectf(effect, AL_EAXREVERB_DECAY_LFRATIO, p.flDecayLFRatio);
  alEffectf(effect, AL_EAXREVERB_REFLECTIONS_GAIN, p.flReflectionsGain);
  alEffectf(effect, AL_EAXREVERB_REFLECTIONS_DELAY, p.flReflectionsDelay);
  alEffectfv(effect, AL_EAXREVERB_REFLECTIONS_PAN, p.flReflectionsPan);
  alEffectf(effect, AL_EAXREVERB_LATE_REVERB_GAIN, p.flLateReverbGain);
  alEffectf(effect, AL_EAXREVERB_LATE_REVERB_DELAY, p.flLateReverbDelay);
  alEffectfv(effect, AL_EAXREVERB_LATE_REVERB_PAN, p.flLateReverbPan);
  alEffectf(effect, AL_EAXREVERB_ECHO_TIME, p.flEchoTime);
  alEffectf(effect, AL_EAXREVERB_ECHO_DEPTH, p.flEchoDepth);
  alEffectf(effect, AL_EAXREVERB_MODULATION_TIME, p.flModulationTime);
  alEffectf(effect, AL_EAXREVERB_MODULATION_DEPTH, p.flModulationDepth);
  alEffectf(effect, AL_EAXREVERB_AIR_ABSORPTION_GAINHF, p.flAirAbsorptionGainHF);
  alEffectf(effect, AL_EAXREVERB_HFREFERENCE, p.flHFReference);
  alEffectf(effect, AL_EAXREVERB_LFREFERENCE, p.flLFReference);
  alEffectf(effect, AL_EAXREVERB_ROOM_ROLLOFF_FACTOR, p.flRoomRolloffFactor);
  alEffecti(effect, AL_EAXREVERB_DECAY_HFLIMIT, p.iDecayHFLimit);
  // A slot works on the values the effect had when it was attached, so the effect is attached
  // again after each change.
  alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
  // The room level is the master level of everything the reverb adds.
  alAuxiliaryEffectSlotf(slot, AL_EFFECTSLOT_GAIN,
                         std::clamp(std::pow(10.0f, static_cast<float>(reverb.lRoom) / 2000.0f), 0.0f, 1.0f));
  alGetError();
}

// Keeps the offsets in get and set inside their records. Listener id 15 gives (15 - 2) * 4 = 52,
// the last 4 of 56 bytes; buffer id 14 gives 48, the last 4 of 52. Without the reverb effect no
// property is supported.
bool AlPropertySet::supports(PropertySet set, uint32_t id) const {
  if (!buffer_->device()->efx) return false;
  switch (set) {
    case PropertySet::Eax20Listener: return id >= 1 && id <= 15;
    case PropertySet::Eax20Buffer: return buffer_->is3D() && id >= 1 && id <= 14;
    case PropertySet::ZoomFxBuffer: return false;
  }
  return false;
}

HResult AlPropertySet::querySupport(PropertySet set, uint32_t id, uint32_t* support) {
  if (!support) return DSERR_INVALIDPARAM;
  *support = supports(set, id) ? KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET : 0;
  return DS_OK;
}

// Copies nothing unless data has room for the whole piece. A larger space is accepted, and
// returned then tells how much was written.
HResult AlPropertySet::get(PropertySet set, uint32_t id, void*, uint32_t, void* data, uint32_t length,
                           uint32_t* returned) {
  if (!supports(set, id)) return E_NOINTERFACE;
  if (!data) return DSERR_INVALIDPARAM;
  const bool listener = set == PropertySet::Eax20Listener;
  const uint8_t* record = listener ? reinterpret_cast<const uint8_t*>(&buffer_->device()->reverb) : bufferRecord_;
  const uint32_t size = listener ? sizeof(EaxListenerRecord) : sizeof(bufferRecord_);
  // Ids 1 and 2 both start at byte 0; they differ in length, the whole record against its first
  // field.
  const uint32_t at = id == 1 ? 0 : (id - 2) * 4;
  const uint32_t wanted = id == 1 ? size : 4;
  if (length < wanted) return DSERR_INVALIDPARAM;
  std::memcpy(data, record + at, wanted);
  if (returned) *returned = wanted;
  return DS_OK;
}

// Follows the same addressing as get. The listener record belongs to the device, so writing it
// through one buffer changes the reverb for the others too, and the effect is reloaded at once.
HResult AlPropertySet::set(PropertySet set, uint32_t id, const void*, uint32_t, const void* data, uint32_t length) {
  if (!supports(set, id)) return E_NOINTERFACE;
  const bool listener = set == PropertySet::Eax20Listener;
  AlDevice* device = buffer_->device();
  uint8_t* record = listener ? reinterpret_cast<uint8_t*>(&device->reverb) : bufferRecord_;
  const uint32_t size = listener ? sizeof(EaxListenerRecord) : sizeof(bufferRecord_);
  const uint32_t at = id == 1 ? 0 : (id - 2) * 4;
  const uint32_t wanted = id == 1 ? size : 4;
  if (!data || length < wanted) return DSERR_INVALIDPARAM;
  std::memcpy(record + at, data, wanted);
  if (listener) device->applyReverb();
  return DS_OK;
}

HResult AlDevice::createSoundBuffer(const DsBufferDesc* desc, DirectSoundBuffer8** out, void*) {
  if (!out || !desc || desc->dwSize != 36) return DSERR_INVALIDPARAM;
  *out = nullptr;
  // The primary buffer takes no source, so it does not count towards the limit checked below. It
  // must come without size and format; setFormat supplies the format later.
  if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
    if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    *out = new AlBuffer(this, *desc, true);
    return DS_OK;
  }
  const WaveFormatEx* f = desc->lpwfxFormat;
  if (!f) return DSERR_INVALIDPARAM;
  // nBlockAlign has to agree with channels and bits, since position arithmetic and convert step
  // through the data by it: 16-bit stereo must give 4.
  if (f->wFormatTag != WAVE_FORMAT_PCM || f->nChannels < 1 || f->nChannels > 2 ||
      (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) || f->nSamplesPerSec < DSBFREQUENCY_MIN ||
      f->nSamplesPerSec > DSBFREQUENCY_MAX || f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8) {
    return DSERR_BADFORMAT;
  }
  // The upper limit also keeps converted sizes within ALsizei. 8-bit mono grows fourfold in a 2D
  // buffer, so 0x0FFFFFFF bytes become 0x3FFFFFFC.
  if (desc->dwBufferBytes < 4 || desc->dwBufferBytes > 0x0FFFFFFF) return DSERR_INVALIDPARAM;
  if ((desc->dwFlags & DSBCAPS_CTRL3D) && f->nChannels != 1) return DSERR_INVALIDPARAM;
  if ((desc->dwFlags & (DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE)) == (DSBCAPS_LOCHARDWARE | DSBCAPS_LOCSOFTWARE)) {
    return DSERR_INVALIDPARAM;
  }
  if (sourcesInUse >= kMaxSoundSources) return DSERR_ALLOCATED;
  auto* buffer = new AlBuffer(this, *desc, false);
  if (!buffer->create()) {
    // Goes through release because the destructor is private; it frees whatever OpenAL names were
    // made and returns the device reference.
    buffer->release();
    return DSERR_ALLOCATED;
  }
  *out = buffer;
  return DS_OK;
}

// Runs only after the buffers are gone, since each holds a reference. The effect leaves the slot
// before both are deleted, and the context is made non-current, then destroyed, before its device
// is closed.
AlDevice::~AlDevice() {
  auto& list = loopbackDevices();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (efx) {
    makeCurrent();
    alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
    alDeleteEffects(1, &effect);
    alDeleteAuxiliaryEffectSlots(1, &slot);
  }
  if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

}  // namespace

// Offers the default device only, so deviceId must be null, as must outer. A failure closes what
// was opened: directly until the AlDevice exists, and through its release afterwards.
HResult openAlDirectSoundCreate8(const void* deviceId, DirectSound8** out, void* outer) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  if (deviceId || outer) return DSERR_INVALIDPARAM;
  const bool loopback = gUseLoopback;
  ALCdevice* device = loopback ? alcLoopbackOpenDeviceSOFT(nullptr) : alcOpenDevice(nullptr);
  if (!device) return DSERR_NODRIVER;
  // Pairs of key and value, ended by a single 0. The number of mono sources requested is the limit
  // that createSoundBuffer enforces.
  std::vector<ALCint> attributes = {ALC_HRTF_SOFT,           ALC_FALSE,
                                    ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                                    ALC_MONO_SOURCES,        static_cast<ALCint>(kMaxSoundSources),
                                    ALC_STEREO_SOURCES,      1};
  // A loopback device has no output to take a format from, so the context must be told what to
  // render: stereo floats at kLoopbackRate.
  if (loopback) {
    attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                         ALC_FLOAT_SOFT, ALC_FREQUENCY, static_cast<ALCint>(kLoopbackRate)});
  }
  attributes.push_back(0);
  ALCcontext* context = alcCreateContext(device, attributes.data());
  if (!context) {
    alcCloseDevice(device);
    return DSERR_NODRIVER;
  }
  auto* sound = new AlDevice(device, context, loopback);
  // The distance model, the extension tests and the setup below all act on the current context.
  sound->makeCurrent();
  // The level falls as minimum distance over distance: with minimum 1 and rolloff 1, distance 4
  // gives 0.25. Outside the minimum and maximum it stays constant.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  // alBufferSubDataSOFT works in 1.19 though the extension is no longer listed.
  if (!alIsExtensionPresent("AL_SOFT_direct_channels") || !alIsExtensionPresent("AL_SOFT_deferred_updates")) {
    sound->release();
    return DSERR_NODRIVER;
  }
  sound->applyListener();
  sound->initEfx();
  // Listed only after setup has succeeded, so renderLoopback cannot pick a device that was given
  // up.
  if (loopback) loopbackDevices().push_back(sound);
  *out = sound;
  return DS_OK;
}

void installOpenAlDirectSound() { setDirectSoundCreate8Handler(&openAlDirectSoundCreate8); }

void useLoopbackDevice(bool loopback) { gUseLoopback = loopback; }
bool usingLoopbackDevice() { return gUseLoopback; }

// Renders the next frames of the newest live loopback device. The context is stereo float, so out
// needs room for 2 * frames values. False means that nothing was written.
bool renderLoopback(float* out, uint32_t frames) {
  auto& list = loopbackDevices();
  if (list.empty() || !out) return false;
  AlDevice* device = list.back();
  device->makeCurrent();
  alcRenderSamplesSOFT(device->alcDevice(), out, static_cast<ALCsizei>(frames));
  return true;
}

}  // namespace platform::dsound
