// modelgen <folder>: writes the sample models and animations into the folder.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/modelgen/sample_models.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: modelgen <output folder>\n");
    return 2;
  }
  std::error_code ec;
  // The error code keeps this call from throwing, and its value is not read: a folder that could
  // not be made shows up as a failed fopen below, which ends the run with 1 at the first file.
  std::filesystem::create_directories(argv[1], ec);
  for (const modelgen::SampleFile& f : modelgen::sampleModelFiles()) {
    const std::string path = std::string(argv[1]) + "/" + f.name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out || std::fwrite(f.bytes.data(), 1, f.bytes.size(), out) != f.bytes.size() || std::fclose(out) != 0) {
      std::fprintf(stderr, "modelgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
