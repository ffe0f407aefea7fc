#pragma once
// DDS files from A8R8G8B8 pixels: the tool that makes the sample textures,
// and the tests and benchmarks that need image files of their own. Levels
// below the top one are box-filtered halves; compressed formats are made by
// libsquish, which gives the same bytes for the same pixels.
#include <cstdint>
#include <span>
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

// TGA bytes of the image, uncompressed 32-bit, top row first (height
// fields named as images of that kind).
std::vector<uint8_t> makeTga(const Image& image);

// One description line: "<path> <width> <height> <format> <levels|full>
// <pattern> <colours...>" with the patterns
//   solid C | quadrants C C C C | checker <cell> C C | crosshair C C | spot C C | blob C C |
//   frame <width> C C | heights C C | blocks <cell> C C | slabs <cell> C C | grain <cell> C C
// (spot: the second colour at the centre fading into the first at the edge;
// blob: the first colour at the centre, fading to the second at the
// inscribed ellipse and beyond; frame: a border of the first colour around the second;
// heights: a height field between the two, a ramp along x with bumps, its mean halfway;
// blocks: masonry in a running bond, blocks two cells by one, each block its
// own blend of the two with texel noise and darker joints; slabs: the same in
// square cells on a plain grid; grain: planks a cell wide along x with wavy
// grain and dark gaps)
// and colours as AARRGGBB hex. False with a message for a malformed line.
// The pattern "wang C0 C1 C2 C3" draws a 4 x 3 atlas of Wang tiles: tile k
// in column k mod 4 and row k div 4, each cell cut along its diagonals into
// four triangles coloured by its edges (e0 top, e1 right, e2 bottom, e3
// left) with the colours of those edge numbers. The tiles' codes come from
// wangCodes (twelve codes, e0 in the top byte); without them the pattern is refused.
bool imageOfDescription(const std::string& line, std::string* path, Image* image, uint32_t* format, uint32_t* levels,
                        std::string* error, std::span<const uint32_t> wangCodes = {});

}  // namespace ddsmake
