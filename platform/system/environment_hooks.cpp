#include "platform/system/environment_hooks.h"

#include <cstdlib>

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
  }
  return "";
}

std::string environmentHook(EnvironmentHook hook) {
  const char* value = std::getenv(environmentHookName(hook));
  return value ? value : "";
}

bool nonInteractiveRun() {
  const std::string value = environmentHook(EnvironmentHook::NonInteractive);
  return !value.empty() && value != "0";
}

}  // namespace platform

namespace platform {

bool screenshotRequestedAt(uint32_t frame, bool* jpeg) {
  const std::string list = environmentHook(EnvironmentHook::Screenshot);
  size_t at = 0;
  while (at <= list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(at, end - at);
    at = end + 1;
    const size_t colon = item.find(':');
    const std::string number = item.substr(0, colon);
    const std::string kind = colon == std::string::npos ? "" : item.substr(colon + 1);
    if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) continue;
    if (!kind.empty() && kind != "jpg" && kind != "bmp") continue;
    if (std::stoul(number) != frame) continue;
    if (jpeg) *jpeg = kind == "jpg";
    return true;
  }
  return false;
}

}  // namespace platform
