/*
 * Checks that the byte buffer stores numbers low byte first, grows at the right moment and hands
 * its contents over intact. Free functions work on a ByteBuffer whose data, size and capacity the
 * tests read directly. Storage appears with the first write, and a write enlarges it as soon as
 * the new size would reach the capacity, not merely pass it. Taking or resetting the data returns
 * the buffer to its unallocated state, ready for more writes.
 */
#include "core/byte_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace core;

namespace {

std::vector<uint8_t> bytes(const ByteBuffer& buffer) {
  return std::vector<uint8_t>(buffer.data, buffer.data + buffer.size);
}

}  // namespace

TEST(ByteBuffer, WritersStoreLittleEndian) {
  ByteBuffer buffer;
  initByteBuffer(buffer, 256);
  EXPECT_EQ(buffer.data, nullptr);
  writeByteBufferU8(buffer, 0xAB);
  writeByteBufferU16(buffer, 0x1234);
  writeByteBufferU32(buffer, 0xDEADBEEF);
  writeByteBufferFloat(buffer, 1.0f);  // 0x3F800000
  writeByteBufferId(buffer, -1);
  // The text is stored as its length in UTF-16 units, here 3, in two bytes, followed by the units
  // without a terminator. The last unit, 0x20AC, becomes AC 20.
  writeByteBufferString(buffer, u"Hi\u20AC");
  EXPECT_EQ(bytes(buffer), (std::vector<uint8_t>{0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0x00, 0x00, 0x80, 0x3F, 0xFF,
                                                 0xFF, 0xFF, 0xFF, 0x03, 0x00, 'H',  0,    'i',  0,    0xAC, 0x20}));
  EXPECT_EQ(buffer.capacity, 256u);

  patchByteBufferU16(buffer, 1, 0xBEEF);
  EXPECT_EQ(buffer.data[1], 0xEF);
  EXPECT_EQ(buffer.data[2], 0xBE);
  // Offsets whose two bytes were never written change nothing.
  const std::vector<uint8_t> before = bytes(buffer);
  // This offset has one written byte after it and the next one has none. In 32 bits 0xFFFFFFFF + 2
  // wraps to 1, so a bounds check on that sum would wrongly accept the second patch.
  patchByteBufferU16(buffer, buffer.size - 1, 0x7777);
  patchByteBufferU16(buffer, 0xFFFFFFFF, 0x7777);
  EXPECT_EQ(bytes(buffer), before);
}

TEST(ByteBuffer, PlainWritesGrowWhenTheyWouldFillTheStorage) {
  struct Case {
    const char* what;
    uint32_t fill;  // bytes written first, one at a time
    int width;
    uint32_t capacity;
  } cases[] = {
      {"first write", 0, 1, 256},        {"u8 at 254 fits", 254, 1, 256},   {"u8 at 255 grows", 255, 1, 512},
      {"u16 at 253 fits", 253, 2, 256},  {"u16 at 254 grows", 254, 2, 512}, {"u32 at 251 fits", 251, 4, 256},
      {"u32 at 252 grows", 252, 4, 512},
  };
  for (const Case& c : cases) {
    ByteBuffer buffer(256);
    for (uint32_t i = 0; i < c.fill; ++i) writeByteBufferU8(buffer, static_cast<uint8_t>(i));
    // The constructor sets the step but allocates nothing, so the capacity is still 0 when no byte
    // has been written.
    ASSERT_EQ(buffer.capacity, c.fill ? 256u : 0u) << c.what;
    if (c.width == 1) writeByteBufferU8(buffer, 0x5A);
    if (c.width == 2) writeByteBufferU16(buffer, 0x5A5A);
    if (c.width == 4) writeByteBufferU32(buffer, 0x5A5A5A5A);
    EXPECT_EQ(buffer.capacity, c.capacity) << c.what;
    EXPECT_EQ(buffer.size, c.fill + c.width) << c.what;
    // The old bytes survive the growth.
    for (uint32_t i = 0; i < c.fill; ++i) ASSERT_EQ(buffer.data[i], static_cast<uint8_t>(i)) << c.what;
    // The written values repeat one byte, so the same check works for all three widths.
    EXPECT_EQ(buffer.data[c.fill], 0x5A) << c.what;
  }
}

TEST(ByteBuffer, StringWritesGrowByStepPlusTextAndCutAt65000) {
  ByteBuffer buffer(256);
  writeByteBufferString(buffer, u"");
  EXPECT_EQ(buffer.capacity, 256u);  // 0 + 0 + 2 >= 0
  EXPECT_EQ(bytes(buffer), (std::vector<uint8_t>{0, 0}));

  // 2 + 2 * 127 + 2 = 258 >= 256: grows by 256 + 254.
  writeByteBufferString(buffer, std::u16string(127, u'x').c_str());
  EXPECT_EQ(buffer.capacity, 766u);
  EXPECT_EQ(buffer.size, 258u);
  // 258 + 2 * 253 + 2 = 766 >= 766: the exact fit grows too.
  writeByteBufferString(buffer, std::u16string(253, u'y').c_str());
  EXPECT_EQ(buffer.capacity, 766u + 256 + 506);
  EXPECT_EQ(buffer.size, 766u);

  ByteBuffer big(256);
  std::u16string text(70000, u'a');
  text[64999] = u'Z';
  text[65000] = u'!';
  // Growth is computed from the full 70000 units (140000 bytes), although 65000 are stored. Z at
  // index 64999 is the last unit kept.
  writeByteBufferString(big, text.c_str());
  EXPECT_EQ(big.size, 2u + 2 * 65000);
  EXPECT_EQ(big.capacity, 256u + 140000);
  EXPECT_EQ(big.data[0] | big.data[1] << 8, 65000);
  EXPECT_EQ(big.data[2 + 2 * 64999], 'Z');
  EXPECT_EQ(big.data[2 + 2 * 64999 + 1], 0);
}

TEST(ByteBuffer, TakeCopiesExactlyAndResets) {
  ByteBuffer buffer;
  uint32_t size = 99;
  // Taking from an unused buffer gives a non-null pointer and overwrites the 99 with 0, so callers
  // need no null check for empty data.
  std::unique_ptr<uint8_t[]> empty = takeByteBufferData(buffer, &size);
  EXPECT_NE(empty, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(buffer.data, nullptr);
  EXPECT_EQ(buffer.size, 0u);

  writeByteBufferU32(buffer, 0x01020304);
  writeByteBufferU8(buffer, 9);
  std::unique_ptr<uint8_t[]> data = takeByteBufferData(buffer, &size);
  ASSERT_EQ(size, 5u);
  EXPECT_EQ(std::vector<uint8_t>(data.get(), data.get() + 5), (std::vector<uint8_t>{4, 3, 2, 1, 9}));
  EXPECT_EQ(buffer.data, nullptr);
  EXPECT_EQ(buffer.capacity, 0u);
  EXPECT_EQ(buffer.size, 0u);
  EXPECT_EQ(buffer.growBy, 256u);

  writeByteBufferU8(buffer, 1);  // usable again
  EXPECT_EQ(buffer.capacity, 256u);
  resetByteBuffer(buffer);
  EXPECT_EQ(buffer.data, nullptr);
  EXPECT_EQ(buffer.capacity, 0u);
}

TEST(ByteBuffer, AStepBelowTheWidthStillMakesRoom) {
  ByteBuffer buffer(1);
  // One step adds 1 byte where 4 are needed, so growth has to cover the width as well as the step.
  for (uint32_t i = 0; i < 10; ++i) writeByteBufferU32(buffer, i);
  EXPECT_EQ(buffer.size, 40u);
  EXPECT_GE(buffer.capacity, 40u);
  EXPECT_EQ(buffer.data[36], 9);
}
