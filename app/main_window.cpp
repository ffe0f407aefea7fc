#include "app/main_window.h"

#include "core/process_globals.h"

namespace app {

platform::Uuid gHidClassGuid;

MainWindowRecord& mainWindowRecord() {
  static MainWindowRecord record;
  return record;
}

bool createMainWindow() {
  static int windowStandIn = 0;
  mainWindowRecord().created = true;
  core::gMainWindow = &windowStandIn;
  return true;
}

void destroyMainWindow() {
  mainWindowRecord().created = false;
  core::gMainWindow = nullptr;
}

void setFocusToMainWindow() { mainWindowRecord().focused = true; }
void showMainWindow(int showCommand) { mainWindowRecord().showCommand = showCommand; }

intptr_t sendMessageToMainWindow(uint32_t message, uintptr_t, intptr_t) {
  if (message == WM_PAINT) ++mainWindowRecord().paintMessages;
  return 0;
}

void* registerDeviceNotification(const DeviceInterfaceFilter& filter, uint32_t) {
  auto& r = mainWindowRecord();
  r.notificationsRegistered = true;
  r.notificationClass = filter.classGuid;
  return &r;
}

}  // namespace app
