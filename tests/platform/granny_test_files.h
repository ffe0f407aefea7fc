#pragma once
// Small glTF binary files for the runtime's tests, made with the model
// writer, and a log that collects the runtime's messages.
#include <string>
#include <vector>

#include "platform/granny/granny.h"
#include "tools/modelgen/gltf_builder.h"

namespace granny_test {

struct LogCapture {
  LogCapture();
  ~LogCapture();
  std::vector<std::string> errors;
};

struct ReadFile {
  explicit ReadFile(const std::vector<uint8_t>& bytes)
      : file(platform::granny::GrannyReadEntireFileFromMemory(int(bytes.size()), bytes.data())),
        info(platform::granny::GrannyGetFileInfo(file)) {}
  ~ReadFile() { platform::granny::GrannyFreeFile(file); }
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  platform::granny::granny_file* file;
  platform::granny::granny_file_info* info;
};

// Two bones, "a" at the origin and its child "b" at glTF x = 1, and a skinned
// strip of three vertices at glTF x = 0, 2 and 2: on a, on b, and half on each.
struct StripOptions {
  int jointType = 5121;   // unsigned byte
  int weightType = 5126;  // float; 5121 or 5123 store them normalised
};
modelgen::GltfBuilder skinnedStrip(const StripOptions& options = {});

// One bone (node "bone", with a one-triangle mesh) and, in a separate file,
// an animation of node "BONE" moving it along glTF x: keys at 0, 1, 2 s of
// x = 0, 2, 6.
std::vector<uint8_t> oneBoneModel();
std::vector<uint8_t> oneBoneAnimation(const std::string& interpolation);

}  // namespace granny_test
