// drawscene on Mesa: scenes of the world draws, each checked by the colours
// at the pixels where the camera puts the points it drew, computed here from
// a left-handed look-at and the renderer's projection (vertical field of
// view 0.8, the back buffer's aspect ratio).
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr float kFieldOfView = 0.8f;

struct Rgb {
  int r, g, b;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  Rgb at(int x, int y) const {
    const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
  }
};

// A point of view space (x right, y up, z the depth ahead) as a pixel.
struct Pixel {
  int x, y;
};
Pixel pixelOfView(float x, float y, float depth) {
  const float t = std::tan(kFieldOfView / 2.0f), aspect = static_cast<float>(kWidth) / kHeight;
  const float ndcX = x / (depth * t * aspect), ndcY = y / (depth * t);
  return {static_cast<int>((ndcX + 1.0f) / 2.0f * kWidth), static_cast<int>((1.0f - ndcY) / 2.0f * kHeight)};
}

::testing::AssertionResult near(Rgb got, Rgb want, int tolerance = 6) {
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got " << got.r << " " << got.g << " " << got.b << ", want " << want.r << " "
                                       << want.g << " " << want.b;
}

// A pixel within `radius` of the one given has the colour: lines are one
// pixel wide and may land a pixel beside where a point projects.
::testing::AssertionResult seenNear(const Picture& p, Pixel at, Rgb want, int radius = 1) {
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      const int x = at.x + dx, y = at.y + dy;
      if (x >= 0 && y >= 0 && x < p.width && y < p.height && near(p.at(x, y), want)) {
        return ::testing::AssertionSuccess();
      }
    }
  }
  const Rgb got = p.at(at.x, at.y);
  return ::testing::AssertionFailure() << "no " << want.r << " " << want.g << " " << want.b << " near " << at.x << ", "
                                       << at.y << " (there " << got.r << " " << got.g << " " << got.b << ")";
}

struct GlDrawScene : ::testing::Test {
  std::string folder;
  testing_support::ChildResult result;

  void SetUp() override { folder = testing_support::makeTempFolder("drawscene"); }
  void TearDown() override { testing_support::removeFolder(folder); }

  // Runs the tool on the scene; the picture, empty when none was written.
  Picture draw(const std::string& scene, std::vector<std::string> extra = {}) {
    testing_support::writeWholeFile(folder + "/scene.txt", scene);
    std::vector<std::string> args = {folder + "/scene.txt", folder + "/out.png", "Width=" + std::to_string(kWidth),
                                     "Height=" + std::to_string(kHeight)};
    args.insert(args.end(), extra.begin(), extra.end());
    result = testing_support::runProgram(DRAWSCENE_PROGRAM, args, {});
    Picture p;
    int n = 0;
    unsigned char* image = stbi_load((folder + "/out.png").c_str(), &p.width, &p.height, &n, 4);
    if (image) {
      p.rgba.assign(image, image + static_cast<size_t>(p.width) * p.height * 4);
      stbi_image_free(image);
    }
    return p;
  }
};

constexpr Rgb kGrey{128, 128, 128};
// The sample billboard picture's quarters: top left, top right, bottom left, bottom right.
constexpr Rgb kBillboard[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
// The sample atlas's quarters.
constexpr Rgb kAtlas[4] = {{0xC0, 0x30, 0x30}, {0x30, 0xC0, 0x30}, {0x30, 0x30, 0xC0}, {0xC0, 0xC0, 0x30}};

}  // namespace

// Looking along +z from z = -10: world x is right and y up at depth 10.
TEST_F(GlDrawScene, TexturedQuadAndBillboardFaceTheCameraTheRightWayUp) {
  const Picture p = draw(
      "view 0 0 -10  0 0 0  0 1 0\n"
      "clear 0.5 0.5 0.5\n"
      "# a 2 m square at z = 0; the texture repeats every 2 m\n"
      "drawTexturedQuad billboard.tex  -4 -1 0  -2 1 0  1 1 1 1  0 0 -1  0 0 0  0 0\n"
      "drawBillboard billboard.tex  2 -1 0  2 1  1 0xFFFFFF\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
  ASSERT_EQ(p.width, kWidth) << result.errorOutput;
  ASSERT_EQ(p.height, kHeight);
  const float quarters[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
  for (int q = 0; q < 4; ++q) {
    SCOPED_TRACE(q);
    const Pixel quad = pixelOfView(-3.0f + quarters[q][0], quarters[q][1], 10.0f);
    EXPECT_TRUE(near(p.at(quad.x, quad.y), kBillboard[q])) << "textured quad";
    const Pixel board = pixelOfView(2.0f + quarters[q][0], quarters[q][1], 10.0f);
    EXPECT_TRUE(near(p.at(board.x, board.y), kBillboard[q])) << "billboard";
  }
  for (const Pixel outside : {pixelOfView(-3.0f, 1.3f, 10.0f), pixelOfView(-4.3f, 0.0f, 10.0f),
                              pixelOfView(2.0f, -1.3f, 10.0f), pixelOfView(3.3f, 0.0f, 10.0f)}) {
    EXPECT_TRUE(near(p.at(outside.x, outside.y), kGrey)) << outside.x << ", " << outside.y;
  }
}

// From the side (looking along +x) the billboard still shows its face: its
// left edge toward world +z, which is the camera's left.
TEST_F(GlDrawScene, BillboardTurnsAboutTheVerticalToFaceTheCamera) {
  const Picture p = draw(
      "view -10 0 0  0 0 0  0 1 0\n"
      "clear 0.5 0.5 0.5\n"
      "drawBillboard billboard.tex  0 -1 0  2 1  1 0xFFFFFF\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
  ASSERT_EQ(p.width, kWidth) << result.errorOutput;
  const float quarters[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}};
  for (int q = 0; q < 4; ++q) {
    const Pixel at = pixelOfView(quarters[q][0], quarters[q][1], 10.0f);
    EXPECT_TRUE(near(p.at(at.x, at.y), kBillboard[q])) << q;
  }
}

// Looking straight down from y = 10 with +z up the picture: world x is right
// and z up at depth 10 - y.
TEST_F(GlDrawScene, ShadowQuadAndDecalLieOnTheFloorWhereTheyWereAsked) {
  const Picture p = draw(
      "view 0 10 0  0 0 0  0 0 1\n"
      "clear 0.5 0.5 0.5\n"
      "drawShadowQuad -2 5 0  1.5 1.5 shadowblob.tex\n"
      "drawDecalQuad  1 0.01 3  3 0.01 3  1 0.01 1  3 0.01 1  0 1 0  atlas.tex\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
  ASSERT_EQ(p.width, kWidth) << result.errorOutput;
  // The blob is black, opaque at its centre and clear from its rim outward:
  // black at the centre, half way between at half the radius, the floor
  // at the quad's corner.
  const Pixel centre = pixelOfView(-2.0f, 0.0f, 10.0f);
  EXPECT_LT(p.at(centre.x, centre.y).r, 16);
  const Pixel half = pixelOfView(-2.0f + 0.75f, 0.0f, 10.0f);
  EXPECT_TRUE(near(p.at(half.x, half.y), {64, 64, 64}, 12));
  const Pixel corner = pixelOfView(-2.0f + 1.4f, 1.4f, 10.0f);
  EXPECT_TRUE(near(p.at(corner.x, corner.y), kGrey));
  // The decal's first corner (1, 3) takes the texture's top left.
  const float quarters[4][2] = {{1.5f, 2.5f}, {2.5f, 2.5f}, {1.5f, 1.5f}, {2.5f, 1.5f}};
  for (int q = 0; q < 4; ++q) {
    const Pixel at = pixelOfView(quarters[q][0], quarters[q][1], 9.99f);
    EXPECT_TRUE(near(p.at(at.x, at.y), kAtlas[q])) << q;
  }
  const Pixel beside = pixelOfView(3.3f, 2.0f, 10.0f);
  EXPECT_TRUE(near(p.at(beside.x, beside.y), kGrey));
}

// A line that cannot be read is reported by its number and skipped, and a
// draw that fails is reported; the other lines still draw and the tool
// still succeeds.
TEST_F(GlDrawScene, UnreadableLinesAreReportedByNumberAndSkipped) {
  const Picture p = draw(
      "view 0 0 -10  0 0 0  0 1 0\n"
      "clear 0.5 0.5 0.5\n"
      "drawNothing 1 2 3\n"
      "drawBillboard billboard.tex  2 -1 0  2 1\n"
      "drawBillboard billboard.tex  2 -1 zero  2 1  1 0xFFFFFF\n"
      "drawBillboard billboard.tex  2 -1 0  2 1  1 -5\n"
      "\n"
      "drawBillboard billboard.tex  2 -1 0  2 1  1 0xFFFFFF\n"
      "drawMesh 999 3 0 1 billboard.tex  1 1 1 1  1 1 1 1\n"
      "frames 0 0.1\n"
      "frames 2 -0.5\n"
      "drawDebugCrosses 1 1 1 1  0 0\n"
      "# a missing file makes a system that emits nothing; only the file system complains\n"
      "particles none.prt  0 0 0\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
  for (const char* line : {"scene.txt:3: unknown call drawNothing", "scene.txt:4: drawBillboard takes",
                           "scene.txt:5: drawBillboard takes", "scene.txt:6: drawBillboard takes",
                           "scene.txt:10: frames takes at least 1 frame", "scene.txt:11: frames takes at least 1 frame",
                           "scene.txt:12: drawDebugCrosses takes colour (4 numbers), points (3 numbers each): 7 values "
                           "or 3 more at a time, 6 given",
                           "drawscene: 7 lines skipped"}) {
    EXPECT_NE(result.errorOutput.find(line), std::string::npos) << line << "\n" << result.errorOutput;
  }
  for (const char* line : {"scene.txt:8:", "scene.txt:14:"}) {
    EXPECT_EQ(result.errorOutput.find(line), std::string::npos) << line << "\n" << result.errorOutput;
  }
  // A draw that refuses (no mesh 999 was made) is reported, and the scene still succeeds.
  EXPECT_NE(result.errorOutput.find("scene.txt:9: drawMesh returned false"), std::string::npos) << result.errorOutput;
  EXPECT_NE(result.errorOutput.find("bad vector (3 numbers) zero"), std::string::npos) << result.errorOutput;
  ASSERT_EQ(p.width, kWidth) << result.errorOutput;
  const Pixel board = pixelOfView(1.5f, 0.5f, 10.0f);
  EXPECT_TRUE(near(p.at(board.x, board.y), kBillboard[0]));
}

TEST(DrawScene, RefusesAMissingSceneAndBadArguments) {
  const std::string folder = testing_support::makeTempFolder("drawscene");
  auto r = testing_support::runProgram(DRAWSCENE_PROGRAM, {folder + "/none.txt", folder + "/out.png"}, {});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.errorOutput.find("cannot read"), std::string::npos) << r.errorOutput;
  EXPECT_EQ(testing_support::runProgram(DRAWSCENE_PROGRAM, {folder + "/none.txt"}, {}).exitCode, 2);
  EXPECT_EQ(testing_support::runProgram(DRAWSCENE_PROGRAM, {"--frames", "a", "b"}, {}).exitCode, 2);
  testing_support::removeFolder(folder);
}

namespace {

constexpr Rgb kNight{26, 26, 51};  // clear 0.1 0.1 0.2

// A debug box, an open line strip, crosses and a line, with the sample fire
// at (2, -1, 0), all at depth 10 about z = 0 looking along +z.
std::string effectsScene(const std::string& frames) {
  return "frames " + frames +
         "\n"
         "view 0 0 -10  0 0 0  0 1 0\n"
         "clear 0.1 0.1 0.2\n"
         "# inflated by 0.5 on every axis: x and y -3..-1, z -1..1\n"
         "drawBox -2.5 -2.5 -0.5  -1.5 -1.5 0.5  0 1 0 1  0.5\n"
         "drawDebugLineStrip 1 1 1 1  -4 2 0  -3 3 0  -2 2 0\n"
         "drawDebugCrosses 1 0 1 1  0 2 0  4 2 0\n"
         "drawLine -4 -3 0  4 -3 0  0 0 1 1\n"
         "particles fire.prt  2 -1 0\n";
}

// Flame red over the night blue; none of the debug colours passes.
bool warm(Rgb c) { return c.r >= 150 && c.r > c.b + 80 && c.r >= c.g; }

struct WarmCount {
  int count = 0;
  double meanX = 0.0;
};
// The warm pixels of a world rectangle at depth 10.
WarmCount warmIn(const Picture& p, float left, float bottom, float right, float top) {
  const Pixel a = pixelOfView(left, top, 10.0f), b = pixelOfView(right, bottom, 10.0f);
  WarmCount w;
  for (int y = a.y; y <= b.y; ++y) {
    for (int x = a.x; x <= b.x; ++x) {
      if (!warm(p.at(x, y))) continue;
      ++w.count;
      w.meanX += x;
    }
  }
  if (w.count) w.meanX /= w.count;
  return w;
}

void expectDebugDraws(const Picture& p) {
  constexpr Rgb kGreen{0, 255, 0}, kWhite{255, 255, 255}, kMagenta{255, 0, 255}, kBlue{0, 0, 255};
  // The box's edges: the front face at z = -1 (depth 9), the back at depth 11.
  for (const Pixel edge :
       {pixelOfView(-2.0f, -1.0f, 9.0f), pixelOfView(-2.0f, -3.0f, 9.0f), pixelOfView(-3.0f, -2.0f, 9.0f),
        pixelOfView(-1.0f, -2.0f, 11.0f), pixelOfView(-2.0f, -1.0f, 11.0f), pixelOfView(-3.0f, -1.0f, 10.0f)}) {
    EXPECT_TRUE(seenNear(p, edge, kGreen)) << "box edge";
  }
  // Inside the front face, and where the uninflated box's edge would be.
  for (const Pixel inside : {pixelOfView(-2.0f, -2.0f, 9.0f), pixelOfView(-2.5f, -2.2f, 9.5f)}) {
    EXPECT_TRUE(near(p.at(inside.x, inside.y), kNight)) << "inside the box " << inside.x << ", " << inside.y;
  }
  // The strip's two segments, and no segment from its last point back to its first.
  EXPECT_TRUE(seenNear(p, pixelOfView(-3.5f, 2.5f, 10.0f), kWhite));
  EXPECT_TRUE(seenNear(p, pixelOfView(-2.5f, 2.5f, 10.0f), kWhite));
  const Pixel closing = pixelOfView(-3.0f, 2.0f, 10.0f);
  EXPECT_TRUE(near(p.at(closing.x, closing.y), kNight)) << "strip closed";
  // Each cross: its x and y arms (a quarter metre each way), nothing between them.
  for (const float cx : {0.0f, 4.0f}) {
    SCOPED_TRACE(cx);
    for (const auto& [dx, dy] : {std::pair{0.15f, 0.0f}, {-0.15f, 0.0f}, {0.0f, 0.15f}, {0.0f, -0.15f}}) {
      EXPECT_TRUE(seenNear(p, pixelOfView(cx + dx, 2.0f + dy, 10.0f), kMagenta)) << dx << ", " << dy;
    }
    const Pixel between = pixelOfView(cx + 0.15f, 2.15f, 10.0f);
    EXPECT_TRUE(near(p.at(between.x, between.y), kNight));
  }
  EXPECT_TRUE(seenNear(p, pixelOfView(-3.0f, -3.0f, 10.0f), kBlue));
  EXPECT_TRUE(seenNear(p, pixelOfView(3.0f, -3.0f, 10.0f), kBlue));
}

}  // namespace

// The fire emits 60 a second: three frames of 5 ms add up to 0.9 of a
// particle, so none has been emitted; half a second of frames has emitted
// some thirty, rising from the emitter.
TEST_F(GlDrawScene, DebugDrawsLieWhereTheyProjectAndTheFireRisesOnceFramesPass) {
  {
    SCOPED_TRACE("before the first emission");
    const Picture p = draw(effectsScene("3 0.005"));
    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    ASSERT_EQ(p.width, kWidth) << result.errorOutput;
    expectDebugDraws(p);
    EXPECT_EQ(warmIn(p, -5.6f, -4.2f, 5.6f, 4.2f).count, 0);
  }
  {
    SCOPED_TRACE("after half a second");
    const Picture p = draw(effectsScene("30 0.0166667"));
    ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
    ASSERT_EQ(p.width, kWidth) << result.errorOutput;
    expectDebugDraws(p);
    const WarmCount above = warmIn(p, 1.5f, -0.9f, 2.5f, 0.5f);
    EXPECT_GT(above.count, 150) << "flames above the emitter";
    EXPECT_NEAR(above.meanX, pixelOfView(2.0f, 0.0f, 10.0f).x, 8.0) << "centred over it";
    EXPECT_EQ(warmIn(p, 1.0f, -2.6f, 3.0f, -1.4f).count, 0) << "nothing below it";
  }
}

// Looking along +x from the side, so that a light left in world space would
// light nothing. Lights count from their line on and are gathered afresh
// every frame: two frames neither double the light nor leave the first
// quad lit. Untextured white, unlit elsewhere: the light, 1000 m off with
// a strength of 1000 squared, arrives with its colour as it is. Then a camera from -z, for which the light lies to the
// left.
TEST_F(GlDrawScene, ALightColoursTheQuadsItFacesFromItsLineOn) {
  const Picture p = draw(
      "frames 2 0.1\n"
      "view -10 0 0  0 0 0  0 1 0\n"
      "clear 0.5 0.5 0.5\n"
      "drawTexturedQuad red.tex  0 -1 -4  0 1 -2  1 1 1 1  -1 0 0  0 0 0  0 0\n"
      "light -1000 0 0  0.5 0.25 0.125 1000000\n"
      "drawTexturedQuad red.tex  0 -1 2  0 1 4  1 1 1 1  -1 0 0  0 0 0  0 0\n"
      "drawTexturedQuad red.tex  0 -1 -1  0 1 1  1 1 1 1  1 0 0  0 0 0  0 0\n"
      "# a new camera carries the lights into its own view\n"
      "view 0 0 -10  0 0 0  0 1 0\n"
      "drawTexturedQuad red.tex  -4 2 0  -2 3 0  1 1 1 1  -1 0 0  0 0 0  0 0\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
  ASSERT_EQ(p.width, kWidth) << result.errorOutput;
  // From -x the camera's right is world -z: view x = -z.
  const Pixel before = pixelOfView(3.0f, 0.0f, 10.0f), lit = pixelOfView(-3.0f, 0.0f, 10.0f),
              away = pixelOfView(0.0f, 0.0f, 10.0f);
  EXPECT_TRUE(near(p.at(before.x, before.y), {0, 0, 0})) << "drawn before the light";
  EXPECT_TRUE(near(p.at(lit.x, lit.y), {128, 64, 32})) << "facing the light";
  EXPECT_TRUE(near(p.at(away.x, away.y), {0, 0, 0})) << "facing away";
  const Pixel turned = pixelOfView(-3.0f, 2.5f, 10.0f);
  EXPECT_TRUE(near(p.at(turned.x, turned.y), {128, 64, 32})) << "after the camera turned";
}

// Screen draws in pixels and the state switches, each on its own quad.
TEST_F(GlDrawScene, StateSwitchesAndScreenDrawsChangeWhatIsDrawn) {
  // A red quad at a pixel rectangle, no label, untextured.
  const auto red = [](const char* rect) {
    return std::string("drawScreenQuad ") + rect + "  0 - red.tex 0  1 1 1 1  1 1  1 0 0 1  0\n";
  };
  const Picture p = draw(
      "view 0 0 -10  0 0 0  0 1 0\n"
      "clear 0.5 0.5 0.5\n"
      "setCullMode 0\n" +
      red("20 20 80 80") + "setCullMode 1\n" + red("100 20 160 80") + "setCullMode 2\n" + red("180 20 240 80") +
      "setWireframe 1\n" + red("260 20 320 80") +
      "setWireframe 0\n"
      "setColorWrite 0\n" +
      red("340 20 400 80") +
      "setColorWrite 1\n"
      "# the same pair of quads, the far one drawn with greater, then with less-or-equal\n"
      "drawColourFaceQuadC -4 -3 0  -2 -1 0  1 0 0 1\n"
      "setDepthFunction 4\n"
      "drawColourFaceQuadC -5 -3.5 2  -1 -0.5 2  0 1 0 1\n"
      "setDepthFunction 3\n"
      "drawColourFaceQuadC 2 -3 0  4 -1 0  1 0 0 1\n"
      "drawColourFaceQuadC 1 -3.5 2  5 -0.5 2  0 1 0 1\n"
      "drawScreenLine 20 120 620 120  0 0 1 1  1 1\n"
      "# the top half of the picture, then flipped: the bottom half\n"
      "drawScreenQuad 420 20 520 100  0 - billboard.tex 0  1 1 1 1  1 0.5  1 1 1 1  0\n"
      "drawScreenQuad 530 20 630 100  0 - billboard.tex 0  1 1 1 1  1 0.5  1 1 1 1  1\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
  ASSERT_EQ(p.width, kWidth) << result.errorOutput;
  constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0};
  struct Case {
    const char* what;
    Pixel at;
    Rgb want;
  };
  const Case cases[] = {
      // The strip's first triangle runs clockwise on the screen.
      {"culling counter-clockwise", {50, 50}, kRed},
      {"culling clockwise", {130, 50}, kGrey},
      {"culling none", {210, 50}, kRed},
      {"wireframe inside", {300, 40}, kGrey},
      {"colour writes off", {370, 50}, kGrey},
      {"greater, over the near quad", pixelOfView(-3.0f, -2.0f, 10.0f), kGreen},
      {"greater, over nothing", pixelOfView(-1.5f, -2.0f, 12.0f), kGrey},
      {"less-or-equal, behind the near quad", pixelOfView(3.0f, -2.0f, 10.0f), kRed},
      {"less-or-equal, over nothing", pixelOfView(1.3f, -2.0f, 12.0f), kGreen},
      {"screen line", {320, 120}, {0, 0, 255}},
      {"top half, left", {445, 60}, kBillboard[0]},
      {"top half, right", {495, 60}, kBillboard[1]},
      {"bottom half, left", {555, 60}, kBillboard[2]},
      {"bottom half, right", {605, 60}, kBillboard[3]},
  };
  for (const Case& c : cases) EXPECT_TRUE(near(p.at(c.at.x, c.at.y), c.want)) << c.what;
  EXPECT_TRUE(seenNear(p, {290, 20}, kRed)) << "wireframe edge";
  EXPECT_TRUE(seenNear(p, {260, 50}, kRed)) << "wireframe edge";
}

// The README's sample scene: every line reads and every draw succeeds, and
// its fire burns by the last frame.
TEST_F(GlDrawScene, TheSampleSceneDrawsWhole) {
  const std::string scene = testing_support::readWholeFile(VELMORROW_SOURCE_DIR "/tools/drawscene/scenes/campfire.txt");
  ASSERT_NE(scene.find("particles fire.prt"), std::string::npos);
  const Picture p = draw(scene);
  ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
  ASSERT_EQ(p.width, kWidth) << result.errorOutput;
  for (const char* complaint : {"skipped", "returned false", "box:"}) {
    EXPECT_EQ(result.errorOutput.find(complaint), std::string::npos) << complaint << "\n" << result.errorOutput;
  }
  int warmPixels = 0;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) warmPixels += warm(p.at(x, y)) ? 1 : 0;
  }
  EXPECT_GT(warmPixels, 500);
}
