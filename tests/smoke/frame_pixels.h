#pragma once
// What a captured frame shows, by pixel properties: band means, colour
// spread, clear-colour pixels; and the mean colour of a sample texture,
// read from the game folder's own file, for comparing hues.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace smoke {

using Rgb = std::array<double, 3>;

// A part of the frame by fractions of its width and height.
struct Region {
  double left = 0.0, top = 0.0, right = 1.0, bottom = 1.0;
};

class FramePixels {
 public:
  // Empty (width 0) when the file holds no image.
  explicit FramePixels(const std::string& pngFile);
  int width() const { return width_; }
  int height() const { return height_; }
  // The mean colour of the rows from fraction `top` to `bottom` of the height.
  Rgb bandMean(double top, double bottom) const;
  // The mean colour of the region.
  Rgb regionMean(const Region& region) const;
  // Pixels of the region exactly of the colour 0xRRGGBB.
  int64_t pixelsOf(uint32_t rgb, const Region& region = {}) const;
  // Different colours among the pixels.
  size_t distinctColours() const;

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgba_;
};

// The mean colour of a material's texture: the ".tex" file in the game
// folder's materials names it, and the texture folders hold it as an
// uncompressed 32-bit DDS. The reason in `error` otherwise.
bool materialTextureMean(const std::string& gameFolder, const std::string& material, Rgb* mean, std::string* error);

// The colour's share of each channel: its hue and saturation without its brightness.
Rgb chromaticity(const Rgb& c);
double chromaticityDistance(const Rgb& a, const Rgb& b);
double luminance(const Rgb& c);

}  // namespace smoke
