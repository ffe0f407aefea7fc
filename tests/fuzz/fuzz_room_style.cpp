// Room-style statements, trim blocks and channel blocks of a culture file in
// the dungeon folder, read as the file readers read them, then every value
// evaluated the way the room builder asks for it.
#include <cstdint>
#include <string_view>

#include "core/game_file_system.h"
#include "core/random_channels.h"
#include "core/text_stream.h"
#include "tests/fuzz/support/fuzz_support.h"
#include "world/language/keyword_table.h"
#include "world/language/style_block.h"
#include "world/language/style_parsers.h"
#include "world/language/token_reader.h"

namespace {

// Asks each value for every type in turn, whatever type it was written as, so the conversions
// between types run as well as the plain reads. Results are dropped.
void evaluate(core::PtrArray<world::ParamValue>& values) {
  for (uint32_t i = 0; i < values.count; ++i) {
    world::ParamValue* v = values.items[i];
    if (!v) continue;
    float out[4];
    int32_t name = 0;
    v->paramInt();
    v->paramFloat();
    v->paramVector(out);
    v->paramString();
    v->paramName(&name);
    v->drawWeightedChoice();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetProcessState();
  // The fixed seed makes draws from this channel repeat for the same input.
  core::gRandomChannels().initRandomChannel(core::kRandomTerrain, 1234, 0, 0);
  fuzz::writeGameFile("dungeon/culture.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  core::TextStream* stream = core::gGameFileSystem().openDungeonFile(u"culture.txt");
  if (!stream) return 0;
  world::beginLevelTokens(*stream);
  world::TokenReader reader(*stream, u"culture.txt");
  world::StyleBlock block;
  bool ok = true;
  // Stops at the end of the tokens or at the first statement refused. What was parsed before a
  // refusal stays in the block and is still evaluated below. The keyword has already been read
  // when a parser is called, so each parser starts with it as the current token.
  while (ok && reader.next()) {
    if (reader.isKeyword(world::kKwTrim)) {
      ok = world::parseTrimBlock(reader, block);
    } else if (reader.isKeyword(world::kKwChannel)) {
      ok = world::parseChannelBlock(reader, block);
    } else {
      ok = world::parseRoomStyle(reader, block);
    }
  }
  // The block outlives the stream: its values are evaluated after the file is closed.
  stream->closeFileStream();
  evaluate(block.params);
  evaluate(block.listedParams46);
  evaluate(block.listedParams47);
  // The fixed range also asks for codes the block does not hold.
  for (uint32_t code = 0; code < 200; ++code) block.findStyleParam(code);
  return 0;
}
