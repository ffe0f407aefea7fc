// The recording backing of the graphics layer: what it keeps, what it
// refuses the way Direct3D 9 does, and what a test can script.
#include "platform/d3d9/recording_d3d9.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace platform::d3d9;

namespace {

// Builds a parameter set that createDevice accepts as it stands, so a case can change one field
// and know that this field caused the answer. A width and height of 0 are allowed too: the device
// then takes its size from the window.
PresentParameters windowedParameters(uint32_t width = 800, uint32_t height = 600) {
  PresentParameters p;
  p.windowed = 1;
  p.backBufferWidth = width;
  p.backBufferHeight = height;
  p.backBufferFormat = D3DFMT_X8R8G8B8;
  p.swapEffect = D3DSWAPEFFECT_DISCARD;
  p.enableAutoDepthStencil = 1;
  p.autoDepthStencilFormat = D3DFMT_D24S8;
  return p;
}

// A Direct3D object and one device on it, both released at the end.
struct RecordingFixture : testing::Test {
  // Shared with the Direct3D object, so a test can edit it after construction and the next call
  // answers from the edited values.
  std::shared_ptr<Direct3DScript> script = std::make_shared<Direct3DScript>();
  // A reference-counted object, not a smart pointer: the fixture owns the one reference it starts
  // with and gives it back in TearDown.
  RecordingDirect3D* d3d = new RecordingDirect3D(script);
  // Null until create() succeeds. A test that releases the device itself must set this back to
  // null, or TearDown releases it a second time.
  RecordingDevice* device = nullptr;

  // Takes the parameters by value, so whatever createDevice writes through the pointer stays in
  // this copy. Tests that want the completed values read them from device->presentParameters().
  // Each call overwrites device, so a device made earlier must be released or kept in another
  // pointer first.
  HResult create(PresentParameters p = windowedParameters(),
                 uint32_t flags = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE) {
    Device9* made = nullptr;
    const HResult r = d3d->createDevice(0, D3DDEVTYPE_HAL, nullptr, flags, &p, &made);
    // Runs after a refusal as well: made then stays null, and so does device.
    device = static_cast<RecordingDevice*>(made);
    return r;
  }
  // Doubles as a leak check for the tests on this fixture. The device goes first because it holds
  // a reference to the Direct3D object; in the other order the count of d3d could not reach 0.
  void TearDown() override {
    if (device) {
      EXPECT_EQ(device->release(), 0u);
    }
    EXPECT_EQ(d3d->release(), 0u);
  }
};

}  // namespace

TEST(RecordingBackingInstall, Direct3DCreate9AnswersOnlyVersion32OfTheInstalledBacking) {
  // Without a backing installed the OpenGL one answers.
  auto isRecording = [](Direct3D9* d) { return dynamic_cast<RecordingDirect3D*>(d) != nullptr; };
  Direct3D9* standing = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(standing, nullptr);
  EXPECT_FALSE(isRecording(standing));
  EXPECT_EQ(standing->release(), 0u);
  {
    // Installed for the length of this block. When it goes out of scope, Direct3DCreate9 answers
    // from the earlier backing again, which the calls after the block confirm.
    RecordingBacking backing;
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
    Direct3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d, backing.last);
    // The request for version 31 was refused before an object was made, so it does not count here.
    EXPECT_EQ(backing.created, 1u);
    backing.script->adapters.resize(2);
    EXPECT_EQ(d3d->getAdapterCount(), 2u);  // the script is shared, live
    EXPECT_EQ(d3d->release(), 0u);
    // Makes even the right version fail, so that callers can be tested against a machine without
    // Direct3D.
    backing.refuse = true;
    EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
  }
  Direct3D9* after = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(after, nullptr);
  EXPECT_FALSE(isRecording(after));
  EXPECT_EQ(after->release(), 0u);
}

TEST_F(RecordingFixture, AdapterAnswersComeFromTheScript) {
  // A reference into the script's vector: edits through it are seen by d3d at once, but growing or
  // shrinking adapters while it is in use could leave it dangling.
  AdapterScript& a = script->adapters[0];
  a.identifier.vendorId = 0x10AB;
  a.caps.vertexShaderVersion = D3DVS_VERSION(1, 1);
  // Two modes share X8R8G8B8 and one does not, and the odd one comes first. Mode numbers count
  // within one format, so number 1 of X8R8G8B8 is the third entry here, 1024x768.
  a.modes = {{640, 480, 60, D3DFMT_R5G6B5}, {320, 240, 60, D3DFMT_X8R8G8B8}, {1024, 768, 75, D3DFMT_X8R8G8B8}};
  a.depthStencilFormats = {D3DFMT_D16};

  AdapterIdentifier id;
  ASSERT_EQ(d3d->getAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_EQ(id.vendorId, 0x10ABu);
  EXPECT_EQ(d3d->getAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);
  Caps caps;
  ASSERT_EQ(d3d->getDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  // D3DVS_VERSION puts 0xFFFE in the high half, the major version in bits 8 to 15 and the minor in
  // the low byte, so 1.1 becomes 0xFFFE0101.
  EXPECT_EQ(caps.vertexShaderVersion, 0xFFFE0101u);

  EXPECT_EQ(d3d->getAdapterModeCount(0, D3DFMT_X8R8G8B8), 2u);
  DisplayMode mode;
  ASSERT_EQ(d3d->enumAdapterModes(0, D3DFMT_X8R8G8B8, 1, &mode), D3D_OK);
  EXPECT_EQ(mode, (DisplayMode{1024, 768, 75, D3DFMT_X8R8G8B8}));
  // Number 2 would exist in the whole list of three modes, but X8R8G8B8 has only numbers 0 and 1.
  EXPECT_EQ(d3d->enumAdapterModes(0, D3DFMT_X8R8G8B8, 2, &mode), D3DERR_INVALIDCALL);

  // The script lists D16 alone as a depth format, so D15S1 is refused and D16 passes with
  // otherwise equal arguments.
  EXPECT_EQ(
      d3d->checkDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1),
      D3DERR_NOTAVAILABLE);
  EXPECT_EQ(
      d3d->checkDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16),
      D3D_OK);
  EXPECT_EQ(d3d->checkDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                                   D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F),
            D3D_OK);
  // The same query as just above now fails, which shows that blending support is looked up in the
  // list at the time of the call.
  a.blendingFormats.clear();
  EXPECT_EQ(d3d->checkDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING,
                                   D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F),
            D3DERR_NOTAVAILABLE);

  uint32_t quality = 0;
  EXPECT_EQ(d3d->checkDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, true, 4, &quality), D3D_OK);
  // This is the number of quality levels, not the highest quality: with one level, 0 is the only
  // quality a device may ask for.
  EXPECT_EQ(quality, 1u);
  EXPECT_EQ(d3d->checkDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, true, 8, &quality),
            D3DERR_NOTAVAILABLE);

  // Left, top, right, bottom: a 1280x1024 screen standing to the right of another one, so that a
  // rectangle wrongly assumed to begin at 0 would show.
  a.monitor = {1280, 0, 2560, 1024};
  Rect monitor;
  ASSERT_TRUE(d3d->getMonitorRect(d3d->getAdapterMonitor(0), &monitor));
  EXPECT_EQ(monitor, a.monitor);
  EXPECT_FALSE(d3d->getMonitorRect(nullptr, &monitor));

  // An injected result answers one call and is then used up; the next call goes back to the
  // script. The failed call is still counted, which gives four: two at the top of this test and
  // two here.
  d3d->injectResult(Direct3DCall::GetAdapterIdentifier, E_FAIL);
  EXPECT_EQ(d3d->getAdapterIdentifier(0, 0, &id), E_FAIL);
  EXPECT_EQ(d3d->getAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_EQ(d3d->calls(Direct3DCall::GetAdapterIdentifier), 4u);
}

TEST_F(RecordingFixture, DeviceCreationCompletesAndChecksThePresentParameters) {
  struct Case {
    const char* what;
    PresentParameters p;
    uint32_t flags;
    HResult expected;
  };
  // Starts from the accepted window parameters and applies one change, so each row below differs
  // from a good set just where its name says.
  auto with = [](auto change) {
    PresentParameters p = windowedParameters();
    change(p);
    return p;
  };
  const uint32_t hw = D3DCREATE_HARDWARE_VERTEXPROCESSING;
  const Case cases[] = {
      {"plain window", windowedParameters(), hw, D3D_OK},
      {"pure software device", windowedParameters(), D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE,
       D3DERR_INVALIDCALL},
      {"no vertex processing", windowedParameters(), 0, D3DERR_INVALIDCALL},
      {"listed full-screen mode", with([](auto& p) {
         p.windowed = 0;
         p.fullScreenRefreshRateInHz = 60;
       }),
       hw, D3D_OK},
      {"unlisted full-screen mode", with([](auto& p) {
         // The width alone is changed, giving 1152x600, which is not among the adapter's modes. In
         // a window the size would not have to match a mode.
         p.windowed = 0;
         p.backBufferWidth = 1152;
       }),
       hw, D3DERR_INVALIDCALL},
      {"refresh in a window", with([](auto& p) { p.fullScreenRefreshRateInHz = 60; }), hw, D3DERR_INVALIDCALL},
      {"supported multisample", with([](auto& p) { p.multiSampleType = 4; }), hw, D3D_OK},
      {"unsupported multisample", with([](auto& p) { p.multiSampleType = 8; }), hw, D3DERR_INVALIDCALL},
      {"quality beyond the levels", with([](auto& p) {
         p.multiSampleType = 2;
         // Quality must be below the number of levels. The script gives one level, so quality 1 is
         // already one too many.
         p.multiSampleQuality = 1;
       }),
       hw, D3DERR_INVALIDCALL},
      {"unsupported depth format", with([](auto& p) { p.autoDepthStencilFormat = D3DFMT_D32; }), hw,
       D3DERR_INVALIDCALL},
      {"no swap effect", with([](auto& p) { p.swapEffect = 0; }), hw, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    // ASSERT stops at the first wrong row, because the rows after it rely on device being null
    // again.
    ASSERT_EQ(create(c.p, c.flags), c.expected) << c.what;
    if (device) {
      // Released inside the loop because the next create() overwrites the pointer. The count of 0
      // also shows that a fresh device has no hidden references left.
      EXPECT_EQ(device->release(), 0u) << c.what;
      device = nullptr;
    }
  }

  // A window without a size takes its client area; the format the desktop's.
  PresentParameters p = windowedParameters(0, 0);
  p.backBufferFormat = D3DFMT_UNKNOWN;
  ASSERT_EQ(create(p), D3D_OK);
  EXPECT_EQ(device->presentParameters().backBufferWidth, 800u);
  EXPECT_EQ(device->presentParameters().backBufferFormat, D3DFMT_X8R8G8B8);
  // windowedParameters leaves the count alone; the device reports the one back buffer it works
  // with.
  EXPECT_EQ(device->presentParameters().backBufferCount, 1u);
  Surface9* back = nullptr;
  // getBackBuffer hands out a reference of its own, which has to be released or the device could
  // neither be reset nor go away cleanly.
  ASSERT_EQ(device->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  SurfaceDesc desc;
  back->getDesc(&desc);
  EXPECT_EQ(desc.width, 800u);
  EXPECT_EQ(desc.height, 600u);
  EXPECT_EQ(desc.usage, D3DUSAGE_RENDERTARGET);
  back->release();
  EXPECT_EQ(device->viewport(), (Viewport9{0, 0, 800, 600, 0.0f, 1.0f}));
  // Depth testing starts switched on because the parameters ask for an automatic depth buffer;
  // Direct3D 9 ties this default to that flag.
  EXPECT_EQ(device->renderState(D3DRS_ZENABLE), D3DZB_TRUE);
  EXPECT_EQ(device->renderState(D3DRS_CULLMODE), D3DCULL_CCW);
  // Stage 0 modulates and the stages after it start disabled, so a new device draws with one
  // texture at most until told otherwise.
  EXPECT_EQ(device->textureStageState(0, D3DTSS_COLOROP), D3DTOP_MODULATE);
  EXPECT_EQ(device->textureStageState(1, D3DTSS_COLOROP), D3DTOP_DISABLE);
  EXPECT_EQ(d3d->lastDevice(), device);

  // Scripted refusals come first, in order.
  script->createDeviceResults = {D3DERR_NOTAVAILABLE, D3D_OK};
  // Kept aside because create() overwrites device. Two devices then live on one Direct3D object;
  // this one is released here and the newer one in TearDown.
  RecordingDevice* first = device;
  device = nullptr;
  EXPECT_EQ(create(), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(create(), D3D_OK);
  EXPECT_EQ(first->release(), 0u);
}

TEST_F(RecordingFixture, DeviceLossAndResetFollowTheScript) {
  ASSERT_EQ(create(), D3D_OK);
  EXPECT_EQ(device->testCooperativeLevel(), D3D_OK);

  // While the device is lost even a reset is refused with the same code. It has to reach NotReset
  // before reset does any work.
  device->setStatus(DeviceStatus::Lost);
  PresentParameters p = windowedParameters(1024, 768);
  EXPECT_EQ(device->testCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  EXPECT_EQ(device->reset(&p), D3DERR_DEVICELOST);

  device->setStatus(DeviceStatus::DriverInternalError);
  EXPECT_EQ(device->testCooperativeLevel(), D3DERR_DRIVERINTERNALERROR);

  device->setStatus(DeviceStatus::NotReset);
  EXPECT_EQ(device->testCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // A reset waits until everything on the graphics processor is let go,
  // the back buffer included.
  Texture9* target = nullptr;
  // A render target in the default pool has to be released by the caller before a reset, unlike
  // the managed texture further down.
  ASSERT_EQ(device->createTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  EXPECT_EQ(device->reset(&p), D3DERR_INVALIDCALL);
  target->release();
  Surface9* back = nullptr;
  device->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  // The target is gone by now, so the refusal comes from the back buffer reference alone.
  EXPECT_EQ(device->reset(&p), D3DERR_INVALIDCALL);
  back->release();
  // A managed texture survives it.
  Texture9* managed = nullptr;
  ASSERT_EQ(device->createTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
  // Moved away from its default so that the reset's return to D3DCULL_CCW can be seen.
  device->setRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

  // Everything that blocked the reset is released now, so this failure is the injected one. It
  // leaves the status at NotReset, and the caller can simply try again.
  device->injectResult(DeviceCall::Reset, D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(device->reset(&p), D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(device->status(), DeviceStatus::NotReset);

  ASSERT_EQ(device->reset(&p), D3D_OK);
  EXPECT_EQ(device->status(), DeviceStatus::Operational);
  // Counts successful resets only: the four refused or failed attempts above are not in it.
  EXPECT_EQ(device->resetCount(), 1u);
  EXPECT_EQ(device->renderState(D3DRS_CULLMODE), D3DCULL_CCW);  // states back to their defaults
  EXPECT_EQ(device->viewport().width, 1024u);
  SurfaceDesc desc;
  // Fetched anew, since the reference taken before the reset was released; the new one has the
  // size given in p, 1024x768.
  device->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  back->getDesc(&desc);
  back->release();
  EXPECT_EQ(desc.width, 1024u);
  EXPECT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // The present refused while the device was lost is not counted.
  EXPECT_EQ(device->presentCount(), 1u);
  managed->release();
}

TEST_F(RecordingFixture, QueryCompletesOnTheScriptedRead) {
  // Set before create() so that the device starts out with it. The value is the number of the read
  // that completes, so 3 means two S_FALSE answers and then S_OK.
  script->device.queryReadsToComplete = 3;
  ASSERT_EQ(create(), D3D_OK);
  EXPECT_EQ(device->createQuery(D3DQUERYTYPE_EVENT, nullptr), D3D_OK);  // support check only
  Query9* query = nullptr;
  ASSERT_EQ(device->createQuery(D3DQUERYTYPE_EVENT, &query), D3D_OK);
  // The second round proves that issuing the query again starts the count of reads afresh.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(query->issue(D3DISSUE_END), D3D_OK);
    EXPECT_EQ(query->getData(nullptr, 0, D3DGETDATA_FLUSH), S_FALSE);
    EXPECT_EQ(query->getData(nullptr, 0, D3DGETDATA_FLUSH), S_FALSE);
    EXPECT_EQ(query->getData(nullptr, 0, D3DGETDATA_FLUSH), S_OK);
  }
  EXPECT_EQ(device->calls(DeviceCall::QueryGetData), 6u);
  // The injected result wins over the state of the query, which had completed and would have
  // answered S_OK.
  device->injectResult(DeviceCall::QueryGetData, D3DERR_DEVICELOST);
  EXPECT_EQ(query->getData(nullptr, 0, D3DGETDATA_FLUSH), D3DERR_DEVICELOST);
  query->release();

  // The device consults its script at each createQuery, so emptying the list refuses a type that
  // was accepted a moment ago.
  device->script().queryTypes.clear();
  EXPECT_EQ(device->createQuery(D3DQUERYTYPE_EVENT, &query), D3DERR_NOTAVAILABLE);
}

TEST_F(RecordingFixture, StatesAreKeptCountedAndRecordedInOrder) {
  ASSERT_EQ(create(), D3D_OK);
  // Drops whatever was recorded before this point, so the exact counts and the list below hold
  // just the calls of this test.
  device->clearRecords();
  device->setRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device->setRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);  // the device does not filter repeats
  device->setTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  device->setSamplerState(0, D3DSAMP_MAXANISOTROPY, 3);
  // The index is one past the last valid state. The call is refused but still counted: three
  // render-state calls and five in total, while the list of state calls holds only the four that
  // were accepted.
  EXPECT_EQ(device->setRenderState(kRenderStateCount, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->calls(DeviceCall::SetRenderState), 3u);
  EXPECT_EQ(device->totalCalls(), 5u);
  const std::vector<StateCall> expected = {{StateCall::Kind::Render, 0, D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                                           {StateCall::Kind::Render, 0, D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                                           {StateCall::Kind::TextureStage, 1, D3DTSS_COLOROP, D3DTOP_MODULATE2X},
                                           {StateCall::Kind::Sampler, 0, D3DSAMP_MAXANISOTROPY, 3}};
  EXPECT_EQ(device->stateCalls(), expected);
  uint32_t value = 0;
  device->getTextureStageState(1, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, D3DTOP_MODULATE2X);
  EXPECT_EQ(device->samplerState(0, D3DSAMP_MAXANISOTROPY), 3u);

  GammaRamp ramp;
  for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<uint16_t>(i);
  device->setGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
  GammaRamp read;
  device->getGammaRamp(0, &read);
  EXPECT_EQ(read.green[200], 200);
  device->setCursorPosition(12, 34, 0);
  EXPECT_EQ(device->cursorX(), 12);
  // Returns whether the cursor was shown before the call, not after it, hence false here and true
  // on the next line.
  EXPECT_FALSE(device->showCursor(true));
  EXPECT_TRUE(device->cursorShown());

  // Render target 0 cannot be taken away; a new one sets the viewport to its size.
  EXPECT_EQ(device->setRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
  Texture9* target = nullptr;
  device->createTexture(128, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr);
  Surface9* level = nullptr;
  ASSERT_EQ(target->getSurfaceLevel(0, &level), D3D_OK);
  // The device takes its own reference to the surface, so the two releases below leave the texture
  // alive through this binding.
  ASSERT_EQ(device->setRenderTarget(0, level), D3D_OK);
  EXPECT_EQ(device->viewport(), (Viewport9{0, 0, 128, 64, 0.0f, 1.0f}));
  level->release();
  target->release();
  EXPECT_NE(device->renderTarget(0), nullptr);  // still held by the device
  Surface9* back = nullptr;
  device->getBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  // Replacing the binding drops the last reference to the 128x64 target. The back buffer does not
  // count among the live children, so 0 remain.
  device->setRenderTarget(0, back);
  back->release();
  EXPECT_EQ(device->liveChildren(), 0u);  // the render-target texture went with its binding
}

TEST_F(RecordingFixture, DrawsNeedASceneAndAProgramAndRecordWhatTheyRead) {
  ASSERT_EQ(create(), D3D_OK);
  VertexBuffer9* vb = nullptr;
  // Room for eight vertices of three floats, 12 bytes each and 96 in all. The range checks below
  // all follow from this size.
  ASSERT_EQ(device->createVertexBuffer(12 * 8, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb, nullptr),
            D3D_OK);
  float* data = nullptr;
  // An offset and size of 0 lock the whole buffer, and the lock record holds the resolved size of
  // 96 rather than the 0 passed in.
  ASSERT_EQ(vb->lock(0, 0, reinterpret_cast<void**>(&data), D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), D3D_OK);
  // Makes the x of vertex n equal to 3n, so the first float of a recorded draw tells which vertex
  // it began with.
  for (int i = 0; i < 24; ++i) data[i] = static_cast<float>(i);
  vb->unlock();
  void* more = nullptr;
  // 48 + 60 is 108, past the 96 bytes of the buffer. A refused lock leaves no record and needs no
  // unlock.
  EXPECT_EQ(vb->lock(48, 60, &more, 0), D3DERR_INVALIDCALL);  // past the end
  // Size 0 with an offset means the rest of the buffer, here 96 - 48 = 48 bytes.
  ASSERT_EQ(vb->lock(48, 0, &more, D3DLOCK_NOOVERWRITE), D3D_OK);
  vb->unlock();
  EXPECT_EQ(vb->unlock(), D3DERR_INVALIDCALL);
  const std::vector<LockRecord>& locks = *recordedLocks(vb);
  ASSERT_EQ(locks.size(), 2u);
  EXPECT_EQ(locks[0].size, 96u);
  EXPECT_EQ(locks[0].flags, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
  EXPECT_EQ(locks[1].offset, 48u);
  EXPECT_EQ(locks[1].size, 48u);

  const VertexElement elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                    D3DDECL_END};
  VertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device->createVertexDeclaration(elements, &declaration), D3D_OK);
  uint32_t count = 0;
  declaration->getDeclaration(nullptr, &count);
  // The closing D3DDECL_END is counted as an element.
  EXPECT_EQ(count, 2u);
  const char code[] = "void main() {}";
  VertexShader9* shader = nullptr;
  // sizeof includes the terminating zero, and the recorded code keeps that byte too.
  ASSERT_EQ(device->createVertexShader(code, sizeof code, &shader), D3D_OK);
  EXPECT_EQ(recordedCode(shader)->size(), sizeof code);

  device->setVertexDeclaration(declaration);
  device->setStreamSource(0, vb, 0, 12);
  // Declaration and stream are already set, so each of the two refusals here has one cause: first
  // the missing scene, then the missing vertex program.
  EXPECT_EQ(device->drawPrimitive(D3DPT_LINELIST, 0, 1), D3DERR_INVALIDCALL);  // outside a scene
  device->beginScene();
  EXPECT_EQ(device->drawPrimitive(D3DPT_LINELIST, 0, 1), D3DERR_INVALIDCALL);  // without a vertex program
  device->setVertexShader(shader);
  ASSERT_EQ(device->drawPrimitive(D3DPT_LINESTRIP, 2, 3), D3D_OK);
  // Two separate lines need four vertices, 6 to 9, but the last one in the buffer is 7.
  EXPECT_EQ(device->drawPrimitive(D3DPT_LINELIST, 6, 2), D3DERR_INVALIDCALL);  // past the buffer

  IndexBuffer9* ib = nullptr;
  ASSERT_EQ(device->createIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr),
            D3D_OK);
  uint16_t* indices = nullptr;
  ib->lock(0, 0, reinterpret_cast<void**>(&indices), 0);
  const uint16_t values[] = {0, 1, 2, 2, 1, 3};
  std::memcpy(indices, values, sizeof values);
  ib->unlock();
  device->setIndices(ib);
  // The arguments after the type are base vertex 4, lowest index 0, four vertices, first index 0
  // and two triangles. Indices 0 to 3 plus the base reach vertices 4 to 7, exactly the end of the
  // buffer.
  ASSERT_EQ(device->drawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 4, 0, 2), D3D_OK);
  EXPECT_EQ(device->drawIndexedPrimitive(D3DPT_TRIANGLELIST, 4, 0, 3, 0, 2), D3DERR_INVALIDCALL);  // index 3 outside
  device->endScene();
  EXPECT_EQ(device->endScene(), D3DERR_INVALIDCALL);

  // The refused draws leave no record, so just the strip and the indexed list are here.
  ASSERT_EQ(device->draws().size(), 2u);
  const DrawRecord& strip = device->draws()[0];
  EXPECT_EQ(strip.primitiveType, D3DPT_LINESTRIP);
  EXPECT_EQ(strip.stream0, vb);
  EXPECT_EQ(strip.vertexShader, shader);
  ASSERT_EQ(strip.vertexBytes.size(), 4u * 12);  // 3 lines of a strip read 4 vertices
  float first;
  std::memcpy(&first, strip.vertexBytes.data(), 4);
  EXPECT_EQ(first, 6.0f);  // vertex 2, x
  const DrawRecord& list = device->draws()[1];
  // Index values are recorded as they stand in the buffer, widened to 32 bits and without the base
  // vertex added.
  EXPECT_EQ(list.indexValues, std::vector<uint32_t>(std::begin(values), std::end(values)));
  std::memcpy(&first, list.vertexBytes.data(), 4);
  EXPECT_EQ(first, 12.0f);  // from base vertex 4

  // Bound objects are held until unbound, or until the device goes.
  vb->release();
  ib->release();
  declaration->release();
  shader->release();
  EXPECT_EQ(device->liveChildren(), 4u);
}

TEST_F(RecordingFixture, TexturesAndSurfacesKeepTheirPixels) {
  ASSERT_EQ(create(), D3D_OK);
  Texture9* texture = nullptr;
  ASSERT_EQ(device->createTexture(256, 64, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  EXPECT_EQ(texture->getLevelCount(), 9u);  // 256x64 down to 1x1
  SurfaceDesc desc;
  // Each level halves both sides: 256 >> 3 is 32 and 64 >> 3 is 8.
  texture->getLevelDesc(3, &desc);
  EXPECT_EQ(desc.width, 32u);
  EXPECT_EQ(desc.height, 8u);
  LockedRect locked;
  const Rect part{4, 2, 8, 4};
  ASSERT_EQ(texture->lockRect(1, &locked, &part, D3DLOCK_NOSYSLOCK), D3D_OK);
  // The pitch is that of the whole 128-texel level, not of the four texels locked, so a caller
  // must step rows by it even inside a partial lock.
  EXPECT_EQ(locked.pitch, 128 * 4);
  static_cast<uint32_t*>(locked.bits)[0] = 0xFF112233u;
  EXPECT_EQ(texture->lockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // locked already
  texture->unlockRect(1);
  uint32_t texel;
  // The locked part begins at column 4 of row 2, so its first texel lies at byte 2 * 512 + 16 =
  // 1040 of the level.
  std::memcpy(&texel, &recordedLevel(texture, 1)->bytes[2 * 128 * 4 + 4 * 4], 4);
  EXPECT_EQ(texel, 0xFF112233u);
  texture->addDirtyRect(nullptr);
  EXPECT_EQ(recordedDirtyRects(texture), 1u);
  texture->release();

  Texture9* dxt = nullptr;
  ASSERT_EQ(device->createTexture(64, 64, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &dxt, nullptr), D3D_OK);
  ASSERT_EQ(dxt->lockRect(0, &locked, nullptr, 0), D3D_OK);
  EXPECT_EQ(locked.pitch, 16 * 8);  // 16 blocks of 8 bytes a row
  dxt->unlockRect(0);
  dxt->release();

  EXPECT_EQ(device->createTexture(8192, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  // Direct3D 9 does not allow dynamic use together with the managed pool.
  EXPECT_EQ(device->createTexture(8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(device->createTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
  EXPECT_EQ(texture->lockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // not dynamic
  texture->release();

  // A clear writes the colour into the target within the viewport; depth to 1.
  const Viewport9 half{0, 0, 400, 600, 0.0f, 1.0f};
  device->setViewport(&half);
  ASSERT_EQ(device->clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF204060u, 1.0f, 0),
            D3D_OK);
  const PixelLevel& pixels = *recordedPixels(device->backBuffer());
  std::memcpy(&texel, &pixels.bytes[10 * pixels.pitch + 399 * 4], 4);
  EXPECT_EQ(texel, 0xFF204060u);
  std::memcpy(&texel, &pixels.bytes[10 * pixels.pitch + 400 * 4], 4);
  EXPECT_EQ(texel, 0u);
  const PixelLevel& depth = *recordedPixels(device->depthStencilSurface());
  std::memcpy(&texel, &depth.bytes[0], 4);
  // D24S8 keeps depth in the upper 24 bits and stencil in the low 8, so depth 1.0 with stencil 0
  // reads as 0xFFFFFF00.
  EXPECT_EQ(texel, 0xFFFFFF00u);
  ASSERT_EQ(device->clears().size(), 1u);
  EXPECT_EQ(device->clears()[0].color, 0xFF204060u);

  // The average-colour copy: a 1x1 system-memory surface.
  Surface9* one = nullptr;
  ASSERT_EQ(device->createOffscreenPlainSurface(1, 1, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &one, nullptr), D3D_OK);
  ASSERT_EQ(one->lockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  one->unlockRect();
  EXPECT_EQ(one->unlockRect(), D3DERR_INVALIDCALL);
  one->release();
}

TEST_F(RecordingFixture, ObjectsHoldTheDeviceAliveAndReportWhatRemains) {
  ASSERT_EQ(create(), D3D_OK);
  Texture9* leaked = nullptr;
  device->createTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &leaked, nullptr);
  device->setTexture(0, leaked);
  // A reference for this test, so the Direct3D object can still be examined after the device has
  // gone. It is given back on the last line, leaving TearDown the one it expects.
  d3d->addRef();
  // The last outside reference goes: the binding is dropped, the texture
  // still holds the device and is what the release reports.
  EXPECT_EQ(device->release(), 1u);
  // Keeps TearDown from releasing the device again; from here on the texture owns it.
  device = nullptr;
  Device9* owner = nullptr;
  ASSERT_EQ(leaked->getDevice(&owner), D3D_OK);
  // getDevice added a reference, and this gives it back. The device survives on the texture's
  // reference alone.
  EXPECT_EQ(owner->release(), 1u);
  EXPECT_EQ(d3d->referenceCount(), 3u);  // the test's two and the device's
  leaked->release();                     // the device goes with it and lets go of Direct3D
  EXPECT_EQ(d3d->referenceCount(), 2u);
  d3d->release();
}
