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
