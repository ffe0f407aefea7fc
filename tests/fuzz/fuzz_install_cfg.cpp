// config/install.cfg of the game folder, and each address it gives checked
// the way the exit links check it before opening.
#include <cstdint>
#include <string_view>

#include "app/install_settings.h"
#include "platform/system/utf8.h"
#include "tests/fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetProcessState();
  fuzz::writeGameFile("config/install.cfg", std::string_view(reinterpret_cast<const char*>(data), size));
  const app::InstallSettings settings = app::readInstallSettings(platform::utf8ToUtf16(fuzz::gameFolder()));
  app::isOpenableAddress(settings.webPage);
  app::isOpenableAddress(settings.feedbackAddress);
  app::isOpenableAddress(settings.supportAddress);
  return 0;
}
