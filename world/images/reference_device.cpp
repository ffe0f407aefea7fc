/*
 * Loads d3d9.dll at run time, creates the Direct3D 9 object from its export and makes a windowed
 * reference device on the main window. Each step stores what it obtained in a member, so a later
 * open() after a failure picks up from there, and the destructor releases the same chain
 * backwards.
 */
#include "world/images/reference_device.h"

#include "core/error_report.h"
#include "core/process_globals.h"
#include "platform/system/builtin_exports.h"

namespace world {

namespace d3d9 = platform::d3d9;

ReferenceDevice::~ReferenceDevice() {
  // The device goes before the object that made it, and the library goes last because the code of
  // both release calls lives in it.
  if (device_) device_->release();
  if (direct3D_) direct3D_->release();
  if (library_) platform::sys().freeLibrary(library_);
}

bool ReferenceDevice::open() {
  if (device_) return true;
  auto& s = platform::sys();
  if (!library_) library_ = s.loadLibrary(u"d3d9.dll");
  if (!library_) {
    core::showErrorBox(u"Error - Can't load d3d9.dll.  DirectX 9 is not installed");
    return false;
  }
  auto create = reinterpret_cast<platform::Direct3DCreate9ExportFn>(s.getProcAddress(library_, "Direct3DCreate9"));
  if (!create) {
    core::showErrorBox(u"Error - Can't find Direct3DCreate9 function!");
    return false;
  }
  if (!direct3D_) direct3D_ = create(d3d9::D3D_SDK_VERSION);
  if (!direct3D_) {
    core::showErrorBox(u"Error - Direct3DCreate9 failed!");
    return false;
  }
  d3d9::PresentParameters p{};
  p.windowed = 1;
  p.swapEffect = d3d9::D3DSWAPEFFECT_DISCARD;
  p.backBufferFormat = d3d9::D3DFMT_UNKNOWN;
  p.deviceWindow = core::gMainWindow;
  if (d3d9::FAILED(direct3D_->createDevice(0, d3d9::D3DDEVTYPE_REF, core::gMainWindow,
                                           d3d9::D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_))) {
    device_ = nullptr;
    return false;
  }
  return device_ != nullptr;
}

}  // namespace world
