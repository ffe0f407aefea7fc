#pragma once
// The property sets of a buffer: the listener's reverb on the listener's
// carrier buffer, the per-sound reverb record and ZoomFX on 3D buffers.
// Each wrapper does nothing when the device lacks its set.
#include <cstdint>
#include <vector>

#include "platform/dsound/dsound_interfaces.h"

namespace audio {

namespace ds = platform::dsound;

class KsPropertyList {
 public:
  KsPropertyList() = default;
  KsPropertyList(const KsPropertyList&) = delete;
  KsPropertyList& operator=(const KsPropertyList&) = delete;
  ~KsPropertyList() { reset(); }

  // False without a buffer. A buffer without property sets attaches with
  // none, so it plays without effects.
  bool attach(ds::DirectSoundBuffer8* buffer);
  uint32_t supportOf(ds::PropertySet set, uint32_t id);
  bool querySupport(ds::PropertySet set, uint32_t id) {
    return supportOf(set, id) == (ds::KSPROPERTY_SUPPORT_GET | ds::KSPROPERTY_SUPPORT_SET);
  }
  bool getProperty(ds::PropertySet set, uint32_t id, void* instance, uint32_t instanceLength, void* data,
                   uint32_t dataLength, uint32_t* returned);
  bool setProperty(ds::PropertySet set, uint32_t id, const void* instance, uint32_t instanceLength, const void* data,
                   uint32_t dataLength, bool remember);
  void release();
  void detach() { release(); }
  void reset();

  struct Record {
    ds::PropertySet set;
    uint32_t id;
    std::vector<uint8_t> instance;
    std::vector<uint8_t> data;
  };
  ds::KsPropertySet* iface = nullptr;
  std::vector<Record> records;
};

// The 52-byte per-sound record at the defaults this game starts from.
struct EaxBufferRecord {
  int32_t lDirect = 0, lDirectHF = 0, lRoom = 0, lRoomHF = 0;
  float flRoomRolloffFactor = 0.0f;
  int32_t lObstruction = 0;
  float flObstructionLFRatio = 0.0f;
  int32_t lOcclusion = 0;
  float flOcclusionLFRatio = 0.25f, flOcclusionRoomRatio = 0.5f;
  int32_t lOutsideVolumeHF = 0;
  float flAirAbsorptionFactor = 1.0f;
  uint32_t dwFlags = 7;
};

static_assert(sizeof(EaxBufferRecord) == 52);

struct ZoomFxRecord {
  float box[6] = {};
  float front[3] = {0.0f, 0.0f, 1.0f};
  float top[3] = {0.0f, 1.0f, 0.0f};
  uint32_t macroEffect = 100;
};
static_assert(sizeof(ZoomFxRecord) == 52);

class EaxListenerProps {
 public:
  bool attach(KsPropertyList& list);
  // Writes back the values read when it attached.
  void detach();
  // Property ids 2 to 15 in the record's order; not cached.
  void setRoom(int32_t v) { send(2, &v); }
  void setRoomHF(int32_t v) { send(3, &v); }
  void setRoomRolloffFactor(float v) { send(4, &v); }
  void setDecayTime(float v) { send(5, &v); }
  void setDecayHFRatio(float v) { send(6, &v); }
  void setReflections(int32_t v) { send(7, &v); }
  void setReflectionsDelay(float v) { send(8, &v); }
  void setReverb(int32_t value) { send(ds::EAXLISTENER_REVERB, &value); }
  void setReverbDelay(float v) { send(10, &v); }
  void setEnvironment(uint32_t value) { send(ds::EAXLISTENER_ENVIRONMENT, &value); }
  void setEnvironmentSize(float value) { send(ds::EAXLISTENER_ENVIRONMENTSIZE, &value); }
  void setEnvironmentDiffusion(float v) { send(13, &v); }
  void setAirAbsorptionHF(float v) { send(14, &v); }
  void setFlags(uint32_t v) { send(15, &v); }
  bool setAll(const ds::EaxListenerRecord& record);
  bool getAll(ds::EaxListenerRecord& record);
  bool attached() const { return list_ != nullptr; }

  ds::EaxListenerRecord cache;

 private:
  void send(uint32_t id, const void* value);
  KsPropertyList* list_ = nullptr;
};

class EaxBufferProps {
 public:
  bool attach(KsPropertyList& list);
  void detach();
  // Property ids 2 to 14 in the record's order; each is also cached.
  void setDirect(int32_t v) { send(2, &v); }
  void setDirectHF(int32_t v) { send(3, &v); }
  void setRoom(int32_t v) { send(4, &v); }
  void setRoomHF(int32_t v) { send(5, &v); }
  void setRoomRolloffFactor(float v) { send(6, &v); }
  void setObstruction(int32_t v) { send(7, &v); }
  void setObstructionLFRatio(float v) { send(8, &v); }
  void setOcclusion(int32_t v) { send(9, &v); }
  void setOcclusionLFRatio(float v) { send(10, &v); }
  void setOcclusionRoomRatio(float v) { send(11, &v); }
  void setOutsideVolumeHF(int32_t v) { send(12, &v); }
  void setAirAbsorptionFactor(float v) { send(13, &v); }
  void setFlags(uint32_t v) { send(14, &v); }
  bool setAll(const EaxBufferRecord& record);
  bool getAll(EaxBufferRecord& record) const;
  bool attached() const { return list_ != nullptr; }

  EaxBufferRecord cache;

 private:
  void send(uint32_t id, const void* value);
  KsPropertyList* list_ = nullptr;
};

class ZoomFxProps {
 public:
  bool attach(KsPropertyList& list);
  void detach();
  void setBox(const float* box) { send(1, box, 24, 0); }
  void setOrientation(const float* frontAndTop) { send(2, frontAndTop, 24, 6 * 4); }
  void setMacroEffect(uint32_t v) { send(3, &v, 4, 12 * 4); }
  bool setAll(const ZoomFxRecord& record);
  bool getAll(ZoomFxRecord& record) const;

  ZoomFxRecord cache;

 private:
  void send(uint32_t id, const void* value, uint32_t length, uint32_t at);
  KsPropertyList* list_ = nullptr;
};

}  // namespace audio
