// The renderer state that no device holds: glare modes, scene lighting, the
// pick ray, the unit tint, the debug-draw list and the renderer's lifetime.
#include "render/renderer_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "core/process_globals.h"
#include "platform/system/utf8.h"
#include "tests/render/render_fixture.h"

using namespace render;
using render_test::RenderFixture;

namespace {

std::string text(const char16_t* s) { return platform::utf16ToUtf8(s); }

// Records the debug draws it is asked for instead of drawing them.
struct ProbeRenderer : D3D9Renderer {
  // Holds copies of the points and the colour, so a record can be checked after the debug draw it
  // came from was cleared or changed.
  struct Call {
    bool strip;
    std::vector<Point3> points;
    float colour[4];
  };
  std::vector<Call> calls;
  // Shared by all probes in the process, so a test that reads it sets it to 0 first.
  static inline int destroyed = 0;
  ~ProbeRenderer() override { ++destroyed; }

  // The points are copied out of the array as a range from its first item to `count`, so spare
  // capacity is not recorded. `colour` must point to at least four floats, since the copy takes
  // the size of the whole member.
  void record(bool strip, const PointArray& points, const float* colour) {
    Call c{strip, {points.items(), points.items() + points.count}, {}};
    std::memcpy(c.colour, colour, sizeof c.colour);
    calls.push_back(std::move(c));
  }
  // Only records and reports success, so the tests see which calls arrive and in what order
  // without a device.
  bool drawDebugLineStrip(const PointArray& points, const float* colour) override {
    record(true, points, colour);
    return true;
  }
  bool drawDebugCrosses(const PointArray& points, const float* colour) override {
    record(false, points, colour);
    return true;
  }
};

using RendererState = RenderFixture;

}  // namespace

// The desktop has to be set before the renderer is built, because the constructor takes its
// desktop size, depth and refresh rate from the installed window queries.
TEST_F(RendererState, FreshRendererHoldsTheConstructionDefaults) {
  window.desktop = {1600, 900, 16, 75};
  D3D9Renderer r;
  EXPECT_TRUE(platform::d3dx::matrixIsIdentity(&r.viewMatrix));
  EXPECT_TRUE(platform::d3dx::matrixIsIdentity(&r.projectionMatrix));
  EXPECT_EQ(r.glareMode, 5);
  EXPECT_EQ(text(r.glareModeName()), "cross screen spectral");
  EXPECT_EQ(r.desktopWidth, 1600);
  EXPECT_EQ(r.desktopHeight, 900);
  EXPECT_EQ(r.desktopBitsPerPixel, 16);
  EXPECT_EQ(r.desktopRefresh, 75);
  EXPECT_EQ(r.drawKind, -1);
  EXPECT_EQ(r.lightingSet, 1);
  EXPECT_FLOAT_EQ(r.greyLevel, 0.18f);
  EXPECT_FLOAT_EQ(r.fieldOfView, 0.8f);
  EXPECT_FLOAT_EQ(r.aspectRatio, 1.3333f);
  EXPECT_EQ(r.overrideEmissiveColour[0], 100.0f);
  EXPECT_EQ(r.tintA[3], 1.0f);
  EXPECT_EQ(r.clearColour, 0u);
  EXPECT_EQ(r.lightSet, nullptr);
  EXPECT_EQ(text(r.vertexShaderMode), "Hardware");
  EXPECT_EQ(text(r.pixelShaderMode), "Hardware");
  EXPECT_EQ(r.clipCursor, 1);
  EXPECT_EQ(r.nvInfo[5], -1);
  EXPECT_FALSE(r.isInScene());
}

// The direction counts only by its sign: above 0 goes one mode up, 0 or less goes one down. So 11
// by 7 wraps to 0 rather than going on to 6, and 0 by -3 wraps to 11 rather than 9.
TEST_F(RendererState, GlareModesCycleAndWrapBothWays) {
  D3D9Renderer r;
  struct Case {
    int32_t from, direction, to;
  };
  for (const Case c : {Case{11, 1, 0}, Case{11, 7, 0}, Case{0, 0, 11}, Case{0, -3, 11}, Case{5, 1, 6}, Case{5, 0, 4},
                       Case{6, -1, 5}}) {
    r.glareMode = c.from;
    r.cycleGlareMode(c.direction);
    EXPECT_EQ(r.glareMode, c.to) << c.from << " by " << c.direction;
  }
  const char* names[] = {"disabled",       "camera",
                         "natural",        "cheaplens",
                         "cross screen",   "cross screen spectral",
                         "snow cross",     "snow cross spectral",
                         "sunny cross",    "sunny cross spectral",
                         "vertical slits", "horizontal slits"};
  for (int32_t mode = 0; mode < 12; ++mode) EXPECT_EQ(text(RendererBase::glareModeNameOf(mode)), names[mode]);
  // Just below the range, just above it and far above it: the name lookup must not index its table
  // with any of these.
  for (int32_t mode : {-1, 12, 1000}) {
    r.glareMode = mode;
    EXPECT_EQ(text(r.glareModeName()), "Unknown");
  }
}

// Cycling does two things: it moves `glareMode` and it copies that mode's library record into
// `glareDefinition`. The test tells the records apart by a number written into each one.
TEST_F(RendererState, TheGlareCopyFollowsTheModeAndOwnsItsStar) {
  D3D9Renderer r;
  GlareDefinition* library = glareLibrary();
  ASSERT_NE(library, nullptr);
  // Mark the records to see which one is copied.
  for (uint32_t i = 0; i < kGlareModeCount; ++i) library[i].a = static_cast<float>(i);

  // The mode is set by hand to 6 without a copy, and the step up to 7 makes the copy. The mark 7.0
  // then shows that record 7 was taken, not the one the step started from.
  r.glareMode = 6;
  r.cycleGlareMode(1);  // "Spectral Snow Cross": six lines
  EXPECT_EQ(r.glareDefinition.a, 7.0f);
  ASSERT_EQ(r.glareDefinition.star.lineCount, 6u);
  // The copy must have its own line array. With a shared one, the library and the renderer would
  // both own the same lines.
  EXPECT_NE(r.glareDefinition.star.lines.get(), library[7].star.lines.get());
  EXPECT_FLOAT_EQ(r.glareDefinition.star.lines[3].angle, library[7].star.lines[3].angle);
  // From 3 down to 2, over a copy that held six lines: the old lines must go, leaving a count of 0
  // and a null pointer.
  r.glareMode = 3;
  r.cycleGlareMode(-1);  // "Natural Bloom": the star without lines
  EXPECT_EQ(r.glareDefinition.a, 2.0f);
  EXPECT_EQ(r.glareDefinition.star.lineCount, 0u);
  EXPECT_EQ(r.glareDefinition.star.lines, nullptr);

  r.glareDefinition.copyFrom(r.glareDefinition);  // onto itself: unchanged
  EXPECT_EQ(r.glareDefinition.a, 2.0f);

  // Shutdown frees the libraries; cycling afterwards keeps the last copy.
  r.shutdownRenderer();
  EXPECT_EQ(glareLibrary(), nullptr);
  EXPECT_EQ(starLibrary(), nullptr);
  // The mode still moves from 2 to 3, but with no library to copy from the definition keeps the
  // mark 2.0. Mode and definition may therefore differ after shutdown.
  r.cycleGlareMode(1);
  EXPECT_EQ(r.glareMode, 3);
  EXPECT_EQ(r.glareDefinition.a, 2.0f);
}

// Each tint is the scene colour times the given tint for red, green and blue, with alpha taken
// from the scene colour. For `tintB` that is 0.5 x 0.5 = 0.25, 1 x 0.25 = 0.25 and 1 x 2 = 2, with
// alpha 0.75. The 2 shows that the products are not clamped to 1.
TEST_F(RendererState, SceneLightingTintsByTheSceneColour) {
  D3D9Renderer r;
  // Moved off its default of 1, so the later check proves that the call sets it.
  r.lightingSet = 0;
  LightSet* lights = reinterpret_cast<LightSet*>(&r);  // only stored, never read here
  const float scene[4] = {0.5f, 1.0f, 1.0f, 0.75f};
  const float unit[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  const float floorTint[3] = {1.0f, 1.0f, 1.0f};
  const float ceilingTint[3] = {0.5f, 0.25f, 2.0f};
  r.setSceneLighting(lights, scene, unit, floorTint, ceilingTint);
  EXPECT_EQ(r.lightSet, lights);
  EXPECT_EQ(r.lightingSet, 1);
  const float expectedA[4] = {0.5f, 1.0f, 1.0f, 0.75f};
  const float expectedB[4] = {0.25f, 0.25f, 2.0f, 0.75f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(r.sceneColour[i], scene[i]);
    EXPECT_FLOAT_EQ(r.unitColour[i], unit[i]);
    EXPECT_FLOAT_EQ(r.tintA[i], expectedA[i]) << i;
    EXPECT_FLOAT_EQ(r.tintB[i], expectedB[i]) << i;
  }
  // No light set and no tints: the light set is cleared, the tints kept.
  r.setSceneLighting(nullptr, scene, unit, nullptr, nullptr);
  EXPECT_EQ(r.lightSet, nullptr);
  EXPECT_FLOAT_EQ(r.tintB[0], 0.25f);

  const float tint[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  r.setUnitTint(true, tint);
  EXPECT_EQ(r.unitHighlight, 1);
  EXPECT_EQ(r.unitTint[1], 0.5f);
  r.setUnitTint(false, tint);
  EXPECT_EQ(r.unitHighlight, 0);
}

// The cursor is scaled by the back-buffer size, then taken through the projection and view
// matrices. The origin is the camera's position, and the direction is not normalised: it reaches
// one unit ahead of the camera, as the corner rays of length above 1 show.
TEST_F(RendererState, PickRayRunsFromTheCameraThroughTheCursor) {
  platform::d3d9::RecordingDirect3D* d3d = nullptr;
  platform::d3d9::RecordingDevice* device = nullptr;
  render_test::makeRecordingDevice(d3d, device);
  D3D9Renderer r(d3d, device);
  ASSERT_EQ(r.backBufferWidth(), 800);
  ASSERT_EQ(r.backBufferHeight(), 600);
  float direction[3], origin[3];
  // Each call overwrites the shared `direction` and `origin`. The tolerance allows for rounding in
  // the float matrix work.
  auto expectRay = [&](float dx, float dy, float dz, float ox, float oy, float oz) {
    r.pickRayFromCursor(direction, origin);
    EXPECT_NEAR(direction[0], dx, 1e-5f);
    EXPECT_NEAR(direction[1], dy, 1e-5f);
    EXPECT_NEAR(direction[2], dz, 1e-5f);
    EXPECT_NEAR(origin[0], ox, 1e-5f);
    EXPECT_NEAR(origin[1], oy, 1e-5f);
    EXPECT_NEAR(origin[2], oz, 1e-5f);
  };

  // The middle of 800 x 600 with both matrices still the identity, so the ray runs straight along
  // z from the world's origin.
  window.cursor = {400, 300};
  expectRay(0, 0, 1, 0, 0, 0);

  // A camera at (0, 0, -5) with a 90 degree field at 4:3: the top right
  // corner lies at x = 4/3, y = 1 one unit ahead.
  namespace d3dx = platform::d3dx;
  const d3dx::Vector3 up{0, 1, 0}, target{0, 0, 0}, behind{0, 0, -5};
  d3dx::matrixLookAtLH(&r.viewMatrix, &behind, &target, &up);
  d3dx::matrixPerspectiveFovLH(&r.projectionMatrix, std::numbers::pi_v<float> / 2, 800.0f / 600.0f, 0.01f, 10000.0f);
  // Screen y grows downwards and view y upwards, so cursor y = 0 gives the ray with y = +1 and y =
  // 600 the one with y = -1.
  window.cursor = {800, 0};
  expectRay(4.0f / 3.0f, 1, 1, 0, 0, -5);
  window.cursor = {0, 600};
  expectRay(-4.0f / 3.0f, -1, 1, 0, 0, -5);

  // Turned to look down -x from (10, 0, 0): the centre ray points along -x.
  const d3dx::Vector3 side{10, 0, 0};
  // Only the view matrix changes here; the projection set above stays in force for the remaining
  // rays.
  d3dx::matrixLookAtLH(&r.viewMatrix, &side, &target, &up);
  window.cursor = {400, 300};
  expectRay(-1, 0, 0, 10, 0, 0);

  // In window mode the cursor is taken in the main window's client area.
  window.clientLeft = 100;
  window.clientTop = 50;
  // Less the window's corner this is (500 - 100, 350 - 50) = (400, 300), the centre again, so the
  // ray must equal the previous one.
  window.cursor = {500, 350};
  void* const mainWindow = core::gMainWindow;
  // Any non-null pointer will do: the test's window queries refuse a null window and do not look
  // at what the pointer refers to.
  core::gMainWindow = &window;
  core::gConfig().setConfigInt(cfg::kWindow, 1);
  expectRay(-1, 0, 0, 10, 0, 0);
  EXPECT_EQ(window.clientConversions, 1);
  // Outside window mode the cursor is used as it stands. (500, 350) lies a quarter of the
  // half-width right of centre, which gives a sideways part of 0.25 x 4/3, about 0.33, along world
  // z. The conversion count must stay at 1.
  core::gConfig().setConfigInt(cfg::kWindow, 0);
  r.pickRayFromCursor(direction, origin);
  EXPECT_EQ(window.clientConversions, 1);
  EXPECT_GT(std::fabs(direction[2]), 0.1f);  // off centre now
  // The main window is a process global, and the pointer put there refers to a member of this
  // test's fixture, so the old value goes back before the test ends.
  core::gMainWindow = mainWindow;

  r.shutdownRenderer();
}

// Dividing the cursor by a back-buffer size of 0 would give infinities or NaN. The ray must stay
// finite, and with identity matrices it still points forward with z = 1.
TEST_F(RendererState, PickRayWithoutABackBufferStaysFinite) {
  D3D9Renderer r;  // no device: no back-buffer size
  window.cursor = {123, 456};
  float direction[3] = {}, origin[3] = {};
  r.pickRayFromCursor(direction, origin);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(direction[i]));
  EXPECT_EQ(direction[2], 1.0f);
}

// The destructor runs for either flag; bit 0 only decides whether the memory is freed as well. The
// calls go through the base pointer, so the count also shows that the derived destructor is
// reached.
TEST_F(RendererState, DeleteRendererDestroysAndFreesOnlyWithBitZero) {
  ProbeRenderer::destroyed = 0;
  RendererBase* heap = new ProbeRenderer();
  // Only the returned address is compared. The object behind it is gone and must not be read.
  EXPECT_EQ(heap->deleteRenderer(1), heap);  // freed: the sanitizer build would see a leak otherwise
  EXPECT_EQ(ProbeRenderer::destroyed, 1);

  // This object lives in the test's own storage, which was not allocated with `new`, so freeing it
  // would corrupt the heap. Flag 0 destroys it in place.
  alignas(ProbeRenderer) unsigned char storage[sizeof(ProbeRenderer)];
  RendererBase* inPlace = new (storage) ProbeRenderer();
  inPlace->deleteRenderer(0);
  EXPECT_EQ(ProbeRenderer::destroyed, 2);

  RendererBase* made = createRenderer();
  ASSERT_NE(dynamic_cast<D3D9Renderer*>(made), nullptr);
  made->shutdownRenderer();
  made->deleteRenderer(1);
}

// Sixteen points fill the first step exactly and must not cause growth. The seventeenth raises the
// capacity to 32, and point 5 shows that the earlier points were carried over.
TEST(PointArrays, GrowByTheirOwnStepAndKeepTheirPoints) {
  PointArray points(16);
  for (int i = 0; i < 16; ++i) {
    const float p[3] = {static_cast<float>(i), 0.0f, -1.0f};
    appendPoint3(points, p);
  }
  EXPECT_EQ(points.capacity(), 16u);
  const float p[3] = {16.0f, 2.0f, 3.0f};
  appendPoint3(points, p);
  EXPECT_EQ(points.count, 17u);
  EXPECT_EQ(points.capacity(), 32u);
  EXPECT_EQ(points[5], (Point3{5.0f, 0.0f, -1.0f}));
  EXPECT_EQ(points[16], (Point3{16.0f, 2.0f, 3.0f}));

  // Four items with a step of 3 need a second step, hence a capacity of 6.
  GrowableArray<Segment> small(3);
  for (int i = 0; i < 4; ++i) small.append({});
  EXPECT_EQ(small.capacity(), 6u);
  small.release();
  EXPECT_EQ(small.count, 0u);
  EXPECT_EQ(small.items(), nullptr);
}

using DebugDrawList = RenderFixture;

TEST_F(DebugDrawList, RecordsStartVisibleRedAndGreenAndTheListClosesGaps) {
  DebugDraw* a = createDebugDraw();
  DebugDraw* b = createDebugDraw();
  DebugDraw* c = createDebugDraw();
  EXPECT_TRUE(a->visible());
  EXPECT_EQ(a->pointCount(), 0u);
  EXPECT_EQ(a->lineColour()[0], 1.0f);
  EXPECT_EQ(a->lineColour()[1], 0.0f);
  EXPECT_EQ(a->stripColour()[1], 1.0f);
  EXPECT_EQ(a->stripColour()[0], 0.0f);

  DebugDraw stranger;
  removeDebugDraw(&stranger);  // not in the list: ignored
  removeDebugDraw(nullptr);
  EXPECT_EQ(debugDrawCount(), 3u);
  // Removes the middle record: `c` moves from index 1 + 1 to index 1 and the order of the others
  // is kept, so the draw order stays the order of creation.
  removeDebugDraw(b);
  ASSERT_EQ(debugDrawCount(), 2u);
  EXPECT_EQ(debugDrawAt(0), a);
  EXPECT_EQ(debugDrawAt(1), c);
  EXPECT_EQ(debugDrawAt(2), nullptr);

  const float p[3] = {1, 2, 3};
  c->appendPoint(p);
  c->appendPoint(p);
  EXPECT_EQ(c->pointCount(), 2u);
  c->clearPoints();
  EXPECT_EQ(c->pointCount(), 0u);

  clearDebugDrawList();
  EXPECT_EQ(debugDrawCount(), 0u);
}

// Each visible record makes two calls, the strip first and then the crosses, over the same points.
// Two of the three records are visible, so calls 0 and 1 belong to `first` and calls 2 and 3 to
// `last`.
TEST_F(DebugDrawList, VisibleRecordsDrawAStripThenCrossesInTheirColours) {
  ProbeRenderer r;
  DebugDraw* first = createDebugDraw();
  DebugDraw* hidden = createDebugDraw();
  DebugDraw* last = createDebugDraw();
  const float p0[3] = {0, 0, 0}, p1[3] = {1, 2, 3};
  first->appendPoint(p0);
  first->appendPoint(p1);
  hidden->appendPoint(p1);
  hidden->setVisible(false);
  last->appendPoint(p1);
  const float blue[4] = {0, 0, 1, 0.5f}, white[4] = {1, 1, 1, 1};
  // The strip is drawn in the line colour and the crosses in the strip colour, as the checks on
  // calls 2 and 3 show: blue with alpha 0.5, then white.
  last->setLineColour(blue);
  last->setStripColour(white);

  drawDebugDraws(&r);
  ASSERT_EQ(r.calls.size(), 4u);
  EXPECT_TRUE(r.calls[0].strip);
  EXPECT_EQ(r.calls[0].points, (std::vector<Point3>{{0, 0, 0}, {1, 2, 3}}));
  EXPECT_EQ(r.calls[0].colour[0], 1.0f);  // red line strip
  EXPECT_FALSE(r.calls[1].strip);
  EXPECT_EQ(r.calls[1].colour[1], 1.0f);  // green crosses
  EXPECT_EQ(r.calls[2].points, (std::vector<Point3>{{1, 2, 3}}));
  EXPECT_EQ(r.calls[2].colour[3], 0.5f);
  EXPECT_EQ(r.calls[3].colour[0], 1.0f);
  EXPECT_EQ(r.calls[3].colour[2], 1.0f);

  drawDebugDraws(nullptr);  // no renderer: nothing
  EXPECT_EQ(r.calls.size(), 4u);
}

TEST_F(DebugDrawList, OnlyAPendingScreenshotWithNoClutterSuppressesDrawing) {
  ProbeRenderer r;
  // The record has no points, yet it still reaches the renderer as two calls, which is what the
  // counts below rely on.
  createDebugDraw();
  struct Case {
    bool screenshot, noClutter, drawn;
  };
  for (const Case c :
       {Case{false, false, true}, Case{true, false, true}, Case{false, true, true}, Case{true, true, false}}) {
    r.calls.clear();
    r.screenshotRequested = c.screenshot ? 1 : 0;
    core::gConfig().setConfigInt(cfg::kNoscreenshotclutter, c.noClutter ? 1 : 0);
    drawDebugDraws(&r);
    EXPECT_EQ(r.calls.size(), c.drawn ? 2u : 0u) << c.screenshot << c.noClutter;
  }
  // Through the one renderer.
  core::gConfig().setConfigInt(cfg::kNoscreenshotclutter, 0);
  r.calls.clear();
  RendererBase* before = gRenderer;
  // The overload without an argument draws through `gRenderer`. The screenshot request left by the
  // last case is still set, but with the clutter option back at 0 it does not hold the drawing
  // back.
  gRenderer = &r;
  drawDebugDraws();
  gRenderer = before;
  EXPECT_EQ(r.calls.size(), 2u);
}
