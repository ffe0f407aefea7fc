// Ring buffers on the recording device: where each lock starts, which lock
// flags it asks for, how the two unlocks move the cursor, and the refusals.
#include "render/dynamic_buffers.h"

#include <gtest/gtest.h>

#include "tests/render/drawing_fixture.h"

using namespace render;
using namespace platform::d3d9;
using render_test::DrawingFixture;
using render_test::TestRenderer;

using RingBuffers = DrawingFixture;

namespace {

// The flag sets a lock is expected to ask for. A static buffer gets kSys alone. A dynamic one adds
// either DISCARD, which gives up the old content, or NOOVERWRITE, which promises to leave data
// already handed to the device alone.
constexpr uint32_t kSys = D3DLOCK_NOSYSLOCK;
constexpr uint32_t kDiscard = D3DLOCK_NOSYSLOCK | D3DLOCK_DISCARD;
constexpr uint32_t kAppend = D3DLOCK_NOSYSLOCK | D3DLOCK_NOOVERWRITE;

// One lock with its unlock. The steps of a table run in order on the same buffer, so each expected
// start follows from the cursorAfter of the row before, and a row cannot be moved or removed
// alone.
struct Step {
  uint32_t count;
  bool forceDiscard;
  uint32_t start;       // expected
  uint32_t flags;       // expected
  int32_t unlockCount;  // vertices written
  uint32_t cursorAfter;
};

}  // namespace

// Walks one dynamic buffer of 8192 vertices through appends, a forced discard and two overflows. A
// request fits while cursor + count is at most 8192; otherwise it starts again at 0 with a
// discard.
TEST_F(RingBuffers, DynamicVertexLocksAppendAndDiscardOnlyWhenTheyMust) {
  DynamicVertexBuffer b;
  ASSERT_TRUE(b.createVertexBuffer(*renderer, 8192, 36, renderer->litVertexDeclaration, device, true));
  // The edge rows in numbers: 10 + 7990 = 8000 and 8000 + 192 = 8192 still append. A lock of 8191
  // at 1 also ends at 8192, but only 7999 vertices are reported as written, so the cursor goes to
  // 1 + 7999 = 8000.
  const Step steps[] = {
      {100, false, 0, kDiscard, 100, 100},  // the first lock after creation discards though it fits
      {50, false, 100, kAppend, 50, 150},   // then appends behind the cursor
      {10, true, 0, kDiscard, 10, 10},      // a forced discard starts at the front
      {7990, false, 10, kAppend, 7990, 8000}, {192, false, 8000, kAppend, 192, 8192},  // exactly to the end still fits
      {1, false, 0, kDiscard, 1, 1},          // one more does not: the front, discarded
      {8191, false, 1, kAppend, 7999, 8000},  // fewer written than locked: the cursor follows the count
      {200, false, 0, kDiscard, 200, 200},    // 8000 + 200 overflows
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "lock of " << s.count);
    // A value beyond the capacity, so a lock that forgets to write the start is noticed.
    uint32_t start = 99999;
    ASSERT_NE(b.lockVertices(s.count, &start, s.forceDiscard), nullptr);
    EXPECT_EQ(start, s.start);
    EXPECT_EQ(b.cursor, s.start);  // the cursor stays at the start until the unlock
    const LockRecord& lock = recordedLocks(b.buffer)->back();
    EXPECT_EQ(lock.flags, s.flags);
    // The device is given bytes while the cursor counts vertices: start 100 with a stride of 36 is
    // offset 3600.
    EXPECT_EQ(lock.offset, s.start * 36);
    EXPECT_EQ(lock.size, s.count * 36);
    EXPECT_TRUE(b.unlockVertices(s.unlockCount));
    EXPECT_EQ(b.cursor, s.cursorAfter);
  }
  EXPECT_FALSE(b.unlockVertices(1));  // not locked: nothing
  EXPECT_EQ(b.cursor, 200u);
  // One device unlock for each step; the refused unlock above never reached the device.
  EXPECT_EQ(device->calls(DeviceCall::VertexBufferUnlock), std::size(steps));
}

// DISCARD and NOOVERWRITE belong to buffers made with D3DUSAGE_DYNAMIC. A static buffer must
// therefore leave them out even when the caller forces a discard or the cursor wraps.
TEST_F(RingBuffers, AStaticBufferLocksAtItsCursorWithoutFlags) {
  DynamicVertexBuffer b;
  ASSERT_TRUE(b.createVertexBuffer(*renderer, 64, 24, nullptr, device, false));
  VertexBufferDesc desc;
  b.buffer->getDesc(&desc);
  EXPECT_EQ(desc.usage, D3DUSAGE_WRITEONLY);
  EXPECT_EQ(desc.pool, D3DPOOL_DEFAULT);
  EXPECT_EQ(desc.size, 64u * 24u);
  // In the last row the cursor is at 20, and 20 + 50 = 70 exceeds the 64 vertices, so the lock
  // wraps to 0.
  const Step steps[] = {
      {10, false, 0, kSys, 10, 10},  // no discard though it is the first lock
      {10, true, 10, kSys, 10, 20},  // nor when one is asked for
      {50, false, 0, kSys, 50, 50},  // an overflow starts at the front, still without flags
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "lock of " << s.count);
    uint32_t start = 99999;
    ASSERT_NE(b.lockVertices(s.count, &start, s.forceDiscard), nullptr);
    EXPECT_EQ(start, s.start);
    EXPECT_EQ(recordedLocks(b.buffer)->back().flags, s.flags);
    b.unlockVertices(s.unlockCount);
    EXPECT_EQ(b.cursor, s.cursorAfter);
  }
}

// Both kinds of buffer go through nearly the same sequence, so that the different meaning of the
// unlock argument shows: indices pass the new cursor itself, vertices an amount added to it.
TEST_F(RingBuffers, IndexUnlockTakesAnEndWhileVertexUnlockTakesACount) {
  DynamicIndexBuffer ib;
  ASSERT_TRUE(ib.createIndexBuffer(*renderer, 100, device, true));
  uint32_t start = 0;
  ASSERT_NE(ib.lockIndices(32, &start, false), nullptr);
  // From start 0 an end of 32 and a count of 32 give the same cursor; only the next unlock tells
  // the two apart.
  ASSERT_TRUE(ib.unlockIndices(32));
  // Count 0 hands out the rest.
  ASSERT_NE(ib.lockIndices(0, &start, false), nullptr);
  EXPECT_EQ(start, 32u);
  EXPECT_EQ(recordedLocks(ib.buffer)->back().offset, 64u);
  // The rest is 100 - 32 = 68 indices of two bytes each.
  EXPECT_EQ(recordedLocks(ib.buffer)->back().size, 68u * 2u);
  EXPECT_EQ(recordedLocks(ib.buffer)->back().flags, kAppend);
  EXPECT_EQ(ib.lockIndices(4, &start, false), nullptr);  // locked already
  EXPECT_TRUE(ib.unlockIndices(40));
  // The 40 is taken as the end position; as a count it would have given 32 + 40 = 72.
  EXPECT_EQ(ib.cursor, 40u);
  ASSERT_NE(ib.lockIndices(5, &start, false), nullptr);
  EXPECT_TRUE(ib.unlockIndices(-1));
  // A negative end stands for the capacity, whatever the lock's start or count.
  EXPECT_EQ(ib.cursor, 100u);
  IndexBufferDesc desc;
  ib.buffer->getDesc(&desc);
  EXPECT_EQ(desc.format, D3DFMT_INDEX16);
  EXPECT_EQ(desc.size, 200u);

  DynamicVertexBuffer vb;
  ASSERT_TRUE(vb.createVertexBuffer(*renderer, 100, 36, nullptr, device, true));
  ASSERT_NE(vb.lockVertices(32, &start, false), nullptr);
  vb.unlockVertices(32);
  ASSERT_NE(vb.lockVertices(8, &start, false), nullptr);
  vb.unlockVertices(8);
  // Here the 8 is added to the start: 32 + 8 = 40.
  EXPECT_EQ(vb.cursor, 40u);
  ASSERT_NE(vb.lockVertices(8, &start, false), nullptr);
  vb.unlockVertices(-1);  // below 0: the whole capacity
  // The capacity is used as the count and added to the start: 40 + 100 = 140.
  EXPECT_EQ(vb.cursor, 140u);
}

TEST_F(RingBuffers, RequestsLargerThanTheBufferAreRefusedWithoutTouchingIt) {
  DynamicVertexBuffer vb;
  ASSERT_TRUE(vb.createVertexBuffer(*renderer, 100, 36, nullptr, device, true));
  // A marker value: a refused lock must leave the caller's start alone, which is checked below.
  uint32_t start = 7;
  EXPECT_EQ(vb.lockVertices(101, &start, false), nullptr);
  DynamicIndexBuffer ib;
  ASSERT_TRUE(ib.createIndexBuffer(*renderer, 100, device, true));
  EXPECT_EQ(ib.lockIndices(101, &start, false), nullptr);
  EXPECT_EQ(device->calls(DeviceCall::VertexBufferLock) + device->calls(DeviceCall::IndexBufferLock), 0u);
  // The pending discard is not used up by a refusal, so the first lock that succeeds still
  // discards.
  EXPECT_EQ(vb.discardNext, 1);
  EXPECT_EQ(start, 7u);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(209)\n"), 1u) << output();
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(210)\n"), 1u) << output();
}

TEST_F(RingBuffers, AnIndexCapacityAbove65535IsRefusedAndReported) {
  DynamicIndexBuffer ib;
  EXPECT_FALSE(ib.createIndexBuffer(*renderer, 70000, device, true));
  EXPECT_EQ(device->calls(DeviceCall::CreateIndexBuffer), 0u);
  EXPECT_EQ(ib.buffer, nullptr);
  uint32_t start = 0;
  // After the refused creation there is no device buffer, so a lock has nothing to hand out.
  EXPECT_EQ(ib.lockIndices(10, &start, false), nullptr);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(203)\n"), 1u) << output();
  // The largest sixteen-bit capacity is made.
  EXPECT_TRUE(ib.createIndexBuffer(*renderer, 65535, device, true));
  EXPECT_NE(ib.buffer, nullptr);
}

// Results are injected just before the call they are meant for and spent by it, which is why the
// vertex buffer can be created normally further down.
TEST_F(RingBuffers, FailedCreationsAndLocksWriteTheirLinesAndBoxes) {
  DynamicVertexBuffer vb;
  device->injectResult(DeviceCall::CreateVertexBuffer, D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_FALSE(vb.createVertexBuffer(*renderer, 100, 36, nullptr, device, true));
  DynamicIndexBuffer ib;
  device->injectResult(DeviceCall::CreateIndexBuffer, D3DERR_INVALIDCALL);
  EXPECT_FALSE(ib.createIndexBuffer(*renderer, 100, device, true));
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(201) Error 0x8876017C\n"), 1u) << output();
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(202) Error 0x8876086C\n"), 1u) << output();
  ASSERT_EQ(system.boxes.size(), 2u);
  EXPECT_EQ(platform::utf16ToUtf8(system.boxes[0].text), "Error - CreateVB failed D3DERR_OUTOFVIDEOMEMORY: 0x8876017C");
  EXPECT_EQ(platform::utf16ToUtf8(system.boxes[1].text), "Error - CreateIB failed D3DERR_INVALIDCALL: 0x8876086C");
  // A vertex buffer without a device buffer fails its lock.
  uint32_t start = 0;
  EXPECT_EQ(vb.lockVertices(1, &start, false), nullptr);

  // A failed device lock hands out nothing; the discard already moved the cursor.
  ASSERT_TRUE(vb.createVertexBuffer(*renderer, 100, 36, nullptr, device, true));
  // Moves the cursor to 30 first; otherwise the 0 expected after the failed lock would prove
  // nothing.
  vb.lockVertices(30, &start, false);
  vb.unlockVertices(30);
  device->injectResult(DeviceCall::VertexBufferLock, D3DERR_WASSTILLDRAWING);
  EXPECT_EQ(vb.lockVertices(10, &start, true), nullptr);
  EXPECT_EQ(vb.cursor, 0u);
  // The object must not count as locked after a failure, or later locks would be refused as
  // nested.
  EXPECT_EQ(vb.locked, 0);
  EXPECT_EQ(occurrences("d3d error. d3d9_renderer.cpp(205) Error 0x8876021C\n"), 1u) << output();
}

TEST_F(RingBuffers, SoftwareVertexProcessingKeepsBuffersInSystemMemory) {
  // The flag is read when a buffer is created, so it has to be set before.
  renderer->softwareVertexProcessing = 1;
  DynamicVertexBuffer vb;
  ASSERT_TRUE(vb.createVertexBuffer(*renderer, 10, 24, nullptr, device, true));
  VertexBufferDesc desc;
  vb.buffer->getDesc(&desc);
  EXPECT_EQ(desc.usage, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING);
  EXPECT_EQ(desc.pool, D3DPOOL_SYSTEMMEM);
  EXPECT_EQ(desc.fvf, 0u);
  // Releasing returns the object to its constructed state.
  vb.release();
  EXPECT_EQ(vb.buffer, nullptr);
  // Set again so that a buffer made later with this object starts with a discard.
  EXPECT_EQ(vb.discardNext, 1);
  EXPECT_EQ(vb.capacity, 0u);
  EXPECT_EQ(vb.stride, 0);
}

TEST_F(RingBuffers, TheRenderersOwnBuffersAreDynamicWithTheirDeclarations) {
  const TestRenderer& r = *renderer;
  EXPECT_EQ(r.mainVertexBuffer.capacity, 8192u);
  EXPECT_EQ(r.mainVertexBuffer.stride, 36);
  EXPECT_EQ(r.mainVertexBuffer.declaration, r.litVertexDeclaration);
  EXPECT_EQ(r.colourVertexBuffer.capacity, 64535u);
  EXPECT_EQ(r.colourVertexBuffer.stride, 24);
  EXPECT_EQ(r.colourVertexBuffer.declaration, r.colorVertexDeclaration);
  VertexBufferDesc desc;
  r.colourVertexBuffer.buffer->getDesc(&desc);
  EXPECT_EQ(desc.usage, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC);
  // Capacity times stride: 64535 vertices of 24 bytes.
  EXPECT_EQ(desc.size, 64535u * 24u);
}
