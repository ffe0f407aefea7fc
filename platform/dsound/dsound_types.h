/*
 * Gives the sound layer the numeric codes and plain records that pass through its
 * DirectSound-style interfaces. Callers combine flag bits, fill a description or parameter record
 * and get an HResult back. The caps, buffer and 3D records begin with dwSize, which lets the
 * receiver check the layout it was handed, and default member values set that size together with
 * neutral settings. The listener reverb record is also addressed by byte offset, so its field
 * order is part of the contract.
 */
#pragma once
// Numbers and records of the DirectSound 8 calls the sound code was written
// against: result codes, buffer and play flags, status bits, the 3D modes and
// the records the calls fill. Our own declarations.
#include <cstdint>

#include "platform/mmio/mmio_types.h"
#include "platform/system/win_types.h"

namespace platform::dsound {

// Zero is success and the failure codes have the top bit set. Some DSERR names are aliases of
// general COM codes, so DSERR_INVALIDPARAM and E_INVALIDARG compare equal.
inline constexpr HResult DS_OK = 0;
inline constexpr HResult DSERR_ALLOCATED = static_cast<HResult>(0x8878000Au);
inline constexpr HResult DSERR_CONTROLUNAVAIL = static_cast<HResult>(0x8878001Eu);
inline constexpr HResult DSERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HResult DSERR_INVALIDCALL = static_cast<HResult>(0x88780032u);
inline constexpr HResult DSERR_GENERIC = E_FAIL;
inline constexpr HResult DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HResult DSERR_NODRIVER = static_cast<HResult>(0x88780078u);
inline constexpr HResult DSERR_BADFORMAT = static_cast<HResult>(0x88780064u);
inline constexpr HResult E_NOINTERFACE = static_cast<HResult>(0x80004002u);

inline constexpr uint32_t DSSCL_NORMAL = 1;
inline constexpr uint32_t DSSCL_PRIORITY = 2;

// One bit each, to be combined with OR. LOCHARDWARE and LOCSOFTWARE contradict each other, and
// createSoundBuffer refuses a description with both.
inline constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x00000001;
inline constexpr uint32_t DSBCAPS_STATIC = 0x00000002;
inline constexpr uint32_t DSBCAPS_LOCHARDWARE = 0x00000004;
inline constexpr uint32_t DSBCAPS_LOCSOFTWARE = 0x00000008;
inline constexpr uint32_t DSBCAPS_CTRL3D = 0x00000010;
inline constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x00000020;
inline constexpr uint32_t DSBCAPS_CTRLPAN = 0x00000040;
inline constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x00000080;
inline constexpr uint32_t DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
inline constexpr uint32_t DSBCAPS_GLOBALFOCUS = 0x00008000;
inline constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
inline constexpr uint32_t DSBCAPS_MUTE3DATMAXDISTANCE = 0x00020000;

inline constexpr uint32_t DSBPLAY_LOOPING = 0x00000001;

inline constexpr uint32_t DSBSTATUS_PLAYING = 0x00000001;
inline constexpr uint32_t DSBSTATUS_BUFFERLOST = 0x00000002;
inline constexpr uint32_t DSBSTATUS_LOOPING = 0x00000004;

inline constexpr uint32_t DSBLOCK_FROMWRITECURSOR = 0x00000001;
inline constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x00000002;

// Volume and pan are in hundredths of a decibel: -600 is about half amplitude. The minimum is
// treated as complete silence rather than as -100 dB.
inline constexpr int32_t DSBVOLUME_MIN = -10000;
inline constexpr int32_t DSBVOLUME_MAX = 0;
inline constexpr int32_t DSBPAN_LEFT = -10000;
inline constexpr int32_t DSBPAN_RIGHT = 10000;
// Playback rates in hertz. setFrequency also takes 0, outside this range, to mean the buffer's own
// rate.
inline constexpr uint32_t DSBFREQUENCY_MIN = 100;
inline constexpr uint32_t DSBFREQUENCY_MAX = 200000;

inline constexpr uint32_t DS3D_IMMEDIATE = 0;
inline constexpr uint32_t DS3D_DEFERRED = 1;
// setMode checks its argument against DISABLE alone, so that has to stay the largest mode.
inline constexpr uint32_t DS3DMODE_NORMAL = 0;
inline constexpr uint32_t DS3DMODE_HEADRELATIVE = 1;
inline constexpr uint32_t DS3DMODE_DISABLE = 2;

// The interfaces a buffer can be asked for.
enum class Iid : uint32_t {
  DirectSoundBuffer8,
  DirectSound3DBuffer,
  DirectSound3DListener,
  KsPropertySet,
};

struct Vector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct DsCaps {
  // 24 fields of 4 bytes; the device's getCaps refuses any other size.
  uint32_t dwSize = 96;
  uint32_t dwFlags = 0;
  uint32_t dwMinSecondarySampleRate = 0;
  uint32_t dwMaxSecondarySampleRate = 0;
  uint32_t dwPrimaryBuffers = 0;
  uint32_t dwMaxHwMixingAllBuffers = 0;
  uint32_t dwMaxHwMixingStaticBuffers = 0;
  uint32_t dwMaxHwMixingStreamingBuffers = 0;
  uint32_t dwFreeHwMixingAllBuffers = 0;
  uint32_t dwFreeHwMixingStaticBuffers = 0;
  uint32_t dwFreeHwMixingStreamingBuffers = 0;
  uint32_t dwMaxHw3DAllBuffers = 0;
  uint32_t dwMaxHw3DStaticBuffers = 0;
  uint32_t dwMaxHw3DStreamingBuffers = 0;
  uint32_t dwFreeHw3DAllBuffers = 0;
  uint32_t dwFreeHw3DStaticBuffers = 0;
  uint32_t dwFreeHw3DStreamingBuffers = 0;
  uint32_t dwTotalHwMemBytes = 0;
  uint32_t dwFreeHwMemBytes = 0;
  uint32_t dwMaxContigFreeHwMemBytes = 0;
  uint32_t dwUnlockTransferRateHwBuffers = 0;
  uint32_t dwPlayCpuOverheadSwBuffers = 0;
  uint32_t dwReserved1 = 0;
  uint32_t dwReserved2 = 0;
};

struct DsBufferDesc {
  // The size with 4-byte pointers: 16 bytes of counts and flags, 4 of pointer, 16 of algorithm id.
  // Where pointers take 8 bytes sizeof is larger, yet createSoundBuffer still expects 36, so
  // sizeof cannot replace this number.
  uint32_t dwSize = 36;
  uint32_t dwFlags = 0;
  uint32_t dwBufferBytes = 0;
  uint32_t dwReserved = 0;
  const WaveFormatEx* lpwfxFormat = nullptr;
  uint32_t guid3DAlgorithm[4] = {};
};

struct DsBCaps {
  uint32_t dwSize = 20;
  uint32_t dwFlags = 0;
  uint32_t dwBufferBytes = 0;
  uint32_t dwUnlockTransferRate = 0;
  uint32_t dwPlayCpuOverhead = 0;
};

struct Ds3DBuffer {
  uint32_t dwSize = 64;
  Vector3 vPosition;
  Vector3 vVelocity;
  uint32_t dwInsideConeAngle = 360;
  uint32_t dwOutsideConeAngle = 360;
  Vector3 vConeOrientation{0.0f, 0.0f, 1.0f};
  int32_t lConeOutsideVolume = 0;
  float flMinDistance = 1.0f;
  float flMaxDistance = 1000000000.0f;
  uint32_t dwMode = DS3DMODE_NORMAL;
};

// The property sets a buffer's KsPropertySet may carry.
enum class PropertySet : uint32_t { Eax20Listener, Eax20Buffer, ZoomFxBuffer };
inline constexpr uint32_t KSPROPERTY_SUPPORT_GET = 1;
inline constexpr uint32_t KSPROPERTY_SUPPORT_SET = 2;
// Id 1 means the whole record. A higher id means the 4-byte field at (id - 2) * 4: 9 gives byte
// 28, lReverb, and 11 gives byte 36, dwEnvironment.
inline constexpr uint32_t EAXLISTENER_ALLPARAMETERS = 1;
inline constexpr uint32_t EAXLISTENER_REVERB = 9;
inline constexpr uint32_t EAXLISTENER_ENVIRONMENT = 11;
inline constexpr uint32_t EAXLISTENER_ENVIRONMENTSIZE = 12;
inline constexpr uint32_t EAXBUFFER_ALLPARAMETERS = 1;

// The 56-byte listener reverb record, at its usual defaults.
struct EaxListenerRecord {
  int32_t lRoom = -1000;
  int32_t lRoomHF = -100;
  float flRoomRolloffFactor = 0.0f;
  float flDecayTime = 1.49f;
  float flDecayHFRatio = 0.83f;
  int32_t lReflections = -2602;
  float flReflectionsDelay = 0.007f;
  int32_t lReverb = 200;
  float flReverbDelay = 0.011f;
  uint32_t dwEnvironment = 0;
  float flEnvironmentSize = 7.5f;
  float flEnvironmentDiffusion = 1.0f;
  float flAirAbsorptionHF = -5.0f;
  uint32_t dwFlags = 0x3F;
};
// Property ids are turned into byte offsets in this record. The assert catches a changed size, but
// not two fields that have swapped places.
static_assert(sizeof(EaxListenerRecord) == 56);

struct Ds3DListener {
  uint32_t dwSize = 64;
  Vector3 vPosition;
  Vector3 vVelocity;
  Vector3 vOrientFront{0.0f, 0.0f, 1.0f};
  Vector3 vOrientTop{0.0f, 1.0f, 0.0f};
  float flDistanceFactor = 1.0f;
  float flRolloffFactor = 1.0f;
  float flDopplerFactor = 1.0f;
};

}  // namespace platform::dsound
