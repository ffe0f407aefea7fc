/*
 * Reads the installation's settings file into three strings and judges whether an address may be
 * opened. The two parts are independent: readInstallSettings stores values unchecked, so a caller
 * has to ask isOpenableAddress itself before opening one.
 */
#include "app/install_settings.h"

#include <fstream>
#include <string>

#include "platform/system/system_layer.h"
#include "platform/system/utf8.h"

namespace app {

namespace {
std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}
}  // namespace

InstallSettings readInstallSettings(const std::u16string& gameFolder) {
  InstallSettings settings;
  // The folder is joined on directly, so it must end with a separator.
  std::ifstream in(platform::nativePath((gameFolder + u"config/install.cfg").c_str()));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.rfind("//", 0) == 0 || line[0] == '#') continue;
    // Split at the first '=', so "WebPage=a=b" gives the value "a=b".
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = trim(line.substr(0, eq));
    const std::u16string value = platform::utf8ToUtf16(trim(line.substr(eq + 1)));
    // Keys match by exact case; a repeated key overwrites the earlier value and unknown keys are
    // passed over.
    if (key == "WebPage") settings.webPage = value;
    else if (key == "FeedbackAddress") settings.feedbackAddress = value;
    else if (key == "SupportAddress") settings.supportAddress = value;
  }
  return settings;
}

bool isOpenableAddress(const std::u16string& address) {
  const bool https = address.rfind(u"https://", 0) == 0 && address.size() > 8;
  const bool mail = address.rfind(u"mailto:", 0) == 0 && address.size() > 7;
  if (!https && !mail) return false;
  static const std::u16string allowed =
      u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=%";
  for (char16_t c : address) {
    if (allowed.find(c) == std::u16string::npos) return false;
  }
  return true;
}

}  // namespace app
