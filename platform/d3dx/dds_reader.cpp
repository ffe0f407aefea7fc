/*
 * Turns a DDS file held in memory into a table of mip levels, and converts the pixels of one level
 * at a time to and from 32-bit ARGB. readDdsImage copies no pixels: it checks the header, picks a
 * Direct3D format number and records where each level lies, so the file bytes must outlive the use
 * of those offsets. That format number then selects the block or per-pixel path in decodeToArgb
 * and encodeFromArgb. The functions share no mutable state.
 */
#include "platform/d3dx/dds_reader.h"

#include <squish.h>

#include <cstring>

#include "platform/d3d9/d3d9_interfaces.h"

namespace platform::d3dx {

using namespace d3d9;

namespace {

constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
constexpr uint32_t kFlagAlphaPixels = 0x1;
constexpr uint32_t kFlagAlpha = 0x2;
constexpr uint32_t kFlagFourCC = 0x4;
constexpr uint32_t kFlagRgb = 0x40;
constexpr uint32_t kFlagLuminance = 0x20000;
constexpr uint32_t kHeaderFlagMipCount = 0x20000;

// Assembles the value byte by byte, so it works at unaligned addresses and gives the little-endian
// reading on any host.
uint32_t u32At(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

struct Masks {
  uint32_t bits, r, g, b, a;
  uint32_t format;
};
// Rows match only when bit count and all four masks are equal. The alpha mask alone tells an A
// format from its X twin, so a zero there is significant.
constexpr Masks kMaskTable[] = {
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, D3DFMT_A8R8G8B8},
    {32, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_X8R8G8B8},
    {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, D3DFMT_A8B8G8R8},
    {32, 0xFF, 0xFF00, 0xFF0000, 0, D3DFMT_X8B8G8R8},
    {24, 0xFF0000, 0xFF00, 0xFF, 0, D3DFMT_R8G8B8},
    {16, 0xF800, 0x7E0, 0x1F, 0, D3DFMT_R5G6B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000, D3DFMT_A1R5G5B5},
    {16, 0x7C00, 0x3E0, 0x1F, 0, D3DFMT_X1R5G5B5},
    {16, 0xF00, 0xF0, 0xF, 0xF000, D3DFMT_A4R4G4B4},
    {16, 0xF00, 0xF0, 0xF, 0, D3DFMT_X4R4G4B4},
};

// Yields D3DFMT_UNKNOWN for whatever has no exact match, which makes readDdsImage refuse the file.
// The D3DFMT_DXT numbers are themselves the four-character codes, hence the direct comparison.
uint32_t formatOfPixelFormat(const uint8_t* pf) {
  if (u32At(pf) != kPixelFormatSize) return D3DFMT_UNKNOWN;
  const uint32_t flags = u32At(pf + 4);
  if (flags & kFlagFourCC) {
    const uint32_t fourCC = u32At(pf + 8);
    for (uint32_t f : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}) {
      if (fourCC == f) return f;
    }
    return D3DFMT_UNKNOWN;
  }
  const uint32_t bits = u32At(pf + 12), r = u32At(pf + 16), g = u32At(pf + 20), b = u32At(pf + 24);
  // The alpha mask counts only when a flag announces it: a 32-bit file with mask 0xFF000000 but no
  // alpha flag is matched as X8R8G8B8.
  const uint32_t a = (flags & (kFlagAlphaPixels | kFlagAlpha)) ? u32At(pf + 28) : 0;
  if ((flags & kFlagAlpha) && !(flags & (kFlagRgb | kFlagLuminance)) && bits == 8 && a == 0xFF) return D3DFMT_A8;
  if ((flags & kFlagLuminance) && bits == 8 && r == 0xFF && a == 0) return D3DFMT_L8;
  if (!(flags & kFlagRgb)) return D3DFMT_UNKNOWN;
  for (const Masks& m : kMaskTable) {
    if (m.bits == bits && m.r == r && m.g == g && m.b == b && m.a == a) return m.format;
  }
  return D3DFMT_UNKNOWN;
}

// Widened before multiplying, so the product cannot wrap in 32 bits ahead of the caller's bounds
// check.
uint64_t levelBytes(uint32_t format, uint32_t width, uint32_t height) {
  return uint64_t{formatPitch(format, width)} * formatRows(format, height);
}

// Both directions round to nearest, so 5-bit 16 expands to (4080 + 15) / 31 = 132 and reduces back
// to (4092 + 127) / 255 = 16. The full value of a channel maps to 255 and back.
uint32_t expand(uint32_t v, int bits) { return (v * 255u + ((1u << bits) - 1) / 2) / ((1u << bits) - 1); }
uint32_t reduce(uint32_t v, int bits) { return (v * ((1u << bits) - 1) + 127) / 255; }

// DXT2 shares its block layout with DXT3, and DXT4 with DXT5. Everything unlisted falls to kDxt5,
// so callers test isBlockCompressed first.
int squishFlags(uint32_t format) {
  if (format == D3DFMT_DXT1) return squish::kDxt1;
  if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) return squish::kDxt3;
  return squish::kDxt5;
}

}  // namespace

bool isCompressedFormat(uint32_t format) { return isBlockCompressed(format); }

// The listed cases must stay in step with the switches in decodeToArgb and encodeFromArgb.
// Block-compressed formats also give true, though they can only be decoded.
bool isConvertibleFormat(uint32_t format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8:
    case D3DFMT_L8: return true;
    default: return isBlockCompressed(format);
  }
}

// Writes *out only on success; a failed read leaves the caller's image as it was.
bool readDdsImage(const uint8_t* data, uint32_t size, DdsImage* out) {
  // Requiring 128 bytes up front covers every header read below, including the pixel format at h +
  // 72.
  if (!data || !out || size < 4 + kHeaderSize || std::memcmp(data, "DDS ", 4) != 0) return false;
  const uint8_t* h = data + 4;
  if (u32At(h) != kHeaderSize) return false;
  const uint32_t flags = u32At(h + 4);
  DdsImage image;
  image.height = u32At(h + 8);
  image.width = u32At(h + 12);
  const uint32_t depth = u32At(h + 20);
  image.depth = depth == 0 ? 1 : depth;
  uint32_t levels = (flags & kHeaderFlagMipCount) ? u32At(h + 24) : 1;
  if (levels == 0) levels = 1;
  image.format = formatOfPixelFormat(h + 72);
  // Volume and cube files are not textures this layer makes.
  if (image.format == D3DFMT_UNKNOWN || image.depth != 1 || image.width == 0 || image.height == 0 ||
      image.width > 16384 || image.height > 16384 || levels > 32) {
    return false;
  }
  // Levels are packed back to back after the magic and header, largest first. Bytes left over
  // after the last level are accepted.
  uint64_t offset = 4 + kHeaderSize;
  uint32_t w = image.width, hgt = image.height;
  for (uint32_t i = 0; i < levels; ++i) {
    const uint64_t bytes = levelBytes(image.format, w, hgt);
    // The sum is 64-bit, so it cannot wrap. Passing this test also means offset and size both fit
    // the 32-bit casts below.
    if (offset + bytes > size) return false;
    image.levels.push_back({w, hgt, static_cast<uint32_t>(offset), static_cast<uint32_t>(bytes)});
    offset += bytes;
    // An 8x2 image has levels 8x2, 4x1, 2x1 and 1x1; a header that claims five is refused here.
    // Shorter chains are fine.
    if (w == 1 && hgt == 1 && i + 1 < levels) return false;  // more levels than a chain has
    w = w > 1 ? w / 2 : 1;
    hgt = hgt > 1 ? hgt / 2 : 1;
  }
  *out = std::move(image);
  return true;
}

// Does no bounds checks: bytes must hold the whole level and argb must have room for width *
// height pixels.
bool decodeToArgb(uint32_t format, const uint8_t* bytes, uint32_t width, uint32_t height, uint32_t* argb) {
  if (isBlockCompressed(format)) {
    const int flags = squishFlags(format);
    const uint32_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
    // Rounds up, since a partly covered block is stored whole: a width of 5 takes two blocks.
    const uint32_t across = (width + 3) / 4;
    uint8_t rgba[64];
    for (uint32_t by = 0; by < (height + 3) / 4; ++by) {
      for (uint32_t bx = 0; bx < across; ++bx) {
        squish::Decompress(rgba, bytes + (size_t{by} * across + bx) * blockBytes, flags);
        for (uint32_t py = 0; py < 4; ++py) {
          for (uint32_t px = 0; px < 4; ++px) {
            const uint32_t x = bx * 4 + px, y = by * 4 + py;
            // Drops the texels that pad a block past the image edge; a 2x2 level keeps 4 of the 16
            // decoded.
            if (x >= width || y >= height) continue;
            const uint8_t* p = rgba + (py * 4 + px) * 4;
            // squish writes bytes in the order R, G, B, A, so they are regrouped into ARGB.
            argb[size_t{y} * width + x] = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
          }
        }
      }
    }
    return true;
  }
  // Source rows are taken as tightly packed, the same pitch levelBytes uses to size a level.
  const uint32_t pitch = formatPitch(format, width);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = bytes + size_t{y} * pitch;
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t a = 255, r = 0, g = 0, b = 0;
      // Read ahead of the switch for every format of two or more bytes per pixel. The 8-bit
      // formats are left out because x * 2 would run past the end of their rows.
      const uint16_t v16 =
          format == D3DFMT_A8 || format == D3DFMT_L8 ? 0 : static_cast<uint16_t>(row[x * 2] | row[x * 2 + 1] << 8);
      switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: {
          const uint32_t v = u32At(row + x * 4);
          a = format == D3DFMT_A8R8G8B8 ? v >> 24 : 255;
          r = (v >> 16) & 0xFF;
          g = (v >> 8) & 0xFF;
          b = v & 0xFF;
          break;
        }
        case D3DFMT_A8B8G8R8:
        case D3DFMT_X8B8G8R8: {
          const uint32_t v = u32At(row + x * 4);
          a = format == D3DFMT_A8B8G8R8 ? v >> 24 : 255;
          b = (v >> 16) & 0xFF;
          g = (v >> 8) & 0xFF;
          r = v & 0xFF;
          break;
        }
        case D3DFMT_R8G8B8:
          b = row[x * 3];
          g = row[x * 3 + 1];
          r = row[x * 3 + 2];
          break;
        case D3DFMT_R5G6B5:
          r = expand(v16 >> 11, 5);
          g = expand((v16 >> 5) & 63, 6);
          b = expand(v16 & 31, 5);
          break;
        case D3DFMT_A1R5G5B5:
        case D3DFMT_X1R5G5B5:
          a = format == D3DFMT_A1R5G5B5 ? ((v16 >> 15) ? 255 : 0) : 255;
          r = expand((v16 >> 10) & 31, 5);
          g = expand((v16 >> 5) & 31, 5);
          b = expand(v16 & 31, 5);
          break;
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
          a = format == D3DFMT_A4R4G4B4 ? expand(v16 >> 12, 4) : 255;
          r = expand((v16 >> 8) & 15, 4);
          g = expand((v16 >> 4) & 15, 4);
          b = expand(v16 & 15, 4);
          break;
        case D3DFMT_A8: a = row[x]; break;
        case D3DFMT_L8: r = g = b = row[x]; break;
        default: return false;
      }
      argb[size_t{y} * width + x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  return true;
}

// Compressed and unknown formats are refused before anything is written. Bytes between the end of
// a row's pixels and pitch are left untouched.
bool encodeFromArgb(uint32_t format, const uint32_t* argb, uint32_t width, uint32_t height, uint8_t* bytes,
                    uint32_t pitch) {
  if (isBlockCompressed(format) || !isConvertibleFormat(format)) return false;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = bytes + size_t{y} * pitch;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t p = argb[size_t{y} * width + x];
      const uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      auto put16 = [&](uint32_t v) {
        row[x * 2] = static_cast<uint8_t>(v);
        row[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
      };
      auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) row[x * 4 + i] = static_cast<uint8_t>(v >> (8 * i));
      };
      switch (format) {
        case D3DFMT_A8R8G8B8: put32(p); break;
        // The X formats store their unused bits as ones, here and in the 16-bit cases below.
        case D3DFMT_X8R8G8B8: put32(p | 0xFF000000u); break;
        case D3DFMT_A8B8G8R8: put32(a << 24 | b << 16 | g << 8 | r); break;
        case D3DFMT_X8B8G8R8: put32(0xFF000000u | b << 16 | g << 8 | r); break;
        case D3DFMT_R8G8B8:
          row[x * 3] = static_cast<uint8_t>(b);
          row[x * 3 + 1] = static_cast<uint8_t>(g);
          row[x * 3 + 2] = static_cast<uint8_t>(r);
          break;
        case D3DFMT_R5G6B5: put16(reduce(r, 5) << 11 | reduce(g, 6) << 5 | reduce(b, 5)); break;
        case D3DFMT_A1R5G5B5:
          // One bit of alpha: 128 and above becomes opaque, 127 and below transparent.
          put16((a >= 128 ? 0x8000u : 0u) | reduce(r, 5) << 10 | reduce(g, 5) << 5 | reduce(b, 5));
          break;
        case D3DFMT_X1R5G5B5: put16(0x8000u | reduce(r, 5) << 10 | reduce(g, 5) << 5 | reduce(b, 5)); break;
        case D3DFMT_A4R4G4B4: put16(reduce(a, 4) << 12 | reduce(r, 4) << 8 | reduce(g, 4) << 4 | reduce(b, 4)); break;
        case D3DFMT_X4R4G4B4: put16(0xF000u | reduce(r, 4) << 8 | reduce(g, 4) << 4 | reduce(b, 4)); break;
        case D3DFMT_A8: row[x] = static_cast<uint8_t>(a); break;
        // The weights add up to 256, so white gives (65280 + 128) >> 8 = 255 and grey levels keep
        // their value.
        case D3DFMT_L8: row[x] = static_cast<uint8_t>((r * 77 + g * 150 + b * 29 + 128) >> 8); break;
        default: return false;
      }
    }
  }
  return true;
}

}  // namespace platform::d3dx
