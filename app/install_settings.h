#pragma once
// Settings of the installation (config/install.cfg of the game folder):
// the exit screen's web page and feedback e-mail, the support address.
#include <string>

namespace app {

struct InstallSettings {
  std::u16string webPage;
  std::u16string feedbackAddress;
  std::u16string supportAddress;
};

// Reads "key=value" lines; a missing file leaves every value empty.
InstallSettings readInstallSettings(const std::u16string& gameFolder);

// True for an address the exit links may open: https:// or mailto:, printable
// URL characters only.
bool isOpenableAddress(const std::u16string& address);

}  // namespace app
