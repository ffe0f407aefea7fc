/*
 * Screens a file name by its characters before the game file system is asked for it, and shows an
 * error box for a name it turns down.
 */
#include "world/registry/data_file_names.h"

#include "core/error_report.h"

namespace world {

namespace {

bool acceptName(const char16_t* name) {
  if (isBareDataFileName(name)) return true;
  core::showErrorBox(u"Error - refused data file name <%s>: a data file is named without '/', '\\', ':' or '..'",
                     name ? name : u"");
  return false;
}

}  // namespace

bool isBareDataFileName(const char16_t* name) {
  if (!name || !*name) return false;
  for (const char16_t* c = name; *c; ++c) {
    if (*c == u'/' || *c == u'\\' || *c == u':') return false;
    // Reading one unit ahead stays inside the text, because c[0] is not the terminator here. A
    // single dot passes, so "cave.txt" is accepted while "a..b" is not.
    if (c[0] == u'.' && c[1] == u'.') return false;
  }
  return true;
}

core::TextStream* openDungeonDataFile(const char16_t* name) {
  if (!acceptName(name)) return nullptr;
  return core::gGameFileSystem().openDungeonFile(name);
}

core::DataFileRef* findMeshDataFile(const char16_t* name) {
  auto& files = core::gGameFileSystem();
  if (!acceptName(name)) return files.findMeshFile(nullptr);
  return files.findMeshFile(name);
}

}  // namespace world
