/*
 * Measures colours in captured frames and in the game's own texture files, so that tests can
 * compare what was drawn with what should show. A PNG is decoded once into a buffer of four bytes
 * a pixel, and the region measures then walk that buffer by fractions of its size. A second path
 * follows a material file to its DDS texture and averages the pixels. Both give means on a 0 to
 * 255 scale, which the colour functions at the end reduce to hue or brightness.
 */
#include "tests/smoke/frame_pixels.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_set>

namespace smoke {

FramePixels::FramePixels(const std::string& pngFile) {
  int n = 0;
  // The last argument asks for four channels whatever the file holds, so the row arithmetic
  // elsewhere can count on 4 bytes a pixel; n receives the file's own channel count and is not
  // used.
  unsigned char* image = stbi_load(pngFile.c_str(), &width_, &height_, &n, 4);
  if (!image) {
    width_ = height_ = 0;
    return;
  }
  rgba_.assign(image, image + static_cast<size_t>(width_) * height_ * 4);
  stbi_image_free(image);
}

Rgb FramePixels::bandMean(double top, double bottom) const { return regionMean({0.0, top, 1.0, bottom}); }

Rgb FramePixels::regionMean(const Region& region) const {
  // Fractions become pixel edges by truncation, and the end edge is exclusive: at width 1024, 0.25
  // to 0.75 covers columns 256 to 767. Clamping x1 to at least x0 makes a reversed region empty,
  // so the count below cannot go negative.
  const int x0 = std::clamp(static_cast<int>(region.left * width_), 0, width_);
  const int x1 = std::clamp(static_cast<int>(region.right * width_), x0, width_);
  const int y0 = std::clamp(static_cast<int>(region.top * height_), 0, height_);
  const int y1 = std::clamp(static_cast<int>(region.bottom * height_), y0, height_);
  Rgb sum{0.0, 0.0, 0.0};
  const size_t count = static_cast<size_t>(y1 - y0) * static_cast<size_t>(x1 - x0);
  for (int y = y0; y < y1; ++y) {
    const uint8_t* row = rgba_.data() + static_cast<size_t>(y) * width_ * 4;
    for (int x = x0; x < x1; ++x) {
      for (int c = 0; c < 3; ++c) sum[c] += row[x * 4 + c];
    }
  }
  // An empty region, or a frame that failed to load, gives black here and avoids dividing by zero.
  if (count == 0) return sum;
  for (double& v : sum) v /= static_cast<double>(count);
  return sum;
}

int64_t FramePixels::pixelsOf(uint32_t rgb, const Region& region) const {
  const int x0 = std::clamp(static_cast<int>(region.left * width_), 0, width_);
  const int x1 = std::clamp(static_cast<int>(region.right * width_), x0, width_);
  const int y0 = std::clamp(static_cast<int>(region.top * height_), 0, height_);
  const int y1 = std::clamp(static_cast<int>(region.bottom * height_), y0, height_);
  int64_t n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = rgba_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
      // Alpha is left out of the comparison, and the match is exact: a colour one step off in one
      // channel is not counted.
      n += ((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]) == rgb;
    }
  }
  return n;
}

size_t FramePixels::distinctColours() const {
  std::unordered_set<uint32_t> seen;
  for (size_t i = 0; i + 3 < rgba_.size(); i += 4) {
    seen.insert((uint32_t{rgba_[i]} << 16) | (uint32_t{rgba_[i + 1]} << 8) | rgba_[i + 2]);
  }
  return seen.size();
}

namespace {

uint32_t word(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  // Copying avoids a misaligned read. The caller must have checked that four bytes exist at the
  // offset.
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

bool materialTextureMean(const std::string& gameFolder, const std::string& material, Rgb* mean, std::string* error) {
  namespace fs = std::filesystem;
  std::istringstream tex(readBytes(fs::path(gameFolder) / "materials" / material));
  std::string line, texture;
  while (std::getline(tex, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A later texture line replaces an earlier one.
    if (line.rfind("texture=", 0) == 0) texture = line.substr(8);
  }
  if (texture.empty()) {
    *error = material + " names no texture";
    return false;
  }
  std::string dds;
  for (const char* folder : {"texturesEnv", "texturesEntity"}) {
    if (fs::exists(fs::path(gameFolder) / folder / texture)) dds = readBytes(fs::path(gameFolder) / folder / texture);
  }
  // The header: magic, size 124, height at 12, width at 16; the pixel
  // format's flags at 80, bit count at 88 and the red, green, blue masks after.
  if (dds.size() < 128 || dds.compare(0, 4, "DDS ") != 0) {
    *error = texture + " of " + material + " is no DDS file in the game folder";
    return false;
  }
  const uint32_t height = word(dds, 12), width = word(dds, 16);
  const bool rgb = (word(dds, 80) & 0x40u) != 0;
  if (!rgb || word(dds, 88) != 32 || word(dds, 92) != 0x00FF0000u || word(dds, 96) != 0x0000FF00u ||
      word(dds, 100) != 0x000000FFu) {
    *error = texture + " is not uncompressed 32-bit: its mean colour is not read here";
    return false;
  }
  // Widening before the multiplication keeps a large width and height from wrapping in 32 bits.
  // Only this many pixels are read, so smaller mip levels stored after them do not enter the mean.
  const size_t count = static_cast<size_t>(width) * height;
  if (count == 0 || dds.size() < 128 + count * 4) {
    *error = texture + " is cut short";
    return false;
  }
  Rgb sum{0.0, 0.0, 0.0};
  for (size_t i = 0; i < count; ++i) {
    const auto* p = reinterpret_cast<const uint8_t*>(dds.data() + 128 + i * 4);  // B, G, R, A
    sum[0] += p[2];
    sum[1] += p[1];
    sum[2] += p[0];
  }
  for (double& v : sum) v /= static_cast<double>(count);
  *mean = sum;
  return true;
}

Rgb chromaticity(const Rgb& c) {
  const double total = c[0] + c[1] + c[2];
  // Black has no hue, so it counts as neutral grey. Otherwise brightness cancels out: (200, 100,
  // 100) and (100, 50, 50) both give (0.5, 0.25, 0.25).
  if (total <= 0.0) return {1.0 / 3, 1.0 / 3, 1.0 / 3};
  return {c[0] / total, c[1] / total, c[2] / total};
}

double chromaticityDistance(const Rgb& a, const Rgb& b) {
  const Rgb p = chromaticity(a), q = chromaticity(b);
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

// The weights add up to 1, so a grey keeps its own value: (100, 100, 100) gives 100.
double luminance(const Rgb& c) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; }

}  // namespace smoke
