#pragma once
// Binding an object into a device slot, shared by the backings: bound objects
// are held, except the device's own surfaces, which it owns anyway.
#include "platform/d3d9/d3d9_interfaces.h"

namespace platform::d3d9 {

template <class DeviceSurface, class T>
void bindHeldObject(T*& slot, T* object) {
  if (slot == object) return;
  auto held = [](T* o) {
    auto* s = dynamic_cast<DeviceSurface*>(static_cast<Unknown*>(o));
    return !(s && s->implicit());
  };
  if (object && held(object)) object->addRef();
  T* old = slot;
  slot = object;
  if (old && held(old)) old->release();
}

}  // namespace platform::d3d9
