// What every backing of the graphics layer must answer as Direct3D 9 does:
// the documented default states, the argument rules, get/set round trips,
// reset while default-pool objects are held. The same tests run on the
// recording backing and on the OpenGL one (Mesa, offscreen); the pixel
// tests at the end draw on OpenGL and read the picture back.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/d3d9/gl_d3d9.h"
#include "platform/d3d9/recording_d3d9.h"

using namespace platform::d3d9;

namespace {

// The back buffer size a test gets unless it asks for another; the viewport, clear and pixel tests
// work out their coordinates from it. It differs from the 160 x 120 window of the OpenGL backing,
// so a size taken from the window can be told from one that was asked for.
constexpr uint32_t kWidth = 64, kHeight = 48;

// A base that both backings must accept (the "as given" case below checks it), so a test changes
// just the fields it is about. The count of back buffers is not set here; the tests expect the
// backing to turn it into one.
PresentParameters windowed(uint32_t width = kWidth, uint32_t height = kHeight) {
  PresentParameters p;
  p.windowed = 1;
  p.backBufferWidth = width;
  p.backBufferHeight = height;
  p.backBufferFormat = D3DFMT_X8R8G8B8;
  p.swapEffect = D3DSWAPEFFECT_DISCARD;
  p.enableAutoDepthStencil = 1;
  p.autoDepthStencilFormat = D3DFMT_D24S8;
  p.presentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return p;
}

// A vertex program for both backings: the recording one keeps its text, the
// OpenGL one compiles it.
constexpr char kPassThrough[] =
    "#version 120\n"
    "attribute vec3 inPosition;\n"
    "attribute vec4 inColor;\n"
    "void main() {\n"
    "  gl_Position = vec4(inPosition, 1.0);\n"
    "  gl_FrontColor = inColor;\n"
    "}\n";

// The layout has to agree with the element lists in the draw test and in OpenGlPixels: three
// floats from offset 0, then the colour at offset 3 * 4 = 12. sizeof(Vertex) is passed as the
// stream's stride, so a new or moved field means changing both lists.
struct Vertex {
  float x, y, z;
  Color colour;
};

// The fixture template calls start(), create() and stop() and reads the client size, so both
// backends offer the same set of members. The script is shared with the Direct3D object, and the
// client size is read from it, so the expectations follow whatever the script holds.
struct RecordingBackend {
  std::shared_ptr<Direct3DScript> script = std::make_shared<Direct3DScript>();
  RecordingDirect3D* d3d = nullptr;

  void start() { d3d = new RecordingDirect3D(script); }
  // The count has to reach 0 here, so a test must first give back the device and any extra
  // reference it took on the Direct3D object, such as one from getDirect3D(). A null pointer means
  // start() made nothing.
  void stop() {
    if (d3d) {
      EXPECT_EQ(d3d->release(), 0u);
    }
  }
  uint32_t clientWidth() const { return script->windowClientWidth; }
  uint32_t clientHeight() const { return script->windowClientHeight; }
  // The parameters go in by reference because createDevice() writes the completed values back into
  // them; the test of the presentation parameters reads them from its own copy afterwards. No
  // window handle is needed on this backing.
  HResult create(PresentParameters& p, Device9** out) {
    return d3d->createDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, out);
  }
};

// The window handle of this backing is the SDL window itself.
struct OpenGlBackend {
  // Both pointers start null so that stop() can tell how far start() got: a failed ASSERT returns
  // from start() midway, and TearDown() still runs after that.
  SDL_Window* window = nullptr;
  Direct3D9* d3d = nullptr;

  // Each step needs the one before it: the video subsystem for the window, the window for the
  // handle, and the resolver in place before a device is created, because it turns the handle
  // given to createDevice() back into an SDL window.
  void start() {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The window stays hidden, since the tests read pixels back instead of looking at a screen.
    // Its size must stay in step with clientWidth() and clientHeight() below, which return the
    // same 160 and 120 as plain numbers.
    window = SDL_CreateWindow("contract", 0, 0, 160, 120, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    setNativeWindowResolver([](WindowHandle h) { return static_cast<SDL_Window*>(h); });
    d3d = createGlDirect3D();
  }
  // Takes things down in the reverse order of start(): the Direct3D object goes while its window
  // and the resolver still exist, then the resolver, the window and the subsystem. SDL counts the
  // users of a subsystem, so this call pairs with the one in start().
  void stop() {
    if (d3d) {
      EXPECT_EQ(d3d->release(), 0u);
    }
    setNativeWindowResolver(nullptr);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  uint32_t clientWidth() const { return 160; }
  uint32_t clientHeight() const { return 120; }
  // Writes the window into the caller's parameters as well as passing it as the focus window, so
  // `p` comes back with deviceWindow changed in addition to what createDevice() completes.
  HResult create(PresentParameters& p, Device9** out) {
    p.deviceWindow = window;
    return d3d->createDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, out);
  }
};

// SetUp() makes just the Direct3D object; the test body creates the device itself, because several
// tests need other parameters or more than one device in turn. Whatever device is left in `device`
// is released before the backend stops.
template <class Backend>
struct Direct3DContract : testing::Test {
  Backend backend;
  Device9* device = nullptr;

  void SetUp() override { backend.start(); }
  // The zero is a check in its own right: a test that forgets to give back a back buffer or
  // another object may fail here. Objects still bound, like the buffers the draw test leaves on
  // the device, must not keep it alive.
  void TearDown() override {
    if (device) {
      EXPECT_EQ(device->release(), 0u);
    }
    backend.stop();
  }
  // Takes the parameters by value, so the caller does not see the completed fields; a test that
  // wants them calls backend.create() directly. It writes into `device`, so a device already there
  // must be released first or its pointer is lost.
  HResult create(PresentParameters p = windowed()) { return backend.create(p, &device); }
  // Lets one test go through several devices. Clearing the pointer keeps TearDown() from releasing
  // the same device twice, and gives the next create() a null to start from, which the checks for
  // refused creations rely on.
  void release() {
    if (device) {
      EXPECT_EQ(device->release(), 0u);
    }
    device = nullptr;
  }

  // The pixels of a 32-bit render target, top row first, as 0xAARRGGBB.
  std::vector<uint32_t> read(Surface9* target) {
    // The render targets in these tests do not lock, so the pixels go through a system-memory
    // surface. It takes its size and format from the target because getRenderTargetData() refuses
    // a copy between surfaces of different sizes.
    SurfaceDesc d;
    EXPECT_EQ(target->getDesc(&d), D3D_OK);
    Surface9* copy = nullptr;
    EXPECT_EQ(device->createOffscreenPlainSurface(d.width, d.height, d.format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    std::vector<uint32_t> pixels;
    if (!copy) return pixels;
    LockedRect locked;
    // The lock is tried only after the copy succeeded, and the unlock sits inside the branch, so
    // it runs only for a lock that was made. If either call fails the vector stays empty without a
    // failure recorded here, which is why callers check its size before indexing.
    if (device->getRenderTargetData(target, copy) == D3D_OK &&
        copy->lockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
      for (uint32_t y = 0; y < d.height; ++y) {
        for (uint32_t x = 0; x < d.width; ++x) {
          uint32_t v;
          // Rows start `pitch` bytes apart, which may be more than width * 4. With a pitch of 64,
          // pixel (3, 2) is at byte 2 * 64 + 3 * 4 = 140. Copying with memcpy reads the four bytes
          // without assuming how they are aligned.
          std::memcpy(&v, static_cast<const uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch + x * 4, 4);
          pixels.push_back(v);
        }
      }
      copy->unlockRect();
    }
    copy->release();
    return pixels;
  }
  // getBackBuffer() hands out a reference, and it has to be given back before returning: the reset
  // test shows that a held back buffer makes reset() fail, and TearDown() expects the device's
  // count to reach 0.
  std::vector<uint32_t> readBackBuffer() {
    Surface9* back = nullptr;
    EXPECT_EQ(device->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    if (!back) return {};
    std::vector<uint32_t> pixels = read(back);
    back->release();
    return pixels;
  }
  // The value starts as a marker that matches none of the expected defaults, so a getter that
  // reports success without writing its result shows up as a wrong value. The state's number is
  // printed if the read itself is refused.
  uint32_t renderState(uint32_t state) {
    uint32_t v = 0xDEADBEEF;
    EXPECT_EQ(device->getRenderState(state, &v), D3D_OK) << state;
    return v;
  }
};

// GoogleTest asks this class for a name per type and puts it in the suite name, giving
// Direct3DContract/Recording in place of Direct3DContract/0, so a filter can pick one backing.
class BackendNames {
 public:
  template <class T>
  static std::string GetName(int) {
    // Everything that is not the recording backend is called OpenGL, so a third type in the list
    // below would need a branch of its own here to be told apart.
    return std::is_same_v<T, RecordingBackend> ? "Recording" : "OpenGL";
  }
};

using Backends = testing::Types<RecordingBackend, OpenGlBackend>;
// Must stand before the first TYPED_TEST of the suite. Each such test is compiled and run once per
// backend; its fixture is then a dependent base class, which is why the test bodies reach
// inherited members through `this->`.
TYPED_TEST_SUITE(Direct3DContract, Backends, BackendNames);

// Render states are 32-bit words, so Direct3D takes a float state as its bit pattern and not as a
// converted number: bits(1.0f) is 0x3F800000, while a conversion would give 1. It is constexpr so
// the table below can use it.
constexpr uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// The defaults Direct3D 9 documents for the states that do not start at 0.
struct Default {
  uint32_t state, value;
};
// A state missing from this table is expected to read 0, so an entry is needed just for the
// others. The search in the first test takes the last match, so a second entry for the same state
// would silently replace the first.
constexpr Default kRenderDefaults[] = {
    {D3DRS_ZENABLE, D3DZB_TRUE},  // with an automatic depth surface
    {D3DRS_FILLMODE, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    {D3DRS_ZWRITEENABLE, 1},
    {D3DRS_LASTPIXEL, 1},
    {D3DRS_SRCBLEND, D3DBLEND_ONE},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO},
    {D3DRS_CULLMODE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
    {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
    {D3DRS_FOGEND, bits(1.0f)},
    {D3DRS_FOGDENSITY, bits(1.0f)},
    {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_STENCILMASK, 0xFFFFFFFF},
    {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
    {D3DRS_CLIPPING, 1},
    {D3DRS_LIGHTING, 1},
    {D3DRS_COLORVERTEX, 1},
    {D3DRS_LOCALVIEWER, 1},
    {D3DRS_DIFFUSEMATERIALSOURCE, 1},   // colour 1
    {D3DRS_SPECULARMATERIALSOURCE, 2},  // colour 2
    {D3DRS_POINTSIZE, bits(1.0f)},
    {D3DRS_POINTSIZE_MIN, bits(1.0f)},
    {D3DRS_POINTSCALE_A, bits(1.0f)},
    {D3DRS_MULTISAMPLEANTIALIAS, 1},
    {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
    {D3DRS_POINTSIZE_MAX, bits(64.0f)},
    {D3DRS_COLORWRITEENABLE, 0xF},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD},
    {D3DRS_POSITIONDEGREE, 3},  // cubic
    {D3DRS_NORMALDEGREE, 1},    // linear
    {D3DRS_MINTESSELLATIONLEVEL, bits(1.0f)},
    {D3DRS_MAXTESSELLATIONLEVEL, bits(1.0f)},
    {D3DRS_ADAPTIVETESS_Z, bits(1.0f)},
    {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP},
    {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS},
    {D3DRS_COLORWRITEENABLE1, 0xF},
    {D3DRS_COLORWRITEENABLE2, 0xF},
    {D3DRS_COLORWRITEENABLE3, 0xF},
    {D3DRS_BLENDFACTOR, 0xFFFFFFFF},
    {D3DRS_SRCBLENDALPHA, D3DBLEND_ONE},
    {D3DRS_DESTBLENDALPHA, D3DBLEND_ZERO},
    {D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD},
};

}  // namespace

// The loop walks the whole range of numbers and not a list of names, so numbers in the range that
// name no state are covered too: reading them must succeed and give 0.
TYPED_TEST(Direct3DContract, StatesStartAtTheDocumentedDefaults) {
  ASSERT_EQ(this->create(), D3D_OK);
  Device9* d = this->device;
  for (uint32_t state = 0; state < kRenderStateCount; ++state) {
    if (state == D3DRS_DEBUGMONITORTOKEN) continue;  // the debug runtime's, with no documented start
    uint32_t expected = 0;
    for (const Default& e : kRenderDefaults) {
      if (e.state == state) expected = e.value;
    }
    EXPECT_EQ(this->renderState(state), expected) << "render state " << state;
  }
  // Stage 0 modulates the texture by the colour and takes the texture's
  // alpha; every later stage is off. Each stage reads its own coordinates.
  for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage) {
    const std::pair<uint32_t, uint32_t> expected[] = {
        {D3DTSS_COLOROP, stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE},
        {D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {D3DTSS_COLORARG2, D3DTA_CURRENT},
        {D3DTSS_ALPHAOP, stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE},
        {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
        {D3DTSS_ALPHAARG2, D3DTA_CURRENT},
        {D3DTSS_TEXCOORDINDEX, stage},
        {D3DTSS_TEXTURETRANSFORMFLAGS, 0},
        {D3DTSS_BUMPENVMAT00, 0},
        {D3DTSS_COLORARG0, D3DTA_CURRENT},
        {D3DTSS_ALPHAARG0, D3DTA_CURRENT},
        {D3DTSS_RESULTARG, D3DTA_CURRENT},
    };
    for (const auto& [type, value] : expected) {
      uint32_t v = 0xDEADBEEF;
      // A refused read ends the test, because `v` would then hold nothing but the marker. A wrong
      // value is only reported and the loop goes on, so one run can list several differences.
      ASSERT_EQ(d->getTextureStageState(stage, type, &v), D3D_OK);
      EXPECT_EQ(v, value) << "stage " << stage << " type " << type;
    }
  }
  for (uint32_t sampler = 0; sampler < kMaxSamplers; ++sampler) {
    const std::pair<uint32_t, uint32_t> expected[] = {
        {D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},
        {D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP},
        {D3DSAMP_ADDRESSW, D3DTADDRESS_WRAP},
        {D3DSAMP_BORDERCOLOR, 0},
        {D3DSAMP_MAGFILTER, D3DTEXF_POINT},
        {D3DSAMP_MINFILTER, D3DTEXF_POINT},
        {D3DSAMP_MIPFILTER, D3DTEXF_NONE},
        {D3DSAMP_MIPMAPLODBIAS, 0},
        {D3DSAMP_MAXMIPLEVEL, 0},
        {D3DSAMP_MAXANISOTROPY, 1},
        {D3DSAMP_SRGBTEXTURE, 0},
    };
    for (const auto& [type, value] : expected) {
      uint32_t v = 0xDEADBEEF;
      ASSERT_EQ(d->getSamplerState(sampler, type, &v), D3D_OK);
      EXPECT_EQ(v, value) << "sampler " << sampler << " type " << type;
    }
  }
  // The viewport is the back buffer; the targets are the device's own.
  Viewport9 vp;
  ASSERT_EQ(d->getViewport(&vp), D3D_OK);
  EXPECT_EQ(vp, (Viewport9{0, 0, kWidth, kHeight, 0.0f, 1.0f}));
  // Both calls add a reference, even though they are expected to return the same object, so there
  // are two releases. Without both of them the count checked by this->release() below may not
  // reach 0.
  Surface9* target = nullptr;
  Surface9* back = nullptr;
  ASSERT_EQ(d->getRenderTarget(0, &target), D3D_OK);
  ASSERT_EQ(d->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  EXPECT_EQ(target, back);
  target->release();
  back->release();

  // Without an automatic depth surface depth testing starts off.
  this->release();
  PresentParameters p = windowed();
  // Only the flag is cleared; the depth format stays D24S8. It is therefore the flag that has to
  // decide both that depth testing starts off and that there is no depth surface to be found.
  p.enableAutoDepthStencil = 0;
  ASSERT_EQ(this->create(p), D3D_OK);
  EXPECT_EQ(this->renderState(D3DRS_ZENABLE), D3DZB_FALSE);
  Surface9* depth = nullptr;
  EXPECT_EQ(this->device->getDepthStencilSurface(&depth), D3DERR_NOTFOUND);
}

TYPED_TEST(Direct3DContract, StatesComeBackAsSetAndRefuseNumbersOutOfRange) {
  ASSERT_EQ(this->create(), D3D_OK);
  Device9* d = this->device;
  // Gives numbers that differ between states: the multiplier is odd, so different `a` give
  // different products modulo 2^32, and `b` shifts in the stage or sampler. pattern(0, 0) is
  // 0x9E3779B9 and pattern(0, 1) is 0x9E3778B9. Many of these mean nothing for their state
  // (D3DRS_ZENABLE gets 0xF1BBCDC8), so the setters must keep the word as given and not check it.
  auto pattern = [](uint32_t a, uint32_t b) { return (0x9E3779B9u * (a + 1)) ^ (b << 8); };
  for (uint32_t state = 0; state < kRenderStateCount; ++state) {
    ASSERT_EQ(d->setRenderState(state, pattern(state, 0)), D3D_OK) << state;
  }
  for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage) {
    for (uint32_t type = 0; type < kTextureStageStateCount; ++type) {
      ASSERT_EQ(d->setTextureStageState(stage, type, pattern(type, stage + 1)), D3D_OK);
    }
  }
  for (uint32_t sampler = 0; sampler < kMaxSamplers; ++sampler) {
    for (uint32_t type = 0; type < kSamplerStateCount; ++type) {
      // The offset of 100 keeps a sampler's values apart from those the texture stages got for the
      // same type number, so a value that landed in the wrong table would be noticed when it is
      // read back.
      ASSERT_EQ(d->setSamplerState(sampler, type, pattern(type, sampler + 100)), D3D_OK);
    }
  }
  // Read back only after every set, so no state overwrote another.
  for (uint32_t state = 0; state < kRenderStateCount; ++state) EXPECT_EQ(this->renderState(state), pattern(state, 0));
  for (uint32_t stage = 0; stage < kMaxTextureStages; ++stage) {
    for (uint32_t type = 0; type < kTextureStageStateCount; ++type) {
      uint32_t v = 0;
      ASSERT_EQ(d->getTextureStageState(stage, type, &v), D3D_OK);
      EXPECT_EQ(v, pattern(type, stage + 1)) << stage << "/" << type;
    }
  }
  for (uint32_t sampler = 0; sampler < kMaxSamplers; ++sampler) {
    for (uint32_t type = 0; type < kSamplerStateCount; ++type) {
      uint32_t v = 0;
      ASSERT_EQ(d->getSamplerState(sampler, type, &v), D3D_OK);
      EXPECT_EQ(v, pattern(type, sampler + 100)) << sampler << "/" << type;
    }
  }

  // Each count is the first number past its range, which catches a bound that is off by one. A
  // getter given a valid number but no place for the result is refused as well.
  uint32_t v = 0;
  EXPECT_EQ(d->setRenderState(kRenderStateCount, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->getRenderState(kRenderStateCount, &v), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->getRenderState(D3DRS_ZENABLE, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->setTextureStageState(kMaxTextureStages, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->setTextureStageState(0, kTextureStageStateCount, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->getTextureStageState(kMaxTextureStages, D3DTSS_COLOROP, &v), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->getTextureStageState(0, D3DTSS_COLOROP, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->setSamplerState(kMaxSamplers, D3DSAMP_MINFILTER, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->setSamplerState(0, kSamplerStateCount, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->getSamplerState(0, kSamplerStateCount, &v), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->setTexture(kMaxSamplers, nullptr), D3DERR_INVALIDCALL);

  // The viewport and the gamma ramp round-trip as well.
  const Viewport9 vp{8, 4, 32, 20, 0.25f, 0.75f};
  ASSERT_EQ(d->setViewport(&vp), D3D_OK);
  Viewport9 read;
  ASSERT_EQ(d->getViewport(&read), D3D_OK);
  EXPECT_EQ(read, vp);
  GammaRamp ramp;
  // The three channels follow different formulas, so swapped channels would show. The largest
  // values fit 16 bits: 255 * 5 = 1275 for green, and blue runs from 65535 down to 65280.
  for (int i = 0; i < 256; ++i) {
    ramp.red[i] = static_cast<uint16_t>(i * 3);
    ramp.green[i] = static_cast<uint16_t>(i * 5);
    ramp.blue[i] = static_cast<uint16_t>(65535 - i);
  }
  d->setGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
  GammaRamp back;
  d->getGammaRamp(0, &back);
  EXPECT_EQ(std::memcmp(&back, &ramp, sizeof ramp), 0);
}

TYPED_TEST(Direct3DContract, PresentParametersAreCompletedAndChecked) {
  // `change` is applied to a fresh windowed() in each round, so a case carries nothing over from
  // the one before. Lambdas without captures convert to this plain function pointer.
  struct Case {
    const char* what;
    void (*change)(PresentParameters&);
    HResult expected;
  };
  const Case cases[] = {
      {"full screen in a listed mode (first: later windows leave it)",
       [](PresentParameters& p) {
         p.windowed = 0;
         p.backBufferWidth = 640;
         p.backBufferHeight = 480;
       },
       D3D_OK},
      {"as given", [](PresentParameters&) {}, D3D_OK},
      {"three back buffers", [](PresentParameters& p) { p.backBufferCount = 3; }, D3D_OK},
      {"four back buffers", [](PresentParameters& p) { p.backBufferCount = 4; }, D3DERR_INVALIDCALL},
      {"copy with two back buffers",
       [](PresentParameters& p) {
         // Copying allows a single back buffer. The next case keeps the copy effect with the
         // base's count and is accepted, so it is the pair that is refused here and not the
         // effect.
         p.swapEffect = D3DSWAPEFFECT_COPY;
         p.backBufferCount = 2;
       },
       D3DERR_INVALIDCALL},
      {"copy with one", [](PresentParameters& p) { p.swapEffect = D3DSWAPEFFECT_COPY; }, D3D_OK},
      {"no swap effect", [](PresentParameters& p) { p.swapEffect = 0; }, D3DERR_INVALIDCALL},
      {"swap effect past copy", [](PresentParameters& p) { p.swapEffect = 4; }, D3DERR_INVALIDCALL},
      {"refresh rate in a window", [](PresentParameters& p) { p.fullScreenRefreshRateInHz = 60; }, D3DERR_INVALIDCALL},
      {"default interval", [](PresentParameters& p) { p.presentationInterval = D3DPRESENT_INTERVAL_DEFAULT; }, D3D_OK},
      {"interval one", [](PresentParameters& p) { p.presentationInterval = D3DPRESENT_INTERVAL_ONE; }, D3D_OK},
      {"interval two in a window", [](PresentParameters& p) { p.presentationInterval = D3DPRESENT_INTERVAL_TWO; },
       D3DERR_INVALIDCALL},
      {"quality without multisampling", [](PresentParameters& p) { p.multiSampleQuality = 1; }, D3DERR_INVALIDCALL},
      {"multisampling a flip chain",
       [](PresentParameters& p) {
         // Direct3D 9 multisamples only with the discard effect, which the base already uses, so
         // the case has to change the swap effect and the multisample type together.
         p.swapEffect = D3DSWAPEFFECT_FLIP;
         p.multiSampleType = D3DMULTISAMPLE_NONMASKABLE;
       },
       D3DERR_INVALIDCALL},
      {"multisample type past 16", [](PresentParameters& p) { p.multiSampleType = 17; }, D3DERR_INVALIDCALL},
      {"colour format for depth", [](PresentParameters& p) { p.autoDepthStencilFormat = D3DFMT_A8R8G8B8; },
       D3DERR_INVALIDCALL},
      {"no depth format, no depth",
       [](PresentParameters& p) {
         // Without an automatic depth surface its format is not looked at, so even an unknown one
         // passes. The case before this one leaves the surface enabled, and there an unsuitable
         // format is refused.
         p.enableAutoDepthStencil = 0;
         p.autoDepthStencilFormat = D3DFMT_UNKNOWN;
       },
       D3D_OK},
      {"back buffer with alpha", [](PresentParameters& p) { p.backBufferFormat = D3DFMT_A8R8G8B8; },
       D3DERR_INVALIDCALL},
      {"full screen in an unlisted mode",
       [](PresentParameters& p) {
         // One column away from the 640 x 480 mode accepted in the first case: a full-screen size
         // must match a listed mode and is not rounded to the nearest one.
         p.windowed = 0;
         p.backBufferWidth = 641;
         p.backBufferHeight = 480;
       },
       D3DERR_INVALIDCALL},
      {"full screen without a format",
       [](PresentParameters& p) {
         // The size is a listed one, so the missing format alone is to blame. In a window an
         // unknown format means the desktop's, as the part after the loop checks; in full screen
         // it is refused.
         p.windowed = 0;
         p.backBufferWidth = 640;
         p.backBufferHeight = 480;
         p.backBufferFormat = D3DFMT_UNKNOWN;
       },
       D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PresentParameters p = windowed();
    c.change(p);
    ASSERT_EQ(this->create(p), c.expected);
    // An accepted device is released at once, because the next create() would overwrite its
    // pointer. `device` is null before each round, so after a refusal the null shows that no
    // device was handed out.
    if (c.expected == D3D_OK) {
      this->release();
    } else {
      EXPECT_EQ(this->device, nullptr);
    }
  }

  // A window without a size or a format takes its client area and the
  // desktop's format; the count of back buffers becomes one. The caller's
  // copy shows what was taken.
  PresentParameters p = windowed(0, 0);
  p.backBufferFormat = D3DFMT_UNKNOWN;
  Device9* made = nullptr;
  // Calls the backend directly, since the fixture's create() works on a copy and the completed
  // fields would be lost. The device is then handed to the fixture so that release() and
  // TearDown() take care of it.
  ASSERT_EQ(this->backend.create(p, &made), D3D_OK);
  this->device = made;
  EXPECT_EQ(p.backBufferWidth, this->backend.clientWidth());
  EXPECT_EQ(p.backBufferHeight, this->backend.clientHeight());
  EXPECT_EQ(p.backBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(p.backBufferCount, 1u);
  // Checks the surface itself as well as the written-back parameters: a backing could fill in the
  // right numbers and still make a buffer of another size.
  Surface9* back = nullptr;
  ASSERT_EQ(made->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  SurfaceDesc desc;
  back->getDesc(&desc);
  back->release();
  EXPECT_EQ(desc.width, this->backend.clientWidth());
  EXPECT_EQ(desc.height, this->backend.clientHeight());
  EXPECT_EQ(desc.format, D3DFMT_X8R8G8B8);

  // Full screen without a refresh rate runs at the rate of a listed mode.
  this->release();
  PresentParameters full = windowed(640, 480);
  // The refresh rate is left alone here, so the device has to pick one. 640 x 480 is the mode the
  // first case above already went full screen in.
  full.windowed = 0;
  ASSERT_EQ(this->create(full), D3D_OK);
  DisplayMode mode;
  ASSERT_EQ(this->device->getDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(mode.width, 640u);
  EXPECT_EQ(mode.height, 480u);
  EXPECT_EQ(mode.format, D3DFMT_X8R8G8B8);
  EXPECT_NE(mode.refreshRate, 0u);
  // The mode in use has to equal one of the enumerated modes as a whole, including the rate, so a
  // made-up non-zero rate is not enough. getDirect3D() adds a reference, which must be released
  // before TearDown() expects that object's count to reach 0.
  Direct3D9* d3d = nullptr;
  ASSERT_EQ(this->device->getDirect3D(&d3d), D3D_OK);
  bool listed = false;
  for (uint32_t i = 0; i < d3d->getAdapterModeCount(0, D3DFMT_X8R8G8B8); ++i) {
    DisplayMode m;
    ASSERT_EQ(d3d->enumAdapterModes(0, D3DFMT_X8R8G8B8, i, &m), D3D_OK);
    listed = listed || m == mode;
  }
  d3d->release();
  EXPECT_TRUE(listed);
}

TYPED_TEST(Direct3DContract, ViewportsStayInsideTheTargetAndItsDepthRange) {
  ASSERT_EQ(this->create(), D3D_OK);
  Device9* d = this->device;
  const Viewport9 good{0, 0, kWidth, kHeight, 0.0f, 1.0f};
  // A viewport may touch the target's edge but not cross it: 1 + 64 = 65 is past 64, and 48 + 1 =
  // 49 is past 48. In the wrapping case 0xFFFFFFF0 + 32 is 16 in 32-bit arithmetic, which would
  // look as if it fitted, so the sum must not be formed that way.
  const Viewport9 refused[] = {
      {0, 0, 0, kHeight, 0.0f, 1.0f},       // no width
      {0, 0, kWidth, 0, 0.0f, 1.0f},        // no height
      {1, 0, kWidth, kHeight, 0.0f, 1.0f},  // one column past the target
      {0, kHeight, kWidth, 1, 0.0f, 1.0f},  // below it
      {0xFFFFFFF0u, 0, 32, 8, 0.0f, 1.0f},  // wrapping round
      {0, 0, 8, 8, -0.01f, 1.0f},           // depth below 0
      {0, 0, 8, 8, 0.0f, 1.01f},            // above 1
      {0, 0, 8, 8, 0.75f, 0.25f},           // turned round
  };
  // The last pixel of the target: 63 + 1 = 64 and 47 + 1 = 48 still fit, and equal depth limits
  // are allowed. It is set before the refused ones and differs from the default, so reading it
  // back afterwards shows that no refusal changed the viewport.
  const Viewport9 edge{kWidth - 1, kHeight - 1, 1, 1, 0.5f, 0.5f};
  ASSERT_EQ(d->setViewport(&edge), D3D_OK);
  for (const Viewport9& v : refused) {
    EXPECT_EQ(d->setViewport(&v), D3DERR_INVALIDCALL) << v.x << "," << v.y << " " << v.width << "x" << v.height;
  }
  EXPECT_EQ(d->setViewport(nullptr), D3DERR_INVALIDCALL);
  Viewport9 kept;
  ASSERT_EQ(d->getViewport(&kept), D3D_OK);
  EXPECT_EQ(kept, edge) << "a refused viewport changes nothing";

  // A new render target takes a viewport of its size; back on the back
  // buffer, a viewport that only the larger target held is refused.
  Texture9* texture = nullptr;
  // The target is twice the back buffer's size in each direction, so a viewport covering it is
  // valid here and too large once the back buffer is bound again.
  ASSERT_EQ(d->createTexture(128, 96, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  Surface9* level = nullptr;
  Surface9* back = nullptr;
  ASSERT_EQ(texture->getSurfaceLevel(0, &level), D3D_OK);
  ASSERT_EQ(d->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  ASSERT_EQ(d->setRenderTarget(0, level), D3D_OK);
  ASSERT_EQ(d->getViewport(&kept), D3D_OK);
  EXPECT_EQ(kept, (Viewport9{0, 0, 128, 96, 0.0f, 1.0f}));
  const Viewport9 large{0, 0, 128, 96, 0.0f, 1.0f};
  EXPECT_EQ(d->setViewport(&large), D3D_OK);
  ASSERT_EQ(d->setRenderTarget(0, back), D3D_OK);
  EXPECT_EQ(d->setViewport(&large), D3DERR_INVALIDCALL);
  // Accepted right after the larger one was refused, which shows that the limit is now the back
  // buffer's 64 x 48 and that a refusal does not block later calls.
  EXPECT_EQ(d->setViewport(&good), D3D_OK);
  // Only target 0 exists, and it cannot be taken away.
  EXPECT_EQ(d->setRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->setRenderTarget(1, level), D3DERR_INVALIDCALL);
  Surface9* none = nullptr;
  EXPECT_EQ(d->getRenderTarget(1, &none), D3DERR_INVALIDCALL);
  level->release();
  back->release();
  texture->release();
}

TYPED_TEST(Direct3DContract, ClearsCheckTheirArgumentsAndWriteTheViewportCutByTheRectangles) {
  ASSERT_EQ(this->create(), D3D_OK);
  Device9* d = this->device;
  const Rect one{0, 0, 4, 4};
  struct Case {
    const char* what;
    uint32_t count;
    const Rect* rects;
    uint32_t flags;
    float z;
    HResult expected;
  };
  // The rules shown here: count and rectangles come together or not at all, at least one of the
  // three flags is given, no other bit is set (0x8 is the first one after them), and a depth to be
  // cleared lies from 0 to 1, both ends included.
  const Case cases[] = {
      {"all three", 0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 1.0f, D3D_OK},
      {"a count without rectangles", 1, nullptr, D3DCLEAR_TARGET, 1.0f, D3DERR_INVALIDCALL},
      {"rectangles without a count", 0, &one, D3DCLEAR_TARGET, 1.0f, D3DERR_INVALIDCALL},
      {"nothing to clear", 0, nullptr, 0, 1.0f, D3DERR_INVALIDCALL},
      {"an unknown flag", 0, nullptr, D3DCLEAR_TARGET | 0x8, 1.0f, D3DERR_INVALIDCALL},
      {"depth 0", 0, nullptr, D3DCLEAR_ZBUFFER, 0.0f, D3D_OK},
      {"depth past 1", 0, nullptr, D3DCLEAR_ZBUFFER, 1.5f, D3DERR_INVALIDCALL},
      {"depth below 0", 0, nullptr, D3DCLEAR_ZBUFFER, -0.5f, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(d->clear(c.count, c.rects, c.flags, 0xFF000000, c.z, 0), c.expected) << c.what;
  }
  // Stencil needs a surface that has it; depth needs a surface at all.
  Surface9* own = nullptr;
  Surface9* d16 = nullptr;
  // Keeps a reference to the device's own depth surface, so that it can be bound again after the
  // D16 surface and the null have been tried. D16 holds depth but no stencil, so one of its two
  // clears is accepted and the other refused.
  ASSERT_EQ(d->getDepthStencilSurface(&own), D3D_OK);
  ASSERT_EQ(d->createDepthStencilSurface(kWidth, kHeight, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, true, &d16, nullptr),
            D3D_OK);
  ASSERT_EQ(d->setDepthStencilSurface(d16), D3D_OK);
  EXPECT_EQ(d->clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  EXPECT_EQ(d->clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  // Unlike render target 0, the depth surface may be taken away. After that a depth clear is
  // refused, while a clear of the colour alone still works.
  ASSERT_EQ(d->setDepthStencilSurface(nullptr), D3D_OK);
  EXPECT_EQ(d->clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  ASSERT_EQ(d->setDepthStencilSurface(own), D3D_OK);
  own->release();
  d16->release();

  // Blue everywhere, then red where the viewport (the right half) meets a
  // rectangle reaching across the middle, and none where a rectangle lies
  // outside the viewport.
  ASSERT_EQ(d->clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
  const Viewport9 right{kWidth / 2, 0, kWidth / 2, kHeight, 0.0f, 1.0f};
  ASSERT_EQ(d->setViewport(&right), D3D_OK);
  // Right and bottom edges are exclusive. The first rectangle covers columns 16 to 47 and rows 8
  // to 15; cut by the viewport, which starts at column 32, it leaves columns 32 to 47. The second
  // ends before column 8, so nothing of it is left.
  const Rect rects[] = {{16, 8, 48, 16}, {0, 30, 8, 40}};
  ASSERT_EQ(d->clear(2, rects, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  const std::vector<uint32_t> px = this->readBackBuffer();
  // at() indexes without a check, so the size is settled first: 64 * 48 = 3072 pixels. The whole
  // surface comes back although the viewport still covers just its right half.
  ASSERT_EQ(px.size(), size_t{kWidth} * kHeight);
  // Drops the top byte, because the back buffer is X8R8G8B8 and that byte carries no colour. The
  // points below are the inner corners of the red area and pixels just outside its edges.
  auto at = [&](uint32_t x, uint32_t y) { return px[y * kWidth + x] & 0xFFFFFF; };
  EXPECT_EQ(at(32, 8), 0xFF0000u);
  EXPECT_EQ(at(47, 15), 0xFF0000u);
  EXPECT_EQ(at(31, 8), 0x0000FFu) << "left of the viewport";
  EXPECT_EQ(at(48, 8), 0x0000FFu) << "right of the rectangle";
  EXPECT_EQ(at(40, 16), 0x0000FFu) << "below the rectangle";
  EXPECT_EQ(at(4, 35), 0x0000FFu) << "a rectangle outside the viewport";
}

TYPED_TEST(Direct3DContract, ResourceArgumentsAreCheckedAlike) {
  ASSERT_EQ(this->create(), D3D_OK);
  Device9* d = this->device;
  Caps caps;
  ASSERT_EQ(d->getDeviceCaps(&caps), D3D_OK);
  // Taken from the caps, so that the case is one past the limit on either backing, whatever that
  // limit is.
  const uint32_t tooWide = caps.maxTextureWidth + 1;
  struct TextureCase {
    const char* what;
    uint32_t width, height, usage, pool;
    HResult expected;
  };
  // System memory obeys the device's size limit just like the managed pool, and scratch is the
  // pool exempt from it. Pool 4 is the first number after D3DPOOL_SCRATCH. The dynamic and
  // render-target flags are refused here for their pairing with the managed pool; the lock test
  // below creates both in the default pool.
  const TextureCase textures[] = {
      {"managed", 8, 8, 0, D3DPOOL_MANAGED, D3D_OK},
      {"no width", 0, 8, 0, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"no height", 8, 0, 0, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"an unknown pool", 8, 8, 0, 4, D3DERR_INVALIDCALL},
      {"dynamic and managed", 8, 8, D3DUSAGE_DYNAMIC, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"a managed target", 8, 8, D3DUSAGE_RENDERTARGET, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"wider than the device", tooWide, 1, 0, D3DPOOL_MANAGED, D3DERR_INVALIDCALL},
      {"as wide in system memory", tooWide, 1, 0, D3DPOOL_SYSTEMMEM, D3DERR_INVALIDCALL},
      {"scratch knows no device limit", tooWide, 1, 0, D3DPOOL_SCRATCH, D3D_OK},
  };
  for (const TextureCase& c : textures) {
    Texture9* t = nullptr;
    EXPECT_EQ(d->createTexture(c.width, c.height, 1, c.usage, D3DFMT_A8R8G8B8, c.pool, &t, nullptr), c.expected)
        << c.what;
    // The out pointer is set exactly when the call succeeds, so the release below is reached for
    // created textures alone.
    EXPECT_EQ(t != nullptr, c.expected == D3D_OK) << c.what;
    if (t) t->release();
  }

  VertexBuffer9* vb = nullptr;
  IndexBuffer9* ib = nullptr;
  EXPECT_EQ(d->createVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->createVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_MANAGED, &vb, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->createIndexBuffer(64, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &ib, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->createIndexBuffer(64, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
            D3DERR_INVALIDCALL);
  // Dynamic use is accepted once the pool is the default one, so the refusal just above comes from
  // the pairing with the managed pool. Indices are 16 or 32 bits wide; a colour format is refused.
  ASSERT_EQ(d->createIndexBuffer(64, D3DUSAGE_DYNAMIC, D3DFMT_INDEX32, D3DPOOL_DEFAULT, &ib, nullptr), D3D_OK);
  ib->release();

  // One pointer serves all the refused calls below and is checked once at the end, so any of them
  // that handed out a surface would be noticed there.
  Surface9* s = nullptr;
  EXPECT_EQ(d->createOffscreenPlainSurface(4, 4, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &s, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->createOffscreenPlainSurface(4, 4, D3DFMT_D24S8, D3DPOOL_SYSTEMMEM, &s, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->createOffscreenPlainSurface(0, 4, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &s, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->createDepthStencilSurface(8, 8, D3DFMT_A8R8G8B8, 0, 0, true, &s, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->createDepthStencilSurface(8, 8, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 1, true, &s, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(d->createDepthStencilSurface(8, 8, D3DFMT_D24S8, 17, 0, true, &s, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->createDepthStencilSurface(tooWide, 8, D3DFMT_D24S8, 0, 0, true, &s, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(s, nullptr);

  // A declaration ends with its marker within 65 elements, and names only
  // known types and streams.
  const VertexElement position{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0};
  // Filled with ordinary elements up to the limit, and the vector holds no more than that. The
  // search for the end marker must therefore stop at the limit by itself; going on would read past
  // the vector's memory.
  std::vector<VertexElement> list(kMaxVertexElements, position);
  VertexDeclaration9* decl = nullptr;
  EXPECT_EQ(d->createVertexDeclaration(list.data(), &decl), D3DERR_INVALIDCALL) << "no end marker";
  list[kMaxVertexElements - 1] = D3DDECL_END;
  ASSERT_EQ(d->createVertexDeclaration(list.data(), &decl), D3D_OK) << "64 elements and the marker";
  // Without an array getDeclaration() reports the number of elements, and the marker is included:
  // 64 elements plus the marker make 65.
  uint32_t count = 0;
  ASSERT_EQ(decl->getDeclaration(nullptr, &count), D3D_OK);
  EXPECT_EQ(count, kMaxVertexElements);
  decl->release();
  const VertexElement badType[] = {{0, 0, D3DDECLTYPE_UNUSED, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END};
  // Streams are numbered 0 to 15, so 16 is the first that does not exist.
  const VertexElement badStream[] = {{16, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END};
  EXPECT_EQ(d->createVertexDeclaration(badType, &decl), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->createVertexDeclaration(badStream, &decl), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->createVertexDeclaration(nullptr, &decl), D3DERR_INVALIDCALL);

  // Locked rectangles lie inside their level.
  Texture9* t = nullptr;
  ASSERT_EQ(d->createTexture(16, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  LockedRect locked;
  // Right and bottom are exclusive. `outside` reaches column 16 of a level whose columns end at
  // 15, `empty` has equal left and right edges, and `corner` is the single last texel at (15, 7).
  const Rect outside{8, 0, 17, 8}, empty{4, 4, 4, 8}, corner{15, 7, 16, 8};
  EXPECT_EQ(t->lockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(t->lockRect(0, &locked, &empty, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(t->lockRect(0, &locked, &corner, 0), D3D_OK);
  // The address is kept past the unlock only to be compared, not read through. The comparison
  // expects the level's memory to stay in place between two locks, with the corner 7 rows and 15
  // texels of 4 bytes after the start.
  const auto* cornerTexel = static_cast<uint8_t*>(locked.bits);
  ASSERT_EQ(t->unlockRect(0), D3D_OK);
  ASSERT_EQ(t->lockRect(0, &locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(cornerTexel, static_cast<uint8_t*>(locked.bits) + 7 * locked.pitch + 15 * 4);
  t->unlockRect(0);
  t->release();
}

TYPED_TEST(Direct3DContract, CreationFlagsLevelsLockRangesAndQueriesFollowOneRule) {
  // One way of vertex processing; a pure device processes in hardware.
  const std::pair<uint32_t, HResult> flags[] = {
      {0, D3DERR_INVALIDCALL},
      {D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3D_OK},
      {D3DCREATE_MIXED_VERTEXPROCESSING, D3D_OK},
      {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, D3D_OK},
      {D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, D3DERR_INVALIDCALL},
      {D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
  };
  for (const auto& [f, expected] : flags) {
    PresentParameters p = windowed();
    // createDevice() is called directly because the backend's create() fixes the flags to hardware
    // processing. The device stays in a local pointer and is released before the next round.
    Device9* made = nullptr;
    // With `if constexpr` the branch not taken is not instantiated, so backend.window may be named
    // below although RecordingBackend has no such member. A plain `if` would not compile for it.
    if constexpr (std::is_same_v<TypeParam, RecordingBackend>) {
      EXPECT_EQ(this->backend.d3d->createDevice(0, D3DDEVTYPE_HAL, nullptr, f, &p, &made), expected) << f;
    } else {
      p.deviceWindow = this->backend.window;
      EXPECT_EQ(this->backend.d3d->createDevice(0, D3DDEVTYPE_HAL, this->backend.window, f, &p, &made), expected) << f;
    }
    if (made) {
      EXPECT_EQ(made->release(), 0u);
    }
  }

  ASSERT_EQ(this->create(), D3D_OK);
  Device9* d = this->device;
  // Levels: 0 is the whole chain (256 x 64 down to 1 x 1), more is cut to it.
  for (const auto& [asked, made] : std::initializer_list<std::pair<uint32_t, uint32_t>>{{0, 9}, {3, 3}, {20, 9}}) {
    Texture9* t = nullptr;
    ASSERT_EQ(d->createTexture(256, 64, asked, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    EXPECT_EQ(t->getLevelCount(), made) << asked;
    SurfaceDesc last;
    ASSERT_EQ(t->getLevelDesc(made - 1, &last), D3D_OK);
    EXPECT_EQ(last.width, 256u >> (made - 1));
    EXPECT_EQ(last.height, std::max(1u, 64u >> (made - 1)));
    EXPECT_EQ(t->getLevelDesc(made, &last), D3DERR_INVALIDCALL);
    t->release();
  }

  // A buffer lock: a size of 0 runs to the end; nothing past the end.
  VertexBuffer9* vb = nullptr;
  ASSERT_EQ(d->createVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  void* data = nullptr;
  void* whole = nullptr;
  // Locking the whole buffer first gives the start address against which the lock at offset 16 is
  // measured. Like `cornerTexel` above, it is compared after its unlock and not read through.
  ASSERT_EQ(vb->lock(0, 0, &whole, 0), D3D_OK);
  ASSERT_EQ(vb->unlock(), D3D_OK);
  ASSERT_EQ(vb->lock(16, 0, &data, 0), D3D_OK);
  EXPECT_EQ(data, static_cast<uint8_t*>(whole) + 16);
  ASSERT_EQ(vb->unlock(), D3D_OK);
  EXPECT_EQ(vb->lock(64, 0, &data, 0), D3D_OK) << "an empty lock at the end";
  ASSERT_EQ(vb->unlock(), D3D_OK);
  // 65 starts past the 64 bytes, and 32 + 33 = 65 ends past them. Offset 64 was still accepted
  // with size 0, since the rest of the buffer is then empty.
  EXPECT_EQ(vb->lock(65, 0, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb->lock(32, 33, &data, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(vb->lock(0, 0, nullptr, 0), D3DERR_INVALIDCALL);
  // The three refused locks above must not count as locks, so there is nothing left to undo.
  EXPECT_EQ(vb->unlock(), D3DERR_INVALIDCALL) << "nothing locked";
  // A stream takes at most the caps' stride, on the streams there are.
  Caps caps;
  ASSERT_EQ(d->getDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(d->setStreamSource(0, vb, 0, caps.maxStreamStride), D3D_OK);
  EXPECT_EQ(d->setStreamSource(0, vb, 0, caps.maxStreamStride + 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->setStreamSource(16, vb, 0, 16), D3DERR_INVALIDCALL);
  // The device keeps a bound buffer alive, as the draw test checks, so the stream is emptied
  // before the test gives up its own reference.
  d->setStreamSource(0, nullptr, 0, 0);
  vb->release();

  Query9* query = nullptr;
  // An event query has an end but no beginning, so the begin flag is refused even when the end
  // flag comes with it. 4 is the first bit after these two flags.
  ASSERT_EQ(d->createQuery(D3DQUERYTYPE_EVENT, &query), D3D_OK);
  EXPECT_EQ(query->issue(D3DISSUE_BEGIN), D3DERR_INVALIDCALL);
  EXPECT_EQ(query->issue(D3DISSUE_BEGIN | D3DISSUE_END), D3DERR_INVALIDCALL);
  EXPECT_EQ(query->issue(4), D3DERR_INVALIDCALL);
  EXPECT_EQ(query->issue(D3DISSUE_END), D3D_OK);
  query->release();
}

TYPED_TEST(Direct3DContract, SurfacesLockWhereDirect3DLetsThem) {
  ASSERT_EQ(this->create(), D3D_OK);
  Device9* d = this->device;
  Surface9* back = nullptr;
  Surface9* depth = nullptr;
  Surface9* memory = nullptr;
  ASSERT_EQ(d->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  ASSERT_EQ(d->getDepthStencilSurface(&depth), D3D_OK);
  ASSERT_EQ(d->createOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr), D3D_OK);
  LockedRect locked;
  EXPECT_EQ(back->lockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL) << "a back buffer not asked lockable";
  EXPECT_EQ(depth->lockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL) << "a depth format that does not lock";
  // Four texels of 4 bytes make the pitch of 16, so the rows are packed. The refused second lock
  // must leave the first one standing: one unlock succeeds after it, and the next finds nothing
  // locked.
  ASSERT_EQ(memory->lockRect(&locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(locked.pitch, 16);
  EXPECT_EQ(memory->lockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL) << "locked already";
  EXPECT_EQ(memory->unlockRect(), D3D_OK);
  EXPECT_EQ(memory->unlockRect(), D3DERR_INVALIDCALL) << "not locked";

  // Textures in the default pool lock only when they are dynamic; managed and system-memory ones
  // lock without a flag. The first four cases need no rendering use, and the last shows that the
  // render-target flag does not make a texture lockable.
  struct Case {
    const char* what;
    uint32_t usage, pool;
    bool lockable;
  } cases[] = {
      {"managed", 0, D3DPOOL_MANAGED, true},
      {"system memory", 0, D3DPOOL_SYSTEMMEM, true},
      {"default", 0, D3DPOOL_DEFAULT, false},
      {"default and dynamic", D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT, true},
      {"render target", D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, false},
  };
  for (const Case& c : cases) {
    Texture9* t = nullptr;
    ASSERT_EQ(d->createTexture(8, 8, 1, c.usage, D3DFMT_A8R8G8B8, c.pool, &t, nullptr), D3D_OK) << c.what;
    Surface9* level = nullptr;
    ASSERT_EQ(t->getSurfaceLevel(0, &level), D3D_OK);
    EXPECT_EQ(t->lockRect(0, &locked, nullptr, 0), c.lockable ? D3D_OK : D3DERR_INVALIDCALL) << c.what;
    if (c.lockable) {
      // A texture level and the surface handed out for it share one lock. While the texture holds
      // it the surface is refused, and after the texture's unlock the same memory can be locked
      // through the surface.
      EXPECT_EQ(level->lockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL) << c.what << ": the level is locked";
      EXPECT_EQ(t->unlockRect(0), D3D_OK);
      EXPECT_EQ(level->lockRect(&locked, nullptr, 0), D3D_OK) << c.what << ": through its surface";
      EXPECT_EQ(level->unlockRect(), D3D_OK);
    } else {
      EXPECT_EQ(level->lockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL) << c.what;
    }
    level->release();
    t->release();
  }
  memory->release();
  depth->release();
  back->release();
}

TYPED_TEST(Direct3DContract, CopiesAndFillsFollowTheDefaultPoolRules) {
  ASSERT_EQ(this->create(), D3D_OK);
  Device9* d = this->device;
  Texture9* rt = nullptr;
  Texture9* managed = nullptr;
  ASSERT_EQ(d->createTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &rt, nullptr), D3D_OK);
  ASSERT_EQ(d->createTexture(16, 16, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
  Surface9* target = nullptr;
  Surface9* texels = nullptr;
  Surface9* back = nullptr;
  Surface9* depth = nullptr;
  Surface9* memory = nullptr;
  ASSERT_EQ(rt->getSurfaceLevel(0, &target), D3D_OK);
  ASSERT_EQ(managed->getSurfaceLevel(0, &texels), D3D_OK);
  ASSERT_EQ(d->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  ASSERT_EQ(d->getDepthStencilSurface(&depth), D3D_OK);
  ASSERT_EQ(d->createOffscreenPlainSurface(16, 16, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr), D3D_OK);

  // `part` is the upper left quarter of the 16 x 16 target and fits the other surfaces too; `past`
  // ends at column 17, one beyond the target.
  const Rect part{0, 0, 8, 8}, past{8, 8, 17, 16};
  // Without rectangles the 16 x 16 target is stretched over the 64 x 48 back buffer, so the sizes
  // need not match. The refused colour copies below change one thing at a time: the source, the
  // destination, the filter or the rectangle.
  EXPECT_EQ(d->stretchRect(target, nullptr, back, nullptr, D3DTEXF_LINEAR), D3D_OK);
  EXPECT_EQ(d->stretchRect(target, &part, back, &part, D3DTEXF_POINT), D3D_OK);
  EXPECT_EQ(d->stretchRect(texels, nullptr, back, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL) << "managed source";
  EXPECT_EQ(d->stretchRect(target, nullptr, memory, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL) << "system memory";
  EXPECT_EQ(d->stretchRect(target, nullptr, target, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL) << "onto itself";
  EXPECT_EQ(d->stretchRect(target, nullptr, back, nullptr, D3DTEXF_ANISOTROPIC), D3DERR_INVALIDCALL) << "filter";
  EXPECT_EQ(d->stretchRect(target, &past, back, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL) << "outside";
  EXPECT_EQ(d->stretchRect(target, nullptr, depth, nullptr, D3DTEXF_NONE), D3DERR_INVALIDCALL) << "colour to depth";
  Surface9* depth2 = nullptr;
  // Made with the size and format of the device's own depth surface, because a depth surface is
  // copied whole and without scaling.
  ASSERT_EQ(d->createDepthStencilSurface(kWidth, kHeight, D3DFMT_D24S8, 0, 0, false, &depth2, nullptr), D3D_OK);
  EXPECT_EQ(d->stretchRect(depth, nullptr, depth2, nullptr, D3DTEXF_NONE), D3D_OK) << "whole depth";
  EXPECT_EQ(d->stretchRect(depth, &part, depth2, &part, D3DTEXF_NONE), D3DERR_INVALIDCALL) << "part of a depth";

  EXPECT_EQ(d->colorFill(target, &part, 0xFF00FF00), D3D_OK);
  EXPECT_EQ(d->colorFill(memory, nullptr, 0xFF00FF00), D3DERR_INVALIDCALL) << "system memory";
  EXPECT_EQ(d->colorFill(depth, nullptr, 0xFF00FF00), D3DERR_INVALIDCALL) << "depth";
  EXPECT_EQ(d->colorFill(target, &past, 0xFF00FF00), D3DERR_INVALIDCALL) << "outside";
  // Reading back takes a render target as its source, and it does not scale: the back buffer is 64
  // x 48 and the surface in system memory 16 x 16.
  EXPECT_EQ(d->getRenderTargetData(texels, memory), D3DERR_INVALIDCALL) << "not a target";
  EXPECT_EQ(d->getRenderTargetData(back, memory), D3DERR_INVALIDCALL) << "another size";

  // The fill reached exactly its rectangle.
  ASSERT_EQ(d->colorFill(target, nullptr, 0xFF000080), D3D_OK);
  ASSERT_EQ(d->colorFill(target, &part, 0xFF00FF00), D3D_OK);
  const std::vector<uint32_t> px = this->read(target);
  ASSERT_EQ(px.size(), 256u);
  EXPECT_EQ(px[7 * 16 + 7] & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(px[7 * 16 + 8] & 0xFFFFFF, 0x000080u);
  EXPECT_EQ(px[8 * 16 + 7] & 0xFFFFFF, 0x000080u);

  // Gives back every reference taken above, in the reverse order of taking them, through the
  // common base class Unknown.
  for (Unknown* u : std::initializer_list<Unknown*>{depth2, memory, depth, back, texels, target, managed, rt}) {
    u->release();
  }
}

TYPED_TEST(Direct3DContract, ResetWaitsForTheDefaultPoolAndStartsTheStatesAgain) {
  ASSERT_EQ(this->create(), D3D_OK);
  Device9* d = this->device;
  Texture9* held = nullptr;
  Texture9* managed = nullptr;
  ASSERT_EQ(d->createTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &held, nullptr), D3D_OK);
  ASSERT_EQ(d->createTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
  // Both states are moved off their defaults, so that reading the defaults after the successful
  // reset shows that they were really set again.
  ASSERT_EQ(d->setRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
  ASSERT_EQ(d->setSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), D3D_OK);

  // A failed reset leaves the device lost: reported once, then waiting for a reset.
  PresentParameters p = windowed(32, 24);
  // The render target `held` lives in the default pool and blocks the reset. present() keeps
  // answering that the device is lost, even after testCooperativeLevel() has moved on to asking
  // for a reset.
  EXPECT_EQ(d->reset(&p), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->testCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(d->testCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(d->present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // Waiting for a reset, a failed one changes nothing; the back buffer
  // held counts as much as any default-pool object.
  held->release();
  Surface9* back = nullptr;
  ASSERT_EQ(d->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  EXPECT_EQ(d->reset(&p), D3DERR_INVALIDCALL);
  // Still waiting for a reset: the second failure does not bring back the one-time answer that the
  // device is lost. The back buffer has to be released before the reset that is meant to succeed.
  EXPECT_EQ(d->testCooperativeLevel(), D3DERR_DEVICENOTRESET);
  back->release();

  ASSERT_EQ(d->reset(&p), D3D_OK);
  EXPECT_EQ(d->testCooperativeLevel(), D3D_OK);
  EXPECT_EQ(this->renderState(D3DRS_CULLMODE), D3DCULL_CCW);
  uint32_t filter = 0;
  ASSERT_EQ(d->getSamplerState(0, D3DSAMP_MINFILTER, &filter), D3D_OK);
  EXPECT_EQ(filter, D3DTEXF_POINT);
  Viewport9 vp;
  ASSERT_EQ(d->getViewport(&vp), D3D_OK);
  EXPECT_EQ(vp, (Viewport9{0, 0, 32, 24, 0.0f, 1.0f}));
  ASSERT_EQ(d->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  SurfaceDesc desc;
  back->getDesc(&desc);
  back->release();
  EXPECT_EQ(desc.width, 32u);
  EXPECT_EQ(desc.height, 24u);
  EXPECT_EQ(p.backBufferCount, 1u);
  // Reads the device's own record of its parameters next to `p`, the caller's copy: both must show
  // the completed count of one back buffer.
  PresentParameters taken = {};
  ASSERT_EQ(d->getPresentParameters(&taken), D3D_OK);
  EXPECT_EQ(taken.backBufferWidth, 32u);
  EXPECT_EQ(taken.backBufferHeight, 24u);
  EXPECT_EQ(taken.backBufferCount, 1u);
  EXPECT_EQ(taken.autoDepthStencilFormat, D3DFMT_D24S8);
  // The managed texture outlived it.
  LockedRect locked;
  EXPECT_EQ(managed->lockRect(0, &locked, nullptr, 0), D3D_OK);
  managed->unlockRect(0);
  managed->release();
  EXPECT_EQ(d->present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  // Parameters a reset refuses leave an operational device lost as well.
  PresentParameters bad = windowed();
  // Nothing from the default pool is held now, so the missing swap effect alone makes this reset
  // fail.
  bad.swapEffect = 0;
  EXPECT_EQ(d->reset(&bad), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->testCooperativeLevel(), D3DERR_DEVICELOST);
  ASSERT_EQ(d->getPresentParameters(&taken), D3D_OK);
  EXPECT_EQ(taken.swapEffect, D3DSWAPEFFECT_DISCARD);  // the refused ones were not taken
  EXPECT_EQ(d->getPresentParameters(nullptr), D3DERR_INVALIDCALL);
  // `p` already went through a successful reset and holds completed values, and it must be
  // accepted again as it is. The device recovers directly, without a prior answer that it is
  // waiting for a reset.
  EXPECT_EQ(d->reset(&p), D3D_OK);
  EXPECT_EQ(d->testCooperativeLevel(), D3D_OK);
}

TYPED_TEST(Direct3DContract, DrawsNeedASceneAndReadOnlyWhatTheyWereGiven) {
  ASSERT_EQ(this->create(), D3D_OK);
  Device9* d = this->device;
  VertexShader9* program = nullptr;
  VertexDeclaration9* declaration = nullptr;
  VertexBuffer9* vb = nullptr;
  IndexBuffer9* ib = nullptr;
  ASSERT_EQ(d->createVertexShader(kPassThrough, sizeof kPassThrough, &program), D3D_OK);
  const VertexElement elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                    {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                    D3DDECL_END};
  ASSERT_EQ(d->createVertexDeclaration(elements, &declaration), D3D_OK);
  // Room for exactly six vertices, which the draws below are measured against. Their contents are
  // not written, since this test looks at return codes and not at pixels.
  ASSERT_EQ(d->createVertexBuffer(6 * sizeof(Vertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  ASSERT_EQ(d->createIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  uint16_t* indices = nullptr;
  ASSERT_EQ(ib->lock(0, 0, reinterpret_cast<void**>(&indices), 0), D3D_OK);
  // Two triangles over the vertices 0 to 3. The smallest index 0 and the largest 3 decide which
  // vertex ranges the indexed draws below may announce.
  const uint16_t values[] = {0, 1, 2, 2, 1, 3};
  std::memcpy(indices, values, sizeof values);
  ASSERT_EQ(ib->unlock(), D3D_OK);
  d->setVertexShader(program);
  d->setVertexDeclaration(declaration);
  d->setStreamSource(0, vb, 0, sizeof(Vertex));
  d->setIndices(ib);

  EXPECT_EQ(d->drawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "outside a scene";
  // Two triangles as a list take 6 vertices: from vertex 0 they just fit, from vertex 1 they need
  // a seventh. As a strip they take 2 + 2 = 4, so starting at vertex 2 ends exactly at 6.
  ASSERT_EQ(d->beginScene(), D3D_OK);
  EXPECT_EQ(d->beginScene(), D3DERR_INVALIDCALL) << "a scene in a scene";
  EXPECT_EQ(d->drawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
  EXPECT_EQ(d->drawPrimitive(D3DPT_TRIANGLELIST, 1, 2), D3DERR_INVALIDCALL) << "one vertex past the buffer";
  EXPECT_EQ(d->drawPrimitive(D3DPT_TRIANGLESTRIP, 2, 2), D3D_OK) << "a strip of 4 from vertex 2";
  EXPECT_EQ(d->drawPrimitive(D3DPT_TRIANGLELIST, 0, 0), D3DERR_INVALIDCALL) << "nothing to draw";
  EXPECT_EQ(d->drawPrimitive(0, 0, 1), D3DERR_INVALIDCALL) << "no such primitive";
  // The arguments after the type are base vertex, lowest index, number of vertices, first index
  // and triangles. Base 2 with 4 vertices ends at 6 and fits; base 3 ends at 7. A range of 3 from
  // 0 misses index 3, and one from 1 misses index 0, so the indices themselves have to be looked
  // at. Starting at index 3, six indices would end at 9 of 6.
  EXPECT_EQ(d->drawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 4, 0, 2), D3D_OK);
  EXPECT_EQ(d->drawIndexedPrimitive(D3DPT_TRIANGLELIST, 3, 0, 4, 0, 2), D3DERR_INVALIDCALL) << "past the vertices";
  EXPECT_EQ(d->drawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 2), D3DERR_INVALIDCALL) << "index 3 outside";
  EXPECT_EQ(d->drawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 1, 3, 0, 2), D3DERR_INVALIDCALL) << "index 0 outside";
  EXPECT_EQ(d->drawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 3, 2), D3DERR_INVALIDCALL) << "past the indices";
  EXPECT_EQ(d->present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL) << "inside the scene";
  ASSERT_EQ(d->endScene(), D3D_OK);
  EXPECT_EQ(d->endScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(d->present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

  // Bound objects stay alive while bound.
  for (Unknown* u : std::initializer_list<Unknown*>{ib, vb, declaration, program}) u->release();
  // The test has no reference of its own left, so `vb` serves here as an address to compare.
  // `offset` starts at 1 so that a getter which does not write it is noticed.
  VertexBuffer9* bound = nullptr;
  uint32_t offset = 1, stride = 0;
  ASSERT_EQ(d->getStreamSource(0, &bound, &offset, &stride), D3D_OK);
  EXPECT_EQ(bound, vb);
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(stride, sizeof(Vertex));
  VertexBufferDesc desc;
  ASSERT_EQ(bound->getDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.size, 6 * sizeof(Vertex));
  // getStreamSource() added a reference. The four objects are still bound when the test ends, and
  // TearDown() expects the device's count to reach 0 all the same.
  bound->release();
}

// ---------------------------------------------------------------- drawn on OpenGL

// One quad over the whole back buffer in one colour, through the fixed
// pixel stage with the diffuse colour and alpha selected.
struct OpenGlPixels : Direct3DContract<OpenGlBackend> {
  VertexShader9* program = nullptr;
  VertexDeclaration9* declaration = nullptr;
  VertexBuffer9* quad = nullptr;

  // The base class comes first because it starts the backend that create() needs. The objects made
  // here are kept for all the draws of one test; the quad gets its vertices in drawn().
  void SetUp() override {
    Direct3DContract::SetUp();
    ASSERT_EQ(create(), D3D_OK);
    ASSERT_EQ(device->createVertexShader(kPassThrough, sizeof kPassThrough, &program), D3D_OK);
    const VertexElement elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                      {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                                      D3DDECL_END};
    ASSERT_EQ(device->createVertexDeclaration(elements, &declaration), D3D_OK);
    ASSERT_EQ(device->createVertexBuffer(4 * sizeof(Vertex), D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &quad, nullptr),
              D3D_OK);
  }
  // SetUp() may have stopped before making all three, hence the null checks. They are released
  // before the base class releases the device; what the device still has bound is its own to let
  // go.
  void TearDown() override {
    for (Unknown* u : std::initializer_list<Unknown*>{quad, declaration, program}) {
      if (u) u->release();
    }
    Direct3DContract::TearDown();
  }

  // Clears to `background`, draws `colour` over it, and reads the middle pixel.
  uint32_t drawn(Color background, Color colour) {
    // The alpha test and blend states are not touched here, so what a test sets before the call
    // stays in force for the draw and for later ones.
    Vertex* v = nullptr;
    EXPECT_EQ(quad->lock(0, 0, reinterpret_cast<void**>(&v), 0), D3D_OK);
    // The vertex program passes positions through with w = 1, so -1 to 1 spans the whole target.
    // Upper left, upper right, lower left and lower right make two triangles as a strip. The depth
    // 0.5 lies in front of the 1.0 written by the clear, so the default depth test lets the quad
    // through.
    const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) v[i] = {corners[i][0], corners[i][1], 0.5f, colour};
    quad->unlock();
    EXPECT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device->beginScene(), D3D_OK);
    device->setVertexShader(program);
    device->setVertexDeclaration(declaration);
    device->setStreamSource(0, quad, 0, sizeof(Vertex));
    // Culling starts at D3DCULL_CCW; switched off, the order of the corners does not matter.
    device->setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Stage 0 starts by multiplying with a texture, and none is bound here. Selecting the diffuse
    // colour and the diffuse alpha sends the vertex colour on unchanged; the alpha is what the
    // alpha test compares and what the blend factors use.
    device->setTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->setTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->setTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->setTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    EXPECT_EQ(device->drawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(device->endScene(), D3D_OK);
    const std::vector<uint32_t> px = readBackBuffer();
    // The middle pixel is (32, 24), index 24 * 64 + 32 = 1568. The value for a failed read has
    // bits above the low 24, so it cannot equal a masked colour and a test cannot mistake it for
    // one.
    return px.empty() ? 0xDEADBEEF : px[(kHeight / 2) * kWidth + kWidth / 2] & 0xFFFFFF;
  }
};

TEST_F(OpenGlPixels, AlphaTestComparesAtTheReferenceAndOneEitherSide) {
  constexpr uint32_t kReference = 0x80;
  // Whether alpha reference-1, reference, reference+1 passes, for each function.
  struct Case {
    uint32_t function;
    const char* name;
    bool below, at, above;
  };
  const Case cases[] = {
      {D3DCMP_NEVER, "never", false, false, false},
      {D3DCMP_LESS, "less", true, false, false},
      {D3DCMP_EQUAL, "equal", false, true, false},
      {D3DCMP_LESSEQUAL, "less or equal", true, true, false},
      {D3DCMP_GREATER, "greater", false, false, true},
      {D3DCMP_NOTEQUAL, "not equal", true, false, true},
      {D3DCMP_GREATEREQUAL, "greater or equal", false, true, true},
      {D3DCMP_ALWAYS, "always", true, true, true},
  };
  ASSERT_EQ(device->setRenderState(D3DRS_ALPHATESTENABLE, 1), D3D_OK);
  ASSERT_EQ(device->setRenderState(D3DRS_ALPHAREF, kReference), D3D_OK);
  for (const Case& c : cases) {
    ASSERT_EQ(device->setRenderState(D3DRS_ALPHAFUNC, c.function), D3D_OK);
    const bool expected[] = {c.below, c.at, c.above};
    for (int i = 0; i < 3; ++i) {
      // Gives 0x7F, 0x80 and 0x81. A white quad over black reads 0xFFFFFF where the test passes
      // and 0 where it rejects. The "equal" row demands that the vertex alpha and the reference
      // still agree after any conversion on the way to the comparison.
      const uint32_t alpha = kReference - 1 + static_cast<uint32_t>(i);
      EXPECT_EQ(drawn(0xFF000000, (alpha << 24) | 0xFFFFFF), expected[i] ? 0xFFFFFFu : 0u)
          << c.name << " with alpha " << alpha;
    }
  }
  // With the test off, everything is drawn.
  ASSERT_EQ(device->setRenderState(D3DRS_ALPHAFUNC, D3DCMP_NEVER), D3D_OK);
  // The function is left at "never" and the quad has alpha 0, so if the test were still on, the
  // pixel would stay black.
  ASSERT_EQ(device->setRenderState(D3DRS_ALPHATESTENABLE, 0), D3D_OK);
  EXPECT_EQ(drawn(0xFF000000, 0x00FFFFFF), 0xFFFFFFu);
}

TEST_F(OpenGlPixels, TheDefaultBlendWritesTheSourceAsItIs) {
  // Blending on with the factors it starts with: one times the source plus
  // zero times what is there.
  ASSERT_EQ(device->setRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
  // The source alpha of 0x80 must have no effect with these factors: the result is the source
  // colour itself, without any of the blue.
  EXPECT_EQ(drawn(0xFF0000FF, 0x80FF4020), 0xFF4020u);
  // The same draw with alpha blending factors mixes in the blue below, so
  // the blend is on.
  ASSERT_EQ(device->setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
  ASSERT_EQ(device->setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
  // Red is 0xFF * 0x80 / 0xFF = 0x80, as the background has none. Blue is (32 * 128 + 255 * 127) /
  // 255 = 143. The tolerance of 2 leaves room for rounding; without the blend they would read 0xFF
  // and 0x20, far outside it.
  const uint32_t mixed = drawn(0xFF0000FF, 0x80FF4020);
  EXPECT_NEAR(static_cast<int>(mixed >> 16), 0x80, 2);
  EXPECT_NEAR(static_cast<int>(mixed & 0xFF), (0x20 * 0x80 + 0xFF * 0x7F) / 0xFF, 2);
}
