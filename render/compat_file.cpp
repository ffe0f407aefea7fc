#include "render/compat_file.h"

#include <cstdio>

#include "core/config_table.h"
#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "core/text_helpers.h"
#include "ui/error_box.h"

namespace render {

// The file system's database opener comes with the tokenizer it hands its
// streams to; until then this opens the file the same way.
core::FileStream* openCompatFile() {
  auto& files = core::gGameFileSystem();
  const std::u16string loose = files.rootFolder() + u"database\\compat.txt";
  core::FileStream* stream = nullptr;
  if (core::gConfig().getConfigInt(cfg::kArchiveOnly) == 0) {
    if (std::FILE* f = core::openFile(loose.c_str(), "rt")) {
      stream = new core::FileStream();
      stream->initLooseFileStream(f, true);
    }
  }
  if (!stream) {
    const core::Archive& archive = files.archive(core::kDatabaseArchive);
    std::FILE* file = nullptr;
    uint32_t offset = 0, size = 0;
    if (archive.isOpen() && archive.findArchiveEntry(u"compat.txt", &file, &offset, &size, nullptr)) {
      stream = new core::FileStream();
      stream->initArchiveFileStream(file, offset, size);
    }
  }
  if (!stream) {
    ui::showErrorBox(u"Error - unable to open database file <%s>", loose.c_str());
    return nullptr;
  }
  stream->setFileStreamPath(loose.c_str());
  files.addOpenStream(stream);
  return stream;
}

// The file's grammar is read by the tokenizer, which is not built yet. Until
// then a file of comments and blank lines reads as no records, and anything
// else is reported the way a syntax error is, so that a marked card is never
// silently taken as supported.
bool parseCompatFile(core::FileStream* stream, core::PtrArray<CompatVendor>&) {
  if (!stream) return false;
  char16_t line[1024];
  while (stream->readFileStreamLine(line, 1024)) {
    const char16_t* p = line;
    while (*p == u' ' || *p == u'\t' || *p == u'\r' || *p == u'\n') ++p;
    if (*p == 0 || (p[0] == u'/' && p[1] == u'/')) continue;
    ui::showErrorBox(u"Error reading graphics compatibility file");
    return false;
  }
  return true;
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
