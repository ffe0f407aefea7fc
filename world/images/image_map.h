#pragma once
// Images held in memory as 32-bit pixels: the height fields of floors and
// ceilings and the world map's pick mask. An image file is read once, at its
// own size, and then sampled as colours or as heights.
#include <cstdint>
#include <memory>

namespace platform::d3d9 {
class Device9;
}

namespace world {

// The format code of the loaded pixels (always A8R8G8B8 once loaded).
inline constexpr uint32_t kImageFormatA8R8G8B8 = 2;

// The texture folders an image is looked up in.
enum ImageFileKind : uint32_t {
  kEntityImage = 0,       // texturesEntity
  kEnvironmentImage = 1,  // texturesEnv: height fields
};

struct ImageMap {
  uint16_t width = 0;
  uint16_t height = 0;
  std::unique_ptr<uint32_t[]> pixels;  // width x height A8R8G8B8 values, row by row; null when empty
  uint32_t formatCode = 0;
};

// Reads the image of that kind and name (a loose file, or an archive
// entry's bytes) into the map; true at once when it already holds pixels. An
// image that is missing, does not decode, or is wider or higher than 65535
// pixels reports "Loading texture <name> failed" with the result code and
// leaves the map empty. The first form makes its scratch texture on a
// reference device of its own.
bool loadImageMap(ImageMap& map, uint32_t kind, const char16_t* name);
bool loadImageMap(ImageMap& map, uint32_t kind, const char16_t* name, platform::d3d9::Device9* device);

void freeImageMap(ImageMap& map);

namespace image_detail {
// The pixel index of (x, y), where x equal to the width reads the last
// column and y equal to the height the last row; -1 beyond that or when empty.
inline int64_t pixelIndex(const ImageMap& map, uint32_t x, uint32_t y) {
  if (!map.pixels || map.width == 0 || map.height == 0) return -1;
  if (x == map.width) x = map.width - 1u;
  if (y == map.height) y = map.height - 1u;
  if (x >= map.width || y >= map.height) return -1;
  return int64_t{y} * map.width + x;
}
}  // namespace image_detail

// The pixel at (x, y); 0 beyond the image and for an empty map.
inline uint32_t imageMapPixel(const ImageMap& map, uint32_t x, uint32_t y) {
  const int64_t i = image_detail::pixelIndex(map, x, y);
  return i < 0 ? 0u : map.pixels[i];
}

// ((r + g + b) x 0.33333334 - 128) x scale: mid-grey is 0, white 127 x
// scale, black -128 x scale; 0 beyond the image and for an empty map.
inline float imageMapHeight(const ImageMap& map, uint32_t x, uint32_t y, float scale) {
  const int64_t i = image_detail::pixelIndex(map, x, y);
  if (i < 0) return 0.0f;
  const uint32_t p = map.pixels[i];
  const uint32_t sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
  return (static_cast<float>(sum) * 0.33333334f - 128.0f) * scale;
}

}  // namespace world
