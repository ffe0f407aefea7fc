#pragma once
// The record of the client/server protocol: 16, 28 or 52 little-endian
// bytes, {type, sub-value, size, reserved, sender, sequence, game time} and
// a payload from byte 16. A record is only its bytes; fields are copied in
// and out at their offsets, never through a cast struct. Reads and writes
// past the record's own size byte are ignored (a read gives 0), so a record
// of an unexpected size can never reach outside itself.
#include <cstdint>
#include <cstring>

#include "core/math_types.h"

namespace flow {

inline constexpr uint8_t kSmallMessage = 16;
inline constexpr uint8_t kMediumMessage = 28;
inline constexpr uint8_t kLargeMessage = 52;
inline constexpr uint32_t kHeaderSize = 16;
inline constexpr uint32_t kServerSender = 0xFFFFFFFFu;

// The pool index of a size byte: 0, 1, 2, or -1 for any other size.
inline int32_t messageSizeClass(uint8_t size) {
  switch (size) {
    case kSmallMessage: return 0;
    case kMediumMessage: return 1;
    case kLargeMessage: return 2;
    default: return -1;
  }
}

static_assert(sizeof(float) == 4 && sizeof(uint32_t) == 4);

// A view of one record's bytes; it owns nothing.
class GameMessage {
 public:
  explicit GameMessage(uint8_t* bytes) : b_(bytes) {}
  uint8_t* bytes() const { return b_; }

  uint8_t type() const { return b_[0]; }
  uint8_t subValue() const { return b_[1]; }
  uint8_t size() const { return b_[2]; }
  uint32_t sender() const { return word(4); }
  uint32_t sequence() const { return word(8); }
  float time() const { return f32(12); }

  bool fits(uint32_t offset, uint32_t width) const { return offset + width <= b_[2]; }
  uint8_t byte(uint32_t offset) const { return fits(offset, 1) ? b_[offset] : 0; }
  uint32_t word(uint32_t offset) const {
    uint32_t v = 0;
    if (fits(offset, 4)) std::memcpy(&v, b_ + offset, 4);
    return v;
  }
  int32_t id(uint32_t offset) const { return static_cast<int32_t>(word(offset)); }
  float f32(uint32_t offset) const {
    float v = 0.0f;
    if (fits(offset, 4)) std::memcpy(&v, b_ + offset, 4);
    return v;
  }
  core::Vector3 point(uint32_t offset) const { return {f32(offset), f32(offset + 4), f32(offset + 8)}; }

  void setByte(uint32_t offset, uint8_t v) {
    if (fits(offset, 1)) b_[offset] = v;
  }
  void setWord(uint32_t offset, uint32_t v) {
    if (fits(offset, 4)) std::memcpy(b_ + offset, &v, 4);
  }
  void setId(uint32_t offset, int32_t v) { setWord(offset, static_cast<uint32_t>(v)); }
  void setFloat(uint32_t offset, float v) {
    if (fits(offset, 4)) std::memcpy(b_ + offset, &v, 4);
  }
  void setPoint(uint32_t offset, const core::Vector3& p) {
    setFloat(offset, p.x);
    setFloat(offset + 4, p.y);
    setFloat(offset + 8, p.z);
  }
  void setPoint(uint32_t offset, const float p[3]) { setPoint(offset, core::Vector3{p[0], p[1], p[2]}); }

  // Type, sub-value, size and the reserved byte; the size first, so that
  // the other fields may be written within it.
  void writeHead(uint8_t type, uint8_t subValue, uint8_t size) {
    b_[2] = size;
    b_[0] = type;
    b_[1] = subValue;
    b_[3] = 0;
  }
  void writeStamp(uint32_t sender, uint32_t sequence, float time) {
    setWord(4, sender);
    setWord(8, sequence);
    setFloat(12, time);
  }

 private:
  uint8_t* b_;
};

}  // namespace flow
