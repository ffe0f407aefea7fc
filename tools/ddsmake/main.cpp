// ddsmake <descriptions.txt> <output folder>: writes one DDS file per
// description line (see dds_writer.h) below the output folder; a path
// ending in ".tga" gets the top level as a TGA file instead. Blank lines
// and lines starting with "#" are skipped. The same descriptions give the
// same files on every build.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "render/texture_atlas.h"
#include "tools/ddsmake/dds_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ddsmake <descriptions.txt> <output folder>\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "ddsmake: cannot read %s\n", argv[1]);
    return 1;
  }
  // The Wang atlas is drawn from the renderer's own table of tiles.
  uint32_t wangCodes[render::kWangTileCount];
  for (uint32_t k = 0; k < render::kWangTileCount; ++k) wangCodes[k] = render::wangTileCode(k);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
    std::string path, error;
    ddsmake::Image image;
    uint32_t format = 0, levels = 0;
    if (!ddsmake::imageOfDescription(line, &path, &image, &format, &levels, &error, wangCodes)) {
      std::fprintf(stderr, "ddsmake: %s:%d: %s\n", argv[1], number, error.c_str());
      return 1;
    }
    if (path.find("..") != std::string::npos || path.empty() || path[0] == '/') {
      std::fprintf(stderr, "ddsmake: %s:%d: the path must stay below the output folder\n", argv[1], number);
      return 1;
    }
    const std::filesystem::path out = std::filesystem::path(argv[2]) / path;
    std::filesystem::create_directories(out.parent_path());
    const bool tga = path.size() > 4 && path.compare(path.size() - 4, 4, ".tga") == 0;
    const std::vector<uint8_t> bytes = tga ? ddsmake::makeTga(image) : ddsmake::makeDds(image, format, levels);
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
      std::fprintf(stderr, "ddsmake: cannot write %s\n", out.c_str());
      return 1;
    }
  }
  return 0;
}
