#pragma once
// The sample models and animations the build writes into mesh/: a warrior,
// a wizard and a skeleton (a biped body skinned to the bones and one rigid part),
// their animations, a long sword and a door frame. Same bytes on every run.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace modelgen {

struct SampleFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

std::vector<SampleFile> sampleModelFiles();

// The biped's bone names, in skeleton order.
std::vector<std::string> bipedBoneNames();

}  // namespace modelgen
