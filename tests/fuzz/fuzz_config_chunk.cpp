// The configuration chunk of a saved game, read from a loose binary file
// into the table.
#include <cstdint>
#include <string_view>

#include "core/config_table.h"
#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "tests/fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetProcessState();
  fuzz::writeUserFile("chunk.velmorrow", std::string_view(reinterpret_cast<const char*>(data), size));
  core::FileStream* stream = core::gGameFileSystem().openSavedGame(u"chunk");
  if (!stream) return 0;
  core::gConfig().readConfigChunk(stream);
  stream->closeFileStream();
  return 0;
}
