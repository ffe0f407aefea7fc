#pragma once
// Image files to textures (D3DXGetImageInfoFromFile[InMemory] and
// D3DXCreateTextureFromFile[InMemory]Ex). Images are decoded by stb_image:
// BMP, JPEG, TGA, PNG, PPM and Radiance HDR, into the 32-bit formats
// A8R8G8B8 and X8R8G8B8. DDS files are read by our own reader: their levels
// are copied as they are when the format and size match, otherwise decoded
// and converted to the asked (uncompressed) format; compressed pixels are
// never encoded here.
#include <cstdint>

#include "platform/d3d9/d3d9_interfaces.h"

namespace platform::d3dx {

// Sizes, level counts, formats and filters that mean "choose for me".
constexpr uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;          // sizes: the file's, raised to a power of two
constexpr uint32_t D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;  // sizes: the file's as they are
constexpr uint32_t D3DX_FROM_FILE = 0xFFFFFFFDu;        // sizes, levels and format as in the file

constexpr uint32_t D3DX_FILTER_NONE = 1;  // no scaling: the image sits at the top left, the rest is black
constexpr uint32_t D3DX_FILTER_POINT = 2;
constexpr uint32_t D3DX_FILTER_LINEAR = 3;
constexpr uint32_t D3DX_FILTER_TRIANGLE = 4;
constexpr uint32_t D3DX_FILTER_BOX = 5;
constexpr uint32_t D3DX_FILTER_DITHER = 0x80000;  // accepted; 32-bit results need no dithering

// A mip filter that also skips the top levels of a DDS file.
constexpr uint32_t D3DX_SKIP_DDS_MIP_LEVELS(uint32_t levels, uint32_t filter) {
  return ((levels & 0x1Fu) << 26) | filter;
}

// The data is not an image this layer reads.
constexpr HResult D3DXERR_INVALIDDATA = d3d9::makeResult(0x88760B59u);

enum ImageFileFormat : uint32_t {
  D3DXIFF_BMP = 0,
  D3DXIFF_JPG = 1,
  D3DXIFF_TGA = 2,
  D3DXIFF_PNG = 3,
  D3DXIFF_DDS = 4,
  D3DXIFF_PPM = 5,
  D3DXIFF_DIB = 6,
  D3DXIFF_HDR = 7,
  D3DXIFF_PFM = 8,
};

// What the file records: its size and the pixel format its channels suggest.
struct ImageInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 1;
  uint32_t mipLevels = 1;
  uint32_t format = d3d9::D3DFMT_UNKNOWN;
  uint32_t resourceType = d3d9::D3DRTYPE_TEXTURE;
  uint32_t imageFileFormat = D3DXIFF_BMP;
};

HResult getImageInfoFromFileInMemory(const void* data, uint32_t size, ImageInfo* out);
HResult getImageInfoFromFile(const char* path, ImageInfo* out);

// Width and height: D3DX_DEFAULT (or 0), D3DX_DEFAULT_NONPOW2, D3DX_FROM_FILE
// or a size to scale to. Levels: D3DX_DEFAULT (or 0) for the whole chain,
// D3DX_FROM_FILE for one, or a count. Format: D3DFMT_UNKNOWN or
// D3DX_FROM_FILE keeps alpha when the file has it (A8R8G8B8, else
// X8R8G8B8); for a DDS file, the file's format. A non-zero colour key turns the pixels equal to it (alpha
// included) into transparent black. The palette is not used. On success the
// caller owns one reference to the texture; on failure *out is null.
// DDS files: a chain asked longer than the file's is completed by box
// filtering (for compressed formats it stops where the file's does); a size
// larger than the file's pads with transparent black under FILTER_NONE.
HResult createTextureFromFileInMemoryEx(d3d9::Device9* device, const void* data, uint32_t size, uint32_t width,
                                        uint32_t height, uint32_t mipLevels, uint32_t usage, uint32_t format,
                                        uint32_t pool, uint32_t filter, uint32_t mipFilter, d3d9::Color colorKey,
                                        ImageInfo* srcInfo, void* palette, d3d9::Texture9** out);
HResult createTextureFromFileEx(d3d9::Device9* device, const char* path, uint32_t width, uint32_t height,
                                uint32_t mipLevels, uint32_t usage, uint32_t format, uint32_t pool, uint32_t filter,
                                uint32_t mipFilter, d3d9::Color colorKey, ImageInfo* srcInfo, void* palette,
                                d3d9::Texture9** out);

}  // namespace platform::d3dx
