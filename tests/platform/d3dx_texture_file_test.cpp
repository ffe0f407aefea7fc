// Image files to textures through the utility layer, on the recording
// backing and on the OpenGL one. The images are encoded by the test itself.
#include "platform/d3dx/d3dx_texture_file.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/gl_backing.h"
#include "platform/d3d9/gl_d3d9.h"
#include "platform/d3d9/recording_d3d9.h"
#include "tests/support/recording_device.h"

using namespace platform::d3d9;
using namespace platform::d3dx;

namespace {

using Bytes = std::vector<uint8_t>;

// 3 x 2 RGBA, top row first.
const uint8_t kRgba[] = {255, 0,   0,   255, 0, 255, 0, 255, 0,  0,  255, 255,
                         255, 255, 255, 255, 0, 0,   0, 255, 10, 20, 30,  128};
// The same as A8R8G8B8, with the last pixel opaque (for files without alpha) and as written.
const std::vector<uint32_t> kOpaque = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF0A141E};
// The last pixel of kRgba is 10, 20, 30 with alpha 128, which packs as 0x800A141E.
const std::vector<uint32_t> kWithAlpha = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0x800A141E};

// The stb writers may hand over a file in many pieces, so each call appends. The context is the
// address of the Bytes given to the writer, which must outlive the call.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

enum class Kind { Png, Tga, Bmp };
const char* kindName(Kind k) { return k == Kind::Png ? "PNG" : (k == Kind::Tga ? "TGA" : "BMP"); }

// Turns RGBA pixels into a complete file in memory. The stb writers return 0 on failure; that is
// reported here, and the bytes gathered so far are still returned.
Bytes encode(Kind kind, int w, int h, const uint8_t* rgba) {
  Bytes out;
  int ok = 0;
  switch (kind) {
    case Kind::Png: ok = stbi_write_png_to_func(appendBytes, &out, w, h, 4, rgba, w * 4); break;
    case Kind::Tga: ok = stbi_write_tga_to_func(appendBytes, &out, w, h, 4, rgba); break;
    case Kind::Bmp: {  // the common 24-bit form, without alpha
      std::vector<uint8_t> rgb;
      // Copies three bytes of every four, dropping alpha; the source still advances by 4 for each
      // pixel.
      for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), rgba + i * 4, rgba + i * 4 + 3);
      ok = stbi_write_bmp_to_func(appendBytes, &out, w, h, 3, rgb.data());
      break;
    }
  }
  EXPECT_TRUE(ok);
  return out;
}

// An opaque image of one colour stays that colour under an averaging or a point filter, so tests
// of scaled sizes can compare exact values.
Bytes uniform(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
  return encode(Kind::Png, w, h, rgba.data());
}

// A level's pixels, top row first.
std::vector<uint32_t> readLevel(Texture9* texture, uint32_t level) {
  // The reader takes each pixel as 32 bits, so it is meant for levels in A8R8G8B8 or X8R8G8B8
  // only.
  SurfaceDesc d;
  EXPECT_EQ(texture->getLevelDesc(level, &d), D3D_OK);
  LockedRect locked;
  std::vector<uint32_t> out;
  // A failed lock gives an empty vector, so the caller's comparison fails instead of reading
  // through an unset pointer.
  if (texture->lockRect(level, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return out;
  for (uint32_t y = 0; y < d.height; ++y) {
    // The pitch counts bytes, so the offset is added to a byte pointer before the cast to pixels.
    // Only d.width pixels are taken from each row, which leaves any padding out.
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.bits) +
                                                        static_cast<size_t>(y) * locked.pitch);
    out.insert(out.end(), row, row + d.width);
  }
  EXPECT_EQ(texture->unlockRect(level), D3D_OK);
  return out;
}

// Textures are reference counted, so the smart pointer gives its reference back with release
// instead of deleting the object.
struct Released {
  void operator()(Texture9* t) const {
    if (t) t->release();
  }
};
using TexturePtr = std::unique_ptr<Texture9, Released>;

// The fixture owns one reference to the Direct3D object and one to the device. Textures held by a
// test body in a TexturePtr are released when the body ends, before TearDown counts what is left.
struct TextureFileTest : testing::Test {
  std::shared_ptr<Direct3DScript> script = std::make_shared<Direct3DScript>();
  RecordingDirect3D* d3d = new RecordingDirect3D(script);
  RecordingDevice* device = nullptr;

  void SetUp() override {
    PresentParameters p = testing_support::windowedPresentation(64, 48);
    device = testing_support::createRecordingDevice(d3d, p);
    ASSERT_NE(device, nullptr);
  }
  // The device goes before the Direct3D object that made it. The check for null is for a SetUp
  // that stopped before it had a device.
  void TearDown() override {
    if (device) {
      EXPECT_EQ(device->release(), 0u) << "every texture was released";
    }
    EXPECT_EQ(d3d->release(), 0u);
  }

  // The image map's request: own size, one level, A8R8G8B8, scratch pool, default filters, no key.
  HResult load(const Bytes& file, TexturePtr& out, ImageInfo* info = nullptr, uint32_t format = D3DFMT_A8R8G8B8,
               uint32_t size = D3DX_DEFAULT_NONPOW2, uint32_t levels = 1, uint32_t filter = D3DX_DEFAULT,
               Color key = 0) {
    // The pointer starts as a value that is neither null nor a texture, so finding null after a
    // failure proves that the function cleared it.
    Texture9* t = reinterpret_cast<Texture9*>(0x1);
    // One size serves as width and height alike, so a test that passes a number asks for a square
    // texture.
    const HResult r =
        createTextureFromFileInMemoryEx(device, file.data(), static_cast<uint32_t>(file.size()), size, size, levels, 0,
                                        format, D3DPOOL_SCRATCH, filter, D3DX_DEFAULT, key, info, nullptr, &t);
    if (FAILED(r)) {
      EXPECT_EQ(t, nullptr) << "a failure hands out nothing";
    }
    // The reset also releases the texture that out held before, which lets a test load several
    // files into the same pointer.
    out.reset(FAILED(r) ? nullptr : t);
    return r;
  }
};

TEST_F(TextureFileTest, PngTgaAndBmpGiveTheSamePixelsAtTheirOwnSize) {
  struct Case {
    Kind kind;
    uint32_t fileFormat;
    uint32_t recordedFormat;
    const std::vector<uint32_t>* pixels;
  };
  // PNG and TGA are written with four channels and keep alpha 128 in the last pixel. The BMP is
  // written with 24 bits, so its recorded format has no alpha and the texture's is filled with
  // 0xFF.
  const Case cases[] = {
      {Kind::Png, D3DXIFF_PNG, D3DFMT_A8R8G8B8, &kWithAlpha},
      {Kind::Tga, D3DXIFF_TGA, D3DFMT_A8R8G8B8, &kWithAlpha},
      {Kind::Bmp, D3DXIFF_BMP, D3DFMT_R8G8B8, &kOpaque},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kindName(c.kind));
    const Bytes file = encode(c.kind, 3, 2, kRgba);
    TexturePtr texture;
    ImageInfo info;
    ASSERT_EQ(load(file, texture, &info), D3D_OK);
    EXPECT_EQ(texture->getLevelCount(), 1u);
    SurfaceDesc d;
    ASSERT_EQ(texture->getLevelDesc(0, &d), D3D_OK);
    EXPECT_EQ(d.width, 3u);
    EXPECT_EQ(d.height, 2u);
    EXPECT_EQ(d.format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(d.pool, D3DPOOL_SCRATCH);
    EXPECT_EQ(readLevel(texture.get(), 0), *c.pixels);
    EXPECT_EQ(info.width, 3u);
    EXPECT_EQ(info.height, 2u);
    EXPECT_EQ(info.imageFileFormat, c.fileFormat);
    EXPECT_EQ(info.format, c.recordedFormat);

    // The header query makes no texture, yet it must agree with what the full load reported.
    ImageInfo header;
    ASSERT_EQ(getImageInfoFromFileInMemory(file.data(), static_cast<uint32_t>(file.size()), &header), D3D_OK);
    EXPECT_EQ(header.width, 3u);
    EXPECT_EQ(header.imageFileFormat, c.fileFormat);
  }
}

TEST_F(TextureFileTest, FormatsFromTheFileKeepAlphaOnlyWhereTheFileHasIt) {
  // D3DFMT_UNKNOWN and D3DX_FROM_FILE both leave the choice of format to the file: four channels
  // in the PNG give A8R8G8B8, and the BMP without alpha gives X8R8G8B8.
  TexturePtr texture;
  SurfaceDesc d;
  ASSERT_EQ(load(encode(Kind::Png, 3, 2, kRgba), texture, nullptr, D3DFMT_UNKNOWN), D3D_OK);
  texture->getLevelDesc(0, &d);
  EXPECT_EQ(d.format, D3DFMT_A8R8G8B8);
  ASSERT_EQ(load(encode(Kind::Bmp, 3, 2, kRgba), texture, nullptr, D3DX_FROM_FILE), D3D_OK);
  texture->getLevelDesc(0, &d);
  EXPECT_EQ(d.format, D3DFMT_X8R8G8B8);
  // When an X8 format is asked of a file with alpha, the alpha is replaced and not kept:
  // 0x800A141E reads back as 0xFF0A141E.
  ASSERT_EQ(load(encode(Kind::Png, 3, 2, kRgba), texture, nullptr, D3DFMT_X8R8G8B8), D3D_OK);
  EXPECT_EQ(readLevel(texture.get(), 0).back(), 0xFF0A141Eu) << "an X8 texture is opaque";
}

TEST_F(TextureFileTest, DefaultSizesRiseToPowersOfTwoWithTheWholeChain) {
  TexturePtr texture;
  // Width 3 rises to 4 while height 2 is already a power of two. Halving with a floor of 1 then
  // gives 4 x 2, 2 x 1 and 1 x 1. The colour 40, 80, 120 is 0x285078, and no level may differ from
  // it.
  ASSERT_EQ(load(uniform(3, 2, 40, 80, 120), texture, nullptr, D3DFMT_A8R8G8B8, D3DX_DEFAULT, D3DX_DEFAULT), D3D_OK);
  ASSERT_EQ(texture->getLevelCount(), 3u);
  const uint32_t sizes[3][2] = {{4, 2}, {2, 1}, {1, 1}};
  for (uint32_t level = 0; level < 3; ++level) {
    SurfaceDesc d;
    texture->getLevelDesc(level, &d);
    EXPECT_EQ(d.width, sizes[level][0]);
    EXPECT_EQ(d.height, sizes[level][1]);
    for (uint32_t p : readLevel(texture.get(), level)) EXPECT_EQ(p, 0xFF285078u) << "level " << level;
  }
}

TEST_F(TextureFileTest, FiltersScaleByPointByAverageOrNotAtAll) {
  // Two pixels with no channel in common but alpha, so each filter leaves a different result.
  const uint8_t redBlue[] = {255, 0, 0, 255, 0, 0, 255, 255};
  const Bytes file = encode(Kind::Png, 2, 1, redBlue);
  struct Case {
    const char* what;
    uint32_t size, filter;
    std::vector<uint32_t> pixels;  // the first row
  };
  // Point sampling repeats each source pixel twice. The box filter averages 255 and 0 to 127.5,
  // stored as 0x80, in red and in blue. Without a filter the source is copied unscaled to the top
  // left and the rest stays 0, alpha included.
  const Case cases[] = {
      {"point, twice as wide", 4, D3DX_FILTER_POINT, {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF}},
      {"box, halved", 1, D3DX_FILTER_BOX, {0xFF800080}},
      {"none: top left, black beyond", 4, D3DX_FILTER_NONE, {0xFFFF0000, 0xFF0000FF, 0, 0}},
  };
  for (const Case& c : cases) {
    TexturePtr texture;
    ASSERT_EQ(load(file, texture, nullptr, D3DFMT_A8R8G8B8, c.size, 1, c.filter), D3D_OK) << c.what;
    std::vector<uint32_t> pixels = readLevel(texture.get(), 0);
    // The texture is square, so a size of 4 reads back 16 pixels; cutting the list to c.size
    // leaves the first row.
    pixels.resize(c.size);
    EXPECT_EQ(pixels, c.pixels) << c.what;
  }
}

TEST_F(TextureFileTest, AColourKeyMakesItsPixelsTransparentBlack) {
  TexturePtr texture;
  ASSERT_EQ(load(encode(Kind::Png, 3, 2, kRgba), texture, nullptr, D3DFMT_A8R8G8B8, D3DX_DEFAULT_NONPOW2, 1,
                 D3DX_DEFAULT, 0xFF00FF00),
            D3D_OK);
  // The key 0xFF00FF00 equals the second pixel, alpha included. That one becomes 0 in all four
  // channels, and its neighbours must stay as they were.
  std::vector<uint32_t> expected = kWithAlpha;
  expected[1] = 0;
  EXPECT_EQ(readLevel(texture.get(), 0), expected);
}

TEST_F(TextureFileTest, DataThatIsNoImageAndRequestsItCannotMeetAreRefused) {
  // A PNG has an 8-byte signature and a 25-byte IHDR chunk, so its first 40 bytes hold the size
  // and format but no complete image data. That is why the cut file fails to load below and still
  // answers the information query.
  const Bytes png = encode(Kind::Png, 3, 2, kRgba);
  Bytes dds = {'D', 'D', 'S', ' '};
  // The magic and zeros fill the 128 bytes of a DDS header, with 64 bytes of data after it. The
  // file is long enough, so it has to be refused for its contents.
  dds.resize(128 + 64, 0);
  struct Case {
    const char* what;
    Bytes file;
    uint32_t format;
    HResult expected;
  };
  const Case cases[] = {
      {"empty", {}, D3DFMT_A8R8G8B8, D3DXERR_INVALIDDATA},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, D3DFMT_A8R8G8B8, D3DXERR_INVALIDDATA},
      {"a PNG cut after its header", Bytes(png.begin(), png.begin() + 40), D3DFMT_A8R8G8B8, D3DXERR_INVALIDDATA},
      {"a DDS file whose header is zeros", dds, D3DFMT_A8R8G8B8, D3DXERR_INVALIDDATA},
      {"a 16-bit target format", png, D3DFMT_R5G6B5, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    TexturePtr texture;
    EXPECT_EQ(load(c.file, texture, nullptr, c.format), c.expected) << c.what;
  }
  ImageInfo info;
  EXPECT_EQ(getImageInfoFromFileInMemory(png.data(), 40, &info), D3D_OK) << "the header alone is enough for info";
  EXPECT_EQ(getImageInfoFromFileInMemory(dds.data(), static_cast<uint32_t>(dds.size()), &info), D3DXERR_INVALIDDATA);

  // Called directly because the fixture's load always passes its own device.
  Texture9* t = nullptr;
  EXPECT_EQ(createTextureFromFileInMemoryEx(nullptr, png.data(), static_cast<uint32_t>(png.size()), 0, 0, 1, 0,
                                            D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                            nullptr, &t),
            D3DERR_INVALIDCALL);
  // The image itself is good and loads in other tests, so the error can come only from the device.
  // It has to arrive unchanged, not turned into D3DXERR_INVALIDDATA.
  device->injectResult(DeviceCall::CreateTexture, E_OUTOFMEMORY);
  TexturePtr texture;
  EXPECT_EQ(load(png, texture), E_OUTOFMEMORY) << "the device's refusal is passed on";
}

// A file's header is believed only as far as its bytes can hold: a Netpbm
// raster must be there in whole (16-bit ones too, which are decoded in
// their own channels), no format packs more than 8,256 pixels a byte, and
// what the decoder would overrun on is refused before it reads it.
TEST_F(TextureFileTest, RastersAndSizesAHeaderPromisesMustFitTheFile) {
  // Joins a text header and raw raster bytes. In a Netpbm file a maximum above 255 means two bytes
  // a sample: "P6 1 1 1000" needs 1 * 1 * 3 * 2 = 6 bytes, and the case with 5 is refused. The
  // expected pixels take 0x1111 as 0x11, without scaling by the maximum of 1000.
  auto bytesOf = [](const std::string& header, std::initializer_list<uint8_t> raster) {
    Bytes out(header.begin(), header.end());
    out.insert(out.end(), raster);
    return out;
  };
  // 16-bit samples with equal bytes read the same in either byte order.
  const struct Case {
    const char* what;
    Bytes file;
    HResult expected;
    std::vector<uint32_t> pixels;
  } cases[] = {
      {"8-bit RGB", bytesOf("P6\n2 1\n255\n", {255, 0, 0, 10, 20, 30}), D3D_OK, {0xFFFF0000, 0xFF0A141E}},
      {"8-bit grey, a comment",
       bytesOf("P5\n# made by hand\n3 1\n255\n", {0, 128, 255}),
       D3D_OK,
       {0xFF000000, 0xFF808080, 0xFFFFFFFF}},
      {"16-bit grey", bytesOf("P5 2 1 65535\n", {0x40, 0x40, 0xC0, 0xC0}), D3D_OK, {0xFF404040, 0xFFC0C0C0}},
      {"16-bit RGB", bytesOf("P6 1 1 1000\n", {0x11, 0x11, 0x22, 0x22, 0x33, 0x33}), D3D_OK, {0xFF112233}},
      {"8-bit grey a byte short", bytesOf("P5\n3 1\n255\n", {0, 128}), D3DXERR_INVALIDDATA, {}},
      {"16-bit RGB a byte short", bytesOf("P6 1 1 1000\n", {0x11, 0x11, 0x22, 0x22, 0x33}), D3DXERR_INVALIDDATA, {}},
      {"a header without its raster", bytesOf("P6 7 222 358", {}), D3DXERR_INVALIDDATA, {}},
  };
  for (const Case& c : cases) {
    TexturePtr texture;
    ASSERT_EQ(load(c.file, texture), c.expected) << c.what;
    // Refused files leave the pointer null, so only the accepted ones have pixels to compare.
    if (texture) {
      EXPECT_EQ(readLevel(texture.get(), 0), c.pixels) << c.what;
    }
  }

  // Headers the decoder would overrun on are refused before it reads them:
  // a PNM number past its int, a JPEG Huffman table of more than 256 codes,
  // a JPEG scan that names a table no segment defined.
  const Bytes hugeNumber = bytesOf("P5 99999999999 1 255\n", {0});
  // One valid JPEG is the source of the damaged ones. Each is a copy with a few bytes changed, so
  // a refusal can be traced to that change.
  Bytes jpeg;
  ASSERT_TRUE(stbi_write_jpg_to_func(appendBytes, &jpeg, 3, 2, 4, kRgba, 90));
  // Finds the marker 0xFF 0xC4. If there is none, the index stops at the end of the data and the
  // assertion after the loop ends the test before a byte is patched.
  size_t dht = 0;
  while (dht + 1 < jpeg.size() && !(jpeg[dht] == 0xFF && jpeg[dht + 1] == 0xC4)) ++dht;
  // From the marker on there are 2 bytes of marker, 2 of length, 1 of table class and number, then
  // 16 counts at dht + 5 to dht + 20. The check covers all the offsets patched next.
  ASSERT_LT(dht + 21, jpeg.size()) << "the encoder writes a DHT segment";
  Bytes manyCodes = jpeg;
  // The counts start at dht + 5 with code length 1, so index 14 is length 15 and index 15 is
  // length 16.
  manyCodes[dht + 5 + 14] = 200;  // code lengths 15 and 16: 400 codes in one table
  manyCodes[dht + 5 + 15] = 200;
  // This variant checks that a file which does not begin directly with the start marker gets the
  // same inspection of its tables.
  Bytes filledManyCodes = {0xFF, 0xFF};  // fill bytes before the start marker: still a JPEG to the decoder
  filledManyCodes.insert(filledManyCodes.end(), manyCodes.begin(), manyCodes.end());
  // The last table of the segment (the chroma AC table the scan names)
  // made a second chroma DC table: the scan then names an AC table that
  // nothing defined.
  Bytes undefinedTable = jpeg;
  // The index stands on the byte that holds a table's class in the high half and its number in the
  // low half. The sixteen counts follow it, then one byte for each code.
  size_t table = dht + 4;
  // Three steps pass the first three tables and stop on the fourth. Each step is 17 bytes plus the
  // sum of the counts: a table of 12 codes moves the index by 29.
  for (int k = 0; k < 3; ++k) {
    size_t codes = 0;
    for (size_t i = 1; i <= 16; ++i) codes += undefinedTable[table + i];
    table += 17 + codes;
  }
  ASSERT_EQ(undefinedTable[table], 0x11) << "the encoder writes DC 0, AC 0, DC 1, AC 1 in one segment";
  // 0x11 is AC table 1 and 0x01 is DC table 1. Only this byte changes, so the lengths in the
  // segment stay consistent and the missing table is the sole damage.
  undefinedTable[table] = 0x01;
  for (const Bytes* file :
       std::initializer_list<const Bytes*>{&hugeNumber, &manyCodes, &filledManyCodes, &undefinedTable}) {
    // The information query has to refuse these files as well, not just the full load.
    ImageInfo refused;
    EXPECT_EQ(getImageInfoFromFileInMemory(file->data(), static_cast<uint32_t>(file->size()), &refused),
              D3DXERR_INVALIDDATA);
    TexturePtr texture;
    EXPECT_EQ(load(*file, texture), D3DXERR_INVALIDDATA);
  }
  // The counterpart of the refusals: the untouched JPEG loads with and without the fill bytes, so
  // neither the encoder's tables nor the fill bytes are what was refused above.
  Bytes filled = {0xFF, 0xFF};
  filled.insert(filled.end(), jpeg.begin(), jpeg.end());
  for (const Bytes* file : std::initializer_list<const Bytes*>{&jpeg, &filled}) {
    TexturePtr decoded;
    ImageInfo source;
    EXPECT_EQ(load(*file, decoded, &source), D3D_OK) << "the same file with its own tables";
    EXPECT_EQ(source.imageFileFormat, D3DXIFF_JPG);
  }

  // An 18-byte TGA header claiming 30000 x 30000: nothing is made at that size.
  Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x30, 0x75, 0x30, 0x75, 24, 0, 1, 2, 3};
  // The sizes are stored low byte first: 0x30, 0x75 is 0x7530, or 30000. The raster behind the
  // header is 3 bytes, a single 24-bit pixel.
  ImageInfo info;
  ASSERT_EQ(getImageInfoFromFileInMemory(tga.data(), static_cast<uint32_t>(tga.size()), &info), D3D_OK);
  EXPECT_EQ(info.width, 30000u) << "the header alone gives the information";
  // The count is taken before the load and compared after it, which shows that the refusal comes
  // before the device is asked for a texture.
  const uint32_t made = device->calls(DeviceCall::CreateTexture);
  TexturePtr texture;
  EXPECT_EQ(load(tga, texture), D3DXERR_INVALIDDATA);
  EXPECT_EQ(device->calls(DeviceCall::CreateTexture), made);
}

TEST_F(TextureFileTest, AHeaderClaimingMorePixelsThanItsFormatsBytesHoldIsRefusedBeforeDecoding) {
  // Builds an 18-byte header, 12 bytes and then 6, and a raster filled with the value 8. Type 2 is
  // uncompressed colour and type 10 is run-length coded colour.
  auto tga = [](uint8_t type, uint16_t w, uint16_t h, uint8_t depth, size_t raster) {
    Bytes out = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    out.insert(out.end(), {uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), depth, 0});
    out.resize(out.size() + raster, 8);
    return out;
  };
  // Overwrites two neighbouring 16-bit values in a copy of the file, in the byte order its format
  // uses. The file is taken by value, so the original stays intact for the other cases.
  auto resized = [](Bytes file, size_t at, uint16_t w, uint16_t h, bool bigEndian) {
    const uint16_t values[2] = {w, h};
    for (int i = 0; i < 2; ++i) {
      file[at + 2 * i] = uint8_t(bigEndian ? values[i] >> 8 : values[i]);
      file[at + 2 * i + 1] = uint8_t(bigEndian ? values[i] : values[i] >> 8);
    }
    return file;
  };
  Bytes jpeg;
  ASSERT_TRUE(stbi_write_jpg_to_func(appendBytes, &jpeg, 3, 2, 4, kRgba, 90));
  // Finds the baseline frame header, 0xFF 0xC0. Its marker, length and precision take 5 bytes, so
  // the two 16-bit dimensions stand at sof + 5 to sof + 8, high byte first.
  size_t sof = 0;
  while (sof + 1 < jpeg.size() && !(jpeg[sof] == 0xFF && jpeg[sof + 1] == 0xC0)) ++sof;
  ASSERT_LT(sof + 9, jpeg.size());
  Bytes bmp = encode(Kind::Bmp, 3, 2, kRgba);
  bmp.resize(bmp.size() + 100, 0);
  // Byte 2 is the low byte of the file size in a BMP header. The file has 54 bytes of header, two
  // rows padded to 12 bytes and the 100 added ones, 178 in all, so this one byte is enough.
  bmp[2] = uint8_t(bmp.size());
  // A raw 100 x 100 raster at 24 bits needs 30000 bytes, and 29700 is one row of 300 less. In the
  // accepted run-length case 200 bytes could be 100 packets of 128 pixels, 12800, which covers
  // 10000. For the JPEG, 600 bytes at a bit for each block of 64 pixels give 307200: 400 x 400 is
  // below that, 1200 x 1200 far above.
  const struct Case {
    const char* what;
    Bytes file;
    HResult expected;
  } cases[] = {
      // 584 bytes of run-length data hold 18688 pixels at most, not 2056 x 2056.
      {"run-length TGA", tga(10, 2056, 2056, 8, 566), D3DXERR_INVALIDDATA},
      {"run-length TGA within its packets", tga(10, 100, 100, 8, 200), D3D_OK},
      {"TGA raster", tga(2, 100, 100, 24, 30000), D3D_OK},
      {"TGA raster a row short", tga(2, 100, 100, 24, 29700), D3DXERR_INVALIDDATA},
      {"BMP raster", bmp, D3D_OK},
      {"BMP raster too short", resized(bmp, 18, 300, 300, false), D3DXERR_INVALIDDATA},
      // Of the order of 600 bytes: fewer than 320000 pixels at a bit a block.
      {"JPEG", resized(jpeg, sof + 5, 400, 400, true), D3D_OK},
      {"JPEG claiming 1200 x 1200", resized(jpeg, sof + 5, 1200, 1200, true), D3DXERR_INVALIDDATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The count runs on through the whole test, so it is read anew for each case: an accepted file
    // adds exactly one texture and a refused one adds none.
    const uint32_t made = device->calls(DeviceCall::CreateTexture);
    TexturePtr texture;
    EXPECT_EQ(load(c.file, texture), c.expected);
    EXPECT_EQ(device->calls(DeviceCall::CreateTexture), made + (c.expected == D3D_OK ? 1u : 0u));
  }
}

TEST_F(TextureFileTest, FilesByPathLoadLikeTheirBytes) {
  // The process number in the name keeps test programs that run at the same time from writing to
  // each other's file.
  const std::string path =
      std::filesystem::temp_directory_path() / ("d3dx_texture_" + std::to_string(getpid()) + ".tga");
  const Bytes file = encode(Kind::Tga, 3, 2, kRgba);
  // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
  // before it is loaded.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
  Texture9* t = nullptr;
  ImageInfo info;
  ASSERT_EQ(
      createTextureFromFileEx(device, path.c_str(), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_A8R8G8B8,
                              D3DPOOL_SCRATCH, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &t),
      D3D_OK);
  // Ownership passes to the smart pointer here. The raw pointer is used again below for the
  // failing call, which must set it to null without touching this texture.
  TexturePtr texture(t);
  EXPECT_EQ(readLevel(t, 0), kWithAlpha);
  EXPECT_EQ(info.imageFileFormat, static_cast<uint32_t>(D3DXIFF_TGA));
  ImageInfo header;
  EXPECT_EQ(getImageInfoFromFile(path.c_str(), &header), D3D_OK);
  EXPECT_EQ(header.height, 2u);
  // With the file gone, the same path stands for one that cannot be opened, which is reported like
  // bad data.
  std::filesystem::remove(path);
  EXPECT_EQ(
      createTextureFromFileEx(device, path.c_str(), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_A8R8G8B8,
                              D3DPOOL_SCRATCH, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &t),
      D3DXERR_INVALIDDATA);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(getImageInfoFromFile(path.c_str(), &header), D3DXERR_INVALIDDATA);
}

TEST(GlTextureFile, ScratchTexturesOfTheOpenGlBackingHoldTheDecodedPixels) {
  // This test needs a real window and an OpenGL context, so it sets up everything itself instead
  // of using the fixture. The window stays hidden.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("test", 0, 0, 64, 48, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  // The window handle given to the device is the SDL window pointer itself, so resolving it is
  // only a cast. The resolver has to be in place before the device is created with that handle.
  setNativeWindowResolver([](WindowHandle h) { return static_cast<SDL_Window*>(h); });
  Direct3D9* d3d = createGlDirect3D();
  PresentParameters p;
  p.windowed = 1;
  p.backBufferWidth = 64;
  p.backBufferHeight = 48;
  p.backBufferFormat = D3DFMT_X8R8G8B8;
  p.backBufferCount = 1;
  p.swapEffect = D3DSWAPEFFECT_DISCARD;
  p.deviceWindow = window;
  Device9* device = nullptr;
  ASSERT_EQ(d3d->createDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);

  const Bytes file = encode(Kind::Png, 3, 2, kRgba);
  Texture9* t = nullptr;
  ASSERT_EQ(createTextureFromFileInMemoryEx(device, file.data(), static_cast<uint32_t>(file.size()),
                                            D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_A8R8G8B8,
                                            D3DPOOL_SCRATCH, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &t),
            D3D_OK);
  // The same pixels are expected as on the recording backing, so the two can be exchanged without
  // a change in what the loader delivers.
  EXPECT_EQ(readLevel(t, 0), kWithAlpha);
  EXPECT_EQ(t->release(), 0u);

  // The order of the teardown matters: the texture is already gone, then the device, then its
  // Direct3D object, and only then the window they drew on. Each count of 0 shows that no later
  // step pulls something away from a live object.
  EXPECT_EQ(device->release(), 0u);
  EXPECT_EQ(d3d->release(), 0u);
  // The resolver outlives the test if it is left set, so it is cleared before the window it could
  // return is destroyed.
  setNativeWindowResolver(nullptr);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
