#pragma once
// The world every test that reaches the program's globals runs in: the
// recording system and window layers installed, a game folder and a
// documents folder of its own (the user folder is documents + "/Velmorrow/"),
// and every global of the linked libraries put back before and after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system/headless_system.h"
#include "platform/window/headless_window_layer.h"

namespace testing_support {

// Each library's tests give the reset of its globals once, in
// tests/<library>/globals_reset.cpp; every test program that links the
// library runs it (the build adds the file). Resets set values, so their
// order does not matter.
struct GlobalReset {
  explicit GlobalReset(void (*reset)());
};
void resetAllGlobals();

class HeadlessWorld {
 public:
  HeadlessWorld();
  virtual ~HeadlessWorld();
  HeadlessWorld(const HeadlessWorld&) = delete;
  HeadlessWorld& operator=(const HeadlessWorld&) = delete;

  // Writes a file below the game folder, making its folders.
  void writeGameFile(const std::string& relative, const std::string& text) const;

  platform::HeadlessSystem system;
  platform::HeadlessWindowLayer windows;
  std::string gameFolder, documentsFolder, userFolder;
};

// The same world as a test fixture.
class HeadlessTest : public testing::Test, public HeadlessWorld {};

}  // namespace testing_support
