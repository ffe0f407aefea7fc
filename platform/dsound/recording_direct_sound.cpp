/*
 * Builds a small tree of reference-counted sound objects whose shared state is the script pointer.
 * Creating a device leads to buffers, and a buffer hands out its 3D view or the listener through
 * queryInterface. Each object starts with one reference, held by whoever asked for it, and deletes
 * itself when the count reaches zero. Setters store their value where a getter needs it and add a
 * line to the script's calls, while plain getters stay silent. Device and secondary buffer
 * lifetimes also move the script's alive counts, which buffer creation checks against the limit.
 */
#include "platform/dsound/recording_direct_sound.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/system/builtin_exports.h"

namespace platform::dsound {

namespace {

// Borrowed, never deleted here, and null while no script is installed. Objects look it up at each
// call instead of remembering it, so the alive counts balance only if the same script stays
// installed from an object's creation to its last release.
DirectSoundScript* gScript = nullptr;

// The attribute lets the compiler check arguments against the format string. It sits on a separate
// declaration because GCC does not accept it in this place on a definition.
void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
void record(const char* format, ...) {
  if (!gScript) return;
  // Longer text is cut to 255 characters plus the terminator, so one call still gives exactly one
  // line.
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  gScript->calls.emplace_back(line);
}

class RecordingBuffer;

// Values take effect in params at once, whatever apply says; the flag is only written to the
// record. A deferred setting is therefore readable before commitDeferredSettings, which changes no
// state.
class RecordingListener final : public DirectSound3DListener {
 public:
  uint32_t addRef() override { return ++refs; }
  uint32_t release() override {
    const uint32_t left = --refs;
    if (left == 0) delete this;
    return left;
  }
  HResult getAllParameters(Ds3DListener* out) override {
    if (!out) return DSERR_INVALIDPARAM;
    *out = params;
    return DS_OK;
  }
  HResult setAllParameters(const Ds3DListener* p, uint32_t apply) override {
    if (!p) return DSERR_INVALIDPARAM;
    params = *p;
    record("listener setAllParameters %u", apply);
    return DS_OK;
  }
  HResult setPosition(float x, float y, float z, uint32_t apply) override {
    params.vPosition = {x, y, z};
    record("listener setPosition %g %g %g %u", x, y, z, apply);
    return DS_OK;
  }
  HResult setVelocity(float x, float y, float z, uint32_t apply) override {
    params.vVelocity = {x, y, z};
    record("listener setVelocity %g %g %g %u", x, y, z, apply);
    return DS_OK;
  }
  HResult setOrientation(float fx, float fy, float fz, float tx, float ty, float tz, uint32_t apply) override {
    params.vOrientFront = {fx, fy, fz};
    params.vOrientTop = {tx, ty, tz};
    record("listener setOrientation %g %g %g %g %g %g %u", fx, fy, fz, tx, ty, tz, apply);
    return DS_OK;
  }
  HResult setDistanceFactor(float f, uint32_t apply) override {
    params.flDistanceFactor = f;
    record("listener setDistanceFactor %g %u", f, apply);
    return DS_OK;
  }
  HResult setRolloffFactor(float f, uint32_t apply) override {
    params.flRolloffFactor = f;
    record("listener setRolloffFactor %g %u", f, apply);
    return DS_OK;
  }
  HResult setDopplerFactor(float f, uint32_t apply) override {
    params.flDopplerFactor = f;
    record("listener setDopplerFactor %g %u", f, apply);
    return DS_OK;
  }
  HResult commitDeferredSettings() override {
    record("listener commitDeferredSettings");
    return DS_OK;
  }
  Ds3DListener params;
  uint32_t refs = 1;
};

// A 3D view with parameters of its own. As on the listener, apply is recorded but does not delay
// the change.
class Recording3DBuffer final : public DirectSound3DBuffer {
 public:
  // The reference keeps the buffer alive while a view of it exists, even after the caller has
  // released the buffer itself.
  explicit Recording3DBuffer(DirectSoundBuffer8* owner) : owner_(owner) { owner_->addRef(); }
  uint32_t addRef() override { return ++refs_; }
  uint32_t release() override {
    const uint32_t left = --refs_;
    if (left == 0) {
      // This must come before the delete, since owner_ is a member of this object. It may destroy
      // the buffer if the view held the last reference.
      owner_->release();
      delete this;
    }
    return left;
  }
  HResult getAllParameters(Ds3DBuffer* out) override {
    if (!out) return DSERR_INVALIDPARAM;
    *out = params_;
    return DS_OK;
  }
  HResult setAllParameters(const Ds3DBuffer* p, uint32_t apply) override {
    // The size is checked before the copy, so a structure that was not filled in is refused and
    // leaves neither a change nor a recorded line.
    if (!p || p->dwSize != 64) return DSERR_INVALIDPARAM;
    params_ = *p;
    record("3d setAllParameters pos=%g,%g,%g min=%g max=%g mode=%u cone=%d %u", p->vPosition.x, p->vPosition.y,
           p->vPosition.z, p->flMinDistance, p->flMaxDistance, p->dwMode, p->lConeOutsideVolume, apply);
    return DS_OK;
  }
  HResult setPosition(float x, float y, float z, uint32_t apply) override {
    params_.vPosition = {x, y, z};
    record("3d setPosition %g %g %g %u", x, y, z, apply);
    return DS_OK;
  }
  HResult setVelocity(float x, float y, float z, uint32_t apply) override {
    params_.vVelocity = {x, y, z};
    record("3d setVelocity %g %g %g %u", x, y, z, apply);
    return DS_OK;
  }
  HResult setMinDistance(float d, uint32_t apply) override {
    params_.flMinDistance = d;
    record("3d setMinDistance %g %u", d, apply);
    return DS_OK;
  }
  HResult setMaxDistance(float d, uint32_t apply) override {
    params_.flMaxDistance = d;
    record("3d setMaxDistance %g %u", d, apply);
    return DS_OK;
  }
  HResult setConeAngles(uint32_t inside, uint32_t outside, uint32_t apply) override {
    params_.dwInsideConeAngle = inside;
    params_.dwOutsideConeAngle = outside;
    record("3d setConeAngles %u %u %u", inside, outside, apply);
    return DS_OK;
  }
  HResult setConeOrientation(float x, float y, float z, uint32_t apply) override {
    params_.vConeOrientation = {x, y, z};
    record("3d setConeOrientation %g %g %g %u", x, y, z, apply);
    return DS_OK;
  }
  HResult setConeOutsideVolume(int32_t v, uint32_t apply) override {
    params_.lConeOutsideVolume = v;
    record("3d setConeOutsideVolume %d %u", v, apply);
    return DS_OK;
  }
  HResult setMode(uint32_t mode, uint32_t apply) override {
    params_.dwMode = mode;
    record("3d setMode %u %u", mode, apply);
    return DS_OK;
  }

 private:
  DirectSoundBuffer8* owner_;
  Ds3DBuffer params_;
  uint32_t refs_ = 1;
};

class RecordingBuffer final : public DirectSoundBuffer8 {
 public:
  // The format is copied, so the buffer does not depend on the caller's structure afterwards. A
  // primary buffer gets no bytes, whatever size was asked for, and is left out of buffersAlive, so
  // it does not use up the limit.
  RecordingBuffer(const DsBufferDesc& desc, bool primary) : primary_(primary), flags_(desc.dwFlags) {
    if (!primary && desc.lpwfxFormat) format_ = *desc.lpwfxFormat;
    bytes_.assign(primary ? 0 : desc.dwBufferBytes, 0);
    if (!primary && gScript) ++gScript->buffersAlive;
  }
  uint32_t addRef() override { return ++refs_; }
  uint32_t release() override {
    const uint32_t left = --refs_;
    if (left == 0) {
      if (!primary_ && gScript) --gScript->buffersAlive;
      // Drops only the buffer's own reference; a caller that still holds the listener can go on
      // using it.
      if (listener_) listener_->release();
      delete this;
    }
    return left;
  }
  HResult queryInterface(Iid iid, void** out) override {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (iid == Iid::DirectSoundBuffer8 && !primary_) {
      addRef();
      *out = static_cast<DirectSoundBuffer8*>(this);
    } else if (iid == Iid::DirectSound3DBuffer && !primary_ && (flags_ & DSBCAPS_CTRL3D)) {
      *out = static_cast<DirectSound3DBuffer*>(new Recording3DBuffer(this));
    } else if (iid == Iid::DirectSound3DListener && primary_ && (flags_ & DSBCAPS_CTRL3D)) {
      // The listener is made once and shared by later queries. Its initial reference belongs to
      // the buffer and the one added next to the caller, so the count is 2 after the first query.
      if (!listener_) listener_ = new RecordingListener();
      listener_->addRef();
      *out = static_cast<DirectSound3DListener*>(listener_);
    } else {
      return E_NOINTERFACE;
    }
    return DS_OK;
  }
  HResult getCaps(DsBCaps* caps) override {
    if (!caps || caps->dwSize != 20) return DSERR_INVALIDPARAM;
    caps->dwFlags = flags_;
    caps->dwBufferBytes = static_cast<uint32_t>(bytes_.size());
    return DS_OK;
  }
  HResult getCurrentPosition(uint32_t* play, uint32_t* write) override {
    if (play) *play = position;
    if (write) *write = position;
    return DS_OK;
  }
  HResult getFormat(WaveFormatEx* f) override {
    if (!f) return DSERR_INVALIDPARAM;
    *f = format_;
    return DS_OK;
  }
  // Looping is reported only together with playing: after stop the status is 0 even though
  // looping_ keeps its value until the next play.
  HResult getStatus(uint32_t* status) override {
    if (!status) return DSERR_INVALIDPARAM;
    *status = playing_ ? (DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0)) : 0;
    return DS_OK;
  }
  HResult lock(uint32_t offset, uint32_t bytes, void** p1, uint32_t* n1, void** p2, uint32_t* n2,
               uint32_t flags) override {
    const uint32_t size = static_cast<uint32_t>(bytes_.size());
    // Replaces the length only; offset still counts, so an entire lock from the middle wraps
    // around to the start.
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    // A primary buffer has no bytes to lock. The range must start inside the buffer and cover from
    // 1 byte up to its full size, which means it can wrap at most once.
    if (primary_ || !p1 || !n1 || offset >= size || bytes > size || bytes == 0) return DSERR_INVALIDPARAM;
    // The first part runs to the end of the buffer at most and the rest continues at the start.
    // With 1000 bytes, offset 800 and length 300, the first part has 200 bytes and the second 100.
    const uint32_t first = std::min(bytes, size - offset);
    *p1 = bytes_.data() + offset;
    *n1 = first;
    if (p2) *p2 = bytes > first ? bytes_.data() : nullptr;
    if (n2) *n2 = bytes - first;
    record("lock %u %u", offset, bytes);
    return DS_OK;
  }
  // Nothing needs copying back, because lock handed out pointers straight into bytes_.
  HResult unlock(void*, uint32_t n1, void*, uint32_t n2) override {
    record("unlock %u %u", n1, n2);
    return DS_OK;
  }
  HResult play(uint32_t, uint32_t, uint32_t flags) override {
    playing_ = true;
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    record("%s play %s", primary_ ? "primary" : "buffer", looping_ ? "looping" : "once");
    return DS_OK;
  }
  HResult stop() override {
    playing_ = false;
    record("stop");
    return DS_OK;
  }
  HResult setCurrentPosition(uint32_t offset) override {
    position = offset;
    record("setCurrentPosition %u", offset);
    return DS_OK;
  }
  HResult setFormat(const WaveFormatEx* f) override {
    // The format is only recorded: getFormat on the primary buffer does not report it afterwards.
    if (!f || !primary_) return DSERR_INVALIDCALL;
    record("primary setFormat %u channels %u Hz %u bits align %u avg %u", f->nChannels, f->nSamplesPerSec,
           f->wBitsPerSample, f->nBlockAlign, f->nAvgBytesPerSec);
    return DS_OK;
  }
  HResult setVolume(int32_t v) override {
    volume_ = v;
    record("setVolume %d", v);
    return DS_OK;
  }
  HResult getVolume(int32_t* v) override {
    if (!v) return DSERR_INVALIDPARAM;
    *v = volume_;
    return DS_OK;
  }
  HResult setPan(int32_t pan) override {
    // Refused before recording, so a pan on a buffer made without the flag leaves no line.
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    record("setPan %d", pan);
    return DS_OK;
  }
  HResult setFrequency(uint32_t hz) override {
    frequency_ = hz;
    record("setFrequency %u", hz);
    return DS_OK;
  }
  HResult getFrequency(uint32_t* hz) override {
    // A stored 0 stands for the format's own rate. A 22050 Hz buffer answers 22050 until
    // setFrequency(44100), then 44100, and 22050 again after setFrequency(0).
    if (!hz) return DSERR_INVALIDPARAM;
    *hz = frequency_ ? frequency_ : format_.nSamplesPerSec;
    return DS_OK;
  }

  // Public so that setRecordingPlayPosition can move it; it serves as both the play and the write
  // position.
  uint32_t position = 0;

 private:
  bool primary_;
  uint32_t flags_;
  WaveFormatEx format_;
  std::vector<uint8_t> bytes_;
  RecordingListener* listener_ = nullptr;
  int32_t volume_ = 0;
  uint32_t frequency_ = 0;
  bool playing_ = false;
  bool looping_ = false;
  uint32_t refs_ = 1;
};

class RecordingDevice final : public DirectSound8 {
 public:
  RecordingDevice() {
    if (gScript) ++gScript->devicesAlive;
  }
  uint32_t addRef() override { return ++refs_; }
  uint32_t release() override {
    const uint32_t left = --refs_;
    if (left == 0) {
      if (gScript) --gScript->devicesAlive;
      record("device released");
      delete this;
    }
    return left;
  }
  HResult createSoundBuffer(const DsBufferDesc* desc, DirectSoundBuffer8** out, void*) override {
    if (!desc || !out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    const bool primary = (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
    // Recorded before the script is asked, so attempts that are made to fail show up in the calls
    // too.
    record("createSoundBuffer flags=0x%x bytes=%u", desc->dwFlags, desc->dwBufferBytes);
    if (!gScript) return DSERR_GENERIC;
    if (primary) {
      // Unlike the queue for secondary buffers, this answer is not used up: it applies to each
      // primary creation until the script changes.
      if (gScript->primaryBufferResult != DS_OK) return gScript->primaryBufferResult;
    } else {
      // Each attempt takes one answer off the front. With {DSERR_ALLOCATED, DS_OK} the first
      // attempt fails, and the second goes on to the checks below, as do later ones once the queue
      // is empty.
      if (!gScript->createBufferResults.empty()) {
        const HResult scripted = gScript->createBufferResults.front();
        gScript->createBufferResults.erase(gScript->createBufferResults.begin());
        if (scripted != DS_OK) return scripted;
      }
      // A scripted DS_OK does not bypass the limit. With bufferLimit 2 and two buffers alive, a
      // third fails until one of them, including its 3D views, is fully released.
      if (gScript->buffersAlive >= gScript->bufferLimit) return DSERR_ALLOCATED;
      if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    }
    *out = new RecordingBuffer(*desc, primary);
    return DS_OK;
  }
  HResult getCaps(DsCaps* caps) override {
    record("getCaps");
    if (!caps || caps->dwSize != 96) return DSERR_INVALIDPARAM;
    if (gScript && gScript->capsResult != DS_OK) return gScript->capsResult;
    *caps = DsCaps{};
    caps->dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
    caps->dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
    caps->dwFreeHwMixingAllBuffers = gScript ? gScript->freeHardwareBuffers : 0;
    caps->dwFreeHw3DAllBuffers = gScript ? gScript->freeHardwareBuffers : 0;
    return DS_OK;
  }
  HResult setCooperativeLevel(WindowHandle, uint32_t level) override {
    record("setCooperativeLevel %u", level);
    return gScript ? gScript->cooperativeLevelResult : DSERR_GENERIC;
  }

 private:
  uint32_t refs_ = 1;
};

}  // namespace

HResult recordingDirectSoundCreate8(const void*, DirectSound8** out, void*) {
  if (!out) return DSERR_INVALIDPARAM;
  *out = nullptr;
  record("DirectSoundCreate8");
  // Without a script the answer is DSERR_NODRIVER, and the record call above has done nothing.
  if (!gScript || gScript->createResult != DS_OK) return gScript ? gScript->createResult : DSERR_NODRIVER;
  *out = new RecordingDevice();
  return DS_OK;
}

void installRecordingDirectSound(DirectSoundScript* script) {
  // After null, objects still alive keep working but record nothing, and a surviving device
  // answers createSoundBuffer with DSERR_GENERIC.
  gScript = script;
  setDirectSoundCreate8Handler(script ? &recordingDirectSoundCreate8 : nullptr);
}

void setRecordingPlayPosition(DirectSoundBuffer8* buffer, uint32_t position) {
  // The cast yields null for a null pointer or another kind of buffer, and the call then does
  // nothing.
  if (auto* b = dynamic_cast<RecordingBuffer*>(buffer)) b->position = position;
}

}  // namespace platform::dsound
