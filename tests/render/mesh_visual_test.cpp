// The mesh visual over a probe model: which model a name makes, the load
// with its fall-back mesh, the boxes of the first draw, the clock step, the
// player's draw kind, units at bones, and the decal pass's placements and
// quads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_file_system.h"
#include "platform/d3d9/recording_d3d9.h"
#include "platform/d3dx/d3dx_math.h"
#include "platform/system/utf8.h"
#include "render/ase_model.h"
#include "render/d3d9_renderer.h"
#include "render/mesh_visual.h"
#include "render/visual_attachments.h"
#include "tests/render/probe_model.h"
#include "tests/render/render_fixture.h"
#include "tests/support/headless_world.h"
#include "tests/support/output_checks.h"

namespace {

using platform::d3dx::Matrix;
using render::MeshVisual;
using render_test::ProbeModel;

// Runs MeshVisual with its surroundings replaced by recorders: a probe model notes loads, clocks
// and draw kinds, a renderer subclass keeps decal quads, and a drawer keeps the units drawn at
// bones. A visual makes its model when it is initialised but loads it on first use, so a test can
// give the probe boxes, bones or a failing load in between. Drawing then passes world matrices
// through bones and placements, and the tests read the results from the recorders. The helpers
// here build and take apart matrices whose translation lies in the last row.
std::string narrow(const char16_t* s) { return s ? platform::utf16ToUtf8(s) : std::string("(null)"); }
std::vector<float> row(const float* m, int r) { return {m[r * 4], m[r * 4 + 1], m[r * 4 + 2], m[r * 4 + 3]}; }

Matrix translation(float x, float y, float z) {
  Matrix m;
  platform::d3dx::matrixTranslation(&m, x, y, z);
  return m;
}
Matrix scaling(float s) {
  Matrix m;
  platform::d3dx::matrixScaling(&m, s, s, s);
  return m;
}
// With row vectors the left matrix acts first: scaling times translation scales about the origin
// and then moves.
Matrix times(const Matrix& a, const Matrix& b) {
  Matrix m;
  platform::d3dx::matrixMultiply(&m, &a, &b);
  return m;
}

// Stands in for the real quad drawing and copies the arguments, since the pointers need not stay
// valid after the call.
struct DecalRenderer : render::D3D9Renderer {
  using D3D9Renderer::D3D9Renderer;
  struct Quad {
    std::vector<float> world;
    std::vector<std::vector<float>> corners;
    std::vector<float> normal;
    render::TextureHandle texture;
  };
  std::vector<Quad> quads;
  bool drawDecalQuad(const float* world, const float* a, const float* b, const float* c, const float* d,
                     const float* normal, render::TextureHandle texture) override {
    Quad q{std::vector<float>(world, world + 16), {}, {normal[0], normal[1], normal[2]}, texture};
    // The corners keep their argument order, because the tests compare that order as well as the
    // positions.
    for (const float* p : {a, b, c, d}) q.corners.push_back({p[0], p[1], p[2]});
    quads.push_back(q);
    return true;
  }
};

// Units at bones: which exist, what each draw was handed.
struct TestDrawer : render::AttachedUnitDrawer {
  std::vector<int32_t> units;
  // Set to false to see whether a failed unit makes the visual's own draw fail.
  bool result = true;
  struct Draw {
    int32_t unit;
    Matrix matrix;
    int32_t value;
    bool decals;
  };
  std::vector<Draw> draws;
  bool unitExists(int32_t id) override { return std::find(units.begin(), units.end(), id) != units.end(); }
  bool drawAttachedUnit(int32_t id, const float* m, int32_t value) override {
    draws.push_back({id, *platform::d3dx::asMatrix(m), value, false});
    return result;
  }
  bool drawAttachedUnitDecals(int32_t id, const float* m, int32_t value) override {
    draws.push_back({id, *platform::d3dx::asMatrix(m), value, true});
    return result;
  }
};

// Sets up two mesh files, the probe model maker, and the recording renderer and unit drawer as the
// global ones. The maker has to be in place before a visual is initialised, because that is when
// the model is made.
class MeshVisuals : public testing_support::HeadlessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(core::gGameFileSystem().findUserFolder(u"Velmorrow"));
    // The files have to exist for the visual to find them, but the probe does not need real mesh
    // data in them.
    writeGameFile("mesh/box.ase", "*3DSMAX_ASCIIEXPORT 200\n");
    writeGameFile("mesh/swordlong.gr2", "glTF");
    render::gAnimationSystem().setModelMaker(render_test::makeProbeModel);
    render_test::makeRecordingDevice(d3d, device);
    renderer = std::make_unique<DecalRenderer>(d3d, device);
    render::gRenderer = renderer.get();
    render::installAttachedUnitDrawer(&drawer);
  }
  void TearDown() override {
    // The global pointers are cleared first, as the drawer and the renderer they name belong to
    // this fixture.
    render::installAttachedUnitDrawer(nullptr);
    render::gRenderer = nullptr;
    renderer->shutdownRenderer();
    render::gAnimationSystem().setModelMaker(nullptr);
    // Checked before the archives close, so a stream left open by a load is noticed.
    EXPECT_EQ(core::gGameFileSystem().openStreamCount(), 0u);
    core::gGameFileSystem().closeArchives();
  }
  // A visual of the box mesh whose probe holds the given model-space boxes.
  std::unique_ptr<MeshVisual> boxVisual(const std::vector<std::vector<float>>& boxes) {
    // Initialising makes the probe without loading it, so the boxes set below are in place before
    // anything collects them. The probe belongs to the visual, and the fixture's pointer goes
    // stale when that visual is destroyed or makes its model again.
    auto visual = std::make_unique<MeshVisual>();
    EXPECT_TRUE(visual->initVisual(u"box.ase", 0, 0));
    probe = dynamic_cast<ProbeModel*>(visual->model);
    EXPECT_NE(probe, nullptr);
    if (probe) probe->boxes = boxes;
    return visual;
  }
  bool draw(MeshVisual& visual, const Matrix& world, render::ExtentBoxList* boxes,
            render::AttachmentList* attachments = nullptr) {
    const float colour[4] = {1, 1, 1, 1};
    return visual.drawVisual(world.data(), boxes, nullptr, colour, colour, 0, attachments, -1, 3, 0, false);
  }
  static std::vector<float> boxOf(const render::ExtentBox& b) {
    return {b.min[0], b.min[1], b.min[2], b.max[0], b.max[1], b.max[2]};
  }

  platform::d3d9::RecordingDirect3D* d3d = nullptr;
  platform::d3d9::RecordingDevice* device = nullptr;
  std::unique_ptr<DecalRenderer> renderer;
  TestDrawer drawer;
  ProbeModel* probe = nullptr;
};

// Goes through the names with the real model kinds, then switches to the probe to follow one
// visual through a load, a rebuild and a second load.
TEST_F(MeshVisuals, TheNameChoosesTheModelAndAnEmptyNameRebuildsIt) {
  // With no maker installed the visual creates the real model classes, which the casts below tell
  // apart.
  render::gAnimationSystem().setModelMaker(nullptr);
  const struct {
    const char16_t* name;
    bool model;
    bool ase;
  } cases[] = {{u"chest.ase", true, true},      {u"CHEST.ASE", true, true},   {u"warrior.gr2", true, false},
               {u"spider_IK.ase", true, false}, {u"chest.vis", false, false}, {u"chest", false, false}};
  // Letter case does not matter, and the _IK name gets a model other than AseModel despite its
  // extension. A name that selects no model still initialises successfully and is kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.name));
    MeshVisual visual;
    EXPECT_TRUE(visual.initVisual(c.name, 0, 0));
    EXPECT_EQ(visual.model != nullptr, c.model);
    EXPECT_EQ(dynamic_cast<render::AseModel*>(visual.model) != nullptr, c.ase);
    EXPECT_EQ(narrow(visual.name), narrow(c.name));
  }
  render::gAnimationSystem().setModelMaker(render_test::makeProbeModel);
  auto visual = boxVisual({});
  ASSERT_TRUE(visual->loadVisual(false));
  EXPECT_TRUE(visual->isVisualLoaded());
  ProbeModel* first = probe;
  EXPECT_EQ(first->loads.size(), 1u);
  // A null name keeps the current one but replaces the model, so the old probe must not be read
  // after this call.
  EXPECT_TRUE(visual->initVisual(nullptr, -1, -1));
  EXPECT_FALSE(visual->isVisualLoaded());
  EXPECT_EQ(narrow(visual->name), "box.ase") << "the name is kept";
  ASSERT_NE(ProbeModel::last, nullptr);
  // Compared with the probe made last and not with the old address, which the allocator may hand
  // out again.
  EXPECT_EQ(visual->model, ProbeModel::last) << "a model made again";
  ASSERT_TRUE(visual->loadVisual(false));
  EXPECT_EQ(ProbeModel::last->loads, (std::vector<std::string>{"box.ase"})) << "and loaded again on next use";
}

TEST_F(MeshVisuals, AMissingMeshIsReportedAndRenamedToTheSword) {
  MeshVisual visual;
  ASSERT_TRUE(visual.initVisual(u"gone.ase", 0, 0));
  // The load succeeds although the mesh is missing, because the visual takes the sword's name and
  // loads that instead.
  EXPECT_TRUE(visual.loadVisual(true));
  EXPECT_EQ(testing_support::boxTexts(system), (std::vector<std::string>{"Error - unable to find mesh gone.ase"}));
  EXPECT_EQ(narrow(visual.name), "swordlong.gr2");
  ASSERT_NE(dynamic_cast<ProbeModel*>(visual.model), nullptr);
  EXPECT_EQ(dynamic_cast<ProbeModel*>(visual.model)->loads, (std::vector<std::string>{"swordlong.gr2"}));

  // With the real skinned kind the fixture's four-byte sword is refused, and that is reported too.
  render::gAnimationSystem().setModelMaker(nullptr);
  // The sword file written by the fixture holds four bytes, enough to be found but too short for
  // the real loader. The fall-back fails as well, and the draw returns false.
  MeshVisual real;
  ASSERT_TRUE(real.initVisual(u"gone.ase", 0, 0));
  render::ExtentBoxList boxes;
  EXPECT_FALSE(draw(real, translation(0, 0, 0), &boxes));
  EXPECT_EQ(boxes.count, 0u);
  // The message list keeps growing during the test, so its first entry comes from the visual
  // above.
  EXPECT_EQ(testing_support::boxTexts(system),
            (std::vector<std::string>{"Error - unable to find mesh gone.ase", "Error - unable to find mesh gone.ase",
                                      "Granny error! <file too short for a glTF binary header>",
                                      "Error - can't find or load file swordlong.gr2"}));
}

TEST_F(MeshVisuals, AVisualThatCannotLoadAnswersAsEmpty) {
  auto visual = boxVisual({{0, 0, 0, 1, 1, 1}});
  // The model already exists, so the failure appears when the first query below tries to load it.
  probe->loadResult = false;
  float colour[4] = {};
  EXPECT_FALSE(visual->visualColor(colour));
  // The fallback colour is written even though the call returns false, so a caller that ignores
  // the result still has defined values.
  EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{1, 0.5f, 0, 1}));
  // Starts at 5 to show that -1 is really written and not merely left over.
  render::TextureHandle texture = 5;
  visual->visualTexture(&texture);
  EXPECT_EQ(texture, -1);
  EXPECT_EQ(visual->findVisualBone(u"bip01", 0), -1);
  EXPECT_EQ(visual->findVisualBoneById(11, 0), -1);
  EXPECT_EQ(visual->countVisualBonesWithPrefix(u"bip01"), -1);
  EXPECT_EQ(visual->visualAnimationDuration(0), 0.0f);
  render::ExtentBoxList boxes;
  // One box is put in beforehand, so the zero count shows that the list is emptied even when
  // nothing can be collected.
  render::appendExtentBoxFromCorners(boxes, colour, colour, 0);
  visual->collectVisualExtentBoxes(&boxes, nullptr, translation(0, 0, 0).data());
  EXPECT_EQ(boxes.count, 0u);
  EXPECT_FALSE(draw(*visual, translation(0, 0, 0), &boxes));
  EXPECT_TRUE(probe->drawKinds.empty());
  EXPECT_FALSE(visual->isVisualLoaded());

  // A file whose name selects no model: the forwarding answers are the empty ones.
  writeGameFile("mesh/chest.txt", "a chest");
  MeshVisual none;
  ASSERT_TRUE(none.initVisual(u"chest.txt", 0, 0));
  EXPECT_EQ(none.model, nullptr);
  EXPECT_FALSE(none.loadVisual(true));
  EXPECT_FALSE(none.visualHasAnimation(0));
  EXPECT_EQ(none.visualAnimationSlot(0), nullptr);
  EXPECT_EQ(none.visualMoveDistance(0), 0.0f);
  EXPECT_FALSE(draw(none, translation(0, 0, 0), &boxes));
}

// The boxes returned to the caller follow every draw here, while the visual's own copy is filled
// once. Which space that copy is in depends on what filled it: a first draw leaves world space, a
// full load leaves model space.
TEST_F(MeshVisuals, OwnBoxesComeFromTheFirstDrawOnly) {
  auto visual = boxVisual({{0, 0, 0, 1, 2, 1}});
  render::ExtentBoxList boxes;
  // The model box from 0 to 1 in x is moved by 5, so both lists hold 5 to 6, and the centre's x is
  // (5 + 6) / 2 = 5.5.
  ASSERT_TRUE(draw(*visual, translation(5, 0, 0), &boxes));
  ASSERT_EQ(boxes.count, 1u);
  EXPECT_EQ(boxOf(boxes.items[0]), (std::vector<float>{5, 0, 0, 6, 2, 1}));
  ASSERT_EQ(visual->visualExtentBoxes()->count, 1u);
  EXPECT_EQ(boxOf(visual->visualExtentBoxes()->items[0]), (std::vector<float>{5, 0, 0, 6, 2, 1}));
  EXPECT_EQ(std::vector<float>(visual->ownBoxes.centre, visual->ownBoxes.centre + 3),
            (std::vector<float>{5.5f, 1, 0.5f}));

  // The list is passed again without clearing; the new box is found at index 0, not behind the old
  // one.
  ASSERT_TRUE(draw(*visual, translation(10, 0, 0), &boxes));
  EXPECT_EQ(boxOf(boxes.items[0]), (std::vector<float>{10, 0, 0, 11, 2, 1}));
  EXPECT_EQ(boxOf(visual->visualExtentBoxes()->items[0]), (std::vector<float>{5, 0, 0, 6, 2, 1}))
      << "later draws leave them alone";
  EXPECT_TRUE(probe->clocks.empty()) << "a draw loads without the clock";

  // A full load keeps them in model space and starts slot 0 at 0.01.
  auto loaded = boxVisual({{0, 0, 0, 1, 2, 1}});
  ASSERT_TRUE(loaded->loadVisual(true));
  EXPECT_EQ(boxOf(loaded->visualExtentBoxes()->items[0]), (std::vector<float>{0, 0, 0, 1, 2, 1}));
  EXPECT_EQ(probe->clocks, (std::vector<std::pair<int32_t, float>>{{0, 0.01f}}));
  // The own boxes are already filled by the load, so this first draw does not replace them with
  // world-space ones.
  ASSERT_TRUE(draw(*loaded, translation(5, 0, 0), &boxes));
  EXPECT_EQ(boxOf(loaded->visualExtentBoxes()->items[0]), (std::vector<float>{0, 0, 0, 1, 2, 1}));
}

TEST_F(MeshVisuals, AClockTooCloseToTheLastDoesNotReachTheModel) {
  auto visual = boxVisual({});
  // Setting the clock loads the visual fully first, and that load sends its own clock of 0.01 for
  // slot 0. That entry is removed so the counts below cover only the calls made here.
  visual->setVisualClock(4, 0.001f);
  probe->clocks.erase(probe->clocks.begin());  // the full load's
  EXPECT_EQ(probe->clocks, (std::vector<std::pair<int32_t, float>>{{4, 0.001f}}));
  EXPECT_EQ(visual->clock, 0.001f);
  const float close = 0.001f + 1e-8f;
  // Makes sure the two values remain different as floats; if they were equal, the test would not
  // try a small step at all.
  ASSERT_NE(close, 0.001f);
  visual->setVisualClock(4, close);
  EXPECT_EQ(probe->clocks.size(), 1u);
  // The stored clock stays at the last accepted time, so the next step is measured from there and
  // tiny steps can add up to one that passes.
  EXPECT_EQ(visual->clock, 0.001f);
  visual->setVisualClock(5, 0.001f + 2.5e-7f);
  EXPECT_EQ(probe->clocks.size(), 2u);
  EXPECT_EQ(probe->clocks.back().first, 5);
}

// The renderer's draw kind is changed to 2 only while the player's model draws, and the caller's
// value must return on success and on failure.
TEST_F(MeshVisuals, ThePlayersModelDrawsAsKindTwo) {
  auto visual = boxVisual({});
  renderer->drawKind = -1;
  visual->player = 1;
  render::ExtentBoxList boxes;
  ASSERT_TRUE(draw(*visual, translation(0, 0, 0), &boxes));
  probe->drawResult = false;
  EXPECT_FALSE(draw(*visual, translation(0, 0, 0), &boxes));
  // The probe notes the kind at the moment it is drawn, so both draws show 2 although the renderer
  // reads -1 again afterwards.
  EXPECT_EQ(probe->drawKinds, (std::vector<int32_t>{2, 2}));
  EXPECT_EQ(renderer->drawKind, -1) << "put back after a failed draw too";
  visual->player = 0;
  renderer->drawKind = 5;
  probe->drawResult = true;
  ASSERT_TRUE(draw(*visual, translation(0, 0, 0), &boxes));
  // Without the player mark the kind set by the caller reaches the model unchanged.
  EXPECT_EQ(probe->drawKinds.back(), 5);
}

TEST_F(MeshVisuals, AUnitAtABoneScaledByTwoDrawsWithTheScaleTakenOut) {
  auto visual = boxVisual({});
  // The scaling comes first, so the bone's own translation of (1, 2, 3) is not doubled.
  probe->bones = {times(scaling(2), translation(1, 2, 3))};
  // Unit 8 exists, so when it is not drawn below the missing bone is the only reason.
  drawer.units = {7, 8};
  render::VisualAttachment items[4];
  items[0].unitId = 7;
  items[0].boneIndex = 0;
  items[0].value = 42;
  platform::d3dx::matrixTranslation(platform::d3dx::asMatrix(items[0].offset), 0, 1, 0);
  items[1] = items[0];
  items[1].active = 0;  // skipped
  items[2] = items[0];
  items[2].unitId = 9;  // no such unit
  items[3] = items[0];
  items[3].unitId = 8;
  items[3].boneIndex = 4;  // no such bone
  render::AttachmentList list{4, items};
  render::ExtentBoxList boxes;
  ASSERT_TRUE(draw(*visual, translation(10, 0, 0), &boxes, &list));
  // Of the four entries just the first is drawn. The inactive one, the unknown unit and the
  // missing bone are passed over without failing the draw.
  ASSERT_EQ(drawer.draws.size(), 1u);
  const TestDrawer::Draw& d = drawer.draws[0];
  EXPECT_EQ(d.unit, 7);
  EXPECT_EQ(d.value, 42);
  // Bone x world scales by 2 and moves to (11, 2, 3); with that scale taken
  // out the offset of one up stays one up, and the unit keeps its size.
  for (int r = 0; r < 3; ++r) {
    std::vector<float> want(4, 0.0f);
    want[r] = 1.0f;
    EXPECT_EQ(row(d.matrix.data(), r), want) << r;
  }
  // Height 2 from the bone plus the offset of 1 gives 3; with the bone's scale left in, the offset
  // would count double and give 4.
  EXPECT_EQ(row(d.matrix.data(), 3), (std::vector<float>{11, 3, 3, 1}));

  drawer.result = false;
  EXPECT_FALSE(draw(*visual, translation(10, 0, 0), &boxes, &list)) << "a unit not drawn fails the draw";
}

TEST_F(MeshVisuals, DecalsLieOnTheBoxesAndPlacementCodesMoveThem) {
  auto visual = boxVisual({{1, 0, 2, 3, 2, 6}, {0, 0, 0, 1, 1, 1}});
  const Matrix world = scaling(2);
  // Returns true before loading anything, so visuals without decals cost no load in this pass.
  EXPECT_TRUE(visual->drawVisualDecals(world.data(), -198, nullptr)) << "no decals: nothing to do";
  EXPECT_TRUE(renderer->quads.empty());
  EXPECT_TRUE(probe->loads.empty()) << "and nothing loaded";

  render::Decal floor, back;
  floor.type = 1;
  floor.texture = 901;
  // The offset shifts the quad's corners, not its matrix, so it appears in the corner values
  // further down and not in the placement moves.
  floor.offset[0] = 0.5f;
  back.type = 3;
  back.texture = 903;
  core::appendToArray(visual->decals, floor);
  core::appendToArray(visual->decals, back);
  // The overall box is (0, 0, 0) to (3, 2, 6) with centre (1.5, 1, 3).
  const struct {
    int32_t code;
    std::vector<float> move;  // of the decal frame before the world's scaling
  } cases[] = {
      {-200, {0, 0, 0}},       {-199, {1.5f, 0, 3}},    {-198, {1.5f, 1, 3}}, {-197, {1.5f, 1, 0}},
      {-196, {1.5f, 1.1f, 3}}, {-195, {1.5f, 0.7f, 3}}, {-194, {0, 0, 0}},    {-100, {0, 0, 0}},
      {-201, {0, 0, 0}},       {-99, {0, 0, 0}},        {0, {2, 1, 4}},       {1, {0.5f, 0.5f, 0.5f}},
      {2, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    renderer->quads.clear();
    ASSERT_TRUE(visual->drawVisualDecals(world.data(), c.code, nullptr));
    ASSERT_EQ(renderer->quads.size(), 2u);
    // The placement acts before the world matrix, so its move is doubled by the scale: -199 ends
    // at (3, 0, 6).
    const std::vector<float> want = {c.move[0] * 2, c.move[1] * 2, c.move[2] * 2, 1};
    const std::vector<float> got = row(renderer->quads[0].world.data(), 3);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << i;
    EXPECT_EQ(row(renderer->quads[0].world.data(), 0), (std::vector<float>{2, 0, 0, 0})) << "P x world";
  }
  EXPECT_EQ(probe->loads.size(), 1u) << "the model-space boxes are collected once";

  // These are the quads of the last code tried. Their corners are in the decal frame, without the
  // world's scale, because the matrix is handed over beside them.
  const DecalRenderer::Quad& f = renderer->quads[0];
  EXPECT_EQ(f.texture, 901);
  EXPECT_EQ(f.normal, (std::vector<float>{0, 1, 0}));
  // The overall box is widened by 0.1 on each side and shifted by the decal's offset: x from 0 to
  // 3 becomes 0.4 to 3.6. The quad lies 0.001 above the box's bottom, so it does not share a plane
  // with a floor there.
  const float x0 = -0.1f + 0.5f, x1 = 3.1f + 0.5f, y = 0.001f, z0 = -0.1f, z1 = 6.1f;
  EXPECT_EQ(f.corners, (std::vector<std::vector<float>>{{x0, y, z1}, {x1, y, z1}, {x0, y, z0}, {x1, y, z0}}));
  const DecalRenderer::Quad& b = renderer->quads[1];
  EXPECT_EQ(b.texture, 903);
  EXPECT_EQ(b.normal, (std::vector<float>{-1, 0, 0}));
  // This quad stands on the box's largest x, 3, facing back along x. It is widened by 0.1 in y and
  // z but not moved off that plane.
  const float y0 = -0.1f, y1 = 2.1f;
  EXPECT_EQ(b.corners, (std::vector<std::vector<float>>{{3, y1, 6.1f}, {3, y1, -0.1f}, {3, y0, 6.1f}, {3, y0, -0.1f}}));

  // A ceiling decal, and a type that draws nothing.
  visual->decals.count = 0;
  render::Decal ceiling, other;
  ceiling.type = 2;
  ceiling.offset[1] = 0.25f;
  other.type = 4;
  core::appendToArray(visual->decals, ceiling);
  core::appendToArray(visual->decals, other);
  renderer->quads.clear();
  ASSERT_TRUE(visual->drawVisualDecals(world.data(), -200, nullptr));
  // Two decals are in the list, but type 4 yields no quad and does not make the pass fail.
  ASSERT_EQ(renderer->quads.size(), 1u);
  const DecalRenderer::Quad& c = renderer->quads[0];
  EXPECT_EQ(c.normal, (std::vector<float>{0, -1, 0}));
  // The box's top at 2 plus the offset of 0.25, then lowered by 0.001 so the quad hangs just under
  // that height.
  const float cy = 2 + 0.25f - 0.001f;
  // The x order runs from high to low, opposite to the floor's, in keeping with a quad seen from
  // below.
  EXPECT_EQ(c.corners, (std::vector<std::vector<float>>{
                           {3.1f, cy, -0.1f}, {-0.1f, cy, -0.1f}, {3.1f, cy, 6.1f}, {-0.1f, cy, 6.1f}}));
}

// The decal pass hands attached units the placement as well as the bone, so a unit moves together
// with the decals of the visual that carries it.
TEST_F(MeshVisuals, UnitsAtBonesGetTheDecalPassUnderTheBone) {
  auto visual = boxVisual({{0, 0, 0, 2, 2, 2}});
  // A bone without scale, so the expected position is a plain sum of the moves.
  probe->bones = {translation(0, 3, 0)};
  drawer.units = {7};
  render::Decal floor;
  floor.type = 1;
  core::appendToArray(visual->decals, floor);
  render::VisualAttachment item;
  item.unitId = 7;
  item.boneIndex = 0;
  item.value = 3;
  render::AttachmentList list{1, &item};
  ASSERT_TRUE(visual->drawVisualDecals(translation(10, 0, 0).data(), -198, &list));
  ASSERT_EQ(drawer.draws.size(), 1u);
  EXPECT_TRUE(drawer.draws[0].decals);
  EXPECT_EQ(drawer.draws[0].value, 3);
  // Bone x P x world: up 3, to the centre (1, 1, 1), then 10 along x.
  EXPECT_EQ(row(drawer.draws[0].matrix.data(), 3), (std::vector<float>{11, 4, 1, 1}));
  drawer.result = false;
  // The visual's own floor decal can still be drawn, yet one failed unit makes the whole pass
  // return false.
  EXPECT_FALSE(visual->drawVisualDecals(translation(10, 0, 0).data(), -198, &list));
}

}  // namespace
