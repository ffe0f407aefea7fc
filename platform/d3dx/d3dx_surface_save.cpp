/*
 * Saves a surface as BMP or JPEG by bringing its pixels to packed 24-bit RGB, encoding that in
 * memory and writing the result in one go. saveSurfaceToFile locks the surface directly and, if
 * the lock is refused, goes through readThroughCopy; both routes end in toRgb. The encoder
 * delivers its output through appendBytes into a vector, and the file is opened after encoding has
 * succeeded.
 */
#include "platform/d3dx/d3dx_surface_save.h"

#include <stb/stb_image_write.h>

#include <cstdio>
#include <vector>

namespace platform::d3dx {

using namespace d3d9;

namespace {

constexpr int kJpegQuality = 90;

// toRgb reads everything but R5G6B5 as four bytes a pixel, so a format added here needs its own
// branch there if it is laid out differently.
bool savable(uint32_t format) {
  return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5;
}

// Locked rows to tightly packed RGB, honouring the pitch.
void toRgb(const LockedRect& locked, uint32_t width, uint32_t height, uint32_t format, std::vector<uint8_t>& rgb) {
  rgb.resize(static_cast<size_t>(width) * height * 3);
  uint8_t* out = rgb.data();
  for (uint32_t y = 0; y < height; ++y) {
    const auto* row = static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch;
    for (uint32_t x = 0; x < width; ++x) {
      if (format == D3DFMT_R5G6B5) {
        const uint16_t p = static_cast<uint16_t>(row[2 * x] | (row[2 * x + 1] << 8));
        // Each field is widened to 0-255 with rounding, by adding half the divisor: a red of 16
        // gives (16 * 255 + 15) / 31 = 132, and 31 gives 255.
        const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        *out++ = static_cast<uint8_t>((r * 255 + 15) / 31);
        *out++ = static_cast<uint8_t>((g * 255 + 31) / 63);
        *out++ = static_cast<uint8_t>((b * 255 + 15) / 31);
      } else {  // B, G, R, A in memory
        const uint8_t* p = row + 4 * x;
        *out++ = p[2];
        *out++ = p[1];
        *out++ = p[0];
      }
    }
  }
}

// The pixels of a surface that cannot be locked, through a system-memory copy.
HResult readThroughCopy(Surface9* surface, const SurfaceDesc& desc, std::vector<uint8_t>& rgb) {
  Device9* device = nullptr;
  if (const HResult r = surface->getDevice(&device); FAILED(r)) return r;
  Surface9* copy = nullptr;
  // getRenderTargetData needs a system-memory surface of the same size and format as the target.
  HResult r =
      device->createOffscreenPlainSurface(desc.width, desc.height, desc.format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  if (SUCCEEDED(r)) r = device->getRenderTargetData(surface, copy);
  if (SUCCEEDED(r)) {
    LockedRect locked;
    r = copy->lockRect(&locked, nullptr, D3DLOCK_READONLY);
    if (SUCCEEDED(r)) {
      toRgb(locked, desc.width, desc.height, desc.format, rgb);
      copy->unlockRect();
    }
  }
  // Reached on failure too: copy is still null if it could not be created, and the reference from
  // getDevice is given back either way.
  if (copy) copy->release();
  device->release();
  return r;
}

// The encoder may call this many times for one image, so the bytes are appended and not assigned.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

HResult saveSurfaceToFile(const char* path, uint32_t fileFormat, Surface9* surface, const void* palette,
                          const Rect* rect) {
  if (!path || !surface || palette || rect) return D3DERR_INVALIDCALL;
  if (fileFormat != D3DXIFF_BMP && fileFormat != D3DXIFF_JPG) return D3DERR_INVALIDCALL;
  SurfaceDesc desc;
  if (const HResult r = surface->getDesc(&desc); FAILED(r)) return r;
  if (!savable(desc.format) || desc.width == 0 || desc.height == 0) return D3DERR_INVALIDCALL;

  std::vector<uint8_t> rgb;
  LockedRect locked;
  if (SUCCEEDED(surface->lockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    toRgb(locked, desc.width, desc.height, desc.format, rgb);
    surface->unlockRect();
  } else if (const HResult r = readThroughCopy(surface, desc, rgb); FAILED(r)) {
    return r;
  }

  // Encoded in memory first, so that a refused file is the only thing that
  // can fail once it is opened.
  std::vector<uint8_t> encoded;
  const int w = static_cast<int>(desc.width), h = static_cast<int>(desc.height);
  const int ok = fileFormat == D3DXIFF_JPG
                     ? stbi_write_jpg_to_func(appendBytes, &encoded, w, h, 3, rgb.data(), kJpegQuality)
                     : stbi_write_bmp_to_func(appendBytes, &encoded, w, h, 3, rgb.data());
  if (!ok) return E_FAIL;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return E_FAIL;
  const bool written = std::fwrite(encoded.data(), 1, encoded.size(), f) == encoded.size();
  // Closed whatever fwrite returned, and checked because buffered bytes may not be written out
  // until now.
  const bool closed = std::fclose(f) == 0;
  return written && closed ? D3D_OK : E_FAIL;
}

}  // namespace platform::d3dx
