// The Direct3D renderer over the recording device: what construction reads,
// the error lines of failing device calls, the log line of each operation
// that is not available, and giving the device back.
#include "render/d3d9_renderer.h"

#include <gtest/gtest.h>

#include "tests/render/render_fixture.h"

using namespace render;
using namespace platform::d3d9;
using render_test::RenderFixture;

using Direct3DRenderer = RenderFixture;

TEST_F(Direct3DRenderer, ReadsTheDeviceItIsGiven) {
  RecordingDirect3D* d3d = nullptr;
  RecordingDevice* device = nullptr;
  render_test::makeRecordingDevice(d3d, device, 1024, 768);
  D3D9Renderer r(d3d, device);
  EXPECT_EQ(r.device, device);
  EXPECT_EQ(r.direct3D, d3d);
  EXPECT_EQ(r.backBufferWidth(), 1024);
  EXPECT_EQ(r.backBufferHeight(), 768);
  EXPECT_EQ(r.backBufferDesc.format, D3DFMT_X8R8G8B8);
  // Texture loads compare against the presentation's format, not the desc's.
  EXPECT_EQ(r.md3dpp.backBufferFormat, D3DFMT_X8R8G8B8);
  EXPECT_EQ(r.md3dpp.backBufferWidth, 1024u);
  EXPECT_EQ(r.deviceCaps.vertexShaderVersion, D3DVS_VERSION(2, 0));
  EXPECT_EQ(r.shaderMode(), 1);
  EXPECT_EQ(output(), "");  // nothing failed
  r.shutdownRenderer();
  EXPECT_EQ(r.device, nullptr);
  EXPECT_EQ(r.direct3D, nullptr);
}

TEST_F(Direct3DRenderer, RuntimeKindComesFromTheDebugRuntimeValue) {
  auto& registry = system.answers().registry;
  const std::u16string key = u"software\\microsoft\\direct3d";
  {
    D3D9Renderer r;
    EXPECT_EQ(platform::utf16ToUtf8(r.runtimeKind), "Retail");
  }
  registry[key][u"loaddebugruntime"] = 1u;
  {
    D3D9Renderer r;
    EXPECT_EQ(platform::utf16ToUtf8(r.runtimeKind), "Debug!");
  }
  registry[key].clear();  // key without the value
  {
    D3D9Renderer r;
    EXPECT_EQ(platform::utf16ToUtf8(r.runtimeKind), "Retail");
  }
  registry.erase(key);
  D3D9Renderer r;
  EXPECT_EQ(platform::utf16ToUtf8(r.runtimeKind), "Not installed???");
}

TEST_F(Direct3DRenderer, FailingDeviceCallsWriteTheirFixedErrorLines) {
  RecordingDirect3D* d3d = nullptr;
  RecordingDevice* device = nullptr;
  render_test::makeRecordingDevice(d3d, device);
  device->injectResult(DeviceCall::GetDeviceCaps, D3DERR_DEVICELOST);
  device->injectResult(DeviceCall::GetBackBuffer, D3DERR_INVALIDCALL);
  D3D9Renderer r(d3d, device);
  EXPECT_NE(output().find("d3d error. d3d9_renderer.cpp(1) Error 0x88760868\n"), std::string::npos) << output();
  EXPECT_NE(output().find("d3d error. d3d9_renderer.cpp(2) Error 0x8876086C\n"), std::string::npos) << output();
  EXPECT_EQ(r.backBufferWidth(), 0);  // nothing read, nothing invented
  r.shutdownRenderer();
}

TEST_F(Direct3DRenderer, WithoutADeviceDrawsFailAndStateOperationsWriteNothing) {
  D3D9Renderer r;
  const float p[3] = {0, 0, 0}, colour[4] = {1, 1, 1, 1};
  EXPECT_FALSE(r.drawLine(p, p, colour));
  EXPECT_FALSE(r.drawBox(p, p, colour, nullptr, 0.0f));
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(501)\n"), 2u) << output();
  // What this renderer does itself needs no device and writes nothing.
  const size_t before = output().size();
  EXPECT_TRUE(r.submitRoomSurface(1, 0, 0, 0, 3, -1, 1, -1, nullptr));
  EXPECT_TRUE(r.beginRoomPrepass());
  EXPECT_TRUE(r.beginRoomMainPass());
  r.beginWorldDraw();
  r.endWorldDraw();
  r.showCursor();
  r.setCullMode(5);
  EXPECT_EQ(r.cullMode, 5);
  r.setWireframe(true);
  EXPECT_EQ(r.wireframe, 1);
  const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
  r.setViewMatrix(view);
  EXPECT_EQ(r.viewMatrix.m[3][1], 5.0f);
  Viewport vp{1, 2, 3, 4, 0.0f, 1.0f};
  EXPECT_EQ(r.getViewport(&vp), &vp);
  EXPECT_EQ(vp.width, 0u);  // no viewport set yet
  EXPECT_EQ(output().size(), before);
}

TEST_F(Direct3DRenderer, ShutdownGivesTheDeviceBackAndReportsWhatRemains) {
  RecordingDirect3D* d3d = nullptr;
  RecordingDevice* device = nullptr;
  render_test::makeRecordingDevice(d3d, device);
  d3d->addRef();  // to watch the device let go of Direct3D
  Texture9* leaked = nullptr;
  ASSERT_EQ(device->createTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &leaked, nullptr), D3D_OK);
  {
    D3D9Renderer r(d3d, device);
    r.shutdownRenderer();
    EXPECT_EQ(occurrences("Warning - non-zero count(1) on 3D device on exit"), 1u) << output();
  }
  EXPECT_EQ(d3d->referenceCount(), 2u);  // the test's and the device's
  leaked->release();
  EXPECT_EQ(d3d->referenceCount(), 1u);

  // A renderer deleted without shutdown still gives its device back.
  RecordingDirect3D* d3d2 = nullptr;
  RecordingDevice* device2 = nullptr;
  render_test::makeRecordingDevice(d3d2, device2);
  d3d2->addRef();
  delete new D3D9Renderer(d3d2, device2);
  EXPECT_EQ(d3d2->referenceCount(), 1u);
  EXPECT_EQ(occurrences("non-zero count"), 1u);
  d3d2->release();
  d3d->release();
}
