/*
 * Paints test textures from one-line text descriptions and turns images into the bytes of DDS and
 * TGA files. imageOfDescription reads the size, format, level count, pattern and colours, then
 * computes each texel from its position with the helper for that pattern. The format and level
 * count it gives back suit makeDds, which writes the header and then appends each mip level,
 * shrunk by halve from the one before and encoded by levelBytes. makeTga stores a single image
 * uncompressed. Texels are 32-bit values throughout, with alpha in the top byte, then red, green
 * and blue. No state is kept between calls, so equal input gives equal bytes.
 */
#include "tools/ddsmake/dds_writer.h"

#include <squish.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/d3d9/d3d9_types.h"
#include "platform/d3dx/dds_reader.h"

namespace ddsmake {

using namespace platform::d3d9;

namespace {

// Appends the lowest byte first whatever the byte order of the machine, as DDS requires: 124
// becomes 7C 00 00 00.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// What the pixel-format part of the DDS header says about a format: bits per texel, one mask per
// channel and the flags. Block-compressed formats have no masks and are named by their four-cc
// instead. L8 puts its luminance mask in the red field.
struct Layout {
  uint32_t format, bits, r, g, b, a, flags;
};
// Pixel-format flags: 1 alpha pixels, 2 alpha only, 4 four-cc, 0x40 rgb, 0x20000 luminance.
constexpr Layout kLayouts[] = {
    {D3DFMT_A8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0x41},
    {D3DFMT_X8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0, 0x40},
    {D3DFMT_R8G8B8, 24, 0xFF0000, 0xFF00, 0xFF, 0, 0x40},
    {D3DFMT_R5G6B5, 16, 0xF800, 0x7E0, 0x1F, 0, 0x40},
    {D3DFMT_A1R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, 0x41},
    {D3DFMT_A4R4G4B4, 16, 0xF00, 0xF0, 0xF, 0xF000, 0x41},
    {D3DFMT_A8, 8, 0, 0, 0, 0xFF, 0x2},
    {D3DFMT_L8, 8, 0xFF, 0, 0, 0, 0x20000},
    {D3DFMT_DXT1, 0, 0, 0, 0, 0, 0x4},
    {D3DFMT_DXT3, 0, 0, 0, 0, 0, 0x4},
    {D3DFMT_DXT5, 0, 0, 0, 0, 0, 0x4},
};

// Encodes one mip level without a header. The buffer is sized from the pitch and the number of
// rows, which for compressed formats are rows of blocks; widening to size_t comes first so that
// the product is not formed in 32 bits.
std::vector<uint8_t> levelBytes(const Image& image, uint32_t format) {
  std::vector<uint8_t> bytes(size_t{formatPitch(format, image.width)} * formatRows(format, image.height));
  if (isBlockCompressed(format)) {
    // squish takes bytes in the order red, green, blue, alpha, while the texels hold alpha on top:
    // 0x80FF4020 has to become FF 40 20 80.
    std::vector<uint8_t> rgba(image.argb.size() * 4);
    for (size_t i = 0; i < image.argb.size(); ++i) {
      const uint32_t p = image.argb[i];
      rgba[i * 4] = static_cast<uint8_t>(p >> 16);
      rgba[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
      rgba[i * 4 + 2] = static_cast<uint8_t>(p);
      rgba[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
    }
    // The last choice stands for DXT5 because makeDds lets through no compressed formats but the
    // three in kLayouts. Range fit is the quicker and coarser of the colour fits in squish.
    const int flags = (format == D3DFMT_DXT1   ? squish::kDxt1
                       : format == D3DFMT_DXT3 ? squish::kDxt3
                                               : squish::kDxt5) |
                      squish::kColourRangeFit;
    squish::CompressImage(rgba.data(), static_cast<int>(image.width), static_cast<int>(image.height), bytes.data(),
                          flags);
  } else {
    platform::d3dx::encodeFromArgb(format, image.argb.data(), image.width, image.height, bytes.data(),
                                   formatPitch(format, image.width));
  }
  return bytes;
}

// Accepts exactly eight hex digits, alpha first, so FF00FF00 is opaque green. Checking the
// characters beforehand rules out the signs, blanks and 0x prefix that strtoul would take, and
// eight digits cannot overflow 32 bits.
bool parseColour(const std::string& word, uint32_t* out) {
  if (word.size() != 8 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  *out = static_cast<uint32_t>(std::strtoul(word.c_str(), nullptr, 16));
  return true;
}

// The second colour at the centre fading linearly into the first at the
// edge of the inscribed circle, and beyond it.
uint32_t spotColour(uint32_t outer, uint32_t inner, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  // Distances are measured from texel centres. In a 4 by 4 image texel (1, 1) lies 0.71 from the
  // centre with a radius of 2, so t is about 0.65; the corner (0, 0) lies 2.12 away and is clamped
  // to 0.
  const double dx = (x + 0.5) - width / 2.0, dy = (y + 0.5) - height / 2.0;
  const double radius = std::min(width, height) / 2.0;
  const double t = std::clamp(1.0 - std::sqrt(dx * dx + dy * dy) / radius, 0.0, 1.0);
  uint32_t c = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double a = (outer >> shift) & 0xFF, b = (inner >> shift) & 0xFF;
    c |= static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
  }
  return c;
}

}  // namespace

// Averages blocks of two by two texels into one, each channel by itself, alpha included. A side of
// 1 stays 1, and an odd side rounds down: a width of 5 gives 2, made from columns 0 to 3. The
// image must hold at least one texel, or n would be 0 in the division; makeDds checks this first.
Image halve(const Image& image) {
  Image out;
  out.width = image.width > 1 ? image.width / 2 : 1;
  out.height = image.height > 1 ? image.height / 2 : 1;
  out.argb.resize(size_t{out.width} * out.height);
  for (uint32_t y = 0; y < out.height; ++y) {
    for (uint32_t x = 0; x < out.width; ++x) {
      uint32_t sum[4] = {0, 0, 0, 0}, n = 0;
      for (uint32_t dy = 0; dy < 2; ++dy) {
        for (uint32_t dx = 0; dx < 2; ++dx) {
          const uint32_t sx = x * 2 + dx, sy = y * 2 + dy;
          // Once a side has shrunk to 1 the second sample lies outside the image. Skipping it and
          // counting n keeps the average right for two samples or one.
          if (sx >= image.width || sy >= image.height) continue;
          const uint32_t p = image.argb[size_t{sy} * image.width + sx];
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
          ++n;
        }
      }
      uint32_t p = 0;
      // Adding n / 2 rounds to the nearest value: with four samples a sum of 2 gives 1 and a sum
      // of 1 gives 0.
      for (int c = 0; c < 4; ++c) p |= ((sum[c] + n / 2) / n) << (8 * c);
      out.argb[size_t{y} * out.width + x] = p;
    }
  }
  return out;
}

// Returns an empty vector when the format has no layout, a side is zero or the texel count does
// not match the size. A level count of 0, or one longer than the chain down to 1 by 1, means the
// full chain.
std::vector<uint8_t> makeDds(const Image& top, uint32_t format, uint32_t levels) {
  const Layout* layout = nullptr;
  for (const Layout& l : kLayouts) {
    if (l.format == format) layout = &l;
  }
  if (!layout || top.width == 0 || top.height == 0 || top.argb.size() != size_t{top.width} * top.height) return {};
  uint32_t chain = 1;
  // Shrinks the sides by the same rule as halve, so the count agrees with the levels written
  // below. An 8 by 2 image has four: 8x2, 4x1, 2x1 and 1x1.
  for (uint32_t w = top.width, h = top.height; w > 1 || h > 1; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) ++chain;
  if (levels == 0 || levels > chain) levels = chain;

  // The order of the calls from here on is the file layout. The header size of 124 leaves out
  // these four magic bytes, and the 31 values that follow must add up to it.
  std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
  put32(out, 124);
  const bool compressed = isBlockCompressed(format);
  put32(out, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | (compressed ? 0x80000 : 0x8));  // caps, height, width, format, mips
  put32(out, top.height);
  put32(out, top.width);
  // Has to agree with the flag chosen above: 0x80000 announces the byte size of the whole top
  // level, 0x8 the bytes of one row. A 64 by 64 DXT1 image gives 2048, from 16 rows of 16 blocks
  // at 8 bytes each.
  put32(out,
        compressed ? formatPitch(format, top.width) * formatRows(format, top.height) : formatPitch(format, top.width));
  put32(out, 0);  // depth
  put32(out, levels);
  for (int i = 0; i < 11; ++i) put32(out, 0);
  // The size of the pixel-format part, which is eight values counting this one.
  put32(out, 32);
  put32(out, layout->flags);
  // The Direct3D value of a DXT format is its four-cc, so it can be written as it is.
  put32(out, compressed ? format : 0);
  put32(out, layout->bits);
  put32(out, layout->r);
  put32(out, layout->g);
  put32(out, layout->b);
  put32(out, layout->a);
  put32(out, 0x1000 | (levels > 1 ? 0x400008 : 0));  // texture, mipmap, complex
  for (int i = 0; i < 4; ++i) put32(out, 0);
  // Each level is made from the one before it, not from the top, and the levels follow each other
  // largest first with no padding. The top level must be written before the first halving.
  Image level = top;
  for (uint32_t i = 0; i < levels; ++i) {
    if (i > 0) level = halve(level);
    const std::vector<uint8_t> bytes = levelBytes(level, format);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

// The 18-byte header has no image id and no colour map, so the texels start right after it. Width
// and height are 16-bit fields, low byte first, so neither side may exceed 65535.
std::vector<uint8_t> makeTga(const Image& image) {
  std::vector<uint8_t> out(18, 0);
  out[2] = 2;  // uncompressed true colour
  out[12] = static_cast<uint8_t>(image.width & 0xFF);
  out[13] = static_cast<uint8_t>(image.width >> 8);
  out[14] = static_cast<uint8_t>(image.height & 0xFF);
  out[15] = static_cast<uint8_t>(image.height >> 8);
  out[16] = 32;
  out[17] = 0x28;  // 8 alpha bits, top row first
  out.reserve(out.size() + image.argb.size() * 4);
  // Going up from shift 0 writes blue, green, red, alpha, which is the order TGA stores.
  for (uint32_t c : image.argb) {
    for (int shift : {0, 8, 16, 24}) out.push_back(static_cast<uint8_t>(c >> shift));
  }
  return out;
}

// Matches the exact upper-case name and returns 0 for an unknown one, which imageOfDescription
// reports as an error. A name added here needs a row in kLayouts too, or makeDds returns nothing
// for it.
uint32_t formatNamed(const std::string& name) {
  static const std::pair<const char*, uint32_t> kNames[] = {{"A8R8G8B8", D3DFMT_A8R8G8B8},
                                                            {"X8R8G8B8", D3DFMT_X8R8G8B8},
                                                            {"R8G8B8", D3DFMT_R8G8B8},
                                                            {"R5G6B5", D3DFMT_R5G6B5},
                                                            {"A1R5G5B5", D3DFMT_A1R5G5B5},
                                                            {"A4R4G4B4", D3DFMT_A4R4G4B4},
                                                            {"A8", D3DFMT_A8},
                                                            {"L8", D3DFMT_L8},
                                                            {"DXT1", D3DFMT_DXT1},
                                                            {"DXT3", D3DFMT_DXT3},
                                                            {"DXT5", D3DFMT_DXT5}};
  for (const auto& [n, f] : kNames) {
    if (name == n) return f;
  }
  return 0;
}

namespace {

// How far a texel centre lies from the image centre, as a share of the
// distance to the nearest edge's middle: 0 at the centre, 1 and beyond
// outside the inscribed ellipse.
float blobWeight(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  // Both offsets run from -1 to 1 whatever the size, which makes the shape an ellipse in an oblong
  // image, where spotColour keeps a circle. With a width of 4, texel 0 lies at -0.75.
  const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 2.0f - 1.0f;
  const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * 2.0f - 1.0f;
  return std::min(1.0f, std::sqrt(dx * dx + dy * dy));
}

// A height field's weight: a ramp rising along x from 0.25 to 0.75 with
// bumps of up to 0.2 either way, three across and two down, so that the
// mean sits at one half.
float heightsWeight(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  constexpr float kTwoPi = 6.2831853f;
  const float fx = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
  const float fy = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
  // Stays between 0.05 and 0.95, so blendColours can use it without clamping. Both sines run
  // through whole periods, which is what lets the bumps cancel out over the image.
  return 0.25f + 0.5f * fx + 0.2f * std::sin(kTwoPi * 3.0f * fx) * std::sin(kTwoPi * 2.0f * fy);
}

// Each channel from a (weight 0) to b (weight 1), rounded.
uint32_t blendColours(uint32_t a, uint32_t b, float weight) {
  // The weight must lie between 0 and 1: nothing is clamped here, and a channel beyond 255 would
  // spill into the next one. Halfway from 00 to FF is 127.5 and rounds to 80.
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float from = static_cast<float>((a >> shift) & 0xFF), to = static_cast<float>((b >> shift) & 0xFF);
    out |= static_cast<uint32_t>(std::lround(from + (to - from) * weight)) << shift;
  }
  return out;
}

// The edge number the texel shows: the edge of its cell whose triangle
// (between the cell's diagonals) holds it.
uint32_t wangEdgeColour(uint32_t x, uint32_t y, uint32_t width, uint32_t height, std::span<const uint32_t> codes) {
  // Splits the image into four columns and three rows, whose twelve cells take their codes row by
  // row. At a width of 128, x = 70 falls in column 2.
  const uint32_t column = std::min(3u, x * 4 / width), row = std::min(2u, y * 3 / height);
  const uint32_t code = codes[row * 4 + column];
  // The texel centre within its cell, from 0 to 1 each way.
  const float u = (static_cast<float>(x) + 0.5f) * 4.0f / static_cast<float>(width) - static_cast<float>(column);
  const float v = (static_cast<float>(y) + 0.5f) * 3.0f / static_cast<float>(height) - static_cast<float>(row);
  // v grows downwards. A texel under neither diagonal is in the top triangle, under the rising one
  // alone in the right, under both in the bottom, and under the falling one alone in the left.
  const bool belowFalling = v > u, belowRising = v > 1.0f - u;
  const int edge = !belowFalling && !belowRising ? 0 : !belowFalling ? 1 : belowRising ? 2 : 3;
  // The code holds one edge per byte from the top down, in the order top, right, bottom, left:
  // edge 1 of 0x01020300 is 2.
  return (code >> (24 - 8 * edge)) & 0xFF;
}

// A texel's own noise, the same on every build: a 32-bit integer hash of
// the position and a seed, as a number in [0, 1).
float hashUnit(uint32_t x, uint32_t y, uint32_t seed) {
  // Unsigned arithmetic wraps by definition, which this mixing relies on. Callers pass different
  // seeds so that their noise at the same position is unrelated.
  uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  // Keeps the top 24 bits, which a float holds exactly. The largest result is then 16777215 /
  // 16777216; converting all 32 bits could round up to 1.
  return static_cast<float>(h >> 8) / 16777216.0f;
}

// Each colour channel scaled, alpha kept.
uint32_t shadeColour(uint32_t c, float scale) {
  uint32_t out = c & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const float v = static_cast<float>((c >> shift) & 0xFF) * scale;
    // Callers scale by more than 1: 240 times 1.1 is 264, which has to stop at 255 to stay out of
    // the next channel.
    out |= static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)) << shift;
  }
  return out;
}

// Masonry: blocks two cells long in rows one cell high, every other row
// shifted by a cell (square slabs in a plain grid when square is set), each
// block its own blend of the two colours with a grain of texel noise, and
// darker joints between them.
uint32_t masonryColour(const std::vector<uint32_t>& colours, uint32_t x, uint32_t y, uint32_t cell, bool square) {
  // cell is a divisor and must not be 0. With cell 8 and blocks, texel (20, 10) is in row 1, is
  // shifted to 28 and lands in column 1, as blocks are 16 long.
  const uint32_t row = y / cell;
  const uint32_t length = square ? cell : 2 * cell;
  const uint32_t shifted = square ? x : x + (row % 2) * cell;
  const uint32_t column = shifted / length;
  // Joints are one texel thick, on the top and left side of a block. Cells smaller than 4 have
  // none, as the joints would cover too much of them.
  const bool joint = cell >= 4 && (y % cell == 0 || shifted % length == 0);
  // Hashes the block's column and row, not the texel, so the whole block shares one blend. The
  // grain below hashes the texel with another seed.
  const float face = hashUnit(column, row, 1);
  const uint32_t base = blendColours(colours[0], colours[1], face);
  if (joint) return shadeColour(base, 0.6f);
  return shadeColour(base, 0.9f + 0.2f * hashUnit(x, y, 2));
}

// Planks one cell wide running along x, each its own blend of the two
// colours, with wavy grain lines and a dark gap between planks.
uint32_t grainColour(const std::vector<uint32_t>& colours, uint32_t x, uint32_t y, uint32_t cell) {
  constexpr float kTwoPi = 6.2831853f;
  const uint32_t plank = y / cell;
  // The gap is the top texel row of a plank and comes from the second colour, whatever blend the
  // plank itself has.
  if (cell >= 4 && y % cell == 0) return shadeColour(colours[1], 0.55f);
  // Each plank starts its grain at its own point of the wave, so the lines do not continue across
  // the gaps. The inner sine on y bends them within a plank.
  const float phase = hashUnit(plank, 0, 3) * kTwoPi;
  const float wave = std::sin(static_cast<float>(x) * 0.15f + phase + 0.8f * std::sin(static_cast<float>(y) * 0.7f));
  // The plank's share is below 0.35 and the wave's at most 0.3, so the weight stays under 0.65 and
  // needs no clamp.
  const uint32_t base =
      blendColours(colours[0], colours[1], 0.35f * hashUnit(plank, 0, 4) + 0.3f * (wave * 0.5f + 0.5f));
  return shadeColour(base, 0.92f + 0.16f * hashUnit(x, y, 5));
}

}  // namespace

// Takes a line such as "wall.dds 64 64 DXT1 full checker 8 FFFFFFFF FF000000". On failure it
// returns false with error set; path, format and levels may have been written by then, but the
// image is not touched until all checks have passed.
bool imageOfDescription(const std::string& line, std::string* path, Image* image, uint32_t* format, uint32_t* levels,
                        std::string* error, std::span<const uint32_t> wangCodes) {
  std::istringstream in(line);
  std::string formatName, levelWord, pattern;
  uint32_t width = 0, height = 0;
  if (!(in >> *path >> width >> height >> formatName >> levelWord >> pattern)) {
    *error = "expected: path width height format levels pattern colours";
    return false;
  }
  if (width == 0 || height == 0 || width > 4096 || height > 4096) {
    *error = "size out of range";
    return false;
  }
  *format = formatNamed(formatName);
  if (*format == 0) {
    *error = "unknown format " + formatName;
    return false;
  }
  *levels = levelWord == "full" ? 0 : static_cast<uint32_t>(std::strtoul(levelWord.c_str(), nullptr, 10));
  // strtoul gives 0 for a word without digits, so this catches both a written 0 and a non-number.
  // 0 is kept for full, which makeDds reads as the whole chain.
  if (levelWord != "full" && *levels == 0) {
    *error = "levels must be a count or full";
    return false;
  }
  uint32_t cell = 1;
  const bool celled =
      pattern == "checker" || pattern == "frame" || pattern == "blocks" || pattern == "slabs" || pattern == "grain";
  // The cell size stands before the colours and is read just for the patterns that use it;
  // elsewhere a number there is taken as a colour. Zero is refused because the painters divide by
  // it.
  if (celled && !(in >> cell && cell > 0)) {
    *error = pattern + " needs a cell size";
    return false;
  }
  // wangEdgeColour indexes the codes up to 2 * 4 + 3 = 11 without a check of its own.
  if (pattern == "wang" && wangCodes.size() != 12) {
    *error = "wang needs the table of the twelve tiles";
    return false;
  }
  // The number of colours each pattern takes, with 0 standing for an unknown name. A new pattern
  // needs an entry here and a branch in the loop below; without the branch it would be painted in
  // the first colour alone.
  const size_t wanted =
      pattern == "wang"        ? 4
      : pattern == "solid"     ? 1
      : pattern == "quadrants" ? 4
      : (pattern == "checker" || pattern == "crosshair" || pattern == "spot" || pattern == "blob" ||
         pattern == "frame" || pattern == "heights" || pattern == "blocks" || pattern == "slabs" || pattern == "grain")
          ? 2
          : 0;
  if (wanted == 0) {
    *error = "unknown pattern " + pattern;
    return false;
  }
  std::vector<uint32_t> colours;
  std::string word;
  while (in >> word) {
    uint32_t c = 0;
    if (!parseColour(word, &c)) {
      *error = "bad colour " + word;
      return false;
    }
    colours.push_back(c);
  }
  // The exact count is what lets the painters index the colours unchecked. Surplus colours are
  // refused as well as missing ones.
  if (colours.size() != wanted) {
    *error = "pattern " + pattern + " takes " + std::to_string(wanted) + " colours";
    return false;
  }
  image->width = width;
  image->height = height;
  image->argb.resize(size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // This is the whole of the solid pattern, which has no branch of its own.
      uint32_t c = colours[0];
      if (pattern == "quadrants") {
        // The colours go top left, top right, bottom left, bottom right. An odd side gives its
        // middle texel to the right or bottom half.
        c = colours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
      } else if (pattern == "checker") {
        c = colours[((x / cell) + (y / cell)) % 2];
      } else if (pattern == "spot") {
        c = spotColour(colours[0], colours[1], x, y, width, height);
      } else if (pattern == "frame") {
        // Adding cell to x, rather than taking it from width, avoids wrapping below zero when the
        // cell is larger than the image. At width 16 and cell 2 the right border is x = 14 and 15.
        const bool edge = x < cell || y < cell || x + cell >= width || y + cell >= height;
        c = colours[edge ? 0 : 1];
      } else if (pattern == "crosshair") {
        // The lines are two texels thick around the centre: x = 7 and 8 at width 16. Comparing x +
        // 1 avoids taking 1 from a half width of 0.
        const bool line = x == width / 2 || x + 1 == width / 2 || y == height / 2 || y + 1 == height / 2;
        c = colours[line ? 1 : 0];
      } else if (pattern == "wang") {
        // The mask keeps any edge number within the four colours.
        c = colours[wangEdgeColour(x, y, width, height, wangCodes) & 3];
      } else if (pattern == "blob") {
        c = blendColours(colours[0], colours[1], blobWeight(x, y, width, height));
      } else if (pattern == "blocks" || pattern == "slabs") {
        c = masonryColour(colours, x, y, cell, pattern == "slabs");
      } else if (pattern == "grain") {
        c = grainColour(colours, x, y, cell);
      } else if (pattern == "heights") {
        c = blendColours(colours[0], colours[1], heightsWeight(x, y, width, height));
      }
      image->argb[size_t{y} * width + x] = c;
    }
  }
  return true;
}

}  // namespace ddsmake
