// Meshes drawn by id and the world draws on the recording device: what
// reaches the device and the vertices it reads.
#include <gtest/gtest.h>

#include <vector>

#include "render/particle.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "tests/render/device_texture_fixture.h"
#include "tests/render/drawing_fixture.h"

using namespace render;
using namespace platform::d3d9;
using render_test::DrawingFixture;

namespace {

// Draws go through the renderer into a device that records them, and the tests read the records
// back. Both fixtures run their base SetUp first, which must come before the scene is begun on its
// device. A test then sets up meshes, particles or textures, draws, and checks the record's counts
// before it decodes the vertex bytes and compares corners worked out by hand. Records pile up
// within a test, so a refused draw shows as an unchanged count, and a loop over cases clears them
// first.
struct WorldDraws : DrawingFixture {
  void SetUp() override {
    DrawingFixture::SetUp();
    device->beginScene();
  }
  // The bytes are copied into typed vertices rather than cast in place, so their alignment does
  // not matter. The division drops a partial vertex at the end.
  static std::vector<ColorVertex> colourVertices(const DrawRecord& d) {
    std::vector<ColorVertex> v(d.vertexBytes.size() / sizeof(ColorVertex));
    std::memcpy(v.data(), d.vertexBytes.data(), v.size() * sizeof(ColorVertex));
    return v;
  }
};

// Textures read from their .tex files, as a scene draws them.
struct WorldDrawsOfTextureFiles : render_test::DeviceTextureFixture {
  void SetUp() override {
    DeviceTextureFixture::SetUp();
    device->beginScene();
  }
};

}  // namespace

TEST_F(WorldDraws, MeshDrawsItsIndexedRangeAndRefusesWhatItCannot) {
  int32_t id = -1;
  renderer->createMesh(&id, 1, 16, 16, false, false, 0);
  VertexBatchWriter* w = renderer->lockMesh(0, id, 4, true, 0);
  ASSERT_NE(w, nullptr);
  const float n[3] = {0, 1, 0};
  for (int i = 0; i < 4; ++i) w->appendVertex(float(i), 0, 0, n, 0xFFFFFFFFu, 0.0f, 0.0f);
  for (uint16_t i : {0, 1, 2, 2, 1, 3}) w->appendIndex(i);
  renderer->unlockMesh(w);
  // Two triangles of three indices take all six indices written above, over the four vertices.
  ASSERT_TRUE(renderer->drawMesh(id, 4, 0, 2, -1, nullptr, nullptr, nullptr));
  ASSERT_EQ(device->draws().size(), 1u);
  const DrawRecord& d = device->draws()[0];
  EXPECT_EQ(d.call, DeviceCall::DrawIndexedPrimitive);
  EXPECT_EQ(d.primitiveCount, 2u);
  // The vertex data passed in adds up to this: position 12 bytes, normal 12, colour 4 and texture
  // coordinates 8.
  EXPECT_EQ(d.stride, 36u);
  EXPECT_EQ(d.indexValues, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));

  EXPECT_FALSE(renderer->drawMesh(-1, 4, 0, 2, -1, nullptr, nullptr, nullptr));
  EXPECT_FALSE(renderer->drawMesh(55, 4, 0, 2, -1, nullptr, nullptr, nullptr));  // never handed out
  // The same id and arguments drew a moment ago, so only the failed bind can cause this refusal.
  renderer->bindSucceeds = false;
  EXPECT_FALSE(renderer->drawMesh(id, 4, 0, 2, -1, nullptr, nullptr, nullptr));
  // None of the three refusals reached the device, and three different messages were logged once
  // each, so no two refusals share a message.
  EXPECT_EQ(device->draws().size(), 1u);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(807)"), 1u);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(809)"), 1u);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(808)"), 1u);
}

TEST_F(WorldDraws, ParticlesAreCappedToTheColourBufferAndNoneDrawNothing) {
  struct Case {
    size_t particles;
    uint32_t triangles;  // 0: no draw
  };
  // A particle makes two triangles. 10756 is one over the cap, so 10755 are drawn as 21510
  // triangles; three give 6. With none the call still succeeds but records no draw.
  const Case cases[] = {{10756, 2 * 10755}, {3, 6}, {0, 0}};
  std::vector<Particle> store(10756);
  for (size_t i = 0; i < store.size(); ++i) {
    store[i].position[0] = 10.0f;
    store[i].halfSize = 0.5f;
  }
  // These pointers aim into store, which must not be resized from here on.
  std::vector<Particle*> all;
  for (Particle& p : store) all.push_back(&p);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.particles);
    device->clearRecords();
    // The translation stands in the last row, which puts the system at x = 10, where the particles
    // are too.
    const float system[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    EXPECT_TRUE(renderer->drawParticles(system, nullptr, std::span<Particle* const>(all.data(), c.particles), -1));
    if (c.triangles == 0) {
      EXPECT_TRUE(device->draws().empty());
      continue;
    }
    ASSERT_EQ(device->draws().size(), 1u);
    EXPECT_EQ(device->draws()[0].primitiveType, D3DPT_TRIANGLELIST);
    EXPECT_EQ(device->draws()[0].primitiveCount, c.triangles);
    EXPECT_EQ(renderer->boundKind, 9);
    // Positions are relative to the system's origin (10, 0, 0).
    const auto v = colourVertices(device->draws()[0]);
    // One particle takes six vertices, two triangles of three. The first and the last are opposite
    // corners: 10 - 10 - 0.5 = -0.5 and 10 - 10 + 0.5 = 0.5.
    ASSERT_GE(v.size(), 6u);
    EXPECT_EQ(v[0].x, -0.5f);
    EXPECT_EQ(v[0].y, 0.5f);
    EXPECT_EQ(v[5].x, 0.5f);
    EXPECT_EQ(v[5].y, -0.5f);
  }
}

TEST_F(WorldDraws, TexturedQuadOfAThinBoxLiesInItsPlaneAndRepeatsByTheTexture) {
  gRenderer = renderer.get();
  TextureHandle t = gTextureManager().registerDeviceTexture(u"wall", -1);
  gTextureManager().textureAt(t)->metersU = 2.0f;
  gTextureManager().textureAt(t)->metersV = 1.0f;
  // The box has no depth along x, so the quad lies in the y-z plane, 2 high and 4 long, facing +x.
  const float a[3] = {0, 0, 0}, b[3] = {0, 2, 4}, n[3] = {1, 0, 0}, white[4] = {1, 1, 1, 1};
  // Set before the draw so that the check at the end can tell whether the draw put it back.
  renderer->cullMode = 1;
  renderer->drawTexturedQuad(nullptr, t, a, b, white, n, nullptr, 0.0f, 0.0f);
  ASSERT_EQ(device->draws().size(), 1u);
  const auto v = litVertices(device->draws()[0]);
  ASSERT_EQ(v.size(), 4u);
  // u runs along z and v down from the top: 4 m at 2 m a repeat gives u = 2, and 2 m at 1 m a
  // repeat gives v = 2.
  const float expected[4][5] = {{0, 2, 0, 0, 0}, {0, 2, 4, 2, 0}, {0, 0, 0, 0, 2}, {0, 0, 4, 2, 2}};  // x y z u v
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(v[i].x, expected[i][0]);
    EXPECT_EQ(v[i].y, expected[i][1]);
    EXPECT_EQ(v[i].z, expected[i][2]);
    EXPECT_EQ(v[i].u, expected[i][3]);
    EXPECT_EQ(v[i].v, expected[i][4]);
    EXPECT_EQ(v[i].nx, 1.0f);
  }
  EXPECT_EQ(renderer->cullMode, 1);  // culling back as it was
  gTextureManager().releaseTexture(&t);
  // The global pointed at the fixture's own renderer and must not outlive it.
  gRenderer = nullptr;
}

TEST_F(WorldDraws, ShadowQuadSpreadsAroundTheCentreOnTheFloor) {
  const float c[3] = {1, 5, 2};
  renderer->drawShadowQuad(nullptr, c, 0.5f, 1.0f, -1);
  ASSERT_EQ(device->draws().size(), 1u);
  EXPECT_EQ(device->draws()[0].primitiveType, D3DPT_TRIANGLESTRIP);
  const auto v = litVertices(device->draws()[0]);
  ASSERT_EQ(v.size(), 4u);
  // The half extents are 0.5 along x and 1.0 along z, so the first corner is 1 - 0.5 = 0.5 and 2 +
  // 1 = 3, and the last is 1 + 0.5 = 1.5 and 2 - 1 = 1.
  EXPECT_EQ(v[0].x, 0.5f);
  EXPECT_EQ(v[0].z, 3.0f);
  EXPECT_EQ(v[0].v, 1.0f);
  EXPECT_EQ(v[3].x, 1.5f);
  EXPECT_EQ(v[3].z, 1.0f);
  EXPECT_EQ(v[3].u, 1.0f);
  for (const LitVertex& x : v) EXPECT_EQ(x.y, 0.0f);  // the centre's height is not used
}

// The first draw of a texture repeats it by the metres of its .tex file,
// though nothing has loaded the record before the draw.
TEST_F(WorldDrawsOfTextureFiles, FirstDrawOfATextureRepeatsItByItsFile) {
  ddsmake::Image image{4, 4, std::vector<uint32_t>(16, 0xFF808080u)};
  // The two files give different metres, so a quad drawn with the other's values, or with 1 m for
  // both, fails the checks below.
  writeTexture("quadwall", "umeters=2.0\nvmeters=0.5\n", image, 1);
  writeTexture("facewall", "umeters=4.0\nvmeters=0.25\n", image, 1);
  TextureHandle quad = manager.acquireTexture(u"quadwall", 0, 0);
  TextureHandle face = manager.acquireTexture(u"facewall", 0, 0);
  const float a[3] = {0, 0, 0}, b[3] = {4, 2, 0}, n[3] = {0, 0, -1}, white[4] = {1, 1, 1, 1};
  renderer->drawTexturedQuad(nullptr, quad, a, b, white, n, nullptr, 0.0f, 0.0f);
  renderer->drawTexturedFaceQuadC(nullptr, face, a, b, white, n);
  ASSERT_EQ(device->draws().size(), 2u);
  const auto q = litVertices(device->draws()[0]);
  const auto f = litVertices(device->draws()[1]);
  ASSERT_EQ(q.size(), 4u);
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(q[3].u, 2.0f);  // 4 m across at 2 m a repeat
  EXPECT_EQ(q[3].v, 4.0f);  // 2 m up at 0.5 m
  // The same 4 by 2 m face at 4 m and 0.25 m a repeat: 4 / 4 = 1 and 2 / 0.25 = 8.
  EXPECT_EQ(f[3].u, 1.0f);
  EXPECT_EQ(f[3].v, 8.0f);
  manager.releaseTexture(&quad);
  manager.releaseTexture(&face);
}
