#pragma once
// The headless backing of the sound device layer: every call is recorded as
// a line of text and the answers come from a script a test fills in. Its
// buffers keep their bytes and state but never play: positions move only
// when a test moves them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dsound/dsound_interfaces.h"

namespace platform::dsound {

struct DirectSoundScript {
  HResult createResult = DS_OK;  // of DirectSoundCreate8
  HResult cooperativeLevelResult = DS_OK;
  HResult capsResult = DS_OK;
  HResult primaryBufferResult = DS_OK;
  // Free hardware buffers the caps report.
  uint32_t freeHardwareBuffers = 64;
  // Secondary buffers alive at once; one more fails with DSERR_ALLOCATED.
  uint32_t bufferLimit = 256;
  // Each secondary buffer creation answers the next of these first, then DS_OK.
  std::vector<HResult> createBufferResults;

  std::vector<std::string> calls;
  uint32_t buffersAlive = 0;
  uint32_t devicesAlive = 0;
};

// "DirectSoundCreate8" answering from the installed script.
HResult recordingDirectSoundCreate8(const void* deviceId, DirectSound8** out, void* outer);
// Makes the system layer's "dsound.dll" answer from the script (null: stops).
void installRecordingDirectSound(DirectSoundScript* script);

// The play position of a recording buffer, as a test moves it.
void setRecordingPlayPosition(DirectSoundBuffer8* buffer, uint32_t position);

}  // namespace platform::dsound
