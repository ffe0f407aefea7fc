/*
 * Keeps a list of reset functions, filled by GlobalReset objects, and builds a test's world around
 * it. The constructor points the system at fresh folders before installing it and runs the resets
 * last; the destructor runs them again, then deletes the folders.
 */
#include "tests/support/headless_world.h"

#include <filesystem>

#include "platform/system/utf8.h"
#include "tests/support/child_process.h"

namespace testing_support {

namespace {
// The list is created on first use, so a static GlobalReset in another file can register whatever
// the initialisation order.
std::vector<void (*)()>& resets() {
  static std::vector<void (*)()> list;
  return list;
}
}  // namespace

GlobalReset::GlobalReset(void (*reset)()) { resets().push_back(reset); }

void resetAllGlobals() {
  for (auto reset : resets()) reset();
}

HeadlessWorld::HeadlessWorld()
    : gameFolder(makeTempFolder("game")),
      documentsFolder(makeTempFolder("docs")),
      userFolder(documentsFolder + "/Velmorrow/") {
  system.moduleFileName = platform::utf8ToUtf16(gameFolder + "/velmorrow");
  system.documentsFolder = platform::utf8ToUtf16(documentsFolder);
  system.install();
  windows.setEventScript("");  // no input from the environment's script
  windows.install();
  resetAllGlobals();
}

HeadlessWorld::~HeadlessWorld() {
  resetAllGlobals();
  removeFolder(gameFolder);
  removeFolder(documentsFolder);
}

void HeadlessWorld::writeGameFile(const std::string& relative, const std::string& text) const {
  const std::filesystem::path path = gameFolder + "/" + relative;
  std::filesystem::create_directories(path.parent_path());
  writeWholeFile(path.string(), text);
}

}  // namespace testing_support
