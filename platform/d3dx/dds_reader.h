#pragma once
// DirectDraw-surface files (uncompressed 8/16/24/32-bit and DXT1 to DXT5,
// with mip chains) and the pixel conversions the texture loader makes:
// any of those formats to 32-bit A8R8G8B8 and back to the uncompressed ones.
// Compressed pixels are decoded with libsquish; nothing is encoded here.
#include <cstdint>
#include <vector>

namespace platform::d3dx {

struct DdsLevel {
  uint32_t width = 0, height = 0;
  uint32_t offset = 0;  // from the start of the file
  uint32_t size = 0;    // bytes
};

struct DdsImage {
  uint32_t width = 0, height = 0, depth = 1;
  uint32_t format = 0;  // a Direct3D format number
  std::vector<DdsLevel> levels;
};

// False for anything but a DDS file of a format listed above whose header,
// sizes and whole mip chain lie inside the data.
bool readDdsImage(const uint8_t* data, uint32_t size, DdsImage* out);

// Whether the converters below read and write the format.
bool isConvertibleFormat(uint32_t format);
bool isCompressedFormat(uint32_t format);

// One level's pixels, width x height, to A8R8G8B8 row by row. Formats
// without alpha read alpha 255; A8 reads black with its alpha.
bool decodeToArgb(uint32_t format, const uint8_t* bytes, uint32_t width, uint32_t height, uint32_t* argb);
// A8R8G8B8 pixels to an uncompressed format, rows pitch bytes apart.
bool encodeFromArgb(uint32_t format, const uint32_t* argb, uint32_t width, uint32_t height, uint8_t* bytes,
                    uint32_t pitch);

}  // namespace platform::d3dx
