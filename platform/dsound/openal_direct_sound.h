#pragma once
// The sound device layer on OpenAL Soft. The device opens the default output
// (the null driver with ALSOFT_DRIVERS=null) or, when asked, a loopback
// device that mixes only when rendered: 44100 Hz stereo float, the same
// samples on every run.
#include <cstdint>

#include "platform/dsound/dsound_interfaces.h"

namespace platform::dsound {

inline constexpr uint32_t kMaxSoundSources = 256;
inline constexpr uint32_t kLoopbackRate = 44100;

// The device behind "DirectSoundCreate8".
HResult openAlDirectSoundCreate8(const void* deviceId, DirectSound8** out, void* outer);
// Makes the system layer's "dsound.dll" answer through OpenAL.
void installOpenAlDirectSound();

// Devices created while this is set are loopback devices.
void useLoopbackDevice(bool loopback);
bool usingLoopbackDevice();
// Mixes `frames` stereo frames of the newest live loopback device into out
// (interleaved left, right); false without one.
bool renderLoopback(float* out, uint32_t frames);

}  // namespace platform::dsound
