/*
 * Appends numbers and strings to a heap array, low byte first. A writer first makes room, which
 * may move the storage to a larger array, and then put stores the bytes and advances size without
 * checking capacity. Pointers into data are therefore good only until the next write that grows
 * the storage.
 */
#include "core/byte_buffer.h"

#include <cstring>

#include "core/text_helpers.h"

namespace core {

namespace {

void grow(ByteBuffer& buffer, uint32_t by) {
  const uint32_t capacity = buffer.capacity + by;
  auto* storage = new uint8_t[capacity];
  // Only the size bytes in use are copied, and this must come before the old array is freed.
  if (buffer.size) std::memcpy(storage, buffer.data, buffer.size);
  delete[] buffer.data;
  buffer.data = storage;
  buffer.capacity = capacity;
}

// Grows by `by`, or by more when a step set too small would not make `needed` bytes fit.
void growToHold(ByteBuffer& buffer, uint32_t by, uint32_t needed) {
  // With capacity 0, growBy 1 and a 4-byte write, by rises from 1 to 4.
  if (buffer.capacity + by < needed) by = needed - buffer.capacity;
  grow(buffer, by);
}

void makeRoom(ByteBuffer& buffer, uint32_t width) {
  if (buffer.size + width >= buffer.capacity) growToHold(buffer, buffer.growBy, buffer.size + width);
}

// Stores at `size` into room already made.
void put(ByteBuffer& buffer, uint32_t value, uint32_t width) {
  for (uint32_t i = 0; i < width; ++i) buffer.data[buffer.size + i] = static_cast<uint8_t>(value >> (8 * i));
  buffer.size += width;
}

void storeLittleEndian(ByteBuffer& buffer, uint32_t value, uint32_t width) {
  makeRoom(buffer, width);
  put(buffer, value, width);
}

}  // namespace

ByteBuffer::~ByteBuffer() { resetByteBuffer(*this); }

void initByteBuffer(ByteBuffer& buffer, uint32_t growBy) {
  delete[] buffer.data;
  buffer.data = nullptr;
  buffer.growBy = growBy;
  buffer.capacity = 0;
  buffer.size = 0;
}

void writeByteBufferU8(ByteBuffer& buffer, uint8_t value) { storeLittleEndian(buffer, value, 1); }
void writeByteBufferU16(ByteBuffer& buffer, uint16_t value) { storeLittleEndian(buffer, value, 2); }
void writeByteBufferU32(ByteBuffer& buffer, uint32_t value) { storeLittleEndian(buffer, value, 4); }

void writeByteBufferFloat(ByteBuffer& buffer, float value) {
  uint32_t bits;
  // Copies the bit pattern instead of converting the number: 1.0f is 0x3F800000 and is stored as
  // 00 00 80 3F.
  std::memcpy(&bits, &value, sizeof bits);
  storeLittleEndian(buffer, bits, 4);
}

void writeByteBufferId(ByteBuffer& buffer, int32_t id) { storeLittleEndian(buffer, static_cast<uint32_t>(id), 4); }

void writeByteBufferString(ByteBuffer& buffer, const char16_t* text) {
  const uint32_t n = static_cast<uint32_t>(textLength(text));
  const uint32_t written = n < kByteBufferStringMax ? n : kByteBufferStringMax;
  // Room for the length and all units is made at once, because the put calls below do not check.
  // "abc" needs 2 * 3 + 2 = 8 bytes: 03 00 61 00 62 00 63 00.
  if (buffer.size + 2 * n + 2 >= buffer.capacity) {
    growToHold(buffer, buffer.growBy + 2 * n, buffer.size + 2 * written + 2);
  }
  put(buffer, written, 2);
  for (uint32_t i = 0; i < written; ++i) put(buffer, text[i], 2);
}

void patchByteBufferU16(ByteBuffer& buffer, uint32_t offset, uint16_t value) {
  // Testing offset against size first keeps the unsigned subtraction from wrapping. With size 10,
  // offset 8 is accepted and 9 is refused.
  if (offset > buffer.size || buffer.size - offset < 2) return;
  buffer.data[offset] = static_cast<uint8_t>(value);
  buffer.data[offset + 1] = static_cast<uint8_t>(value >> 8);
}

std::unique_ptr<uint8_t[]> takeByteBufferData(ByteBuffer& buffer, uint32_t* sizeOut) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[buffer.size]);
  if (buffer.size) std::memcpy(copy.get(), buffer.data, buffer.size);
  if (sizeOut) *sizeOut = buffer.size;
  // The reset keeps growBy, so the buffer can be filled again with the same step.
  resetByteBuffer(buffer);
  return copy;
}

void resetByteBuffer(ByteBuffer& buffer) {
  delete[] buffer.data;
  buffer.data = nullptr;
  buffer.capacity = 0;
  buffer.size = 0;
}

}  // namespace core
