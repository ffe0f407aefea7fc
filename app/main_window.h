#pragma once
// The main window. The window layer lands with its own issue; until then the
// window is a record of what start-up asked of it.
#include <cstdint>

#include "platform/system/system_layer.h"

namespace app {

constexpr uint32_t WM_PAINT = 0x000F;

struct DeviceInterfaceFilter {
  uint32_t size = 32;
  uint32_t deviceType = 5;
  uint32_t reserved = 0;
  platform::Uuid classGuid;
};

bool createMainWindow();
void destroyMainWindow();
void setFocusToMainWindow();
void showMainWindow(int showCommand);
intptr_t sendMessageToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam);
void* registerDeviceNotification(const DeviceInterfaceFilter& filter, uint32_t flags);

// What start-up did with the window, for the tests.
struct MainWindowRecord {
  bool created = false;
  bool focused = false;
  int showCommand = -1;
  uint32_t paintMessages = 0;
  bool notificationsRegistered = false;
  platform::Uuid notificationClass;
};
MainWindowRecord& mainWindowRecord();

// The HID class of the joystick arrival notices.
extern platform::Uuid gHidClassGuid;

}  // namespace app
