// The tokenizer over the level-description keyword table, its typed readers
// picked by the input: 8-bit text as a loose text-mode file, a loose binary
// file and an archive entry, and UTF-16 lines of any units.
// First byte: the source (low two bits); second byte: the reader order.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/config_table.h"
#include "core/game_file_system.h"
#include "core/text_stream.h"
#include "tests/fuzz/support/fuzz_support.h"
#include "tools/tmbpack/tmb_writer.h"
#include "world/language/keyword_table.h"

namespace {

char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// The id of the first table word equal to the text without regard to case.
int32_t tableId(const char16_t* text) {
  for (const core::KeywordEntry& e : world::kLevelKeywords) {
    uint32_t i = 0;
    while (e.word[i] && text[i] && lower(e.word[i]) == lower(text[i])) ++i;
    if (e.word[i] == 0 && text[i] == 0) return static_cast<int32_t>(e.id);
  }
  return -1;
}

// A token is one of the six kinds, cut to its buffer, with a keyword's id
// exactly when it is a keyword, and that id the table's first for the word;
// the end of the file gives an empty word.
void checkToken(bool got, uint32_t type, int32_t id, const char16_t* text, uint32_t max) {
  uint32_t n = 0;
  while (n < max && text[n]) ++n;
  if (n >= max) __builtin_trap();
  if (!got) {
    if (type != core::kTokenWord || id != -1 || n != 0) __builtin_trap();
    return;
  }
  if (type > core::kTokenKeyword) __builtin_trap();
  if ((type == core::kTokenKeyword) != (id >= 0)) __builtin_trap();
  if (type == core::kTokenKeyword && n + 1 < max && tableId(text) != id) __builtin_trap();
  if (type != core::kTokenWord && n == 0) __builtin_trap();  // only a string can be empty
}

// Runs readers until the stream ends; a bounded number of calls, since
// restOfTextLine never fails.
void readTokens(core::TextStream& s, uint8_t order) {
  uint32_t type;
  int32_t id, i;
  float f, v[4];
  char16_t token[core::TextStream::kTokenUnits] = {};
  char16_t small[8];
  for (uint32_t call = 0; call < 20000; ++call) {
    const uint32_t which = (uint32_t(order >> ((call & 3) * 2)) + call) % 10;
    bool more = true;
    switch (which) {
      case 0:
        more = s.nextToken(&type, &id, token, core::TextStream::kTokenUnits);
        checkToken(more, type, id, token, core::TextStream::kTokenUnits);
        break;
      case 1:
        more = s.nextToken(&type, &id, small, 8);
        checkToken(more, type, id, small, 8);
        break;
      case 2: s.expectToken(world::kKwEquals); break;
      case 3: s.expectWord(u"room"); break;
      case 4: s.readTokenInt(&i); break;
      case 5: s.readTokenString(small, 8); break;
      case 6: s.readTokenFloat(&f); break;
      case 7: s.readTokenVector3(v); break;
      case 8: s.readTokenVector4(v); break;
      case 9: s.restOfTextLine(&type, &id, small, 8); break;
    }
    if ((call & 255) == 0) {
      char16_t message[64];
      core::formatTextStreamError(s, message, 64, u"%s", token);
    }
    if (!more) break;
    if (*s.cursor == 0 && s.fileStreamAtEnd()) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  fuzz::resetProcessState();
  const uint8_t source = data[0] & 3;
  const uint8_t order = data[1];
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  auto& files = core::gGameFileSystem();

  core::TextStream* stream = nullptr;
  if (source == 0 || source == 1) {
    fuzz::writeGameFile("database/fuzz.txt", text);
    if (source == 0) {
      stream = files.openDatabaseFile(u"fuzz.txt");
    } else {
      std::FILE* f = std::fopen((fuzz::gameFolder() + "database/fuzz.txt").c_str(), "rb");
      if (!f) return 0;
      stream = new core::TextStream;
      stream->initLooseFileStream(f, false);
      files.addOpenStream(stream);
    }
  } else if (source == 2) {
    std::string archive, error;
    tmbpack::buildArchive({{u"fuzz.txt", std::string(text)}}, tmbpack::kDefaultEpoch, &archive, &error);
    fuzz::writeGameFile("database.tmb", archive);
    core::gConfig().setConfigInt(cfg::kArchiveOnly, 1);
    if (!files.openArchives()) return 0;
    stream = files.openDatabaseFile(u"fuzz.txt");
  }
  if (stream) {
    stream->beginTokens(world::kLevelKeywords, world::kLevelKeywordCount);
    readTokens(*stream, order);
    stream->closeFileStream();
    return 0;
  }
  if (source != 3) return 0;

  // UTF-16 text: little-endian units, one line a line feed, each placed in
  // the tokenizer's line as the line reader leaves it.
  fuzz::writeGameFile("database/empty.txt", "");
  stream = files.openDatabaseFile(u"empty.txt");
  if (!stream) return 0;
  stream->beginTokens(world::kLevelKeywords, world::kLevelKeywordCount);
  std::u16string line;
  auto feed = [&] {
    const size_t n = line.size() < core::TextStream::kLineUnits - 1 ? line.size() : core::TextStream::kLineUnits - 1;
    line.copy(stream->line, n);
    stream->line[n] = 0;
    stream->cursor = stream->line;
    readTokens(*stream, order);
    line.clear();
  };
  for (size_t at = 0; at + 1 < text.size(); at += 2) {
    const char16_t unit = static_cast<char16_t>(uint8_t(text[at]) | (uint8_t(text[at + 1]) << 8));
    if (unit == u'\n') {
      feed();
    } else {
      line.push_back(unit);
    }
  }
  feed();
  stream->closeFileStream();
  return 0;
}
