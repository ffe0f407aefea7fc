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
      "drawMesh 999 3 0 1 billboard.tex  1 1 1 1  1 1 1 1\n");
  ASSERT_EQ(result.exitCode, 0) << result.errorOutput;
  for (const char* line : {"scene.txt:3: unknown call drawNothing", "scene.txt:4: drawBillboard takes",
                           "scene.txt:5: drawBillboard takes", "scene.txt:6: drawBillboard takes"}) {
    EXPECT_NE(result.errorOutput.find(line), std::string::npos) << line << "\n" << result.errorOutput;
  }
  EXPECT_EQ(result.errorOutput.find("scene.txt:8:"), std::string::npos) << result.errorOutput;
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
