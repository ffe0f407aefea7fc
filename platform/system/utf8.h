#pragma once
// UTF-16 <-> UTF-8 for everything that crosses into Linux (paths, stderr).
#include <string>
#include <string_view>

namespace platform {

std::string utf16ToUtf8(std::u16string_view text);
std::u16string utf8ToUtf16(std::string_view text);

}  // namespace platform
