#pragma once
// A Direct3D 9 reference device of the caller's own, made through
// d3d9.dll's export as the renderer finds it: image loaders convert pixels
// on it without a renderer. Everything is released with the object.
#include "platform/d3d9/d3d9_interfaces.h"
#include "platform/system/system_layer.h"

namespace world {

class ReferenceDevice {
 public:
  ReferenceDevice() = default;
  ~ReferenceDevice();
  ReferenceDevice(const ReferenceDevice&) = delete;
  ReferenceDevice& operator=(const ReferenceDevice&) = delete;

  // A missing library, export or Direct3D object is reported through an
  // error box; a device that cannot be made is not. False in every case.
  bool open();
  platform::d3d9::Device9* device() const { return device_; }

 private:
  platform::ModuleHandle library_ = nullptr;
  platform::d3d9::Direct3D9* direct3D_ = nullptr;
  platform::d3d9::Device9* device_ = nullptr;
};

}  // namespace world
