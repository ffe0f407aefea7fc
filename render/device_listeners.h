#pragma once
// Who the renderer tells about its device's life. The renderer knows neither
// the interface nor the world; start-up registers their listener here.
namespace render {

class DeviceListener {
 public:
  virtual ~DeviceListener() = default;
  // Everything made on the device is about to be released and made again.
  virtual void deviceObjectsReleasing() {}
  // A device was created or reset and the window placed: what depends on
  // the back buffer's size or the window's place follows it.
  virtual void deviceReady() {}
  // The lighting model changed: lights gathered for the old one are stale.
  virtual void lightingModelChanged() {}
};

// Listeners are told in the order they were added; adding one twice does nothing.
void addDeviceListener(DeviceListener* listener);
void removeDeviceListener(DeviceListener* listener);
void removeAllDeviceListeners();

void notifyDeviceObjectsReleasing();
void notifyDeviceReady();
void notifyLightingModelChanged();

}  // namespace render
