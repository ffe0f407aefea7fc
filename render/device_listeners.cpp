/*
 * Keeps the registered listeners and passes each device event on to them in order. The three
 * notify functions share one loop, which runs over a copy of the list, so a listener added during
 * a round is first told in the next. The list holds plain pointers and owns none: a listener has
 * to be removed before it is destroyed.
 */
#include "render/device_listeners.h"

#include <algorithm>
#include <vector>

namespace render {

namespace {

std::vector<DeviceListener*>& listeners() {
  static std::vector<DeviceListener*> list;
  return list;
}

template <class Call>
void tellEach(Call call) {
  // A copy: a listener may remove itself while it is told.
  const std::vector<DeviceListener*> current = listeners();
  for (DeviceListener* l : current) call(*l);
}

}  // namespace

void addDeviceListener(DeviceListener* listener) {
  auto& list = listeners();
  if (listener && std::find(list.begin(), list.end(), listener) == list.end()) list.push_back(listener);
}

// A pointer that is not in the list is ignored.
void removeDeviceListener(DeviceListener* listener) { std::erase(listeners(), listener); }
void removeAllDeviceListeners() { listeners().clear(); }

void notifyDeviceObjectsReleasing() {
  tellEach([](DeviceListener& l) { l.deviceObjectsReleasing(); });
}
void notifyDeviceReady() {
  tellEach([](DeviceListener& l) { l.deviceReady(); });
}
void notifyLightingModelChanged() {
  tellEach([](DeviceListener& l) { l.lightingModelChanged(); });
}

}  // namespace render
