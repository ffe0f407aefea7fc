#pragma once
// Growable byte buffer with little-endian typed writers (compiled scripts).
// A plain write that needs room grows the storage by `growBy` bytes; the room
// test is ">=", so a write that would exactly fill the storage grows it first.
#include <cstdint>
#include <memory>

namespace core {

struct ByteBuffer {
  uint8_t* data = nullptr;  // null while empty
  uint32_t growBy = 256;
  uint32_t capacity = 0;
  uint32_t size = 0;

  ByteBuffer() = default;
  explicit ByteBuffer(uint32_t step) : growBy(step) {}
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer();
};

// Longest text a string write carries; longer texts are cut.
inline constexpr uint32_t kByteBufferStringMax = 65000;

void initByteBuffer(ByteBuffer& buffer, uint32_t growBy);

void writeByteBufferU8(ByteBuffer& buffer, uint8_t value);
void writeByteBufferU16(ByteBuffer& buffer, uint16_t value);
void writeByteBufferU32(ByteBuffer& buffer, uint32_t value);
void writeByteBufferFloat(ByteBuffer& buffer, float value);
void writeByteBufferId(ByteBuffer& buffer, int32_t id);
// A 16-bit length, then that many UTF-16 units; no terminator.
void writeByteBufferString(ByteBuffer& buffer, const char16_t* text);

// Back-patches a 16-bit value already written at `offset`; an offset whose
// two bytes were never written is ignored.
void patchByteBufferU16(ByteBuffer& buffer, uint32_t offset, uint16_t value);

// A heap copy of exactly `size` bytes (non-null, also when empty) for the
// caller to own; the buffer is reset. `sizeOut` receives the byte count.
std::unique_ptr<uint8_t[]> takeByteBufferData(ByteBuffer& buffer, uint32_t* sizeOut = nullptr);

void resetByteBuffer(ByteBuffer& buffer);

}  // namespace core
