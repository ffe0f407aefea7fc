// A unit's draw: the matrix of each draw mode, the markers, the shadow, the
// light it adds to a room's set, the light block by lighting model, and the
// player's body textures, grips and attachment records. Draws are seen
// through a renderer and a visual that keep what they were given.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/config_ids.h"
#include "core/config_table.h"
#include "database/dbase.h"
#include "platform/system/utf8.h"
#include "render/d3d9_renderer.h"
#include "render/light_set.h"
#include "render/texture_manager.h"
#include "render/texture_record.h"
#include "render/visual_attachments.h"
#include "tests/units/fake_visual.h"
#include "tests/units/physics_world.h"
#include "units/player_unit.h"
#include "units/unit_drawing.h"
#include "units/unit_kinds.h"

namespace {

using units::Unit;
using units_testing::FakeVisual;
using units_testing::PhysicsWorld;
namespace d3dx = platform::d3dx;

// Tests how a unit's state turns into draws, lights, textures and attachment records, with
// recorders standing where the real renderer and visual would be. The fixture puts one recorder
// behind the global renderer pointer and a services object behind the unit code, so a test fills
// in a unit's fields, calls a method and then reads what was kept. Units live in the shared unit
// table under fixed ids, which is why the loops that make unit 1 again clear the table after each
// pass. The open front end screen is a plain field of the services object, so a test can flip it
// between two calls.
struct DrawServices : units_testing::PhysicsServices {
  bool frontEnd = false;
  float delta = 0.05f;
  bool frontEndScreenOpen() const override { return frontEnd; }
  float frameDelta() const override { return delta; }
};

// One recorded billboard. The three slots of size are the height, the half width and the alpha, in
// the order in which the renderer receives them, so size[0] is the height.
struct Billboard {
  float position[3];
  float size[3];
  uint32_t rgb;
};
struct ShadowQuad {
  float centre[3];
  float halfX, halfZ;
  d3dx::Matrix matrix;
};

// Overrides the drawing entry points that units reach through the global renderer pointer.
// Arguments are copied into plain records, because the pointers passed in need not outlive the
// call.
class RecordingRenderer : public render::D3D9Renderer {
 public:
  // The texture handle is dropped, which lets tests use made-up handles such as 77. True reports
  // the billboard as drawn.
  bool drawBillboard(render::TextureHandle, const float* p, float height, float halfWidth, float alpha,
                     uint32_t rgb) override {
    billboards.push_back({{p[0], p[1], p[2]}, {height, halfWidth, alpha}, rgb});
    return true;
  }
  void drawShadowQuad(const float* m, const float* c, float hx, float hz, render::TextureHandle) override {
    ShadowQuad q{{c[0], c[1], c[2]}, hx, hz, *d3dx::asMatrix(m)};
    shadows.push_back(q);
  }
  // The begin and end calls do nothing, so a shadow draw leaves only its quad behind.
  void beginShadowDraw() override {}
  void endShadowDraw() override {}
  void setPlayerBodyTexture(int32_t part, const char16_t* name) override {
    // Part and name are joined in one UTF-8 string, such as "8 player-handsbone.tex", so a test
    // can compare a whole painting sequence with plain literals.
    bodies.push_back(std::to_string(part) + " " + platform::utf16ToUtf8(name));
  }
  std::vector<Billboard> billboards;
  std::vector<ShadowQuad> shadows;
  std::vector<std::string> bodies;
};

// Keeps the matrix of each draw; bones by number answer number + 100.
class DrawnVisual : public FakeVisual {
 public:
  bool drawVisual(const float* m, render::ExtentBoxList*, render::BoneBoxList*, const float*, const float*, int32_t,
                  render::AttachmentList* list, render::TextureHandle, int32_t, int32_t, bool) override {
    // The matrix is copied by value at the time of the call, so later changes to the unit don't
    // alter the record.
    drawn.push_back(*d3dx::asMatrix(m));
    // A draw without a list sets the count to 0 but leaves attachedUnits as it was, so the count
    // is the value to check first.
    attachedCount = list ? list->count : 0u;
    if (list) attachedUnits.assign(list->items, list->items + list->count);
    return true;
  }
  // The offset makes a looked-up bone differ from the number asked for: 7 becomes 107, while a
  // point that was passed through unchanged would still read 7.
  int32_t findVisualBoneById(int32_t number, int32_t) override { return number + 100; }
  std::vector<d3dx::Matrix> drawn;
  uint32_t attachedCount = 0;
  std::vector<render::VisualAttachment> attachedUnits;
};

d3dx::Matrix translation(float x, float y, float z) {
  d3dx::Matrix m;
  d3dx::matrixTranslation(&m, x, y, z);
  return m;
}

// D3DX matrices act on row vectors, so the translation sits in the fourth row, not in the fourth
// column.
core::Vector3 moved(const d3dx::Matrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }

// The comparison allows 1e-5 on each axis, since the expected points are decimal fractions that
// pass through float matrix products.
void expectPoint(const core::Vector3& got, const core::Vector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
}

// Holds the recorders for one test. Both are reached through global pointers while the test runs,
// so set-up and tear-down have to stay in step.
class UnitDrawing : public PhysicsWorld {
 protected:
  void SetUp() override {
    PhysicsWorld::SetUp();
    // This comes after the base set-up, so draw_ is the services object in place when the test
    // body starts.
    units::setUnitServices(&draw_);
    renderer_ = std::make_unique<RecordingRenderer>();
    render::gRenderer = renderer_.get();
  }
  void TearDown() override {
    // The global pointer is cleared before the renderer is destroyed, so it never points at a
    // freed object.
    render::gRenderer = nullptr;
    renderer_.reset();
    // The configuration is global and outlives the fixture. The lighting model test ends with
    // model 5, which would otherwise carry over into the next test.
    core::gConfig().setConfigInt(cfg::kLightingModel, 0);
    PhysicsWorld::TearDown();
  }
  // Creates a real player unit and stores it in the table under its id, so that lookups by id find
  // it. The returned reference is good for as long as the table keeps the unit.
  units::PlayerUnit& makePlayer(int32_t id) {
    auto* unit = new units::PlayerUnit(id, kPlayerKind, 300 + kPlayerKind);
    units::gUnitTable().storeUnit(static_cast<uint32_t>(id), unit);
    return *unit;
  }
  // An item of the base kind and unit type in the holder's container.
  Unit& give(Unit& holder, uint32_t container, int32_t id, int32_t kind, int32_t type = -1) {
    Unit& item = make(id, kind);
    // A type of -1 leaves the type that make() chose.
    if (type != -1) item.spawn.unitTypeId = type;
    item.spawn.holderId = holder.unitId;
    core::IdArray& c = holder.containers[container];
    // Resetting the count first makes the new item the only one in the container. An item given
    // earlier leaves the container but stays in the unit table, so tests can swap equipment by
    // calling this twice.
    c.count = 0;
    core::appendToArray(c, id);
    return item;
  }
  DrawServices draw_;
  std::unique_ptr<RecordingRenderer> renderer_;
};

// Each mode's matrix, with the world at (1, 2, 3), the caller's matrix a
// move by (10, 0, 0) and a main box whose centre is (0, 1.2, 0.2) and whose
// bottom is 0.2.
TEST_F(UnitDrawing, TheDrawMatrixOfEachModePlacesTheUnit) {
  struct Case {
    int32_t mode;
    core::Vector3 at;
  };
  // Mode -1 ignores the caller's matrix, and -2 joins both moves: 1 + 10 = 11. Mode -198 adds the
  // box centre, and -197 does the same without its z. Mode -196 goes below the bottom: -0.2 - 0.12
  // = -0.32. Mode 0 takes local box 0, whose centre is (2, 2, 2), so x is 12. Mode 1 has no box to
  // use and gives the caller's matrix alone, as -150 does.
  const Case cases[] = {
      {-1, {1.0f, 2.0f, 3.0f}},     {-2, {11.0f, 2.0f, 3.0f}},    {-198, {10.0f, 1.2f, 0.2f}},
      {-199, {10.0f, 0.15f, 0.2f}}, {-197, {10.0f, 1.2f, 0.0f}},  {-196, {10.0f, -0.32f, 0.2f}},
      {-195, {10.0f, 0.9f, 0.2f}},  {-194, {10.0f, -0.6f, 0.2f}}, {-150, {10.0f, 0.0f, 0.0f}},
      {0, {12.0f, 2.0f, 2.0f}},     {1, {10.0f, 0.0f, 0.0f}},
  };
  Unit& u = make(1, kItemKind);
  u.worldMatrix = translation(1.0f, 2.0f, 3.0f);
  u.bounds.mainLocalBox = {{-0.5f, 0.2f, -0.3f}, {0.5f, 2.2f, 0.7f}};
  core::appendToPtrArray(u.bounds.localBoxes, new core::BoundingBox{{1, 1, 1}, {3, 3, 3}});
  const d3dx::Matrix m = translation(10.0f, 0.0f, 0.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // A value that no mode yields is put in before each case, so it shows whether the call wrote
    // the attachment matrix.
    u.attachmentMatrix = translation(-7, -7, -7);
    const d3dx::Matrix drawn = units::unitDrawMatrix(u, m.data(), c.mode);
    expectPoint(moved(drawn), c.at);
    // Every mode but the world's own keeps where it drew the unit.
    expectPoint(moved(u.attachmentMatrix), c.mode == -1 ? core::Vector3{-7, -7, -7} : c.at);
  }
}

// The returned matrix and the stored one differ here: the first carries the caller's scale, while
// the second has ones on its diagonal. The three scale factors differ, so a mixed-up axis would
// show as well.
TEST_F(UnitDrawing, ABoxModeKeepsAnUnscaledAttachmentMatrix) {
  Unit& u = make(1, kItemKind);
  core::appendToPtrArray(u.bounds.localBoxes, new core::BoundingBox{{1, 1, 1}, {3, 3, 3}});
  d3dx::Matrix scaled;
  d3dx::matrixScaling(&scaled, 2.0f, 3.0f, 4.0f);
  const d3dx::Matrix drawn = units::unitDrawMatrix(u, scaled.data(), 0);
  EXPECT_FLOAT_EQ(drawn.m[1][1], 3.0f) << "the draw keeps the caller's scale";
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(u.attachmentMatrix.m[i][i], 1.0f);
}

TEST_F(UnitDrawing, TheDeathMarkerGrowsAsHealthFallsAndGoesAboveHalf) {
  struct Case {
    float ratio;
    bool shown;
    float size[3];
  };
  // The rows fit 1.11 - ratio and 1.21 - ratio, both capped at 1, with half of the second value as
  // the third. At 0.40 this gives 0.71, 0.81 and 0.405; at 0.10 the first two would be 1.01 and
  // 1.11, so the cap holds them at 1.
  const Case cases[] = {
      {0.40f, true, {0.71f, 0.81f, 0.405f}},
      {0.21f, true, {0.90f, 1.00f, 0.5f}},
      {0.10f, true, {1.0f, 1.0f, 0.5f}},
      {0.51f, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ratio);
    float size[3] = {-1, -1, -1};
    ASSERT_EQ(units::deathMarkerSize(c.ratio, size), c.shown);
    // Without a marker the sizes mean nothing, so only the return value is checked.
    if (!c.shown) continue;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(size[i], c.size[i], 1e-5f);
  }
}

TEST_F(UnitDrawing, TheDeathMarkerDrawsInYellowAboveTheUnitOnlyBelowHalfHealth) {
  Unit& u = make(1, kMonsterKind);
  DrawnVisual visual;
  visual.attachTo(u);
  u.worldMatrix = translation(2.0f, 0.0f, 5.0f);
  // Slot 1 is the one the death marker needs. The handle is made up, as the recorder never looks
  // at it.
  u.markers.textures[1] = 77;
  u.current.healthMax = 100.0f;
  // 60 of 100 is above half health: the unit itself is drawn, but no marker is.
  u.current.health = 60.0f;
  ASSERT_TRUE(u.drawUnit(nullptr, -2));
  EXPECT_TRUE(renderer_->billboards.empty());
  EXPECT_EQ(visual.drawn.size(), 1u);
  u.current.health = 40.0f;
  u.drawUnit(nullptr, -2);
  ASSERT_EQ(renderer_->billboards.size(), 1u);
  const Billboard& b = renderer_->billboards[0];
  EXPECT_EQ(b.rgb, 0xFFFF00u);
  // The marker stands at the world matrix's position, raised by 1.1. At 40 of 100 the ratio is
  // 0.40, so its height is the 0.71 of the size table above.
  expectPoint({b.position[0], b.position[1], b.position[2]}, {2.0f, 1.1f, 5.0f});
  EXPECT_NEAR(b.size[0], 0.71f, 1e-5f);
  u.markers.textures[1] = render::kNoTexture;  // not the renderer's to release
}

TEST_F(UnitDrawing, AnInvisibleUnitOrOneWithoutVisualDrawsNothing) {
  Unit& u = make(1, kMonsterKind);
  DrawnVisual visual;
  visual.attachTo(u);
  u.flags.visible = 0;
  // Skipping the draw still returns true: an invisible unit or a missing visual does not count as
  // a failure.
  EXPECT_TRUE(u.drawUnit(nullptr, -2));
  EXPECT_TRUE(visual.drawn.empty());
  Unit& bare = make(2, kMonsterKind);
  bare.spawn.unitTypeId = 9999;  // no such type: no visual
  EXPECT_TRUE(bare.drawUnit(nullptr, -2));
}

TEST_F(UnitDrawing, TheDefaultShadowLiesUnderAUnitDrawnOnItsOwnAndAtTheHolderForAnItem) {
  Unit& u = make(1, kMonsterKind, -1, {4.0f, 0.0f, 6.0f});
  DrawnVisual visual;
  visual.attachTo(u);
  u.shadow.texture = 5;
  u.motion.radius = 0.5f;
  // The side matrix is applied on top of the unit's own position: z goes from 6 to 6 - 10 = -4.
  const d3dx::Matrix side = translation(0.0f, 0.0f, -10.0f);
  u.drawUnitShadow(side.data(), -2);
  ASSERT_EQ(renderer_->shadows.size(), 1u);
  expectPoint({renderer_->shadows[0].centre[0], renderer_->shadows[0].centre[1], renderer_->shadows[0].centre[2]},
              {4.0f, 0.0f, -4.0f});
  EXPECT_FLOAT_EQ(renderer_->shadows[0].halfX, 0.65f);

  // With a holder set, the shadow's centre comes from the attachment matrix alone. The side matrix
  // is not added again, so z stays 2 and does not become -8.
  u.spawn.holderId = 7;
  u.attachmentMatrix = translation(1.0f, 1.5f, 2.0f);
  u.drawUnitShadow(side.data(), -196);
  ASSERT_EQ(renderer_->shadows.size(), 2u);
  expectPoint({renderer_->shadows[1].centre[0], renderer_->shadows[1].centre[1], renderer_->shadows[1].centre[2]},
              {1.0f, 1.5f, 2.0f});
  u.ai.aiState = 24;  // dying and later: no shadow
  u.drawUnitShadow(side.data(), -2);
  EXPECT_EQ(renderer_->shadows.size(), 2u);
  u.shadow.texture = render::kNoTexture;
}

TEST_F(UnitDrawing, AViewOfAUnitWithoutHeightDrawsNothing) {
  Unit& u = make(1, kMonsterKind);
  DrawnVisual visual;
  visual.attachTo(u);
  const int32_t rect[4] = {0, 0, 64, 64};
  // A height of zero ends the view before the visual is reached, and the call still returns true.
  u.motion.height = 0.0f;
  EXPECT_TRUE(u.drawUnitView(false, rect, 0.5f, false, nullptr));
  EXPECT_TRUE(visual.drawn.empty());
  u.motion.height = 1.8f;
  EXPECT_TRUE(u.drawUnitView(false, rect, 0.5f, false, nullptr));
  ASSERT_EQ(visual.drawn.size(), 1u);
  // The unit is moved up by half its height, 1.8 / 2 = 0.9.
  expectPoint(moved(visual.drawn[0]), {0.0f, 0.9f, -0.75f});
}

TEST_F(UnitDrawing, ACarriedTorchLightsTheRoomOnlyWhenItAlwaysCastsLight) {
  struct Case {
    int32_t holder;
    bool always;
    bool force;
    bool lit;
  };
  // A torch without a holder (-1) casts its light. With holder 9 it needs either its own
  // alwayscastlight flag or the caller's force argument; one of the two is enough.
  const Case cases[] = {
      {-1, false, false, true}, {9, false, false, false}, {9, true, false, true}, {9, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.holder << c.always << c.force);
    Unit& torch = make(1, kItemKind);
    torch.spawn.unitTypeId = 242;
    torch.lighting.lightcaster = 1;
    torch.lighting.alwayscastlight = c.always ? 1 : 0;
    torch.lighting.lightBlocks[0] = {1.0f, 0.5f, 0.25f, 4.0f};
    torch.spawn.holderId = c.holder;
    render::LightSet lights;
    torch.addUnitLightInRoom(&lights, nullptr, c.force);
    // A light may land in the pixel list or in the vertex list, so the counts are added and the
    // test doesn't depend on which one took it.
    EXPECT_EQ(lights.pixelLights.count + lights.vertexLights.count, c.lit ? 1u : 0u);
    // Frees id 1 for the next case. The torch reference must not be used after this.
    units::gUnitTable().clearUnitTable();
  }
}

TEST_F(UnitDrawing, TorchLightFlickersByItsPhase) {
  struct Case {
    float phase, scale;
  };
  // The four points fit 0.9 + 0.1 * sin(2 * pi * phase), a wave between 0.8 and 1.0 that starts at
  // its middle value.
  for (const Case& c : {Case{0.0f, 0.9f}, Case{0.25f, 1.0f}, Case{0.5f, 0.9f}, Case{0.75f, 0.8f}}) {
    EXPECT_NEAR(units::torchFlickerScale(c.phase), c.scale, 1e-5f) << c.phase;
  }
  // A lamp keeps its colour; a torch's stays within the flicker's band.
  for (int32_t type : {242, 500}) {
    Unit& u = make(1, kItemKind);
    u.spawn.unitTypeId = type;
    u.lighting.lightcaster = 1;
    // With a strength argument of 0.5 the colour becomes 1.0 * 0.5 = 0.5 and the alpha 2.0 * 0.5 =
    // 1.0. The flicker scales only the colour, so a torch's red lies between 0.8 * 0.5 = 0.4 and
    // 0.5.
    u.lighting.lightBlocks[0] = {1.0f, 1.0f, 1.0f, 2.0f};
    render::LightSet lights;
    lights.intensity = 1.0f;
    u.addUnitLight(&lights, nullptr, {0, 0, 0}, 0.5f);
    ASSERT_EQ(lights.pixelLights.count + lights.vertexLights.count, 1u);
    // Exactly one list holds the light, as asserted just before, so the other one must not be
    // indexed.
    const render::LightRecord& r = lights.pixelLights.count ? lights.pixelLights[0] : lights.vertexLights[0];
    if (type == 500) {
      EXPECT_FLOAT_EQ(r.colour[0], 0.5f);
    } else {
      EXPECT_GE(r.colour[0], 0.4f - 1e-5f);
      EXPECT_LE(r.colour[0], 0.5f + 1e-5f);
    }
    EXPECT_FLOAT_EQ(r.colour[3], 1.0f) << "alpha is not flickered";
    units::gUnitTable().clearUnitTable();
  }
}

TEST_F(UnitDrawing, TheLightRisesByTheLightPositionAndNoneComesWhileAFrontEndScreenIsOpen) {
  Unit& u = make(1, kItemKind, -1, {1.0f, 0.0f, 1.0f});
  u.worldMatrix = translation(1.0f, 0.0f, 1.0f);
  // The diffuse flag alone makes this unit a light source; lightcaster is not set here.
  u.lighting.diffuse = 1;
  u.motion.height = 2.0f;
  // The offsets follow from the height of 2: position 0 adds nothing, 1 adds half the height, 2
  // takes half away and 3 adds the whole height.
  const std::pair<int32_t, float> rows[] = {{0, 0.0f}, {1, 1.0f}, {2, -1.0f}, {3, 2.0f}};
  for (auto [position, y] : rows) {
    u.lighting.lightPosition = position;
    render::LightSet lights;
    u.addUnitLight(&lights, nullptr, {0, 0, 0}, 1.0f);
    ASSERT_EQ(lights.pixelLights.count + lights.vertexLights.count, 1u);
    const render::LightRecord& r = lights.pixelLights.count ? lights.pixelLights[0] : lights.vertexLights[0];
    EXPECT_FLOAT_EQ(r.position[1], y) << position;
  }
  draw_.frontEnd = true;
  render::LightSet lights;
  u.addUnitLight(&lights, nullptr, {0, 0, 0}, 1.0f);
  EXPECT_EQ(lights.pixelLights.count + lights.vertexLights.count, 0u);
  // The diffuse flag is still set, so this shows that ambient overrides it. The screen is closed
  // again on the next line, so it can't be the cause of the empty set.
  u.lighting.ambient = 1;
  draw_.frontEnd = false;
  u.addUnitLight(&lights, nullptr, {0, 0, 0}, 1.0f);
  EXPECT_EQ(lights.pixelLights.count + lights.vertexLights.count, 0u) << "an ambient caster adds nothing";
}

TEST_F(UnitDrawing, TheLightBlockFollowsTheLightingModel) {
  Unit& u = make(1, kItemKind);
  // One block is pure red and the other pure green, so the green channel alone tells which block
  // was returned.
  u.lighting.lightBlocks[0] = {1.0f, 0.0f, 0.0f, 1.0f};
  u.lighting.lightBlocks[1] = {0.0f, 1.0f, 0.0f, 1.0f};
  for (auto [model, second] : {std::pair{0, false}, {1, true}, {2, true}, {5, false}}) {
    core::gConfig().setConfigInt(cfg::kLightingModel, model);
    EXPECT_FLOAT_EQ(u.unitLightBlock().g, second ? 1.0f : 0.0f) << model;
  }
}

// The checks build on one another: the marker texture counts only once health drops from 9 of 10
// to 4 of 10, while the shadow texture counts at once. Clearing the visible flag then turns both
// answers off although the textures are still set.
TEST_F(UnitDrawing, BlendedAndShadowedUnitsAreThoseWithMarkersOrShadowTextures) {
  Unit& u = make(1, kMonsterKind);
  EXPECT_FALSE(u.isUnitBlended());
  EXPECT_FALSE(u.unitHasShadow());
  u.markers.textures[1] = 3;
  u.current.healthMax = 10.0f;
  u.current.health = 9.0f;
  EXPECT_FALSE(u.isUnitBlended()) << "the death marker only below half health";
  u.current.health = 4.0f;
  EXPECT_TRUE(u.isUnitBlended());
  u.shadow.texture = 4;
  EXPECT_TRUE(u.unitHasShadow());
  u.flags.visible = 0;
  EXPECT_FALSE(u.isUnitBlended());
  EXPECT_FALSE(u.unitHasShadow());
  // Both handles are invented, so they are taken back before the unit is cleaned up.
  u.markers.textures[1] = render::kNoTexture;
  u.shadow.texture = render::kNoTexture;
}

TEST_F(UnitDrawing, WearFlagsPickTheTypesWearTexture) {
  // Stores a type record at the index equal to its id. A record that isn't full has only the worn
  // texture, which leaves the other wear states to their fallbacks.
  auto addType = [](int32_t id, bool full) {
    auto* type = new database::UnitTypeRecord;
    type->id = id;
    type->worntexture.assign(u"worn.tex");
    if (full) {
      type->ancienttexture.assign(u"ancient.tex");
      type->danktexture.assign(u"dank.tex");
      type->oldtexture.assign(u"old.tex");
      type->newtexture.assign(u"new.tex");
      type->treasuretexture.assign(u"treasure.tex");
    }
    core::setPtrArrayAt(database::gDatabase().unitTypes, static_cast<uint32_t>(id), type);
  };
  addType(400, true);
  addType(401, false);
  struct Case {
    int32_t type;
    uint32_t flags;
    const char* texture;  // "" none, "keep" unchanged
    uint32_t stored;
  };
  // Flags 1 and 32 both give no texture and are stored as 1. Type 401 shows the fallbacks: without
  // an ancient or old texture it takes the worn one but keeps the flag asked for, while without a
  // new texture it gets none and the flag becomes 1. The unknown flag 256 changes nothing, so a
  // fresh unit keeps its empty state.
  const Case cases[] = {
      {400, 1, "", 1},
      {400, 32, "", 1},
      {400, 2, "ancient.tex", 2},
      {400, 64, "new.tex", 64},
      {400, 128, "treasure.tex", 128},
      {400, 4, "dank.tex", 4},
      {400, 8, "old.tex", 8},
      {400, 16, "worn.tex", 16},
      {400, 256, "keep", 0},
      {401, 2, "worn.tex", 2},
      {401, 64, "", 1},
      {401, 8, "worn.tex", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.flags);
    Unit& u = make(1, kItemKind);
    u.spawn.unitTypeId = c.type;
    u.setUnitWear(c.flags);
    const render::TextureRecord* record = render::textureAt(u.item.wearTexture);
    // Compared as a std::string, because == on two char pointers would compare addresses.
    if (std::string(c.texture) == "keep") {
      EXPECT_EQ(u.item.wearTexture, render::kNoTexture);
      EXPECT_EQ(u.item.wearFlags, 0u);
    } else if (!*c.texture) {
      EXPECT_EQ(record, nullptr);
      EXPECT_EQ(u.item.wearFlags, c.stored);
    } else {
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(platform::utf16ToUtf8(record->name), c.texture);
      EXPECT_EQ(u.item.wearFlags, c.stored);
    }
    units::gUnitTable().clearUnitTable();
  }
  // The database is global, so the two test types are removed before another test can see them.
  database::gDatabase().freeDatabase();
}

TEST_F(UnitDrawing, ThePlayersBodyTexturesFollowTheWornItem) {
  Unit& item = make(9, kItemKind);
  struct Case {
    int32_t part;
    int32_t spell;  // -2: no item
    int32_t type;
    const char* texture;
  };
  // A known spell in affix slot 4 decides the material: 182 gives bone and 184 leather. With -1
  // the head is leather, but the chest goes by unit type: 8 is cloth, 10 leather, 12 bronze and 20
  // none. Parts 5 and 0 come out as the bare chest.
  const Case cases[] = {
      {1, -2, 0, "player-headnone.tex"},      {1, -1, 0, "player-headleather.tex"},
      {1, 182, 0, "player-headbone.tex"},     {8, 183, 0, "player-handscloth.tex"},
      {8, 184, 0, "player-handsleather.tex"}, {7, 187, 0, "player-feetbronze.tex"},
      {11, 189, 0, "player-legsbronze.tex"},  {2, -2, 0, "player-chestnone.tex"},
      {2, 184, 0, "player-chestleather.tex"}, {2, 190, 0, "player-chestcloth.tex"},
      {2, -1, 8, "player-chestcloth.tex"},    {2, -1, 10, "player-chestleather.tex"},
      {2, -1, 12, "player-chestbronze.tex"},  {2, -1, 20, "player-chestnone.tex"},
      {5, -1, 0, "player-chestnone.tex"},     {0, -2, 0, "player-chestnone.tex"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.part << " " << c.spell << " " << c.type);
    item.spawn.affixIds[4] = c.spell;
    item.spawn.unitTypeId = c.type;
    // The item is shared by all the cases, and a spell of -2 passes null in its place, as when
    // nothing is worn.
    EXPECT_EQ(platform::utf16ToUtf8(units::playerBodyTexture(c.part, c.spell == -2 ? nullptr : &item)), c.texture);
  }
}

TEST_F(UnitDrawing, GripsHangAStaffLowerForType98AndQuiversInvisibly) {
  struct Case {
    int32_t kind, type;
    bool back;
    core::Vector3 at;
    int32_t point;
  };
  // In the hand, type 98 hangs at -1.0 where type 50 hangs at -0.5. For kind 3 the offset is zero
  // both ways, and only the attach point changes, from -196 in the hand to -199 on the back.
  const Case cases[] = {
      {1, 50, false, {0.1f, -0.5f, -0.02f}, -199}, {1, 98, false, {0.1f, -1.0f, -0.02f}, -199},
      {1, 98, true, {-1.0f, -0.2f, -0.1f}, -199},  {0, 50, false, {0.05f, -0.2f, 0.1f}, -196},
      {3, 50, false, {0.0f, 0.0f, 0.0f}, -196},    {3, 50, true, {0.0f, 0.0f, 0.0f}, -199},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.type << " " << c.back);
    int32_t point = 0;
    const core::Matrix m = units::weaponGrip(c.kind, c.type, c.back, &point);
    expectPoint({m.m[3][0], m.m[3][1], m.m[3][2]}, c.at);
    EXPECT_EQ(point, c.point);
  }
  // The long staff on the back rolls by -1.2566371 about z: x turns toward -y.
  const core::Matrix roll = units::weaponGrip(1, 98, true, nullptr);
  EXPECT_NEAR(roll.m[0][0], std::cos(1.2566371f), 1e-5f);
  EXPECT_NEAR(roll.m[0][1], -std::sin(1.2566371f), 1e-5f);

  units::PlayerUnit& player = makePlayer(1);
  give(player, 5, 2, 13);  // a quiver of arrows
  player.offHandChanged();
  ASSERT_EQ(player.attachments.count, 1u);
  // The quiver still gets a record under the off-hand control. It is only marked as not visible.
  EXPECT_EQ(player.attachments.items[0]->controlId, units::kOffHandControl);
  EXPECT_EQ(player.attachments.items[0]->visible, 0);
}

TEST_F(UnitDrawing, AttachmentRecordsAreReplacedInPlaceAndRemovedInOrder) {
  units::PlayerUnit& player = makePlayer(1);
  DrawnVisual sword;
  const core::Matrix none{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  Unit& a = give(player, 6, 2, 0);
  sword.attachTo(a);
  // The weapon's record is placed between two others, 203 and 205, so that replacing it in place
  // and closing the gap after its removal can both be seen in the order.
  player.attachEquipment(203, 3, 1, 30, -199, true, none);
  player.weaponChanged();
  player.attachEquipment(205, 4, 1, 14, 7, true, none);
  ASSERT_EQ(player.attachments.count, 3u);
  EXPECT_EQ(player.attachments.items[1]->unitId, 2);
  EXPECT_EQ(player.attachments.items[1]->attachedPoint, -196) << "a placement mode is kept as it is";
  EXPECT_EQ(player.attachments.items[2]->attachedPoint, -1) << "no visual for unit 4: the point is not resolved";

  // A second weapon reuses the record.
  Unit& b = give(player, 6, 5, 12);
  sword.attachTo(b);
  player.weaponChanged();
  ASSERT_EQ(player.attachments.count, 3u);
  EXPECT_EQ(player.attachments.items[1]->unitId, 5);
  // Control 204 is the weapon's own, so this updates the middle record instead of adding one.
  // Point 7 is then resolved through unit 5's visual to 7 + 100 = 107.
  player.attachEquipment(204, 5, 1, 20, 7, true, none);
  EXPECT_EQ(player.attachments.items[1]->attachedPoint, 107) << "a bone number is looked up in the item's visual";

  // Emptying the weapon container removes its record; the rest keep their order.
  player.containers[6].count = 0;
  player.weaponChanged();
  ASSERT_EQ(player.attachments.count, 2u);
  EXPECT_EQ(player.attachments.items[0]->controlId, 203);
  EXPECT_EQ(player.attachments.items[1]->controlId, 205);
  player.attachments.items[0]->unitId = -1;  // the test's own ids: not the table's to release
  player.attachments.items[1]->unitId = -1;
  // Both items share the local visual, which ends with the test body, before TearDown runs. The
  // units are still in the table then, so they let go of it here.
  a.animation.visual = nullptr;
  b.animation.visual = nullptr;
}

TEST_F(UnitDrawing, TheModelHookWaitsForTheVisualThenPaintsAndFindsAttachPoints) {
  units::PlayerUnit& player = makePlayer(1);
  DrawnVisual visual;
  visual.attachTo(player);
  // While the visual isn't loaded, the refresh leaves the attach points at -1 and paints nothing.
  // Calling it again after loading does the whole job.
  player.animation.visualLoaded = 0;
  player.refreshWholeModel();
  EXPECT_EQ(player.attachPointBones[0], -1);
  EXPECT_TRUE(renderer_->bodies.empty());
  player.animation.visualLoaded = 1;
  Unit& gloves = give(player, 8, 2, 20);
  gloves.spawn.affixIds[4] = 182;
  player.refreshWholeModel();
  // The recorder adds 100 to the number asked for, so attach point 0 asks for bone 20 and attach
  // point 8 for bone 34.
  EXPECT_EQ(player.attachPointBones[0], 120);
  EXPECT_EQ(player.attachPointBones[8], 134);
  const std::vector<std::string> painted = {"8 player-handsbone.tex", "7 player-feetnone.tex", "2 player-chestnone.tex",
                                            "1 player-headnone.tex"};
  // The whole list is compared, so the painting order of 8, 7, 2, 1 and the absence of further
  // parts are checked too. Only the hands have an item, with spell 182 for bone; the others come
  // out as none.
  EXPECT_EQ(renderer_->bodies, painted);
  player.animation.visual = nullptr;
}

TEST_F(UnitDrawing, AttachmentsGoToTheVisualWithoutThoseWhoseUnitIsGone) {
  Unit& holder = make(1, kMonsterKind);
  DrawnVisual visual;
  visual.attachTo(holder);
  make(2, kItemKind);
  for (int32_t id : {2, 40}) {  // unit 40 is not in the table
    auto* record = new units::AttachmentRecord;
    record->unitId = id;
    record->holderBone = 5;
    record->attachedPoint = -196;
    record->visible = id == 2 ? 1 : 0;
    core::appendToPtrArray(holder.attachments, record);
  }
  holder.drawUnit(nullptr, -2);
  ASSERT_EQ(visual.attachedCount, 1u);
  EXPECT_EQ(visual.attachedUnits[0].unitId, 2);
  EXPECT_EQ(visual.attachedUnits[0].boneIndex, 5);
  EXPECT_EQ(visual.attachedUnits[0].value, -196) << "the attached point is the item's draw mode";
  // No unit 40 exists, so the id is cleared before the holder is cleaned up. Unit 2 is in the
  // table, and its record stays as it is.
  holder.attachments.items[1]->unitId = -1;
}

TEST_F(UnitDrawing, TheTablesDrawerDrawsAnAttachedItemAtItsPoint) {
  units::gUnitTable();  // its first use installs the drawer
  render::AttachedUnitDrawer* drawer = render::attachedUnitDrawer();
  ASSERT_NE(drawer, nullptr);
  Unit& sword = make(3, kItemKind);
  DrawnVisual visual;
  visual.attachTo(sword);
  // The box is centred on zero in x and z, so the grip moves the item only in y: 2 - 0.5 - 0.12 =
  // 1.38.
  sword.bounds.mainLocalBox = {{-0.1f, 0.5f, -0.1f}, {0.1f, 1.5f, 0.1f}};
  EXPECT_TRUE(drawer->unitExists(3));
  EXPECT_FALSE(drawer->unitExists(41));
  const d3dx::Matrix hand = translation(1.0f, 2.0f, 3.0f);
  EXPECT_TRUE(drawer->drawAttachedUnit(3, hand.data(), -196));
  ASSERT_EQ(visual.drawn.size(), 1u);
  expectPoint(moved(visual.drawn[0]), {1.0f, 2.0f - 0.5f - 0.12f, 3.0f});  // the grip below the box's bottom
  // An id that isn't in the table returns false, unlike a unit that exists but has nothing to
  // draw.
  EXPECT_FALSE(drawer->drawAttachedUnit(41, hand.data(), -196));
  sword.animation.visual = nullptr;
}

TEST_F(UnitDrawing, ThePlayerIsNotDrawnWhileAFrontEndScreenIsOpen) {
  units::PlayerUnit& player = makePlayer(1);
  DrawnVisual visual;
  visual.attachTo(player);
  draw_.frontEnd = true;
  // The draw is skipped but still returns true. The same call draws once the screen is closed,
  // which shows that the visual was ready all along.
  EXPECT_TRUE(player.drawUnit(nullptr, -2));
  EXPECT_TRUE(visual.drawn.empty());
  draw_.frontEnd = false;
  player.drawUnit(nullptr, -2);
  EXPECT_EQ(visual.drawn.size(), 1u);
  player.animation.visual = nullptr;
}

}  // namespace
