#pragma once
// DDS files from A8R8G8B8 pixels: the tool that makes the sample textures,
// and the tests and benchmarks that need image files of their own. Levels
// below the top one are box-filtered halves; compressed formats are made by
// libsquish, which gives the same bytes for the same pixels.
#include <cstdint>
#include <string>
#include <vector>

namespace ddsmake {

struct Image {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> argb;  // row by row
};

// The next level of a chain: each texel the rounded mean of the 2 x 2 above it.
Image halve(const Image& image);
// levels 0 gives the whole chain. The format is a Direct3D format number:
// A8R8G8B8, X8R8G8B8, R8G8B8, R5G6B5, A1R5G5B5, A4R4G4B4, A8, L8, DXT1, DXT3
// or DXT5. Empty for anything else.
std::vector<uint8_t> makeDds(const Image& top, uint32_t format, uint32_t levels);
// Format names as written in the descriptions ("A8R8G8B8", "DXT1"...); 0 when unknown.
uint32_t formatNamed(const std::string& name);

// One description line: "<path> <width> <height> <format> <levels|full>
// <pattern> <colours...>" with the patterns
//   solid C | quadrants C C C C | checker <cell> C C | crosshair C C |
//   frame <width> C C (a border of the first colour around the second)
// and colours as AARRGGBB hex. False with a message for a malformed line.
bool imageOfDescription(const std::string& line, std::string* path, Image* image, uint32_t* format, uint32_t* levels,
                        std::string* error);

}  // namespace ddsmake
