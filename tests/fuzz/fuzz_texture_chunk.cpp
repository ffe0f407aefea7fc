// The texture list chunk of a saved game, read from a loose binary file by
// the texture manager.
#include <cstdint>
#include <string_view>

#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "render/texture_manager.h"
#include "tests/fuzz/support/assets/asset_support.h"
#include "tests/fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetAssetState();
  fuzz::writeUserFile("chunk.velmorrow", std::string_view(reinterpret_cast<const char*>(data), size));
  core::FileStream* stream = core::gGameFileSystem().openSavedGame(u"chunk");
  if (!stream) return 0;
  render::TextureManager manager;
  manager.readTextureListChunk(stream);
  stream->closeFileStream();
  return 0;
}
