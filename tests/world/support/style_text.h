#pragma once
// Level-description text read through a real TextStream with the level
// keyword table, as the world's file readers read their files, and a small
// reader loop that hands each statement and block to the style parsers.
#include <cstdio>
#include <string>

#include "core/text_stream.h"
#include "world/language/keyword_table.h"
#include "world/language/style_block.h"
#include "world/language/style_parsers.h"
#include "world/language/token_reader.h"

namespace world_testing {

class StyleText {
 public:
  // Errors name the file as "style.txt".
  explicit StyleText(const std::string& text) : stream_(new core::TextStream), reader_(*stream_, u"style.txt") {
    std::FILE* file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    stream_->initLooseFileStream(file, true);
    stream_->setFileStreamPath(u"style.txt");
    world::beginLevelTokens(*stream_);
  }
  ~StyleText() { stream_->closeFileStream(); }
  StyleText(const StyleText&) = delete;
  StyleText& operator=(const StyleText&) = delete;

  world::TokenReader& reader() { return reader_; }

  // Reads to the end: "trim" and "channel" open their blocks, any other
  // token starts a room-style statement. False as soon as a block parser
  // gives up, as a culture file's reader stops.
  bool parseInto(world::StyleBlock& block) {
    while (reader_.next()) {
      bool ok = true;
      if (reader_.isKeyword(world::kKwTrim)) {
        ok = world::parseTrimBlock(reader_, block);
      } else if (reader_.isKeyword(world::kKwChannel)) {
        ok = world::parseChannelBlock(reader_, block);
      } else {
        ok = world::parseRoomStyle(reader_, block);
      }
      if (!ok) return false;
    }
    return true;
  }

 private:
  core::TextStream* stream_;  // deleted by its close
  world::TokenReader reader_;
};

}  // namespace world_testing
