/*
 * Turns what a headless run recorded, kept as UTF-16, into UTF-8 strings a test can compare. The
 * line split works on the text already freed of CR, and the order check takes any text, whatever
 * its source.
 */
#include "tests/support/output_checks.h"

#include "platform/system/utf8.h"

namespace testing_support {

std::string debugText(const platform::HeadlessSystem& system) {
  std::string text = platform::utf16ToUtf8(system.debugOutput);
  std::erase(text, '\r');
  return text;
}

std::vector<std::string> debugLines(const platform::HeadlessSystem& system) {
  const std::string text = debugText(system);
  std::vector<std::string> out;
  size_t at = 0;
  // A closing LF opens no further entry, but an empty line inside is kept: "a\n\nb\n" gives "a",
  // "" and "b".
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

std::vector<std::string> boxTexts(const platform::HeadlessSystem& system) {
  std::vector<std::string> out;
  for (const auto& box : system.boxes) out.push_back(platform::utf16ToUtf8(box.text));
  return out;
}

testing::AssertionResult inThisOrder(const std::string& all, const std::vector<std::string>& texts) {
  size_t at = 0;
  for (const std::string& t : texts) {
    const size_t found = all.find(t, at);
    if (found == std::string::npos) {
      return testing::AssertionFailure() << "\"" << t << "\" is missing or out of order in:\n" << all;
    }
    // Matches may not overlap: "aa" asked for twice needs "aaaa".
    at = found + t.size();
  }
  return testing::AssertionSuccess();
}

}  // namespace testing_support
