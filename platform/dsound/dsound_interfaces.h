#pragma once
// The sound device layer's objects, shaped like DirectSound 8: the device,
// its buffers (the primary buffer among them), the 3D buffer and listener
// interfaces. Objects are reference counted: whoever gets one from a create
// or query call owns one reference and gives it back with release().
#include <cstdint>

#include "platform/dsound/dsound_types.h"

namespace platform::dsound {

class Unknown {
 public:
  // Both return the count after the change.
  virtual uint32_t addRef() = 0;
  virtual uint32_t release() = 0;

 protected:
  virtual ~Unknown() = default;
};

class DirectSoundBuffer8 : public Unknown {
 public:
  virtual HResult queryInterface(Iid iid, void** out) = 0;
  virtual HResult getCaps(DsBCaps* caps) = 0;
  // Byte offsets in the buffer; either pointer may be null.
  virtual HResult getCurrentPosition(uint32_t* play, uint32_t* write) = 0;
  virtual HResult getFormat(WaveFormatEx* format) = 0;
  virtual HResult getStatus(uint32_t* status) = 0;
  // A span that runs past the end wraps into the second part.
  virtual HResult lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2,
                       uint32_t flags) = 0;
  virtual HResult unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) = 0;
  virtual HResult play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
  // Stops where it is: a later play goes on from there.
  virtual HResult stop() = 0;
  virtual HResult setCurrentPosition(uint32_t offset) = 0;
  virtual HResult setFormat(const WaveFormatEx* format) = 0;
  virtual HResult setVolume(int32_t hundredthsOfDb) = 0;
  virtual HResult getVolume(int32_t* hundredthsOfDb) = 0;
  virtual HResult setPan(int32_t pan) = 0;
  virtual HResult setFrequency(uint32_t hz) = 0;  // 0: the format's own rate
  virtual HResult getFrequency(uint32_t* hz) = 0;
};

class DirectSound3DBuffer : public Unknown {
 public:
  virtual HResult getAllParameters(Ds3DBuffer* out) = 0;
  virtual HResult setAllParameters(const Ds3DBuffer* params, uint32_t apply) = 0;
  virtual HResult setPosition(float x, float y, float z, uint32_t apply) = 0;
  virtual HResult setVelocity(float x, float y, float z, uint32_t apply) = 0;
  virtual HResult setMinDistance(float distance, uint32_t apply) = 0;
  virtual HResult setMaxDistance(float distance, uint32_t apply) = 0;
  virtual HResult setConeAngles(uint32_t inside, uint32_t outside, uint32_t apply) = 0;
  virtual HResult setConeOrientation(float x, float y, float z, uint32_t apply) = 0;
  virtual HResult setConeOutsideVolume(int32_t hundredthsOfDb, uint32_t apply) = 0;
  virtual HResult setMode(uint32_t mode, uint32_t apply) = 0;
};

class DirectSound3DListener : public Unknown {
 public:
  virtual HResult getAllParameters(Ds3DListener* out) = 0;
  virtual HResult setAllParameters(const Ds3DListener* params, uint32_t apply) = 0;
  virtual HResult setPosition(float x, float y, float z, uint32_t apply) = 0;
  virtual HResult setVelocity(float x, float y, float z, uint32_t apply) = 0;
  virtual HResult setOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ,
                                 uint32_t apply) = 0;
  virtual HResult setDistanceFactor(float factor, uint32_t apply) = 0;
  virtual HResult setRolloffFactor(float factor, uint32_t apply) = 0;
  virtual HResult setDopplerFactor(float factor, uint32_t apply) = 0;
  // Applies every deferred setting of the listener and of the 3D buffers at once.
  virtual HResult commitDeferredSettings() = 0;
};

// Property sets of a buffer (reverb on the listener's carrier and on 3D
// buffers). Property ids 1.. of each set; no instance data is used.
class KsPropertySet : public Unknown {
 public:
  virtual HResult get(PropertySet set, uint32_t id, void* instance, uint32_t instanceLength, void* data,
                      uint32_t dataLength, uint32_t* returned) = 0;
  virtual HResult set(PropertySet set, uint32_t id, const void* instance, uint32_t instanceLength, const void* data,
                      uint32_t dataLength) = 0;
  // KSPROPERTY_SUPPORT_GET | _SET, or 0 when the set is missing.
  virtual HResult querySupport(PropertySet set, uint32_t id, uint32_t* support) = 0;
};

class DirectSound8 : public Unknown {
 public:
  virtual HResult createSoundBuffer(const DsBufferDesc* desc, DirectSoundBuffer8** out, void* outer) = 0;
  virtual HResult getCaps(DsCaps* caps) = 0;
  virtual HResult setCooperativeLevel(WindowHandle window, uint32_t level) = 0;
};

// "DirectSoundCreate8" of "dsound.dll"; a null device id is the default device.
using DirectSoundCreate8Fn = HResult (*)(const void* deviceId, DirectSound8** out, void* outer);

}  // namespace platform::dsound
