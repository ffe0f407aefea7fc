#include "render/compat_file.h"

#include <cstdio>

#include "core/error_report.h"
#include "core/text_stream.h"

namespace render {

// The file's grammar is built with its own issue. Until then a file of
// comments reads as no records, and any token is reported the way a syntax
// error is, so that a marked card is never silently taken as supported.
bool parseCompatFile(core::TextStream* stream, core::PtrArray<CompatVendor>&) {
  if (!stream) return false;
  stream->beginTokens(nullptr, 0);
  uint32_t type = 0;
  int32_t id = 0;
  char16_t token[64];
  if (!stream->nextToken(&type, &id, token, 64)) return true;
  core::showErrorBox(u"Error reading graphics compatibility file");
  return false;
}

void matchCompatFlags(const core::PtrArray<CompatVendor>& vendors, uint32_t* flags,
                      const platform::d3d9::AdapterIdentifier& adapter) {
  if (!flags) return;
  *flags = 0;
  for (uint32_t i = 0; i < vendors.count; ++i) {
    const CompatVendor* v = vendors.items[i];
    if (!v || v->vendorId != adapter.vendorId) continue;
    *flags = v->flags;
    for (uint32_t d = 0; d < v->devices.count; ++d) {
      const CompatDevice* device = v->devices.items[d];
      if (device && device->deviceId == adapter.deviceId) {
        *flags |= device->flags;
        break;
      }
    }
    return;
  }
}

namespace {
template <class T>
void freeRecords(core::PtrArray<T>& list) {
  for (uint32_t i = 0; i < list.count; ++i) delete list.items[i];
  core::freeArrayStorage(list);
}
}  // namespace

void destroyCompatVendor(CompatVendor* vendor) {
  if (!vendor) return;
  freeRecords(vendor->driverDates);
  freeRecords(vendor->driverVersions);
  for (uint32_t i = 0; i < vendor->devices.count; ++i) {
    CompatDevice* d = vendor->devices.items[i];
    if (!d) continue;
    freeRecords(d->driverDates);
    freeRecords(d->driverVersions);
    delete d;
  }
  core::freeArrayStorage(vendor->devices);
}

}  // namespace render
