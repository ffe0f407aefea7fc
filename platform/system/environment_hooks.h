#pragma once
// The VELMORROW_* environment variables that steer headless runs and tests.
// They are read here and nowhere else; docs/testing.md lists them. Each is
// read when asked for, so a test may set one just before the call that uses it.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class EnvironmentHook {
  NonInteractive,  // VELMORROW_NONINTERACTIVE: boxes and dialogs never wait
  BoxAnswers,      // VELMORROW_BOX_ANSWERS: comma-separated answers of those boxes
  Events,          // VELMORROW_EVENTS: the file of scripted user input
  Capture,         // VELMORROW_CAPTURE: <frame>:<file.png>,... to write those frames
  DeviceLoss,      // VELMORROW_DEVICE_LOSS: <frame> to lose the device at
  MessageTrace,    // VELMORROW_MESSAGE_TRACE: the file the message records are written to
  Screenshot,      // VELMORROW_SCREENSHOT: <frame>[:jpg],... the game's own screenshots
  FrameStep,       // VELMORROW_FRAME_STEP: <seconds> every frame's clocks advance by
  Seed,            // VELMORROW_SEED: <number> every random channel starts from
  AudioCapture,    // VELMORROW_AUDIO_CAPTURE: <frames>:<file.wav> the sound of the first frames
  Console,         // VELMORROW_CONSOLE: a file of <frame> <console line> lines
  OverlayTrace,    // VELMORROW_OVERLAY_TRACE: the file every debug-overlay text is written to
  HideUnits,       // VELMORROW_HIDE_UNITS: the rooms draw no units
  OpenScreen,      // VELMORROW_OPEN_SCREEN: <frame>:<screen id>,... screens pushed at those frames
  FrameStats,      // VELMORROW_FRAME_STATS: the file each frame's draw counts are written to
  Spawn,           // VELMORROW_SPAWN: <frame>:<unit type>:<count>,... units put before the player
};

const char* environmentHookName(EnvironmentHook hook);
// The variable's value; empty when it is not set.
std::string environmentHook(EnvironmentHook hook);
// VELMORROW_NONINTERACTIVE set to anything but empty or "0".
bool nonInteractiveRun();
// VELMORROW_HIDE_UNITS set to anything but empty or "0".
bool unitsHiddenRun();
// Whether VELMORROW_SCREENSHOT asks for a screenshot at that frame number,
// and whether as JPEG (":jpg") rather than BMP. Malformed items are skipped.
bool screenshotRequestedAt(uint32_t frame, bool* jpeg);

struct CaptureRequest {
  uint32_t frame = 0;
  std::string path;
};
// The frames VELMORROW_CAPTURE asks to be written, in its order: items of
// <frame>:<file.png> separated by commas. An item without a frame above 0,
// its colon or a file is skipped.
std::vector<CaptureRequest> captureRequests();
struct OpenScreenRequest {
  uint32_t frame = 0;
  int32_t screen = 0;
};
// The screens VELMORROW_OPEN_SCREEN asks to be opened, in its order: items of
// <frame>:<id> separated by commas, the frame above 0 and the id 0 to 31.
// Other items are skipped.
std::vector<OpenScreenRequest> openScreenRequests();
struct SpawnRequest {
  uint32_t frame = 0;
  std::string unitType;  // the unit type's name, as the database spells it
  uint32_t count = 0;
};
// The units VELMORROW_SPAWN asks for, in its order: items of
// <frame>:<unit type>:<count> separated by commas, the frame above 0 and the
// count 1 to 100. Other items are skipped.
std::vector<SpawnRequest> spawnRequests();

// VELMORROW_FRAME_STEP in seconds: a finite number above 0, else 0 (off).
float frameStepSeconds();
// VELMORROW_SEED: true with the seed for a whole decimal number that fits in
// 32 bits; false when unset or malformed (the clock seeds the channels).
bool fixedRandomSeed(uint32_t* seed);

// VELMORROW_AUDIO_CAPTURE: true with the frame count (above 0) and the
// file; false when unset or malformed.
bool audioCaptureRequest(uint32_t* frames, std::string* path);

}  // namespace platform
