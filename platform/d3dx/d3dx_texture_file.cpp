#include "platform/d3dx/d3dx_texture_file.h"

#include <stb/stb_image.h>

#include <algorithm>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/d3dx/dds_reader.h"

namespace platform::d3dx {

namespace {

using namespace d3d9;

bool startsWith(const uint8_t* data, uint32_t size, const char* magic, uint32_t length) {
  return size >= length && std::memcmp(data, magic, length) == 0;
}

// As the decoder knows a JPEG: any run of 0xFF fill bytes, then the start-of-image marker.
bool startsAsJpeg(const uint8_t* data, uint32_t size) {
  uint32_t at = 0;
  while (at < size && data[at] == 0xFF) ++at;
  return at > 0 && at < size && data[at] == 0xD8;
}

// The file format by its signature; TGA has none and is what is left.
// Formats stb reads but the utility layer never did (GIF, PSD, PIC) and PFM
// give false.
bool detectFileFormat(const uint8_t* data, uint32_t size, uint32_t* format) {
  if (startsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) {
    *format = D3DXIFF_PNG;
  } else if (startsWith(data, size, "BM", 2)) {
    *format = D3DXIFF_BMP;
  } else if (startsAsJpeg(data, size)) {
    *format = D3DXIFF_JPG;
  } else if (startsWith(data, size, "P5", 2) || startsWith(data, size, "P6", 2)) {
    *format = D3DXIFF_PPM;
  } else if (startsWith(data, size, "#?RADIANCE", 10) || startsWith(data, size, "#?RGBE", 6)) {
    *format = D3DXIFF_HDR;
  } else if (startsWith(data, size, "DDS ", 4)) {
    *format = D3DXIFF_DDS;
  } else if (startsWith(data, size, "GIF8", 4) || startsWith(data, size, "8BPS", 4) ||
             startsWith(data, size, "\x53\x80\xF6\x34", 4) || startsWith(data, size, "PF", 2) ||
             startsWith(data, size, "Pf", 2)) {
    return false;
  } else {
    *format = D3DXIFF_TGA;
  }
  return true;
}

uint32_t formatOfChannels(int channels) {
  switch (channels) {
    case 1: return D3DFMT_L8;
    case 2: return D3DFMT_A8L8;
    case 3: return D3DFMT_R8G8B8;
    default: return D3DFMT_A8R8G8B8;
  }
}

// The decoder trusts two formats' headers further than their bytes go; these
// checks come first.

// Binary PNM (P5 grey, P6 RGB): the header's three numbers read as the
// decoder reads them (blanks and "#" comments between them, one character
// after the last). The raster follows.
struct PnmHeader {
  uint64_t width = 0, height = 0, maxValue = 0;
  uint32_t rasterAt = 0;
  bool numbersFit = true;  // none above the decoder's largest side (its reader overflows past int)
};

bool readPnmHeader(const uint8_t* data, uint32_t size, PnmHeader* out) {
  constexpr uint64_t kLargest = uint64_t{1} << 24;
  uint32_t at = 2;
  auto next = [&]() -> int { return at < size ? data[at++] : (at = size + 1, 0); };
  auto atEnd = [&] { return at >= size; };
  auto blank = [](int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
  int c = next();
  for (uint64_t* n : {&out->width, &out->height, &out->maxValue}) {
    for (;;) {
      while (!atEnd() && blank(c)) c = next();
      if (atEnd() || c != '#') break;
      while (!atEnd() && c != '\n' && c != '\r') c = next();
    }
    while (c >= '0' && c <= '9') {
      *n = *n * 10 + static_cast<uint64_t>(c - '0');
      if (*n > kLargest) {
        out->numbersFit = false;
        *n = kLargest + 1;  // held there, so that sizes computed from it cannot overflow
      }
      c = next();
    }
  }
  out->rasterAt = at;
  return at <= size;
}

// The whole raster the header promises must follow it: the decoder does not
// check, and would read past the file's end.
bool pnmRasterFits(const uint8_t* data, uint32_t size) {
  PnmHeader h;
  if (!readPnmHeader(data, size, &h) || !h.numbersFit) return false;
  const uint64_t channels = data[1] == '6' ? 3 : 1;
  const uint64_t bytes = h.maxValue > 255 ? 2 : 1;
  return h.width * h.height * channels * bytes <= size - h.rasterAt;
}

// JPEG: a Huffman table holds at most 256 codes, and the decoder writes a
// table's code lengths into room for that many without checking the counts
// that a DHT segment gives. Every FF C4 pair of the file is taken for a DHT
// segment (wherever it lies, the decoder may meet it there) and its tables
// read as the decoder reads them, past the segment's length if the counts
// say so and as zeros past the file's end.
bool jpegTablesFit(const uint8_t* data, uint32_t size) {
  auto byte = [&](uint64_t at) -> uint32_t { return at < size ? data[at] : 0u; };
  for (uint32_t p = 0; p + 1 < size; ++p) {
    if (data[p] != 0xFF || data[p + 1] != 0xC4) continue;
    int64_t left = static_cast<int64_t>((byte(p + 2) << 8) | byte(p + 3)) - 2;
    uint64_t at = uint64_t{p} + 4;
    while (left > 0 && at < size) {
      const uint32_t kind = byte(at++);
      if ((kind >> 4) > 1 || (kind & 15) > 3) break;  // the decoder refuses the segment here
      uint32_t codes = 0;
      for (int i = 0; i < 16; ++i) codes += byte(at++);
      if (codes > 256) return false;
      at += codes;
      left -= 17 + static_cast<int64_t>(codes);
    }
  }
  return true;
}

// JPEG: the decoder does not clear its Huffman tables, and a scan that
// names a table no DHT segment defined before it decodes with whatever the
// memory held, reading past the table. The segments are walked as the
// decoder walks them (bytes between segments skipped, the entropy-coded data
// of a scan up to its next marker) and each scan's tables checked; anything
// the decoder refuses by itself is left to it.
bool jpegScansHaveTables(const uint8_t* data, uint32_t size) {
  bool defined[2][4] = {};
  uint64_t p = 0;
  auto byte = [&](uint64_t at) -> uint32_t { return at < size ? data[at] : 0u; };
  while (p + 1 < size) {
    if (data[p] != 0xFF) {
      ++p;
      continue;
    }
    const uint32_t marker = data[p + 1];
    if (marker == 0xFF) {  // a fill byte
      ++p;
      continue;
    }
    if (marker == 0xD9) return true;  // the end of the image
    if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
      p += 2;
      continue;
    }
    const uint64_t length = (byte(p + 2) << 8) | byte(p + 3);
    const uint64_t body = p + 4, end = p + 2 + length;
    if (length < 2) return true;  // the decoder refuses the segment
    if (marker == 0xC4) {
      uint64_t at = body;
      while (at < end && at < size) {
        const uint32_t kind = byte(at++);
        if ((kind >> 4) > 1 || (kind & 15) > 3) break;
        uint32_t codes = 0;
        for (int i = 0; i < 16; ++i) codes += byte(at++);
        defined[kind >> 4][kind & 15] = true;
        at += codes;
      }
    } else if (marker == 0xDA) {
      const uint32_t count = byte(body);
      const uint64_t spectrum = body + 1 + 2 * uint64_t{count};
      const uint32_t first = byte(spectrum), last = byte(spectrum + 1), high = byte(spectrum + 2) >> 4;
      for (uint32_t c = 0; c < count; ++c) {
        const uint32_t tables = byte(body + 2 + 2 * uint64_t{c});
        const uint32_t dc = tables >> 4, ac = tables & 15;
        if (dc > 3 || ac > 3) return true;  // refused by the decoder
        if (first == 0 && high == 0 && !defined[0][dc]) return false;
        if (last > 0 && !defined[1][ac]) return false;
      }
      // The scan's data runs to the next marker that is not a stuffed zero
      // or a restart.
      p = end;
      while (p + 1 < size &&
             !(data[p] == 0xFF && data[p + 1] != 0x00 && !(data[p + 1] >= 0xD0 && data[p + 1] <= 0xD7))) {
        ++p;
      }
      continue;
    }
    p = end;
  }
  return true;
}

HResult readInfo(const uint8_t* data, uint32_t size, ImageInfo* out) {
  if (!data || size == 0 || size > static_cast<uint32_t>(INT_MAX)) return D3DXERR_INVALIDDATA;
  ImageInfo info;
  if (!detectFileFormat(data, size, &info.imageFileFormat)) return D3DXERR_INVALIDDATA;
  if (info.imageFileFormat == D3DXIFF_DDS) {
    DdsImage dds;
    if (!readDdsImage(data, size, &dds)) return D3DXERR_INVALIDDATA;
    info.width = dds.width;
    info.height = dds.height;
    info.depth = dds.depth;
    info.mipLevels = static_cast<uint32_t>(dds.levels.size());
    info.format = dds.format;
    *out = info;
    return D3D_OK;
  }
  if (info.imageFileFormat == D3DXIFF_PPM) {
    PnmHeader header;
    readPnmHeader(data, size, &header);
    if (!header.numbersFit) return D3DXERR_INVALIDDATA;
  }
  if (info.imageFileFormat == D3DXIFF_JPG && (!jpegTablesFit(data, size) || !jpegScansHaveTables(data, size))) {
    return D3DXERR_INVALIDDATA;
  }
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels) || w <= 0 || h <= 0) {
    return D3DXERR_INVALIDDATA;
  }
  info.width = static_cast<uint32_t>(w);
  info.height = static_cast<uint32_t>(h);
  info.format = formatOfChannels(channels);
  *out = info;
  return D3D_OK;
}

bool readWholeFile(const char* path, std::vector<uint8_t>& bytes) {
  if (!path) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad() && bytes.size() <= UINT32_MAX;
}

// The most pixels a file's bytes can hold in its own format, so that a
// small damaged file whose header claims a large image is refused before
// that image is allocated and decoded (the decoder reads zeros past the end
// of a short file and makes the whole size):
//  - PNG: one-bit grey at deflate's best ratio, 1032 to 1;
//  - JPEG: at least one bit of Huffman code per 8 x 8 block (the first DC
//    scan of a progressive file), 512 pixels a byte;
//  - TGA: a run-length packet, its header byte and one pixel, gives at most
//    128 pixels; an uncompressed raster holds its pixels' bytes;
//  - BMP: an uncompressed raster of its bit depth (the decoder reads no
//    run-length BMP);
//  - HDR: a run of 127 pixels in two bytes for each of four channels;
//  - PNM: a raster of at least a byte a pixel.
uint64_t mostPixels(const ImageInfo& info, const uint8_t* data, uint32_t size) {
  const uint64_t bytes = size;
  switch (info.imageFileFormat) {
    case D3DXIFF_PNG: return bytes * 8 * 1032;
    case D3DXIFF_JPG: return bytes * 512;
    case D3DXIFF_TGA: {
      const uint32_t type = size > 2 ? data[2] : 0;
      const uint64_t pixelBytes = std::max<uint64_t>(1, size > 16 ? (data[16] + 7u) / 8u : 1u);
      return type >= 9 ? bytes * 128 / (1 + pixelBytes) : bytes / pixelBytes;
    }
    case D3DXIFF_BMP: {
      const uint32_t at = size > 14 && data[14] == 12 ? 24 : 28;  // the old 12-byte header, or the later ones
      const uint64_t bits = size > at + 1 ? uint64_t{data[at]} | (uint64_t{data[at + 1]} << 8) : 1;
      return bytes * 8 / std::max<uint64_t>(1, bits);
    }
    case D3DXIFF_HDR: return bytes * 16;
    default: return bytes;
  }
}

bool sizeFitsData(const ImageInfo& info, const uint8_t* data, uint32_t size) {
  return uint64_t{info.width} * info.height <= mostPixels(info, data, size);
}

struct Pixels {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> argb;  // row by row
};

uint32_t nextPowerOfTwo(uint32_t v) {
  uint32_t p = 1;
  while (p < v && p < 0x80000000u) p <<= 1;
  return p;
}

uint32_t fullChainLevels(uint32_t w, uint32_t h) {
  uint32_t levels = 1;
  while (w > 1 || h > 1) {
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
    ++levels;
  }
  return levels;
}

// Each target pixel averages the source pixels under it (a box filter),
// or takes the one at its top left (point).
Pixels resample(const Pixels& source, uint32_t width, uint32_t height, bool point) {
  Pixels out;
  out.width = width;
  out.height = height;
  out.argb.resize(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t y0 = static_cast<uint32_t>(uint64_t{y} * source.height / height);
    uint32_t y1 = static_cast<uint32_t>((uint64_t{y + 1} * source.height + height - 1) / height);
    if (point || y1 <= y0) y1 = y0 + 1;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t x0 = static_cast<uint32_t>(uint64_t{x} * source.width / width);
      uint32_t x1 = static_cast<uint32_t>((uint64_t{x + 1} * source.width + width - 1) / width);
      if (point || x1 <= x0) x1 = x0 + 1;
      uint64_t sum[4] = {0, 0, 0, 0};
      for (uint32_t sy = y0; sy < y1; ++sy) {
        for (uint32_t sx = x0; sx < x1; ++sx) {
          const uint32_t p = source.argb[static_cast<size_t>(sy) * source.width + sx];
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (c * 8)) & 0xFF;
        }
      }
      const uint64_t n = uint64_t{x1 - x0} * (y1 - y0);
      uint32_t p = 0;
      for (int c = 0; c < 4; ++c) p |= static_cast<uint32_t>((sum[c] + n / 2) / n) << (c * 8);
      out.argb[static_cast<size_t>(y) * width + x] = p;
    }
  }
  return out;
}

// No scaling: the image at the top left, black beyond it.
Pixels place(const Pixels& source, uint32_t width, uint32_t height) {
  Pixels out;
  out.width = width;
  out.height = height;
  out.argb.assign(static_cast<size_t>(width) * height, 0u);
  for (uint32_t y = 0; y < height && y < source.height; ++y) {
    for (uint32_t x = 0; x < width && x < source.width; ++x) {
      out.argb[static_cast<size_t>(y) * width + x] = source.argb[static_cast<size_t>(y) * source.width + x];
    }
  }
  return out;
}

HResult writeLevel(Texture9* texture, uint32_t level, const Pixels& pixels) {
  LockedRect locked;
  const HResult r = texture->lockRect(level, &locked, nullptr, 0);
  if (FAILED(r)) return r;
  auto* bytes = static_cast<uint8_t*>(locked.bits);
  for (uint32_t y = 0; y < pixels.height; ++y) {
    std::memcpy(bytes + static_cast<size_t>(y) * static_cast<size_t>(locked.pitch),
                pixels.argb.data() + static_cast<size_t>(y) * pixels.width, size_t{pixels.width} * 4);
  }
  return texture->unlockRect(level);
}

HResult writeBytes(Texture9* texture, uint32_t level, const uint8_t* source, uint32_t sourcePitch, uint32_t rows) {
  LockedRect locked;
  const HResult r = texture->lockRect(level, &locked, nullptr, 0);
  if (FAILED(r)) return r;
  auto* bytes = static_cast<uint8_t*>(locked.bits);
  const size_t copied = std::min<size_t>(sourcePitch, static_cast<size_t>(locked.pitch));
  for (uint32_t y = 0; y < rows; ++y) {
    std::memcpy(bytes + static_cast<size_t>(y) * static_cast<size_t>(locked.pitch),
                source + static_cast<size_t>(y) * sourcePitch, copied);
  }
  return texture->unlockRect(level);
}

HResult writeConverted(Texture9* texture, uint32_t level, uint32_t format, const Pixels& pixels) {
  if (format == D3DFMT_A8R8G8B8) return writeLevel(texture, level, pixels);
  LockedRect locked;
  const HResult r = texture->lockRect(level, &locked, nullptr, 0);
  if (FAILED(r)) return r;
  const bool ok = encodeFromArgb(format, pixels.argb.data(), pixels.width, pixels.height,
                                 static_cast<uint8_t*>(locked.bits), static_cast<uint32_t>(locked.pitch));
  texture->unlockRect(level);
  return ok ? D3D_OK : D3DERR_INVALIDCALL;
}

// The compressed file's blocks at the top left of a larger level; the rest
// is transparent black (DXT1: equal end colours with every index 3; the
// others: zero alpha and black).
std::vector<uint8_t> placeBlocks(uint32_t format, const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight,
                                 uint32_t width, uint32_t height) {
  const uint32_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
  const uint32_t across = (width + 3) / 4, down = (height + 3) / 4;
  const uint32_t sourceAcross = (sourceWidth + 3) / 4, sourceDown = (sourceHeight + 3) / 4;
  std::vector<uint8_t> out(size_t{across} * down * blockBytes, 0);
  for (uint32_t by = 0; by < down; ++by) {
    for (uint32_t bx = 0; bx < across; ++bx) {
      uint8_t* block = out.data() + (size_t{by} * across + bx) * blockBytes;
      if (bx < sourceAcross && by < sourceDown) {
        std::memcpy(block, source + (size_t{by} * sourceAcross + bx) * blockBytes, blockBytes);
      } else if (format == D3DFMT_DXT1) {
        std::memset(block + 4, 0xFF, 4);
      }
    }
  }
  return out;
}

bool sameBlockFamily(uint32_t a, uint32_t b) {
  auto family = [](uint32_t f) {
    if (f == D3DFMT_DXT2) return D3DFMT_DXT3;
    if (f == D3DFMT_DXT4) return D3DFMT_DXT5;
    return f;
  };
  return family(a) == family(b);
}

HResult createFromDds(Device9* device, const uint8_t* bytes, uint32_t size, uint32_t width, uint32_t height,
                      uint32_t mipLevels, uint32_t usage, uint32_t format, uint32_t pool, uint32_t filter,
                      uint32_t mipFilter, Color colorKey, ImageInfo* srcInfo, Texture9** out) {
  DdsImage dds;
  if (!readDdsImage(bytes, size, &dds)) return D3DXERR_INVALIDDATA;
  const uint32_t fileLevels = static_cast<uint32_t>(dds.levels.size());
  uint32_t skip = mipFilter == D3DX_DEFAULT ? 0 : (mipFilter >> 26) & 0x1Fu;
  if (skip >= fileLevels) return D3DERR_INVALIDCALL;
  const DdsLevel& top = dds.levels[skip];
  if (format == D3DFMT_UNKNOWN || format == D3DX_FROM_FILE) format = dds.format;
  if (!isConvertibleFormat(format)) return D3DERR_INVALIDCALL;

  auto sizeFor = [](uint32_t asked, uint32_t file) {
    if (asked == 0 || asked == D3DX_DEFAULT) return nextPowerOfTwo(file);
    if (asked == D3DX_DEFAULT_NONPOW2 || asked == D3DX_FROM_FILE) return file;
    return asked;
  };
  width = sizeFor(width, top.width);
  height = sizeFor(height, top.height);
  const uint32_t filterKind = filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : (filter & 0xFF);
  const uint32_t available = fileLevels - skip;
  const uint32_t chain = fullChainLevels(width, height);
  uint32_t levels =
      mipLevels == 0 || mipLevels == D3DX_DEFAULT ? chain : (mipLevels == D3DX_FROM_FILE ? available : mipLevels);
  if (levels > chain) levels = chain;

  const bool compressed = isCompressedFormat(format);
  const bool resized = width != top.width || height != top.height;
  if (compressed) {
    // Blocks are copied, never made: the file must hold this format, and a
    // larger size is padded only by whole blocks without filtering.
    if (!sameBlockFamily(format, dds.format)) return D3DXERR_INVALIDDATA;
    if (resized && (filterKind != D3DX_FILTER_NONE || top.width % 4 != 0 || top.height % 4 != 0)) {
      return D3DXERR_INVALIDDATA;
    }
    if (levels > available) levels = available;
  }

  Texture9* texture = nullptr;
  if (const HResult r = device->createTexture(width, height, levels, usage, format, pool, &texture, nullptr);
      FAILED(r)) {
    return r;
  }
  const uint32_t mipKind = mipFilter == D3DX_DEFAULT ? D3DX_FILTER_BOX : (mipFilter & 0xFF);
  Pixels pixels;
  HResult result = D3D_OK;
  for (uint32_t level = 0; level < levels && SUCCEEDED(result); ++level) {
    const uint32_t lw = std::max(1u, width >> level), lh = std::max(1u, height >> level);
    if (level < available) {
      const DdsLevel& source = dds.levels[skip + level];
      const uint8_t* sourceBytes = bytes + source.offset;
      if (format == dds.format && colorKey == 0 && source.width == lw && source.height == lh) {
        result = writeBytes(texture, level, sourceBytes, formatPitch(format, lw), formatRows(format, lh));
        if (!compressed && level + 1 >= available && level + 1 < levels) {
          pixels.width = lw;
          pixels.height = lh;
          pixels.argb.resize(size_t{lw} * lh);
          decodeToArgb(dds.format, sourceBytes, lw, lh, pixels.argb.data());
        }
        continue;
      }
      if (compressed) {
        const std::vector<uint8_t> placed = placeBlocks(format, sourceBytes, source.width, source.height, lw, lh);
        result = writeBytes(texture, level, placed.data(), formatPitch(format, lw), formatRows(format, lh));
        continue;
      }
      pixels.width = source.width;
      pixels.height = source.height;
      pixels.argb.resize(size_t{source.width} * source.height);
      decodeToArgb(dds.format, sourceBytes, source.width, source.height, pixels.argb.data());
      for (uint32_t& p : pixels.argb) {
        if (colorKey != 0 && p == colorKey) p = 0;
      }
      if (pixels.width != lw || pixels.height != lh) {
        pixels = filterKind == D3DX_FILTER_NONE ? place(pixels, lw, lh)
                                                : resample(pixels, lw, lh, filterKind == D3DX_FILTER_POINT);
      }
    } else {
      // The file has no more levels: they are made by box filtering whatever
      // the mip filter, since "none" would leave them undefined.
      pixels = resample(pixels, lw, lh, mipKind == D3DX_FILTER_POINT);
    }
    result = writeConverted(texture, level, format, pixels);
  }
  if (FAILED(result)) {
    texture->release();
    return result;
  }
  if (srcInfo) {
    *srcInfo = ImageInfo{dds.width, dds.height, dds.depth, fileLevels, dds.format, D3DRTYPE_TEXTURE, D3DXIFF_DDS};
  }
  *out = texture;
  return D3D_OK;
}

}  // namespace

HResult getImageInfoFromFileInMemory(const void* data, uint32_t size, ImageInfo* out) {
  if (!out) return D3DERR_INVALIDCALL;
  return readInfo(static_cast<const uint8_t*>(data), size, out);
}

HResult getImageInfoFromFile(const char* path, ImageInfo* out) {
  if (!out || !path) return D3DERR_INVALIDCALL;
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path, bytes)) return D3DXERR_INVALIDDATA;
  return readInfo(bytes.data(), static_cast<uint32_t>(bytes.size()), out);
}

HResult createTextureFromFileInMemoryEx(Device9* device, const void* data, uint32_t size, uint32_t width,
                                        uint32_t height, uint32_t mipLevels, uint32_t usage, uint32_t format,
                                        uint32_t pool, uint32_t filter, uint32_t mipFilter, Color colorKey,
                                        ImageInfo* srcInfo, void*, Texture9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!device) return D3DERR_INVALIDCALL;
  const auto* bytes = static_cast<const uint8_t*>(data);
  ImageInfo info;
  if (const HResult r = readInfo(bytes, size, &info); FAILED(r)) return r;
  if (info.imageFileFormat == D3DXIFF_DDS) {
    return createFromDds(device, bytes, size, width, height, mipLevels, usage, format, pool, filter, mipFilter,
                         colorKey, srcInfo, out);
  }

  if (!sizeFitsData(info, bytes, size)) return D3DXERR_INVALIDDATA;
  const bool fileHasAlpha = info.format == D3DFMT_A8R8G8B8 || info.format == D3DFMT_A8L8;
  if (format == D3DFMT_UNKNOWN || format == D3DX_FROM_FILE) format = fileHasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;

  auto sizeFor = [](uint32_t asked, uint32_t file) {
    if (asked == 0 || asked == D3DX_DEFAULT) return nextPowerOfTwo(file);
    if (asked == D3DX_DEFAULT_NONPOW2 || asked == D3DX_FROM_FILE) return file;
    return asked;
  };
  width = sizeFor(width, info.width);
  height = sizeFor(height, info.height);
  const uint32_t chain = fullChainLevels(width, height);
  uint32_t levels = mipLevels == 0 || mipLevels == D3DX_DEFAULT ? chain : (mipLevels == D3DX_FROM_FILE ? 1 : mipLevels);
  if (levels > chain) levels = chain;

  // The device first: a size it refuses costs no decoding.
  Texture9* texture = nullptr;
  if (const HResult r = device->createTexture(width, height, levels, usage, format, pool, &texture, nullptr);
      FAILED(r)) {
    return r;
  }
  // PNM is decoded in its own channels (the decoder's conversion of 16-bit
  // rasters overruns its buffer) and widened here; its raster is checked first.
  const bool pnm = info.imageFileFormat == D3DXIFF_PPM;
  if (pnm && !pnmRasterFits(bytes, size)) {
    texture->release();
    return D3DXERR_INVALIDDATA;
  }
  int w = 0, h = 0, channels = 0;
  stbi_uc* decoded = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, pnm ? 0 : 4);
  if (!decoded) {
    texture->release();
    return D3DXERR_INVALIDDATA;
  }
  const int stride = pnm ? channels : 4;
  Pixels pixels;
  pixels.width = static_cast<uint32_t>(w);
  pixels.height = static_cast<uint32_t>(h);
  pixels.argb.resize(size_t{pixels.width} * pixels.height);
  for (size_t i = 0; i < pixels.argb.size(); ++i) {
    const stbi_uc* p = decoded + i * static_cast<size_t>(stride);
    const uint32_t r = p[0], g = stride >= 3 ? p[1] : p[0], b = stride >= 3 ? p[2] : p[0];
    const uint32_t a = stride == 4 ? p[3] : (stride == 2 ? p[1] : 0xFFu);
    uint32_t argb = (a << 24) | (r << 16) | (g << 8) | b;
    if (colorKey != 0 && argb == colorKey) argb = 0;
    if (format == D3DFMT_X8R8G8B8) argb |= 0xFF000000u;
    pixels.argb[i] = argb;
  }
  stbi_image_free(decoded);

  const uint32_t filterKind = filter == D3DX_DEFAULT ? D3DX_FILTER_TRIANGLE : (filter & 0xFF);
  if (width != pixels.width || height != pixels.height) {
    pixels = filterKind == D3DX_FILTER_NONE ? place(pixels, width, height)
                                            : resample(pixels, width, height, filterKind == D3DX_FILTER_POINT);
  }

  const uint32_t mipKind = mipFilter == D3DX_DEFAULT ? D3DX_FILTER_BOX : (mipFilter & 0xFF);
  for (uint32_t level = 0; level < levels; ++level) {
    if (level > 0) {
      pixels = resample(pixels, pixels.width > 1 ? pixels.width / 2 : 1, pixels.height > 1 ? pixels.height / 2 : 1,
                        mipKind == D3DX_FILTER_POINT || mipKind == D3DX_FILTER_NONE);
    }
    if (const HResult r = writeLevel(texture, level, pixels); FAILED(r)) {
      texture->release();
      return r;
    }
  }
  if (srcInfo) *srcInfo = info;
  *out = texture;
  return D3D_OK;
}

HResult createTextureFromFileEx(Device9* device, const char* path, uint32_t width, uint32_t height, uint32_t mipLevels,
                                uint32_t usage, uint32_t format, uint32_t pool, uint32_t filter, uint32_t mipFilter,
                                Color colorKey, ImageInfo* srcInfo, void* palette, Texture9** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path, bytes)) return D3DXERR_INVALIDDATA;
  return createTextureFromFileInMemoryEx(device, bytes.data(), static_cast<uint32_t>(bytes.size()), width, height,
                                         mipLevels, usage, format, pool, filter, mipFilter, colorKey, srcInfo, palette,
                                         out);
}

}  // namespace platform::d3dx
