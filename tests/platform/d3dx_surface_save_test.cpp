// Saving surfaces as BMP and JPEG: rows top first at the surface's pitch,
// surfaces that cannot be locked read through a copy, refusals.
#include "platform/d3dx/d3dx_surface_save.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/d3d9/recording_d3d9.h"
#include "tests/support/child_process.h"
#include "tests/support/recording_device.h"

using namespace platform::d3d9;
using platform::d3dx::D3DXIFF_BMP;
using platform::d3dx::D3DXIFF_JPG;
using platform::d3dx::D3DXIFF_PNG;
using platform::d3dx::saveSurfaceToFile;

namespace {

// A lockable 3 x 2 surface whose rows lie 20 bytes apart (12 used), with
// padding that must never reach the file.
class PitchedSurface final : public Surface9 {
 public:
  // Both rows are filled with 0xEE before 12 bytes of each are overwritten, so bytes 12 to 19 and
  // 32 to 39 keep that value. A saver that took the rows as 12 bytes apart would start its second
  // row at byte 12 and show two 0xEEEEEE pixels there.
  explicit PitchedSurface(uint32_t format = D3DFMT_X8R8G8B8) : format_(format) {
    bytes_.assign(kPitch * 2, 0xEE);
    const uint32_t rows[2][3] = {{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}, {0xFFFFFFFFu, 0xFF000000u, 0xFF808080u}};
    for (int y = 0; y < 2; ++y) std::memcpy(bytes_.data() + y * kPitch, rows[y], 12);
  }
  // The count never moves because the tests keep this object on the stack: a release by the saver
  // must not delete it.
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
  // No device can be had from this surface, so a save that succeeds has read it through lockRect
  // and not through a copy made by a device.
  HResult getDevice(Device9**) override { return D3DERR_INVALIDCALL; }
  uint32_t getType() override { return D3DRTYPE_SURFACE; }
  HResult getDesc(SurfaceDesc* out) override {
    *out = {};
    out->format = format_;
    out->width = 3;
    out->height = 2;
    out->pool = D3DPOOL_SYSTEMMEM;
    return D3D_OK;
  }
  // The rectangle and the flags are ignored: the bits point at the first row whatever part is
  // asked for.
  HResult lockRect(LockedRect* out, const Rect*, uint32_t) override {
    out->pitch = kPitch;
    out->bits = bytes_.data();
    return D3D_OK;
  }
  HResult unlockRect() override { return D3D_OK; }

 private:
  static constexpr int32_t kPitch = 20;
  uint32_t format_;
  std::vector<uint8_t> bytes_;
};

// Each test gets its own folder, made before the body runs and removed with whatever was saved in
// it when the fixture is destroyed.
struct SurfaceSave : ::testing::Test {
  std::string folder = testing_support::makeTempFolder("surface_save");
  ~SurfaceSave() override { testing_support::removeFolder(folder); }
  std::vector<uint8_t> load(const std::string& file, int* w, int* h) {
    int n = 0;
    // Asking for 3 channels makes the result RGB whatever the file stores, so its length is w * h
    // * 3. A file that is absent or cannot be decoded gives an empty vector, which fails the
    // callers' size checks.
    unsigned char* image = stbi_load(file.c_str(), w, h, &n, 3);
    if (!image) return {};
    std::vector<uint8_t> rgb(image, image + *w * *h * 3);
    stbi_image_free(image);
    return rgb;
  }
};

}  // namespace

TEST_F(SurfaceSave, BmpHoldsTheRowsTopFirstWithoutThePadding) {
  PitchedSurface surface;
  const std::string file = folder + "/shot.bmp";
  ASSERT_EQ(saveSurfaceToFile(file.c_str(), D3DXIFF_BMP, &surface, nullptr, nullptr), D3D_OK);
  int w = 0, h = 0;
  const std::vector<uint8_t> rgb = load(file, &w, &h);
  ASSERT_EQ(w, 3);
  ASSERT_EQ(h, 2);
  // X8R8G8B8 lies in memory as blue, green, red, unused, while the decoder returns red first:
  // 0xFFFF0000 must come back as 255, 0, 0. A swapped channel order or a flipped image would both
  // change this list.
  const std::vector<uint8_t> expected = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128};
  EXPECT_EQ(rgb, expected);
}

TEST_F(SurfaceSave, JpegIsReadableAtTheSurfaceSize) {
  PitchedSurface surface;
  const std::string file = folder + "/shot.jpg";
  ASSERT_EQ(saveSurfaceToFile(file.c_str(), D3DXIFF_JPG, &surface, nullptr, nullptr), D3D_OK);
  int w = 0, h = 0;
  // JPEG is lossy, so the colours are not compared, only the amount: 3 * 2 pixels of 3 bytes are
  // 18.
  EXPECT_EQ(load(file, &w, &h).size(), 18u);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
}

TEST_F(SurfaceSave, RefusalsWriteNoFile) {
  PitchedSurface surface;
  PitchedSurface floating(D3DFMT_A16B16G16R16);
  const Rect part{0, 0, 1, 1};
  const uint32_t palette[256] = {};
  // The refused calls share this one path, so the single check for its existence after them covers
  // them all.
  const std::string file = folder + "/shot.bmp";
  EXPECT_EQ(saveSurfaceToFile(file.c_str(), D3DXIFF_PNG, &surface, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(saveSurfaceToFile(file.c_str(), D3DXIFF_BMP, &floating, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(saveSurfaceToFile(file.c_str(), D3DXIFF_BMP, &surface, nullptr, &part), D3DERR_INVALIDCALL);
  EXPECT_EQ(saveSurfaceToFile(file.c_str(), D3DXIFF_BMP, &surface, palette, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(saveSurfaceToFile(file.c_str(), D3DXIFF_BMP, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_FALSE(std::filesystem::exists(file));
  // A folder that does not exist cannot take the file.
  const std::string nowhere = folder + "/missing/shot.bmp";
  EXPECT_EQ(saveSurfaceToFile(nowhere.c_str(), D3DXIFF_BMP, &surface, nullptr, nullptr), platform::E_FAIL);
}

TEST_F(SurfaceSave, ATargetIsReadThroughASystemMemoryCopy) {
  auto* d3d = new RecordingDirect3D();
  PresentParameters p = testing_support::windowedPresentation(4, 2);
  Device9* device = testing_support::createRecordingDevice(d3d, p);
  ASSERT_NE(device, nullptr);
  Surface9* back = nullptr;
  ASSERT_EQ(device->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  LockedRect locked;
  // This is the precondition of the test: if the back buffer could be locked, the save below would
  // not need a copy and would prove nothing about one.
  ASSERT_NE(back->lockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);  // not lockable itself
  const std::string file = folder + "/back.bmp";
  EXPECT_EQ(saveSurfaceToFile(file.c_str(), D3DXIFF_BMP, back, nullptr, nullptr), D3D_OK);
  int w = 0, h = 0;
  // 4 * 2 pixels of 3 bytes are 24.
  EXPECT_EQ(load(file, &w, &h).size(), 24u);
  EXPECT_EQ(w, 4);
  // The test's own reference has to go first, so that what the device's last release reports
  // depends on the saver alone.
  back->release();
  // The copy is released again: the device ends with no object left.
  EXPECT_EQ(device->release(), 0u);
  d3d->release();
}
