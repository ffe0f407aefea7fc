#include "core/console_file.h"

#include <fstream>
#include <iterator>
#include <string>

#include "core/game_file_system.h"
#include "platform/system/system_layer.h"
#include "ui/error_box.h"

namespace core {

namespace {

class TextReader : public ConsoleLineReader {
 public:
  explicit TextReader(std::u16string text) : text_(std::move(text)) {}

  bool readLine(char16_t* buffer, size_t size) override {
    if (!buffer || size == 0) return false;
    if (at_ >= text_.size()) {
      buffer[0] = 0;
      return false;
    }
    size_t n = 0;
    while (n + 1 < size && at_ < text_.size()) {
      const char16_t c = text_[at_++];
      buffer[n++] = c;
      if (c == u'\n') break;
    }
    buffer[n] = 0;
    return true;
  }

 private:
  std::u16string text_;
  size_t at_ = 0;
};

// Text mode: bytes map to units one to one; CR LF reads as LF.
std::u16string textModeUnits(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(static_cast<char16_t>(b));
  }
  return text;
}

std::unique_ptr<ConsoleLineReader> openLoose(const std::u16string& path) {
  std::ifstream in(platform::nativePath(path.c_str()), std::ios::binary);
  if (!in) return nullptr;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return std::make_unique<TextReader>(textModeUnits(bytes));
}

}  // namespace

std::unique_ptr<ConsoleLineReader> openGameConsoleFile(const char16_t* name) {
  const char16_t* n = name ? name : u"";
  auto reader = openLoose(gGameFileSystem().rootFolder() + u"config/" + n);
  if (!reader) {
    ui::showErrorBox(
        u"Error - Unable to open game console file '%s'\nThis file should be located in the config\\ directory "
        u"inside the game folder.\n\nDoes the directory exist?  Is the game installed correctly?",
        n);
  }
  return reader;
}

std::unique_ptr<ConsoleLineReader> openUserConsoleFile(const char16_t* name) {
  return openLoose(gGameFileSystem().userFolder() + (name ? name : u""));
}

std::unique_ptr<ConsoleLineReader> makeConsoleTextReader(std::string_view bytes) {
  return std::make_unique<TextReader>(textModeUnits(bytes));
}

}  // namespace core
