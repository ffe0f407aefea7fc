/*
 * Checks the records behind a room plan: what they hold when new, how they are reset and copied,
 * how their lists grow, and how a trim releases its texture and is drawn. The opening filled by
 * usedOpening() goes through the reset, copy and append tests, so a field that is lost or left
 * behind shows up as a difference. The list tests fill the storage and then push one record past
 * it. The draw test builds a renderer over a recording device, writes two vertex batches into one
 * room slot and reads back which vertices were drawn. The tests share no fixture; each builds its
 * own records.
 */
#include "world/plan/room_plan.h"
#include "tests/support/recording_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/recording_d3d9.h"
#include "render/d3d9_renderer.h"
#include "render/texture_manager.h"
#include "render/vertex_formats.h"

namespace {

using world::RoomPlan;
using world::WallOpening;
using world::WallSegment;

// Floats are compared exactly, which works even for 0.33f because the default and the expected
// literal round to the same value. In ids, sizes and mesh ranges -1 stands for unset.
TEST(RoomPlanRecords, AFreshPlanHoldsTheDefaultsNothingHasSet) {
  const auto plan = std::make_unique<RoomPlan>();
  EXPECT_EQ(plan->wallThickness, 0.5f);
  EXPECT_EQ(plan->archWidth, 1.0f);
  EXPECT_EQ(plan->archHeight, 1.9f);
  EXPECT_EQ(plan->archDepth, 0.25f);
  EXPECT_EQ(plan->archBaseHeight, 0.0f);
  EXPECT_EQ(plan->ceilingStyle, 0x100000u) << "flat";
  EXPECT_EQ(plan->floorStyle, 2u) << "tiled";
  EXPECT_EQ(plan->storeys, 1);
  EXPECT_EQ(plan->channelWidthPercent, 0.33f);
  EXPECT_EQ(plan->roomId, -1);
  EXPECT_EQ(plan->playerStart[0], -1.0f) << "no start point of its own";
  EXPECT_EQ(plan->ceilingNormal.y, -1.0f);
  EXPECT_EQ(plan->stripColor[3], 1.0f);
  EXPECT_EQ(plan->stripColor[0], 0.0f);
  EXPECT_EQ(plan->floorHeightMap.pixels, nullptr);
  EXPECT_EQ(plan->entryText[0], u'\0');
  for (const world::RoomTrim& trim : plan->trims) {
    for (float size : trim.sizes) EXPECT_EQ(size, -1.0f) << "unset";
    EXPECT_EQ(trim.profile, 1u);
    EXPECT_EQ(trim.texture, -1);
    EXPECT_EQ(trim.meshRange, (world::DrawRange{-1, -1, -1, -1}));
  }
}

// An opening with a value of its own in every field the reset concerns.
WallOpening usedOpening() {
  // None of these values equals the one the reset test expects afterwards. If a value is changed
  // here, keep it different from both the plan's values and the reset defaults, or a skipped field
  // would go unnoticed.
  WallOpening o;
  o.internal = 1;
  o.direction = -3;
  o.wallIndex = 2;
  o.slotIndex = 5;
  o.slotFraction = 0.5f;
  o.storey = 1;
  o.storeyValue = 3.0f;
  o.fourthKey = 7;
  o.chance = 0.25f;
  o.openingStyle = 64;
  o.openingTopKind = 16;
  o.archWidth = 3.0f;
  o.sill = 0.75f;
  o.doorId = 12;
  o.used = 1;
  o.isEntry = 1;
  o.loopPartnerId = 4;
  o.companionCount = 2;
  o.panelModel = 9;
  o.colour[0] = 0.5f;
  o.faceRows = 4;
  o.openBack = 1;
  o.closedEdges = 5;
  o.trims[world::kOpeningArchThreshold].sizes[0] = 0.3f;
  o.trims[world::kOpeningArchThreshold].texture = 17;
  return o;
}

TEST(RoomPlanRecords, AResetOpeningTakesThePlansArchAndStylesAndNothingElse) {
  const auto plan = std::make_unique<RoomPlan>();
  // The plan's fields land in opening fields with other names: wallStyle goes to openingTopKind
  // and archBaseHeight to sill, while openingStyle and the other arch sizes keep their names.
  plan->openingStyle = 0x10000002u;
  plan->wallStyle = 32;
  plan->archWidth = 1.5f;
  plan->archHeight = 2.5f;
  plan->archDepth = 0.4f;
  plan->archBaseHeight = 0.2f;

  WallOpening o = usedOpening();
  world::resetWallOpeningFromPlan(o, *plan);
  EXPECT_EQ(o.openingStyle, 0x10000002);
  EXPECT_EQ(o.openingTopKind, 32);
  EXPECT_EQ(o.archWidth, 1.5f);
  EXPECT_EQ(o.archHeight, 2.5f);
  EXPECT_EQ(o.archDepth, 0.4f);
  EXPECT_EQ(o.sill, 0.2f);

  EXPECT_EQ(o.direction, -8);
  EXPECT_EQ(o.wallIndex, -1);
  EXPECT_EQ(o.slotIndex, -1);
  EXPECT_EQ(o.storey, -1);
  EXPECT_EQ(o.fourthKey, -1);
  EXPECT_EQ(o.slotFraction, -1.0f);
  EXPECT_EQ(o.storeyValue, -1.0f);
  EXPECT_EQ(o.chance, 1.0f);
  EXPECT_EQ(o.doorId, -1);
  // One sum stands for four flags. usedOpening() set each of them to 1, so a single flag left
  // standing makes the total 1 or more.
  EXPECT_EQ(o.internal + o.used + o.isEntry + o.openBack, 0);
  EXPECT_EQ(o.loopPartnerId, -1);
  EXPECT_EQ(o.companionCount, 0);
  EXPECT_EQ(o.panelModel, -1);
  EXPECT_EQ(o.colour[0], 1.0f);
  EXPECT_EQ(o.faceRows, 1u);
  EXPECT_EQ(o.closedEdges, 0u);
  // Comparing the whole description covers both the size 0.3 and the texture 17 that were put into
  // this trim.
  EXPECT_EQ(o.trims[world::kOpeningArchThreshold], world::TrimDescription{});

  // Initialising takes no plan, so the arch width of 1.5 and the style just copied from the plan
  // must give way to fixed defaults.
  world::initWallOpening(o);
  EXPECT_EQ(o.archWidth, 0.0f) << "a new opening has no arch size";
  EXPECT_EQ(o.openingStyle, 1);
}

bool sameVector(const core::Vector3& a, const core::Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Compares a segment member by member and exactly, since a copy does no arithmetic that could
// round. A field added to WallSegment has to be added here too, or the copy test will not notice
// when it is dropped.
bool sameSegment(const WallSegment& a, const WallSegment& b) {
  return a.index == b.index && a.panelCount == b.panelCount && a.panelWidth == b.panelWidth &&
         a.panelHeight == b.panelHeight && a.height == b.height && a.thickness == b.thickness &&
         sameVector(a.start, b.start) && sameVector(a.end, b.end) && sameVector(a.inwardNormal, b.inwardNormal) &&
         sameVector(a.edge, b.edge) && sameVector(a.direction, b.direction) &&
         sameVector(a.outwardNormal, b.outwardNormal) && std::equal(a.plane, a.plane + 4, b.plane);
}

TEST(RoomPlanRecords, BothOpeningCopiesAndTheSegmentCopyCarryEveryField) {
  using CopyOpening = void (*)(WallOpening&, const WallOpening&);
  // Both copy functions have the same signature, so one loop holds them to the same contract: all
  // fields equal afterwards, and source and target may be the same object.
  for (CopyOpening copy : {world::copyWallOpening, world::copyWallOpeningChecked}) {
    const WallOpening source = usedOpening();
    WallOpening target;
    copy(target, source);
    EXPECT_EQ(target, source);
    copy(target, target);
    EXPECT_EQ(target, source) << "a copy onto itself changes nothing";
  }

  WallSegment source;
  source.index = 3;
  source.panelCount = 4;
  source.panelWidth = 2.5f;
  source.height = 4.0f;
  // The vectors agree with one another: the edge is end minus start, (0, 0, 10), the direction is
  // that edge divided by its length of 10, and the outward normal is the inward one negated.
  source.start = {1, 0, 2};
  source.end = {1, 0, 12};
  source.inwardNormal = {1, 0, 0};
  source.edge = {0, 0, 10};
  source.direction = {0, 0, 1};
  source.outwardNormal = {-1, 0, 0};
  source.plane[3] = -1.0f;
  WallSegment target;
  world::copyWallSegment(target, source);
  EXPECT_TRUE(sameSegment(target, source));
  world::copyWallSegment(target, target);
  EXPECT_TRUE(sameSegment(target, source));
  // The target still holds index 3 and panel width 2.5 from the copy, so the -1 and 2.0 below can
  // only come from the initialisation.
  world::initWallSegment(target);
  EXPECT_EQ(target.index, -1);
  EXPECT_EQ(target.panelWidth, 2.0f);
  EXPECT_EQ(target.panelHeight, 3.0f);
  EXPECT_EQ(target.thickness, 0.5f);
}

TEST(RoomPlanRecords, AppendingPastTheCapacityKeepsTheEarlierRecords) {
  // Sixteen appends fill the first block exactly. The slot index is the one field that differs
  // between the records, so it shows whether they keep their order when the storage moves.
  world::WallOpeningList openings;  // grow step 16
  for (int i = 0; i < 16; ++i) {
    WallOpening o = usedOpening();
    o.slotIndex = i;
    world::appendWallOpening(openings, o);
  }
  // Has to hold before the next append: with room to spare the list would not grow, and the case
  // of a record read from the old storage would not arise.
  ASSERT_EQ(openings.capacity, 16u);
  // The 17th is the first record itself, read from the storage being replaced.
  world::appendWallOpening(openings, openings.items[0]);
  // The appended record was passed by reference into the list's own array. It has to be read
  // before that array is freed, otherwise the copy would come from released memory.
  ASSERT_EQ(openings.count, 17u);
  EXPECT_EQ(openings.capacity, 32u);
  for (int i = 0; i < 16; ++i) {
    WallOpening expected = usedOpening();
    expected.slotIndex = i;
    EXPECT_EQ(openings.items[i], expected) << i;
  }
  EXPECT_EQ(openings.items[16].slotIndex, 0);
  EXPECT_EQ(openings.items[16].doorId, 12);
  // Index 20 lies past the count of 17 but inside the capacity of 32. Such elements may be read
  // because growing initialises the unused ones as well.
  EXPECT_EQ(openings.items[20].direction, -8) << "spare storage holds new openings";

  // With a grow step of 3 the fourth append raises the capacity from 3 to 6, which leaves elements
  // 4 and 5 as spare storage.
  world::WallSegmentList walls(3);
  for (int i = 0; i < 4; ++i) {
    WallSegment s;
    s.index = i;
    s.start = {static_cast<float>(i), 0, 0};
    world::appendWallSegment(walls, s);
  }
  ASSERT_EQ(walls.count, 4u);
  EXPECT_EQ(walls.capacity, 6u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(walls.items[i].index, i);
    EXPECT_EQ(walls.items[i].start.x, static_cast<float>(i));
  }
  EXPECT_EQ(walls.items[5].panelWidth, 2.0f) << "spare storage holds new segments";

  world::SlotRecordList slots;
  // The three values differ from record to record; i = 6, for instance, gives {2, 6, 1}. A
  // mixed-up order or a swapped member would therefore show.
  for (int i = 0; i < 17; ++i) world::appendSlotRecord(slots, world::SlotRecord{i % 4, i, i / 4});
  ASSERT_EQ(slots.count, 17u);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(slots.items[i], (world::SlotRecord{i % 4, i, i / 4})) << i;
}

TEST(RoomPlanRecords, ReleasingATrimsTextureClearsItsHandle) {
  world::RoomTrim trim;
  trim.texture = render::acquireTexture(u"moulding.dds");
  ASSERT_NE(trim.texture, -1);
  // The handle becomes -1 on release, which is what lets the second call below do nothing instead
  // of giving the same texture back twice.
  world::releaseRoomTrimTexture(trim);
  EXPECT_EQ(trim.texture, -1);
  world::releaseRoomTrimTexture(trim);
  EXPECT_EQ(trim.texture, -1);
}

// A renderer over a recording device whose binding always succeeds (the
// texture is not what these draws are about); the room geometry is real.
struct TrimRenderer : render::D3D9Renderer {
  using D3D9Renderer::D3D9Renderer;
  // Ignores the handle and the five float arrays, so a trim whose texture is still -1 can reach
  // the draw call.
  bool bindDrawShader(render::TextureHandle, const float*, const float*, const float*, const float*,
                      const float*) override {
    return true;
  }
};

// The set-up order matters: declarations and a vertex shader first, then the scene, then the slot
// and its two committed batches. The trim is drawn only once its vertices exist.
TEST(RoomPlanRecords, ATrimIsDrawnFromItsSlotOnlyWhenItHasARange) {
  using namespace platform::d3d9;
  auto* d3d = new RecordingDirect3D();
  PresentParameters p = testing_support::windowedPresentation(64, 64);
  RecordingDevice* device = testing_support::createRecordingDevice(d3d, p);
  ASSERT_NE(device, nullptr);
  TrimRenderer renderer(d3d, device);
  ASSERT_EQ(renderer.createVertexDeclarations(), 0);
  const uint32_t code = 0x12345678;
  VertexShader9* program = nullptr;
  ASSERT_EQ(device->createVertexShader(&code, sizeof code, &program), D3D_OK);
  device->setVertexShader(program);
  device->beginScene();

  // Six vertices of kind 6 in the slot the room acquires, after three of another batch.
  constexpr uint32_t kRoom = 41, kKind = 6;
  int32_t slot = -1;
  ASSERT_NE(renderer.acquireRoomGeometrySlot(&slot, kRoom), nullptr);
  // The x coordinate identifies each vertex: the first batch holds 0, 1, 2 and the second 10 to
  // 15. Both go to the same slot and kind, so the second batch starts at vertex 3.
  for (int batch = 0; batch < 2; ++batch) {
    render::VertexBatchWriter* writer = renderer.lockGeometryBatch(kKind, slot, kRoom);
    ASSERT_NE(writer, nullptr);
    for (int i = 0; i < (batch == 0 ? 3 : 6); ++i) {
      ASSERT_TRUE(writer->appendVertex(static_cast<float>(batch * 10 + i), 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0xFFFFFFFFu,
                                       0.0f, 0.0f));
    }
    ASSERT_TRUE(renderer.commitGeometryBatch(kKind, writer, kRoom));
  }

  // Elements 0, 5, 10 and 15 are set to 1, which makes this a 4 by 4 identity matrix.
  float side[16] = {};
  for (int i = 0; i < 4; ++i) side[i * 5] = 1.0f;
  const float unit[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  world::RoomTrim trim;
  // The default range is all -1. Having nothing to draw counts as success, so the call returns
  // true and records nothing.
  EXPECT_TRUE(world::drawRoomTrim(trim, &renderer, kKind, slot, side, unit));
  EXPECT_TRUE(device->draws().empty()) << "no range, no draw";

  // Starts at vertex 3, just past the first batch, and takes the six vertices of the second, which
  // make two triangles in a triangle list.
  trim.meshRange = {3, 6, -1, 2};
  EXPECT_TRUE(world::drawRoomTrim(trim, &renderer, kKind, slot, side, unit));
  ASSERT_EQ(device->draws().size(), 1u);
  const DrawRecord& draw = device->draws()[0];
  EXPECT_EQ(draw.primitiveType, D3DPT_TRIANGLELIST);
  EXPECT_EQ(draw.primitiveCount, 2u);
  EXPECT_EQ(draw.declaration, renderer.litVertexDeclaration);
  // The size is checked first because the copy below reads a whole LitVertex out of raw recorded
  // bytes. Copying also avoids relying on the alignment of that buffer.
  ASSERT_GE(draw.vertexBytes.size(), sizeof(render::LitVertex));
  render::LitVertex first;
  std::memcpy(&first, draw.vertexBytes.data(), sizeof first);
  EXPECT_EQ(first.x, 10.0f) << "the trim's range starts at the second batch";

  // Slot 15 was never acquired here, and the next call has no renderer. Both return false, unlike
  // the empty range above, and the count stays at the one earlier draw.
  EXPECT_FALSE(world::drawRoomTrim(trim, &renderer, kKind, 15, side, unit)) << "a refused draw is passed on";
  EXPECT_FALSE(world::drawRoomTrim(trim, nullptr, kKind, slot, side, unit));
  EXPECT_EQ(device->draws().size(), 1u);
  device->endScene();
  // The test's own reference to the shader is given up while the renderer and its device are still
  // there; the shutdown comes last.
  program->release();
  renderer.shutdownRenderer();
}

}  // namespace
