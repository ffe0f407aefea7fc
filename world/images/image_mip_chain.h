#pragma once
// An image file from the texture folders read into 32-bit pixels, one image
// map per level of the loaded texture, through a reference device of its
// own: no renderer is needed.
#include <cstdint>

#include "world/images/image_map.h"

namespace core {
struct DataFileRef;
}

namespace world {

// Format codes of the loaded pixels.
enum ImageFormatCode : uint32_t {
  kImageFormatOther = 0,
  kImageFormatR8G8B8 = 1,
  kImageFormatArgb = 2,  // what a loaded chain holds
  kImageFormatR5G6B5 = 3,
  kImageFormatA1R5G5B5 = 4,
  kImageFormatA4R4G4B4 = 5,
  kImageFormatDxt1 = 6,
  kImageFormatDxt3 = 7,
  kImageFormatDxt5 = 8,
};

struct ImageMipChain {
  ImageMap* levels = nullptr;  // new[] of levelCount maps
  uint32_t levelCount = 0;
  uint32_t formatCode = 0;

  ImageMipChain() = default;
  ImageMipChain(const ImageMipChain&) = delete;
  ImageMipChain& operator=(const ImageMipChain&) = delete;
  ~ImageMipChain();
};

uint32_t imageFormatCode(uint32_t direct3DFormat);

// Looks the name up in the texture folders; false when it is missing.
bool loadImagePixelsFromFile(ImageMipChain& chain, const char16_t* name, uint32_t environment);
// True when the chain was filled (one level, A8R8G8B8). The reference
// device is made for the call and released after it.
bool loadImagePixels(ImageMipChain& chain, const core::DataFileRef* file, uint32_t environment);
// Frees every level, last first, then the array.
void freeImageMipChain(ImageMipChain& chain);

}  // namespace world
