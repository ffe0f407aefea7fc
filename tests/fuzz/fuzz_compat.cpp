// The graphics compatibility file "compat.txt" of the database folder, read
// into vendor records and matched against a few adapters.
#include <cstdint>
#include <string_view>

#include "core/game_file_system.h"
#include "core/text_stream.h"
#include "render/compat_file.h"
#include "tests/fuzz/support/fuzz_support.h"

// Parses the input into a list of vendor records, closes the stream, and only then matches the
// records against four fixed vendor and device id pairs, the last of them all zero. The match
// results are not checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetProcessState();
  fuzz::writeGameFile("database/compat.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  core::TextStream* stream = core::gGameFileSystem().openDatabaseFile(u"compat.txt");
  if (!stream) return 0;
  core::PtrArray<render::CompatVendor> vendors{16};
  render::parseCompatFile(stream, vendors);
  stream->closeFileStream();

  static const uint32_t kAdapters[][2] = {{0x10DE, 0x0FFE}, {0x1002, 0x4150}, {0x8086, 0x2572}, {0, 0}};
  for (const auto& ids : kAdapters) {
    platform::d3d9::AdapterIdentifier adapter{};
    adapter.vendorId = ids[0];
    adapter.deviceId = ids[1];
    // Cleared for each adapter, so no flags carry over from the previous match.
    uint32_t flags = 0;
    render::matchCompatFlags(vendors, &flags, adapter);
  }
  for (uint32_t i = 0; i < vendors.count; ++i) {
    // Each record is torn down before its own memory goes, and the array's storage is freed last
    // because the loop still reads the pointers from it.
    render::destroyCompatVendor(vendors.items[i]);
    delete vendors.items[i];
  }
  core::freeArrayStorage(vendors);
  return 0;
}
