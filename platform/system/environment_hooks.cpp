/*
 * Reads run-time switches from environment variables and parses them into typed requests. Every
 * call looks at the environment anew and nothing is cached. Comma-separated lists are handled item
 * by item, so a malformed item is dropped silently and the others still count, whereas the
 * single-valued settings are refused as a whole. Capture, open-screen and spawn requests share
 * framedItems for the leading frame number and check only the remainder themselves.
 */
#include "platform/system/environment_hooks.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace platform {

const char* environmentHookName(EnvironmentHook hook) {
  switch (hook) {
    case EnvironmentHook::NonInteractive: return "VELMORROW_NONINTERACTIVE";
    case EnvironmentHook::BoxAnswers: return "VELMORROW_BOX_ANSWERS";
    case EnvironmentHook::Events: return "VELMORROW_EVENTS";
    case EnvironmentHook::Capture: return "VELMORROW_CAPTURE";
    case EnvironmentHook::DeviceLoss: return "VELMORROW_DEVICE_LOSS";
    case EnvironmentHook::MessageTrace: return "VELMORROW_MESSAGE_TRACE";
    case EnvironmentHook::Screenshot: return "VELMORROW_SCREENSHOT";
    case EnvironmentHook::FrameStep: return "VELMORROW_FRAME_STEP";
    case EnvironmentHook::Seed: return "VELMORROW_SEED";
    case EnvironmentHook::AudioCapture: return "VELMORROW_AUDIO_CAPTURE";
    case EnvironmentHook::Console: return "VELMORROW_CONSOLE";
    case EnvironmentHook::OverlayTrace: return "VELMORROW_OVERLAY_TRACE";
    case EnvironmentHook::HideUnits: return "VELMORROW_HIDE_UNITS";
    case EnvironmentHook::OpenScreen: return "VELMORROW_OPEN_SCREEN";
    case EnvironmentHook::FrameStats: return "VELMORROW_FRAME_STATS";
    case EnvironmentHook::Spawn: return "VELMORROW_SPAWN";
  }
  return "";
}

std::string environmentHook(EnvironmentHook hook) {
  const char* value = std::getenv(environmentHookName(hook));
  // getenv answers null for an unset variable, and a std::string can't be built from null.
  return value ? value : "";
}

bool nonInteractiveRun() {
  const std::string value = environmentHook(EnvironmentHook::NonInteractive);
  // Anything but "0" switches this on, including "false" and "00".
  return !value.empty() && value != "0";
}

bool unitsHiddenRun() {
  const std::string value = environmentHook(EnvironmentHook::HideUnits);
  return !value.empty() && value != "0";
}

}  // namespace platform

namespace platform {

// With "120:jpg,300", frame 120 answers true with jpeg set and frame 300 true with it cleared. The
// first matching item decides, and without a match *jpeg is left untouched.
bool screenshotRequestedAt(uint32_t frame, bool* jpeg) {
  const std::string list = environmentHook(EnvironmentHook::Screenshot);
  size_t at = 0;
  while (at <= list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(at, end - at);
    // Advanced before the checks, so that each continue below moves on to the next item instead of
    // repeating this one.
    at = end + 1;
    const size_t colon = item.find(':');
    // Without a colon the position is npos, and substr then takes the whole item as the number.
    const std::string number = item.substr(0, colon);
    const std::string kind = colon == std::string::npos ? "" : item.substr(colon + 1);
    // At most nine digits keeps the value at 999999999 or less, so stoul can't throw for range.
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) continue;
    if (!kind.empty() && kind != "jpg" && kind != "bmp") continue;
    if (std::stoul(number) != frame) continue;
    if (jpeg) *jpeg = kind == "jpg";
    return true;
  }
  return false;
}

}  // namespace platform

namespace platform {

namespace {

// A frame number of 1 to 9 digits, nothing else.
bool readFrameNumber(const std::string& text, uint32_t* out) {
  // The digit check comes before stoul, which would otherwise throw on text without a number or
  // accept a sign and leading blanks.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *out = static_cast<uint32_t>(std::stoul(text));
  return true;
}

// The items <frame>:<rest> of a comma-separated list, the frame above 0.
std::vector<std::pair<uint32_t, std::string>> framedItems(EnvironmentHook hook) {
  const std::string list = environmentHook(hook);
  std::vector<std::pair<uint32_t, std::string>> items;
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(at, end - at);
    at = end + 1;
    const size_t colon = item.find(':');
    uint32_t frame = 0;
    if (colon == std::string::npos || !readFrameNumber(item.substr(0, colon), &frame) || frame == 0) continue;
    // Only the first colon splits the item, so the rest may hold further colons, as a path can; a
    // comma always ends it.
    items.emplace_back(frame, item.substr(colon + 1));
  }
  return items;
}

}  // namespace

std::vector<CaptureRequest> captureRequests() {
  std::vector<CaptureRequest> requests;
  // Bound without const so that the path can be moved out of the temporary list, which lives until
  // the loop ends.
  for (auto& [frame, path] : framedItems(EnvironmentHook::Capture))
    if (!path.empty()) requests.push_back({frame, std::move(path)});
  return requests;
}

std::vector<OpenScreenRequest> openScreenRequests() {
  std::vector<OpenScreenRequest> requests;
  for (const auto& [frame, id] : framedItems(EnvironmentHook::OpenScreen)) {
    uint32_t screen = 0;
    // Screen ids run from 0 to 31; unlike the frame, an id of 0 is accepted.
    if (readFrameNumber(id, &screen) && screen <= 31) requests.push_back({frame, static_cast<int32_t>(screen)});
  }
  return requests;
}

std::vector<SpawnRequest> spawnRequests() {
  std::vector<SpawnRequest> requests;
  for (auto& [frame, rest] : framedItems(EnvironmentHook::Spawn)) {
    // Splitting at the last colon lets the name contain colons itself: "60:a:b:3" gives frame 60,
    // name "a:b" and count 3.
    const size_t colon = rest.rfind(':');
    uint32_t count = 0;
    if (colon == std::string::npos || colon == 0 || !readFrameNumber(rest.substr(colon + 1), &count)) continue;
    // A count outside 1 to 100 drops the item; it isn't clamped.
    if (count == 0 || count > 100) continue;
    requests.push_back({frame, rest.substr(0, colon), count});
  }
  return requests;
}

float frameStepSeconds() {
  const std::string text = environmentHook(EnvironmentHook::FrameStep);
  if (text.empty()) return 0.0f;
  char* end = nullptr;
  const float seconds = std::strtof(text.c_str(), &end);
  // The number must fill the whole text, so "0.5x" is refused. strtof also accepts "inf" and
  // "nan", which the finite check turns away. Every refusal answers 0, which no accepted step can
  // equal.
  if (end == text.c_str() || *end != 0 || !std::isfinite(seconds) || seconds <= 0.0f) return 0.0f;
  return seconds;
}

bool fixedRandomSeed(uint32_t* seed) {
  const std::string text = environmentHook(EnvironmentHook::Seed);
  // Ten digits are enough for 4294967295, the largest seed, and can't overflow the 64-bit sum;
  // 4294967296 also has ten and is refused by the range check after the loop.
  if (text.empty() || text.size() > 10) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > UINT32_MAX) return false;
  if (seed) *seed = static_cast<uint32_t>(value);
  return true;
}

bool audioCaptureRequest(uint32_t* frames, std::string* path) {
  const std::string text = environmentHook(EnvironmentHook::AudioCapture);
  const size_t colon = text.find(':');
  // Asks for 1 to 9 characters before the first colon and at least one after it: "600:out.wav" has
  // its colon at 3 and gives 600 frames and the path "out.wav". Nine digits fit the 32-bit count.
  if (colon == std::string::npos || colon == 0 || colon > 9 || colon + 1 >= text.size()) return false;
  uint32_t count = 0;
  for (size_t k = 0; k < colon; ++k) {
    if (text[k] < '0' || text[k] > '9') return false;
    count = count * 10 + static_cast<uint32_t>(text[k] - '0');
  }
  if (count == 0) return false;
  // The outputs are written only once everything has been accepted, so a refusal leaves them as
  // they were; either pointer may be null.
  if (frames) *frames = count;
  if (path) *path = text.substr(colon + 1);
  return true;
}

}  // namespace platform
