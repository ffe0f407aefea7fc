// The configuration as start-up reads it: the game folder's game.cfg, the
// user's copy, then the command line; then the saved-game chunk of the
// result read into a second table.
// Sections: game folder's file, user's file, command line.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/config_table.h"
#include "core/file_stream.h"
#include "core/game_file_system.h"
#include "tests/fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::resetProcessState();
  const auto sections = fuzz::splitSections(data, size);
  fuzz::writeGameFile("config/game.cfg", sections[0]);
  if (sections.size() > 1) fuzz::writeUserFile("game.cfg", sections[1]);
  std::string commandLine = sections.size() > 2 ? std::string(sections[2]) : std::string();
  commandLine = commandLine.c_str();  // the process hands it over zero-terminated

  core::ConfigTable& config = core::gConfig();
  config.loadConfig(commandLine.c_str(), u"game.cfg");
  const std::u16string wide = fuzz::widenBytes(commandLine);
  config.maskSecrets(wide.c_str());

  // The saved-game chunk of the result, read back into a fresh table.
  const std::string chunkPath = fuzz::userFolder() + "chunk.bin";
  if (std::FILE* f = std::fopen(chunkPath.c_str(), "w+b")) {
    auto* stream = new core::FileStream;
    stream->initLooseFileStream(f);
    config.writeConfigChunk(stream);
    stream->seekFileStreamTo(0);
    core::ConfigTable reread;
    if (!reread.readConfigChunk(stream)) __builtin_trap();  // the writer's own chunk
    stream->closeFileStream();
    // Every persistent number comes back as it was.
    for (uint32_t id = 0; id < config.count(); ++id) {
      const core::ConfigEntry& e = config.entry(id);
      if (!e.persist || e.isDefault || e.type == core::ConfigType::String) continue;
      if (e.type == core::ConfigType::Integer && reread.getConfigInt(id) != config.getConfigInt(id)) __builtin_trap();
      const float a = reread.getConfigFloat(id), b = config.getConfigFloat(id);
      if (e.type == core::ConfigType::Float && std::memcmp(&a, &b, sizeof a) != 0) __builtin_trap();
    }
  }
  return 0;
}
