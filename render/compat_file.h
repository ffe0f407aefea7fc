#pragma once
// The graphics compatibility file "compat.txt": graphics cards by vendor and
// device id, marked unsupported or as needing software vertex processing.
#include <cstdint>

#include "core/ptr_array.h"
#include "platform/d3d9/d3d9_types.h"

namespace core {
class TextStream;
}

namespace render {

constexpr uint32_t kCompatUnsupported = 1;
constexpr uint32_t kCompatSoftwareShader = 4;

struct CompatDriverVersion {
  int32_t parts[4] = {};
  uint32_t flags = 0;
};

struct CompatDriverDate {
  uint8_t first = 0;
  uint8_t second = 0;
  uint16_t third = 0;
  uint32_t flags = 0;
};

struct CompatDevice {
  uint32_t deviceId = 0;
  char16_t name[128] = {};
  core::PtrArray<CompatDriverDate> driverDates{16};
  core::PtrArray<CompatDriverVersion> driverVersions{16};
  uint32_t flags = 0;
};

struct CompatVendor {
  uint32_t vendorId = 0;
  char16_t name[128] = {};
  core::PtrArray<CompatDriverDate> driverDates{16};
  core::PtrArray<CompatDriverVersion> driverVersions{16};
  core::PtrArray<CompatDevice> devices{16};
  uint32_t flags = 0;
};

// Reads the whole file into vendor records appended to the list; false after
// a syntax error at vendor level (the records read so far stay).
bool parseCompatFile(core::TextStream* stream, core::PtrArray<CompatVendor>& vendors);

// The flags of the first vendor with the adapter's vendor id, joined with
// those of its first device with the adapter's device id; 0 when none.
void matchCompatFlags(const core::PtrArray<CompatVendor>& vendors, uint32_t* flags,
                      const platform::d3d9::AdapterIdentifier& adapter);

// Frees what a vendor record holds; the caller frees the record.
void destroyCompatVendor(CompatVendor* vendor);

}  // namespace render
