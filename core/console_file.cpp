/*
 * Supplies console text line by line from a string in memory or from a stream of the game file
 * system, behind one interface. The memory reader's text is converted once, when it is made; the
 * stream reader passes each call on and closes its stream when destroyed. The open functions give
 * null when the file system gives no stream.
 */
#include "core/console_file.h"

#include <string>

#include "core/file_stream.h"
#include "core/game_file_system.h"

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
    // One unit is kept for the terminator. With size 4, "abcdef" and a line feed come out as
    // "abc", "def" and the line feed alone. A size of 1 returns an empty line and does not
    // advance.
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
    // Through unsigned char, so bytes from 0x80 up become units 0x80 to 0xFF and are not
    // sign-extended.
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    // Only the pair is folded: a carriage return on its own or as the last byte is kept.
    if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(static_cast<char16_t>(b));
  }
  return text;
}

// Lines of a stream of the file system, closed with the reader.
class StreamReader : public ConsoleLineReader {
 public:
  explicit StreamReader(FileStream* stream) : stream_(stream) {}
  // closeFileStream also deletes the stream, so the pointer is dead after this. It must not be
  // null, which readerOver sees to.
  ~StreamReader() override { stream_->closeFileStream(); }

  bool readLine(char16_t* buffer, size_t size) override {
    if (!buffer || size == 0) return false;
    // Capped rather than cut to its low 32 bits, where a size of 2^32 would become 0.
    const uint32_t n = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    if (stream_->readFileStreamLine(buffer, n)) return true;
    // A failed read may leave old or partial text behind; emptying it makes both readers end
    // alike.
    buffer[0] = 0;
    return false;
  }

 private:
  FileStream* stream_;
};

std::unique_ptr<ConsoleLineReader> readerOver(FileStream* stream) {
  if (!stream) return nullptr;
  return std::make_unique<StreamReader>(stream);
}

}  // namespace

std::unique_ptr<ConsoleLineReader> openGameConsoleFile(const char16_t* name) {
  return readerOver(gGameFileSystem().openGameConsoleFile(name));
}

std::unique_ptr<ConsoleLineReader> openUserConsoleFile(const char16_t* name) {
  return readerOver(gGameFileSystem().openUserFile(name));
}

std::unique_ptr<ConsoleLineReader> makeConsoleTextReader(std::string_view bytes) {
  return std::make_unique<TextReader>(textModeUnits(bytes));
}

}  // namespace core
